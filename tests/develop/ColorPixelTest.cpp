/*
 * Tests the per-pixel colour steps of a develop context. ColorPixel works on linear floats and
 * applies white-balance gains, exposure, vivid colour, the green highlight blend and highlight
 * spill limits. ToneColorPixel works on 16-bit values and applies tone tables, the free curve, hue
 * and saturation. The file also checks the helpers WrapHue, ToU16, ApplyGreenEnhancer and
 * ApplySelectiveColor, and contexts prepared by a document. Most tests start from PlainContext and
 * change params. Any change that feeds the constants must call MakeDevelopConstants again before
 * the pixel call, and SetGains must come after that rebuild.
 */
#include "develop/context/DevelopContext.h"
#include "document/VelmoDoc.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velmo {
namespace {

// A context with unit gains, no white balance, no highlight blend and an
// identity tone curve (log mode with gamma 1).
DevelopContext PlainContext(HueModel model = HueModel::HLS)
{
    DevelopContext ctx;
    DevParams& p = ctx.params;
    p.gamma = 1.0f;
    p.bGammaLog = 1;
    p.gammaSR = 1.0f;
    p.saturation = 100;
    // A white balance of -1 turns every gain off, as the first ColorPixel test shows even with
    // non-unit gains written in.
    p.whiteBalance = -1;
    // The constants are derived from the params above, so they are made last; the tone tables are
    // then built from the constants' key 1.
    ctx.constants = MakeDevelopConstants(p, 0, {});
    ctx.tone = BuildToneTables(ctx.constants.ToneKey(1), 1.0f);
    ctx.freeCurve = FreeCurveLut::Identity();
    ctx.hueModel = model;
    // GreenHighlightBlend sets peakRaw to this same 16383, so the blend sees green at its own
    // value.
    ctx.whiteLevel = 16383;
    return ctx;
}

// Writes both gain triples straight into the built constants; calling MakeDevelopConstants
// afterwards would replace them.
void SetGains(DevelopContext& ctx, std::array<float, 3> first, std::array<float, 3> second)
{
    for (int c = 0; c < 3; ++c) {
        ctx.constants.wb.first[c] = first[c];
        ctx.constants.wb.second[c] = second[c];
    }
}

TEST(ColorPixel, NoWhiteBalanceAppliesNoGainsNorVividColour)
{
    DevelopContext ctx = PlainContext();
    // These gains and vivid level 1 are all ignored while white balance is -1, so the exact input
    // comes back.
    SetGains(ctx, {2, 3, 4}, {5, 6, 7});
    ctx.params.iEnhColor = 1;
    float r = 0.3f, g = 0.4f, b = 0.2f;
    ctx.ColorPixel(&r, &g, &b);
    EXPECT_EQ(r, 0.3f);
    EXPECT_EQ(g, 0.4f);
    EXPECT_EQ(b, 0.2f);
}

TEST(ColorPixel, GainsThenExposure)
{
    DevelopContext ctx = PlainContext();
    ctx.params.whiteBalance = 0;
    ctx.params.sensitize = 1.0f;
    // Changing whiteBalance and sensitize only takes effect once the constants are remade;
    // SetGains must follow this rebuild.
    ctx.constants = MakeDevelopConstants(ctx.params, 0, {});
    SetGains(ctx, {1.5f, 1.0f, 0.5f}, {1, 1, 1});
    float r = 0.2f, g = 0.3f, b = 0.4f;
    ctx.ColorPixel(&r, &g, &b);
    // The expectations imply that sensitize 1 doubles each value after the gains: red 0.2 × 1.5 ×
    // 2 = 0.6, green 0.3 × 1 × 2 = 0.6, blue 0.4 × 0.5 × 2 = 0.4.
    EXPECT_FLOAT_EQ(r, 0.6f);
    EXPECT_FLOAT_EQ(g, 0.6f);
    EXPECT_FLOAT_EQ(b, 0.4f);
}

// A grey has no hue window to match, so vivid colour only multiplies it by
// the second gains, without a round trip through hue and lightness.
TEST(ColorPixel, VividColourWithoutMatchOnlyAppliesTheSecondGains)
{
    DevelopContext ctx = PlainContext();
    ctx.params.whiteBalance = 0;
    ctx.params.iEnhColor = 1;
    // The first gains turn 0.4, 0.2, 0.1 into a grey of 0.2 each, and the second gains return 0.4,
    // 0.2, 0.1 exactly, since every factor is a power of two.
    SetGains(ctx, {0.5f, 1.0f, 2.0f}, {2.0f, 1.0f, 0.5f});
    float r = 0.4f, g = 0.2f, b = 0.1f;
    ctx.ColorPixel(&r, &g, &b);
    EXPECT_EQ(r, 0.4f);
    EXPECT_EQ(g, 0.2f);
    EXPECT_EQ(b, 0.1f);
}

TEST(ColorPixel, VividColourLiftsAMatchingRed)
{
    for (int level : {1, 2}) {
        DevelopContext ctx = PlainContext();
        ctx.params.whiteBalance = 0;
        ctx.params.iEnhColor = level;
        float r, g, b;
        // Starts from a known HLS colour, a red with hue 0.05, so the lift can be read back in the
        // same model.
        HSIToRGB(0.05f, 0.75f, 0.3f, &r, &g, &b, HueModel::HLS);
        ctx.ColorPixel(&r, &g, &b);
        float h, s, l;
        RGBToHSI(r, g, b, &h, &s, &l, HueModel::HLS);
        // Lightness grows by a factor of 1 + 0.3 / level: 0.3 becomes 0.39 at level 1 and 0.345 at
        // level 2, and the hue stays where it was.
        EXPECT_NEAR(l, 0.3f * (1.0f + 0.3f / level), 1e-4f) << level;
        EXPECT_NEAR(h, 0.05f, 1e-4f) << level;
    }
}

TEST(ColorPixel, GreenHighlightBlend)
{
    DevelopContext ctx = PlainContext();
    ctx.peakRaw = 16383.0f; // the white level: x = g
    // Green 1.0 is blended fully into the mean of green, red and green. At 0.96 only half is
    // blended, and with red under green the result stays 0.96. Green 0.5 lies below the knee and
    // is not touched.
    struct Case {
        float r, g, b, expectedG;
    } cases[] = {
        {1.3f, 1.0f, 0.5f, (1.0f + 1.3f + 1.0f) / 3.0f}, // k = 1
        {0.5f, 0.96f, 0.5f, 0.96f},                      // k = 0.5 of the mean of 0.96s
        {1.2f, 0.96f, 0.5f, (0.96f + 1.2f + 0.96f) / 3.0f * 0.5f + 0.5f * 0.96f},
        {1.5f, 0.5f, 1.5f, 0.5f}, // below the knee: untouched
    };
    for (const auto& c : cases) {
        float r = c.r, g = c.g, b = c.b;
        ctx.ColorPixel(&r, &g, &b);
        EXPECT_NEAR(g, c.expectedG, 1e-5f) << c.g;
        // The blend rewrites only green; red and blue come back bit for bit.
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(b, c.b);
    }
}

TEST(ColorPixel, BlackFrameGivesNoBlendAndNoNaN)
{
    DevelopContext ctx = PlainContext();
    // With a zero peak there is no blend, and neither the bright pixel nor an all-zero one turns
    // into NaN.
    ctx.peakRaw = 0.0f;
    float r = 1.5f, g = 1.0f, b = 0.0f;
    ctx.ColorPixel(&r, &g, &b);
    EXPECT_EQ(g, 1.0f);
    float z[3] = {0, 0, 0};
    ctx.ColorPixel(&z[0], &z[1], &z[2]);
    for (float v : z)
        EXPECT_EQ(v, 0.0f);
}

TEST(ColorPixel, HighlightSpillLimits)
{
    struct Case {
        const char* name;
        bool linear;
        int exrBits;
        float in[3];
        float out[3];
    } cases[] = {
        {"normal blue", false, 0, {0.5f, 0.5f, 2.6f}, {0.7f, 0.7f, 2.6f}},
        // Red spills into a green that then spills in turn.
        {"normal chain", false, 0, {3.5f, 1.8f, 0.0f}, {3.6f, 2.3f, 0.6f}},
        {"linear", true, 0, {20.0f, 1.0f, 1.0f}, {20.0f, 1.0f + 2.0f / 3, 1.0f + 2.0f / 3}},
        {"linear exr", true, 2, {11.0f, 1.0f, 1.0f}, {11.0f, 2.0f, 2.0f}},
    };
    // Blue 2.6 lifts red and green by 0.2. Red 3.5 lifts green to 2.3, and that green then lifts
    // blue to 0.6 and red to 3.6. The linear limit adds 2/3 for red 20, and with EXR bits 2 it
    // adds 1 for red 11.
    for (const auto& c : cases) {
        DevelopContext ctx = PlainContext();
        // The spill variant is chosen by linearSR in the constants and by exrBits on the context,
        // both set directly without remaking the constants.
        ctx.constants.linearSR = c.linear ? 1 : 0;
        ctx.exrBits = c.exrBits;
        float v[3] = {c.in[0], c.in[1], c.in[2]};
        ctx.ColorPixel(&v[0], &v[1], &v[2]);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(v[ch], c.out[ch], 1e-5f) << c.name << " " << ch;
    }
}

TEST(WrapHue, TurnsAndNonFinite)
{
    EXPECT_FLOAT_EQ(WrapHue(1.0f), 1.0f);
    // Three extra whole turns wrap back to 1 within float error.
    EXPECT_NEAR(WrapHue(1.0f + 6.2831855f * 3), 1.0f, 1e-5f);
    EXPECT_NEAR(WrapHue(-1.0f), 6.2831855f - 1.0f, 1e-6f);
    // Any non-finite hue maps to 0 rather than propagating.
    EXPECT_EQ(WrapHue(NAN), 0.0f);
    EXPECT_EQ(WrapHue(INFINITY), 0.0f);
    EXPECT_EQ(WrapHue(-INFINITY), 0.0f);
    // Even a huge finite hue lands in [0, 2π).
    const float big = WrapHue(1e30f);
    EXPECT_TRUE(big >= 0.0f && big < 6.2831855f);
    // A tiny negative hue must stay strictly below 2π, although 2π - 1e-9 would round to 2π in
    // float.
    EXPECT_LT(WrapHue(-1e-9f), 6.2831855f);
}

TEST(ToU16, ClampRoundAndNaN)
{
    EXPECT_EQ(ToU16(0.0f), 0);
    EXPECT_EQ(ToU16(-3.0f), 0);
    // Values are clamped to [0, 1] and scaled by 65535, so 1 and above give 65535 and negatives
    // give 0.
    EXPECT_EQ(ToU16(1.0f), 65535);
    EXPECT_EQ(ToU16(7.0f), 65535);
    // 0.5 × 65535 = 32767.5, which rounds up to 32768.
    EXPECT_EQ(ToU16(0.5f), 32768);
    // Less than half of one step rounds down to 0.
    EXPECT_EQ(ToU16(1.0f / 65535.0f * 0.49f), 0);
    EXPECT_EQ(ToU16(NAN), 0);
    EXPECT_EQ(ToU16(INFINITY), 65535);
}

// ---------------------------------------------------------------------------

TEST(ToneColorPixel, SaturationHundredAndHueZeroAreTheIdentity)
{
    // PlainContext keeps saturation 100, hue 0 and an identity tone curve, so both hue models must
    // return each colour within two steps of rounding.
    for (HueModel model : {HueModel::HLS, HueModel::HSV}) {
        const DevelopContext ctx = PlainContext(model);
        const uint16_t colours[][3] = {{0, 0, 0},         {65535, 65535, 65535}, {65535, 0, 0},
                                       {1000, 30000, 60000}, {40000, 40000, 10}, {12345, 54321, 22222}};
        for (const auto& c : colours) {
            uint16_t r = c[0], g = c[1], b = c[2];
            ctx.ToneColorPixel(&r, &g, &b);
            EXPECT_NEAR(r, c[0], 2) << c[0] << "," << c[1] << "," << c[2];
            EXPECT_NEAR(g, c[1], 2) << c[0] << "," << c[1] << "," << c[2];
            EXPECT_NEAR(b, c[2], 2) << c[0] << "," << c[1] << "," << c[2];
        }
    }
}

TEST(ToneColorPixel, DefaultContextIsUsable)
{
    DevelopContext ctx;
    // A default-constructed context already holds tone tables and a free curve, so ToneColorPixel
    // can run on it without setup.
    ASSERT_TRUE(ctx.tone);
    ASSERT_TRUE(ctx.freeCurve);
    // Steps of 257 cover greys from 0 to 65535, and red and blue come back unchanged.
    for (int v = 0; v < 65536; v += 257) {
        uint16_t r = uint16_t(v), g = uint16_t(v), b = uint16_t(v);
        ctx.ToneColorPixel(&r, &g, &b);
        EXPECT_EQ(r, v);
        EXPECT_EQ(b, v);
    }
}

TEST(ToneColorPixel, IdentityFreeCurveMatchesCurveOff)
{
    DevelopContext on = PlainContext();
    // Tone tables from gamma 2.2 and contrast 20 (key 0) make a real curve, so the comparison is
    // not between two identities.
    on.tone = BuildToneTables(MakeDevelopConstants([] {
                                  DevParams p{};
                                  p.gamma = 2.2f;
                                  p.contrast = 20;
                                  return p;
                              }(),
                                                   0, {})
                                  .ToneKey(0),
                              1.0f);
    // The copy shares everything but freeCurveOn, so any difference comes from the identity free
    // curve alone, and it must stay within one step.
    DevelopContext off = on;
    on.freeCurveOn = true;
    for (int v = 0; v < 65536; v += 4099) {
        uint16_t a[3] = {uint16_t(v), uint16_t(65535 - v), uint16_t(v / 2)};
        uint16_t b[3] = {a[0], a[1], a[2]};
        on.ToneColorPixel(&a[0], &a[1], &a[2]);
        off.ToneColorPixel(&b[0], &b[1], &b[2]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[c], b[c], 1) << v;
    }
}

TEST(ToneColorPixel, HueHalfTurnAndSaturationZero)
{
    DevelopContext ctx = PlainContext();
    // Hue 100 is a half turn, so pure red must come back as cyan within one step.
    ctx.params.hue = 100; // pi
    ctx.constants = MakeDevelopConstants(ctx.params, 0, {});
    uint16_t r = 65535, g = 0, b = 0;
    ctx.ToneColorPixel(&r, &g, &b);
    EXPECT_LE(r, 1);
    EXPECT_GE(g, 65534);
    EXPECT_GE(b, 65534);

    ctx.params.hue = 0;
    // Saturation 0 must give an exact grey, with all three channels equal.
    ctx.params.saturation = 0;
    ctx.constants = MakeDevelopConstants(ctx.params, 0, {});
    r = 60000, g = 20000, b = 10000;
    ctx.ToneColorPixel(&r, &g, &b);
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b);
}

