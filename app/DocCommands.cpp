/*
 * Binds the document's menu and toolbar command ids to actions on the document and the main frame,
 * together with update callbacks that set each item's check, enabled state or text. The
 * constructor builds the whole map once by group: parameters, features, output, colour, side
 * files, magnifier and edit. Most handlers change a field through the document's edit state and
 * then call OnParametersChanged so the development is redone. Update callbacks read the current
 * edit, output and switch values, so menus follow changes made elsewhere, such as in the palettes.
 */
#include "app/DocCommands.h"

#include "app/BatchJob.h"
#include "app/CommandValues.h"
#include "app/MainFrame.h"
#include "app/palettes/PaletteInterfaces.h"
#include "app/VelmoApp.h"
#include "app/VelmoView.h"
#include "app/dialogs/FileDialogs.h"
#include "app/dialogs/JpegOptionsDlg.h"
#include "develop/colour/ColorManagement.h"
#include "develop/output/SaveDocument.h"
#include "document/CommandRules.h"
#include "document/VelmoDoc.h"
#include "params/EditState.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace velmo {

namespace {

// A load and a save command of one side file.
struct SideFile {
    unsigned loadId, saveId;
    unsigned loadTitle, saveTitle;
    unsigned filter;
    OutputFileKind kind; // of its default name
    // Pointer to the DocumentPaths member holding this file kind's last path; it seeds the open
    // and save dialogs.
    std::string DocumentPaths::*remembered;
    // Member-function pointers into SideFiles, invoked on doc.Files() with the chosen path.
    void (SideFiles::*load)(const std::string&);
    bool (SideFiles::*save)(const std::string&);
};


// Static storage, so the handlers below can capture entries by reference for the program's
// lifetime.
const SideFile kSideFiles[] = {
    {ID_LOAD_PARAMS, ID_SAVE_PARAMS_AS, IDS_LOAD_PARAMS_TITLE, IDS_SAVE_PARAMS_TITLE, IDS_FILTER_PARAMETERS,
     OutputFileKind::Parameters, &DocumentPaths::parameters, &SideFiles::OnLoadParameters, &SideFiles::OnSaveParametersAs},
    {ID_LOAD_TONE_CURVE, ID_SAVE_TONE_CURVE_AS, IDS_LOAD_TONE_CURVE_TITLE, IDS_SAVE_TONE_CURVE_TITLE,
     IDS_FILTER_TONE_CURVE, OutputFileKind::ToneCurve, &DocumentPaths::toneCurve, &SideFiles::OnLoadToneCurve,
     &SideFiles::OnSaveToneCurveAs},
    {ID_LOAD_LENS, ID_SAVE_LENS_AS, IDS_LOAD_LENS_TITLE, IDS_SAVE_LENS_TITLE,
     IDS_FILTER_LENS, OutputFileKind::LensCorrection, &DocumentPaths::lens,
     &SideFiles::OnLoadLensCorrection, &SideFiles::OnSaveLensCorrectionAs},
    {ID_LOAD_SELCOLOR, ID_SAVE_SELCOLOR_AS, IDS_LOAD_SELCOLOR_TITLE, IDS_SAVE_SELCOLOR_TITLE,
     IDS_FILTER_SELCOLOR, OutputFileKind::SelectiveColors, &DocumentPaths::selectiveColors,
     &SideFiles::OnLoadSelectiveColors, &SideFiles::OnSaveSelectiveColorsAs},
    {ID_LOAD_SPOT_WB, ID_SAVE_SPOT_WB, IDS_LOAD_WB_TITLE, IDS_SAVE_WB_TITLE, IDS_FILTER_WHITE_BALANCE,
     OutputFileKind::WhiteBalance, &DocumentPaths::whiteBalance, &SideFiles::OnLoadSpotWhiteBalance,
     &SideFiles::OnSaveSpotWhiteBalance},
};

// Pairs a toggle command with the feature it switches.
struct FeatureCommand {
    unsigned id;
    FeatureKind kind;
};
constexpr FeatureCommand kFeatureCommands[] = {
    {ID_FREECURVE_ENABLE, FeatureKind::FreeCurve},
    {ID_LENS_ENABLE, FeatureKind::LensCorrection},
    {ID_SELCOLOR_ENABLE, FeatureKind::SelectiveColors},
};

// The user profile's slot in the output colour spaces (the recent list).
constexpr int kUserProfileSlot = 4;

} // namespace

