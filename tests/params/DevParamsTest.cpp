/*
 * Tests how a document fills, stores and reloads its per-family development parameters and how it
 * derives its white-balance tables from them. Each test builds a CVelmoDoc under a
 * test::ScopedSettings, so switches and stored records come from a store scoped to that test.
 * Edit() holds the DevParams, Camera() sets the family, fills the defaults and saves or loads the
 * stored record, and Commands() applies white-balance choices. Order matters throughout: the
 * family, switches and camera fields are set before SetDefaultParameters, because the defaults are
 * derived from them. The table tests check that every row is scaled to a largest channel of 255,
 * and that temperatures interpolate between rows.
 */
#include "document/VelmoDoc.h"
#include "params/DevParams.h"
#include "params/EditState.h"
#include "params/ParamKeys.h"
#include "raw/WhiteBalanceData.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace velmo {
namespace {

// One row of expected defaults for a camera family with the UseRafWB switch on or off; the fields
// follow the order of the aggregate initialisers in the instantiation below.
struct FamilyDefaultsCase {
    int family;
    bool useRafWB;
    float gamma;
    int contrast, brightness, saturation, twoFrames, bGammaLog;
    float gammaSR;
};

// gtest calls this to print the parameter in failure messages, so a failing case names its family
// and switch instead of dumping raw bytes.
void PrintTo(const FamilyDefaultsCase& c, std::ostream* os)
{
    *os << "family " << c.family << (c.useRafWB ? " UseRafWB" : "");
}

class FamilyDefaults : public ::testing::TestWithParam<FamilyDefaultsCase> {};

TEST_P(FamilyDefaults, MatchTheFamilyTable)
{
    // The switch and the family must be set before SetDefaultParameters. The camera fields are set
    // beforehand so the test can see which of them survive the reset.
    const auto& c = GetParam();
    test::ScopedSettings settings;
    CVelmoDoc doc; // reads the switches from the settings
    doc.Edit().SetSwitch(SwitchId::UseRafWB, c.useRafWB);
    doc.Camera().SetFamily(c.family);
    doc.Edit().SetField(ParamField::cameraWhiteBalance, 3);
    doc.Edit().SetField(ParamField::cameraSharpness, 2);
    doc.Edit().SetField(ParamField::exifOrientation, 1);
    doc.Camera().SetDefaultParameters();
    const DevParams& p = doc.Edit().Params();
    EXPECT_FLOAT_EQ(p.gamma, c.gamma);
    EXPECT_EQ(p.contrast, c.contrast);
    EXPECT_EQ(p.brightness, c.brightness);
    EXPECT_EQ(p.saturation, c.saturation);
    EXPECT_EQ(p.twoFrames, c.twoFrames);
    EXPECT_EQ(p.bGammaLog, c.bGammaLog);
    EXPECT_FLOAT_EQ(p.gammaSR, c.gammaSR);
    // Constant defaults and the kept camera fields.
    EXPECT_EQ(p.wbTempt, 5500);
    EXPECT_EQ(p.customWB1, 128);
    EXPECT_EQ(p.typeSR, 5);
    EXPECT_EQ(p.NR3, 150);
    EXPECT_EQ(p.honeycomb, 1);
    EXPECT_EQ(p.sharpness, 2);
    EXPECT_EQ(p.cameraWhiteBalance, 3);
    // With UseRafWB on, whiteBalance resets to 0; with it off, it takes the camera's value (3
    // here).
    EXPECT_EQ(p.whiteBalance, c.useRafWB ? 0 : 3);
    // Orientation 1 is expected to give no rotation.
    EXPECT_EQ(p.rotate, 0);
}

// Family 7 without a header detects one frame pair ("no RAF header" gives 1).
INSTANTIATE_TEST_SUITE_P(
    Families, FamilyDefaults,
    ::testing::Values(FamilyDefaultsCase{0, false, 1.8f, 15, 10, 125, 0, 0, 1.2f},
                      FamilyDefaultsCase{1, false, 1.8f, 15, 10, 125, 0, 0, 1.2f},
                      FamilyDefaultsCase{2, false, 1.8f, 20, 15, 125, 1, 0, 1.2f},
                      FamilyDefaultsCase{3, false, 1.0f, 0, 0, 100, 0, 0, 1.2f},
                      FamilyDefaultsCase{4, false, 1.8f, 25, 10, 125, 1, 0, 1.0f},
                      FamilyDefaultsCase{5, false, 1.8f, 20, 8, 125, 0, 0, 1.2f},
                      FamilyDefaultsCase{6, false, 1.8f, 20, 8, 110, 0, 0, 1.2f},
                      FamilyDefaultsCase{7, false, 1.8f, 15, 10, 125, 1, 0, 1.2f},
                      FamilyDefaultsCase{8, false, 1.0f, 0, 0, 100, 0, 0, 1.2f},
                      FamilyDefaultsCase{9, false, 1.8f, 15, 5, 125, 0, 0, 1.2f},
                      FamilyDefaultsCase{0, true, 1.8f, 0, 0, 115, 0, 1, 1.2f},
                      FamilyDefaultsCase{4, true, 1.8f, 0, 0, 125, 1, 1, 1.0f},
                      FamilyDefaultsCase{9, true, 1.8f, 0, 0, 125, 0, 1, 1.2f},
                      FamilyDefaultsCase{3, true, 1.0f, 0, 0, 115, 0, 1, 1.2f}),
    [](const auto& testInfo) {
        // Families 0, 3, 4 and 9 each appear twice, so the RafWB suffix keeps the generated test
        // names unique, as gtest requires.
        return "Family" + std::to_string(testInfo.param.family) + (testInfo.param.useRafWB ? "RafWB" : "");
    });

TEST(DevParamsDefaults, PortraitShotTurnsAndRelaysOut)
{
    test::ScopedSettings settings;
    test::RecordingHost host;
    CVelmoDoc doc(&host);
    // Each pair maps an EXIF orientation to the expected rotate code. Orientations 6 and 8 turn
    // the image (1 and 2), while orientation 3 gives 0.
    for (auto [orientation, rotate] : {std::pair{6, 1}, {8, 2}, {3, 0}}) {
        doc.Edit().SetField(ParamField::exifOrientation, orientation);
        // Reading the layout count first means only the relayouts caused by this reset are
        // counted: exactly one when the shot turns, none otherwise.
        const int layouts = host.layouts;
        doc.Camera().SetDefaultParameters();
        EXPECT_EQ(doc.Edit().Params().rotate, rotate);
        // IsPortrait is expected to equal the rotate code itself, not just be non-zero.
        EXPECT_EQ(doc.Commands().IsPortrait(), rotate);
        EXPECT_EQ(host.layouts - layouts, rotate != 0 ? 1 : 0);
    }
}

// Family 0 defaults twoFrames to 0 (see the table above), so the 1 expected here can only come
// from the image's dynamic-range shift.
TEST(DevParamsDefaults, SecondFrameOrDynamicRangeShiftMeansTwoFrames)
{
    test::ScopedSettings settings;
    CVelmoDoc doc;
    doc.Camera().SetFamily(0);
    // EditImage changes the loaded raw image before the defaults read it.
    test::EditImage(doc, [&](RawImage& img) {
        img.drShift = 1;
    });
    doc.Camera().SetDefaultParameters();
    EXPECT_EQ(doc.Edit().Params().twoFrames, 1);
}

// ParamValueName takes the family by reference. A family without its own key name is reset to 0
// and gets "Param". Family 8 and the out-of-range 42 both end as family 0.
TEST(ParamValueName, FamiliesWithoutANameBecomeZero)
{
    const char* names[] = {"Param", "ParamS2", "ParamF7", "Param00", "ParamS20",
                           "ParamE5", "ParamS55", "ParamS3", "Param", "ParamS9"};
    for (int f = 0; f < kCameraFamilyCount; ++f) {
        int family = f;
        EXPECT_STREQ(ParamValueName(family), names[f]);
        EXPECT_EQ(family, f == 8 ? 0 : f);
    }
    int family = 42;
    EXPECT_STREQ(ParamValueName(family), "Param");
    EXPECT_EQ(family, 0);
}

// Each test gets its own scoped settings store, so records written in one test are not seen by the
// next.
class StoredRecord : public ::testing::Test {
protected:
    test::ScopedSettings settings;
};

TEST_F(StoredRecord, RoundTripsPerFamily)
{
    {
        // The inner scope destroys the first document before the second is built, so the second
        // sees only what SaveParameterRecord put in the store.
        CVelmoDoc doc;
        doc.Camera().SetFamily(4);
        doc.Camera().SetDefaultParameters();
        doc.Edit().SetField(ParamField::contrast, -33);
        doc.Edit().SetField(ParamField::gamma, 2.2f);
        doc.Camera().SaveParameterRecord();
        doc.Camera().SetFamily(1);
        doc.Camera().SetDefaultParameters();
        doc.Edit().SetField(ParamField::contrast, 44);
        doc.Camera().SaveParameterRecord();
    }
    CVelmoDoc doc;
    // Records are kept per family: family 4 gets back -33 and 2.2, and family 1 gets its own 44.
    doc.Camera().SetFamily(4);
    doc.Camera().LoadParameterRecord();
    EXPECT_EQ(doc.Edit().Params().contrast, -33);
    EXPECT_FLOAT_EQ(doc.Edit().Params().gamma, 2.2f);
    doc.Camera().SetFamily(1);
    doc.Camera().LoadParameterRecord();
    EXPECT_EQ(doc.Edit().Params().contrast, 44);
}

TEST_F(StoredRecord, WrongSizeIsIgnored)
{
    // These are sizes other than the record's size. Each is filled with 0x11 bytes, so a record
    // that was wrongly accepted would show up in the checked fields.
    for (size_t size : {175u, 177u, 0u}) {
        std::vector<uint8_t> bytes(size, 0x11);
        // "ParamS2" is family 1's key, as in the name table above.
        settings.store().WriteProfileBinary(kSettingsSection, "ParamS2", bytes.data(), bytes.size());
        CVelmoDoc doc;
        doc.Camera().SetFamily(1);
        doc.Camera().LoadParameterRecord();
        // With the record rejected, family 1 keeps the defaults that apply when UseRafWB is on
        // (the settings default, per the last key line below): contrast 0 and saturation 115.
        EXPECT_EQ(doc.Edit().Params().contrast, 0) << size; // "UseRafWB" defaults
        EXPECT_EQ(doc.Edit().Params().saturation, 115) << size;
        EXPECT_EQ(doc.Edit().Params().NR3, 150) << size;
    }
}

TEST_F(StoredRecord, FamilyEightUsesParamAndBecomesZero)
{
    CVelmoDoc doc;
    doc.Camera().SetFamily(8);
    doc.Camera().SetDefaultParameters();
    doc.Edit().SetField(ParamField::hue, 17);
    doc.Camera().SaveParameterRecord();
    // Saving under family 8 uses the shared "Param" key and resets the family to 0 as a side
    // effect.
    EXPECT_EQ(doc.Camera().Family(), 0);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(settings.store().GetProfileBinary(kSettingsSection, "Param", stored));
    // The stored value is the raw DevParams bytes, exactly one struct long.
    ASSERT_EQ(stored.size(), sizeof(DevParams));
}

TEST_F(StoredRecord, OutOfRangeFieldsKeepTheDefaults)
{
    CVelmoDoc doc;
    doc.Camera().SetFamily(0);
    doc.Camera().SetDefaultParameters();
    // The record starts from valid defaults, so each bad field is tested on its own against an
    // otherwise usable record.
    DevParams bad = doc.Edit().Params();
    bad.whiteBalance = 40;
    bad.ICC = 9;
    bad.rotate = 7;
    bad.NR1 = -3;
    bad.customWB2 = 0;
    // NaN and an overflowing float check that float fields are validated too, not just the integer
    // ones.
    bad.gamma = std::nanf("");
    bad.sensitize = 1e30f;
    bad.contrast = 50; // in range: kept
    settings.store().WriteProfileBinary(kSettingsSection, "Param", &bad, sizeof bad);
    doc.Camera().LoadParameterRecord();
    // Each out-of-range field falls back to its own default, while the in-range contrast of 50 is
    // kept. The record is therefore checked field by field, not accepted or rejected as a whole.
    EXPECT_EQ(doc.Edit().Params().whiteBalance, 0);
    EXPECT_EQ(doc.Edit().Params().ICC, 0);
    EXPECT_EQ(doc.Edit().Params().rotate, 0);
    EXPECT_EQ(doc.Edit().Params().NR1, 1);
    EXPECT_EQ(doc.Edit().Params().customWB2, 128);
    EXPECT_FLOAT_EQ(doc.Edit().Params().gamma, 1.8f);
    EXPECT_FLOAT_EQ(doc.Edit().Params().sensitize, 0.0f);
    EXPECT_EQ(doc.Edit().Params().contrast, 50);
}

TEST(TemperatureTable, NormalisedToALargestOf255)
{
    // Each row is scaled by 255 over its largest raw channel, using integer division. Row 15 is
    // expected to be all zero.
    const auto& t = NormalizedTemperatureTable();
    EXPECT_EQ(t[0], (std::array<int, 3>{98 * 255 / 209, 191 * 255 / 209, 255}));
    EXPECT_EQ(t[14], (std::array<int, 3>{255, 158 * 255 / 186, 150 * 255 / 186}));
    EXPECT_EQ(t[15], (std::array<int, 3>{0, 0, 0}));
}

TEST(TemperatureTable, ClampsAndInterpolates)
{
    const auto& t = NormalizedTemperatureTable();
    // Temperatures below the first row clamp to row 0, and temperatures from 9500 upward clamp to
    // row 14.
    EXPECT_EQ(TemperatureRgb(2000), t[0]);
    EXPECT_EQ(TemperatureRgb(12000), t[14]);
    EXPECT_EQ(TemperatureRgb(9500), t[14]);
    // Rows are 500 K apart from 2500 K: 5750 K sits halfway between row 6 (5500 K) and row 7 (6000
    // K), so each channel is the integer mean of the two.
    const auto mid = TemperatureRgb(5750);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(mid[c], (t[6][c] + t[7][c]) / 2);
    // At 2600 K the weights are 400 for row 0 and 100 for row 1, over the row spacing of 500.
    const auto q = TemperatureRgb(2600); // 100 K past the first row
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(q[c], (100 * t[1][c] + 400 * t[0][c]) / 500);
}

TEST(FamilyTables, NormalisedAndFamilyThreeFilledFromFamilyZero)
{
    const auto& tables = NormalizedFamilyTables();
    const auto& f0 = tables[0].rows;
    EXPECT_EQ(f0[0][2], 162 * 255 / 170);
    EXPECT_EQ(f0[0][4], 255);
    EXPECT_EQ(f0[0][6], 255); // R2 G2 B2 = 39 63 47
    EXPECT_EQ(f0[5][4], 255); // incandescent 147 195 252
    const auto& f3 = tables[3].rows;
    EXPECT_EQ(f3[0][2], 255);
    // Row 1 (shade) filled: family 0's shade times family 3's daylight over family 0's daylight.
    EXPECT_EQ(f3[1][0], 11);
    EXPECT_EQ(f3[1][1], 512);
    // Family 0's shade row is taken relative to its daylight row, on a 255 scale, and then
    // rescaled so its largest channel is 255 again. The test expects the same result in family 3's
    // row 1.
    const int r = f0[1][2] * 255 / f0[0][2], g = f0[1][3] * 255 / f0[0][3], b = f0[1][4] * 255 / f0[0][4];
    const int m = std::max({r, g, b});
    EXPECT_EQ(f3[1][2], r * 255 / m);
    EXPECT_EQ(f3[1][3], g * 255 / m);
    EXPECT_EQ(f3[1][4], b * 255 / m);
    EXPECT_EQ(tables[0].rows[6][2], 122); // rows 6-12 at their start values
    // Family 9 shares family 0's table.
    EXPECT_EQ(FamilyTableIndex(9), 0);
}

TEST(SetWhiteBalance, TemperatureMultipliersForFamilyAndPresetRows)
{
    test::ScopedSettings settings;
    test::RecordingHost host;
    CVelmoDoc doc(&host);
    doc.Camera().SetFamily(2);
    test::EditImage(doc, [](RawImage& img) {
        // These are values for preset row 1, which the derived row 12 is built from below.
        img.rafPresets.rows[1][0] = 300;
        img.rafPresets.rows[1][1] = 500;
        img.rafPresets.rows[1][2] = 302;
        img.rafPresets.rows[1][3] = 400;
    });
    const RafWhiteBalancePresets loaded = doc.Image().rafPresets;
    const test::ImageEventLog images(doc);
    // The arguments are a white-balance index, a flag and a temperature in kelvin. The call is
    // expected to store the index and temperature and to develop the preview once.
    doc.Commands().SetWhiteBalance(12, 1, 3000);
    EXPECT_EQ(doc.Edit().Params().whiteBalance, 12);
    EXPECT_EQ(doc.Edit().Params().wbTempt, 3000);
    EXPECT_EQ(images.Count(DocImageEvent::PreviewDeveloped), 1);
    const auto t = TemperatureRgb(3000);
    const auto& f = doc.Camera().FamilyTables()[2].rows[0];
    const auto& s = doc.Camera().FamilyTables()[1].rows[0];
    // Row 9 of family 2 is the family's daylight gain times the temperature colour, divided by
    // family 1's daylight gain. Columns 2 to 4 use the temperature's channels 0 to 2 in order.
    EXPECT_EQ(doc.Camera().FamilyTables()[2].rows[9][2], f[2] * t[0] / s[2]);
    EXPECT_EQ(doc.Camera().FamilyTables()[2].rows[9][3], f[3] * t[1] / s[3]);
    EXPECT_EQ(doc.Camera().FamilyTables()[2].rows[9][4], f[4] * t[2] / s[4]);
    // The RAF presets' row is derived where the gains are; the image keeps
    // its rows as loaded.
    const RafWhiteBalancePresets run =
        EditedRafPresets(doc.Image().rafPresets, doc.Edit().Params(), doc.Camera().FamilyTables()[1]);
    // The preset columns run G R G B. Columns 0 and 2 scale by the green ratio t[1]/s[3], column 1
    // by red and column 3 by blue.
    EXPECT_EQ(run.rows[12][0], 300 * t[1] / s[3]);
    EXPECT_EQ(run.rows[12][1], 500 * t[0] / s[2]);
    EXPECT_EQ(run.rows[12][2], 302 * t[1] / s[3]);
    EXPECT_EQ(run.rows[12][3], 400 * t[2] / s[4]);
    // EditedRafPresets derives row 12 into a copy; the image's own presets must still match what
    // was loaded.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doc.Image().rafPresets.rows[12][i], loaded.rows[12][i]) << i;

    doc.Commands().SetWhiteBalance(3, 0, -1); // -1 keeps the temperature
    EXPECT_EQ(doc.Edit().Params().wbTempt, 3000);
    // The count stays at 1, so this second call is not expected to develop the preview again.
    EXPECT_EQ(images.Count(DocImageEvent::PreviewDeveloped), 1);
}

TEST(UpdateCustomWhiteBalance, CustomRowsAndZeroMultipliers)
{
    test::ScopedSettings settings;
    CVelmoDoc doc;
    doc.Camera().SetFamily(0);
    test::EditImage(doc, [](RawImage& img) {
        img.rafPresets.rows[0][0] = 300; // G R G B
        img.rafPresets.rows[0][1] = 450;
        img.rafPresets.rows[0][3] = 600;
    });
    doc.Edit().SetField(ParamField::customWB1, 200);
    doc.Edit().SetField(ParamField::customWB2, 100);
    doc.Edit().SetField(ParamField::customWB3, 50);
    const RafWhiteBalancePresets loaded = doc.Image().rafPresets;
    doc.Camera().UpdateCustomWhiteBalance();
    // 350 is the sum of the three custom multipliers (200 + 100 + 50), and the second factor is
    // the mean of row 0's G, R and B. In integers, f = 116 × 450 = 52200.
    const int64_t f = (350 / 3) * ((300 + 450 + 600) / 3);
    // The RAF presets' row is derived where the gains are; the image keeps
    // its rows as loaded.
    const RafWhiteBalancePresets run =
        EditedRafPresets(doc.Image().rafPresets, doc.Edit().Params(), doc.Camera().FamilyTables()[1]);
    // Each channel of row 11 is f over its own multiplier, in G R G B order: 52200 / 100 = 522 for
    // G, / 200 = 261 for R, / 50 = 1044 for B.
    EXPECT_EQ(run.rows[11][0], f / 100);
    EXPECT_EQ(run.rows[11][1], f / 200);
    EXPECT_EQ(run.rows[11][3], f / 50);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doc.Image().rafPresets.rows[11][i], loaded.rows[11][i]) << i;
    const auto& t0 = doc.Camera().FamilyTables()[0].rows[0];
    // Row 7 of family 0 takes its gains from row 0's columns 5 and 7, scaled by the custom
    // multipliers.
    EXPECT_EQ(doc.Camera().FamilyTables()[0].rows[7][2], t0[5] * 200 / 200);
    EXPECT_EQ(doc.Camera().FamilyTables()[0].rows[7][4], t0[7] * 200 / 50);

