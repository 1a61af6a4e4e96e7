/*
 * Converts a control row's values between stored value, slider position and shown text, and
 * decides which controls are enabled or hidden. A value maps to a position through the exponent
 * mapping or through the row's scale, where a scale of 0 counts as 1. Integer rows divide the
 * value by the scale; float rows multiply it. Shown values are the stored value plus the row's
 * offset. EnableSRStates computes the super-resolution states once, and RuleEnabled reads them for
 * each control.
 */
#include "params/ControlRow.h"

#include "params/ExponentMapping.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <array>
#include <cstdio>
#include <limits>

namespace velmo {

namespace {

int ToIntPosition(double x)
{
    // Written as a negated comparison so NaN fails it and maps to INT_MIN as well. Values in range
    // are truncated toward zero.
    if (!(x > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (x >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(x);
}

// Seven entries; index 6 is the linear form, the type EnableSRStates tests with type == 6.
constexpr std::array<const char*, 7> kSRMixing = {
    "S only:V=Vs",
    "R only:V=Vr",
    "simple:V=(1-m)*Vs+m*Vr^(1/g)",
    "type 1:V=(1-2m*L^n)*Vs+(8m*L^n)Vr^(1/g)",
    "type 2:V=(1-m)*Vs+Vr^(1/g)*n",
    "easy:(modified type 1)",
    "linear:V=(Vs<m)?Vs:Vr*16*n",
};

std::string RangeBound(double value)
{
    char text[32];
    // %g gives the short form: 0.5 gives "0.5", 100 gives "100", 1e6 gives "1e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::string RowPromptText(const ControlRow& row, unsigned stringId)
{
    // The slider works in the shown form already.
    const double sliderMin = RowPositionToValue(row, row.sliderMin);
    const double sliderMax = RowPositionToValue(row, row.sliderMax);
    // Without an edit range of its own, the typed range is the slider's range. The string receives
    // typed min, typed max, slider min, slider max.
    const ValueRange typed = row.editRange.value_or(ValueRange{sliderMin, sliderMax});
    return FormatString(stringId, {RangeBound(typed.min), RangeBound(typed.max), RangeBound(sliderMin),
                                   RangeBound(sliderMax)});
}

std::vector<std::string> WhiteBalanceItems(bool useRafWB)
{
    std::vector<std::string> items;
    LoadStringList(useRafWB ? IDS_WB_PRESETS : IDS_WB_PRESETS_OLD, &items);
    return items;
}

std::span<const char* const> SRMixingItems()
{
    return kSRMixing;
}

int RowValueToPosition(const ControlRow& row, double value)
{
    const int scale = row.scale == 0 ? 1 : row.scale;
    if (row.mapping == SliderMapping::Exponent)
        return ExponentToPosition(float(value));
    if (row.type == ValueType::Int)
        return ToIntPosition(value) / scale;
    // Float rows multiply: 0.5 with scale 100 gives position 50, which maps back to 0.5.
    return ToIntPosition(double(float(value) * float(scale)));
}

double RowPositionToValue(const ControlRow& row, int position)
{
    const int scale = row.scale == 0 ? 1 : row.scale;
    if (row.mapping == SliderMapping::Exponent)
        return PositionToExponent(position);
    if (row.type == ValueType::Int)
        return double(position) * scale;
    // The result is rounded through float to match the precision of float parameters.
    return float(position * (1.0 / scale));
}

double ShownValue(const ControlRow& row, double stored)
{
    return stored + row.shownOffset;
}

double StoredValue(const ControlRow& row, double shown)
{
    return shown - row.shownOffset;
}

int ColourTemperatureItem(bool useRafWB)
{
    // The colour-temperature entry's index depends on which preset list is shown: 12 in the new
    // list, 9 in the old.
    return useRafWB ? 12 : 9;
}

SRControlStates EnableSRStates(int enable, int easy, int type)
{
    SRControlStates s;
    const bool on = enable != 0;
    s.group = on;
    s.images = on;
    s.notEasy = on && easy == 0;
    // Enable 1, easy 0, type 6 gives notEasy and linear true and mix false. With easy 1, notEasy
    // and linear turn false and mix true.
    s.linear = s.notEasy && type == 6;
    s.mix = on && (easy != 0 || type != 6);
    return s;
}

bool RuleEnabled(EnableRule which, const EnableInputs& in, const SRControlStates& sr)
{
    switch (which) {
    case EnableRule::Always: return true;
    case EnableRule::CustomSharpness: return in.sharpness == 3;
    case EnableRule::FineTune: return in.fineTune != 0;
    case EnableRule::ColourTemperature: return in.whiteBalanceItem == ColourTemperatureItem(in.useRafWB);
    case EnableRule::NoiseReduction: return in.noiseReduction != 0;
    case EnableRule::NoiseReductionNew: return in.noiseReduction != 0 && !in.useOldNR;
    case EnableRule::SRGroup: return sr.group;
    case EnableRule::SRMix: return sr.mix;
    case EnableRule::SRNotEasy: return sr.notEasy;
    case EnableRule::SRImages: return sr.images;
    case EnableRule::SRLinear: return sr.linear;
    case EnableRule::TabbedOnly: return !in.classicPalette;
    }
    // A rule outside the listed ones leaves its control enabled.
    return true;
}

bool HiddenWhenDisabled(const ControlRow& row, bool classicPalette, bool spin)
{
    switch (row.hide) {
    case HideRule::Never: return false;
    case HideRule::Classic: return classicPalette;
    case HideRule::ClassicAndSpin: return classicPalette || spin;
    case HideRule::Always: return true;
    }
    // A hide rule outside the listed ones never hides the control.
    return false;
}

} // namespace velmo
