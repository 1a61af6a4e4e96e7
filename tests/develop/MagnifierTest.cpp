/*
 * Tests the document's magnifier by setting a centre and a size, calling Update and comparing the
 * shown BGR square with a rectangle developed directly through DevelopFull. Where the square
 * leaves the picture, the comparison is with a diagonal grey pattern instead. The fixture mixes
 * gtest with test::MagnifierDoc, whose host counts each MagnifierRendered event in bitmaps and
 * keeps the last image pointer, so tests can check that exactly one bitmap follows an Update. The
 * cases cover size modes, picture edges, the preview-size mode that cuts the 16-bit preview copy,
 * rotation, histogram and fringe sums, KeepInside, an aborted development, display colour choices
 * and a document without an image.
 */
#include "MagnifierTestEnv.h"
#include "develop/colour/ColorManagement.h"
#include "develop/context/DevelopContext.h"
#include "develop/passes/RegionPasses.h"
#include "develop/preview/Magnifier.h"

#include <gtest/gtest.h>

#include <numeric>

#include <cstdlib>
#include <string>

namespace velmo {
namespace {

// Answers every progress report with 1; the abort test passes it to Update and expects
// DevelopStatus::Aborted, with all earlier results left in place.
class StopAt final : public IProgress {
public:
    int Report(int, const char*) override { return 1; }
};

// Three bytes per pixel, so column c starts c * 3 bytes into the row that Row(r) returns.
const uint8_t* Px(const DisplayImage& image, int c, int r) { return image.Row(r) + size_t(c) * 3; }

// Expected grey for shown cells outside the picture, the same in all three bytes: 0 on every
// diagonal where c + r is a multiple of 8, 0x7F elsewhere; e.g. (3, 5) gives 0 and (255, 255)
// gives 0x7F because 510 % 8 is 6.
uint8_t PatternByte(int c, int r) { return (c + r) % 8 == 0 ? 0 : 0x7F; }

// The rectangle developed directly with the document's own context.
RgbPlane Direct(CVelmoDoc& doc, int x, int y, int n)
{
    RgbPlane plane;
    NullProgress quiet;
    // EXPECT rather than ASSERT, so a failed development still returns its plane and the callers'
    // own checks report the difference.
    EXPECT_EQ(doc.DevelopFull(x, y, n, n, plane, &quiet), DevelopStatus::Ok);
    return plane;
}

// Counts pixels of the shown image whose bytes differ from the high bytes of
// plane at (c + dx, r + dy), inside the columns [c0, c1) and rows [r0, r1).
int Mismatches(const DisplayImage& image, const RgbPlane& plane, int c0, int c1, int r0, int r1)
{
    int bad = 0;
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            const uint8_t* m = Px(image, c, r);
            const uint16_t* p = plane.Pixel(c, r);
            // The shown image is BGR while the plane is 16-bit RGB, so m[2] pairs with p[0]; only
            // the high byte is compared, e.g. 0x1234 must show as 0x12. Both are addressed at the
            // same (c, r).
            if (m[2] != p[0] >> 8 || m[1] != p[1] >> 8 || m[0] != p[2] >> 8)
                ++bad;
        }
    return bad;
}

class Magnifier : public ::testing::Test, protected test::MagnifierDoc {
protected:
    const DisplayImage& Shown()
    {
        // A missing image is reported without ending the test; the static empty image keeps the
        // returned reference valid, so the callers' ASSERTs on width fail instead of dereferencing
        // null.
        EXPECT_NE(doc.Magnifier().Image(), nullptr);
        static const DisplayImage empty;
        return doc.Magnifier().Image() ? *doc.Magnifier().Image() : empty;
    }
};

TEST_F(Magnifier, SquareSizeAndPlaceByMode)
{
    // half is the distance from the centre to the square's image origin and side is the developed
    // square's side, both in image pixels; m is the shown size. Modes 2 and 8 map one to one, so
    // half is m / 2.
    struct Case {
        int mode, m, half, side;
        bool bayer;
    } cases[] = {
        {0, 256, 64, 128, false},  // developed 128 x 128, shown doubled
        {1, 256, 85, 171, false},  // 170 x 1.5 = 255 < 256: one more
        {2, 256, 128, 256, false},
        {8, 256, 128, 256, true},
        {9, 256, 170, 342, true},  // 341 x 0.75 = 255 < 256: one more
        {10, 256, 256, 512, true},
        {0, 512, 128, 256, false},
        {1, 512, 170, 342, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " size " + std::to_string(c.m));
        // The picture is rebuilt for each case because the Bayer flag differs between cases.
        Image(1024, 768, c.bayer);
        doc.Output().SetSizeMode(c.mode);
        doc.Edit().SetSwitch(SwitchId::MagnifierSize, c.m);
        // The centre is set one axis at a time, each call passing the other axis's current value.
        // Preview (256, 192) on this 1024 x 768 image is image (512, 384), hence the expected
        // origins of 512 - half and 384 - half.
        doc.Magnifier().SetCentre(256, doc.Magnifier().Y());
        doc.Magnifier().SetCentre(doc.Magnifier().X(), 192);
        const int before = host.bitmaps;
        doc.Magnifier().Update();
        // Each Update must raise exactly one rendered event.
        ASSERT_EQ(host.bitmaps, before + 1);
        const DisplayImage& shown = Shown();
        ASSERT_EQ(shown.width, c.m);
        ASSERT_EQ(shown.height, c.m);
        EXPECT_EQ(shown.stride, c.m * 3);
        // The host's pointer and the magnifier's pointer must be the same shared image, not a
        // copy.
        EXPECT_EQ(host.last, doc.Magnifier().Image());
        EXPECT_EQ(doc.Magnifier().OriginX(), 512 - c.half);
        EXPECT_EQ(doc.Magnifier().OriginY(), 384 - c.half);
        const RgbPlane square = Direct(doc, 512 - c.half, 384 - c.half, c.side);
        // The plane may be wider than m, as in mode 1 where 171 pixels at 1.5 give 256.5; only the
        // first m columns and rows are compared.
        ASSERT_GE(square.width, c.m);
        if (c.mode == 0) {
            EXPECT_EQ(square.width, 2 * c.side);
        }
        EXPECT_EQ(Mismatches(shown, square, 0, c.m, 0, c.m), 0);
    }
}

// At size mode 0 and M = 256, each case moves the centre so the 128-pixel square runs 10 image
// pixels past one edge. The doubling makes that 20 shown columns or rows of pattern; e.g. centre x
// 485 is image 970, and 970 - 64 = 906 puts the square's end at 1034, 10 past 1024.
TEST_F(Magnifier, PatternWhereTheSquareLeavesThePicture)
{
    // Size mode 0, M = 256: a square of 128 image pixels shown at 2x.
    struct Case {
        const char* name;
        int cx, cy;     // centre in the preview frame
        int x0, y0;     // the square's image position
        int c0, c1, r0, r1; // the pattern's columns and rows
    } cases[] = {
        {"10 past the right edge", 485, 192, 906, 320, 236, 256, 0, 256},
        {"10 past the left edge", 27, 192, -10, 320, 0, 20, 0, 256},
        {"10 past the bottom", 256, 357, 448, 650, 0, 256, 236, 256},
        {"10 past the top", 256, 27, 448, -10, 0, 256, 0, 20},
    };
    Image(1024, 768, false);
    doc.Output().SetSizeMode(0);
    doc.Edit().SetSwitch(SwitchId::MagnifierSize, 256);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Magnifier().SetCentre(c.cx, doc.Magnifier().Y());
        doc.Magnifier().SetCentre(doc.Magnifier().X(), c.cy);
        doc.Magnifier().Update();
        const DisplayImage& shown = Shown();
        ASSERT_EQ(shown.width, 256);
        EXPECT_EQ(doc.Magnifier().OriginX(), c.x0);
        EXPECT_EQ(doc.Magnifier().OriginY(), c.y0);
        // Direct is asked for the same partly outside rectangle; only the cells inside the picture
        // are compared with it, one pixel at a time.
        const RgbPlane square = Direct(doc, c.x0, c.y0, 128);
        int patternBad = 0, pictureBad = 0;
        for (int r = 0; r < 256; ++r)
            for (int col = 0; col < 256; ++col) {
                const uint8_t* m = Px(shown, col, r);
                if (col >= c.c0 && col < c.c1 && r >= c.r0 && r < c.r1) {
                    const uint8_t v = PatternByte(col, r);
                    // Each cell adds at most 1, as the bool converts to 0 or 1.
                    patternBad += m[0] != v || m[1] != v || m[2] != v;
                } else {
                    pictureBad += Mismatches(shown, square, col, col + 1, r, r + 1);
                }
            }
        EXPECT_EQ(patternBad, 0);
        EXPECT_EQ(pictureBad, 0);
    }
}

