/*
 * Reads and writes a development parameter file through private-profile key calls in a single
 * section. ReadParameterFile copies the current record and overlays each non-white-balance field
 * from its key. It then reads the white-balance keys and puts back, from a pre-read copy, any
 * value that has gone out of range. Last it reads the three feature-block flags.
 * WriteParameterFile writes the entries in order, then one block per enabled feature, and stops at
 * the first failed write; ParameterFileNameFor derives the file's path from an image path.
 */
#include "params/ParameterFile.h"

#include "params/FeatureFiles.h"
#include "params/EditState.h"
#include "params/ParamFields.h"
#include "params/ParamKeys.h"
#include "platform/core/PrivateProfile.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <string_view>

namespace velmo {

namespace {

// Every key read or written in this file lives in this one section.
constexpr const char* S = kParamFileSection;

// Whether a float key's text starts with a decimal number (after blanks and
// a sign), as the float reader takes it. Text without one would read as 0,
// which is a valid exponent: it keeps the current value instead, as a
// missing key does.
bool HoldsNumber(std::string_view text)
{
    size_t i = 0;
    // Blanks are space and tab through carriage return. For " -.5" this skips the space and the
    // sign, and then sees '.' followed by '5'.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    // A leading '.' counts only when a digit follows, so ".", "-." and "+" give false, while "7",
    // "-3" and ".5" give true.
    return digit(i) || (i < text.size() && text[i] == '.' && digit(i + 1));
}

} // namespace

bool ReadParameterFileUseRafWB(const std::string& path, bool current)
{
    // Any nonzero integer is true; a missing key yields current's value.
    return GetPrivateProfileInt(S, kUseRafWBKey, current ? 1 : 0, path) != 0;
}

std::optional<ParameterFileContents> ReadParameterFile(const std::string& path, const DevParams& current,
                                                       const FamilyWhiteBalanceTable& family)
{
    // An unreadable file gives no contents and reads no key.
    if (!IsReadableFile(path))
        return std::nullopt;
    ParameterFileContents contents;
    DevParams& record = contents.record;
    record = current;
    // easySR is zeroed before the snapshot, so both a missing key and an out-of-range value end up
    // at 0.
    record.easySR = 0;
    // SanitizeDevParams restores any field it rejects to its value in this copy.
    const DevParams before = record;
    for (const ParamFieldInfo& f : ParamFileFields()) {
        // White-balance fields are skipped here and read together by ReadWhiteBalanceKeys after
        // the loop.
        if (IsWhiteBalanceField(f.id))
            continue;
        if (f.type == ParamType::Float) {
            float& field = record.*f.floatField;
            // The default is the field's own formatted value, so a missing key parses back to the
            // current value at that text's precision.
            const std::string text = GetPrivateProfileString(S, f.fileKey, FormatFloatF(field), path);
            // It is parsed as a double so that out-of-range text can be seen before narrowing. For
            // example, "1e39" holds a number but exceeds FLT_MAX, so the field is kept.
            const double v = ParseFloat(text);
            // Beyond the float range the value keeps its current one.
            if (HoldsNumber(text) && std::fabs(v) <= FLT_MAX)
                field = float(v);
        } else {
            int32_t& field = record.*f.intField;
            // Integer fields default to their current value when the key is missing.
            field = GetPrivateProfileInt(S, f.fileKey, field, path);
        }
    }
    ReadWhiteBalanceKeys(record, path, family);
    // Indices, divisors and the rotation command need their ranges.
    SanitizeDevParams(record, before);

    const struct {
        FeatureKind kind;
        const char* blockKey;
    } blocks[] = {{FeatureKind::FreeCurve, kFreeCurveBlockKey},
                  {FeatureKind::SelectiveColors, kColorTableBlockKey},
                  {FeatureKind::LensCorrection, kLensBlockKey}};
    for (const auto& b : blocks)
        contents.featureOn[size_t(b.kind)] = GetPrivateProfileInt(S, FlagKey(b.blockKey), 0, path) != 0;
    return contents;
}

bool WriteParameterFile(const EditState& edit, const std::string& path)
{
    for (const ParamFileEntry& e :
         ParameterFileEntries(edit.Params(), edit.FeatureFlag(FeatureKind::FreeCurve), edit.UseRafWB() ? 1 : 0))
        if (!WritePrivateProfileString(S, e.key, e.value, path))
            return false;
    // Only enabled features write their block, in the order lens correction, selective colours,
    // free curve; a failure stops the remaining ones.
    if (edit.FeatureOn(FeatureKind::LensCorrection) && !WriteLensCorrectionFile(path, 1, edit.Lens()))
        return false;
    if (edit.FeatureOn(FeatureKind::SelectiveColors) && !WriteSelectiveColorFile(path, 1, edit.SelectiveColors()))
        return false;
    if (edit.FeatureOn(FeatureKind::FreeCurve) && !WriteFreeCurveFile(path, 1, edit.FreeCurve()))
        return false;
    return true;
}

std::string ParameterFileNameFor(const std::string& sourcePath)
{
    std::string stem = sourcePath;
    const size_t n = stem.size();
    auto letter = [&](size_t i) { return std::isalpha(static_cast<unsigned char>(stem[i])) != 0; };
    // Only a '.' plus exactly three letters at the end is stripped, with at least one character
    // before the dot. "img.RAF" gives "img.VMR", "img.tiff" gives "img.tiff.VMR", and ".raf" gives
    // ".raf.VMR".
    if (n > 4 && stem[n - 4] == '.' && letter(n - 3) && letter(n - 2) && letter(n - 1))
        stem.resize(n - 4);
    stem += ".VMR";
    return stem;
}

} // namespace velmo
