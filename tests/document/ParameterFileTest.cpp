// The document's side of parameter files: reading one into the edit state
// (the switch, the record, the feature blocks and their flags) and saving.
#include "document/VelmoDoc.h"
#include "params/FeatureFiles.h"
#include "params/ParamFields.h"
#include "params/ParamKeys.h"
#include "params/ParameterFile.h"
#include "platform/core/PrivateProfile.h"
#include "tests/document/SideFileTestEnv.h"
#include "tests/params/StoredSample.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmo {
namespace {

using test::ExpectStoredFieldsEqual;
using test::SideFileHost;
using test::StoredSample;

// The fields parameter files do not hold.
void ExpectUnstoredFieldsEqual(const DevParams& a, const DevParams& b)
{
    // A read must leave each of these as it was before; the round trip compares them against the
    // state captured before reading.
    EXPECT_EQ(a.honeycomb, b.honeycomb);
    EXPECT_EQ(a.reserved4, b.reserved4);
    EXPECT_EQ(a.twoFrames, b.twoFrames);
    EXPECT_EQ(a.cameraWhiteBalance, b.cameraWhiteBalance);
    EXPECT_EQ(a.exifOrientation, b.exifOrientation);
    EXPECT_EQ(a.cameraSharpness, b.cameraSharpness);
    EXPECT_EQ(a.sImageOn, b.sImageOn);
    EXPECT_EQ(a.rImageOn, b.rImageOn);
}

// dir and messages come from test::SideFileTest; host records crop-key writes and recent-list
// entries.
class ParameterFile : public test::SideFileTest {
protected:
    SideFileHost host;
};

// Run once with every feature on in the written file and once with all off.
class ParameterFileRoundTrip : public ParameterFile, public ::testing::WithParamInterface<bool> {};

TEST_P(ParameterFileRoundTrip, EveryStoredFieldAndTheFeatureBlocks)
{
    const bool featuresOn = GetParam();
    CVelmoDoc doc(&host);
    const std::string path = dir.File("set.VMR");
    const DevParams written = StoredSample();
    {
        // Written from another document's state.
        CVelmoDoc writer;
        for (FeatureKind kind : {FeatureKind::LensCorrection, FeatureKind::SelectiveColors, FeatureKind::FreeCurve})
            writer.Edit().SetFeature(kind, featuresOn);
        writer.Edit().SetLens(test::SampleLens());
        writer.Edit().SetSelectiveColors(test::SampleColors());
        writer.Edit().SetFreeCurve(test::SampleFreeCurve());
        writer.Edit().SetParams(written);
        ASSERT_TRUE(WriteParameterFile(writer.Edit(), path));
    }

    // Another state before the read: defaults, the other flags, fresh tables.
    for (FeatureKind kind : {FeatureKind::LensCorrection, FeatureKind::SelectiveColors, FeatureKind::FreeCurve})
        doc.Edit().SetFeature(kind, !featuresOn);
    doc.Camera().SetDefaultParameters();
    doc.Edit().SetField(ParamField::twoFrames, 1);
    doc.Edit().SetField(ParamField::exifOrientation, 6);
    doc.Edit().SetField(ParamField::cameraSharpness, 2);
    const DevParams before = doc.Edit().Params();
    // Kept to show the curve is untouched when the file holds no enabled block.
    const FreeCurveStore curveBefore = doc.Edit().FreeCurve();

    // Attached after setup so the counts cover only the read.
    test::EditLog log(doc.Edit());
    ASSERT_TRUE(doc.Files().ApplyParameterFile(path));
    ExpectStoredFieldsEqual(doc.Edit().Params(), written);
    ExpectUnstoredFieldsEqual(doc.Edit().Params(), before);
    EXPECT_EQ(doc.Edit().Switch(SwitchId::UseRafWB), 1);
    // The file's UseRafWB matches the document's switch, so the read announces no switch change.
    EXPECT_EQ(log.Count(EditTarget::Switch), 0);

    EXPECT_EQ(doc.Edit().FeatureFlag(FeatureKind::LensCorrection), featuresOn ? 1 : 0);
    EXPECT_EQ(doc.Edit().FeatureFlag(FeatureKind::SelectiveColors), featuresOn ? 1 : 0);
    EXPECT_EQ(doc.Edit().FeatureFlag(FeatureKind::FreeCurve), featuresOn ? 1 : 0);
    if (featuresOn) {
        EXPECT_EQ(doc.Edit().Lens(), test::SampleLens());
        EXPECT_EQ(doc.Edit().SelectiveColors(), test::SampleColors());
        const FreeCurveStore sample = test::SampleFreeCurve();
        EXPECT_EQ(std::memcmp(&doc.Edit().FreeCurve(), &sample, sizeof sample), 0);
        EXPECT_FALSE(doc.PrepareDevelopment().freeCurve->IsIdentity());
        // One table change per loaded block: lens, colours and curve.
        EXPECT_EQ(log.Tables().size(), 3u);
    } else {
        // With blocks off, lens and colours are reset to their defaults while the free curve keeps
        // its previous contents.
        EXPECT_EQ(doc.Edit().Lens(), DefaultLensCorrection());
        EXPECT_EQ(doc.Edit().SelectiveColors(), SelectiveColorTable{});
        EXPECT_EQ(std::memcmp(&doc.Edit().FreeCurve(), &curveBefore, sizeof curveBefore), 0);
        EXPECT_TRUE(log.Tables().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Features, ParameterFileRoundTrip, ::testing::Bool(),
                         [](const auto& testInfo) { return testInfo.param ? "On" : "Off"; });

TEST_F(ParameterFile, KeysStandInFileOrderWithTheirFormats)
{
    CVelmoDoc doc(&host);
    doc.Edit().SetParams(StoredSample());
    { DocumentPaths p = doc.Files().Paths(); p.source = "/photos/DSCF0001.RAF"; doc.Files().SetPaths(p); }
    const std::string path = dir.File("order.VMR");
    ASSERT_TRUE(doc.Files().OnSaveParametersAs(path));
    const std::vector<std::string> expected = {
        "[Settings]",
        "version=71",
        "gamma=2.200000",
        "sensitize=-1.300000",
        "whiteBalance=3",
        "wbTempt=6500",
        "contrast=-12",
        "brightness=7",
        "saturation=135",
        "hue=-4",
        "sharpness=3",
        "rotate=1",
        "gammaSR=1.500000",
        "gammaSR2=0.750000",
        "mixSR=35",
        "typeSR=2",
        "iEnhColor=2",
        "iEnhGreen=1",
        "iColorNR=3",
        "iColorNRthreshold=55",
        "soften=11",
        "harden=22",
        "ICC=2",
        "easySR=1",
        "linearSR=60",
        "bGammaLog=1",
        "bFreeCurve=0",
        "bNR=2",
        "NR1=3",
        "NR2=80",
        "NR3=120",
        "NR4=40",
        "customWBv=71",
        "customWB1=3000",
        "customWB2=4096",
        "customWB3=2500",
        "WBfineTuneR=5",
        "WBfineTuneG=-6",
        "WBfineTuneB=7",
        "WBfineTune=1",
        "UseRafWB=1",
        "FileName=/photos/DSCF0001.RAF",
    };
    EXPECT_EQ(test::ReadLines(path), expected);
    // The crop keys go through the host once, to the same file.
    EXPECT_EQ(host.cropWrites, std::vector<std::string>{path});

    // With every feature on, the three blocks follow "UseRafWB" and
    // "FileName" keeps its place.
    for (FeatureKind kind : {FeatureKind::LensCorrection, FeatureKind::SelectiveColors, FeatureKind::FreeCurve})
        doc.Edit().SetFeature(kind, true);
    ASSERT_TRUE(doc.Files().OnSaveParametersAs(path));
    std::vector<std::string> keys;
    for (const std::string& line : test::ReadLines(path))
        keys.push_back(line.substr(0, line.find('=')));
    // The last eight keys of the file.
    const std::vector<std::string> tail(keys.end() - 8, keys.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"UseRafWB", "FileName", "DistorionSettings_flag", "DistorionSettings",
                                              "ColorTable_flag", "ColorTable", "FreeCurve_flag", "FreeCurve"}));
    // With the curve feature on, bFreeCurve is saved as 1, where the line list above had 0.
    EXPECT_EQ(GetPrivateProfileInt("Settings", "bFreeCurve", -1, path), 1);
}

TEST_F(ParameterFile, StaleFlagOfADisabledFeatureStillEnablesIt)
{
    CVelmoDoc doc(&host);
    doc.Camera().SetDefaultParameters();
    const std::string path = dir.File("stale.VMR");
    doc.Edit().SetFeature(FeatureKind::FreeCurve, 1);
    doc.Edit().SetFreeCurve(test::SampleFreeCurve());
    ASSERT_TRUE(doc.Files().OnSaveParametersAs(path));
    doc.Edit().SetFeature(FeatureKind::FreeCurve, 0);
    // The second save to the same path leaves the earlier FreeCurve_flag 1 in the file while
    // bFreeCurve becomes 0.
    ASSERT_TRUE(doc.Files().OnSaveParametersAs(path));
    EXPECT_EQ(GetPrivateProfileInt("Settings", "FreeCurve_flag", -1, path), 1);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "bFreeCurve", -1, path), 0);

    // Cleared so the loaded curve shows in the comparison below.
    doc.Edit().SetFreeCurve(FreeCurveStore{});
    ASSERT_TRUE(doc.Files().ApplyParameterFile(path));
    EXPECT_EQ(doc.Edit().FeatureFlag(FeatureKind::FreeCurve), 1);
    const FreeCurveStore sample = test::SampleFreeCurve();
    EXPECT_EQ(std::memcmp(&doc.Edit().FreeCurve(), &sample, sizeof sample), 0);
    // Features never saved stay off.
    EXPECT_EQ(doc.Edit().FeatureFlag(FeatureKind::LensCorrection), 0);
    EXPECT_EQ(doc.Edit().FeatureFlag(FeatureKind::SelectiveColors), 0);
}