TEST_F(Magnifier, PreviewSizeModeCutsThePreviewCopy)
{
    // The copy is W x H, or 384 x 512 when turned. Rotation 1 maps centre (cx, cy) to copy point
    // (384 - cy, cx), and rotation 2 maps it to (cy, 512 - cx); e.g. (100, 50) becomes (334, 100),
    // giving the origin (206, -28) after subtracting 128.
    struct Case {
        const char* name;
        int rotate, family, imageW, imageH, m, cx, cy;
        int x0, y0; // the square's position in the copy
    } cases[] = {
        {"512 over the whole frame", 0, 0, 2048, 1536, 512, 256, 192, 0, -64},
        {"turned right", 1, 0, 2048, 1536, 256, 100, 50, 206, -28},
        {"turned left", 2, 0, 2048, 1536, 256, 100, 50, -78, 284},
        {"letterboxed family 1", 0, 1, 2048, 1152, 256, 256, 0, 128, -80},
        {"letterboxed family 7", 0, 7, 2048, 1152, 256, 256, 384, 128, 208},
        {"centre clamped to the copy", 0, 0, 2048, 1536, 256, 600, 500, 383, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EditImage(doc, [&](RawImage& img) {
            img.imageWidth = c.imageW;
            img.imageHeight = c.imageH;
            // One pixel of data is enough for the document to count as having an image; in this
            // mode the magnifier reads the preview copy written below.
            img.mainImage.assign(3, 1);
        });
        doc.Camera().SetFamily(c.family);
        doc.Edit().SetField(ParamField::rotate, c.rotate);
        doc.Output().SetSizeMode(11); // preview size, Bayer-type bit
        doc.Edit().SetSwitch(SwitchId::MagnifierSize, c.m);
        const int cw = c.rotate ? 384 : 512, ch = c.rotate ? 512 : 384;
        // The low bytes 0x80 and 0xFF would change the shown bytes if they were rounded in; the
        // checks expect only the high bytes x % 256, y % 256 and (x + 2y) % 256.
        std::vector<uint16_t> copy = doc.Previews().Preview16();
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                uint16_t* p = &copy[(size_t(y) * cw + size_t(x)) * 3];
                p[0] = uint16_t(((x % 256) << 8) | 0x80);
                p[1] = uint16_t((y % 256) << 8);
                p[2] = uint16_t((((x + 2 * y) % 256) << 8) | 0xFF);
            }
        doc.Previews().SetPreview16(std::move(copy));
        const int originBefore = doc.Magnifier().OriginX();
        doc.Magnifier().SetCentre(c.cx, doc.Magnifier().Y());
        doc.Magnifier().SetCentre(doc.Magnifier().X(), c.cy);
        doc.Magnifier().Update();
        const DisplayImage& shown = Shown();
        ASSERT_EQ(shown.width, c.m);
        int bad = 0;
        for (int r = 0; r < c.m; ++r)
            for (int col = 0; col < c.m; ++col) {
                const int x = c.x0 + col, y = c.y0 + r;
                // Copy cells outside the square show the pattern, and the others show the copy's
                // high bytes in BGR order.
                const bool outside = x < 0 || y < 0 || x >= cw || y >= ch;
                const uint8_t* m = Px(shown, col, r);
                if (outside) {
                    const uint8_t v = PatternByte(col, r);
                    bad += m[0] != v || m[1] != v || m[2] != v;
                } else {
                    bad += m[2] != x % 256 || m[1] != y % 256 || m[0] != (x + 2 * y) % 256;
                }
            }
        EXPECT_EQ(bad, 0);
        // In this mode no image position is computed, so the origin keeps the value from the
        // previous case.
        EXPECT_EQ(doc.Magnifier().OriginX(), originBefore); // no image position in this mode
    }
}

