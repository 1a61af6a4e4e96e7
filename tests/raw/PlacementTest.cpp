// Placement of the sensor rows for every model and layout: the files are
// written as the exact inverse of the placement rules (tests/support/
// PlacementOracle.h), so every placed value is predicted. Placement is
// checked directly here; tests/document/PlacementThroughOpenTest.cpp loads a
// selection of the files through the document.
#include "raw/Placement.h"
#include "raw/RafContainer.h"
#include "support/PlacementOracle.h"
#include "tests/raw/PlacementCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>

namespace velmo {
namespace {

using test::Case;
using test::CaseName;
using test::kCases;
using test::Small;

// Compares two frames of the loader's layout sample by sample and names the
// first few samples that differ.
::testing::AssertionResult SameFrame(const char* what, const std::vector<uint16_t>& actual,
                                     const std::vector<uint16_t>& expected, int width)
{
    // Sizes are compared first so the sample loop below never reads past the shorter vector; a
    // size mismatch reports only the two counts.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << what << ": " << actual.size() << " samples, expected " << expected.size();
    // wrong counts every differing sample, while first keeps the text of only the first five, so a
    // frame that is wrong everywhere still gives a short message with the full count.
    size_t wrong = 0;
    std::ostringstream first;
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i]) {
            if (wrong++ < 5) {
                // Samples are stored three per pixel, so sample i is pixel i / 3 and channel i %
                // 3; with width 4, sample 29 is pixel 9, which is row 2, column 1, channel 2.
                const size_t pixel = i / 3;
                first << "\n  (row " << pixel / size_t(width) << ", column " << pixel % size_t(width) << ", channel "
                      << i % 3 << "): " << actual[i] << ", expected " << expected[i];
            }
        }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": " << wrong << " samples differ" << first.str();
}

// Each entry of kCases becomes one instance of this test, and GetParam returns that Case.
class Placement : public ::testing::TestWithParam<Case> {};

TEST_P(Placement, PlacesEveryValue)
{
    const test::PlacementCase& c = GetParam().file;
    // BuildPlacementFile returns the file bytes together with the prediction of every placed
    // value, so no expectation below is written by hand.
    const test::PlacementFile built = test::BuildPlacementFile(c);
    const test::PlacementPrediction& x = built.expected;
    // Every later check dereferences the predicted model, so a case whose model is unknown stops
    // here.
    ASSERT_NE(x.model, nullptr);

    CBufferedFile file;
    ASSERT_TRUE(file.OpenMemory(built.bytes.data(), built.bytes.size()));
    RafContainer raf;
    // The 8-bit dump has no container to read: its size must be exact, the file is positioned at
    // byte 2080, and placement is later given a null container.
    if (c.bay) {
        ASSERT_EQ(built.bytes.size(), 3217760u);
        ASSERT_TRUE(file.Seek(2080));
    } else {
        // ReadRafContainer must succeed before OpenRawData, which leaves the file reading the
        // first frame's raw bytes; for compressed files these come from memory, as
        // RafContainerTest checks.
        RafWhiteBalancePresets presets;
        const RafStatus header = ReadRafContainer(file, raf, presets);
        ASSERT_TRUE(header.Ok()) << header.detail;
        const RafStatus data = OpenRawData(file, raf);
        ASSERT_TRUE(data.Ok()) << data.detail;
        // What the loader derives from the container agrees with the file.
        EXPECT_EQ(raf.model, x.model);
        EXPECT_EQ(raf.compressed, c.compressed);
        // RawHeight derives the row count from the container's data length, so this ties the
        // oracle's rawHeight to what the loader computes from the same file.
        EXPECT_EQ(x.model->RawHeight(raf.cfaDataLength), x.input.rawHeight);
        // Double-width rows are expected exactly when the container announces paired rows on a
        // SuperCcd layout; paired rows on any other layout must leave doubleWidth false.
        EXPECT_EQ(raf.pairedRows && x.model->layout == SensorLayout::SuperCcd, x.input.doubleWidth);
        EXPECT_EQ(raf.Frames(), x.input.frames);
        EXPECT_EQ(RafHeaderHasNoSecondFrame(raf), x.exrBits == 3);
        // Every frame is in the file, except where the case cuts it.
        const FrameDataCheck frames = CheckFrameData(raf, x.input);
        EXPECT_EQ(frames.status, c.keepSamples ? FrameDataStatus::Short : FrameDataStatus::Complete)
            << frames.detail;
    }

    PlacedFrames placed;
    // Placement reads from the file's current position: where OpenRawData left it for container
    // files, or at the seek for the dump.
    const RafStatus status = PlaceRawData(file, c.bay ? nullptr : &raf, x.input, placed, NoProgress());
    ASSERT_TRUE(status.Ok()) << status.detail;
    EXPECT_EQ(placed.width, x.width);
    EXPECT_EQ(placed.height, x.height);
    // Both frames are compared even when empty, so a case with no second frame requires
    // placed.second to stay empty too.
    EXPECT_TRUE(SameFrame("main image", placed.main, x.main, x.width));
    EXPECT_TRUE(SameFrame("second frame", placed.second, x.second, x.width));
    EXPECT_EQ(placed.maxGreen, x.maxGreen);
    EXPECT_EQ(placed.minMain, x.minMain);
    // minSecond is checked only when a second frame is predicted; without one the prediction gives
    // it no value.
    if (!x.second.empty()) {
        EXPECT_EQ(placed.minSecond, x.minSecond);
    }
}


