#include "document/ParameterCommands.h"

#include "develop/colour/ColorManagement.h"
#include "develop/preview/FullPreviewBitmap.h"
#include "develop/preview/PreviewWorker.h"
#include "document/DocMessages.h"
#include "document/VelmoDoc.h"
#include "params/ParamFields.h"
#include "raw/WhiteBalanceData.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <array>
#include <cstdio>
#include <memory>
#include <utility>

namespace velmo {

void ParameterCommands::OnParametersChanged()
{
    doc.Edit().NotifyRefresh();
    doc.Previews().Redevelop();
    if (doc.Edit().Switch(SwitchId::CheckMGN) == 0)
        return;
    doc.Magnifier().Refresh();
}

void ParameterCommands::ApplyEdits()
{
    doc.Edit().RequestCommit();
    OnParametersChanged();
}

void ParameterCommands::SetRotation(Rotation rotation)
{
    EditState& edit = doc.Edit();
    CDocHost& host = doc.Host();
    if (rotation == Rotation::FromExif) {
        const int orientation = edit.Params().exifOrientation;
        rotation = orientation == 8 ? Rotation::Left : orientation == 6 ? Rotation::Right : Rotation::None;
    }
    // Values beyond the three turns would store turns the development does not know.
    const int rotate = int(rotation);
    if (rotate < int(Rotation::None) || rotate > int(Rotation::Left))
        return;
    if (edit.Params().rotate == rotate)
        return;
    edit.SetField(ParamField::rotate, rotate);
    if (host.HasMainWindow()) {
        host.RecalcLayout();
        // The view hands its frame over again with the turned preview.
        doc.Previews().Redevelop();
    }
}

void ParameterCommands::OnOutputSize(OutputScale scale)
{
    if (int(scale) < int(OutputScale::Full) || int(scale) > int(OutputScale::Preview))
        return;
    // The size mode changes only with the worker paused. A build that does
    // not stop in time (it checks the request between strips of rows) is
    // left to finish unseen: its result is dropped below.
    const bool wasPaused = doc.Previews().Worker().Paused();
    if (!doc.StopWorker(kWorkerStopLimit))
        std::fprintf(stderr, "velmo: the background preview did not stop within %lld ms; its result is dropped\n",
                     static_cast<long long>(kWorkerStopLimit.count()));
    doc.Output().SetSizeMode(int(scale) | (doc.Image().bayerFlag ? 8 : 0));
    doc.Output().DropCachedImage();
    doc.Previews().DropFullPreview();
    if (doc.Host().HasMainWindow())
        doc.Host().RecalcLayout();
    if (doc.Edit().Switch(SwitchId::CheckMGN) != 0)
        doc.Magnifier().Update();
    if (!wasPaused)
        doc.ResumeWorker();
}

void ParameterCommands::SetWhiteBalance(int preset, int redevelop, int temperature)
{
    EditState& edit = doc.Edit();
    edit.ModifyParams([&](DevParams& p) {
        p.whiteBalance = preset;
        if (temperature != -1)
            p.wbTempt = temperature;
    });
    const std::array<int, 3> t = TemperatureRgb(edit.Params().wbTempt);
    using C = FamilyWhiteBalanceTable::Column;
    CameraSettings& camera = doc.Camera();
    const int32_t* f = camera.FamilyTable().rows[0];
    const int32_t* ref = camera.FamilyTables()[1].rows[0];
    auto div = [](int64_t num, int32_t den) { return den != 0 ? num / den : 0; };
    int32_t* row9 = camera.FamilyTableToWrite().rows[FamilyWhiteBalanceTable::kTemperatureRow];
    row9[C::R] = int32_t(div(int64_t(f[C::R]) * t[0], ref[C::R]));
    row9[C::G] = int32_t(div(int64_t(f[C::G]) * t[1], ref[C::G]));
    row9[C::B] = int32_t(div(int64_t(f[C::B]) * t[2], ref[C::B]));
    // The RAF presets' temperature row is derived with the gains
    // (EditedRafPresets, develop/context/MakeContext.h).
    if (redevelop)
        doc.Previews().Redevelop();
}

void ParameterCommands::SetVividColor(int level, int redevelop)
{
    doc.Edit().SetField(ParamField::iEnhColor, level);
    if (redevelop)
        doc.Previews().Redevelop();
}

void ParameterCommands::SetTypeSR(int type, int redevelop)
{
    doc.Edit().SetField(ParamField::typeSR, type);
    if (redevelop)
        doc.Previews().Redevelop();
}

int ParameterCommands::IsPortrait() const
{
    return doc.Edit().Params().rotate;
}

void ParameterCommands::SetGreenEnhancer(int level, bool redevelop)
{
    doc.Edit().SetField(ParamField::iEnhGreen, level);
    if (redevelop)
        doc.Previews().Redevelop();
}

void ParameterCommands::SetSoftenHarden(int soften, int harden, bool render)
{
    doc.Edit().ModifyParams([&](DevParams& p) {
        p.soften = soften;
        p.harden = harden;
    });
    if (render && doc.Magnifier().X() != -1)
        doc.Magnifier().Update();
}

void ParameterCommands::SetSharpnessLevel(int level, bool render)
{
    doc.Edit().SetField(ParamField::sharpness, level);
    if (render && doc.Magnifier().X() != -1)
        doc.Magnifier().Update();
}

void ParameterCommands::GetSharpnessPreset(int* soften, int* harden) const
{
    const DevParams& p = doc.Edit().Params();
    int s = 0, h = 0;
    switch (p.sharpness) {
    case 0: h = 20; break;
    case 1: h = 5; break;
    case 2: s = 20; break;
    case 3:
        s = p.soften;
        h = p.harden;
        break;
    default: break;
    }
    if (soften != nullptr)
        *soften = s;
    if (harden != nullptr)
        *harden = h;
}

bool ParameterCommands::SetSharpnessPreset(int preset)
{
    if (preset < 0 || preset > 3)
        return false;
    doc.Edit().SetField(ParamField::sharpness, preset);
    // The palettes show the whole record again (no development: sharpening
    // shows in the full preview and the magnifier only).
    doc.Edit().NotifyRefresh();
    RefreshFullPreview();
    if (doc.Magnifier().X() != -1)
        doc.Magnifier().Update();
    return true;
}

void ParameterCommands::NeutralReset()
{
    doc.Edit().ModifyParams([](DevParams& p) {
        p.whiteBalance = -1;
        p.gamma = 1.0f;
        p.contrast = 0;
        p.brightness = 0;
        p.hue = 0;
        p.mixSR = 0;
        p.saturation = 100;
        p.sharpness = 1;
    });
    OnParametersChanged();
}

bool ParameterCommands::SwapFrames()
{
    if (!FramesSwappable(doc.image))
        return false;
    RawImage swapped = std::move(doc.image);
    ::velmo::SwapFrames(swapped);
    doc.ReplaceImage(std::move(swapped));
    doc.imageListeners.Notify(DocImageEvent::Loaded);
    doc.ResumeWorker();
    OnParametersChanged();
    return true;
}

void ParameterCommands::ToggleHoneycomb()
{
    if (!doc.HasImage())
        return;
    EditState& edit = doc.Edit();
    edit.SetField(ParamField::honeycomb, edit.Params().honeycomb != 0 ? 0 : 1);
    doc.Magnifier().Update();
    if (doc.Host().HasMainWindow())
        doc.Host().SetStatusText(LoadString(edit.Params().honeycomb != 0 ? IDS_HONEYCOMB_ON : IDS_HONEYCOMB_OFF));
}

void ParameterCommands::ToggleUseRafWB()
{
    // The palettes fill their white-balance lists again for the switch.
    doc.Edit().SetSwitch(SwitchId::UseRafWB, doc.Edit().UseRafWB() ? 0 : 1);
    doc.Camera().SetDefaultParameters();
    // The defaults' turn may be another.
    if (doc.Host().HasMainWindow())
        doc.Host().RecalcLayout();
    OnParametersChanged();
}

void ParameterCommands::ToggleUseOldNR()
{
    doc.Edit().SetSwitch(SwitchId::UseOldNR, doc.Edit().Switch(SwitchId::UseOldNR) != 0 ? 0 : 1);
    // Noise reduction shows in the magnifier only.
    doc.Magnifier().Update();
}

void ParameterCommands::ToggleUseHLS()
{
    doc.Edit().SetSwitch(SwitchId::UseHLS, doc.Edit().Switch(SwitchId::UseHLS) != 0 ? 0 : 1);
    OnParametersChanged();
}

bool ParameterCommands::SetOutputColorSpace(int icc)
{
    if (icc < 0 || icc >= kIccSlotCount)
        return false;
    doc.Edit().SetField(ParamField::ICC, icc);
    CDocHost& host = doc.Host();
    if (!host.HasMainWindow())
        return true;
    ColorManager& colors = doc.Colors();
    if (colors.GuiConvertsColors()) {
        // The pixels stay; the pictures carry the new profile.
        doc.Previews().Reprofile(icc);
        doc.Magnifier().Reprofile(icc);
        doc.Previews().MakeFullBitmap();
        return true;
    }
    // LittleCMS converts from the output space: the transform is built again
    // (with the worker paused, which may hold the old one) and every picture
    // is developed again.
    const bool wasPaused = doc.Previews().Worker().Paused();
    doc.StopWorker();
    colors.DropTransform();
    doc.Previews().DropFullPreview();
    if (!wasPaused)
        doc.ResumeWorker();
    OnParametersChanged();
    return true;
}

void ParameterCommands::OnDisplayChoice(DisplayChoice choice)
{
    DisplayChoice checked;
    if (!DisplayChoiceFromCode(int(choice), &checked))
        return;
    // The worker's job holds its own transform; stopping it first keeps the
    // full preview from being built with the choice being replaced.
    doc.StopWorker();
    doc.Colors().SetDisplayChoice(choice);
    doc.Previews().DropFullPreview();
    doc.ResumeWorker();
    OnParametersChanged();
}

bool ParameterCommands::OpenDisplayProfile(const std::string& path)
{
    // Running developments hold their own transform; the new profile takes
    // effect with the next one.
    const ProfileStatus status = doc.Colors().LoadDisplayProfile(path);
    if (status != ProfileStatus::Accepted) {
        ReportProfileRefusal(status, path);
        return false;
    }
    DocumentPaths paths = doc.Files().Paths();
    paths.displayProfile = path;
    doc.Files().SetPaths(paths);
    OnDisplayChoice(DisplayChoice::DisplayProfileFile);
    return true;
}

void ParameterCommands::RefreshFullPreview()
{
    const bool wasPaused = doc.Previews().Worker().Paused();
    doc.StopWorker();
    doc.Previews().DropFullPreview();
    if (!wasPaused)
        doc.ResumeWorker();
}

} // namespace velmo