// A 1:1 square of 256 is rendered upright, then each rotation is compared with it cell by cell.
// Rotation 1 must show upright (r, 255 - c) at shown (c, r), and rotation 2 must show upright (255
// - r, c).
TEST_F(Magnifier, TurnedPicturesTurnTheSquare)
{
    Image(1024, 768, false);
    doc.Output().SetSizeMode(2);
    doc.Edit().SetSwitch(SwitchId::MagnifierSize, 256);
    doc.Magnifier().SetCentre(200, doc.Magnifier().Y());
    doc.Magnifier().SetCentre(doc.Magnifier().X(), 150);
    doc.Magnifier().Update();
    const std::shared_ptr<const DisplayImage> upright = doc.Magnifier().Image();
    ASSERT_NE(upright, nullptr);
    struct Case {
        int rotate;
        int (*sx)(int c, int r);
        int (*sy)(int c, int r);
    } cases[] = {
        {1, [](int, int r) { return r; }, [](int c, int) { return 255 - c; }},
        {2, [](int, int r) { return 255 - r; }, [](int c, int) { return c; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rotate " + std::to_string(c.rotate));
        doc.Edit().SetField(ParamField::rotate, c.rotate);
        doc.Magnifier().Update();
        // Update must produce a new image object; the upright one is still held here for the
        // comparison.
        ASSERT_NE(doc.Magnifier().Image(), upright);
        int bad = 0;
        for (int r = 0; r < 256; ++r)
            for (int col = 0; col < 256; ++col) {
                const uint8_t* m = Px(*doc.Magnifier().Image(), col, r);
                const uint8_t* u = Px(*upright, c.sx(col, r), c.sy(col, r));
                bad += m[0] != u[0] || m[1] != u[1] || m[2] != u[2];
            }
        EXPECT_EQ(bad, 0);
    }
}

// Histogram blocks are 1024 entries (red, green, blue and luma, 256 bins each) per source: 0 for
// the preview, 1024 for the magnifier and 2048 for the selection. Each magnifier block must sum to
// a whole preview, 512 x 384 = 196608; e.g. 256 x 256 shown pixels count three times each. The
// fringe sums add |R - G| and |B - G| over the square and keep adding across Updates until
// ResetFringe.
TEST_F(Magnifier, HistogramsSumLikeAPreviewAndFringeSumsAccumulate)
{
    Image(1024, 768, true);
    doc.Output().SetSizeMode(8);
    // A rendering elsewhere first: every bin must be written again. A
    // selection histogram of one black pixel in source 2.
    doc.Magnifier().SetCentre(60, 50);
    // The render at (60, 50) fills the magnifier bins first, so the later checks fail if a bin is
    // left from it; the next centre is set without an Update.
    doc.Magnifier().Update();
    doc.Magnifier().SetCentre(256, 192);
    const uint8_t black[3] = {0, 0, 0};
    // One black pixel gives the selection block its whole count in red bin 0, and the magnifier
    // must not touch it.
    doc.Previews().ComputePreviewHistogram(black, 1, 1, 0, 0, 0, 0);
    for (int m : {256, 512}) {
        SCOPED_TRACE("size " + std::to_string(m));
        doc.Edit().SetSwitch(SwitchId::MagnifierSize, m);
        doc.Magnifier().ResetFringe();
        doc.Magnifier().Update();
        const DisplayImage& shown = Shown();
        ASSERT_EQ(shown.width, m);
        int64_t counts[4][256] = {};
        int64_t red = 0, blue = 0;
        for (int r = 0; r < m; ++r)
            for (int c = 0; c < m; ++c) {
                const uint8_t* p = Px(shown, c, r);
                ++counts[0][p[2]];
                ++counts[1][p[1]];
                ++counts[2][p[0]];
                // Integer luma, e.g. R = G = B = 255 gives 255 * 7 / 7 = 255.
                ++counts[3][(2 * p[2] + 4 * p[1] + p[0]) / 7];
                red += std::abs(p[2] - p[1]);
                blue += std::abs(p[0] - p[1]);
            }
        for (int ch = 0; ch < 4; ++ch) {
            int64_t sum = 0;
            for (int i = 0; i < 256; ++i) {
                const int32_t bin = doc.Previews().Histogram()[size_t(1024 + ch * 256 + i)];
                sum += bin;
                if (m == 256)
                    EXPECT_EQ(bin, 3 * counts[ch][i]) << "channel " << ch << " bin " << i;
                else
                    EXPECT_NEAR(bin, 0.75 * double(counts[ch][i]), 1.0) << "channel " << ch << " bin " << i;
            }
            EXPECT_EQ(sum, 512 * 384) << "channel " << ch;
        }
        EXPECT_EQ(doc.Magnifier().Fringe().red, red);
        EXPECT_EQ(doc.Magnifier().Fringe().blue, blue);
        EXPECT_GT(red, 0);
        // A second Update at the same place without ResetFringe doubles both sums.
        doc.Magnifier().Update();
        EXPECT_EQ(doc.Magnifier().Fringe().red, 2 * red);
        EXPECT_EQ(doc.Magnifier().Fringe().blue, 2 * blue);
    }
    // The preview's and the selection's sources are not the magnifier's.
    EXPECT_EQ(
        std::accumulate(doc.Previews().Histogram().begin(), doc.Previews().Histogram().begin() + 1024, int64_t(0)), 0);
    EXPECT_EQ(doc.Previews().Histogram()[2048], 196608);
}

// Unevenly filled counts from a 512 x 512 magnifier: each channel's bins take (i * 37 + ch * 11) %
// 4001 + 1 until 262144 is used up, and bin 255 takes the rest. Scaling must keep each bin within
// one of 0.75 times its count and each channel's total at exactly 196608.
TEST(MagnifierHistogram, ScalingKeepsEachTotal)
{
    std::array<int64_t, 1024> counts{};
    // A 512 x 512 magnifier's counts, spread unevenly.
    for (int ch = 0; ch < 4; ++ch) {
        int64_t left = 512 * 512;
        for (int i = 0; i < 255 && left > 0; ++i) {
            const int64_t n = std::min<int64_t>(left, (i * 37 + ch * 11) % 4001 + 1);
            counts[size_t(ch * 256 + i)] = n;
            left -= n;
        }
        counts[size_t(ch * 256 + 255)] += left;
    }
    const auto scaled = ScaleMagnifierHistogram(counts, 512);
    for (int ch = 0; ch < 4; ++ch) {
        int64_t sum = 0;
        for (int i = 0; i < 256; ++i) {
            EXPECT_NEAR(scaled[size_t(ch * 256 + i)], 0.75 * double(counts[size_t(ch * 256 + i)]), 1.0);
            sum += scaled[size_t(ch * 256 + i)];
        }
        EXPECT_EQ(sum, 196608);
    }
    // The integer form of the scale is 0 here; the real one is not.
    EXPECT_EQ(3072 / (4 * (512 * 512 / 256)), 0);
}

// Centre (511, 383) is image (1022, 766). With KeepInside, the next Update clamps the square to
// origin (768, 512) so it ends at the corner, and then clears the flag. The following Update puts
// the origin at (894, 638) instead, so shown (255, 255) lies outside the picture and shows the
// pattern.
TEST_F(Magnifier, KeepInsideClampsTheSquareOnce)
{
    Image(1024, 768, true);
    doc.Output().SetSizeMode(8);
    doc.Edit().SetSwitch(SwitchId::MagnifierSize, 256);
    doc.Magnifier().SetCentre(511, doc.Magnifier().Y());
    doc.Magnifier().SetCentre(doc.Magnifier().X(), 383);
    doc.Magnifier().KeepInside();
    doc.Magnifier().Update();
    EXPECT_FALSE(doc.Magnifier().KeepsInside());
    EXPECT_EQ(doc.Magnifier().OriginX(), 1024 - 256);
    EXPECT_EQ(doc.Magnifier().OriginY(), 768 - 256);
    EXPECT_EQ(Mismatches(Shown(), Direct(doc, 768, 512, 256), 0, 256, 0, 256), 0);
    // Without the flag the square runs past the corner.
    doc.Magnifier().Update();
    EXPECT_EQ(doc.Magnifier().OriginX(), 1022 - 128);
    EXPECT_EQ(doc.Magnifier().OriginY(), 766 - 128);
    EXPECT_EQ(Px(Shown(), 255, 255)[0], PatternByte(255, 255));
}

// On this 512 x 384 image, preview and image coordinates coincide, so centre 256 gives origin 256
// - 128 = 128. After the move to 100 and the aborted development, the image, histograms, fringe
// sums, origin and bitmap count must all be as before.
TEST_F(Magnifier, AnAbortedDevelopmentKeepsThePreviousImage)
{
    Image(512, 384, true);
    doc.Output().SetSizeMode(8);
    doc.Edit().SetSwitch(SwitchId::MagnifierSize, 256);
    doc.Magnifier().SetCentre(256, doc.Magnifier().Y());
    doc.Magnifier().SetCentre(doc.Magnifier().X(), 192);
    doc.Magnifier().Update();
    const auto image = doc.Magnifier().Image();
    const auto histogram = doc.Previews().Histogram();
    const int64_t red = doc.Magnifier().Fringe().red, blue = doc.Magnifier().Fringe().blue;
    const int bitmaps = host.bitmaps;
    doc.Magnifier().SetCentre(100, doc.Magnifier().Y());
    StopAt stop;
    EXPECT_EQ(doc.Magnifier().Update(doc.PrepareDevelopment(), &stop), DevelopStatus::Aborted);
    EXPECT_EQ(doc.Magnifier().Image(), image);
    EXPECT_EQ(doc.Previews().Histogram(), histogram);
    EXPECT_EQ(doc.Magnifier().Fringe().red, red);
    EXPECT_EQ(doc.Magnifier().Fringe().blue, blue);
    EXPECT_EQ(doc.Magnifier().OriginX(), 128);
    EXPECT_EQ(host.bitmaps, bitmaps);
}

// With output space 1 and the default display choice, the image is marked colorManaged, carries
// the display profile and holds unconverted bytes. After the change to Srgb, the bytes must equal
// the directly developed square run through Transform(1), and the image is no longer marked
// colorManaged.
TEST_F(Magnifier, DisplayChoiceConvertsOrLeavesItToTheGui)
{
    Image(512, 384, true);
    doc.Output().SetSizeMode(8);
    doc.Edit().SetSwitch(SwitchId::MagnifierSize, 256);
    doc.Magnifier().SetCentre(256, doc.Magnifier().Y());
    doc.Magnifier().SetCentre(doc.Magnifier().X(), 192);
    doc.Edit().SetField(ParamField::ICC, 1); // Adobe RGB (1998) output

    doc.Magnifier().Update();
    ASSERT_NE(doc.Magnifier().Image(), nullptr);
    EXPECT_TRUE(doc.Magnifier().Image()->colorManaged);
    EXPECT_EQ(doc.Magnifier().Image()->profile, doc.Colors().ProfileForDisplay(1));
    const RgbPlane square = Direct(doc, 128, 64, 256);
    EXPECT_EQ(Mismatches(*doc.Magnifier().Image(), square, 0, 256, 0, 256), 0);

    ASSERT_TRUE(doc.Colors().SetDisplayChoice(DisplayChoice::Srgb)); // LittleCMS to sRGB
    doc.Magnifier().Update();
    ASSERT_NE(doc.Magnifier().Image(), nullptr);
    EXPECT_FALSE(doc.Magnifier().Image()->colorManaged);
    RgbPlane converted = square;
    const auto transform = doc.Colors().Transform(1);
    ASSERT_NE(transform, nullptr);
    transform->Apply(converted.rgb.data(), converted.rgb.data(), converted.rgb.size() / 3);
    // Guards the comparison: if the transform changed nothing, a missing conversion would pass.
    EXPECT_NE(converted.rgb, square.rgb);
    EXPECT_EQ(Mismatches(*doc.Magnifier().Image(), converted, 0, 256, 0, 256), 0);
}

// Without an image, Update makes no picture and raises no event, and the KeepInside flag stays set
// because no Update used it.
TEST_F(Magnifier, NothingWithoutAnImage)
{
    doc.Magnifier().SetCentre(256, doc.Magnifier().Y());
    doc.Magnifier().SetCentre(doc.Magnifier().X(), 192);
    doc.Magnifier().KeepInside();
    doc.Magnifier().Update();
    EXPECT_EQ(doc.Magnifier().Image(), nullptr);
    EXPECT_EQ(host.bitmaps, 0);
    EXPECT_TRUE(doc.Magnifier().KeepsInside());
}

} // namespace
} // namespace velmo
