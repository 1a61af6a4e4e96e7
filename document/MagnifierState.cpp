/*
 * Renders and keeps the magnifier square. Update builds a request from the size switch, the centre
 * and the one-shot keep-inside flag, renders it over the document's image and preview copy, then
 * stores the image, the second histogram slot, the fringe sums and the origin. Hold and Refresh
 * defer renders during a drag. RenderIfStale renders again after a new image's preview.
 * SpotWhiteBalance maps a magnifier pixel back to the image.
 */
#include "document/MagnifierState.h"

#include "develop/colour/ColorManagement.h"
#include "develop/context/DevelopContext.h"
#include "document/DocMessages.h"
#include "document/SpotWhiteBalance.h"
#include "document/VelmoDoc.h"

#include <algorithm>
#include <memory>

namespace velmo {

DevelopStatus RenderMagnifier(const CVelmoDoc& doc, const DevelopContext& ctx, const MagnifierRequest& request,
                              const DisplayTransform* transform, IProgress& progress, MagnifierRender& out)
{
    MagnifierSource source;
    const RawImage& img = doc.Image();
    if (doc.HasImage()) {
        source.image.sPlane = img.mainImage;
        source.image.rPlane = img.secondFrame;
        source.image.width = img.imageWidth;
        source.image.height = img.imageHeight;
        // An image white level of zero falls back to the development context's value.
        source.image.whiteLevel = img.whiteLevel != 0 ? img.whiteLevel : ctx.whiteLevel;
        source.image.bayer = img.bayerFlag != 0;
    }
    // Without an image, only the preview copy and the camera family reach the renderer.
    source.previewCopy = doc.Previews().Preview16();
    source.cameraFamily = doc.Camera().Family();
    return RenderMagnifier(source, ctx, request, transform, progress, out);
}

void MagnifierState::Update()
{
    if (!doc.HasImage())
        return;
    Update(doc.PrepareDevelopment());
}

DevelopStatus MagnifierState::Update(const DevelopContext& ctx, IProgress* progress)
{
    if (!doc.HasImage())
        return DevelopStatus::InvalidInput;
    MagnifierRequest request;
    request.size = doc.Edit().Switch(SwitchId::MagnifierSize);
    request.centreX = centreX;
    request.centreY = centreY;
    request.keepInside = keepInside;
    // The flag is cleared before rendering, so it applies to a single attempt even if that attempt
    // fails.
    keepInside = false;

    ColorManager& colors = doc.Colors();
    // Held for the whole run: a change of colour settings meanwhile cannot free it.
    const std::shared_ptr<const DisplayTransform> transform = colors.Transform(ctx.params.ICC);
    MagnifierRender render;
    const DevelopStatus status =
        RenderMagnifier(doc, ctx, request, transform.get(), progress ? *progress : doc.ProgressChannel(), render);
    ReportColorFallback(colors);
    if (status != DevelopStatus::Ok)
        return status; // the previous image stays

    render.image.profile = colors.ProfileForDisplay(ctx.params.ICC);
    render.image.colorManaged = colors.GuiConvertsColors();
    image = std::make_shared<const DisplayImage>(std::move(render.image));
    std::vector<int32_t>& histogram = doc.Previews().HistogramToWrite();
    // The magnifier's counts go into the second histogram slot.
    if (histogram.size() >= size_t(2) * CVelmoDoc::kHistogramBins)
        std::copy(render.histogram.begin(), render.histogram.end(), histogram.begin() + CVelmoDoc::kHistogramBins);
    // The sums grow with every successful render until ResetFringe or ImageClosed.
    fringeRed += render.fringe.red;
    fringeBlue += render.fringe.blue;
    // When the render reports no origin, the previous origin is kept.
    if (render.hasOrigin) {
        originX = render.originX;
        originY = render.originY;
    }
    stale = false;
    doc.NotifyImage(DocImageEvent::MagnifierRendered);
    return DevelopStatus::Ok;
}

void MagnifierState::SetCentre(int x, int y)
{
    centreX = x;
    centreY = y;
    doc.NotifyImage(DocImageEvent::MagnifierMoved);
}

void MagnifierState::Hold(bool hold)
{
    held = hold;
    // Releasing the hold renders only when a refresh was held back and the CheckMGN switch is on.
    // The pending mark is cleared either way.
    if (hold || !pending)
        return;
    pending = false;
    if (doc.Edit().Switch(SwitchId::CheckMGN) != 0)
        Update();
}

void MagnifierState::Refresh()
{
    if (held)
        pending = true;
    else
        Update();
}

bool MagnifierState::SetSize(int size)
{
    if (!doc.Edit().SetSwitch(SwitchId::MagnifierSize, size))
        return false;
    Update();
    return true;
}

void MagnifierState::Reprofile(int icc)
{
    if (image == nullptr)
        return;
    auto retagged = std::make_shared<DisplayImage>(*image);
    retagged->profile = doc.Colors().ProfileForDisplay(icc);
    image = std::move(retagged);
    doc.NotifyImage(DocImageEvent::MagnifierRendered);
}

void MagnifierState::ImageClosed()
{
    image.reset();
    stale = true;
    fringeRed = fringeBlue = 0;
}

void MagnifierState::RenderIfStale()
{
    // Nothing renders until the magnifier has been given a centre.
    if (stale && centreX != -1 && doc.HasImage()) {
        stale = false;
        Update();
    }
}

bool MagnifierState::SpotWhiteBalance(int px, int py)
{
    if (!SpotAllowed(doc))
        return false;
    const EditState& edit = doc.Edit();
    const int m = edit.Switch(SwitchId::MagnifierSize);
    // Undoes the display rotation inside the m-wide square. With rotate 1 and m = 256, the pixel
    // (10, 20) becomes (20, 245).
    if (edit.Params().rotate == 1) {
        const int t = px;
        px = py;
        py = m - 1 - t;
    } else if (edit.Params().rotate == 2) {
        const int t = px;
        px = m - 1 - py;
        py = t;
    }
    const int mode = doc.Output().Options().sizeMode;
    // In size mode 3 the pixel is placed around the centre in preview-frame coordinates and handed
    // to the point command.
    if ((mode & 7) == 3)
        return doc.Commands().SpotWhiteBalancePoint(px + centreX - m / 2, py + centreY - m / 2);
    // Magnifier pixels per image pixel by size mode: 2, 1.5, 1, 1, 0.75, 0.5.
    auto toImage = [mode](int v) {
        switch (mode) {
        case 0: return v / 2;
        // Size mode 1 scales by two thirds, so magnifier pixel 90 becomes image offset 60 from the
        // origin.
        case 1: return v * 2 / 3;
        case 9: return v * 4 / 3;
        case 10: return v * 2;
        default: return v;
        }
    };
    return SpotBlock(doc, originX + toImage(px), originY + toImage(py));
}

} // namespace velmo