// CaseName names each instance after its case, so a failure shows the layout rather than an index.
INSTANTIATE_TEST_SUITE_P(EveryLayout, Placement, ::testing::ValuesIn(kCases), CaseName);

// Every frame the header announces is checked against the file and its
// directory: a later frame that is not there at all, lies outside the file or
// is given less than a frame is missing; one the file ends inside is short.
TEST(FrameData, AnnouncedFramesAreCheckedAgainstTheFile)
{
    // cutAfter(extra) builds a patch that ends the file extra bytes past the end of the first
    // frame's data; min leaves a file that is already shorter unchanged. cutAfter(0) keeps nothing
    // after dataOffset + dataLength.
    auto cutAfter = [](uint64_t extra) {
        return [extra](std::vector<uint8_t>& b, const test::RafLayout& at) {
            b.resize(std::min<size_t>(b.size(), at.dataOffset + at.dataLength + extra));
        };
    };
    struct FrameCase {
        const char* name;
        test::PlacementCase file;
        std::function<void(test::RafFileSpec&)> edit;
        FrameDataStatus status;
    };
    // Builds a single case whose name is its model string, with the given EXR mode digit.
    auto file = [](const char* model, int rawRows, bool compressed, char digit = '1') {
        test::PlacementCase c = Small(model, model, rawRows, compressed).file;
        c.exrModeDigit = digit;
        return c;
    };
    // This variant does not store its second frame, so a file cut after the first frame still
    // holds every stored frame.
    test::PlacementCase derived = file("FinePix S5Pro", 0, false);
    derived.storeSecondFrame = false;
    const FrameCase cases[] = {
        {"S5Pro complete", file("FinePix S5Pro", 0, false), nullptr, FrameDataStatus::Complete},
        {"S5Pro ending after its first frame", file("FinePix S5Pro", 0, false),
         [&](test::RafFileSpec& s) { s.faults.patch = cutAfter(0); }, FrameDataStatus::Missing},
        {"S5Pro ending one row into its second frame", file("FinePix S5Pro", 0, false),
         [&](test::RafFileSpec& s) { s.faults.patch = cutAfter(4 * 2176); }, FrameDataStatus::Short},
        // The two bottom rows of the last frame are never read.
        {"S5Pro without its last two rows", file("FinePix S5Pro", 0, false),
         [](test::RafFileSpec& s) {
             // Rows here are 4 * 2176 bytes. Cutting two of them still gives Complete because
             // those rows are never read, while cutting three reaches data that is read and gives
             // Short.
             s.faults.patch = [](std::vector<uint8_t>& b, const test::RafLayout&) { b.resize(b.size() - 2 * 4 * 2176); };
         },
         FrameDataStatus::Complete},
        {"S5Pro without its last three rows", file("FinePix S5Pro", 0, false),
         [](test::RafFileSpec& s) {
             s.faults.patch = [](std::vector<uint8_t>& b, const test::RafLayout&) { b.resize(b.size() - 3 * 4 * 2176); };
         },
         FrameDataStatus::Short},
        {"S5Pro second-frame length 0xFFFF", file("FinePix S5Pro", 0, false),
         [](test::RafFileSpec& s) { s.faults.directory[0x84] = 0xFFFF; }, FrameDataStatus::Missing},
        {"S5Pro second frame placed past the end", file("FinePix S5Pro", 0, false),
         [](test::RafFileSpec& s) { s.faults.directory[0x80] = 0x7FFFFFF0; }, FrameDataStatus::Missing},
        {"S5Pro derived second frame, file ending after the first", derived,
         [&](test::RafFileSpec& s) { s.faults.patch = cutAfter(0); }, FrameDataStatus::Complete},
        {"S20Pro interleaved, ending at the data length", file("FinePix S20Pro", 16, false),
         [&](test::RafFileSpec& s) { s.faults.patch = cutAfter(0); }, FrameDataStatus::Missing},
        {"S200EXR DR shot ending after its first frame", file("FinePix S200EXR", 18, false, '2'),
         [&](test::RafFileSpec& s) { s.faults.patch = cutAfter(0); }, FrameDataStatus::Missing},
        {"S200EXR SN shot ending inside its second frame", file("FinePix S200EXR", 18, false, '3'),
         [&](test::RafFileSpec& s) { s.faults.patch = cutAfter(2 * 2880 * 4); }, FrameDataStatus::Short},
        {"S20Pro compressed, no second block", file("FinePix S20Pro", 16, true),
         [](test::RafFileSpec& s) { s.faults.directory[0x84] = 0; }, FrameDataStatus::Missing},
        {"S20Pro compressed, second block cut", file("FinePix S20Pro", 16, true),
         [](test::RafFileSpec& s) {
             s.faults.patch = [](std::vector<uint8_t>& b, const test::RafLayout& at) {
                 // Cutting the compressed second block in half counts as Missing, whereas a plain
                 // second frame that the file ends inside counts as Short.
                 b.resize(at.secondOffset + at.secondLength / 2);
             };
         },
         FrameDataStatus::Missing},
        {"S5600 one frame, nothing after it", file("FinePix S5600", 20, false),
         [&](test::RafFileSpec& s) { s.faults.patch = cutAfter(0); }, FrameDataStatus::Complete},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::PlacementPrediction x;
        // PlacementRecipe fills x with the prediction and returns the file spec, so edit can
        // damage the spec before BuildRaf writes the bytes.
        test::RafFileSpec recipe = test::PlacementRecipe(c.file, x);
        if (c.edit)
            c.edit(recipe);
        const std::vector<uint8_t> bytes = test::BuildRaf(recipe);
        CBufferedFile f;
        ASSERT_TRUE(f.OpenMemory(bytes.data(), bytes.size()));
        RafContainer raf;
        RafWhiteBalancePresets presets;
        ASSERT_TRUE(ReadRafContainer(f, raf, presets).Ok());
        ASSERT_TRUE(OpenRawData(f, raf).Ok());
        // The check is given the predicted input, the same frame layout that placement would be
        // given.
        const FrameDataCheck check = CheckFrameData(raf, x.input);
        EXPECT_EQ(check.status, c.status) << check.detail;
        // Both the detail and the message are empty exactly when the file is complete; any other
        // message must contain the path that was passed in.
        EXPECT_EQ(check.detail.empty(), c.status == FrameDataStatus::Complete) << check.detail;
        const std::string message = FrameDataMessage(check, "/photos/DSCF0001.RAF");
        EXPECT_EQ(message.empty(), c.status == FrameDataStatus::Complete);
        if (!message.empty()) {
            EXPECT_NE(message.find("/photos/DSCF0001.RAF"), std::string::npos) << message;
        }
    }
}


} // namespace
} // namespace velmo
