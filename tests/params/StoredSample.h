// A parameter record with every stored field away from the defaults, and
// the comparison of the stored fields, shared by the parameter-file tests of
// the reader and of the document.
#pragma once

#include "params/DevParams.h"
#include "params/ParamFields.h"

#include <gtest/gtest.h>

namespace velmo::test {

// Every stored field away from the defaults, inside the palettes' ranges.
inline DevParams StoredSample()
{
    DevParams p{};
    p.gamma = 2.2f;
    p.sensitize = -1.3f;
    p.whiteBalance = 3;
    p.wbTempt = 6500;
    p.contrast = -12;
    p.brightness = 7;
    p.saturation = 135;
    p.hue = -4;
    p.sharpness = 3;
    p.rotate = 1;
    p.gammaSR = 1.5f;
    p.gammaSR2 = 0.75f;
    p.mixSR = 35;
    p.typeSR = 2;
    p.iEnhColor = 2;
    p.iEnhGreen = 1;
    p.iColorNR = 3;
    p.iColorNRthreshold = 55;
    p.soften = 11;
    p.harden = 22;
    p.ICC = 2;
    p.easySR = 1;
    p.linearSR = 60;
    p.bGammaLog = 1;
    p.bNR = 2;
    p.NR1 = 3;
    p.NR2 = 80;
    p.NR3 = 120;
    p.NR4 = 40;
    p.customWB1 = 3000;
    p.customWB2 = 4096;
    p.customWB3 = 2500;
    p.WBfineTuneR = 5;
    p.WBfineTuneG = -6;
    p.WBfineTuneB = 7;
    p.WBfineTune = 1;
    return p;
}

inline void ExpectStoredFieldsEqual(const DevParams& a, const DevParams& b)
{
    for (const ParamFieldInfo& f : ParamFileFields()) {
        if (f.type == ParamType::Float)
            EXPECT_EQ(a.*f.floatField, b.*f.floatField) << f.fileKey;
        else
            EXPECT_EQ(a.*f.intField, b.*f.intField) << f.fileKey;
    }
}

} // namespace velmo::test
