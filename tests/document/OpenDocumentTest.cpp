/*
 * Tests opening files through CVelmoDoc::OnOpenDocument: RAW files from several camera models, RAW
 * files that cannot be read, unknown extensions and missing files, and user ICC profiles. Each
 * test builds its input in a temporary directory, either as RAF bytes from a test::RafFileSpec
 * recipe or as raw bytes, under scoped settings. Recorded messages show what the user was told.
 * Most tests then compare the document's image, edit parameters, paths, camera family and stored
 * settings records with the values expected for that outcome. Refused opens must change none of
 * these.
 */
#include "develop/colour/ColorManagement.h"
#include "develop/preview/PreviewWorker.h"
#include "document/VelmoDoc.h"
#include "params/ParamFields.h"
#include "res/IccProfiles.h"
#include "support/RafBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cctype>
#include <cstring>

namespace velmo {
namespace {

// One camera model to open, with the family, frame count and Bayer flag the document is expected
// to report for it.
struct OpenCase {
    const char* model;
    bool compressed;
    int family;
    int frames;
    bool bayer;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.model << (c.compressed ? " compressed" : ""); }

// Gives each parameterised run its own settings scope and its own temporary directory, so stored
// records and files from one model never reach the next.
class OpenRaw : public ::testing::TestWithParam<OpenCase> {
protected:
    test::ScopedSettings settings;
    test::TempDir dir;
};

TEST_P(OpenRaw, LoadsPlacesAndDemosaics)
{
    const auto& c = GetParam();
    test::RecordingMessages messages;
    test::RafFileSpec recipe;
    recipe.model = c.model;
    recipe.compressed = c.compressed;
    const std::string path = dir.File("shot.RAF");
    // The RAF is written from the recipe before any document exists, so a failure here is in the
    // builder, not in the open.
    ASSERT_TRUE(test::WriteRaf(path, recipe));
    CVelmoDoc doc;
    // On failure, prints the first recorded message as the likely reason.
    ASSERT_TRUE(doc.OnOpenDocument(path)) << (messages.calls.empty() ? "" : messages.calls[0].text);
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_EQ(doc.Camera().Family(), c.family);
    EXPECT_EQ(doc.Image().bayerFlag, c.bayer ? 1 : 0);
    // A model with two frames must fill secondFrame and set twoFrames; one-frame models must leave
    // secondFrame empty and twoFrames at 0.
    EXPECT_EQ(doc.Image().secondFrame.empty(), c.frames == 1);
    EXPECT_EQ(doc.Edit().Params().twoFrames, c.frames == 2 ? 1 : 0);
    EXPECT_GT(doc.Image().imageWidth, 0);
    EXPECT_GT(doc.Image().imageHeight, 0);
    EXPECT_EQ(doc.SourcePath(), path);
    EXPECT_EQ(doc.Previews().Worker().Paused(), 0);
    // Bit 8 of sizeMode must be set exactly for the Bayer models, here only the S5500.
    EXPECT_EQ((doc.Output().Options().sizeMode & 8) != 0, c.bayer);
}

INSTANTIATE_TEST_SUITE_P(Models, OpenRaw,
                         ::testing::Values(OpenCase{"FinePix S7000", false, 0, 1, false},
                                           OpenCase{"FinePix S7000", true, 0, 1, false},
                                           OpenCase{"FinePix S6500", false, 9, 1, false},
                                           OpenCase{"FinePix S5000", true, 0, 1, false},
                                           OpenCase{"FinePix S5500", false, 6, 1, true},
                                           OpenCase{"FinePix S20Pro", false, 4, 2, false},
                                           OpenCase{"FinePix S20Pro", true, 4, 2, false},
                                           OpenCase{"FinePix F810 ", false, 5, 1, false}),
                         [](const auto& testInfo) {
                             // Turns the model name into a test name by keeping letters and digits
                             // only. For example "FinePix F810 " with compressed false becomes
                             // "FinePixF810Plain", and "FinePix S20Pro" with compressed true
                             // becomes "FinePixS20ProCompressed".
                             std::string n = testInfo.param.model;
                             std::string out;
                             for (char ch : n)
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     out += ch;
                             return out + (testInfo.param.compressed ? "Compressed" : "Plain");
                         });

// Stores a family-4 record with hue 33, then fails to open an unknown model. The failure must
// leave family 4 in place, and DeleteContents must then save hue 33 back under that family's
// record. A second document loading family 4 reads the hue back. No record may appear under
// "ParamS9".
TEST(OpenDocument, FailuresKeepTheOtherFamilysStoredRecord)
{
    test::ScopedSettings settings;
    test::TempDir dir;
    test::RecordingMessages messages;
    CVelmoDoc doc;
    doc.Camera().SetFamily(4);
    doc.Camera().SetDefaultParameters();
    doc.Edit().SetField(ParamField::hue, 33);
    doc.Camera().SaveParameterRecord();

    test::RafFileSpec recipe;
    recipe.model = "FinePix XYZ";
    const std::string path = dir.File("unknown.RAF");
    ASSERT_TRUE(test::WriteRaf(path, recipe));
    // A RAF with an unknown model name is refused with exactly one message that contains "Unknown
    // file type.".
    EXPECT_FALSE(doc.OnOpenDocument(path));
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_NE(messages.calls[0].text.find("Unknown file type."), std::string::npos);
    EXPECT_EQ(doc.Camera().Family(), 4);
    doc.DeleteContents(); // saves the live record of the family it holds
    CVelmoDoc other;
    other.Camera().SetFamily(4);
    other.Camera().LoadParameterRecord();
    EXPECT_EQ(other.Edit().Params().hue, 33);
    std::vector<uint8_t> stored;
    EXPECT_FALSE(settings.store().GetProfileBinary(kSettingsSection, "ParamS9", stored));
}

// A RAW file that cannot be read is refused before the open picture is
// closed: the picture, the edit state, the crop, the paths, the family and
// the stored records stay as they were, whatever is wrong with the file.
TEST(OpenDocument, AFileThatCannotBeReadLeavesEverythingAsItWas)
{
    test::ScopedSettings settings;
    test::TempDir dir;
    test::RecordingMessages messages;
    test::RecordingHost host;
    // The recording host is passed in, so this document reports to it and not to a default host.
    CVelmoDoc doc(&host);
    test::RafFileSpec good;
    good.model = "FinePix S20Pro";
    const std::string opened = dir.File("opened.RAF");
    ASSERT_TRUE(test::WriteRaf(opened, good));
    ASSERT_TRUE(doc.OnOpenDocument(opened));
    // The user's edits since it was opened.
    doc.Edit().SetField(ParamField::hue, 33);
    doc.Edit().SetField(ParamField::rotate, 1);
    LensCorrectionSettings lens = DefaultLensCorrection();
    lens.chromaRed = 12;
    doc.Edit().SetLens(lens);
    doc.Edit().SetFeature(FeatureKind::LensCorrection, true);
    doc.Output().SetCrop({100, 200, 900, 1000}, {50, 60, 400, 500});

    // 5000 bytes of a generated pattern, written as a file that is not a RAF.
    std::vector<uint8_t> notRaf(5000);
    for (size_t i = 0; i < notRaf.size(); ++i)
        notRaf[i] = uint8_t(i * 7 + 3);
    test::RafFileSpec unknown;
    unknown.model = "FinePix XYZ";
    test::RafFileSpec damaged;
    damaged.model = "FinePix S7000";
    damaged.compressed = true;
    damaged.faults.corruptStream = true;
    test::RafFileSpec oneFrame = good;
    // Cuts the built file right after the data block the layout reports, so the two-frame model
    // loses everything that follows that block.
    oneFrame.faults.patch = [](std::vector<uint8_t>& b, const test::RafLayout& at) {
        b.resize(at.dataOffset + at.dataLength);
    };
    struct Case {
        const char* name;
        // An empty byte vector means nothing is written, so the path does not exist.
        std::vector<uint8_t> bytes; // empty: no such file
        const char* message;        // the start of the message
    };
    const Case cases[] = {
        {"not a RAF file", notRaf, "This is not FUJI CCD-RAW."},
        {"an unknown camera", test::BuildRaf(unknown), "Unknown file type."},
        {"damaged compressed data", test::BuildRaf(damaged), ""},
        {"the second frame missing", test::BuildRaf(oneFrame), ""},
        {"no such file", {}, ""},
    };

    // A reference, not a copy. After every failed open it must still show the same pixels, which
    // only holds if the document keeps the same RawImage object.
    const RawImage& image = doc.Image();
    // Copies of the state after the user's edits; each failing case is checked against this one
    // snapshot.
    const std::vector<uint16_t> picture = image.mainImage;
    const std::vector<uint16_t> second = image.secondFrame;
    const std::vector<uint16_t> previewMap = image.previewMap1;
    const std::vector<std::string> exif = image.exifLines;
    const DevParams record = doc.Edit().Params();
    int family = doc.Camera().Family();
    const char* recordName = ParamValueName(family);
    const DocumentPaths paths = doc.Files().Paths();
    std::vector<uint8_t> storedBefore;
    // The record may not exist at all. The later check compares both whether it exists and its
    // bytes.
    const bool stored = settings.store().GetProfileBinary(kSettingsSection, recordName, storedBefore);
    int files = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh file name, so an earlier case's file never satisfies a later one.
        const std::string path = dir.File("broken" + std::to_string(++files) + ".RAF");
        if (!c.bytes.empty()) {
            ASSERT_TRUE(test::WriteFile(path, c.bytes));
        }
        messages.calls.clear();
        EXPECT_FALSE(doc.OnOpenDocument(path));
        ASSERT_EQ(messages.calls.size(), 1u);
        // rfind with position 0 only matches at the start, so the text must begin with the
        // expected message. For cases with an empty message this always matches, and only the
        // count of one message is checked.
        EXPECT_EQ(messages.calls[0].text.rfind(c.message, 0), 0u) << messages.calls[0].text;

        ASSERT_TRUE(doc.HasImage());
        EXPECT_TRUE(image.mainImage == picture);
        EXPECT_TRUE(image.secondFrame == second);
        EXPECT_TRUE(image.previewMap1 == previewMap);
        EXPECT_EQ(image.exifLines, exif);
        EXPECT_TRUE(doc.Edit().Params() == record);
        EXPECT_TRUE(doc.Edit().Lens() == lens);
        EXPECT_TRUE(doc.Edit().FeatureOn(FeatureKind::LensCorrection));
        const Rect& units = doc.Output().CropUnits();
        const Rect& cut = doc.Output().CropImage();
        EXPECT_TRUE(units.left == 100 && units.top == 200 && units.right == 900 && units.bottom == 1000);
        EXPECT_TRUE(cut.left == 50 && cut.top == 60 && cut.right == 400 && cut.bottom == 500);
        EXPECT_EQ(doc.Camera().Family(), family);
        EXPECT_EQ(doc.SourcePath(), paths.source);
        EXPECT_EQ(doc.Files().Paths().parameters, paths.parameters);
        std::vector<uint8_t> storedNow;
        EXPECT_EQ(settings.store().GetProfileBinary(kSettingsSection, recordName, storedNow), stored);
        EXPECT_TRUE(storedNow == storedBefore) << "the record was stored";
    }
    // And the picture still develops and saves as before.
    doc.Output().SetCrop({}, {});
    doc.Output().SetFormat(OutputFormat::Tiff8);
    EXPECT_TRUE(doc.OnSaveDocument(opened));
}

// An unknown extension gives one message. A missing .icc adds none, since the count stays 1. A
// missing .raf is only checked for its return value and for leaving no image.
TEST(OpenDocument, UnknownExtensionAndMissingSideFiles)
{
    test::ScopedSettings settings;
    test::TempDir dir;
    test::RecordingMessages messages;
    CVelmoDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(dir.File("picture.png")));
    EXPECT_EQ(messages.calls.size(), 1u);
    EXPECT_FALSE(doc.OnOpenDocument(dir.File("missing.icc")));
    EXPECT_EQ(messages.calls.size(), 1u);
    EXPECT_FALSE(doc.OnOpenDocument(dir.File("missing.raf")));
    EXPECT_FALSE(doc.HasImage());
}