TEST_F(ParameterFile, UseRafWBFlipResetsBeforeTheKeysApply)
{
    CVelmoDoc doc(&host);
    doc.Camera().SetFamily(0);
    doc.Camera().SetDefaultParameters();
    doc.Edit().SetField(ParamField::contrast, 50);
    doc.Edit().SetField(ParamField::hue, 40);
    const std::string path = dir.File("oldwb.VMR");
    // Only UseRafWB and hue; every other value comes from the reset.
    ASSERT_TRUE(test::WriteText(path, "[Settings]\r\nUseRafWB=0\r\nhue=10\r\n"));
    test::EditLog log(doc.Edit());
    ASSERT_TRUE(doc.Files().ApplyParameterFile(path));
    EXPECT_EQ(doc.Edit().Switch(SwitchId::UseRafWB), 0);
    // The palettes are told of the switch (they fill their lists again).
    EXPECT_EQ(log.Count(EditTarget::Switch), 1);
    // The switch flips first, resetting the record to family 0's defaults, and only then does the
    // file's hue apply.
    EXPECT_EQ(doc.Edit().Params().hue, 10);       // the file's key over the reset
    EXPECT_EQ(doc.Edit().Params().contrast, 15);  // family 0's default without "UseRafWB"
    EXPECT_EQ(doc.Edit().Params().bGammaLog, 0);  // likewise (1 with "UseRafWB")
    EXPECT_EQ(doc.Edit().Params().saturation, 125);

    // The same switch changes nothing before the keys.
    doc.Edit().SetField(ParamField::contrast, 50);
    ASSERT_TRUE(doc.Files().ApplyParameterFile(path));
    // The switch is already 0, so there is no second announcement and no reset: contrast keeps 50.
    EXPECT_EQ(log.Count(EditTarget::Switch), 1);
    EXPECT_EQ(doc.Edit().Params().contrast, 50);
}

