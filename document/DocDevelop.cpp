// The document's side of development: making the run context, developing
// regions and full-size rectangles of its image and rebuilding EXR
// signal-to-noise shots.
#include "develop/passes/DevelopFull.h"
#include "develop/passes/DevelopRegion.h"
#include "document/VelmoDoc.h"

namespace velmo {

namespace {

// What a development needs to know of the loaded image.
DevelopImageInfo ImageInfoOf(const RawImage& image, const CameraSettings& camera)
{
    // The image's white level, EXR fields and Bayer flag are copied, along with whether a second
    // frame exists. The rest are pointers to the camera's family table, the second entry of its
    // family tables and the image's presets, so the info is only good while image and camera stay
    // unchanged.
    DevelopImageInfo info;
    info.family = &camera.FamilyTable();
    info.presets = &image.rafPresets;
    info.temperatureReference = &camera.FamilyTables()[1];
    info.wbUnit = image.wbUnit;
    info.drShift = image.drShift;
    info.whiteLevel = image.whiteLevel;
    info.maxGreen = image.maxGreen;
    info.exrBits = image.exrBits;
    info.exrMode = image.exrMode;
    info.exrExtra = image.exrExtra;
    info.bayer = image.bayerFlag != 0;
    info.hasSecondFrame = !image.secondFrame.empty();
    return info;
}

} // namespace

// Builds the run context for any record, not only the current one, from the edit state, this image
// info, the output session's size mode and the document's development tables.
DevelopContext CVelmoDoc::PrepareDevelopment(const DevParams& record) const
{
    return MakeDevelopContext(record, edit, ImageInfoOf(image, cameraSettings), outputSession.Options().sizeMode,
                              developTables);
}

DevelopContext CVelmoDoc::PrepareDevelopment() const
{
    return PrepareDevelopment(edit.Params());
}

namespace {

// The demosaiced image of img as a source of region development.
RegionSource SourceOf(const RawImage& img, uint16_t whiteLevel)
{
    RegionSource source;
    source.sPlane = img.mainImage;
    source.rPlane = img.secondFrame;
    source.width = img.imageWidth;
    source.height = img.imageHeight;
    // The image's own white level wins; a zero one falls back to the context's, so 0 and 4095 give
    // 4095.
    source.whiteLevel = img.whiteLevel != 0 ? img.whiteLevel : whiteLevel;
    source.bayer = img.bayerFlag != 0;
    return source;
}

} // namespace

std::vector<uint16_t> CVelmoDoc::DevelopRegion(int x, int y, int w, int h, int outW, int outH, IProgress* progress,
                                               DevelopStatus* status) const
{
    // This starts as OutOfMemory so that a bad_alloc thrown anywhere in the try, even in
    // PrepareDevelopment, reports that status with an empty result.
    DevelopStatus st = DevelopStatus::OutOfMemory;
    RgbPlane result;
    try {
        const DevelopContext ctx = PrepareDevelopment();
        const RegionSource source = SourceOf(image, ctx.whiteLevel);
        RegionRect rect{x, y, w, h, outW, outH};
        // Without a progress channel the region runs with NoProgress, while DevelopFull below
        // falls back to the host's LoadProgress.
        st = ::velmo::DevelopRegion(source, rect, outputSession.Options().sizeMode, ctx,
                                    progress ? *progress : NoProgress(), result);
    } catch (const std::bad_alloc&) {
        result = RgbPlane{};
    }
    if (status)
        *status = st;
    return std::move(result.rgb);
}

DevelopStatus CVelmoDoc::DevelopFull(const DevelopContext& ctx, int x, int y, int w, int h, RgbPlane& out,
                                     IProgress* progress) const
{
    return ::velmo::DevelopFull(SourceOf(image, ctx.whiteLevel), FullRect{x, y, w, h}, ctx,
                                progress ? *progress : Host().LoadProgress(), out);
}

DevelopStatus CVelmoDoc::DevelopFull(int x, int y, int w, int h, RgbPlane& out, IProgress* progress) const
{
    // The plane is cleared first so a caller never keeps stale pixels: no image gives InvalidInput
    // and a failed allocation gives OutOfMemory, both with an empty plane.
    out = RgbPlane{};
    if (!HasImage())
        return DevelopStatus::InvalidInput;
    try {
        const DevelopContext ctx = PrepareDevelopment();
        return DevelopFull(ctx, x, y, w, h, out, progress);
    } catch (const std::bad_alloc&) {
        out = RgbPlane{};
        return DevelopStatus::OutOfMemory;
    }
}

} // namespace velmo
