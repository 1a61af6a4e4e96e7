// The parameter-file reader and writer on their own: the record read over
// another, its ranges and number forms, the feature flags, the file name.
#include "params/ParameterFile.h"

#include "params/EditState.h"
#include "params/FeatureFiles.h"
#include "params/ParamFields.h"
#include "params/ParamKeys.h"
#include "platform/core/PrivateProfile.h"
#include "raw/WhiteBalanceData.h"
#include "support/TestEnv.h"
#include "tests/params/StoredSample.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <string>

namespace velmo {
namespace {

// The record a document of family 0 starts from.
DevParams Defaults() { return DefaultParameters(0, true, DevParams{}); }

// The white-balance table of family 0, the same family Defaults() builds its record for; every
// read in these tests is given this table.
const FamilyWhiteBalanceTable& Family() { return NormalizedFamilyTables()[FamilyTableIndex(0)]; }

// Writes the text as it stands. Binary mode keeps the \r\n pairs from being translated, so the
// file holds exactly the bytes a test spells out. Returns false when the open or the write failed.
bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// Each test gets its own temporary folder from test::TempDir, so the files one test writes are
// never seen by another.
class ParameterFileRead : public ::testing::Test {
protected:
    test::TempDir dir;
};

// Runs the round trip twice: once with all three feature flags off and once with all three on.
class ParameterFileReadRoundTrip : public ParameterFileRead, public ::testing::WithParamInterface<bool> {};

TEST_P(ParameterFileReadRoundTrip, GivesTheStoredFieldsAndFlags)
{
    const bool featuresOn = GetParam();
    const std::string path = dir.File("set.VMR");
    EditState writer;
    for (FeatureKind kind : {FeatureKind::LensCorrection, FeatureKind::SelectiveColors, FeatureKind::FreeCurve})
        writer.SetFeature(kind, featuresOn);
    // The sample moves every stored field off its default. A field the writer skips or the reader
    // drops therefore shows up as a mismatch.
    writer.SetParams(test::StoredSample());
    ASSERT_TRUE(WriteParameterFile(writer, path));

    // twoFrames and exifOrientation are set away from the defaults. The checks below can then tell
    // a value kept from the current record apart from one the reader reset.
    DevParams current = Defaults();
    current.twoFrames = 1;
    current.exifOrientation = 6;
    const std::optional<ParameterFileContents> read = ReadParameterFile(path, current, Family());
    ASSERT_TRUE(read);
    test::ExpectStoredFieldsEqual(read->record, test::StoredSample());
    // Fields the file does not hold stay the current ones.
    EXPECT_EQ(read->record.twoFrames, 1);
    EXPECT_EQ(read->record.exifOrientation, 6);
    for (FeatureKind kind : {FeatureKind::LensCorrection, FeatureKind::SelectiveColors, FeatureKind::FreeCurve})
        EXPECT_EQ(read->FeatureOn(kind), featuresOn) << int(kind);
    // The writer also stores the UseRafWB switch as on: it reads true even when the caller's
    // default is false.
    EXPECT_TRUE(ReadParameterFileUseRafWB(path, false));
}

// Names the two instances On and Off instead of by index.
INSTANTIATE_TEST_SUITE_P(Features, ParameterFileReadRoundTrip, ::testing::Bool(),
                         [](const auto& testInfo) { return testInfo.param ? "On" : "Off"; });

TEST_F(ParameterFileRead, HandWrittenFileReadsLikeTheProgram)
{
    const DevParams before = Defaults();
    const std::string path = dir.File("hand.vmr");
    // Exercises lenient parsing. Section and key names match without regard to case, and spaces
    // after '=' are skipped. A leading number is taken and the text after it ignored ("-0.5EV"
    // gives -0.5, "+17xyz" gives 17). A key under any other section is not read.
    ASSERT_TRUE(WriteText(path, "; written by hand\r\n"
                                "[settings]\r\n"
                                "GAMMA = 2.200000\r\n"
                                "sensitize=  -0.5EV\r\n"
                                "gammaSR=abc\r\n"
                                "contrast=+17xyz\r\n"
                                "hue=\r\n"
                                "[Other]\r\n"
                                "brightness=9\r\n"));
    const std::optional<ParameterFileContents> read = ReadParameterFile(path, before, Family());
    ASSERT_TRUE(read);
    // "2.200000" must land on exactly the float nearest 2.2, the same value as 2.2f.
    EXPECT_EQ(read->record.gamma, 2.2f);
    EXPECT_EQ(read->record.sensitize, -0.5f);
    EXPECT_EQ(read->record.gammaSR, before.gammaSR); // no number: kept (0 would be a valid exponent)
    EXPECT_EQ(read->record.contrast, 17);
    EXPECT_EQ(read->record.hue, before.hue);               // empty value: the current one
    EXPECT_EQ(read->record.brightness, before.brightness); // another section
    EXPECT_EQ(read->record.whiteBalance, before.whiteBalance);
}

// One key and the text written for it into the Settings section; each value lies outside what the
// reader accepts for that key.
struct OutOfRangeCase {
    const char* key;
    const char* value;
};

class ParameterFileReadOutOfRange : public ParameterFileRead,
                                    public ::testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(ParameterFileReadOutOfRange, KeepsTheCurrentValue)
{
    const auto& c = GetParam();
    DevParams before = Defaults();
    // A file without easySR reads it as 0, so the current record has to hold 0 already for the
    // whole-record comparison below to hold.
    before.easySR = 0; // reads as 0 anyway
    const std::string path = dir.File("range.VMR");
    // Every case also writes customWBv=71 beside the key under test, and the record must still
    // come back equal to the current one.
    ASSERT_TRUE(WritePrivateProfileString("Settings", "customWBv", std::string_view("71"), path));
    ASSERT_TRUE(WritePrivateProfileString("Settings", c.key, std::string_view(c.value), path));
    const std::optional<ParameterFileContents> read = ReadParameterFile(path, before, Family());
    ASSERT_TRUE(read);
    // The whole record is compared, so the rejected value must neither reach its own field nor
    // change any other one.
    EXPECT_EQ(read->record, before) << c.key << "=" << c.value;
}

// Besides plain out-of-range numbers, the list holds text that overflows an int (99999999999) or a
// float (1e300), and nan, for which every range comparison is false.
INSTANTIATE_TEST_SUITE_P(
    Keys, ParameterFileReadOutOfRange,
    ::testing::Values(OutOfRangeCase{"whiteBalance", "13"}, OutOfRangeCase{"whiteBalance", "-2"},
                      OutOfRangeCase{"whiteBalance", "99999999999"}, OutOfRangeCase{"rotate", "3"},
                      OutOfRangeCase{"rotate", "-1"}, OutOfRangeCase{"ICC", "5"}, OutOfRangeCase{"typeSR", "8"},
                      OutOfRangeCase{"sharpness", "9"}, OutOfRangeCase{"iEnhColor", "3"},
                      OutOfRangeCase{"iColorNR", "6"}, OutOfRangeCase{"NR1", "0"}, OutOfRangeCase{"NR3", "0"},
                      OutOfRangeCase{"NR4", "-3"}, OutOfRangeCase{"bNR", "3"}, OutOfRangeCase{"wbTempt", "100000"},
                      OutOfRangeCase{"saturation", "-5"}, OutOfRangeCase{"hue", "500"},
                      OutOfRangeCase{"customWB1", "0"}, OutOfRangeCase{"customWB3", "-40"},
                      OutOfRangeCase{"WBfineTuneR", "101"}, OutOfRangeCase{"gamma", "-0.01"},
                      OutOfRangeCase{"gamma", "16.01"}, OutOfRangeCase{"gammaSR", "17"},
                      OutOfRangeCase{"mixSR", "241"}, OutOfRangeCase{"mixSR", "-1"},
                      OutOfRangeCase{"gamma", "-2.2"}, OutOfRangeCase{"gamma", "1e300"},
                      OutOfRangeCase{"gamma", "nan"}, OutOfRangeCase{"gammaSR2", "1000"},
                      OutOfRangeCase{"sensitize", "7.5"}),
    [](const auto& testInfo) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. The index keeps names distinct should two values map to the same text;
        // gamma with -0.01 at index 20 becomes gamma__0_01_20.
        std::string name = std::string(testInfo.param.key) + "_" + testInfo.param.value;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name + "_" + std::to_string(testInfo.index);
    });

TEST_F(ParameterFileRead, FeatureFlagsReadAsOnOrOff)
{
    const std::string path = dir.File("flags.VMR");
    // Any nonzero flag counts as on; the value 7 under the ColorTable_flag key turns
    // SelectiveColors on.
    ASSERT_TRUE(WritePrivateProfileInt("Settings", "ColorTable_flag", 7, path));
    ASSERT_TRUE(WritePrivateProfileInt("Settings", "FreeCurve_flag", 0, path));
    const std::optional<ParameterFileContents> read = ReadParameterFile(path, Defaults(), Family());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->FeatureOn(FeatureKind::SelectiveColors));
    EXPECT_FALSE(read->FeatureOn(FeatureKind::FreeCurve));
    EXPECT_FALSE(read->FeatureOn(FeatureKind::LensCorrection)); // no flag: off
}