// The document and frame are held by reference and must outlive this object, because every handler
// built here uses them.
CDocCommands::CDocCommands(CVelmoDoc& document, CMainFrame& mainFrame) : doc(document), frame(mainFrame)
{
    BuildCommandMap();
}

// Looks for ICC profile folders in order: XDG_DATA_HOME/icc if that variable is set and non-empty,
// else HOME/.local/share/icc, then the two system folders. The first that exists as a directory is
// returned, or an empty string if none does. The error_code overload keeps a failed check from
// throwing.
std::string CDocCommands::ColorProfileFolder()
{
    std::vector<std::filesystem::path> candidates;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && *home != '\0')
        candidates.emplace_back(std::filesystem::path(home) / "icc");
    else if (const char* user = std::getenv("HOME"); user != nullptr && *user != '\0')
        candidates.emplace_back(std::filesystem::path(user) / ".local/share/icc");
    candidates.emplace_back("/usr/local/share/color/icc");
    candidates.emplace_back("/usr/share/color/icc");
    for (const std::filesystem::path& p : candidates) {
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec))
            return p.string();
    }
    return {};
}

void CDocCommands::BuildCommandMap()
{
    BuildParameterCommands();
    BuildFeatureCommands();
    BuildOutputCommands();
    BuildColourCommands();
    BuildSideFileCommands();
    BuildMagnifierCommands();
    BuildEditCommands();
}

void CDocCommands::Focus(unsigned controlId)
{
    frame.FocusPaletteControl(controlId);
}

// Every parameter change made through here triggers a refresh of the development.
void CDocCommands::SetFieldAndRefresh(ParamField field, double value)
{
    doc.Edit().SetField(field, value);
    doc.Commands().OnParametersChanged();
}