TEST_F(ParameterFile, LensBlocksOfBothLengthsAndBrokenBlocks)
{
    CVelmoDoc doc(&host);
    const std::string path = dir.File("lens.VMR");
    LensCorrectionSettings old = test::SampleLens();
    ASSERT_TRUE(WritePrivateProfileInt("Settings", "DistorionSettings_flag", 1, path));
    // A block only 28 bytes long.
    ASSERT_TRUE(WritePrivateProfileStruct("Settings", "DistorionSettings", &old, 28, path));
    LensCorrectionSettings current = DefaultLensCorrection();
    current.coefficient = 333;
    current.flags = 1;
    current.fisheyeAngle = 150;
    // A current setting with non-default values, to show which fields the read keeps.
    doc.Edit().SetLens(current);
    ASSERT_TRUE(doc.Files().ApplyParameterFile(path));
    EXPECT_EQ(doc.Edit().FeatureFlag(FeatureKind::LensCorrection), 1);
    LensCorrectionSettings expected = old;
    expected.coefficient = 200;
    expected.flags = 1; // the fisheye fields are not file fields
    expected.fisheyeAngle = 150;
    // The read takes the file's fields and coefficient 200, while flags and fisheyeAngle keep the
    // current values.
    EXPECT_EQ(doc.Edit().Lens(), expected);

    // A block whose checksum does not match is not loaded and the
    // correction stays off.
    std::string text = GetPrivateProfileString("Settings", "DistorionSettings", "", path);
    // Changing the last character of the stored text is enough to break the block's checksum.
    text.back() = text.back() == '0' ? '1' : '0';
    ASSERT_TRUE(WritePrivateProfileString("Settings", "DistorionSettings", std::string_view(text), path));
    // Reset so an unloaded block leaves exactly this value.
    doc.Edit().SetLens(current);
    ASSERT_TRUE(doc.Files().ApplyParameterFile(path));
    EXPECT_EQ(doc.Edit().FeatureFlag(FeatureKind::LensCorrection), 0);
    EXPECT_EQ(doc.Edit().Lens(), current);
}

