// Spot white balance: the custom multipliers from the mean colour of an area
// of the demosaiced image.
#include "document/SpotWhiteBalance.h"

#include "document/VelmoDoc.h"
#include "params/DevParams.h"
#include "params/ParamFields.h"
#include "platform/core/MessageBox.h"
#include "res/StringTable.h"

#include <algorithm>
#include <array>

namespace velmo {

namespace {

using Sums = std::array<int64_t, 3>;

// Maps a point of the 512 x 384 preview frame to image pixels.
void PreviewToImage(int rotate, int w, int h, int* x, int* y)
{
    int px = *x, py = *y;
    if (rotate == 1) {
        const int t = px;
        px = py;
        // For rotation 1 the preview point is turned back into the unrotated frame before scaling.
        py = kPreviewHeight - 1 - t;
    } else if (rotate == 2) {
        const int t = px;
        px = kPreviewWidth - 1 - py;
        py = t;
    }
    *x = int(int64_t(w) * px / kPreviewWidth);
    *y = int(int64_t(h) * py / kPreviewHeight);
}

Sums SumArea(const CVelmoDoc& doc, int x0, int y0, int x1, int y1)
{
    Sums s{0, 0, 0};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Pixels are three interleaved u16 samples, row after row of imageWidth pixels; the
            // bounds are inclusive on both ends.
            const uint16_t* p = &doc.Image().mainImage[(size_t(y) * doc.Image().imageWidth + x) * 3];
            for (int c = 0; c < 3; ++c)
                s[c] += p[c];
        }
    return s;
}

} // namespace

bool SpotAllowed(const CVelmoDoc& doc)
{
    if (!doc.HasImage() || doc.Image().imageWidth <= 0 || doc.Image().imageHeight <= 0)
        return false;
    if (doc.Edit().FeatureOn(FeatureKind::LensCorrection)) {
        ShowMessage(LoadString(61220), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

static bool ApplySpotSums(CVelmoDoc& doc, const Sums& s)
{
    // The brightest channel gets 4096 and the others scale to it: sums (1000, 2000, 4000) give
    // 1024, 2048, 4096. A zero channel is clamped up to 1.
    const int64_t m = std::max({s[0], s[1], s[2]});
    // A black area says nothing about the light.
    if (m <= 0)
        return false;
    auto multiplier = [m](int64_t v) { return int32_t(std::clamp<int64_t>(v * 4096 / m, 1, 65535)); };
    doc.Edit().ModifyParams([&](DevParams& p) {
        p.customWB1 = multiplier(s[0]);
        p.customWB2 = multiplier(s[1]);
        p.customWB3 = multiplier(s[2]);
    });
    // The record is written first so the camera settings recompute from the new multipliers. The
    // field is then set to the custom preset of the current list before listeners are told.
    doc.Camera().UpdateCustomWhiteBalance();
    doc.Edit().SetField(ParamField::whiteBalance, CustomPreset(doc.Edit().UseRafWB()));
    doc.Commands().OnParametersChanged();
    return true;
}

bool SpotBlock(CVelmoDoc& doc, int x, int y)
{
    // The 5 x 5 block needs two pixels on each side, so x must lie in 2 .. width - 3.
    if (x < 2 || x > doc.Image().imageWidth - 3 || y < 2 || y > doc.Image().imageHeight - 3)
        return false;
    return ApplySpotSums(doc, SumArea(doc, x - 2, y - 2, x + 2, y + 2));
}

bool ParameterCommands::SpotWhiteBalanceRect(int ax, int ay, int bx, int by)
{
    if (!SpotAllowed(doc))
        return false;
    const RawImage& image = doc.Image();
    const int rotate = doc.Edit().Params().rotate;
    PreviewToImage(rotate, image.imageWidth, image.imageHeight, &ax, &ay);
    PreviewToImage(rotate, image.imageWidth, image.imageHeight, &bx, &by);
    // The mapped corners are clamped into the image. Then min and max order them, so a rectangle
    // dragged in any direction works.
    ax = std::clamp(ax, 0, image.imageWidth - 1);
    bx = std::clamp(bx, 0, image.imageWidth - 1);
    ay = std::clamp(ay, 0, image.imageHeight - 1);
    by = std::clamp(by, 0, image.imageHeight - 1);
    return ApplySpotSums(doc, SumArea(doc, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)));
}

bool ParameterCommands::SpotWhiteBalancePoint(int px, int py)
{
    if (!SpotAllowed(doc))
        return false;
    const RawImage& image = doc.Image();
    PreviewToImage(doc.Edit().Params().rotate, image.imageWidth, image.imageHeight, &px, &py);
    // Unlike the rectangle, a point near the border is rejected rather than clamped.
    return SpotBlock(doc, px, py);
}

} // namespace velmo
