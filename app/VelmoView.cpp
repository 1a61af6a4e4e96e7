/*
 * Shows the document's developed preview, or the scaled full-size bitmap when a valid one exists,
 * inside a scroll area, and draws the grid, the crop frame and the picker's drag rectangle over it
 * in XOR. Document image events rebuild the displayed image. Every coordinate change goes through
 * a ViewGeometry built from the display size, the viewport, the unit frame, the bitmap size and
 * the scroll bars. A left press picks one tool: the spot white-balance picker, the crop frame
 * (Ctrl inverts the crop tool), panning with Shift, or placing the magnifier. Crop edits reach the
 * document's output crop through SetCropFrame and refresh the selection histogram and the frame's
 * size indicator. BuildCommandMap pairs each command with an update handler that sets its check or
 * enabled state.
 */
#include "app/VelmoView.h"

#include "app/AppDocHost.h"
#include "app/DisplayedImage.h"
#include "app/palettes/HistogramBar.h"
#include "app/MainFrame.h"
#include "app/palettes/PaletteDock.h"
#include "app/VelmoApp.h"
#include "app/dialogs/FileDialogs.h"
#include "develop/colour/ColorManagement.h"
#include "develop/output/SaveDocument.h"
#include "develop/preview/FullPreviewBitmap.h"
#include "document/DocMessages.h"
#include "document/VelmoDoc.h"
#include "params/EditState.h"
#include "platform/core/PixelMath.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/QtMenus.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QClipboard>
#include <QColorSpace>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cstdio>

