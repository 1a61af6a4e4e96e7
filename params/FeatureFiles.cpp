/*
 * Reads and writes the feature blocks (free curve, lens, selective colours) and the white-balance
 * keys of an INI-style file through the private-profile calls, all in section S. Each reader fills
 * a local copy, clamps or sanitizes it, and assigns to the caller's object only on success, so a
 * failed read leaves the output as it was. Each writer puts the block's flag key first and the
 * block second, and stops at the first write that fails. Custom white-balance multipliers are
 * converted from the file's version with the camera family's daylight gains before the record is
 * checked against the field ranges.
 */
#include "params/FeatureFiles.h"

#include "params/ParamFields.h"
#include "params/ParamKeys.h"
#include "platform/core/PrivateProfile.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <algorithm>
#include <bit>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {

// The blocks are stored as the little-endian bytes of the records.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr const char* S = kParamFileSection;

// Returns 1 when the value had to move, so callers can add up the number changed; e.g. 250 in a
// range of 0..200 becomes 200 and gives 1.
int ClampField(int32_t& v, IntRange range)
{
    const int32_t c = range.Clamp(v);
    const int changed = c != v ? 1 : 0;
    v = c;
    return changed;
}

int32_t SaturateInt32(int64_t v)
{
    // The white-balance arithmetic runs in int64_t; a result beyond the int32_t limits is pinned
    // to the nearest limit rather than wrapped.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

bool IsReadableFile(const std::string& path)
{
    struct stat st;
    // A directory or other non-regular path fails S_ISREG, and access checks that the process may
    // read the file.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool HasParamFileKey(const std::string& path, const char* key)
{
    // An empty value counts as absent, as for the integer reads.
    const std::optional<std::string> value = GetPrivateProfileValue(S, key, path);
    return value && !value->empty();
}

std::string FileWriteFailureText(const std::string& path)
{
    return FormatString(IDS_FILE_NOT_WRITTEN, {path});
}

std::string FileReadFailureText(const std::string& path)
{
    return FormatString(IDS_FILE_NOT_READ, {path});
}

// --- Blocks ------------------------------------------------------------------

bool ReadFreeCurveBlock(const std::string& path, FreeCurveStore& store)
{
    FreeCurveStore read{};
    if (!GetPrivateProfileStruct(S, kFreeCurveBlockKey, &read, sizeof read, path))
        return false;
    store = read;
    return true;
}

bool ReadLensCorrectionBlock(const std::string& path, LensCorrectionSettings& settings)
{
    LensCorrectionSettings read = settings;
    // The current length is tried first. A block of the older, shorter length fails that read and
    // is then read with the older byte count; the fields it lacks keep what settings held, because
    // read starts as a copy of it.
    if (!GetPrivateProfileStruct(S, kLensBlockKey, &read, kLensFileBytes, path)) {
        if (!GetPrivateProfileStruct(S, kLensBlockKey, &read, kLensOldFileBytes, path))
            return false;
        // The old form has no coefficient of its own, so it gets the default value.
        read.coefficient = kDefaultLensCoefficient;
    }
    ClampLensCorrectionFileFields(read);
    settings = read;
    return true;
}

bool ReadSelectiveColorBlock(const std::string& path, SelectiveColorTable& table)
{
    SelectiveColorTable read;
    if (!GetPrivateProfileStruct(S, kColorTableBlockKey, &read, sizeof read, path))
        return false;
    ClampSelectiveColorTable(read);
    table = read;
    return true;
}

int ClampLensCorrectionFileFields(LensCorrectionSettings& s)
{
    int changed = ClampField(s.distortion, kLensDistortionRange);
    changed += ClampField(s.coefficient, kLensCoefficientRange);
    // The six percentage fields share one range. The sum counts each field moved once.
    for (int32_t* f : {&s.chromaRed, &s.chromaBlue, &s.vignetteAmount, &s.vignetteMidpoint, &s.stretchX, &s.stretchY})
        changed += ClampField(*f, kLensPercentRange);
    return changed;
}

int ClampSelectiveColorTable(SelectiveColorTable& table)
{
    int changed = 0;
    for (auto& row : table.rows)
        for (int32_t& v : row)
            changed += ClampField(v, kSelectiveColorRange);
    return changed;
}

bool WriteFreeCurveFile(const std::string& path, int enableFlag, const FreeCurveStore& store)
{
    // The && stops at a failed flag write, so no block is written after it; a failed block write
    // can leave the flag already written.
    return WritePrivateProfileInt(S, FlagKey(kFreeCurveBlockKey), enableFlag, path) &&
           WritePrivateProfileStruct(S, kFreeCurveBlockKey, &store, sizeof store, path);
}

bool WriteLensCorrectionFile(const std::string& path, int enableFlag, const LensCorrectionSettings& settings)
{
    return WritePrivateProfileInt(S, FlagKey(kLensBlockKey), enableFlag, path) &&
           WritePrivateProfileStruct(S, kLensBlockKey, &settings, kLensFileBytes, path);
}

bool WriteSelectiveColorFile(const std::string& path, int enableFlag, const SelectiveColorTable& table)
{
    return WritePrivateProfileInt(S, FlagKey(kColorTableBlockKey), enableFlag, path) &&
           WritePrivateProfileStruct(S, kColorTableBlockKey, &table, sizeof table, path);
}

// --- White balance -----------------------------------------------------------------

void ConvertCustomWhiteBalance(int version, int32_t wb[3], const FamilyWhiteBalanceTable& family)
{
    // Negative versions were never written: taken as read, like 64 and above.
    if (version < 0 || version >= 64)
        return;
    using C = FamilyWhiteBalanceTable::Column;
    const int32_t* daylight = family.rows[0];
    const int64_t f[3] = {daylight[C::R2], daylight[C::G2], daylight[C::B2]};
    int64_t v[3] = {wb[0], wb[1], wb[2]};
    // Version 0 first scales each channel by its daylight gain over a fixed divisor, and then
    // takes the same normalization as versions 1..63.
    if (version == 0) {
        v[0] = f[0] * v[0] / 137;
        v[1] = f[1] * v[1] / 255;
        v[2] = f[2] * v[2] / 169;
    }
    // Normalization runs only when all three values are positive, since it divides by each.
    // Example: daylight gains {2048, 4096, 2048} and values {1024, 4096, 1024} give g = {8192,
    // 4096, 8192}; m = 8192, so the values become {4096, 2048, 4096}.
    if (v[0] > 0 && v[1] > 0 && v[2] > 0) {
        const int64_t g[3] = {f[0] * 4096 / v[0], f[1] * 4096 / v[1], f[2] * 4096 / v[2]};
        const int64_t m = std::max({g[0], g[1], g[2]});
        if (m > 0)
            for (int i = 0; i < 3; ++i)
                v[i] = g[i] * 4096 / m;
    }
    // Version 0 alone can grow a value past int32_t, and that is pinned by SaturateInt32.
    for (int i = 0; i < 3; ++i)
        wb[i] = SaturateInt32(v[i]);
}

bool ReadWhiteBalanceKeys(DevParams& record, const std::string& path, const FamilyWhiteBalanceTable& family)
{
    if (!IsReadableFile(path))
        return false;
    // All reads go into a copy; the caller's record is replaced only at the end, after sanitizing.
    DevParams read = record;
    const std::span<const ParamFieldInfo> keys = WhiteBalanceFields();
    // customWB1..3 come first.
    bool anyMultiplier = false;
    for (size_t i = 0; i < 3; ++i) {
        // HasParamFileKey counts an empty value as missing, so conversion runs only if at least
        // one multiplier really came from the file, not from the record's own values.
        anyMultiplier = anyMultiplier || HasParamFileKey(path, keys[i].fileKey);
        // A missing key returns the value already in the copy, so it keeps the record's
        // multiplier.
        read.*keys[i].intField = GetPrivateProfileInt(S, keys[i].fileKey, read.*keys[i].intField, path);
    }
    // A file with no version key is read as version 0, the oldest form.
    const int version = GetPrivateProfileInt(S, kWhiteBalanceVersionKey, 0, path);
    // Only multipliers that came from the file are in its version's form.
    if (anyMultiplier) {
        int32_t wb[3] = {read.customWB1, read.customWB2, read.customWB3};
        ConvertCustomWhiteBalance(version, wb, family);
        read.customWB1 = wb[0];
        read.customWB2 = wb[1];
        read.customWB3 = wb[2];
    }
    // The fine-tune keys are read after the conversion, since only the multipliers have a
    // versioned form.
    for (size_t i = 3; i < keys.size(); ++i)
        read.*keys[i].intField = GetPrivateProfileInt(S, keys[i].fileKey, read.*keys[i].intField, path);
    // Any field of the copy that is out of range, whether it came from the file or from the
    // conversion, takes back the value the record had.
    SanitizeDevParams(read, record);
    record = read;
    return true;
}

bool WriteWhiteBalanceKeys(const DevParams& record, const std::string& path)
{
    // The version is written first so that a reader converts nothing. Writing stops at the first
    // failed key, which can leave only part of the keys written.
    if (!WritePrivateProfileInt(S, kWhiteBalanceVersionKey, kParamFileVersion, path))
        return false;
    for (const ParamFieldInfo& k : WhiteBalanceFields()) {
        const std::string value = FormatFieldValue(k, record);
        if (!WritePrivateProfileString(S, k.fileKey, value, path))
            return false;
    }
    return true;
}

} // namespace velmo