// ---------------------------------------------------------------------------

TEST(GreenEnhancer, PeakAtHalfPiAndHalvedAtLevelTwo)
{
    const float h = 1.5707964f, s = 0.8f, l = 0.5f;
    // The strength is s × l × π/3 = 0.8 × 0.5 × 1.047 ≈ 0.419 at the peak hue π/2. It is added to
    // red ×0.2 and green ×0.5 and taken from blue ×0.2, and it is halved at level 2.
    const float e = s * l * 1.0471976f;
    for (int level : {1, 2}) {
        const float k = level == 2 ? 0.5f : 1.0f;
        float r = 0.5f, g = 0.5f, b = 0.5f;
        ApplyGreenEnhancer(level, h, s, l, &r, &g, &b);
        EXPECT_NEAR(r, 0.5f + 0.2f * e * k, 1e-6f);
        EXPECT_NEAR(g, 0.5f + 0.5f * e * k, 1e-6f);
        EXPECT_NEAR(b, 0.5f - 0.2f * e * k, 1e-6f);
    }
    float r = 0.5f, g = 0.5f, b = 0.5f;
    // A hue of 0.3 lies outside the window, and level 0 is off, so neither call moves the grey.
    ApplyGreenEnhancer(1, 0.3f, s, l, &r, &g, &b); // outside pi/6 .. 5 pi/6
    ApplyGreenEnhancer(0, h, s, l, &r, &g, &b);    // off
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(b, 0.5f);
}

