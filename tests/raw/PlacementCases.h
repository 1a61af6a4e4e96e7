// The sensor layouts of the placement tests, shared by the placement's own
// tests (tests/raw) and the document's load of a selection of them
// (tests/document): each file is written as the exact inverse of the
// placement rules (tests/support/PlacementOracle.h).
#pragma once

#include "support/PlacementOracle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace velmo::test {

struct Case {
    PlacementCase file;
    bool throughOpen = false;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.file.name; }

inline Case Small(const char* name, const char* model, int rawRows, bool compressed, bool open = false)
{
    Case c;
    c.file.name = name;
    c.file.model = model;
    c.file.rawRows = rawRows;
    c.file.compressed = compressed;
    c.throughOpen = open;
    return c;
}

inline Case With(Case c, void (*edit)(PlacementCase&))
{
    edit(c.file);
    return c;
}

inline const Case kCases[] = {
    // SuperCCD, one frame.
    Small("S7000Plain", "FinePix S7000", 24, false, true),
    Small("S7000Compressed", "FinePix S7000", 24, true),
    Small("S6000Plain", "FinePix S6000", 20, false),
    Small("S6500Compressed", "FinePix S6500", 20, true),
    Small("S100FSPlain", "FinePix S100FS", 22, false, true),
    Small("S9000Plain", "FinePix S9000", 20, false),
    Small("S9500Compressed", "FinePix S9500", 20, true),
    Small("S9100Plain", "FinePix S9100", 20, false),
    With(Small("S9600CompressedWithPartialRow", "FinePix S9600", 20, true, true),
         [](PlacementCase& c) { c.extraSamples = 333; }),
    With(Small("S9600PlainWithPartialRow", "FinePix S9600", 20, false),
         [](PlacementCase& c) { c.extraSamples = 5023; }),
    Small("E900Plain", "FinePix E900 ", 20, false),
    Small("IS1Compressed", "IS-1", 20, true),
    Small("S5200Plain", "FinePix S5200", 20, false),
    Small("S5600Compressed", "FinePix S5600", 20, true),
    Small("F810Plain", "FinePix F810 ", 24, false),
    Small("E550Compressed", "FinePix E550 ", 24, true),
    Small("S5000Plain", "FinePix S5000", 20, false),
    Small("S5000Compressed", "FinePix S5000", 20, true, true),
    // SuperCCD rows of twice the raw width (record 0x100).
    With(Small("S5200DoubleWidthPlain", "FinePix S5200", 20, false),
         [](PlacementCase& c) { c.doubleWidth = true; }),
    With(Small("S5600DoubleWidthCompressed", "FinePix S5600", 20, true, true),
         [](PlacementCase& c) { c.doubleWidth = true; }),
    With(Small("S5000DoubleWidthPlain", "FinePix S5000", 20, false),
         [](PlacementCase& c) { c.doubleWidth = true; }),
    // SuperCCD, two frames: interleaved rows when plain, two blocks when compressed.
    Small("S20ProPlain", "FinePix S20Pro", 16, false, true),
    Small("S20ProCompressed", "FinePix S20Pro", 16, true, true),
    Small("F710Plain", "FinePix F710 ", 16, false),
    // The data length covers one frame; the interleaved rows read on and
    // find the file cut inside a row: what is missing reads as 0.
    With(Small("S20ProPlainCutInTheSecondHalf", "FinePix S20Pro", 16, false, true),
         [](PlacementCase& c) { c.keepSamples = 16 * 2 * 1472 + 1000; }),
    Small("F700PlainFullSize", "FinePix F700 ", 0, false, true),
    Small("F700CompressedFullSize", "FinePix F700 ", 0, true),
    // 16-bit Bayer.
    Small("S5500Plain", "FinePix S5500", 22, false, true),
    Small("S5100Compressed", "FinePix S5100", 22, true),
    // EXR modes: 1 one frame, 2 and 3 two frames.
    Small("S200EXRMode1Plain", "FinePix S200EXR", 18, false, true),
    Small("S200EXRMode1Compressed", "FinePix S200EXR", 18, true),
    With(Small("S200EXRMode2Plain", "FinePix S200EXR", 18, false),
         [](PlacementCase& c) { c.exrModeDigit = '2'; }),
    With(Small("S200EXRMode2Compressed", "FinePix S200EXR", 18, true, true),
         [](PlacementCase& c) { c.exrModeDigit = '2'; }),
    With(Small("S200EXRMode2PlainCutInTheSecondFrame", "FinePix S200EXR", 18, false),
         [](PlacementCase& c) {
             c.exrModeDigit = '2';
             c.keepSamples = 18 * 2880 + 9 * 2880 + 7;
         }),
    With(Small("S200EXRMode3Plain", "FinePix S200EXR", 18, false, true),
         [](PlacementCase& c) { c.exrModeDigit = '3'; }),
    With(Small("S200EXRMode3Compressed", "FinePix S200EXR", 18, true),
         [](PlacementCase& c) { c.exrModeDigit = '3'; }),
    // Paired rows: the second frame stored, derived (layout bit 0), or none.
    Small("S5ProStoredSecondPlain", "FinePix S5Pro", 0, false, true),
    Small("S5ProStoredSecondCompressed", "FinePix S5Pro", 0, true),
    With(Small("S5ProDerivedSecondPlain", "FinePix S5Pro", 0, false, true),
         [](PlacementCase& c) { c.storeSecondFrame = false; }),
    With(Small("S5ProDerivedSecondCompressed", "FinePix S5Pro", 0, true, true),
         [](PlacementCase& c) { c.storeSecondFrame = false; }),
    With(Small("S5ProOneFrame2002", "FinePix S5Pro", 0, false),
         [](PlacementCase& c) { c.formatCode = "2002"; }),
    With(Small("S3ProOneFrame2203Compressed", "FinePix S3Pro", 0, true),
         [](PlacementCase& c) { c.formatCode = "2203"; }),
    With(Small("S3ProTwoFrames2001", "FinePix S3Pro", 0, false),
         [](PlacementCase& c) { c.formatCode = "2001"; }),
    // The rotated layout.
    Small("S2ProPlain", "FinePixS2Pro", 0, false, true),
    Small("S2ProCompressed", "FinePixS2Pro", 0, true),
    // The 8-bit dump.
    With(Small("BayDump", "", 0, false, true), [](PlacementCase& c) { c.bay = true; }),
};

inline std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.file.name; }

} // namespace velmo::test