void CDocCommands::BuildParameterCommands()
{
    // White balance: only the thirteen items (33913-33919 have none).
    OnCommandRange(ID_WB_FIRST, ID_WB_LAST, [this](unsigned id) {
        // The item's offset from ID_WB_FIRST is mapped through WhiteBalanceForCommand, which also
        // depends on the RAF white-balance switch; the same offset can therefore mean different
        // values depending on that switch.
        SetFieldAndRefresh(ParamField::whiteBalance,
                           WhiteBalanceForCommand(int(id - ID_WB_FIRST), doc.Edit().UseRafWB()));
        Focus(IDC_WB_COMBO);
    });
    OnUpdateRange(ID_WB_FIRST, ID_WB_LAST, [this](CCmdUI& ui) {
        ui.SetCheck(doc.Edit().Params().whiteBalance ==
                    WhiteBalanceForCommand(int(ui.id - ID_WB_FIRST), doc.Edit().UseRafWB()));
    });

    OnCommand(ID_WB_FINETUNE, [this](unsigned id) {
        // Toggles: any nonzero value becomes 0, and 0 becomes 1.
        SetFieldAndRefresh(ParamField::WBfineTune, doc.Edit().Params().WBfineTune != 0 ? 0 : 1);
        Focus(id);
    });
    OnUpdate(ID_WB_FINETUNE, [this](CCmdUI& ui) { ui.SetCheck(doc.Edit().Params().WBfineTune != 0); });

    OnCommandRange(ID_SHARPNESS_HARD, ID_SHARPNESS_CUSTOM, [this](unsigned id) {
        doc.Commands().SetSharpnessPreset(int(id - ID_SHARPNESS_HARD));
        // Focus goes to the sharpness control that matches the value after the preset is applied;
        // for example, a sharpness of 2 focuses IDC_SHARPNESS_HARD + 2.
        Focus(IDC_SHARPNESS_HARD + unsigned(doc.Edit().Params().sharpness));
    });
    OnUpdateRange(ID_SHARPNESS_HARD, ID_SHARPNESS_CUSTOM, [this](CCmdUI& ui) {
        ui.SetCheck(int(ui.id - ID_SHARPNESS_HARD) == doc.Edit().Params().sharpness);
    });

    // Rotation: only the three items (33604-33609 have none).
    OnCommandRange(ID_ROTATE_NONE, ID_ROTATE_LEFT, [this](unsigned id) {
        // Ids in the range with no rotation give nullopt and are ignored.
        if (const std::optional<Rotation> rotation = RotationOfCommand(id))
            doc.Commands().SetRotation(*rotation);
    });
    OnUpdateRange(ID_ROTATE_NONE, ID_ROTATE_LEFT, [this](CCmdUI& ui) {
        ui.SetCheck(RotationOfCommand(ui.id) == Rotation(doc.Edit().Params().rotate));
    });

    for (unsigned toneId : {ID_TONE_GAMMA, ID_TONE_LOG}) {
        OnCommand(toneId, [this](unsigned id) {
            // Gamma sets the field to 0 and log sets it to 1. Each item is checked when the
            // field's log state matches that item.
            SetFieldAndRefresh(ParamField::bGammaLog, id == ID_TONE_LOG ? 1 : 0);
            frame.FocusPaletteControl(id);
        });
        OnUpdate(toneId, [this](CCmdUI& ui) {
            ui.SetCheck((doc.Edit().Params().bGammaLog != 0) == (ui.id == ID_TONE_LOG));
        });
    }

    OnUpdate(ID_GAMMA_SR, [this](CCmdUI& ui) {
        // Enabled only for two-frame pictures while easy SR is off.
        ui.Enable(doc.Edit().Params().twoFrames != 0 && doc.Edit().Params().easySR == 0);
    });
    OnCommand(ID_EASY_SR, [this](unsigned id) {
        Focus(id);
        // The control is focused before the toggle and refresh.
        SetFieldAndRefresh(ParamField::easySR, doc.Edit().Params().easySR != 0 ? 0 : 1);
    });
    OnUpdate(ID_EASY_SR, [this](CCmdUI& ui) {
        ui.Enable(doc.Edit().Params().twoFrames != 0);
        ui.SetCheck(doc.Edit().Params().easySR != 0);
    });

    // Vivid colour and the green enhancer: off, on, half (shown as the
    // indeterminate check).
    struct Cycle {
        unsigned id;
        ParamField field;
    };
    for (const Cycle c : {Cycle{ID_VIVID_COLOR, ParamField::iEnhColor}, Cycle{ID_GREEN_ENHANCER, ParamField::iEnhGreen}}) {
        OnCommand(c.id, [this, c](unsigned id) {
            Focus(id);
            // Steps through three levels: 0 to 1, 1 to 2, 2 back to 0.
            SetFieldAndRefresh(c.field, (int(doc.Edit().Field(c.field)) + 1) % 3);
        });
        OnUpdate(c.id, [this, c](CCmdUI& ui) {
            const int level = int(doc.Edit().Field(c.field));
            // A level outside 0 to 2 shows as unchecked.
            ui.SetCheck(level >= 0 && level <= 2 ? level : 0);
        });
    }

    // The "&Noise Reduction" check box of the parameters palette in use takes the focus.
    OnCommand(ID_NOISE_REDUCTION, [this](unsigned id) { Focus(id); });
    // Enabled only while the UseOldUI switch is 0.
    OnUpdate(ID_NOISE_REDUCTION,
             [this](CCmdUI& ui) { ui.Enable(doc.Edit().Switch(SwitchId::UseOldUI) == 0); });

    OnCommand(ID_HONEYCOMB, [this](unsigned) { doc.Commands().ToggleHoneycomb(); });
    OnUpdate(ID_HONEYCOMB, [this](CCmdUI& ui) { ui.SetCheck(doc.Edit().Params().honeycomb != 0); });

    OnCommand(ID_NEUTRAL_RESET, [this](unsigned) { doc.Commands().NeutralReset(); });
    OnCommand(ID_REFRESH, [this](unsigned) { doc.Commands().OnParametersChanged(); });
    OnCommand(ID_SWAP_FRAMES, [this](unsigned) { doc.Commands().SwapFrames(); });
    // Swap always shows unchecked; it is an action, not a state.
    OnUpdate(ID_SWAP_FRAMES, [](CCmdUI& ui) { ui.SetCheck(0); });

    OnCommand(ID_CLIP_WARNING, [this](unsigned) {
        // Flips the clip warning and redevelops so the display shows or hides it.
        doc.Output().SetClipWarning(!doc.Output().ClipWarning());
        doc.Commands().OnParametersChanged();
    });
    OnUpdate(ID_CLIP_WARNING, [this](CCmdUI& ui) { ui.SetCheck(doc.Output().ClipWarning()); });

    OnCommand(ID_USE_OLD_WB, [this](unsigned) { doc.Commands().ToggleUseRafWB(); });
    // The check shows the inverse of UseRafWB. Old saturation is likewise checked when UseHLS is
    // 0.
    OnUpdate(ID_USE_OLD_WB, [this](CCmdUI& ui) { ui.SetCheck(!doc.Edit().UseRafWB()); });
    // The palettes' enabling follows the switch.
    OnCommand(ID_USE_OLD_NR, [this](unsigned) { doc.Commands().ToggleUseOldNR(); });
    OnUpdate(ID_USE_OLD_NR, [this](CCmdUI& ui) { ui.SetCheck(doc.Edit().Switch(SwitchId::UseOldNR) != 0); });
    OnCommand(ID_USE_OLD_SATURATION, [this](unsigned) { doc.Commands().ToggleUseHLS(); });
    OnUpdate(ID_USE_OLD_SATURATION,
             [this](CCmdUI& ui) { ui.SetCheck(doc.Edit().Switch(SwitchId::UseHLS) == 0); });

    OnCommand(ID_AUTO_CHROMATIC, [this](unsigned) { doc.Magnifier().OnAutoChromaticCorrect(); });
}

