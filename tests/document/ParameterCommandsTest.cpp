// The document's parameter commands without a GUI: what each changes in the
// record, the switches and the output settings, and which refresh of the
// host follows. The command routing itself is tested through the main window
// (tests/app/DocCommandsTest.cpp).
#include "develop/colour/ColorManagement.h"
#include "develop/preview/FullPreviewBitmap.h"
#include "document/CommandRules.h"
#include "document/VelmoDoc.h"
#include "params/FreeCurveStore.h"
#include "support/RafBuilder.h"
#include "support/TestEnv.h"
#include "tests/develop/PreviewTestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Records the host calls the parameter commands make (the refreshes reach
// the palettes through the edit state: test::EditLog).
class CommandHost : public test::RecordingHost {
public:
    // Keeps only the last status text; the honeycomb test reads it after each toggle.
    void SetStatusText(const std::string& text) override { status = text; }

    std::string status;
};

// Each test gets its own settings store, a recorder for message boxes and a host that counts
// layouts; the free-curve test writes into the store before the document exists.
class ParameterCommands : public ::testing::Test {
protected:
    test::ScopedSettings settings;
    test::RecordingMessages messages;
    CommandHost host;
};

TEST(WhiteBalanceCommands, EachItemSelectsThePresetOfItsName)
{
    // With the RAF presets the items are the presets; without, the family
    // tables' order applies.
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(WhiteBalanceForCommand(i, true), i);
    // Entry i is the preset expected for item i when the RAF presets are off.
    const int oldOrder[13] = {8, 0, 1, 2, 3, 4, 5, 10, 11, 12, 6, 7, 9};
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(WhiteBalanceForCommand(i, false), oldOrder[i]) << i;
    // "&1:daylight" 0, "&0:as shot" 8, "&c:color temperature" the temperature preset.
    EXPECT_EQ(WhiteBalanceForCommand(1, false), 0);
    EXPECT_EQ(WhiteBalanceForCommand(0, false), 8);
    EXPECT_EQ(WhiteBalanceForCommand(12, false), TemperaturePreset(false));
    EXPECT_EQ(WhiteBalanceForCommand(12, true), TemperaturePreset(true));
    // Ids without items read no table.
    for (int i : {-1, 13, 19})
        EXPECT_EQ(WhiteBalanceForCommand(i, false), -1);
}

TEST_F(ParameterCommands, RotationFromTheTurnsAndFromTheExifOrientation)
{
    // orientation is the EXIF value in the record, rotation the requested turn, rotate the
    // record's value after it: from EXIF, 8 gives 2, 6 gives 1, 3 and 0 give 0.
    struct Case {
        int orientation;
        Rotation rotation;
        int rotate; // after
    } cases[] = {
        {0, Rotation::Right, 1},    {0, Rotation::Left, 2},     {0, Rotation::None, 0},
        {8, Rotation::FromExif, 2}, {6, Rotation::FromExif, 1}, {3, Rotation::FromExif, 0},
        {0, Rotation::FromExif, 0},
    };
    for (const Case& c : cases) {
        CVelmoDoc doc(&host);
        doc.Edit().ModifyParams([&](DevParams& p) {
            p.exifOrientation = c.orientation;
            // Starting from a value other than the expected one forces each SetRotation to change
            // the record, so each case must lay out exactly once.
            p.rotate = c.rotate == 0 ? 1 : 0; // always a change
        });
        // Cleared after ModifyParams so only SetRotation's layout is counted.
        host.layouts = 0;
        const test::ImageEventLog images(doc);
        doc.Commands().SetRotation(c.rotation);
        EXPECT_EQ(doc.Edit().Params().rotate, c.rotate) << int(c.rotation) << " " << c.orientation;
        EXPECT_EQ(host.layouts, 1);
        // The preview is developed again, turned.
        EXPECT_EQ(images.Count(DocImageEvent::PreviewDeveloped), 1);
        // A turn swaps the preview's sides, so its width becomes the preview height.
        EXPECT_EQ(doc.Previews().Width(), c.rotate != 0 ? CVelmoDoc::kPreviewHeight : CVelmoDoc::kPreviewWidth);
    }

    // No change: nothing is laid out again; values beyond the turns do nothing.
    CVelmoDoc doc(&host);
    // Sets rotate to 1 first, so the loop below runs against a known value.
    doc.Commands().SetRotation(Rotation::Right);
    host.layouts = 0;
    for (int value : {1, 3, 8, -2})
        doc.Commands().SetRotation(Rotation(value));
    // rotate still 1 and no layout: none of these values changed the record.
    EXPECT_EQ(doc.Edit().Params().rotate, 1);
    EXPECT_EQ(host.layouts, 0);
}