// One case of the selective-colour table: range picks the row to fill, row holds its four values,
// and the expected values are the RGB result.
struct SelectiveCase {
    const char* name;
    int range;
    int row[4];
    float hue, saturation, lightness; // HLS
    float expected[3];
};

TEST(SelectiveColor, PureHuesAndGrey)
{
    // At the centre of a range with s = 1 and l = 0.5, the weight is 0.5 × π/3 ≈ 0.524; a row
    // value of -100 removes all of it and 50 adds half.
    const float w = 0.5f * 1.0471976f; // s x l x pi / 3 at the centre of a range
    const SelectiveCase cases[] = {
        {"red less red", SelectiveColorTable::Reds, {-100, 0, 0, 0}, 0.0f, 1.0f, 0.5f, {1.0f - w, 0, 0}},
        // Red cannot drop below the middle channel.
        {"red below the others", SelectiveColorTable::Reds, {-200, 0, 0, 0}, 0.0f, 1.0f, 0.5f, {0, 0, 0}},
        {"red adds blue", SelectiveColorTable::Reds, {0, 0, 50, 0}, 0.0f, 1.0f, 0.5f, {1, 0, 0.5f * w}},
        {"green adds red", SelectiveColorTable::Greens, {50, 0, 0, 0}, 2.0f * 1.0471976f, 1.0f, 0.5f, {0.5f * w, 1, 0}},
        {"green darker", SelectiveColorTable::Greens, {0, 0, 0, -50}, 2.0f * 1.0471976f, 1.0f, 0.5f, {0, 1 - 0.5f * w, 0}},
        {"blue of another range untouched", SelectiveColorTable::Greens, {50, 50, 50, 50}, 4.0f * 1.0471976f, 1.0f, 0.5f,
         {0, 0, 1}},
        {"grey gets the grey row", SelectiveColorTable::Grays, {10, -10, 0, 0}, 0.0f, 0.0f, 0.5f, {0.6f, 0.4f, 0.5f}},
        {"grey skips hue ranges", SelectiveColorTable::Reds, {50, 50, 50, 50}, 0.0f, 0.0f, 0.5f, {0.5f, 0.5f, 0.5f}},
        {"whites", SelectiveColorTable::Whites, {0, 0, -50, 0}, 0.0f, 0.0f, 0.75f, {0.75f, 0.75f, 0.5f}},
        {"blacks", SelectiveColorTable::Blacks, {0, 0, 0, 50}, 0.0f, 0.0f, 0.25f, {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SelectiveColorTable t;
        for (int k = 0; k < 4; ++k)
            t.rows[c.range][k] = c.row[k];
        float r, g, b;
        ApplySelectiveColor(c.hue, c.saturation, c.lightness, &r, &g, &b, t, true, 0, HueModel::HLS);
        EXPECT_NEAR(r, c.expected[0], 1e-5f) << c.name;
        EXPECT_NEAR(g, c.expected[1], 1e-5f) << c.name;
        EXPECT_NEAR(b, c.expected[2], 1e-5f) << c.name;

        // Disabled, the same call is only the conversion back to RGB.
        float r0, g0, b0, r1, g1, b1;
        // With the table disabled the call must equal a plain HSIToRGB bit for bit, with no hidden
        // change.
        HSIToRGB(c.hue, c.saturation, c.lightness, &r0, &g0, &b0, HueModel::HLS);
        ApplySelectiveColor(c.hue, c.saturation, c.lightness, &r1, &g1, &b1, t, false, 0, HueModel::HLS);
        EXPECT_EQ(r1, r0) << c.name;
        EXPECT_EQ(g1, g0) << c.name;
        EXPECT_EQ(b1, b0) << c.name;
    }
}

TEST(SelectiveColor, HueOutsideTheTurnGivesBlackNotGarbage)
{
    SelectiveColorTable t;
    float r = 7, g = 7, b = 7;
    // Hue 8 lies beyond one turn; the outputs are overwritten with black instead of keeping the 7s
    // or taking odd values.
    ApplySelectiveColor(8.0f, 1.0f, 0.5f, &r, &g, &b, t, false, 0, HueModel::HLS);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, 0.0f);
}

// ---------------------------------------------------------------------------

class DocumentContext : public ::testing::Test {
protected:
    // Each test gets its own scoped settings and recording host, which the document is built on.
    test::ScopedSettings settings;
    test::RecordingHost host;
};

TEST_F(DocumentContext, SnapshotOfSwitchesTablesAndImage)
{
    CVelmoDoc doc(&host);
    test::EditImage(doc, [&](RawImage& img) {
        img.whiteLevel = 4095;
        img.maxGreen = 4000;
        img.exrMode = 2;
        img.exrExtra = 8;
        img.exrBits = 2;
    });
    // UseHLS 0 must give the HSV hue model in the prepared context.
    doc.Edit().SetSwitch(SwitchId::UseHLS, 0);
    doc.Edit().SetSwitch(SwitchId::UseOldUI, 1);
    doc.Edit().SetFeature(FeatureKind::SelectiveColors, 1);
    SelectiveColorTable t;
    t.rows[SelectiveColorTable::Blues][2] = 42;
    doc.Edit().SetSelectiveColors(t);

    const DevelopContext ctx = doc.PrepareDevelopment();
    EXPECT_EQ(ctx.params, doc.Edit().Params());
    ASSERT_TRUE(ctx.tone);
    ASSERT_TRUE(ctx.freeCurve);
    EXPECT_EQ(ctx.hueModel, HueModel::HSV);
    EXPECT_TRUE(ctx.selectiveColorOn);
    EXPECT_EQ(ctx.selectiveColors, t);
    EXPECT_EQ(ctx.EffectiveNR(), 0);
    EXPECT_EQ(ctx.whiteLevel, 4095);
    // The context takes the image's maxGreen as peakRaw, and exrExtra 8 becomes rDivisor.
    EXPECT_EQ(ctx.peakRaw, 4000.0f);
    EXPECT_EQ(ctx.rDivisor, 8);
    EXPECT_EQ(ctx.exrBits, 2);

    // Later edits do not reach a context already taken.
    doc.Edit().SetSwitch(SwitchId::UseHLS, 1);
    doc.Edit().SetSelectiveColors(SelectiveColorTable{});
    // The context holds its own copies, so later document edits leave the hue model and the table
    // as they were.
    EXPECT_EQ(ctx.hueModel, HueModel::HSV);
    EXPECT_EQ(ctx.selectiveColors, t);
}

// The RAF presets' custom and colour-temperature rows come from the record
// a context is made with (a snapshot or a batch record as well as the live
// one), not from whatever the last white-balance command left behind.
TEST_F(DocumentContext, RafTemperatureAndCustomRowsFollowTheRecord)
{
    CVelmoDoc doc(&host);
    test::EditImage(doc, [&](RawImage& img) {
        img.whiteLevel = 16383;
        img.wbUnit = 64;
        // Two RAF preset rows written into the image; the gains are read from them in units of 64.
        const uint16_t rows[2][4] = {{300, 450, 300, 600}, {300, 500, 302, 400}};
        std::copy(rows[0], rows[0] + 4, img.rafPresets.rows[0]);
        std::copy(rows[1], rows[1] + 4, img.rafPresets.rows[1]);
    });
    doc.Edit().SetSwitch(SwitchId::UseRafWB, 1);
    doc.Edit().ModifyParams([](DevParams& p) {
        p.iEnhColor = 0; // the gains in one step
        p.WBfineTune = 0;
    });
    // The presets as loaded are kept, so each record's edited rows can be rebuilt from the same
    // start.
    const RafWhiteBalancePresets loaded = doc.Image().rafPresets;
    for (int preset : {RafWhiteBalancePresets::kCustomRow, RafWhiteBalancePresets::kTemperatureRow}) {
        SCOPED_TRACE(preset);
        doc.Commands().SetWhiteBalance(preset, 0, 3000);
        DevParams other = doc.Edit().Params();
        // A second record with a different temperature and custom values must pick different rows
        // than the live one.
        other.wbTempt = 8000;
        other.customWB1 = 300;
        other.customWB2 = 100;
        other.customWB3 = 40;
        for (const DevParams& record : {doc.Edit().Params(), other}) {
            const RafWhiteBalancePresets run = EditedRafPresets(loaded, record, doc.Camera().FamilyTables()[1]);
            const uint16_t* row = run.rows[preset];
            // Red is row[1], green the mean of row[0] and row[2], and blue row[3], each divided by
            // 64; for the loaded row 300, 450, 300, 600 this gives about 7.03, 4.69 and 9.38.
            const float expected[3] = {row[1] / 64.0f, (row[0] + row[2]) / 2.0f / 64.0f, row[3] / 64.0f};
            const DevelopContext ctx = doc.PrepareDevelopment(record);
            for (int c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(ctx.constants.wb.first[c], expected[c]) << c;
        }
        // The two records give two rows.
        EXPECT_NE(doc.PrepareDevelopment(other).constants.wb.first[0],
                  doc.PrepareDevelopment().constants.wb.first[0]);
    }
}

TEST_F(DocumentContext, NeutralGreyStaysNeutralUnderDefaults)
{
    CVelmoDoc doc(&host);
    test::EditImage(doc, [&](RawImage& img) {
        img.whiteLevel = 16383;
        img.maxGreen = 16383;
    });
    for (int rafWB : {0, 1}) {
        doc.Edit().SetSwitch(SwitchId::UseRafWB, rafWB);
        // Defaults are reset after each switch change, so each RAF setting is tested from the same
        // starting point.
        doc.Camera().SetDefaultParameters();
        DevelopContext ctx = doc.PrepareDevelopment();
        for (uint16_t v : {uint16_t(0), uint16_t(1000), uint16_t(20000), uint16_t(45000), uint16_t(65535)}) {
            uint16_t r = v, g = v, b = v;
            // Equal 16-bit inputs must come out equal on all three channels through the full tone
            // and colour path.
            ctx.ToneColorPixel(&r, &g, &b);
            EXPECT_EQ(r, g) << rafWB << " " << v;
            EXPECT_EQ(g, b) << rafWB << " " << v;
        }
        // Without white balance a linear grey also stays grey.
        ctx.params.whiteBalance = -1;
        float r = 0.3f, g = 0.3f, b = 0.3f;
        // The change to whiteBalance is made on the params without remaking the constants, and a
        // linear 0.3 grey still has to stay grey.
        ctx.ColorPixel(&r, &g, &b);
        EXPECT_EQ(r, g);
        EXPECT_EQ(g, b);
    }
}

} // namespace
} // namespace velmo