void CDocCommands::ToggleFeature(FeatureKind kind)
{
    // The palettes show the switch (and the feature's editor comes
    // forward); what they hold is applied with the development.
    doc.Files().ToggleFeature(kind);
    doc.Commands().ApplyEdits();
}

void CDocCommands::BuildFeatureCommands()
{
    for (const FeatureCommand c : kFeatureCommands) {
        OnCommand(c.id, [this, c](unsigned) { ToggleFeature(c.kind); });
        OnUpdate(c.id, [this, c](CCmdUI& ui) { ui.SetCheck(doc.Edit().FeatureOn(c.kind)); });
    }
    // The palettes' items that need their feature on; the commands are theirs.
    OnUpdate(ID_RESET_ALL_CHANNELS, [this](CCmdUI& ui) { ui.Enable(doc.Edit().FeatureOn(FeatureKind::FreeCurve)); });

    // The palettes' "..." buttons as commands: their menus at the cursor.
    for (const ControlRow& row : PaletteControls())
        if (row.kind == ControlKind::FileMenu)
            OnCommand(row.id, [this, menu = unsigned(row.item)](unsigned) {
                // Each file-menu control's item field names the popup menu, which opens at the
                // current cursor position.
                frame.TrackPopupMenu(menu, nullptr, QCursor::pos());
            });
}

