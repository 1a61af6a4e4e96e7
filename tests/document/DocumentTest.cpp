/*
 * Checks the document object against a settings store that each test scopes with
 * test::ScopedSettings: the preview size picked for a desktop, the buffers and defaults a new
 * document sets up, the switches a document writes when destroyed and the next one reads back,
 * stored values out of range, what DeleteContents frees and saves, the EXR mode read from the
 * image header, and the output size caption. A document reads the store when it is constructed and
 * writes it when destroyed, so each test orders its writes and document lifetimes around that.
 * Image state is set through test::EditImage rather than by loading a file.
 */
#include "develop/colour/ColorManagement.h"
#include "develop/preview/PreviewWorker.h"
#include "document/VelmoDoc.h"
#include "params/FreeCurveStore.h"
#include "params/EditState.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmo {
namespace {

constexpr const char* S = kSettingsSection;

// The table expects the desktop's width, raised to at least 1024, with a height of three quarters
// of that width: 1920x1080 gives 1920 and 1920*3/4 = 1440, and 800x600 gives 1024x768.
TEST(FullPreviewSize, DesktopTable)
{
    struct Case {
        ScreenSize desktop, expected;
    } cases[] = {
        {{800, 600}, {1024, 768}},
        {{1920, 1080}, {1920, 1440}},
        {{1024, 768}, {1024, 768}},
        {{1080, 1920}, {1080, 810}}, // portrait desktop: 4:3 of the width
        {{2560, 1600}, {2560, 1920}},
    };
    for (const auto& c : cases) {
        const ScreenSize s = FullPreviewSize(c.desktop);
        EXPECT_EQ(s.width, c.expected.width) << c.desktop.width << "x" << c.desktop.height;
        EXPECT_EQ(s.height, c.expected.height) << c.desktop.width << "x" << c.desktop.height;
    }
}

TEST(Document, ConstructionAllocatesMapsAndDefaults)
{
    test::ScopedSettings settings;
    test::RecordingHost host;
    host.desktop = {800, 600};
    CVelmoDoc doc(&host);
    // 1182720 bytes are 591360 uint16 values, which is 512*385*3, one row more than the 512x384
    // preview.
    EXPECT_EQ(doc.Image().previewMap1.size() * sizeof(uint16_t), 1182720u);
    EXPECT_EQ(doc.Image().fullWidth, 1024);
    EXPECT_EQ(doc.Image().fullHeight, 768);
    // Like the preview map, the full map holds one row beyond fullHeight: 769 rows of 1024, times
    // three.
    EXPECT_EQ(doc.Image().fullMap1.size(), size_t(1024) * 769 * 3);
    // 12288 bytes are 3072 int32 bins, and the 1536 bytes below are 768 uint16 tone entries.
    EXPECT_EQ(doc.Previews().Histogram().size() * sizeof(int32_t), 12288u);
    EXPECT_EQ(doc.Previews().ToneResponse().size() * sizeof(uint16_t), 1536u);
    EXPECT_EQ(doc.Output().Options().jpegQuality, 85);
    EXPECT_EQ(doc.Magnifier().X(), -1);
    EXPECT_TRUE(doc.Output().CropUnits().IsNull());
    EXPECT_FALSE(doc.HasImage());
    // A fresh document's first increment returns 1.
    EXPECT_EQ(doc.Output().IncrementFileNumber(), 1);
    EXPECT_EQ(doc.Edit().Params().wbTempt, 5500);
}

TEST(Document, DestructionPersistsTheSwitches)
{
    test::ScopedSettings settings;
    auto& s = settings.store();
    {
        CVelmoDoc doc;
        doc.Edit().SetSwitch(SwitchId::Grid, 3);
        doc.Edit().SetSwitch(SwitchId::MagnifierSize, 512);
        doc.Edit().SetSwitch(SwitchId::CheckPrv, 0);
        doc.Edit().SetSwitch(SwitchId::UseHLS, 0);
        // Jpeg is read back below as format 4.
        doc.Output().SetFormat(OutputFormat::Jpeg);
        {
            OutputOptions o = doc.Output().Options();
            o.jpegQuality = 60;
            doc.Output().SetOptions(o);
        }
        { DocumentPaths p = doc.Files().Paths(); p.otherColorProfile = "/profiles/mine.icc"; doc.Files().SetPaths(p); }
        doc.Camera().SetFamily(6);
        FreeCurveStore curve{};
        for (FreeCurveRecord& c : curve.channel)
            c = IdentityFreeCurveRecord();
        // Only channel 2 differs from the identity records, with three points, so the read-back
        // can tell it apart.
        curve.channel[2].count = 3;
        curve.channel[2].points[1] = {30000, 20000};
        curve.channel[2].points[2] = {65535, 65535};
        doc.Edit().SetFreeCurve(curve);
    }
    EXPECT_EQ(s.GetProfileInt(S, "Grid", -1), 3);
    EXPECT_EQ(s.GetProfileInt(S, "MagnifierSize", -1), 512);
    EXPECT_EQ(s.GetProfileInt(S, "CheckPrv", -1), 0);
    EXPECT_EQ(s.GetProfileInt(S, "UseHLS", -1), 0);
    // The family given to SetFamily is stored under WhiteBalanceTable.
    EXPECT_EQ(s.GetProfileInt(S, "WhiteBalanceTable", -1), 6);
    EXPECT_EQ(s.GetProfileString(S, "OtherColorProfile", "?"), "/profiles/mine.icc");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(s.GetProfileBinary(S, "OutputOptions", bytes));
    // Stored blobs have fixed lengths: 16 bytes of options, 272 of free curve and 176 for the
    // family record; the next test shows a 12-byte options blob and a 271-byte curve being
    // ignored.
    EXPECT_EQ(bytes.size(), 16u);
    ASSERT_TRUE(s.GetProfileBinary(S, "FreeCurve", bytes));
    EXPECT_EQ(bytes.size(), 272u);
    // The record of the family in use is written even without an image.
    ASSERT_TRUE(s.GetProfileBinary(S, "ParamS55", bytes));
    EXPECT_EQ(bytes.size(), 176u);

    // A new document reads them back.
    CVelmoDoc doc;
    EXPECT_EQ(doc.Edit().Switch(SwitchId::Grid), 3);
    EXPECT_EQ(doc.Edit().Switch(SwitchId::MagnifierSize), 512);
    EXPECT_EQ(doc.Edit().Switch(SwitchId::UseHLS), 0);
    EXPECT_EQ(doc.Camera().Family(), 6);
    EXPECT_EQ(doc.Output().Options().format, 4);
    EXPECT_EQ(doc.Output().Options().jpegQuality, 60);
    EXPECT_EQ(doc.Edit().FreeCurve().channel[2].count, 3);
    // The point set holds the stored 16-bit values scaled to 0..1, so 20000 becomes 20000/65535.
    EXPECT_EQ(doc.Edit().FreeCurvePointSet().y[2][1], 20000.0f / 65535.0f);
}

TEST(Document, StoredValuesOutOfRangeKeepDefaults)
{
    test::ScopedSettings settings;
    auto& s = settings.store();
    // Each pass writes the bad family before constructing its document, because the previous
    // pass's document writes its own family back when destroyed; 8, 10 and -1 all fall back to 0,
    // while 6 is kept in the test above.
    for (int family : {8, 10, -1}) {
        s.WriteProfileInt(S, "WhiteBalanceTable", family);
        CVelmoDoc doc;
        EXPECT_EQ(doc.Camera().Family(), 0) << family;
    }
    // The other bad values are written only after the loop, once no document is left to overwrite
    // them on destruction; three ints are 12 bytes, not the 16 a document writes.
    const int twelve[3] = {4, 90, 1};
    s.WriteProfileBinary(S, "OutputOptions", twelve, sizeof twelve);
    s.WriteProfileInt(S, "MagnifierSize", 100000);
    s.WriteProfileInt(S, "CheckPrv", 7);
    s.WriteProfileInt(S, "UseLittleCMS", 9);
    // 271 bytes is one short of the 272 a free-curve record takes.
    std::vector<uint8_t> curve(271, 1);
    s.WriteProfileBinary(S, "FreeCurve", curve.data(), curve.size());
    CVelmoDoc doc;
    // Each bad value is dropped and its default kept: format 0, quality 85, magnifier 256,
    // CheckPrv 2, the GUI converting for the display, and an empty curve channel.
    EXPECT_EQ(doc.Output().Options().format, 0);
    EXPECT_EQ(doc.Output().Options().jpegQuality, 85);
    EXPECT_EQ(doc.Edit().Switch(SwitchId::MagnifierSize), 256);
    EXPECT_EQ(doc.Edit().Switch(SwitchId::CheckPrv), 2);
    EXPECT_EQ(doc.Colors().GetDisplayChoice(), DisplayChoice::GuiConverts);
    EXPECT_EQ(doc.Edit().FreeCurve().channel[0].count, 0);
}

TEST(Document, DeleteContentsFreesTheImageAndSavesTheRecord)
{
    test::ScopedSettings settings;
    test::RecordingHost host;
    CVelmoDoc doc(&host);
    // The log is subscribed before EditImage so that it records the Loaded the edit raises.
    const test::ImageEventLog log(doc);
    test::EditImage(doc, [&](RawImage& img) {
        img.mainImage.assign(30, 7);
        img.secondFrame.assign(30, 7);
        img.header.assign(4096, 1);
    });
    const uint8_t pixel[3] = {0, 0, 5}; // blue, green, red
    // A 1x1 image whose red value 5 lands in bin 2048 + 5, which counts 196608 for this single
    // pixel.
    doc.Previews().ComputePreviewHistogram(pixel, 1, 1, 0, 0, 0, 0);
    ASSERT_EQ(doc.Previews().Histogram()[2048 + 5], 196608);
    // Hue 12 marks the record that DeleteContents saves under Param.
    doc.Edit().SetField(ParamField::hue, 12);
    doc.DeleteContents();
    EXPECT_FALSE(doc.HasImage());
    EXPECT_TRUE(doc.Image().secondFrame.empty());
    EXPECT_TRUE(doc.Image().header.empty());
    EXPECT_EQ(doc.Previews().Histogram()[2048 + 5], 0);
    // Told Loaded, then SelectionHistogram and Closed.
    EXPECT_EQ(log.events, (std::vector<DocImageEvent>{DocImageEvent::Loaded, DocImageEvent::SelectionHistogram,
                                                       DocImageEvent::Closed}));
    DevParams stored;
    ASSERT_TRUE(settings.store().GetProfileBinaryExact(S, "Param", &stored, sizeof stored));
    EXPECT_EQ(stored.hue, 12);
    // The worker stays paused after the stop.
    EXPECT_EQ(doc.Previews().Worker().Paused(), 1);
    EXPECT_EQ(doc.Previews().Worker().Busy(), 0);
}

// The bits are the loader's (tests/raw/RawImageTest.cpp); the document
// answers from the header of its image.
TEST(Document, DetectExrModeFromTheHeader)
{
    test::ScopedSettings settings;
    CVelmoDoc doc;
    // Each case writes four characters at header offset 24 and a 32-bit word at offset 132 into an
    // otherwise zero 4096-byte header.
    struct Case {
        const char* kind;
        uint32_t at132;
        int result;
    } cases[] = {
        {"2001", 0, 1}, {"2002", 0, 0}, {"2201", 0, 1}, {"2201", 5, 1}, {"2203", 0, 0}, {"0100", 0, 1},
    };
    for (const auto& c : cases) {
        test::EditImage(doc, [&](RawImage& img) {
            img.header.assign(4096, 0);
            std::memcpy(img.header.data() + 24, c.kind, 4);
            std::memcpy(img.header.data() + 132, &c.at132, 4);
        });
        // "2201" gives 1 with either 0 or 5 at offset 132.
        EXPECT_EQ(doc.Camera().DetectExrMode(), c.result) << c.kind;
    }
    test::EditImage(doc, [&](RawImage& img) {
        img.header.clear();
    });
    // With no header at all the answer is 1.
    EXPECT_EQ(doc.Camera().DetectExrMode(), 1);
}

// One caption case; an empty scale asks for the document's current size mode, and current is what
// FormatOutputSize should report through its pointer.
struct SizeCase {
    std::optional<OutputScale> scale; // none: the current size
    // Modes 0, 1 and 2 are full, 9/16 and quarter size, as the empty-scale row (mode 1, 3072x2304)
    // and the quarter row (mode 2, current) show.
    int sizeMode;
    int bayer;
    int rotate;
    Rect crop; // in image pixels, display orientation
    // Styles 0 and 1 give the long caption, spaced or with a tab; style 2 gives only WxH, zero
    // padded to four digits as 0512x0384 shows.
    int style;
    const char* text;
    bool current;
};

TEST(FormatOutputSize, CaptionTable)
{
    test::ScopedSettings settings;
    CVelmoDoc doc;
    test::EditImage(doc, [&](RawImage& img) {
        img.imageWidth = 2048;
        img.imageHeight = 1536;
    });
    // For a 2048x1536 image without the bayer flag, full size is twice each way (4096x3072), 9/16
    // is three quarters each way, quarter equals the image and preview is 512x384; with bayer 1
    // full equals the image. Megapixels round to one decimal: 4096*3072 = 12.58M shows as 12.6M.
    const SizeCase cases[] = {
        {OutputScale::Full, 0, 0, 0, {}, 0, "Full size  (4096x3072:12.6M)", true},
        {OutputScale::Full, 0, 0, 0, {}, 1, "Full size\t (4096x3072:12.6M)", true},
        {OutputScale::NineSixteenths, 0, 0, 0, {}, 0, "9/16 size  (3072x2304: 7.1M)", false},
        {OutputScale::Quarter, 2, 0, 0, {}, 0, "Quater size  (2048x1536: 3.1M)", true},
        {OutputScale::Preview, 0, 1, 0, {}, 0, "Preview size  ( 512x 384: 0.2M)", false},
        {std::nullopt, 1, 0, 0, {}, 2, "3072x2304", true},
        {OutputScale::Full, 0, 1, 0, {}, 2, "2048x1536", true},
        {OutputScale::Full, 0, 0, 1, {}, 2, "3072x4096", true},
        // Half the picture each way.
        {OutputScale::Full, 0, 0, 0, {0, 0, 1024, 768}, 2, "2048x1536", true},
        // Turned: the crop is in the turned picture, 1536 wide and 2048 high.
        {OutputScale::Full, 0, 0, 1, {0, 0, 768, 1024}, 2, "1536x2048", true},
        {OutputScale::Quarter, 0, 0, 0, {100, 100, 2048, 1536}, 2, "1948x1436", false},
        {OutputScale::NineSixteenths, 0, 1, 0, {100, 100, 2048, 1536}, 2, "1461x1077", false},
        // The preview-size save writes the whole preview, crop or not.
        {OutputScale::Preview, 0, 0, 0, {100, 100, 600, 500}, 2, "0512x0384", false},
    };
    // A crop scales like the picture: at 9/16 with bayer 1, the crop from 100 to 2048 by 100 to
    // 1536 is 1948x1436 image pixels, and three quarters of that is 1461x1077.
    for (const auto& c : cases) {
        doc.Output().SetSizeMode(c.sizeMode);
        test::EditImage(doc, [&](RawImage& img) {
            img.bayerFlag = c.bayer;
        });
        doc.Edit().SetField(ParamField::rotate, c.rotate);
        // The units do not enter: the caption is the saved file's size.
        doc.Output().SetCrop(c.crop.IsNull() ? Rect{} : Rect{1, 1, 2, 2}, c.crop);
        // Starting from the opposite of the expected value shows that the call wrote the flag.
        bool current = !c.current;
        EXPECT_EQ(doc.Output().FormatOutputSize(c.scale, &current, c.style), c.text) << c.text;
        EXPECT_EQ(current, c.current) << c.text;
    }
    bool untouched = true;
    doc.Output().SetCrop({}, {});
    doc.Edit().SetField(ParamField::rotate, 0);
    // An out-of-range scale, 5, gives the image's own size and leaves the flag as it was.
    EXPECT_EQ(doc.Output().FormatOutputSize(OutputScale(5), &untouched, 2), "2048x1536");
    EXPECT_TRUE(untouched);
}

// Twenty documents in turn each start a worker, stop it and are emptied; the test passes if none
// hangs or crashes.
TEST(Document, ManyDocumentsStartAndStopTheirWorkers)
{
    test::ScopedSettings settings;
    for (int i = 0; i < 20; ++i) {
        CVelmoDoc doc;
        doc.StopWorker();
        doc.DeleteContents();
    }
}

} // namespace
} // namespace velmo