TEST_F(ParameterCommands, OutputSizeKeepsTheBayerBitAndDropsTheCachedImage)
{
    test::WorkerHost workerHost;
    CVelmoDoc doc(&workerHost);
    test::PrepareSyntheticDocument(doc, 256, 192);
    // Every mode expected below (9, 11, 8) has the bit of value 8 set, which this flag must keep
    // across size changes.
    test::EditImage(doc, [](RawImage& img) { img.bayerFlag = 1; });
    // The worker must run, or returning to full size below would never rebuild the full preview.
    doc.ResumeWorker();
    doc.Commands().OnOutputSize(OutputScale::NineSixteenths);
    EXPECT_EQ(doc.Output().Options().sizeMode, 9);
    doc.Commands().OnOutputSize(OutputScale::Preview);
    EXPECT_EQ(doc.Output().Options().sizeMode, 11);
    // Any size other than full drops the cached full preview.
    EXPECT_EQ(doc.Previews().FullPreview(), nullptr);
    // Values beyond the four sizes change nothing.
    doc.Commands().OnOutputSize(OutputScale(4));
    doc.Commands().OnOutputSize(OutputScale(-1));
    EXPECT_EQ(doc.Output().Options().sizeMode, 11);
    // Back to full size: the worker builds the full preview again.
    doc.Commands().OnOutputSize(OutputScale::Full);
    EXPECT_EQ(doc.Output().Options().sizeMode, 8);
    // First the ready notification, then idle, so the full preview is published before it is
    // checked.
    ASSERT_TRUE(workerHost.WaitForReady(1));
    ASSERT_TRUE(test::WaitForWorkerIdle(doc));
    EXPECT_NE(doc.Previews().FullPreview(), nullptr);
}