void CDocCommands::BuildOutputCommands()
{
    OnCommandRange(ID_FORMAT_PSD16, ID_FORMAT_JPEG, [this](unsigned id) {
        OutputFormat format;
        // The code is the offset from ID_FORMAT_PSD16. Codes that OutputFormatFromCode rejects
        // leave the format unchanged.
        if (OutputFormatFromCode(int(id - ID_FORMAT_PSD16), &format))
            doc.Output().SetFormat(format);
    });
    OnUpdateRange(ID_FORMAT_PSD16, ID_FORMAT_JPEG,
                  [this](CCmdUI& ui) { ui.SetCheck(doc.Output().Options().format == int(ui.id - ID_FORMAT_PSD16)); });
    // 33505 has no item and does nothing: no handler, so it shows greyed.

    OnCommand(ID_JPEG_OPTION, [this](unsigned) { OnJpegOptions(); });
    // Options are only offered while JPEG is the output format.
    OnUpdate(ID_JPEG_OPTION, [this](CCmdUI& ui) { ui.Enable(doc.Output().Options().Format() == OutputFormat::Jpeg); });

    OnCommandRange(ID_SIZE_FULL, ID_SIZE_PREVIEW, [this](unsigned id) {
        if (const std::optional<OutputScale> scale = OutputScaleOfCommand(id))
            doc.Commands().OnOutputSize(*scale);
    });
    OnUpdateRange(ID_SIZE_FULL, ID_SIZE_PREVIEW, [this](CCmdUI& ui) {
        bool current = false;
        // FormatOutputSize reports through current whether this scale is the one in use. The check
        // follows it even when the caption is not used.
        const std::string caption = doc.Output().FormatOutputSize(OutputScaleOfCommand(ui.id), &current, 1);
        ui.SetCheck(current);
        // The size in the item's text only while there is a picture to size.
        if (doc.HasImage())
            ui.SetText(caption);
        else
            ui.SetText(LoadString(MenuText(ui.id)));
    });

    OnCommand(ID_INCREMENT_FILE_NUMBER,
              [this](unsigned) { doc.Output().SetIncrementFileNumber(!doc.Output().IncrementFileNumber()); });
    OnUpdate(ID_INCREMENT_FILE_NUMBER, [this](CCmdUI& ui) { ui.SetCheck(doc.Output().IncrementFileNumber()); });

    // Save writes to the document's source path.
    OnCommand(ID_FILE_SAVE, [this](unsigned) { doc.OnSaveDocument(doc.SourcePath()); });
    OnUpdate(ID_FILE_SAVE, [this](CCmdUI& ui) { ui.Enable(doc.HasImage()); });
    OnCommand(ID_FILE_SAVE_AS, [this](unsigned) { doc.OnFileSaveAs(); });
    OnUpdate(ID_FILE_SAVE_AS, [this](CCmdUI& ui) { ui.Enable(doc.HasImage()); });

    OnCommand(ID_BATCH_JOB, [this](unsigned) { OnBatchJob(); });
    OnUpdate(ID_BATCH_JOB, [](CCmdUI& ui) { ui.Enable(BatchDialogAvailable()); });
}

