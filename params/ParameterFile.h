// Parameter files (.VMR): the whole development set-up of an image, key by
// key in the one section "Settings" — the record, the white-balance keys,
// "UseRafWB", the enabled feature blocks, the source image's path and the
// crop frame.
#pragma once

#include "exif/WhiteBalanceTables.h"
#include "params/DevParams.h"
#include "params/EditState.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace velmo {

// Writes "version" to "UseRafWB" in file order for the edit state's record,
// free-curve flag and "UseRafWB", then the block of each enabled feature
// with its "_flag" key (lens correction, selective colours, free curve).
// Keys an existing file holds are updated where they stand; blocks of
// disabled features are left as an earlier save wrote them. False when the
// file cannot be written.
bool WriteParameterFile(const EditState& edit, const std::string& path);

// What a parameter file holds for the edit state, as ReadParameterFile
// reads it over a record.
struct ParameterFileContents {
    DevParams record{};
    // The enable flag each feature block was saved with ("<block>_flag", off
    // when missing); the blocks are read by the feature-file readers.
    std::array<bool, 3> featureOn{};
    bool FeatureOn(FeatureKind kind) const { return featureOn[size_t(kind)]; }
};

// Reading a parameter file takes two steps, since its "UseRafWB" decides the
// record its keys apply over: a reader whose switch differs from the file's
// turns it and returns to its defaults first, then reads the keys over that.

// The "UseRafWB" a parameter file was saved with; current when it holds none.
bool ReadParameterFileUseRafWB(const std::string& path, bool current);

// The record of a parameter file read over current:
//  1. easySR = 0, so a file without "easySR" gives 0;
//  2. the record keys, each defaulting to current's value (floats through
//     their "%f" text; text without a number, or beyond the float range,
//     keeps it); then the white-balance keys with their version rule
//     (ReadWhiteBalanceKeys, with family's daylight gains);
//  3. every value out of range keeps the value it had before the read.
// With the feature flags. None when the file cannot be read.
std::optional<ParameterFileContents> ReadParameterFile(const std::string& path, const DevParams& current,
                                                       const FamilyWhiteBalanceTable& family);

// The parameter file beside an image: the path without a three-letter
// extension, plus ".VMR". Never numbered: saving overwrites it.
std::string ParameterFileNameFor(const std::string& sourcePath);

} // namespace velmo
