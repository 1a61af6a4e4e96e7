/*
 * Keeps the document's camera state: the family that picks the defaults, the stored parameter
 * record and the white-balance table, plus the tables of every family. LoadParameterRecord resets
 * to the family defaults, lays a valid stored record over them, then refreshes the custom row and,
 * for the temperature preset, the temperature. SaveParameterRecord writes the record back under
 * the same family's name. MakeAsShot and DeriveFamilyPresetRows write rows of the current family's
 * table during a load.
 */
#include "document/CameraSettings.h"

#include "document/VelmoDoc.h"
#include "params/ParamFields.h"
#include "platform/core/SettingsStore.h"
#include "raw/LoadPreviews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace velmo {

namespace {

using C = FamilyWhiteBalanceTable::Column;

// Families 0 to 7 and 9 are kept; any other stored value, 8 for example, falls back to 0.
bool ValidStoredFamily(int f) { return (f >= 0 && f <= 7) || f == 9; }

} // namespace

CameraSettings::CameraSettings(CVelmoDoc& document) : doc(document), familyWb(NormalizedFamilyTables()) {}

void CameraSettings::ReadStoredFamily(SettingsStore& settings)
{
    family = settings.GetProfileInt(kSettingsSection, "WhiteBalanceTable", 0);
    if (!ValidStoredFamily(family))
        family = 0;
}

int CameraSettings::DetectExrMode() const
{
    return ExrFrames(doc.Image());
}

void CameraSettings::SetDefaultParameters()
{
    ResetToDefaults();
    CDocHost& host = doc.Host();
    if (doc.Edit().Params().rotate != 0 && host.HasMainWindow()) {
        host.RecalcLayout();
        doc.Previews().Redevelop();
    }
}

void CameraSettings::ResetToDefaults()
{
    EditState& edit = doc.Edit();
    const RawImage& image = doc.Image();
    DevParams p = DefaultParameters(family, edit.UseRafWB(), edit.Params());
    if (family == 7)
        p.twoFrames = DetectExrMode();
    // A DR shift or a second frame in the loaded image forces two frames, whatever the EXR
    // detection gave for family 7.
    if (image.drShift != 0 || !image.secondFrame.empty())
        p.twoFrames = 1;
    edit.SetParams(p);
}

void CameraSettings::LoadParameterRecord()
{
    EditState& edit = doc.Edit();
    const char* name = ParamValueName(family);
    std::vector<uint8_t> stored;
    // A missing record, or one of any size other than DevParams, gives the defaults.
    if (!Settings().GetProfileBinary(kSettingsSection, name, stored) || stored.size() != sizeof(DevParams)) {
        SetDefaultParameters();
    } else {
        // Stored values are used only where they are in range.
        ResetToDefaults();
        // The defaults are set first, so SanitizeDevParams has an in-range value for each field of
        // the raw bytes it rejects.
        const DevParams defaults = edit.Params();
        DevParams record;
        std::memcpy(&record, stored.data(), sizeof record);
        SanitizeDevParams(record, defaults);
        edit.SetParams(record);
    }
    UpdateCustomWhiteBalance();
    const DevParams& p = edit.Params();
    // With the temperature preset selected, that preset is set again with the record's wbTempt.
    if (p.whiteBalance == TemperaturePreset(edit.UseRafWB()))
        doc.Commands().SetWhiteBalance(p.whiteBalance, 0, p.wbTempt);
}

void CameraSettings::SaveParameterRecord()
{
    // A batch's document leaves the stored records alone.
    if (!doc.Host().KeepsSettings())
        return;
    const char* name = ParamValueName(family);
    Settings().WriteProfileBinary(kSettingsSection, name, &doc.Edit().Params(), sizeof(DevParams));
}

void CameraSettings::UpdateCustomWhiteBalance()
{
    const DevParams& params = doc.Edit().Params();
    // Multipliers below 1 would divide by zero: they count as 1.
    const int64_t r = std::max<int64_t>(params.customWB1, 1);
    const int64_t g = std::max<int64_t>(params.customWB2, 1);
    const int64_t b = std::max<int64_t>(params.customWB3, 1);
    // The RAF presets' custom row is derived with the gains
    // (EditedRafPresets, develop/context/MakeContext.h).
    const int64_t m = std::max({r, g, b});
    const int32_t* t0 = FamilyTable().rows[0];
    int32_t* row7 = FamilyTableToWrite().rows[FamilyWhiteBalanceTable::kCustomRow];
    // Each channel takes row 0's second column set times the largest multiplier over its own:
    // multipliers 2, 1, 4 give m = 4, so R becomes 2 x R2, G 4 x G2 and B stays B2. The products
    // are computed in 64 bits.
    row7[C::R] = int32_t(t0[C::R2] * m / r);
    row7[C::G] = int32_t(t0[C::G2] * m / g);
    row7[C::B] = int32_t(t0[C::B2] * m / b);
}

bool CameraSettings::MakeAsShot(const std::string& path)
{
    float factors[3];
    if (!AsShotFactors(path, doc.Edit().Hue(), factors))
        return false;
    const float r = factors[0], g = factors[1], b = factors[2];
    const int32_t* f6 = FamilyTable().rows[FamilyWhiteBalanceTable::kAutoRow];
    const double v[3] = {double(f6[C::R]) * r, double(f6[C::G]) * g, double(f6[C::B]) * b};
    // What is not a number keeps the row as it was; the rest stays in range.
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
        return false;
    int32_t* row8 = FamilyTableToWrite().rows[FamilyWhiteBalanceTable::kAsShotRow];
    for (int ch = 0; ch < 3; ++ch)
        row8[C::R + ch] = int32_t(std::clamp(v[ch], double(INT32_MIN), double(INT32_MAX)));
    return true;
}

void CameraSettings::DeriveFamilyPresetRows()
{
    ::velmo::DeriveFamilyPresetRows(doc.Image().rafPresets, FamilyTableToWrite());
}

} // namespace velmo