void CDocCommands::BuildColourCommands()
{
    // Output colour spaces: only the four items (33924-33929 have none).
    OnCommandRange(ID_ICC_SRGB, ID_ICC_WIDEGAMUT, [this](unsigned id) {
        // Ignored while there is no active view.
        if (frame.GetActiveView() != nullptr)
            doc.Commands().SetOutputColorSpace(int(id - ID_ICC_SRGB));
    });
    OnUpdateRange(ID_ICC_SRGB, ID_ICC_WIDEGAMUT,
                  [this](CCmdUI& ui) { ui.SetCheck(doc.Edit().Params().ICC == int(ui.id - ID_ICC_SRGB)); });

    // The user profile: the list's own entries, the first checked while it
    // is the output colour space.
    OnUpdate(ID_RECENT_CP_FIRST, [this](CCmdUI& ui) {
        frame.App().OnUpdateRecentColorProfile(ui);
        // The recent list is updated first. Checking applies only when there is a menu and the
        // colour space is the user-profile slot.
        if (ui.menu == nullptr || doc.Edit().Params().ICC != kUserProfileSlot)
            return;
        const int first = ui.menu->FindItem(ID_RECENT_CP_FIRST);
        // The first recent entry is marked only when it is found and the menu changed.
        if (first >= 0 && ui.menuChanged)
            ui.menu->SetItemState(first, true, 1, nullptr);
    });
    OnCommand(ID_OPEN_COLOR_PROFILE, [this](unsigned) { OnOpenColorProfile(); });

    // The display.
    OnCommandRange(ID_DISPLAY_WINDOWS_CM, ID_DISPLAY_PROFILE_LAST, [this](unsigned id) {
        // Ids without a display choice give nullopt and are ignored.
        if (const std::optional<DisplayChoice> choice = DisplayChoiceOfCommand(id))
            doc.Commands().OnDisplayChoice(*choice);
    });
    OnUpdateRange(ID_DISPLAY_WINDOWS_CM, ID_DISPLAY_PROFILE_LAST, [this](CCmdUI& ui) {
        ui.SetCheck(DisplayChoiceOfCommand(ui.id) == doc.Colors().GetDisplayChoice());
        if (ui.id != ID_DISPLAY_OTHER)
            return;
        // The display profile file's name, or "--" while there is none.
        const std::string& path = doc.Files().Paths().displayProfile;
        std::error_code ec;
        // Disabled and shown as "--" when no path is stored or it is not a regular file. The
        // error_code keeps a failed check from throwing.
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
            ui.Enable(false);
            ui.SetText("--");
            return;
        }
        // Shows the file name without folder or extension; for example, /p/monitor.icc shows as
        // monitor.
        ui.SetText(std::filesystem::path(path).stem().string());
    });
    OnCommand(ID_OPEN_DISPLAY_PROFILE, [this](unsigned) { OnOpenDisplayProfile(); });
}

void CDocCommands::BuildSideFileCommands()
{
    for (const SideFile& f : kSideFiles) {
        // An empty path means the dialog was cancelled, so nothing is loaded.
        OnCommand(f.loadId, [this, &f](unsigned) {
            const std::string path =
                ChooseOpenFile(&frame, LoadString(f.loadTitle), LoadString(f.filter), doc.Files().Paths().*f.remembered);
            // std::invoke rather than (doc.*f.load)(path): GCC 12's UBSan
            // checks a stale register instead of this for a member-pointer
            // call on a member reached through a lambda's captured this,
            // and stops the program with a false report.
            if (!path.empty())
                std::invoke(f.load, doc.Files(), path);
        });
        OnCommand(f.saveId, [this, &f](unsigned) {
            std::string initial = doc.Files().Paths().*f.remembered;
            // With no remembered path, the initial name is derived from the source path for this
            // file kind. If both are empty, the dialog opens blank.
            if (initial.empty() && !doc.SourcePath().empty())
                initial = doc.Output().MakeOutputFileName(doc.SourcePath(), f.kind);
            std::string path;
            // Saves only when the dialog returns true.
            if (ChooseSaveFile(&frame, LoadString(f.saveTitle), LoadString(f.filter), initial, path))
                std::invoke(f.save, doc.Files(), path);
        });
    }
    OnCommand(ID_SAVE_PARAMS, [this](unsigned) { doc.Files().OnSaveParameters(); });

    // The feature saves need their feature on; the spot white balance its preset.
    OnUpdate(ID_SAVE_TONE_CURVE_AS, [this](CCmdUI& ui) { ui.Enable(doc.Edit().FeatureOn(FeatureKind::FreeCurve)); });
    OnUpdate(ID_SAVE_LENS_AS,
             [this](CCmdUI& ui) { ui.Enable(doc.Edit().FeatureOn(FeatureKind::LensCorrection)); });
    OnUpdate(ID_SAVE_SELCOLOR_AS,
             [this](CCmdUI& ui) { ui.Enable(doc.Edit().FeatureOn(FeatureKind::SelectiveColors)); });
    OnUpdate(ID_SAVE_SPOT_WB, [this](CCmdUI& ui) {
        // Spot white balance can be saved only while the custom preset, as read under the current
        // RAF switch, is selected.
        ui.Enable(doc.Edit().Params().whiteBalance == CustomPreset(doc.Edit().UseRafWB()));
    });
}