    // With all three multipliers at zero, row 7 is expected to fall back to the unscaled daylight
    // gain instead of dividing by zero.
    doc.Edit().ModifyParams([](DevParams& p) { p.customWB1 = p.customWB2 = p.customWB3 = 0; });
    doc.Camera().UpdateCustomWhiteBalance(); // no division by zero
    EXPECT_EQ(doc.Camera().FamilyTables()[0].rows[7][2], t0[5]);
}

TEST(ParamKeys, DefaultsPrintInFileOrder)
{
    test::ScopedSettings settings;
    CVelmoDoc doc;
    doc.Camera().SetFamily(0);
    doc.Camera().SetDefaultParameters();
    // The keys come out in a fixed file order: the version first, UseRafWB last, and at least 40
    // lines in between.
    const auto lines = FormatParamKeys(doc.Edit());
    ASSERT_GE(lines.size(), 40u);
    EXPECT_EQ(lines[0], "version=71");
    EXPECT_EQ(lines[1], "gamma=1.800000");
    EXPECT_EQ(lines[2], "sensitize=0.000000");
    EXPECT_EQ(lines[25], "bFreeCurve=0");
    EXPECT_EQ(lines[26], "bNR=0");
    EXPECT_EQ(lines[31], "customWBv=71");
    EXPECT_EQ(lines.back(), "UseRafWB=1");
}

} // namespace
} // namespace velmo
