/*
 * Runs the batch dialog and maps the window's crop onto each picture the batch processes.
 * TakeBatchCropSource snapshots the frame's mode, sizes and active view crop. BatchCropFromWindow
 * wraps that snapshot in a callable. For each document, MapBatchCrop refits the saved crop to that
 * picture's family, size and rotation, then converts it to an image rectangle through the view
 * geometry.
 */
#include "app/BatchJob.h"

#include "app/MainFrame.h"
#include "app/VelmoView.h"
#include "app/ViewGeometry.h"
#include "app/dialogs/BatchDlg.h"
#include "document/VelmoDoc.h"

namespace velmo {

bool BatchDialogAvailable()
{
    return true;
}

void RunBatchDialog(CMainFrame& frame, CVelmoDoc& doc)
{
    if (!BatchDialogAvailable())
        return;
    CBatchDlg dialog(doc, &frame);
    // Each run takes the frame as it is when the run starts.
    dialog.takeCrop = [&frame] { return BatchCropFromWindow(frame); };
    dialog.DoModal();
}

BatchCropSource TakeBatchCropSource(const CMainFrame& frame)
{
    BatchCropSource source;
    source.fullMode = frame.IsFullMode();
    source.previewSize = frame.PreviewSizeIndex();
    source.zoomPercent = frame.ZoomPercent();
    // Without an active view, the crop and the view and viewport sizes keep their default values.
    if (const CVelmoView* view = frame.GetActiveView()) {
        source.frame = view->Crop();
        source.viewWidth = view->width();
        source.viewHeight = view->height();
        source.clientWidth = view->viewport()->width();
        source.clientHeight = view->viewport()->height();
    }
    return source;
}

namespace {

// The frame as the view keeps it after showing a picture of this family,
// size and turn (see CVelmoView::OnUpdate).
UnitFrame KeepFrameOnPicture(CropFrame& crop, const CVelmoDoc& doc, int rotate)
{
    // The unit frame depends on whether the picture is turned, the camera family and the image
    // size. Bounds and the unit-size clamp always apply; clamping to bounds needs a loaded image.
    const UnitFrame f = UnitFrameFor(rotate != 0, doc.Camera().Family(), doc.Image().imageWidth, doc.Image().imageHeight);
    crop.SetBounds(f);
    crop.ClampToUnitFrame(f.unitWidth, f.unitHeight);
    if (doc.HasImage())
        crop.ClampToBounds();
    return f;
}

} // namespace

BatchCrop MapBatchCrop(const BatchCropSource& source, const CVelmoDoc& doc, int rotateAsOpened)
{
    CropFrame crop = source.frame;
    const int rotate = doc.Edit().Params().rotate;
    // When the picture was opened at another rotation, the crop is first fitted as it was then and
    // afterwards refitted to the current turn, the way the view would keep it across both updates.
    if (rotateAsOpened != rotate)
        KeepFrameOnPicture(crop, doc, rotateAsOpened);
    const UnitFrame f = KeepFrameOnPicture(crop, doc, rotate);
    const Rect units = crop.UnitsRect();
    // An empty crop yields a default BatchCrop, meaning no crop.
    if (units.IsNull())
        return {};

    // The picture as the view shows it (CVelmoView::Geometry); the display
    // size does not enter the mapping.
    const bool portrait = rotate != 0;
    ViewGeometry g;
    g.unitWidth = f.unitWidth;
    g.unitHeight = f.unitHeight;
    g.cameraFamily = doc.Camera().Family();
    g.imageWidth = doc.Image().imageWidth;
    g.imageHeight = doc.Image().imageHeight;
    g.rotated = portrait;
    return {units, CropImageRect(units, crop.cropAspect, g)};
}

std::function<BatchCrop(const CVelmoDoc&, int)> BatchCropFromWindow(const CMainFrame& frame)
{
    BatchCropSource source = TakeBatchCropSource(frame);
    // Returns an empty function when the window has no crop, so callers can test it before use.
    // Otherwise the snapshot is moved into the closure, and later window changes do not affect it.
    if (source.frame.UnitsRect().IsNull())
        return {};
    return [source = std::move(source)](const CVelmoDoc& doc, int rotateAsOpened) {
        return MapBatchCrop(source, doc, rotateAsOpened);
    };
}

} // namespace velmo