void CDocCommands::BuildMagnifierCommands()
{
    OnCommand(ID_MAGNIFIER_FLOAT, [this](unsigned) {
        // All magnifier commands do nothing while the frame has no magnifier palette.
        if (IMagnifierPalette* m = frame.MagnifierPalette())
            m->ToggleDock();
    });
    OnUpdate(ID_MAGNIFIER_FLOAT, [this](CCmdUI& ui) {
        IMagnifierPalette* m = frame.MagnifierPalette();
        // Docking is disabled in full mode; the check shows the palette's dock flag.
        ui.Enable(m != nullptr && !frame.IsFullMode());
        ui.SetCheck(m != nullptr && m->DockFlag());
    });

    // Either item switches to the other size.
    OnCommandRange(ID_MAGNIFIER_256, ID_MAGNIFIER_512, [this](unsigned) {
        // 256 switches to 512, and any other size switches to 256, whichever item was chosen.
        doc.Magnifier().SetSize(doc.Edit().Switch(SwitchId::MagnifierSize) == 256 ? 512 : 256);
    });
    OnUpdateRange(ID_MAGNIFIER_256, ID_MAGNIFIER_512, [this](CCmdUI& ui) {
        ui.SetCheck(doc.Edit().Switch(SwitchId::MagnifierSize) == (ui.id == ID_MAGNIFIER_256 ? 256 : 512));
    });

    OnCommandRange(ID_MAGNIFIER_ZOOM1, ID_MAGNIFIER_ZOOM5, [this](unsigned id) {
        // The zoom level is the offset plus one; for example, the third item gives zoom 3.
        if (IMagnifierPalette* m = frame.MagnifierPalette())
            m->SetZoom(int(id - ID_MAGNIFIER_ZOOM1) + 1);
    });
    OnUpdateRange(ID_MAGNIFIER_ZOOM1, ID_MAGNIFIER_ZOOM5, [this](CCmdUI& ui) {
        IMagnifierPalette* m = frame.MagnifierPalette();
        ui.SetCheck(m != nullptr && m->Zoom() == int(ui.id - ID_MAGNIFIER_ZOOM1) + 1);
    });
}

void CDocCommands::BuildEditCommands()
{
    OnCommand(ID_COPY_EXIF, [this](unsigned) { OnCopyExif(); });
    OnCommand(ID_COPY_MAGNIFIER, [this](unsigned) {
        if (IMagnifierPalette* m = frame.MagnifierPalette())
            m->OnCopyImage();
    });
}

void CDocCommands::OnOpenColorProfile()
{
    // No title and no initial file are given; the dialog starts in the first profile folder found,
    // or none if the search came back empty.
    const std::string path = ChooseOpenFile(&frame, {}, LoadString(IDS_FILTER_COLOR_PROFILE), {}, ColorProfileFolder());
    if (!path.empty())
        doc.OnOpenDocument(path);
}

void CDocCommands::OnOpenDisplayProfile()
{
    const std::string path = ChooseOpenFile(&frame, {}, LoadString(IDS_FILTER_COLOR_PROFILE), {}, ColorProfileFolder());
    if (!path.empty())
        doc.Commands().OpenDisplayProfile(path);
}

void CDocCommands::OnJpegOptions()
{
    // Works on a copy. The dialog edits local values, and the options are written back only when
    // it returns true, so cancelling changes nothing.
    OutputOptions o = doc.Output().Options();
    int quality = o.jpegQuality;
    int progressive = o.jpegProgressive;
    if (!RunJpegOptionsDialog(&frame, quality, progressive))
        return;
    o.jpegQuality = quality;
    o.jpegProgressive = progressive;
    doc.Output().SetOptions(o);
}

void CDocCommands::OnCopyExif()
{
    IExifPalette* exif = frame.ExifPalette();
    if (exif == nullptr)
        return;
    const std::string text = exif->Text();
    // An empty EXIF text leaves the clipboard as it was.
    if (text.empty())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text));
}

void CDocCommands::OnBatchJob()
{
    if (BatchDialogAvailable())
        RunBatchDialog(frame, doc);
}

} // namespace velmo