// Without a UseRafWB key, the caller's switch is returned unchanged. With one, 0 reads as off and
// any other number, such as 2, reads as on.
TEST_F(ParameterFileRead, UseRafWBDefaultsToTheCurrentSwitch)
{
    const std::string path = dir.File("switch.VMR");
    ASSERT_TRUE(WriteText(path, "[Settings]\r\nhue=10\r\n"));
    EXPECT_TRUE(ReadParameterFileUseRafWB(path, true));
    EXPECT_FALSE(ReadParameterFileUseRafWB(path, false));
    ASSERT_TRUE(WritePrivateProfileInt("Settings", "UseRafWB", 0, path));
    EXPECT_FALSE(ReadParameterFileUseRafWB(path, true));
    ASSERT_TRUE(WritePrivateProfileInt("Settings", "UseRafWB", 2, path));
    EXPECT_TRUE(ReadParameterFileUseRafWB(path, false));
}

TEST_F(ParameterFileRead, MissingEasySRReadsAsZero)
{
    DevParams current = Defaults();
    current.easySR = 1;
    const std::string path = dir.File("old.VMR");
    // A file with no easySR key sets easySR to 0 rather than keeping the current 1.
    ASSERT_TRUE(WriteText(path, "[Settings]\r\nversion=40\r\ngamma=1.000000\r\n"));
    std::optional<ParameterFileContents> read = ReadParameterFile(path, current, Family());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->record.easySR, 0);
    ASSERT_TRUE(WritePrivateProfileInt("Settings", "easySR", 1, path));
    read = ReadParameterFile(path, current, Family());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->record.easySR, 1);
}