TEST_F(ParameterFile, MissingFileChangesNothing)
{
    CVelmoDoc doc(&host);
    doc.Edit().SetField(ParamField::easySR, 1);
    doc.Edit().SetFeature(FeatureKind::FreeCurve, true);
    doc.Edit().SetFeature(FeatureKind::LensCorrection, true);
    const DevParams before = doc.Edit().Params();
    EXPECT_FALSE(doc.Files().ApplyParameterFile(dir.File("none.VMR")));
    // A directory fails just as a missing file does.
    EXPECT_FALSE(doc.Files().ApplyParameterFile(dir.path()));
    EXPECT_EQ(doc.Edit().Params(), before);
    EXPECT_EQ(doc.Edit().FeatureFlag(FeatureKind::FreeCurve), 1);
    EXPECT_EQ(doc.Edit().FeatureFlag(FeatureKind::LensCorrection), 1);
}

TEST_F(ParameterFile, SaveNamesTheFileAfterTheImageAndRemembersIt)
{
    CVelmoDoc doc(&host);
    EXPECT_FALSE(doc.Files().OnSaveParameters()); // neither a parameter file nor an image
    EXPECT_TRUE(host.recent.empty());

    { DocumentPaths p = doc.Files().Paths(); p.source = dir.File("DSCF0001.RAF"); doc.Files().SetPaths(p); }
    ASSERT_TRUE(doc.Files().OnSaveParameters());
    // Named after the image, with the VMR extension, in the image's folder.
    const std::string beside = dir.File("DSCF0001.VMR");
    EXPECT_EQ(GetPrivateProfileString("Settings", "FileName", "", beside), doc.SourcePath());
    EXPECT_EQ(doc.Files().Paths().parameters, beside);
    // The saved file enters the parameters recent list once.
    EXPECT_EQ(host.recent, (std::vector<SideFileHost::Recent>{{RecentListKind::Parameters, beside}}));
    EXPECT_EQ(host.cropWrites, std::vector<std::string>{beside});

    // Saving again overwrites the remembered file, never numbering it.
    doc.Edit().SetField(ParamField::hue, 33);
    ASSERT_TRUE(doc.Files().OnSaveParameters());
    EXPECT_EQ(GetPrivateProfileInt("Settings", "hue", 0, beside), 33);
    const std::string other = dir.File("other.VMR");
    // Save As switches the remembered file to the new path.
    ASSERT_TRUE(doc.Files().OnSaveParametersAs(other));
    EXPECT_EQ(doc.Files().Paths().parameters, other);
    EXPECT_TRUE(messages.calls.empty());
}

TEST_F(ParameterFile, WriteFailuresAreReportedAndNotRemembered)
{
    CVelmoDoc doc(&host);
    { DocumentPaths p = doc.Files().Paths(); p.source = dir.File("DSCF0002.RAF"); doc.Files().SetPaths(p); }
    // The folder does not exist, so the file cannot be written.
    const std::string unwritable = dir.File("no-such-dir/set.VMR");
    EXPECT_FALSE(doc.Files().OnSaveParametersAs(unwritable));
    ASSERT_EQ(messages.calls.size(), 1u);
    // One message naming the path.
    EXPECT_NE(messages.calls[0].text.find(unwritable), std::string::npos);
    EXPECT_TRUE(host.recent.empty());
    EXPECT_TRUE(doc.Files().Paths().parameters.empty());

    // The crop keys that could not be written fail the save too.
    host.cropWriteResult = false;
    EXPECT_FALSE(doc.Files().OnSaveParametersAs(dir.File("crop.VMR")));
    EXPECT_EQ(messages.calls.size(), 2u);
    EXPECT_TRUE(host.recent.empty());
    EXPECT_TRUE(doc.Files().Paths().parameters.empty());
}

} // namespace
} // namespace velmo