namespace velmo {

namespace {

// Fills the whole canvas before anything else is drawn, so it shows wherever the picture does not
// cover the viewport.
constexpr QRgb kBorderColour = 0xFFC0C0C0; // the area outside the display size
// These two are only used as XOR pens through QColor::fromRgb, which ignores the alpha byte, so
// having no alpha byte changes nothing.
constexpr QRgb kGridColour = 0x808080;
constexpr QRgb kCropColour = 0xFFFFFF;

// The int conversion truncates toward zero, so a position of -0.5 becomes 0. Only a position of -1
// or less counts as left of or above the viewport.
IntPoint ToPoint(const QPointF& p)
{
    return {int(p.x()), int(p.y())};
}

// The tool cursors, drawn: a lens (magnifier), an open hand (panning), a
// cross with corner marks (crop) and a cross with a hollow square (spot
// white balance).
QCursor ToolCursor(unsigned id)
{
    // Each cursor starts as a 32 x 32 transparent pixmap. The shape is drawn twice, first with a
    // 3-pixel white pen and then with a 1-pixel black pen, so it shows on both dark and light
    // pictures.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(Qt::white, 3);
    const QPen line(Qt::black, 1);
    // Runs the same drawing with the outline pen and then the line pen. The white halo therefore
    // stays under the black line.
    auto both = [&](auto draw) {
        p.setPen(outline);
        draw();
        p.setPen(line);
        draw();
    };
    switch (id) {
    case IDC_CURSOR_MAGNIFIER:
        both([&] {
            p.drawEllipse(QPointF(12, 12), 8, 8);
            p.drawLine(QPointF(18, 18), QPointF(28, 28));
        });
        p.end();
        // The hot spot is the lens's centre (12, 12), not the pixmap's centre, so a click places
        // the magnifier where the lens points.
        return QCursor(pixmap, 12, 12);
    case IDC_CURSOR_CROP:
        both([&] {
            p.drawLine(16, 4, 16, 28);
            p.drawLine(4, 16, 28, 16);
            p.drawPolyline(QPolygon({QPoint(8, 12), QPoint(8, 8), QPoint(12, 8)}));
            p.drawPolyline(QPolygon({QPoint(20, 24), QPoint(24, 24), QPoint(24, 20)}));
        });
        p.end();
        return QCursor(pixmap, 16, 16);
    // Any id not matched above also gets the spot white-balance cursor.
    case IDC_CURSOR_SPOT_WB:
    default:
        both([&] {
            p.drawLine(16, 2, 16, 11);
            p.drawLine(16, 21, 16, 30);
            p.drawLine(2, 16, 11, 16);
            p.drawLine(21, 16, 30, 16);
            p.drawRect(13, 13, 6, 6);
        });
        p.end();
        return QCursor(pixmap, 16, 16);
    }
}

// Crop hit codes combine with bitwise OR for corners: top|right and bottom|left get the rising
// diagonal, bottom|right and top|left the falling one. Any other code gets the move cursor.
Qt::CursorShape SizingCursor(int code)
{
    switch (code) {
    case kCropHitMove: return Qt::SizeAllCursor;
    case kCropHitTop:
    case kCropHitBottom: return Qt::SizeVerCursor;
    case kCropHitRight:
    case kCropHitLeft: return Qt::SizeHorCursor;
    case kCropHitTop | kCropHitRight:
    case kCropHitBottom | kCropHitLeft: return Qt::SizeBDiagCursor;
    case kCropHitBottom | kCropHitRight:
    case kCropHitTop | kCropHitLeft: return Qt::SizeFDiagCursor;
    default: return Qt::SizeAllCursor;
    }
}

} // namespace

// The order matters. The crop settings are read before any geometry is used. The preview image and
// the command map exist before the document subscription is made, since the subscription's handler
// uses both.
CVelmoView::CVelmoView(CVelmoDoc& document, QWidget* parent) : QAbstractScrollArea(parent), doc(document)
{
    setObjectName(QStringLiteral("VelmoView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent always covers the whole viewport with one canvas, so Qt need not clear the
    // background first.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking lets moves without a pressed button update the tool cursor and the colour readout.
    viewport()->setMouseTracking(true);

    crop.ReadSettings(Settings());
    magnifierCursor = ToolCursor(IDC_CURSOR_MAGNIFIER);
    panCursor = QCursor(Qt::OpenHandCursor);
    cropCursor = ToolCursor(IDC_CURSOR_CROP);
    spotCursor = ToolCursor(IDC_CURSOR_SPOT_WB);
    viewport()->setCursor(magnifierCursor);

    SetPreviewProfile(0);
    // The preview bitmap is packed 3 bytes per pixel with no row padding, so its stride is three
    // times its width: 600 pixels wide gives 1800 bytes per row. This first image gets no profile.
    preview = DisplayedImage(PreviewBits().data(), DibWidth(), DibHeight(), DibWidth() * 3, nullptr, false);
    BuildCommandMap();
    subscription = doc.Subscribe([this](DocImageEvent event) { OnImageEvent(event); });
}

CVelmoView::~CVelmoView()
{
    // The subscription ends first, so no image event reaches the view while it is being destroyed.
    // The crop corners are then stored for the constructor's ReadSettings on the next run.
    subscription.Reset();
    crop.WriteCorners(Settings());
}

CMainFrame* CVelmoView::Frame() const
{
    // Null when the top-level window is not a CMainFrame. Every caller checks for null.
    return dynamic_cast<CMainFrame*>(window());
}

// --- Picture ------------------------------------------------------------------------

const std::vector<uint8_t>& CVelmoView::PreviewBits() const
{
    return doc.Previews().Bits();
}

int CVelmoView::DibWidth() const
{
    return doc.Previews().Width();
}

int CVelmoView::DibHeight() const
{
    return doc.Previews().Height();
}

void CVelmoView::OnImageEvent(DocImageEvent event)
{
    // Only three events change what the view shows. The rest are handled elsewhere and fall
    // through.
    switch (event) {
    case DocImageEvent::PreviewDeveloped:
        ShowDevelopedPreview();
        break;
    case DocImageEvent::PreviewReprofiled:
        // A new profile only rebuilds the displayed preview. The crop frame and the full-size
        // bitmap are left as they are.
        SetPreviewProfile(doc.Previews().Icc());
        UpdatePreviewBitmap();
        break;
    case DocImageEvent::FullPreviewScaled:
        SetFullSizeBitmap(doc.Previews().FullBitmap());
        break;
    case DocImageEvent::Loaded:
    case DocImageEvent::Closed:
    case DocImageEvent::SelectionHistogram:
    case DocImageEvent::MagnifierRendered:
    case DocImageEvent::MagnifierMoved:
    case DocImageEvent::LensInfoChanged:
        break;
    }
}

void CVelmoView::ShowDevelopedPreview()
{
    // Any full-size bitmap belongs to the previous development, so it is dropped and the new
    // preview is shown until a new one arrives.
    fullImage.reset();
    fullShown = QImage();

    // A nonzero rotate (1 or 2, as SetMagnifierPoint maps them) swaps the unit frame's orientation
    // for this image.
    const bool rotated = doc.Edit().Params().rotate != 0;
    const UnitFrame f = UnitFrameFor(rotated, doc.Camera().Family(), doc.Image().imageWidth, doc.Image().imageHeight);
    unitWidth = f.unitWidth;
    unitHeight = f.unitHeight;
    crop.SetBounds(f);
    // The frame is clamped to the unit frame first. It is clamped to the picture's bounds only
    // when an image is loaded, so a frame kept on the empty view is not squeezed.
    crop.ClampToUnitFrame(unitWidth, unitHeight);
    // A frame kept from another picture (or the settings) stays on this
    // picture, out of the black bands of a 3:2 one.
    if (doc.HasImage())
        crop.ClampToBounds();
    SetPreviewProfile(doc.Previews().Icc());
    // The document's crop follows the frame for this image and turn.
    SetCropFrame();
    UpdatePreviewBitmap();
}

void CVelmoView::UpdatePreviewBitmap()
{
    // The preview is built as colour-managed whenever previewSrgb is false.
    preview = DisplayedImage(PreviewBits().data(), DibWidth(), DibHeight(), DibWidth() * 3, previewProfile.get(),
                             !previewSrgb);
    hasPreviewBitmap = true;
    viewport()->update();
    // The pixels under the crop frame have changed, so its histogram is computed again.
    RefreshSelectionHistogram();
}

void CVelmoView::SetFullSizeBitmap(std::shared_ptr<const DisplayImage> image)
{
    fullImage = std::move(image);
    fullShown = QImage();
    // A full bitmap is used only with positive dimensions and enough bytes for stride x height. An
    // 800 x 600 image with stride 2400 needs 1,440,000 bytes. Otherwise it is dropped, and
    // RenderCanvas draws the preview, since fullShown is null.
    if (fullImage != nullptr && fullImage->width > 0 && fullImage->height > 0 &&
        fullImage->bgr.size() >= size_t(fullImage->stride) * size_t(fullImage->height))
        fullShown = DisplayedImage(fullImage->bgr.data(), fullImage->width, fullImage->height, fullImage->stride,
                                   fullImage->profile.get(), fullImage->colorManaged);
    else
        fullImage.reset();
    viewport()->update();
    RefreshSelectionHistogram();
}

void CVelmoView::SetDisplaySize(int width, int height, bool onlyPicture)
{
    // An unchanged size and mode returns early, so the document is not asked to make a full bitmap
    // again for nothing.
    if (width == displayWidth && height == displayHeight && onlyPicture == pictureOnly)
        return;
    displayWidth = width;
    displayHeight = height;
    pictureOnly = onlyPicture;
    UpdateScrollBars();
    // The document's previews are asked to make the full bitmap again for the new display size.
    doc.Previews().MakeFullBitmap();
    viewport()->update();
}

void CVelmoView::SetPreviewProfile(int icc)
{
    // An out-of-range slot falls back to slot 0: -1 or kIccSlotCount both give 0.
    if (icc < 0 || icc >= kIccSlotCount)
        icc = 0;
    previewProfile = doc.Colors().ProfileForDisplay(icc);
    // previewSrgb is true only when a main frame exists and the GUI does not convert colours
    // itself. With no frame, the preview is treated as colour-managed.
    previewSrgb = Frame() != nullptr && !doc.Colors().GuiConvertsColors();
}

void CVelmoView::OnEditCopy()
{
    // Copies the developed preview bitmap, even while the full-size bitmap is the one on screen.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(preview);
}

void CVelmoView::UpdateScrollBars()
{
    // A picture that fits the whole view needs no scroll bars (which would
    // themselves take the room that makes it fit).
    const Rect shown = FixedGeometry().ShownArea();
    // The shown area is compared with the whole widget, not the viewport. Fitting is decided as if
    // there were no bars, because bars would shrink the viewport and could force themselves.
    if (shown.Width() <= width() && shown.Height() <= height()) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const QSize client = viewport()->size();
    // The range is the shown size less the viewport, and the single step is 1% of the viewport, at
    // least 1. A shown width of 1200 in a 900-wide viewport gives range 0..300, page 900 and step
    // 9.
    horizontalScrollBar()->setRange(0, std::max(0, shown.Width() - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    horizontalScrollBar()->setSingleStep(std::max(1, client.width() / 100));
    verticalScrollBar()->setRange(0, std::max(0, shown.Height() - client.height()));
    verticalScrollBar()->setPageStep(client.height());
    verticalScrollBar()->setSingleStep(std::max(1, client.height() / 100));
}

void CVelmoView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// The deltas are ignored: the whole canvas is rendered again from the scroll bars' values.
void CVelmoView::scrollContentsBy(int, int)
{
    // The grid and the crop frame are drawn anew with the picture.
    viewport()->update();
}

// --- Geometry -----------------------------------------------------------------------

IntPoint CVelmoView::ScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

ViewGeometry CVelmoView::Geometry() const
{
    ViewGeometry g = FixedGeometry();
    // The scroll bars run over the shown area: content points start at its
    // corner.
    const Rect shown = g.ShownArea();
    const IntPoint scroll = ScrollPosition();
    // Content coordinates are client coordinates plus scrollX/scrollY. With a shown area starting
    // at x = 40 and the bar at 0, client x 0 is content x 40.
    g.scrollX = shown.left + scroll.x;
    g.scrollY = shown.top + scroll.y;
    return g;
}

// No scroll position is set here. Callers that only need sizes use it: scroll ranges, panning
// limits, auto-scroll and the End key.
ViewGeometry CVelmoView::FixedGeometry() const
{
    ViewGeometry g;
    g.displayWidth = displayWidth;
    g.displayHeight = displayHeight;
    g.pictureOnly = pictureOnly;
    g.clientWidth = viewport()->width();
    g.clientHeight = viewport()->height();
    g.unitWidth = unitWidth;
    g.unitHeight = unitHeight;
    g.dibWidth = DibWidth();
    g.dibHeight = DibHeight();
    g.gridCount = doc.Edit().Switch(SwitchId::Grid);
    g.cameraFamily = doc.Camera().Family();
    g.imageWidth = doc.Image().imageWidth;
    g.imageHeight = doc.Image().imageHeight;
    // The rotation is read from the bitmap's shape: only a portrait bitmap counts as rotated, and
    // a square one does not.
    g.rotated = DibWidth() < DibHeight();
    return g;
}

// --- Drawing ------------------------------------------------------------------------

void CVelmoView::paintEvent(QPaintEvent*)
{
    // The canvas is rendered off-screen and drawn in one piece, which covers the whole opaque
    // viewport.
    const QImage canvas = RenderCanvas(viewport()->size());
    QPainter p(viewport());
    p.drawImage(0, 0, canvas);
}

QImage CVelmoView::RenderCanvas(QSize size) const
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(kBorderColour);
    const ViewGeometry g = Geometry();
    const int w = g.DisplayW();
    const int h = g.DisplayH();
    // The picture and grid need a preview bitmap and a positive display size. The crop frame and
    // picker rectangle are still drawn without them.
    if (hasPreviewBitmap && w > 0 && h > 0) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const Rect shown = g.ShownArea();
        // The clip is the shown area moved into client coordinates, so nothing of the scaled
        // picture is painted outside it.
        p.setClipRect(QRect(shown.left - g.scrollX, shown.top - g.scrollY, shown.Width(), shown.Height()));
        // The picture is scaled to the full display size and offset by the scroll position. The
        // clip keeps only its visible part.
        const QRect target(-g.scrollX, -g.scrollY, w, h);
        // The full-size bitmap is preferred whenever one was accepted.
        p.drawImage(target, fullShown.isNull() ? preview : fullShown);
        p.end();
        DrawGrid(canvas);
    }
    DrawCropFrame(canvas);
    // Drawn only once the picker has been dragged more than 2 pixels. A plain click shows no
    // rectangle.
    if (capture == Capture::Spot && spotDragged) {
        // The rectangle a picker drag will average, in window coordinates.
        QPainter p(&canvas);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(QColor::fromRgb(kCropColour), 0));
        p.drawRect(QRect(QPoint(spotPressPoint.x, spotPressPoint.y), QPoint(spotCurrentPoint.x, spotCurrentPoint.y))
                       .normalized());
    }
    return canvas;
}

// The grid and the crop frame are drawn in XOR over the picture, so they
// show on every colour; the picture itself is always drawn anew, so taking
// them away restores it exactly.
void CVelmoView::DrawGrid(QImage& canvas) const
{
    const ViewGeometry g = Geometry();
    const int n = g.Grid();
    // Grid counts of 0 or 1 draw nothing. A count of 3 draws two lines each way, splitting the
    // picture into thirds.
    if (n <= 1)
        return;
    // The grid divides the picture, not the black bands beside a 3:2 one.
    const Rect a = g.PictureArea();
    const int w = a.Width();
    const int h = a.Height();
    if (w <= 0 || h <= 0)
        return;
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(QColor::fromRgb(kGridColour), 0));
    // Lines are then given in content coordinates and land where the scrolled picture is.
    p.translate(-g.scrollX, -g.scrollY);
    for (int i = 1; i < n; ++i) {
        // The 64-bit product keeps h x i from overflowing. With h = 600 and n = 3, the lines fall
        // at top + 200 and top + 400.
        const int y = a.top + int(int64_t(h) * i / n);
        const int x = a.left + int(int64_t(i) * w / n);
        // Lines end one pixel short of the far edge, as line drawing does.
        p.drawLine(a.left, y, a.right - 1, y);
        p.drawLine(x, a.top, x, a.bottom - 1);
    }
}

void CVelmoView::DrawCropFrame(QImage& canvas) const
{
    // Without a picture there is nothing to crop: a frame kept for the next
    // picture is not shown over the empty view.
    if (!crop.IsSelected() || !doc.HasImage())
        return;
    const ViewGeometry g = Geometry();
    const IntPoint a = g.UnitsToClient(crop.cropStart);
    const IntPoint b = g.UnitsToClient(crop.cropEnd);
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // A denser grid (more than 2) gets a 5-pixel frame instead of 3, so the frame stays apart from
    // the grid lines.
    QPen pen(QColor::fromRgb(kCropColour), g.Grid() > 2 ? 5 : 3);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.translate(-g.scrollX, -g.scrollY);
    // One closed outline: every pixel of it is inverted once.
    p.drawPolygon(QPolygon({QPoint(a.x, a.y), QPoint(a.x, b.y), QPoint(b.x, b.y), QPoint(b.x, a.y)}));
    // The centre cross is drawn whenever the frame has extent in either direction. A frame
    // collapsed to one point gets only its outline.
    if (a.x != b.x || a.y != b.y) {
        const int cx = (a.x + b.x) / 2;
        const int cy = (a.y + b.y) / 2;
        // Two diagonals 20 pixels across, centred on the frame's midpoint. With corners (100, 50)
        // and (300, 250), they cross at (200, 150).
        p.drawLine(cx - 10, cy - 10, cx + 10, cy + 10);
        p.drawLine(cx - 10, cy + 10, cx + 10, cy - 10);
    }
}

// --- Crop frame -----------------------------------------------------------------------

void CVelmoView::SetCropFrame()
{
    // A null units rectangle hands the document an empty image rectangle. Otherwise CropImageRect
    // maps it with the current aspect and the geometry.
    const Rect units = crop.UnitsRect();
    // The next save develops the new area.
    doc.Output().SetCrop(units, units.IsNull() ? Rect{} : CropImageRect(units, crop.cropAspect, Geometry()));
}

void CVelmoView::RefreshSelectionHistogram()
{
    if (!crop.IsSelected())
        return;
    const ViewGeometry g = Geometry();
    // With no display size there is nowhere the frame is drawn, so no histogram is computed.
    if (g.displayWidth <= 0 || g.displayHeight <= 0)
        return;
    // The corners on the display are where the frame is drawn; the scroll
    // position moves both alike and does not enter.
    const IntPoint a = g.ContentToPreview(g.UnitsToClient(crop.cropStart));
    const IntPoint b = g.ContentToPreview(g.UnitsToClient(crop.cropEnd));
    // The corners are put in order because a frame can be dragged out in any direction.
    int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // With a full-size bitmap shown, the previews compute the region themselves. Otherwise the
    // histogram is taken from the preview bits.
    if (fullImage != nullptr)
        doc.Previews().ComputeRegionHistogram(x0, y0, x1, y1);
    else
        doc.Previews().ComputePreviewHistogram(PreviewBits().data(), DibWidth(), DibHeight(), x0, y0, x1, y1);
}

void CVelmoView::CropUpdate()
{
    // Marks the frame as changed, which enables Save As, and then runs the document crop,
    // histogram, repaint and size indicator updates.
    crop.cropModified = 1;
    SetCropFrame();
    RefreshSelectionHistogram();
    // Every crop path selects histogram source 2, while a magnifier press selects source 1.
    SetHistogramSource(2);
    viewport()->update();
    if (CMainFrame* f = Frame())
        f->UpdateSizeIndicator();
}

bool CVelmoView::ReadCropSettings(const std::string& path)
{
    // The current frame is handed to MakeLast before the file replaces it.
    crop.MakeLast();
    crop.cropFilePath = path;
    crop.ReadFile(path, unitWidth, unitHeight);
    // Reading a frame turns the crop tool on, and with it the picker off.
    if (!cropToolOn) {
        cropToolOn = 1;
        spotPickerOn = 0;
    }
    // The document's crop follows whatever was read, a frame or none.
    SetCropFrame();
    if (crop.IsSelected()) {
        crop.cropModified = 1;
        RefreshSelectionHistogram();
        SetHistogramSource(2);
        if (CVelmoApp* app = CVelmoApp::Instance())
            app->AddToRecentCropFrame(path);
    }
    // The flag is set above only on the histogram path and always ends at 0. A frame just loaded
    // does not enable Save As.
    crop.cropModified = 0;
    viewport()->update();
    if (CMainFrame* f = Frame())
        f->UpdateSizeIndicator();
    return true;
}

bool CVelmoView::WriteCropSettings(const std::string& path)
{
    // On failure the modified flag stays as it was, so Save As remains enabled.
    if (!crop.WriteFile(path))
        return false;
    crop.cropModified = 0;
    if (crop.IsSelected())
        if (CVelmoApp* app = CVelmoApp::Instance())
            app->AddToRecentCropFrame(path);
    return true;
}

void CVelmoView::CropButtonDown(IntPoint client)
{
    // No frame is drawn on the empty view: it would carry over to the next
    // picture, wherever it happened to lie.
    if (!doc.HasImage())
        return;
    const ViewGeometry g = Geometry();
    capture = Capture::Crop;
    // The press is handed over in content coordinates: client plus scroll.
    crop.ButtonDown({client.x + g.scrollX, client.y + g.scrollY}, g);
    viewport()->update();
}

void CVelmoView::CropMouseMove(IntPoint client)
{
    const ViewGeometry g = Geometry();
    // Each move resizes or moves the frame, updates everything that follows it, and may scroll one
    // step when the pointer is outside the viewport.
    crop.Drag({client.x + g.scrollX, client.y + g.scrollY}, g);
    CropUpdate();
    AutoScroll(client);
}

void CVelmoView::CropButtonUp()
{
    crop.ButtonUp();
    if (crop.IsSelected())
        crop.cropModified = 1;
    // Handed over in every case: a click that only deselected empties the
    // document's crop, so that a save is not cut by a frame no longer shown.
    SetCropFrame();
    if (crop.IsSelected()) {
        RefreshSelectionHistogram();
        SetHistogramSource(2);
    }
    viewport()->update();
}

void CVelmoView::AutoScroll(IntPoint client)
{
    const QSize size = viewport()->size();
    const Rect shown = FixedGeometry().ShownArea();
    // A viewport exactly the size of the shown area has nothing to scroll.
    if (size.width() == shown.Width() && size.height() == shown.Height())
        return;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Each move event outside the viewport scrolls one single step, so holding still outside it
    // does not keep scrolling.
    if (client.x < 0)
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (client.x >= size.width())
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (client.y < 0)
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (client.y >= size.height())
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

// --- Tools --------------------------------------------------------------------------

bool CVelmoView::CropModeHolds(Qt::KeyboardModifiers modifiers) const
{
    // Ctrl inverts the crop tool. With the tool off, Ctrl-drag crops; with it on, Ctrl gives back
    // the magnifier and panning.
    return ((modifiers & Qt::ControlModifier) != 0) != (cropToolOn != 0);
}

unsigned CVelmoView::ContextMenuId() const
{
    // The picker takes priority over the crop tool, which takes priority over the magnifier, as in
    // UpdateCursor.
    if (spotPickerOn)
        return IDR_WB_CONTEXT;
    if (cropToolOn)
        return IDR_CROP_CONTEXT;
    return IDR_MAGNIFIER_CONTEXT;
}

void CVelmoView::SetMagnifierPoint(IntPoint p)
{
    // The point is turned back to the unrotated preview. With rotate 1, (10, 20) becomes (20,
    // kPreviewHeight - 11); with rotate 2, it becomes (kPreviewWidth - 21, 10).
    switch (doc.Edit().Params().rotate) {
    case 1: p = {p.y, CVelmoDoc::kPreviewHeight - 1 - p.x}; break;
    case 2: p = {CVelmoDoc::kPreviewWidth - 1 - p.y, p.x}; break;
    default: break;
    }
    // The magnifier palette follows: it goes to the middle of the new square.
    doc.Magnifier().SetCentre(p.x, p.y);
    doc.Magnifier().Update();
}

QString CVelmoView::ReadoutText(IntPoint client, bool hsi, QColor* colour) const
{
    const ViewGeometry g = Geometry();
    // The pixel under the pointer, band included: the letterboxed bitmap is
    // read where it is shown (and nothing is read where it is not).
    const IntPoint content{client.x + g.scrollX, client.y + g.scrollY};
    const Rect shown = g.ShownArea();
    // Points outside the shown area, or outside the bitmap after mapping, give an empty string,
    // and the caller then leaves the old readout in place.
    if (content.x < shown.left || content.y < shown.top || content.x >= shown.right || content.y >= shown.bottom)
        return {};
    const IntPoint p = g.ContentToPreview(content);
    if (p.x < 0 || p.y < 0 || p.x >= DibWidth() || p.y >= DibHeight())
        return {};
    // The offset is (y x width + x) x 3 in size_t. With width 600 and point (10, 2), it is (1200 +
    // 10) x 3 = 3630. The bytes are read as blue, green, red.
    const uint8_t* px = PreviewBits().data() + (size_t(p.y) * size_t(DibWidth()) + size_t(p.x)) * 3;
    const int b = px[0], gr = px[1], r = px[2];
    if (colour != nullptr)
        *colour = QColor(r, gr, b);
    if (!hsi)
        return QString::asprintf("__ R:%03d G:%03d B:%03d", r, gr, b);
    float h = 0, s = 0, i = 0;
    // Ctrl switches the readout to hue, saturation and intensity, computed with the document's hue
    // setting.
    RGBToHSI(float(r) / 255.0f, float(gr) / 255.0f, float(b) / 255.0f, &h, &s, &i, doc.Edit().Hue());
    return QString::asprintf("__ H:%1.2f S:%1.2f I:%1.2f \n", double(h), double(s), double(i));
}

void CVelmoView::ShowReadout(IntPoint client, Qt::KeyboardModifiers modifiers)
{
    QColor colour;
    const QString text = ReadoutText(client, (modifiers & Qt::ControlModifier) != 0, &colour);
    if (text.isEmpty())
        return;
    CMainFrame* f = Frame();
    CHistogramBar* bar = f != nullptr ? f->HistogramBar() : nullptr;
    CLevelCaption* caption = bar != nullptr ? bar->LevelCaption() : nullptr;
    // The readout goes only to a level caption that is visible at the moment.
    if (caption != nullptr && caption->isVisible())
        caption->SetReadout(text, colour);
}

void CVelmoView::SetHistogramSource(int source)
{
    if (CMainFrame* f = Frame())
        if (CHistogramBar* bar = f->HistogramBar())
            bar->SetSource(source);
}

void CVelmoView::UpdateCursor(IntPoint client, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = viewport();
    if (spotPickerOn) {
        target->setCursor(spotCursor);
        return;
    }
    if (CropModeHolds(modifiers)) {
        const ViewGeometry g = Geometry();
        // While a crop drag is captured, the drag mode decides the cursor, so it does not change
        // as the pointer leaves the edge being dragged.
        const int code =
            capture == Capture::Crop ? crop.dragMode : crop.HitTest({client.x + g.scrollX, client.y + g.scrollY}, g);
        if (code != kCropHitNone)
            target->setCursor(SizingCursor(code));
        else
            target->setCursor(cropCursor);
        return;
    }
    if (capture == Capture::Pan)
        target->setCursor(Qt::ClosedHandCursor);
    else
        target->setCursor((modifiers & Qt::ShiftModifier) ? panCursor : magnifierCursor);
}

void CVelmoView::Pan(IntPoint client)
{
    // Scroll = start scroll + (press point - current point). Moving the pointer 30 pixels right
    // scrolls 30 pixels left.
    const int x = panStartScroll.x + panStartPoint.x - client.x;
    const int y = panStartScroll.y + panStartPoint.y - client.y;
    const QSize size = viewport()->size();
    const Rect shown = FixedGeometry().ShownArea();
    // Clamped to 0 .. shown size - viewport, the same limits UpdateScrollBars sets.
    horizontalScrollBar()->setValue(std::clamp(x, 0, std::max(0, shown.Width() - size.width())));
    verticalScrollBar()->setValue(std::clamp(y, 0, std::max(0, shown.Height() - size.height())));
}

void CVelmoView::mousePressEvent(QMouseEvent* event)
{
    // The base class sees every press. Only the left button starts a tool here.
    QAbstractScrollArea::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    const IntPoint client = ToPoint(event->position());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (spotPickerOn) {
        capture = Capture::Spot;
        spotPressPoint = spotCurrentPoint = client;
        spotDragged = false;
        const IntPoint p = ClientToPreview(client, true);
        // The picker sends the pressed point at once. A later drag replaces it with the
        // rectangle's mean on release.
        doc.Commands().SpotWhiteBalancePoint(p.x, p.y);
        return;
    }
    if (CropModeHolds(modifiers)) {
        CropButtonDown(client);
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        capture = Capture::Pan;
        panStartScroll = ScrollPosition();
        panStartPoint = client;
        UpdateCursor(client, modifiers);
        return;
    }
    // A plain left press places the magnifier, shows its palette and switches the histogram to
    // source 1.
    SetMagnifierPoint(ClientToPreview(client, true));
    if (CMainFrame* f = Frame())
        if (CPaletteDock* magnifier = f->Palette(ID_VIEW_MAGNIFIER))
            magnifier->show();
    SetHistogramSource(1);
}

void CVelmoView::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseMoveEvent(event);
    const IntPoint client = ToPoint(event->position());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Moves go to the captured tool. The cursor and readout are updated on every move, pressed or
    // not.
    switch (capture) {
    case Capture::Pan: Pan(client); break;
    case Capture::Crop: CropMouseMove(client); break;
    case Capture::Spot:
        spotCurrentPoint = client;
        if (std::abs(client.x - spotPressPoint.x) > 2 || std::abs(client.y - spotPressPoint.y) > 2)
            spotDragged = true;
        if (spotDragged)
            viewport()->update();
        break;
    case Capture::None: break;
    }
    UpdateCursor(client, modifiers);
    ShowReadout(client, modifiers);
}

void CVelmoView::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseReleaseEvent(event);
    const IntPoint client = ToPoint(event->position());
    // The context menu appears on release of the right button and matches the active tool.
    if (event->button() == Qt::RightButton) {
        if (CMainFrame* f = Frame())
            f->TrackPopupMenu(ContextMenuId(), nullptr, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const Capture was = capture;
    // Every left release ends the capture and clears the crop drag mode, whichever tool was
    // active.
    capture = Capture::None;
    crop.dragMode = kCropHitNone;
    if (was == Capture::Crop)
        CropButtonUp();
    if (was == Capture::Spot && spotDragged) {
        // A drag with the picker takes the mean of the rectangle it spans.
        const IntPoint a = ClientToPreview(spotPressPoint, true);
        const IntPoint b = ClientToPreview(client, true);
        doc.Commands().SpotWhiteBalanceRect(a.x, a.y, b.x, b.y);
        viewport()->update();
    }
    UpdateCursor(client, event->modifiers());
    if (CMainFrame* f = Frame())
        f->UpdateSizeIndicator();
}

void CVelmoView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const bool line = (modifiers & Qt::ShiftModifier) != 0;
    // Page keys scroll vertically, or horizontally in crop mode, and Shift turns them into single
    // steps.
    QScrollBar* pageBar = CropModeHolds(modifiers) ? h : v;
    const QSize size = viewport()->size();
    bool handled = true;
    switch (event->key()) {
    case Qt::Key_PageUp:
        pageBar->triggerAction(line ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        pageBar->triggerAction(line ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_End: {
        const Rect shown = FixedGeometry().ShownArea();
        // A value below the range, as when the picture fits, is clamped by QScrollBar to 0.
        h->setValue(shown.Width() - size.width());
        v->setValue(shown.Height() - size.height());
        break;
    }
    case Qt::Key_Home:
        h->setValue(0);
        v->setValue(0);
        break;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    default: handled = false; break;
    }
    // Ctrl and Shift change the tool under the pointer.
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    UpdateCursor({at.x(), at.y()}, modifiers);
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void CVelmoView::keyReleaseEvent(QKeyEvent* event)
{
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    // Releasing Shift or Ctrl also changes the tool: releasing Shift turns the hand back into the
    // lens.
    UpdateCursor({at.x(), at.y()}, event->modifiers());
    QWidget::keyReleaseEvent(event);
}

// --- Commands -----------------------------------------------------------------------

void CVelmoView::OnCropTool()
{
    // Toggling the crop tool always turns the picker off. Turning crop off hands the document the
    // frame again and repaints.
    spotPickerOn = 0;
    cropToolOn = cropToolOn ? 0 : 1;
    if (!cropToolOn) {
        SetCropFrame();
        viewport()->update();
    }
}

void CVelmoView::OnLoadCropFrame()
{
    std::string path;
    // When set, the hook replaces the file dialog. An empty path means nothing was chosen, and no
    // file is read.
    if (chooseCropFileToLoad) {
        path = chooseCropFileToLoad(crop.cropFilePath);
    } else {
        path = ChooseOpenFile(this, LoadString(IDS_LOAD_CROP_TITLE), LoadString(IDS_FILTER_CROP_FRAME), crop.cropFilePath);
    }
    if (!path.empty())
        ReadCropSettings(path);
}

void CVelmoView::OnSaveCropFrameAs()
{
    std::string initial = crop.cropFilePath;
    // The initial name is the last crop file. Otherwise it is an output file name built from the
    // source image, or empty when there is no source.
    if (initial.empty() && !doc.SourcePath().empty())
        initial = doc.Output().MakeOutputFileName(doc.SourcePath(), OutputFileKind::CropFrame);
    std::string path;
    if (chooseCropFileToSave) {
        path = chooseCropFileToSave(initial);
    } else if (!ChooseSaveFile(this, LoadString(IDS_SAVE_CROP_TITLE), LoadString(IDS_FILTER_CROP_FRAME), initial, path)) {
        path.clear();
    }
    if (path.empty())
        return;
    if (!WriteCropSettings(path))
        ReportFileWriteFailure(path);
    // The path is remembered even when writing failed, so the next Save As starts there.
    crop.cropFilePath = path;
}

void CVelmoView::BuildCommandMap()
{
    OnCommand(ID_EDIT_COPY, [this](unsigned) { OnEditCopy(); });

    // The magnifier is simply neither of the other tools: it clears both flags.
    OnCommand(ID_TOOL_MAGNIFIER, [this](unsigned) { cropToolOn = spotPickerOn = 0; });
    OnUpdate(ID_TOOL_MAGNIFIER, [this](CCmdUI& ui) { ui.SetCheck(!cropToolOn && !spotPickerOn); });
    OnCommand(ID_TOOL_SPOT_WB, [this](unsigned) {
        cropToolOn = 0;
        spotPickerOn = spotPickerOn ? 0 : 1;
    });
    OnUpdate(ID_TOOL_SPOT_WB, [this](CCmdUI& ui) { ui.SetCheck(spotPickerOn); });
    OnCommand(ID_CROP_TOOL, [this](unsigned) { OnCropTool(); });
    OnUpdate(ID_CROP_TOOL, [this](CCmdUI& ui) { ui.SetCheck(cropToolOn); });

    OnCommand(ID_CROP_DESELECT, [this](unsigned) {
        crop.Deselect();
        CropUpdate();
        // Cleared after CropUpdate has set it, so a deselect does not count as a change to save.
        crop.cropModified = 0;
    });
    OnUpdate(ID_CROP_DESELECT, [this](CCmdUI& ui) { ui.Enable(crop.IsSelected()); });

    struct Centring {
        unsigned id;
        bool horizontal, vertical;
    };
    // Each entry pairs a command with the axes it centres: both, vertical only, or horizontal
    // only.
    for (const Centring c : {Centring{ID_CROP_CENTRE, true, true}, Centring{ID_CROP_CENTRE_V, false, true},
                             Centring{ID_CROP_CENTRE_H, true, false}}) {
        OnCommand(c.id, [this, c](unsigned) {
            if (!crop.IsSelected())
                return;
            crop.Centre(c.horizontal, c.vertical, unitWidth, unitHeight);
            CropUpdate();
        });
        OnUpdate(c.id, [this, c](CCmdUI& ui) {
            ui.Enable(crop.IsSelected());
            ui.SetCheck(crop.IsCentred(c.horizontal, c.vertical, unitWidth, unitHeight));
        });
    }

    OnCommandRange(ID_CROP_SIZE_CURRENT, ID_CROP_SIZE_1_3, [this](unsigned id) {
        // Size presets need a loaded image, since they are sized from its unit frame.
        if (!doc.HasImage())
            return;
        crop.SizePreset(id, unitWidth, unitHeight);
        CropUpdate();
    });
    OnUpdateRange(ID_CROP_SIZE_CURRENT, ID_CROP_SIZE_1_3,
                  [this](CCmdUI& ui) { ui.SetCheck(crop.IsSizePreset(ui.id, unitWidth, unitHeight)); });

    // 34010-34019; the table has eight entries, the rest count as Free.
    OnCommandRange(ID_CROP_ASPECT_FIRST, ID_CROP_ASPECT_FIRST + 9, [this](unsigned id) {
        // The aspect index is id - ID_CROP_ASPECT_FIRST, so the fourth command gives 3. It is
        // stored in the settings at once.
        crop.SetAspect(int(id - ID_CROP_ASPECT_FIRST));
        crop.WriteAspect(Settings());
        CropUpdate();
    });
    OnUpdateRange(ID_CROP_ASPECT_FIRST, ID_CROP_ASPECT_FIRST + 9,
                  [this](CCmdUI& ui) { ui.SetCheck(ui.id == ID_CROP_ASPECT_FIRST + unsigned(crop.cropAspect)); });

    OnCommand(ID_CROP_LAST_FRAME, [this](unsigned) {
        crop.RecallLast();
        CropUpdate();
    });
    OnUpdate(ID_CROP_LAST_FRAME, [this](CCmdUI& ui) { ui.Enable(crop.HasLastFrame()); });

    OnCommand(ID_CROP_LOAD, [this](unsigned) { OnLoadCropFrame(); });
    OnCommand(ID_CROP_SAVE_AS, [this](unsigned) { OnSaveCropFrameAs(); });
    // Save As is enabled only for a selected frame changed since it was read, saved or deselected.
    OnUpdate(ID_CROP_SAVE_AS, [this](CCmdUI& ui) { ui.Enable(crop.cropModified != 0 && crop.IsSelected()); });

    // The grid over the preview (and the magnifier): count = id - 33860.
    OnCommandRange(ID_GRID_OFF, ID_GRID_MENU - 1, [this](unsigned id) {
        // The magnifier follows the switch.
        doc.Edit().SetSwitch(SwitchId::Grid, int(id - ID_GRID_OFF));
        viewport()->update();
    });
    OnUpdateRange(ID_GRID_OFF, ID_GRID_MENU - 1,
                  [this](CCmdUI& ui) { ui.SetCheck(doc.Edit().Switch(SwitchId::Grid) == int(ui.id - ID_GRID_OFF)); });
    // The grid button pops up the grid menu at the pointer. Its check shows whether any grid is
    // on.
    OnCommand(ID_GRID_MENU, [this](unsigned) {
        if (CMainFrame* f = Frame())
            f->TrackPopupMenu(IDR_GRID_MENU, nullptr, QCursor::pos());
    });
    OnUpdate(ID_GRID_MENU, [this](CCmdUI& ui) { ui.SetCheck(doc.Edit().Switch(SwitchId::Grid) > 0); });
}

} // namespace velmo
