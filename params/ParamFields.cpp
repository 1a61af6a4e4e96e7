/*
 * Describes every field of the development record in one compile-time table (name, member pointer,
 * file key, range and kind of default) and every palette control in a second. Stored fields come
 * first in file order, so the file, white-balance and lookup spans are slices of the same array,
 * and a static check rejects a table whose keys, types or white-balance slice are out of place.
 * Field access goes through member pointers, and GetField, SetField, DiffFields, FieldInRange and
 * SanitizeDevParams all walk or index the table. Control rows come from small constexpr builders
 * that fill in ids, ranges and steps from the field table, and a last pass gives each edit of a
 * record field that field's range; the lookups search the finished rows in order.
 */
#include "params/ParamFields.h"

#include "params/ExponentMapping.h"
#include "params/GlobalSwitches.h"
#include "params/LensCorrectionSettings.h"
#include "params/SelectiveColorTable.h"
#include "platform/core/PrivateProfile.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"

#include <array>
#include <cmath>
#include <cstring>

namespace velmo {

namespace {

using F = ParamField;
using D = ParamDefault;

// An Int row carries only the int32_t member pointer, which is what TableIsWellFormed checks for
// each row.
constexpr ParamFieldInfo I(F id, const char* name, int32_t DevParams::*field, const char* key, double lo, double hi,
                           D kind, double def)
{
    return {id, name, ParamType::Int, field, nullptr, key, lo, hi, kind, def};
}

// A Float row carries only the float member pointer.
constexpr ParamFieldInfo R(F id, const char* name, float DevParams::*field, const char* key, double lo, double hi,
                           D kind, double def)
{
    return {id, name, ParamType::Float, nullptr, field, key, lo, hi, kind, def};
}

// Gives the enumerator, its name string and the member pointer from one identifier, so the three
// cannot disagree.
#define FIELD(name) F::name, #name, &DevParams::name

// File order first (the order is what files show), then the unstored fields.
// Ranges are those of the palettes' controls, in the stored form (saturation
// as stored, the palettes show it minus 100); indices and divisors need them.
// Each holds every value the program itself sets (neutral reset's "no white
// balance", the easy mix's 240, the exponents' 0 and 16): a value out of its
// range is replaced when the record or a file is read, and the user's value
// would change between runs.
constexpr ParamFieldInfo kTable[] = {
    R(FIELD(gamma), "gamma", kExponentMin, kExponentMax, D::Family, 1.0),
    R(FIELD(sensitize), "sensitize", kSensitizeMin, kSensitizeMax, D::Constant, 0.0),
    I(FIELD(whiteBalance), "whiteBalance", kNoWhiteBalance, kLastWhiteBalancePreset, D::Camera, 0),
    I(FIELD(wbTempt), "wbTempt", 2500, 9500, D::Constant, 5500),
    I(FIELD(contrast), "contrast", -100, 100, D::Family, 0),
    I(FIELD(brightness), "brightness", -100, 100, D::Family, 0),
    I(FIELD(saturation), "saturation", 0, 400, D::Family, 100),
    I(FIELD(hue), "hue", -100, 100, D::Constant, 0),
    I(FIELD(sharpness), "sharpness", 0, 3, D::Camera, 0),
    I(FIELD(rotate), "rotate", 0, 2, D::Camera, 0),
    R(FIELD(gammaSR), "gammaSR", kExponentMin, kExponentMax, D::Family, 1.2),
    R(FIELD(gammaSR2), "gammaSR2", kExponentMin, kExponentMax, D::Constant, 1.0),
    I(FIELD(mixSR), "mixSR", 0, kMixSRMax, D::Constant, 50),
    I(FIELD(typeSR), "typeSR", 0, 7, D::Constant, 5),
    I(FIELD(iEnhColor), "iEnhColor", 0, 2, D::Constant, 0),
    I(FIELD(iEnhGreen), "iEnhGreen", 0, 2, D::Constant, 0),
    I(FIELD(iColorNR), "iColorNR", 0, 5, D::Constant, 1),
    I(FIELD(iColorNRthreshold), "iColorNRthreshold", 0, 100, D::Constant, 40),
    I(FIELD(soften), "soften", 0, 100, D::Constant, 0),
    I(FIELD(harden), "harden", 0, 100, D::Constant, 0),
    I(FIELD(ICC), "ICC", 0, 4, D::Constant, 0),
    I(FIELD(easySR), "easySR", 0, 1, D::Constant, 1),
    I(FIELD(linearSR), "linearSR", 0, 100, D::Constant, 70),
    I(FIELD(bGammaLog), "bGammaLog", 0, 1, D::Switch, 0),
    I(FIELD(bNR), "bNR", 0, 2, D::Constant, 0),
    I(FIELD(NR1), "NR1", 1, 5, D::Constant, 1),
    I(FIELD(NR2), "NR2", 0, 100, D::Constant, 100),
    I(FIELD(NR3), "NR3", 1, 200, D::Constant, 150),
    I(FIELD(NR4), "NR4", 1, 100, D::Constant, 10),
    I(FIELD(customWB1), "customWB1", 1, 65535, D::Constant, 128),
    I(FIELD(customWB2), "customWB2", 1, 65535, D::Constant, 128),
    I(FIELD(customWB3), "customWB3", 1, 65535, D::Constant, 128),
    I(FIELD(WBfineTuneR), "WBfineTuneR", -100, 100, D::Constant, 0),
    I(FIELD(WBfineTuneG), "WBfineTuneG", -100, 100, D::Constant, 0),
    I(FIELD(WBfineTuneB), "WBfineTuneB", -100, 100, D::Constant, 0),
    I(FIELD(WBfineTune), "WBfineTune", 0, 1, D::Constant, 0),
    // Not stored in files.
    I(FIELD(honeycomb), nullptr, 0, 1, D::Constant, 1),
    I(FIELD(reserved4), nullptr, 0, 0, D::Constant, 0),
    I(FIELD(twoFrames), nullptr, 0, 1, D::Image, 0),
    I(FIELD(cameraWhiteBalance), nullptr, 0, kLastWhiteBalancePreset, D::Camera, 0),
    I(FIELD(exifOrientation), nullptr, 0, 8, D::Camera, 0),
    I(FIELD(cameraSharpness), nullptr, 0, 3, D::Camera, 0),
    I(FIELD(sImageOn), nullptr, 0, 1, D::Constant, 1),
    I(FIELD(rImageOn), nullptr, 0, 1, D::Constant, 1),
};

#undef FIELD

// Rows 0..35 are the file fields; TableIsWellFormed checks that exactly these rows have a file
// key.
constexpr size_t kFileFields = 36;
// The seven white-balance rows, customWB1 through WBfineTune, are contiguous. Readers rely on
// customWB1..3 being the first three.
constexpr size_t kWhiteBalanceFirst = 29; // customWB1
constexpr size_t kWhiteBalanceCount = 7;

// One row per field, so kIndex can map every ParamField to a row.
static_assert(std::size(kTable) == kParamFieldCount);

// Row index of each field.
constexpr std::array<uint8_t, kParamFieldCount> MakeIndex()
{
    // Inverts the table: index[id] is the row of field id, so lookups need no search even if rows
    // are not in enumerator order.
    std::array<uint8_t, kParamFieldCount> index{};
    for (size_t i = 0; i < kParamFieldCount; ++i)
        index[size_t(kTable[i].id)] = uint8_t(i);
    return index;
}
constexpr std::array<uint8_t, kParamFieldCount> kIndex = MakeIndex();

constexpr bool TableIsWellFormed()
{
    std::array<bool, kParamFieldCount> seen{};
    for (size_t i = 0; i < kParamFieldCount; ++i) {
        const ParamFieldInfo& f = kTable[i];
        // Rejects a field listed twice, and a row whose file key is present or missing against its
        // place before or after kFileFields.
        if (seen[size_t(f.id)] || (f.fileKey != nullptr) != (i < kFileFields))
            return false;
        // The declared type must match which member pointer is set, because GetField and SetField
        // pick the pointer by type.
        if ((f.type == ParamType::Int) != (f.intField != nullptr) || (f.type == ParamType::Float) != (f.floatField != nullptr))
            return false;
        seen[size_t(f.id)] = true;
    }
    // Pins the white-balance slice in place, so inserting a row before customWB1 stops compilation
    // instead of shifting WhiteBalanceFields.
    return kTable[kWhiteBalanceFirst].id == F::customWB1 &&
           kTable[kWhiteBalanceFirst + kWhiteBalanceCount - 1].id == F::WBfineTune;
}
static_assert(TableIsWellFormed());

// Used only as a base address by Offset; its values are never read.
const DevParams kProbe{};

// --- The palettes' controls -----------------------------------------------------------

using K = ControlKind;
using DT = ControlData;
using P = ControlPage;
using E = EnableRule;
using H = HideRule;

// The button of a radio group on the record's field `field` that stands for
// the value `item`.
constexpr ControlRow Radio(unsigned id, unsigned captionId, ParamField field, int item, ControlPage page)
{
    // Data Param ties the button to the record field, and item is the value it stands for, e.g.
    // the right-rotation button writes rotate = 1.
    return {.kind = ControlKind::Radio, .id = id, .captionId = captionId, .data = ControlData::Param, .field = field,
            .item = item, .page = page};
}

// The ids of a value control: its edit (the row's id), slider, spin and,
// where it has one, its caption's own id.
constexpr ControlRow Ids(ValueControlIds ids, ControlRow r)
{
    // Copies the four ids into the row and leaves every other member as the caller set it.
    r.id = ids.edit;
    r.sliderId = ids.slider;
    r.spinId = ids.spin;
    r.labelId = ids.label;
    return r;
}

// A value control of the record's field `field`.
constexpr ControlRow Param(ValueControlIds ids, unsigned captionId, ParamField field, ControlPage page,
                           EnableRule rule = EnableRule::Always, HideRule hide = HideRule::Never)
{
    return Ids(ids, {.captionId = captionId, .data = ControlData::Param, .field = field, .page = page, .rule = rule,
                     .hide = hide});
}

// Sets the slider's range and steps. The spin gets the slider's range only when the row has no
// spin range of its own, so FieldAmount's and the row's own ranges survive.
constexpr ControlRow Amount(ControlRow r, int min, int max, int page, int tic)
{
    r.sliderMin = min;
    r.sliderMax = max;
    r.pageSize = page;
    r.ticStep = tic;
    if (!r.spinRange)
        r.spinRange = UpDownRange{min, max};
    return r;
}

// A value whose slider and spin run over its field's range, in the shown
// form (the slider in steps of the row's scale).
constexpr ControlRow FieldAmount(ControlRow r, int page, int tic)
{
    // Example: saturation is stored 0..400 with offset -100, giving slider and spin -100..300. The
    // colour temperature, 2500..9500 with scale 100, gets spin 2500..9500 and slider 25..95, since
    // the spin is set before Amount and keeps the unscaled range.
    const ParamFieldInfo& f = kTable[kIndex[size_t(r.field)]];
    // A scale of 0 is treated as 1 so that the division below is defined.
    const int scale = r.scale == 0 ? 1 : r.scale;
    const int min = int(f.min) + r.shownOffset;
    const int max = int(f.max) + r.shownOffset;
    r.spinRange = UpDownRange{min, max};
    return Amount(r, min / scale, max / scale, page, tic);
}

// The slider stands at the field's default before the first record arrives.
constexpr ControlRow AtDefault(ControlRow r)
{
    const ParamFieldInfo& f = kTable[kIndex[size_t(r.field)]];
    // Example: wbTempt's default 5500 with offset 0 and scale 100 puts the slider at 55.
    r.initialPosition = (int(f.defaultValue) + r.shownOffset) / (r.scale == 0 ? 1 : r.scale);
    return r;
}

// The steps of the value controls that share them.
constexpr ControlRow Percent(ControlRow r) { return FieldAmount(r, 10, 20); }

// A value of the tabbed palette only.
constexpr ControlRow TabbedAmount(ControlRow r, int page, int tic)
{
    // Marks the row as absent from the classic palette before the field's range is applied.
    r.classic = false;
    return FieldAmount(r, page, tic);
}

// Gamma, the S/R exponent and coefficient: the exponent slider and own step.
constexpr ControlRow Exponent(ControlRow r)
{
    r.type = ValueType::Float;
    r.sliderMin = kExponentSliderMin;
    r.sliderMax = kExponentSliderMax;
    r.pageSize = kExponentSliderPage;
    r.ticStep = kExponentSliderTic;
    r.lineSize = kExponentSliderLine;
    // The slider starts at the middle of the exponent range until a record arrives.
    r.initialPosition = (kExponentSliderMin + kExponentSliderMax) / 2;
    r.mapping = SliderMapping::Exponent;
    r.spinStep = SpinStepRule::Exponent;
    return r;
}

// A value of a lens or colour record: the slider, the spin and the edit take
// the record's range (a typed value outside it is refused), the steps are
// the control's own.
constexpr ControlRow Ranged(ControlRow r, IntRange range, int page, int tic)
{
    // The edit range is the record's range exactly, so a typed value outside it is refused instead
    // of clamped. The spin takes it too, unless the row already had one.
    r = Amount(r, range.min, range.max, page, tic);
    r.editRange = ValueRange{double(range.min), double(range.max)};
    return r;
}

constexpr SliderRange FisheyeRange(IntRange range, int page, int tic)
{
    // lineSize is not given, so it stays at SliderRange's default of 1.
    return {range.min, range.max, page, tic};
}

// A value of a feature editor: its caption is its palette's.
constexpr ControlRow Feature(ControlRow r, unsigned dialogId, ControlPage page)
{
    // The caption is the palette's own entry for this id, and any captionId set earlier is
    // overwritten.
    r.captionId = ControlCaption(dialogId, r.id);
    r.page = page;
    return r;
}

// A value of the lens record, with the steps of a percentage.
constexpr ControlRow LensValue(ValueControlIds ids, LensControl value, IntRange range)
{
    // Builds a lens value with its ids and the LensControl index as item, then applies the range
    // with percentage steps and the lens palette's caption and page.
    return Feature(Ranged(Ids(ids, {.data = DT::Lens, .item = int(value)}), range, 10, 20), IDD_LENS_BAR, P::Lens);
}

// A column of the chosen colour range.
constexpr ControlRow ColorValue(ValueControlIds ids, int column)
{
    // Every column shares kSelectiveColorRange and the same steps; item is the column's index in
    // the chosen row of the table.
    return Feature(Ranged(Ids(ids, {.data = DT::SelectiveColor, .item = column}), kSelectiveColorRange, 10, 20),
                   IDD_SELCOLOR_BAR, P::Color);
}

// Rows are searched in this order, so the first row with a given id, field or item is the one
// found. Sensitization keeps the slider -40..30 and spin -4..3 given here; with scale 10, a stored
// 1.5 stands at position 15. Rows made without FieldAmount or Amount, such as the S/R mix and
// threshold, keep the default slider 0..100 and the spin's default range. The lens distortion and
// coefficient rows also carry the fisheye slider range and caption used in fisheye mode.
constexpr ControlRow kRows[] = {
    // The parameters palettes' value controls.
    Exponent(Param(IDC_GAMMA, IDS_CAPTION_GAMMA_LOG, F::gamma, P::Adjust2)),
    Percent(Param(IDC_BRIGHTNESS, IDS_CAPTION_BRIGHTNESS, F::brightness, P::Adjust2)),
    Percent(Param(IDC_CONTRAST, IDS_CAPTION_CONTRAST, F::contrast, P::Adjust2)),
    FieldAmount(Ids(IDC_SATURATION, {.captionId = IDS_CAPTION_SATURATION, .data = DT::Param, .field = F::saturation,
                                     .shownOffset = -100, .page = P::Adjust2}),
                10, 20),
    Percent(Param(IDC_HUE, IDS_CAPTION_HUE, F::hue, P::Adjust2)),
    AtDefault(FieldAmount(Ids(IDC_WB_TEMP, {.captionId = IDS_CAPTION_COLOR_TEMP, .data = DT::Param,
                                            .field = F::wbTempt, .scale = 100, .page = P::Adjust1,
                                            .rule = E::ColourTemperature}),
                          5, 10)),
    Ids(IDC_SR_MIX, {.captionId = IDS_CAPTION_SR_MIX, .data = DT::Param, .field = F::mixSR, .pageSize = 5,
                     .ticStep = 10, .initialPosition = 100, .page = P::Adjust2, .rule = E::SRMix,
                     .labelRule = E::SRNotEasy, .hide = H::Classic}),
    Ids(IDC_SR_LINEAR, {.captionId = IDS_CAPTION_THRESHOLD, .data = DT::Param, .field = F::linearSR, .pageSize = 5,
                        .ticStep = 10, .initialPosition = 100, .page = P::Adjust2, .rule = E::SRLinear,
                        .hide = H::ClassicAndSpin}),
    Exponent(Param(IDC_SR_GAMMA, IDS_CAPTION_SR_GAMMA, F::gammaSR, P::Adjust2, E::SRNotEasy, H::Classic)),
    Ids(IDC_SENSITIZE, {.captionId = IDS_CAPTION_SENSITIZATION, .data = DT::Param, .field = F::sensitize,
                        .type = ValueType::Float, .sliderMin = -40, .sliderMax = 30, .pageSize = 5, .ticStep = 10,
                        .lineSize = 2, .scale = 10, .spinRange = UpDownRange{-4, 3}, .spinStep = SpinStepRule::Sensitize, .page = P::Adjust1}),
    Exponent(Param(IDC_SR_GAMMA2, IDS_CAPTION_SR_GAMMA2, F::gammaSR2, P::Adjust2, E::SRNotEasy, H::Classic)),
    FieldAmount(Param(IDC_MOIRE, IDS_CAPTION_MOIRE_CANCEL, F::iColorNR, P::Detail), 0, 1),
    // The classic palette has no room for the threshold: hidden and disabled there.
    FieldAmount(Ids(IDC_MOIRE_THRESHOLD, {.captionId = IDS_CAPTION_THRESHOLD, .data = DT::Param,
                                          .field = F::iColorNRthreshold, .initialPosition = 100, .page = P::Detail,
                                          .rule = E::TabbedOnly, .hide = H::Classic}),
                5, 10),
    FieldAmount(Ids(IDC_HARDEN, {.captionId = IDS_CAPTION_SHARPEN, .data = DT::HardenValue, .field = F::harden,
                                 .page = P::Detail, .rule = E::CustomSharpness}),
                5, 10),
    FieldAmount(Ids(IDC_SOFTEN, {.captionId = IDS_CAPTION_SOFTEN, .data = DT::SoftenValue, .field = F::soften,
                                 .page = P::Detail, .rule = E::CustomSharpness}),
                5, 10),
    Percent(Param(IDC_WB_FINE_B, IDS_CAPTION_WB_FINE_B, F::WBfineTuneB, P::Adjust1, E::FineTune)),
    Percent(Param(IDC_WB_FINE_G, IDS_CAPTION_WB_FINE_G, F::WBfineTuneG, P::Adjust1, E::FineTune)),
    Percent(Param(IDC_WB_FINE_R, IDS_CAPTION_WB_FINE_R, F::WBfineTuneR, P::Adjust1, E::FineTune)),
    // Noise reduction is the tabbed palette's only.
    TabbedAmount(Param(IDC_NR_RADIUS, IDS_CAPTION_NR_RADIUS, F::NR1, P::Detail, E::NoiseReduction), 0, 1),
    TabbedAmount(Param(IDC_NR_AMOUNT, IDS_CAPTION_NR_AMOUNT, F::NR2, P::Detail, E::NoiseReduction), 5, 10),
    TabbedAmount(Param(IDC_NR_SMOOTH, IDS_CAPTION_NR_SMOOTH, F::NR3, P::Detail, E::NoiseReductionNew), 10, 20),
    TabbedAmount(Param(IDC_NR_EDGE, IDS_CAPTION_NR_EDGE, F::NR4, P::Detail, E::NoiseReductionNew), 5, 10),

    // Their checks, radios (in button order), lists, captions and pictures.
    {.kind = K::ThreeState, .id = ID_VIVID_COLOR, .captionId = IDS_CAPTION_VIVID, .data = DT::Param,
     .field = F::iEnhColor, .page = P::Adjust1},
    {.kind = K::ThreeState, .id = ID_GREEN_ENHANCER, .captionId = IDS_CAPTION_GREEN, .data = DT::Param,
     .field = F::iEnhGreen, .page = P::Adjust1},
    {.kind = K::Check, .id = ID_WB_FINETUNE, .captionId = IDS_CAPTION_WB_FINE_TUNE, .data = DT::Param,
     .field = F::WBfineTune, .page = P::Adjust1},
    {.kind = K::Check, .id = ID_EASY_SR, .captionId = IDS_CAPTION_EASY_MODE, .data = DT::Param, .field = F::easySR,
     .page = P::Adjust2, .rule = E::SRGroup, .hide = H::Always},
    {.kind = K::Check, .id = IDC_FRAME_S, .captionId = IDS_CAPTION_FRAME_S, .data = DT::Param, .field = F::sImageOn,
     .page = P::Adjust2, .rule = E::SRImages, .hide = H::Classic},
    {.kind = K::Check, .id = IDC_FRAME_R, .captionId = IDS_CAPTION_FRAME_R, .data = DT::Param, .field = F::rImageOn,
     .page = P::Adjust2, .rule = E::SRImages, .hide = H::Classic},
    {.kind = K::ThreeState, .id = ID_NOISE_REDUCTION, .captionId = IDS_CAPTION_NOISE_REDUCTION_CHECK,
     .data = DT::Param, .field = F::bNR, .page = P::Detail, .classic = false},
    Radio(IDC_ROTATE_NONE, IDS_CAPTION_ROTATE_NONE, F::rotate, 0, P::Adjust1),
    Radio(IDC_ROTATE_RIGHT, IDS_CAPTION_ROTATE_RIGHT, F::rotate, 1, P::Adjust1),
    Radio(IDC_ROTATE_LEFT, IDS_CAPTION_ROTATE_LEFT, F::rotate, 2, P::Adjust1),
    Radio(IDC_SHARPNESS_HARD, IDS_CAPTION_SHARP_HARD, F::sharpness, 0, P::Detail),
    Radio(IDC_SHARPNESS_NORMAL, IDS_CAPTION_SHARP_NORMAL, F::sharpness, 1, P::Detail),
    Radio(IDC_SHARPNESS_SOFT, IDS_CAPTION_SHARP_SOFT, F::sharpness, 2, P::Detail),
    Radio(IDC_SHARPNESS_CUSTOM, IDS_CAPTION_SHARP_CUSTOM, F::sharpness, 3, P::Detail),
    Radio(ID_TONE_GAMMA, IDS_CAPTION_GAMMA, F::bGammaLog, 0, P::Adjust2),
    Radio(ID_TONE_LOG, IDS_CAPTION_LOG, F::bGammaLog, 1, P::Adjust2),
    {.kind = K::List, .id = IDC_WB_COMBO, .captionId = IDS_CAPTION_WHITE_BALANCE, .data = DT::Param,
     .field = F::whiteBalance, .page = P::Adjust1},
    {.kind = K::List, .id = IDC_SR_TYPE, .captionId = IDS_CAPTION_SR_MIXING, .data = DT::Param, .field = F::typeSR,
     .page = P::Adjust2, .rule = E::SRNotEasy, .hide = H::Classic},
    {.kind = K::Label, .id = IDC_WB_TEMP_LOW, .captionId = IDS_CAPTION_WB_LOW_TEMP, .page = P::Adjust1,
     .rule = E::ColourTemperature},
    {.kind = K::Label, .id = IDC_WB_TEMP_MID, .captionId = IDS_CAPTION_WB_MID_TEMP, .page = P::Adjust1,
     .rule = E::ColourTemperature},
    {.kind = K::Label, .id = IDC_WB_TEMP_HIGH, .captionId = IDS_CAPTION_WB_HIGH_TEMP, .page = P::Adjust1,
     .rule = E::ColourTemperature},
    // The tabbed palette keeps the group's frame in place (its controls go
    // grey with it); the classic palette hides it.
    {.kind = K::Group, .id = IDC_SR_GROUP, .captionId = IDS_CAPTION_SR_MIXING, .page = P::Adjust2,
     .rule = E::SRGroup, .hide = H::Classic},
    {.kind = K::Picture, .id = IDC_HUE_STRIP, .captionId = IDS_CAPTION_HUES, .page = P::Adjust2},
    {.kind = K::Picture, .id = IDC_HUE_STRIP_SHIFTED, .captionId = IDS_CAPTION_HUES_SHIFTED, .page = P::Adjust2},
    // The "L", "S" and "..." buttons of the file menus.
    {.kind = K::FileMenu, .id = ID_POPUP_WB_MENU, .item = IDR_WB_MENU, .page = P::Adjust1},
    {.kind = K::FileMenu, .id = ID_POPUP_PARAMS_MENU, .item = IDR_PARAMS_MENU, .page = P::Adjust1},
    {.kind = K::FileMenu, .id = ID_POPUP_TONE_CURVE_MENU, .item = IDR_TONE_CURVE_MENU, .page = P::Curve},
    {.kind = K::FileMenu, .id = ID_POPUP_LENS_MENU, .item = IDR_LENS_MENU, .page = P::Lens},
    {.kind = K::FileMenu, .id = ID_POPUP_SELCOLOR_MENU, .item = IDR_SELCOLOR_MENU, .page = P::Color},
    {.kind = K::Tabs, .id = IDC_PARAM_TABS, .caption = "Parameter pages", .classic = false},

    // The row every palette ends with ("Mgn" on the parameters palettes only).
    {.kind = K::ThreeState, .id = IDC_CHECK_PRV, .captionId = IDS_CAPTION_PRV, .data = DT::Switch,
     .item = int(SwitchId::CheckPrv)},
    {.kind = K::Check, .id = IDC_CHECK_MGN, .captionId = IDS_CAPTION_MGN, .data = DT::Switch,
     .item = int(SwitchId::CheckMGN)},
    {.kind = K::Button, .id = ID_RESET, .captionId = IDS_CAPTION_RESET},
    {.kind = K::Button, .id = IDC_APPLY, .captionId = IDS_CAPTION_APPLY},

    // The free-curve editor.
    Feature({.kind = K::Check, .id = ID_FREECURVE_ENABLE}, IDD_FREECURVE_BAR, P::Curve),
    Feature({.kind = K::Picture, .id = IDC_CURVE_PLOT}, IDD_FREECURVE_BAR, P::Curve),
    Feature({.kind = K::Picture, .id = IDC_CURVE_READOUT}, IDD_FREECURVE_BAR, P::Curve),
    Feature({.kind = K::Picture, .id = IDC_CURVE_APEX_LIST}, IDD_FREECURVE_BAR, P::Curve),
    Feature({.kind = K::List, .id = IDC_CURVE_CHANNEL}, IDD_FREECURVE_BAR, P::Curve),
    Feature({.kind = K::Check, .id = IDC_CURVE_LINEAR}, IDD_FREECURVE_BAR, P::Curve),
    Feature({.kind = K::Button, .id = ID_RESET_ALL_CHANNELS}, IDD_FREECURVE_BAR, P::Curve),
    Feature({.kind = K::Button, .id = ID_DELETE_APEX}, IDD_FREECURVE_BAR, P::Curve),

    // The lens-correction editor, in LensControl order first.
    Feature(Ranged(Ids(IDC_LENS_DISTORTION,
                       {.data = DT::Lens, .item = int(LensControl::Distortion),
                        .fisheyeRange = FisheyeRange(kFisheyeAngleRange, 12, 25),
                        .fisheyeCaptionId = ControlCaption(IDD_LENS_BAR, IDC_LENS_ANGLE_CAPTION)}),
                   kLensDistortionRange, 50, 100),
            IDD_LENS_BAR, P::Lens),
    LensValue(IDC_LENS_RED, LensControl::ChromaRed, kLensPercentRange),
    LensValue(IDC_LENS_BLUE, LensControl::ChromaBlue, kLensPercentRange),
    LensValue(IDC_LENS_AMOUNT, LensControl::VignetteAmount, kLensPercentRange),
    LensValue(IDC_LENS_MIDPOINT, LensControl::VignetteMidpoint, kLensPercentRange),
    LensValue(IDC_LENS_X, LensControl::StretchX, kLensPercentRange),
    LensValue(IDC_LENS_Y, LensControl::StretchY, kLensPercentRange),
    Feature(Ranged(Ids(IDC_LENS_COEFFICIENT,
                       {.data = DT::Lens, .item = int(LensControl::Coefficient),
                        .fisheyeRange = FisheyeRange(kFisheyeScaleRange, 30, 60),
                        .fisheyeCaptionId = ControlCaption(IDD_LENS_BAR, IDC_LENS_SCALE_CAPTION)}),
                   kLensCoefficientRange, 30, 60),
            IDD_LENS_BAR, P::Lens),
    Feature({.kind = K::Check, .id = ID_LENS_ENABLE}, IDD_LENS_BAR, P::Lens),
    Feature({.kind = K::Group, .id = IDC_LENS_GROUP_DISTORTION}, IDD_LENS_BAR, P::Lens),
    Feature({.kind = K::Group, .id = IDC_LENS_GROUP_CHROMA}, IDD_LENS_BAR, P::Lens),
    Feature({.kind = K::Group, .id = IDC_LENS_GROUP_VIGNETTE}, IDD_LENS_BAR, P::Lens),
    Feature({.kind = K::Group, .id = IDC_LENS_GROUP_PROPERTY}, IDD_LENS_BAR, P::Lens),
    Feature({.kind = K::Button, .id = ID_AUTO_CHROMATIC}, IDD_LENS_BAR, P::Lens),
    Feature({.kind = K::Check, .id = IDC_LENS_FISHEYE}, IDD_LENS_BAR, P::Lens),
    Feature({.kind = K::Label, .id = IDC_LENS_FOCAL_CAPTION}, IDD_LENS_BAR, P::Lens),
    Feature({.kind = K::Label, .id = IDC_LENS_MODEL_CAPTION}, IDD_LENS_BAR, P::Lens),

    // The selective-colours editor, in column order first.
    ColorValue(IDC_SELCOLOR_RED, SelectiveColorTable::Red),
    ColorValue(IDC_SELCOLOR_GREEN, SelectiveColorTable::Green),
    ColorValue(IDC_SELCOLOR_BLUE, SelectiveColorTable::Blue),
    ColorValue(IDC_SELCOLOR_BLACK, SelectiveColorTable::Black),
    Feature({.kind = K::Check, .id = ID_SELCOLOR_ENABLE}, IDD_SELCOLOR_BAR, P::Color),
    Feature({.kind = K::Picture, .id = IDC_SELCOLOR_SWATCH}, IDD_SELCOLOR_BAR, P::Color),
    Feature({.kind = K::List, .id = IDC_SELCOLOR_RANGE}, IDD_SELCOLOR_BAR, P::Color),
    Feature({.kind = K::Picture, .id = IDC_SELCOLOR_HUE_BEFORE}, IDD_SELCOLOR_BAR, P::Color),
    Feature({.kind = K::Picture, .id = IDC_SELCOLOR_HUE_AFTER}, IDD_SELCOLOR_BAR, P::Color),
    Feature({.kind = K::Picture, .id = IDC_SELCOLOR_GREY_BEFORE}, IDD_SELCOLOR_BAR, P::Color),
    Feature({.kind = K::Picture, .id = IDC_SELCOLOR_GREY_AFTER}, IDD_SELCOLOR_BAR, P::Color),
    Feature({.kind = K::Picture, .id = IDC_SELCOLOR_MAP}, IDD_SELCOLOR_BAR, P::Color),
};

// An edit of the record takes what the record keeps: a typed value outside
// the field's range is refused with the range message, since the stored
// record and parameter files would not give it back. The edits whose range
// the palettes fix already have the same one.
constexpr bool EditsRecordField(const ControlRow& r)
{
    // Only value units that show a record field count here; lens and colour values already have a
    // record range from Ranged, and pictures or buttons have no edit.
    return r.kind == ControlKind::Value &&
           (r.data == DT::Param || r.data == DT::SoftenValue || r.data == DT::HardenValue);
}

constexpr std::array<ControlRow, std::size(kRows)> WithStoredEntries()
{
    std::array<ControlRow, std::size(kRows)> rows{};
    for (size_t i = 0; i < rows.size(); ++i) {
        ControlRow r = kRows[i];
        // An edit range set by a builder is kept. Otherwise the field's range is moved into the
        // shown form; e.g. saturation's 0..400 becomes -100..300, and a typed -150 is refused.
        if (EditsRecordField(r) && !r.editRange) {
            const ParamFieldInfo& f = kTable[kIndex[size_t(r.field)]];
            r.editRange = ValueRange{f.min + r.shownOffset, f.max + r.shownOffset};
        }
        rows[i] = r;
    }
    return rows;
}

// The table the lookups actually use, built once at compile time from kRows.
constexpr std::array<ControlRow, std::size(kRows)> kControls = WithStoredEntries();

} // namespace

size_t ParamFieldInfo::Offset() const
{
    // Takes the byte offset of the field's member inside kProbe from its member pointer, so
    // DiffFields can compare the two records at the same place.
    const auto* base = reinterpret_cast<const char*>(&kProbe);
    const void* member = type == ParamType::Int ? static_cast<const void*>(&(kProbe.*intField))
                                                : static_cast<const void*>(&(kProbe.*floatField));
    return size_t(static_cast<const char*>(member) - base);
}

std::span<const ParamFieldInfo> ParamFieldTable() { return kTable; }

// Any field is found in constant time through kIndex, without a search.
const ParamFieldInfo& FieldInfo(ParamField field) { return kTable[kIndex[size_t(field)]]; }

const ParamFieldInfo* FieldByFileKey(std::string_view key)
{
    // Only the file fields are searched, so a key that matches no stored field gives nullptr; the
    // comparison is exact.
    for (const ParamFieldInfo& f : ParamFileFields())
        if (key == f.fileKey)
            return &f;
    return nullptr;
}

std::span<const ParamFieldInfo> ParamFileFields() { return std::span(kTable).first(kFileFields); }

std::span<const ParamFieldInfo> WhiteBalanceFields()
{
    return std::span(kTable).subspan(kWhiteBalanceFirst, kWhiteBalanceCount);
}

bool IsWhiteBalanceField(ParamField field)
{
    // A field belongs to the white-balance block when its row lies in rows 29..35.
    const size_t row = kIndex[size_t(field)];
    return row >= kWhiteBalanceFirst && row < kWhiteBalanceFirst + kWhiteBalanceCount;
}

double GetField(const DevParams& p, ParamField field)
{
    const ParamFieldInfo& f = FieldInfo(field);
    // Both types come back as double; a float widens exactly.
    return f.type == ParamType::Int ? double(p.*f.intField) : double(p.*f.floatField);
}

void SetField(DevParams& p, ParamField field, double value)
{
    const ParamFieldInfo& f = FieldInfo(field);
    // An int field takes the double truncated toward zero, e.g. 2.9 stores 2; a float field is
    // narrowed to float.
    if (f.type == ParamType::Int)
        p.*f.intField = int32_t(value);
    else
        p.*f.floatField = float(value);
}

ParamFieldSet DiffFields(const DevParams& a, const DevParams& b)
{
    ParamFieldSet changed;
    for (const ParamFieldInfo& f : kTable) {
        const size_t offset = f.Offset();
        // Compares the raw four bytes at each field's offset, so floats are told apart by bit
        // pattern: 0.0 against -0.0 counts as a change, and an unchanged NaN does not.
        if (std::memcmp(reinterpret_cast<const char*>(&a) + offset, reinterpret_cast<const char*>(&b) + offset, 4) != 0)
            changed.set(size_t(f.id));
    }
    return changed;
}

std::string FormatFieldValue(const ParamFieldInfo& field, const DevParams& p)
{
    if (field.type == ParamType::Float)
        return FormatFloatF(p.*field.floatField);
    return std::to_string(p.*field.intField);
}

bool FieldInRange(const ParamFieldInfo& f, const DevParams& p)
{
    if (f.type == ParamType::Int) {
        const int32_t v = p.*f.intField;
        // The bounds are compared as int32_t, e.g. contrast -101 falls outside -100..100.
        return v >= int32_t(f.min) && v <= int32_t(f.max);
    }
    const float v = p.*f.floatField;
    // A NaN or infinite float is out of range whatever its bounds.
    return std::isfinite(v) && v >= float(f.min) && v <= float(f.max);
}

int SanitizeDevParams(DevParams& p, const DevParams& fallback)
{
    int replaced = 0;
    for (const ParamFieldInfo& f : kTable) {
        // Each field out of range takes the fallback's value whole; the fallback itself is not
        // checked. The return value counts the fields replaced.
        if (FieldInRange(f, p))
            continue;
        if (f.type == ParamType::Int)
            p.*f.intField = fallback.*f.intField;
        else
            p.*f.floatField = fallback.*f.floatField;
        ++replaced;
    }
    return replaced;
}

DevParams DefaultParameters(int cameraFamily, bool useRafWB, const DevParams& camera)
{
    DevParams p;
    // Zeroing first gives fields not set below a defined value, including any padding that
    // DiffFields would compare.
    std::memset(&p, 0, sizeof p);
    // Only Constant defaults come from the table; Family, Camera, Image and Switch fields are set
    // below or stay zero.
    for (const ParamFieldInfo& f : kTable)
        if (f.defaultKind == ParamDefault::Constant)
            SetField(p, f.id, f.defaultValue);

    struct FamilyDefaults {
        float gamma;
        int contrast, brightness, saturation;
    };
    FamilyDefaults d{1.0f, 0, 0, 100};
    // Families without a case keep gamma 1.0, contrast 0, brightness 0 and saturation 100.
    switch (cameraFamily) {
    case 0: case 1: case 7: d = {1.8f, 15, 10, 125}; break;
    case 2: d = {1.8f, 20, 15, 125}; break;
    case 4: d = {1.8f, 25, 10, 125}; break;
    case 5: d = {1.8f, 20, 8, 125}; break;
    case 6: d = {1.8f, 20, 8, 110}; break;
    case 9: d = {1.8f, 15, 5, 125}; break;
    default: break;
    }
    p.gamma = d.gamma;
    p.contrast = d.contrast;
    p.brightness = d.brightness;
    p.saturation = d.saturation;
    p.gammaSR = float(FieldInfo(F::gammaSR).defaultValue);
    // Families 2 and 4 turn twoFrames on, and 4 also sets gammaSR to 1.0 in place of the table
    // default.
    if (cameraFamily == 2)
        p.twoFrames = 1;
    if (cameraFamily == 4) {
        p.twoFrames = 1;
        p.gammaSR = 1.0f;
    }
    // useRafWB overrides the family's tone values. Example: family 4 gives gamma 1.8, contrast 0,
    // brightness 0, saturation 125 and bGammaLog 1; family 2 gets saturation 115.
    if (useRafWB) {
        p.contrast = 0;
        p.brightness = 0;
        p.saturation = (cameraFamily == 4 || cameraFamily == 9) ? 125 : 115;
        p.bGammaLog = 1;
    }

    p.exifOrientation = camera.exifOrientation;
    p.cameraWhiteBalance = camera.cameraWhiteBalance;
    p.cameraSharpness = camera.cameraSharpness;
    p.sharpness = camera.cameraSharpness;
    // With useRafWB the list's first item is chosen; otherwise the camera's own preset is.
    p.whiteBalance = useRafWB ? 0 : camera.cameraWhiteBalance;
    // EXIF orientation 6 selects rotate 1 and 8 selects rotate 2; every other orientation leaves
    // the image unrotated.
    p.rotate = camera.exifOrientation == 6 ? 1 : camera.exifOrientation == 8 ? 2 : 0;
    return p;
}

DevParams BlankParameters()
{
    DevParams p;
    std::memset(&p, 0, sizeof p);
    // Everything else is zero. The temperature takes its table default of 5500, so it lies inside
    // its 2500..9500 range.
    p.wbTempt = int32_t(FieldInfo(F::wbTempt).defaultValue);
    return p;
}

// --- The palettes' controls -------------------------------------------------------

bool ControlRow::HasId(unsigned controlId) const
{
    // A query for 0 never matches, because 0 marks an id the row does not have.
    return controlId != 0 && (controlId == id || controlId == sliderId || controlId == spinId || controlId == labelId);
}

std::span<const ControlRow> PaletteControls() { return kControls; }

const ControlRow* ControlRowById(unsigned id)
{
    // 0 is no control's id, so the search is skipped.
    if (id == 0)
        return nullptr;
    for (const ControlRow& row : kControls) {
        if (row.HasId(id))
            return &row;
        // A file menu's row also answers for the load and save ids that ReadFileMenu gives for its
        // menu; the menu is read again on each lookup that reaches the row.
        if (row.kind == ControlKind::FileMenu)
            if (const std::optional<FileMenuInfo> menu = ReadFileMenu(unsigned(row.item));
                menu && (menu->loadId == id || menu->saveId == id))
                return &row;
    }
    return nullptr;
}

const ControlRow* ValueControlOf(ParamField field)
{
    // Lens and colour rows are skipped because their field is left default-initialized and would
    // otherwise match the field with the zero value. The soften and harden units do match, since
    // their field is set.
    for (const ControlRow& row : kControls)
        if (row.kind == ControlKind::Value && row.data != ControlData::Lens &&
            row.data != ControlData::SelectiveColor && row.field == field)
            return &row;
    return nullptr;
}

const ControlRow* ControlRowFor(ControlData data, int item)
{
    // Returns the first row with both data and item, e.g. (Switch, CheckPrv) gives the preview
    // check box.
    for (const ControlRow& row : kControls)
        if (row.data == data && row.item == item)
            return &row;
    return nullptr;
}

std::vector<const ControlRow*> RadioRowsOf(ParamField field)
{
    std::vector<const ControlRow*> rows;
    // The rows come in table order, which is the order of the buttons; e.g. sharpness gives its
    // four radios for 0..3.
    for (const ControlRow& row : kControls)
        if (row.kind == ControlKind::Radio && row.field == field)
            rows.push_back(&row);
    return rows;
}

} // namespace velmo