TEST_F(ParameterFileRead, MissingFileOrAFolderIsRefused)
{
    // A path that does not exist, a folder and an empty path all give no contents rather than a
    // record of defaults.
    EXPECT_FALSE(ReadParameterFile(dir.File("none.VMR"), Defaults(), Family()));
    EXPECT_FALSE(ReadParameterFile(dir.path(), Defaults(), Family()));
    EXPECT_FALSE(ReadParameterFile("", Defaults(), Family()));
}

// An extension of exactly three letters, in either case, is replaced by .VMR. Anything else,
// including a name only four characters long, keeps its whole text and gets .VMR appended.
TEST(ParameterFileName, DropsAThreeLetterExtensionOnly)
{
    const struct {
        const char* source;
        const char* name;
    } cases[] = {
        {"/a/DSCF0001.RAF", "/a/DSCF0001.VMR"},
        {"/a/shot.raf", "/a/shot.VMR"},
        {"/a/shot.R4F", "/a/shot.R4F.VMR"},   // a digit is not a letter
        {"/a.b/shot", "/a.b/shot.VMR"},
        {".RAF", ".RAF.VMR"},                  // not longer than four characters
        {"x.tiff", "x.tiff.VMR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParameterFileNameFor(c.source), c.name) << c.source;
}

} // namespace
} // namespace velmo