TEST_F(ParameterCommands, StoppingTheWorkerIsBounded)
{
    test::WorkerHost workerHost;
    CVelmoDoc doc(&workerHost);
    test::PrepareSyntheticDocument(doc, 256, 192);
    // A build that ignores the stop request until released.
    std::atomic<bool> release{false};
    std::atomic<int> entered{0};
    // Holds the worker inside its first progress report of that build until released, or for 30 s
    // at most, so the build cannot see the stop request.
    workerHost.SetProgressHook([&](int percent, const std::string& label) {
        if (percent != 0 || label != "Make preview1")
            return;
        ++entered;
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!release.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(200us);
    });
    doc.ResumeWorker();
    const auto wait = std::chrono::steady_clock::now() + 30s;
    // The stop below only means something once the worker is inside the hook.
    while (entered.load() == 0 && std::chrono::steady_clock::now() < wait)
        std::this_thread::sleep_for(200us);
    ASSERT_EQ(entered.load(), 1);

    const auto start = std::chrono::steady_clock::now();
    // The stuck build makes the 50 ms stop fail; 147 shows the call returned in bounded time
    // rather than waiting for the build.
    EXPECT_FALSE(doc.StopWorker(50ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // The late build cannot publish once it is dropped.
    doc.Previews().DropFullPreview();
    release = true;
    // Once released, the build ends and the worker stops; 152 and 153 show that it published no
    // preview and signalled no readiness.
    EXPECT_TRUE(doc.StopWorker(30s));
    EXPECT_EQ(doc.Previews().FullPreview(), nullptr);
    EXPECT_EQ(workerHost.Ready(), 0);
    // Cleared so the hook cannot run after release and entered go out of scope.
    workerHost.SetProgressHook(nullptr);
}

TEST_F(ParameterCommands, SharpnessPresets)
{
    CVelmoDoc doc(&host);
    doc.Edit().ModifyParams([](DevParams& p) {
        p.soften = 7;
        p.harden = 9;
    });
    struct Case {
        int sharpness, soften, harden;
    } cases[] = {{0, 0, 20}, {1, 0, 5}, {2, 20, 0}, {3, 7, 9}, {4, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        doc.Edit().SetField(ParamField::sharpness, c.sharpness);
        // -5 shows both outputs are written in every case, the zero cases included.
        int soften = -5, harden = -5;
        doc.Commands().GetSharpnessPreset(&soften, &harden);
        EXPECT_EQ(soften, c.soften) << c.sharpness;
        EXPECT_EQ(harden, c.harden) << c.sharpness;
    }
    EXPECT_TRUE(doc.Commands().SetSharpnessPreset(2));
    EXPECT_EQ(doc.Edit().Params().sharpness, 2);
    // 4 is refused and leaves the record at 2.
    EXPECT_FALSE(doc.Commands().SetSharpnessPreset(4));
    EXPECT_EQ(doc.Edit().Params().sharpness, 2);
}

TEST_F(ParameterCommands, NeutralResetLeavesTemperatureTypeAndFeatures)
{
    CVelmoDoc doc(&host);
    test::EditLog log(doc.Edit());
    doc.Edit().ModifyParams([](DevParams& p) {
        p.whiteBalance = 3;
        p.gamma = 2.2f;
        p.contrast = 4;
        p.brightness = -3;
        p.hue = 12;
        p.mixSR = 40;
        p.saturation = 130;
        p.sharpness = 0;
        p.wbTempt = 4300;
        p.typeSR = 2;
    });
    doc.Edit().SetFeature(FeatureKind::LensCorrection, true);
    doc.Edit().SetFeature(FeatureKind::FreeCurve, true);
    // Expected is the record with only the reset fields changed; memcmp then requires every other
    // byte, wbTempt 4300 and typeSR 2 among them, to stay as set.
    DevParams expected = doc.Edit().Params();
    expected.whiteBalance = -1;
    expected.gamma = 1.0f;
    expected.contrast = expected.brightness = expected.hue = expected.mixSR = 0;
    expected.saturation = 100;
    expected.sharpness = 1;

    doc.Commands().NeutralReset();
    EXPECT_EQ(std::memcmp(&doc.Edit().Params(), &expected, sizeof expected), 0);
    EXPECT_TRUE(doc.Edit().FeatureOn(FeatureKind::LensCorrection));
    EXPECT_TRUE(doc.Edit().FeatureOn(FeatureKind::FreeCurve));
    // Selective colours were never turned on, so the reset turns no feature on either.
    EXPECT_FALSE(doc.Edit().FeatureOn(FeatureKind::SelectiveColors));
    EXPECT_EQ(log.Refreshes(), 1);
}

TEST_F(ParameterCommands, FramesSwapWithTheirMapsOnlyWhenASecondFrameExists)
{
    CVelmoDoc doc(&host);
    test::EditLog log(doc.Edit());
    // Without an image there is nothing to swap and the call fails.
    EXPECT_FALSE(doc.Commands().SwapFrames());
    test::PrepareSyntheticDocument(doc, 64, 48, true);
    test::EditImage(doc, [](RawImage& img) {
        img.mainImage = {1, 2, 3};
        img.secondFrame = {4, 5, 6};
        // Filling map 2 with 7 makes the swap visible in previewMap1 below.
        img.previewMap2.assign(img.previewMap2.size(), 7);
    });
    const std::vector<uint16_t> map1 = doc.Image().previewMap1;
    const std::vector<uint16_t> full1 = doc.Image().fullMap1;
    const std::vector<uint16_t> full2 = doc.Image().fullMap2;
    // Cleared so the single refresh expected is the swap's own.
    log.changes.clear();
    EXPECT_TRUE(doc.Commands().SwapFrames());
    // The frames, the preview maps and the full maps all trade places.
    EXPECT_EQ(doc.Image().mainImage, (std::vector<uint16_t>{4, 5, 6}));
    EXPECT_EQ(doc.Image().secondFrame, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(doc.Image().previewMap2, map1);
    EXPECT_EQ(doc.Image().previewMap1, std::vector<uint16_t>(map1.size(), 7));
    EXPECT_EQ(doc.Image().fullMap1, full2);
    EXPECT_EQ(doc.Image().fullMap2, full1);
    EXPECT_EQ(log.Refreshes(), 1);
}

TEST_F(ParameterCommands, HoneycombNeedsAnImageAndSaysItsState)
{
    CVelmoDoc doc(&host);
    const int before = doc.Edit().Params().honeycomb;
    // Without an image the toggle neither changes the record nor sets a status.
    doc.Commands().ToggleHoneycomb();
    EXPECT_EQ(doc.Edit().Params().honeycomb, before);
    EXPECT_EQ(host.status, "");

    test::PrepareSyntheticDocument(doc, 64, 48);
    doc.Edit().SetField(ParamField::honeycomb, 1);
    doc.Commands().ToggleHoneycomb();
    EXPECT_EQ(doc.Edit().Params().honeycomb, 0);
    EXPECT_EQ(host.status, "HoneyCum:off");
    doc.Commands().ToggleHoneycomb();
    EXPECT_EQ(host.status, "HoneyCum:On");
}

TEST_F(ParameterCommands, OldWhiteBalanceResetsToTheDefaultsOfTheNewMode)
{
    CVelmoDoc doc(&host);
    test::EditLog log(doc.Edit());
    ASSERT_TRUE(doc.Edit().UseRafWB());
    doc.Edit().SetField(ParamField::contrast, 3);
    // Layouts taken after the contrast edit, so only the switch's layout is counted.
    const int layouts = host.layouts;
    log.changes.clear();
    doc.Commands().ToggleUseRafWB();
    EXPECT_FALSE(doc.Edit().UseRafWB());
    // The palettes are told of the switch (they fill their lists again),
    // the frame lays itself out for the defaults' turn.
    ASSERT_FALSE(log.changes.empty());
    EXPECT_EQ(log.changes.front().target, EditTarget::Switch);
    EXPECT_EQ(log.changes.front().switchId, SwitchId::UseRafWB);
    EXPECT_EQ(host.layouts, layouts + 1);
    EXPECT_EQ(log.Refreshes(), 1);
    // The defaults for the camera's family with UseRafWB off; contrast 3 must have been replaced
    // by them.
    const DevParams defaults = DefaultParameters(doc.Camera().Family(), false, doc.Edit().Params());
    EXPECT_EQ(doc.Edit().Params().contrast, defaults.contrast);
    EXPECT_EQ(doc.Edit().Params().saturation, defaults.saturation);
    doc.Commands().ToggleUseRafWB();
    EXPECT_TRUE(doc.Edit().UseRafWB());

    // Each of these toggles flips its switch; the expectations fix the results at 0 and 1.
    doc.Commands().ToggleUseHLS();
    EXPECT_EQ(doc.Edit().Switch(SwitchId::UseHLS), 0);
    doc.Commands().ToggleUseOldNR();
    EXPECT_EQ(doc.Edit().Switch(SwitchId::UseOldNR), 1);
}

TEST_F(ParameterCommands, OutputColourSpaceRetagsOrRedevelops)
{
    test::TempDir dir;
    const std::string path = dir.File("space.RAF");
    ASSERT_TRUE(test::WriteRaf(path, test::RafFileSpec{}));
    CVelmoDoc doc(&host);
    test::EditLog log(doc.Edit());
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // The magnifier is rendered first so there is a picture for the colour-space change to retag.
    doc.Magnifier().SetCentre(256, 192);
    doc.Magnifier().Update();
    ASSERT_NE(doc.Magnifier().Image(), nullptr);

    // The GUI converts: the pictures keep their pixels and take the profile.
    log.changes.clear();
    const test::ImageEventLog images(doc);
    // Pixels copied before the change, to show the retag keeps them.
    const std::vector<uint8_t> pixels = doc.Magnifier().Image()->bgr;
    EXPECT_TRUE(doc.Commands().SetOutputColorSpace(1));
    EXPECT_EQ(doc.Edit().Params().ICC, 1);
    EXPECT_EQ(doc.Previews().Icc(), 1);
    // The scaled full preview follows once the worker has built one.
    std::vector<DocImageEvent> told = images.events;
    // Removed because that event depends on whether the worker has finished a full preview yet.
    std::erase(told, DocImageEvent::FullPreviewScaled);
    EXPECT_EQ(told, (std::vector<DocImageEvent>{DocImageEvent::PreviewReprofiled, DocImageEvent::MagnifierRendered}));
    EXPECT_EQ(doc.Magnifier().Image()->bgr, pixels);
    EXPECT_EQ(*doc.Magnifier().Image()->profile, *doc.Colors().ProfileForDisplay(1));
    // A retag alone refreshes no palette.
    EXPECT_EQ(log.Refreshes(), 0);

    // LittleCMS converts: everything is developed again.
    ASSERT_TRUE(doc.Colors().SetDisplayChoice(DisplayChoice::Srgb));
    EXPECT_TRUE(doc.Commands().SetOutputColorSpace(3));
    EXPECT_EQ(log.Refreshes(), 1);

    // Slots beyond the table are refused.
    for (int icc : {5, 9, -1})
        EXPECT_FALSE(doc.Commands().SetOutputColorSpace(icc));
    // The refused slots left the record at the last accepted slot, 3.
    EXPECT_EQ(doc.Edit().Params().ICC, 3);
}

TEST_F(ParameterCommands, MagnifierSizeTakesOnlyItsTwoSizes)
{
    CVelmoDoc doc(&host);
    // The magnifier palette follows the switch.
    std::vector<int> sizes;
    // Records the switch's value each time a MagnifierSize change is announced.
    const EditSubscription listener = doc.Edit().Subscribe([&](const EditChange& change) {
        if (change.target == EditTarget::Switch && change.switchId == SwitchId::MagnifierSize)
            sizes.push_back(doc.Edit().Switch(SwitchId::MagnifierSize));
    });
    EXPECT_TRUE(doc.Magnifier().SetSize(512));
    EXPECT_FALSE(doc.Magnifier().SetSize(300));
    EXPECT_EQ(doc.Edit().Switch(SwitchId::MagnifierSize), 512);
    // Only the accepted size was announced; the refused 300 sent no change.
    EXPECT_EQ(sizes, std::vector<int>{512});
}

TEST_F(ParameterCommands, ClosingAnImageDropsItsExifAndALoadNamesTheLens)
{
    test::TempDir dir;
    const std::string path = dir.File("lens.RAF");
    ASSERT_TRUE(test::WriteRaf(path, test::RafFileSpec{}));
    CVelmoDoc doc(&host);
    const test::ImageEventLog log(doc);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // Opening announces the lens once, with the model and focal length taken from the built file.
    EXPECT_EQ(log.Count(DocImageEvent::LensInfoChanged), 1);
    EXPECT_EQ(doc.Camera().Lens().modelName, "FinePix S5600");
    EXPECT_FLOAT_EQ(doc.Camera().Lens().focalLength, 70.0f);
    EXPECT_FALSE(doc.Image().exifLines.empty());
    EXPECT_FALSE(doc.Image().exifIndex.tags.empty());

    // Closing clears both the EXIF lines and their tag index.
    doc.DeleteContents();
    EXPECT_TRUE(doc.Image().exifLines.empty());
    EXPECT_TRUE(doc.Image().exifIndex.tags.empty());
}

TEST_F(ParameterCommands, StoredFreeCurveIsDevelopedFromTheStart)
{
    // Every channel starts as identity; channel 0 then gets three points, the middle one moved off
    // the diagonal (20000 to 40000).
    FreeCurveStore curve{};
    for (FreeCurveRecord& c : curve.channel)
        c = IdentityFreeCurveRecord();
    curve.channel[0].count = 3;
    curve.channel[0].points[1] = {20000, 40000};
    curve.channel[0].points[2] = {65535, 65535};
    // Written into the settings store before the document is built, so the document must read it
    // at construction.
    settings.store().WriteProfileBinary(kSettingsSection, "FreeCurve", &curve, sizeof curve);

    CVelmoDoc doc(&host);
    doc.Edit().SetFeature(FeatureKind::FreeCurve, true);
    // The development context must carry that stored curve, not an identity one.
    const DevelopContext ctx = doc.PrepareDevelopment();
    ASSERT_TRUE(ctx.freeCurveOn);
    ASSERT_NE(ctx.freeCurve, nullptr);
    EXPECT_FALSE(ctx.freeCurve->IsIdentity());
}

} // namespace
} // namespace velmo
