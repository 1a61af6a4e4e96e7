/*
 * Reads a parameter file into the document's edit state and writes the edit state back to one.
 * Reading first settles the file's UseRafWB switch, then reads the record over the current
 * parameters, then loads each feature block the file flags, from the same file. Saving writes the
 * record, the source file's name and the view's crop keys into one file, and only then updates the
 * recent list and the remembered path.
 */
#include "document/DocParameterFile.h"

#include "document/DocFeatureFiles.h"
#include "document/VelmoDoc.h"
#include "params/FeatureFiles.h"
#include "params/ParamFields.h"
#include "params/ParamKeys.h"
#include "params/ParameterFile.h"
#include "platform/core/PrivateProfile.h"

#include <optional>
#include <string>

namespace velmo {

namespace {

constexpr const char* S = kParamFileSection;

// A feature block whose flag is set in a parameter file is loaded. A block
// that cannot be read leaves the feature off.
template <typename Load>
void ReadFeatureBlock(EditState& edit, FeatureKind kind, bool on, Load load)
{
    // The flag is set before loading; a block that is off is not read, and the feature's earlier
    // data stays in the edit state.
    edit.SetFeature(kind, on);
    if (on && !load())
        edit.SetFeature(kind, false);
}

} // namespace

bool ReadParameterFile(const std::string& path, CVelmoDoc& doc)
{
    if (!IsReadableFile(path))
        return false;
    EditState& edit = doc.Edit();

    const bool useRafWB = edit.UseRafWB();
    const bool stored = ReadParameterFileUseRafWB(path, useRafWB);
    // The switch is settled before the record is read, so the record below is read over the
    // defaults of the new switch setting.
    if (stored != useRafWB) {
        // The palettes fill their white-balance lists again for the switch.
        edit.SetSwitch(SwitchId::UseRafWB, stored ? 1 : 0);
        doc.SetDefaultParameters();
    }

    const std::optional<ParameterFileContents> read = ReadParameterFile(path, edit.Params(), doc.FamilyTable());
    if (!read)
        return false;
    edit.SetParams(read->record);

    ReadFeatureBlock(edit, FeatureKind::FreeCurve, read->FeatureOn(FeatureKind::FreeCurve),
                     [&] { return doc.LoadFreeCurve(path); });
    ReadFeatureBlock(edit, FeatureKind::SelectiveColors, read->FeatureOn(FeatureKind::SelectiveColors),
                     [&] { return LoadSelectiveColorFile(doc, path); });
    ReadFeatureBlock(edit, FeatureKind::LensCorrection, read->FeatureOn(FeatureKind::LensCorrection),
                     [&] { return LoadLensCorrectionFile(doc, path); });
    return true;
}

// --- Document commands -------------------------------------------------------------

void CVelmoDoc::OnLoadParameters(const std::string& path)
{
    OnOpenDocument(path);
}

bool CVelmoDoc::OnSaveParameters()
{
    // With no remembered file and no source image there is nothing to name the file after, so this
    // returns false without a message.
    std::string path = paths.parameters;
    if (path.empty()) {
        if (paths.source.empty())
            return false;
        path = ParameterFileNameFor(paths.source);
    }
    return SaveParametersTo(path);
}

bool CVelmoDoc::OnSaveParametersAs(const std::string& path)
{
    return SaveParametersTo(path);
}

bool CVelmoDoc::SaveParametersTo(const std::string& path)
{
    // Stops at the first failing step, so no later step runs after an earlier one failed; a
    // missing view still counts as success for the crop keys.
    if (path.empty() || !WriteParameterFile(edit, path) ||
        !WritePrivateProfileString(S, kFileNameKey, paths.source, path) || !host->WriteCropSettings(path)) {
        ReportFileWriteFailure(path);
        return false;
    }
    host->AddToRecentList(RecentListKind::Parameters, path);
    paths.parameters = path;
    return true;
}

} // namespace velmo