// Opening a profile always returns false, even when it is accepted. An accepted RGB profile fills
// the user slot and sets the ICC field, and no message is given.
TEST(OpenDocument, UserProfileMustBeRgb)
{
    test::ScopedSettings settings;
    test::TempDir dir;
    test::RecordingMessages messages;
    CVelmoDoc doc;
    const BuiltInIccProfile& adobe = kBuiltInIccProfiles[1];
    const std::vector<uint8_t> rgb(adobe.data, adobe.data + adobe.size);
    ASSERT_TRUE(test::WriteFile(dir.File("good.ICC"), rgb));
    EXPECT_FALSE(doc.OnOpenDocument(dir.File("good.ICC")));
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_EQ(*doc.Colors().Profiles().Slot(kUserIccSlot), rgb);
    EXPECT_EQ(doc.Edit().Params().ICC, 4);
    // A grey profile, a header that only claims RGB, and a stub.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    ASSERT_TRUE(cmsSaveProfileToMem(grey, nullptr, &size));
    std::vector<uint8_t> greyBytes(size);
    ASSERT_TRUE(cmsSaveProfileToMem(grey, greyBytes.data(), &size));
    cmsCloseProfile(grey);
    std::vector<uint8_t> fake(200, 0);
    // Offset 16 of an ICC header holds the colour space. This file claims RGB there, but the rest
    // of it is zeros.
    std::memcpy(fake.data() + 16, "RGB ", 4);
    ASSERT_TRUE(test::WriteFile(dir.File("grey.icm"), greyBytes));
    ASSERT_TRUE(test::WriteFile(dir.File("fake.icc"), fake));
    ASSERT_TRUE(test::WriteFile(dir.File("short.icc"), std::vector<uint8_t>(18, 0)));
    // Set to 1 so the test can show that refused profiles leave the field alone.
    doc.Edit().SetField(ParamField::ICC, 1);
    EXPECT_FALSE(doc.OnOpenDocument(dir.File("grey.icm")));
    EXPECT_FALSE(doc.OnOpenDocument(dir.File("fake.icc")));
    EXPECT_FALSE(doc.OnOpenDocument(dir.File("short.icc")));
    EXPECT_EQ(messages.calls.size(), 3u);
    EXPECT_EQ(*doc.Colors().Profiles().Slot(kUserIccSlot), rgb); // the accepted profile stays
    // The accepted file's path is still the remembered profile path after the three refusals.
    EXPECT_EQ(doc.Files().Paths().otherColorProfile, dir.File("good.ICC"));
    EXPECT_EQ(doc.Edit().Params().ICC, 1);
}

} // namespace
} // namespace velmo
