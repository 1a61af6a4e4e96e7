/*
 * Loads and saves a document's side files: parameter files with their crop frame, the tone-curve,
 * selective-colour and lens-correction blocks, and white-balance files. Loading reads into a copy
 * of the edit state's part and writes it back only when the read succeeds. The open commands then
 * refresh through Commands().OnParametersChanged, add the file to the host's recent list and
 * remember it in paths. The menu load commands only route the path through the document's open
 * dispatch. Saves report a failed write and otherwise update the recent list and the remembered
 * path.
 */
#include "document/SideFiles.h"

#include "document/DocMessages.h"
#include "document/VelmoDoc.h"
#include "params/FeatureFiles.h"
#include "params/FreeCurveStore.h"
#include "params/LensCorrectionSettings.h"
#include "params/ParamFields.h"
#include "params/ParamKeys.h"
#include "params/ParameterFile.h"
#include "params/SelectiveColorTable.h"
#include "platform/core/PrivateProfile.h"

#include <cctype>
#include <optional>

namespace velmo {

namespace {

constexpr const char* S = kParamFileSection;

// The recent list of a feature's files.
RecentListKind RecentListOf(FeatureKind kind)
{
    switch (kind) {
    case FeatureKind::LensCorrection: return RecentListKind::LensCorrection;
    case FeatureKind::SelectiveColors: return RecentListKind::SelectiveColors;
    case FeatureKind::FreeCurve: break;
    }
    return RecentListKind::ToneCurve;
}

// Case-insensitive suffix test: "photo.vmr" ends with "VMR". A text shorter than the suffix gives
// false, and an empty suffix gives true.
bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    if (text.size() < s.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[text.size() - s.size() + i])) !=
            std::toupper(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

} // namespace

// --- Loading into the edit state -----------------------------------------------

bool SideFiles::LoadLensCorrection(const std::string& path)
{
    // The block is read over a copy of the current settings, and the edit state changes only when
    // the read succeeds.
    LensCorrectionSettings settings = doc.Edit().Lens();
    if (!ReadLensCorrectionBlock(path, settings))
        return false;
    doc.Edit().SetLens(settings);
    return true;
}

bool SideFiles::LoadSelectiveColors(const std::string& path)
{
    SelectiveColorTable table = doc.Edit().SelectiveColors();
    if (!ReadSelectiveColorBlock(path, table))
        return false;
    doc.Edit().SetSelectiveColors(table);
    return true;
}

bool SideFiles::LoadFreeCurve(const std::string& path)
{
    // Unlike the lens and colour tables, the curve is read into an empty store, not over the
    // current one.
    FreeCurveStore store;
    if (!ReadFreeCurveBlock(path, store))
        return false;
    // Channels that cannot be used (too many points, x not ascending) become
    // straight lines.
    doc.Edit().SetFreeCurve(store);
    return true;
}

bool SideFiles::ApplyParameterFile(const std::string& path)
{
    // An unreadable file returns false before anything changes.
    if (!IsReadableFile(path))
        return false;
    EditState& edit = doc.Edit();

    // The file's stored switch is read with the current one as its default. When the two differ,
    // the switch and the family defaults change before the record is read, so the record is read
    // under the file's switch.
    const bool useRafWB = edit.UseRafWB();
    const bool stored = ReadParameterFileUseRafWB(path, useRafWB);
    if (stored != useRafWB) {
        // The palettes fill their white-balance lists again for the switch.
        edit.SetSwitch(SwitchId::UseRafWB, stored ? 1 : 0);
        doc.Camera().SetDefaultParameters();
    }

    // The record is read over the current parameters with the camera family's table; a failed read
    // returns false.
    const std::optional<ParameterFileContents> read = ReadParameterFile(path, edit.Params(), doc.Camera().FamilyTable());
    if (!read)
        return false;
    edit.SetParams(read->record);

    // A feature whose flag is set loads its block; a block that cannot be
    // read leaves the feature off.
    const struct {
        FeatureKind kind;
        bool (SideFiles::*load)(const std::string&);
    } blocks[] = {{FeatureKind::FreeCurve, &SideFiles::LoadFreeCurve},
                  {FeatureKind::SelectiveColors, &SideFiles::LoadSelectiveColors},
                  {FeatureKind::LensCorrection, &SideFiles::LoadLensCorrection}};
    for (const auto& b : blocks) {
        // The flag is first set from the file, then cleared again if its block fails to load.
        const bool on = read->FeatureOn(b.kind);
        edit.SetFeature(b.kind, on);
        if (on && !(this->*b.load)(path))
            edit.SetFeature(b.kind, false);
    }
    return true;
}

// --- The open dispatch's side files ------------------------------------------------

bool SideFiles::OpenCropFrameFile(const std::string& path)
{
    // A missing file would read as "no frame" and drop the current one.
    if (!IsReadableFile(path) || !doc.Host().HasMainWindow())
        return false;
    // The host reads the frame; its result is the return value.
    return doc.Host().ReadCropSettings(path);
}

bool SideFiles::OpenParameterFile(const std::string& path)
{
    if (!IsReadableFile(path))
        return false;
    CDocHost& host = doc.Host();
    EditState& edit = doc.Edit();
    // Without an image, the one named in the file is opened first. A name ending in VMR, in any
    // case, becomes RAF; for example "a.vmr" becomes "a.RAF". When the host does not open it, the
    // document opens it directly.
    if (!doc.HasImage()) {
        // The image the parameters were saved for comes first.
        std::string source = GetPrivateProfileString(kParamFileSection, kFileNameKey, "", path);
        if (!source.empty()) {
            if (EndsWithNoCase(source, "VMR"))
                source.replace(source.size() - 3, 3, "RAF");
            if (!host.OpenDocumentFile(source))
                doc.OnOpenDocument(source);
        }
    }
    // The earlier turn is kept so a change of turn can be detected below.
    const int rotateBefore = edit.Params().rotate;
    if (!ApplyParameterFile(path))
        return false;
    if (host.HasMainWindow())
        host.ReadCropSettings(path);
    doc.Camera().UpdateCustomWhiteBalance();
    // The temperature rows follow the colour temperature read.
    const DevParams& p = edit.Params();
    // For the temperature preset, SetWhiteBalance is called with redevelop 0 only to derive the
    // temperature rows; the refresh below develops.
    if (p.whiteBalance == TemperaturePreset(edit.UseRafWB()))
        doc.Commands().SetWhiteBalance(p.whiteBalance, 0, p.wbTempt);
    // The layout is redone when the picture is turned now or its turn changed. For example, 1
    // before and 0 now relays out; 0 and 0 does not.
    if ((edit.Params().rotate != 0 || edit.Params().rotate != rotateBefore) && host.HasMainWindow())
        host.RecalcLayout();
    doc.Commands().OnParametersChanged();
    host.AddToRecentList(RecentListKind::Parameters, path);
    paths.parameters = path;
    return true;
}

bool SideFiles::OpenFeatureFile(FeatureKind kind, const std::string& path)
{
    if (!IsReadableFile(path))
        return false;
    // A kind not listed leaves loaded false and is reported as a read failure.
    bool loaded = false;
    switch (kind) {
    case FeatureKind::FreeCurve: loaded = LoadFreeCurve(path); break;
    case FeatureKind::SelectiveColors: loaded = LoadSelectiveColors(path); break;
    case FeatureKind::LensCorrection: loaded = LoadLensCorrection(path); break;
    }
    if (!loaded) {
        ReportFileReadFailure(path);
        return false;
    }
    doc.Host().AddToRecentList(RecentListOf(kind), path);
    switch (kind) {
    case FeatureKind::FreeCurve: paths.toneCurve = path; break;
    case FeatureKind::SelectiveColors: paths.selectiveColors = path; break;
    case FeatureKind::LensCorrection: paths.lens = path; break;
    }
    // The toggle switches the feature on, whatever its state was.
    doc.Edit().SetFeature(kind, false);
    ToggleFeature(kind);
    doc.Commands().OnParametersChanged();
    return true;
}

bool SideFiles::OpenWhiteBalanceFile(const std::string& path)
{
    if (!IsReadableFile(path))
        return false;
    // A file without any white-balance key is no white balance: refused like
    // a feature file without its block, and nothing changes.
    bool hasKey = HasParamFileKey(path, kWhiteBalanceVersionKey);
    for (const ParamFieldInfo& field : WhiteBalanceFields())
        hasKey = hasKey || HasParamFileKey(path, field.fileKey);
    if (!hasKey) {
        ReportFileReadFailure(path);
        return false;
    }
    EditState& edit = doc.Edit();
    DevParams record = edit.Params();
    // A failed key read returns false without the read-failure message.
    if (!ReadWhiteBalanceKeys(record, path, doc.Camera().FamilyTable()))
        return false;
    edit.SetParams(record);
    doc.Camera().UpdateCustomWhiteBalance();
    // The preset becomes the custom one of the current switch, after the custom white balance was
    // updated from the new record.
    edit.SetField(ParamField::whiteBalance, CustomPreset(edit.UseRafWB()));
    doc.Commands().OnParametersChanged();
    doc.Host().AddToRecentList(RecentListKind::WhiteBalance, path);
    paths.whiteBalance = path;
    return true;
}

// --- Commands ------------------------------------------------------------------------

void SideFiles::OnLoadParameters(const std::string& path)
{
    doc.OnOpenDocument(path);
}

bool SideFiles::OnSaveParameters()
{
    // The remembered parameter path comes first, then one derived from the source. Without either,
    // the call returns false and no message is shown.
    std::string path = paths.parameters;
    if (path.empty()) {
        if (paths.source.empty())
            return false;
        path = ParameterFileNameFor(paths.source);
    }
    return SaveParametersTo(path);
}

bool SideFiles::OnSaveParametersAs(const std::string& path)
{
    return SaveParametersTo(path);
}

bool SideFiles::SaveParametersTo(const std::string& path)
{
    CDocHost& host = doc.Host();
    // The steps run in order and stop at the first failure: parameter file, source-name key, crop
    // settings. A failure reports and leaves the remembered path, while the writes already made
    // stay.
    if (path.empty() || !WriteParameterFile(doc.Edit(), path) ||
        !WritePrivateProfileString(S, kFileNameKey, paths.source, path) || !host.WriteCropSettings(path)) {
        ReportFileWriteFailure(path);
        return false;
    }
    host.AddToRecentList(RecentListKind::Parameters, path);
    paths.parameters = path;
    return true;
}

void SideFiles::ToggleFeature(FeatureKind kind)
{
    doc.Edit().ToggleFeature(kind);
}

bool SideFiles::SaveFeatureFile(FeatureKind kind, const std::string& path)
{
    const EditState& edit = doc.Edit();
    // The feature's flag is written into the file along with its block.
    const int flag = edit.FeatureFlag(kind);
    bool written = false;
    std::string* remembered = nullptr;
    switch (kind) {
    case FeatureKind::FreeCurve:
        written = WriteFreeCurveFile(path, flag, edit.FreeCurve());
        remembered = &paths.toneCurve;
        break;
    case FeatureKind::LensCorrection:
        written = WriteLensCorrectionFile(path, flag, edit.Lens());
        remembered = &paths.lens;
        break;
    case FeatureKind::SelectiveColors:
        written = WriteSelectiveColorFile(path, flag, edit.SelectiveColors());
        remembered = &paths.selectiveColors;
        break;
    }
    // A kind not listed leaves written false, so the pointer is never used.
    if (!written) {
        ReportFileWriteFailure(path);
        return false;
    }
    doc.Host().AddToRecentList(RecentListOf(kind), path);
    *remembered = path;
    return true;
}

// The load commands all go through the document's open dispatch, which picks the reader for the
// file.
void SideFiles::OnLoadToneCurve(const std::string& path) { doc.OnOpenDocument(path); }
void SideFiles::OnLoadLensCorrection(const std::string& path) { doc.OnOpenDocument(path); }
void SideFiles::OnLoadSelectiveColors(const std::string& path) { doc.OnOpenDocument(path); }
void SideFiles::OnLoadSpotWhiteBalance(const std::string& path) { doc.OnOpenDocument(path); }

bool SideFiles::OnSaveToneCurveAs(const std::string& path) { return SaveFeatureFile(FeatureKind::FreeCurve, path); }

bool SideFiles::OnSaveLensCorrectionAs(const std::string& path)
{
    return SaveFeatureFile(FeatureKind::LensCorrection, path);
}

bool SideFiles::OnSaveSelectiveColorsAs(const std::string& path)
{
    return SaveFeatureFile(FeatureKind::SelectiveColors, path);
}

bool SideFiles::OnSaveSpotWhiteBalance(const std::string& path)
{
    // Only the white-balance keys of the current record are written. On success the file joins the
    // white-balance recent list and becomes the remembered white-balance path.
    if (!WriteWhiteBalanceKeys(doc.Edit().Params(), path)) {
        ReportFileWriteFailure(path);
        return false;
    }
    doc.Host().AddToRecentList(RecentListKind::WhiteBalance, path);
    paths.whiteBalance = path;
    return true;
}

} // namespace velmo
