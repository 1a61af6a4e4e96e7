/*
 * Implements a dockable magnifier palette that shows a square image, zoomed by whole-pixel
 * factors, in a scrollable view, with a zoom slider, scroll bars, a dock check and a pixel
 * readout. MagnifierView only forwards painting, resizing and mouse events to the bar. The bar
 * keeps size, zoom, offsets and view size in scroll, and mirrors them into the Qt scroll bars
 * through SyncScrollBars, with syncing blocking the echo. Document image events and edit-switch
 * changes invalidate the cached bitmap or resize the square, and Bitmap rebuilds the QImage
 * lazily. The dock flag is read from settings in the constructor and written back in the
 * destructor.
 */
#include "app/palettes/MagnifierBar.h"

#include "app/palettes/HistogramBar.h"
#include "document/VelmoDoc.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/AutoCheckBox.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/DialogText.h"
#include "platform/gui/TrackBar.h"
#include "res/ResourceIds.h"

#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace velmo {

namespace {

// The view's size while the palette is docked (the size it has in the
// palette's template); floating, the view is the square's size.
constexpr int kDockedViewSize = 256;
// Docked, the view keeps at least this much of it beside the other palettes.
constexpr int kMinDockedViewSize = 200;
// The least view side while floating; docked, the view keeps kMinDockedViewSize instead.
constexpr int kMinViewSize = 64;

// The view: a sunken frame whose events go to the palette.
class MagnifierView final : public QFrame {
public:
    MagnifierView(CMagnifierBar* owner, QWidget* parent) : QFrame(parent), bar(owner)
    {
        setObjectName(QStringLiteral("MagnifierView"));
        setFrameShape(QFrame::NoFrame);
        setMouseTracking(true);
        // The view starts with the docked minimum; the topLevelChanged handler lowers it to
        // kMinViewSize when the palette floats.
        setMinimumSize(kMinDockedViewSize, kMinDockedViewSize);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // PaintView covers the whole area (a black canvas or the window colour), so Qt need not
        // clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QSize sizeHint() const override
    {
        // Floating, the hint is the square's side, so adjustSize fits the palette to the square;
        // docked, it is 256.
        const int side = bar->isFloating() ? bar->Size() : kDockedViewSize;
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        bar->PaintView(painter);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        // The base class handles the event first; ViewResized then stores the size and re-clamps
        // the scroll through SetZoom(0).
        bar->ViewResized(size());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Qt gives fractional positions; the bar works in whole view pixels.
        bar->ViewPressed(event->position().toPoint(), event->button());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        bar->ViewMoved(event->position().toPoint(), event->buttons(), event->modifiers());
    }
    void mouseReleaseEvent(QMouseEvent* event) override { bar->ViewReleased(event->button()); }

private:
    CMagnifierBar* bar;
};

} // namespace

// The dock's body widget is created here and reached through widget() below.
CMagnifierBar::CMagnifierBar(unsigned id, const QString& caption, CVelmoDoc* document, QWidget* parent)
    : CPaletteDock(id, QStringLiteral("MagnifierBar"), caption, new QWidget, parent), doc(document)
{
    QWidget* body = widget();
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);

    // The label shows the palette's own caption.
    label = new QLabel(DialogTitle(IDD_MAGNIFIER_BAR), body);
    label->setAccessibleName(PlainCaption(label->text()));
    zoomSlider = new TrackBar(Qt::Horizontal, body);
    // The zoom starts at 1. The slider moves by one step per page and per tic, so each position is
    // a whole zoom factor.
    zoomSlider->SetRange(kMinMagnifierZoom, kMaxMagnifierZoom);
    zoomSlider->SetPageSize(1);
    zoomSlider->SetTicFreq(1);
    zoomSlider->SetPos(1);
    SetupControl(zoomSlider, IDC_MAGNIFIER_ZOOM, PlainCaption(ControlText(IDD_MAGNIFIER_BAR, IDC_MAGNIFIER_ZOOM)));
    // The scroll code is ignored; every move, including a thumb drag, sets the zoom at once.
    zoomSlider->SetScrollHandler([this](int, int position) { SetZoom(position); });

    view = new MagnifierView(this, body);
    SetupControl(view, IDC_MAGNIFIER_VIEW, PlainCaption(ControlText(IDD_MAGNIFIER_BAR, IDC_MAGNIFIER_VIEW)));
    vBar = new QScrollBar(Qt::Vertical, body);
    SetupControl(vBar, IDC_MAGNIFIER_VSCROLL,
                 PlainCaption(ControlText(IDD_MAGNIFIER_BAR, IDC_MAGNIFIER_VSCROLL)));
    hBar = new QScrollBar(Qt::Horizontal, body);
    SetupControl(hBar, IDC_MAGNIFIER_HSCROLL,
                 PlainCaption(ControlText(IDD_MAGNIFIER_BAR, IDC_MAGNIFIER_HSCROLL)));
    for (QScrollBar* bar : {hBar, vBar}) {
        bar->setSingleStep(10);
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            // SyncScrollBars sets the values from scroll itself. Without this guard each of those
            // setValue calls would write back into scroll and clamp it half-updated.
            if (syncing)
                return;
            (bar == hBar ? scroll.x : scroll.y) = value;
            // A dragged value can still fall outside the scroll's limits, for example after a size
            // change, so it is clamped before painting.
            scroll.Clamp();
            view->update();
        });
    }
    dockCheck = new AutoCheckBox(QString(), false, body);
    SetupControl(dockCheck, IDC_DOCK_MAGNIFIER, PlainCaption(ControlText(IDD_MAGNIFIER_BAR, IDC_DOCK_MAGNIFIER)));
    connect(dockCheck, &QCheckBox::clicked, this, [this] { OnDockCheck(); });

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(zoomSlider, 1);
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addWidget(view, 1, 0);
    grid->addWidget(vBar, 1, 1);
    grid->addWidget(hBar, 2, 0);
    grid->addWidget(dockCheck, 2, 1, Qt::AlignCenter);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);

    // Missing settings give 0, so the palette starts unchecked.
    dockFlag = Settings().GetProfileInt(kSettingsSection, "DockMagnifier", 0) != 0;
    dockCheck->setChecked(dockFlag);
    // -1 takes the size from the document's MagnifierSize switch, or keeps scroll.size when there
    // is no document.
    SetSize(-1);
    if (doc != nullptr) {
        // Without a document the bar has no subscriptions and shows its own square (UpdateBitmap)
        // or the test pattern.
        imageSubscription = doc->Subscribe([this](DocImageEvent event) { OnImageEvent(event); });
        editSubscription = doc->Edit().Subscribe([this](const EditChange& change) { OnEditChange(change); });
    }

    // Floating, the view takes the square's size and starts at its corner;
    // docked, its own size again.
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        // Floating, the view restarts at the square's top-left corner and the palette shrinks to
        // fit. SetZoom(0) then re-clamps the scroll for the new view and syncs the bars.
        if (floating) {
            scroll.x = 0;
            scroll.y = 0;
        }
        const int least = floating ? kMinViewSize : kMinDockedViewSize;
        view->setMinimumSize(least, least);
        view->updateGeometry();
        if (floating)
            adjustSize();
        SetZoom(0);
    });
}

CMagnifierBar::~CMagnifierBar()
{
    // The subscriptions are dropped first, so no document event calls into the bar while it is
    // being destroyed.
    imageSubscription.Reset();
    editSubscription.Reset();
    Settings().WriteProfileInt(kSettingsSection, "DockMagnifier", dockFlag ? 1 : 0);
}

void CMagnifierBar::SetReadoutCaption(CLevelCaption* caption)
{
    readoutCaption = caption;
}

void CMagnifierBar::OnImageEvent(DocImageEvent event)
{
    // MagnifierMoved re-centres the view. Load, close and a new magnifier render change the square
    // shown, so they drop the cached bitmap. The remaining events do not affect this palette.
    switch (event) {
    case DocImageEvent::MagnifierMoved:
        SetCenter();
        break;
    case DocImageEvent::Loaded:
    case DocImageEvent::Closed:
    case DocImageEvent::MagnifierRendered:
        // The square shown (or none) is another now.
        bitmapValid = false;
        view->update();
        break;
    case DocImageEvent::PreviewDeveloped:
    case DocImageEvent::PreviewReprofiled:
    case DocImageEvent::FullPreviewScaled:
    case DocImageEvent::SelectionHistogram:
    case DocImageEvent::LensInfoChanged:
        break;
    }
}

void CMagnifierBar::OnEditChange(const EditChange& change)
{
    // Only edit-state switches matter; MagnifierSize rebuilds the square and Grid repaints the
    // lines.
    if (change.target != EditTarget::Switch)
        return;
    if (change.switchId == SwitchId::MagnifierSize) {
        const int n = doc->Edit().Switch(SwitchId::MagnifierSize);
        // Skipped when the size is unchanged, for example when the change came from SetSize's own
        // write-back.
        if (n != scroll.size)
            SetSize(n);
    } else if (change.switchId == SwitchId::Grid) {
        view->update();
    }
}

QWidget* CMagnifierBar::View() const
{
    return view;
}

// -1 means the current size. MagnifierSizeOrDefault normalises the result, and the document's
// switch is written only when it differs, so the two stay equal.
void CMagnifierBar::SetSize(int n)
{
    if (n == -1)
        n = doc != nullptr ? doc->Edit().Switch(SwitchId::MagnifierSize) : scroll.size;
    n = MagnifierSizeOrDefault(n);
    if (doc != nullptr && doc->Edit().Switch(SwitchId::MagnifierSize) != n)
        doc->Edit().SetSwitch(SwitchId::MagnifierSize, n);
    scroll.size = n;
    // The test pattern is regenerated for the new side, because it stands in whenever no valid
    // square exists.
    pattern = MagnifierTestPattern(n);
    // A square of the other size no longer fits.
    if (square != nullptr && square->width != n)
        square.reset();
    bitmapValid = false;
    view->updateGeometry();
    // Floating, the palette takes the view's new size; docked, the view's
    // size does not depend on the square's.
    if (isFloating())
        adjustSize();
    // SetZoom(0) recomputes the scroll limits for the new square and syncs the slider and the
    // bars.
    SetZoom(0);
}

// The stored square is used only when there is no document; with a document, Square reads the
// magnifier's image instead.
void CMagnifierBar::UpdateBitmap(std::shared_ptr<const DisplayImage> image)
{
    square = std::move(image);
    bitmapValid = false;
    view->update();
}

void CMagnifierBar::SetCenter()
{
    scroll.SetCenter();
    SyncScrollBars();
    view->update();
}

void CMagnifierBar::SetZoom(int zoom)
{
    scroll.SetZoom(zoom);
    // The slider is moved only when the scroll's zoom differs from it, for example after the
    // scroll adjusts a requested zoom.
    if (zoomSlider->GetPos() != scroll.zoom)
        zoomSlider->SetPos(scroll.zoom);
    SyncScrollBars();
    view->update();
}

void CMagnifierBar::SyncScrollBars()
{
    // Set for the whole update, so the valueChanged handlers ignore these programmatic changes.
    syncing = true;
    hBar->setRange(0, scroll.LimitX());
    // The page step is at least 1, even when the view is wider than the scaled square.
    hBar->setPageStep(std::max(1, scroll.PageX()));
    hBar->setValue(scroll.x);
    vBar->setRange(0, scroll.LimitY());
    vBar->setPageStep(std::max(1, scroll.PageY()));
    vBar->setValue(scroll.y);
    syncing = false;
}

// A click has already flipped the check, so the flag only copies it. ToggleDock flips both the
// flag and the check itself.
void CMagnifierBar::OnDockCheck()
{
    dockFlag = dockCheck->isChecked();
    ApplyDockFlag();
}

void CMagnifierBar::ToggleDock()
{
    dockFlag = !dockFlag;
    dockCheck->setChecked(dockFlag);
    ApplyDockFlag();
}

void CMagnifierBar::ApplyDockFlag()
{
    // The floating layout places every palette itself.
    if (floatingLayout && floatingLayout())
        return;
    if (dockFlag) {
        // The corner is read before setFloating, so the floating palette appears where it was
        // docked and cannot dock again.
        const QPoint corner = mapToGlobal(QPoint(0, 0));
        setFloating(true);
        move(corner);
        SetDockable(false);
    } else {
        SetDockable(true);
        ToggleDocking();
    }
}

bool CMagnifierBar::ShowsPicture() const
{
    // With no document the bar always shows something: its own square or the pattern.
    return doc == nullptr || doc->HasImage();
}

std::shared_ptr<const DisplayImage> CMagnifierBar::Square() const
{
    if (!ShowsPicture())
        return nullptr;
    std::shared_ptr<const DisplayImage> current = doc != nullptr ? doc->Magnifier().Image() : square;
    // A square is rejected unless it matches the current size and its buffer holds stride times
    // height bytes. For example, a 64-pixel side with stride 192 needs at least 12288 bytes; a
    // shorter buffer falls back to the pattern.
    if (current == nullptr || current->width != scroll.size || current->height != scroll.size ||
        current->bgr.size() < size_t(current->stride) * size_t(current->height))
        return nullptr;
    return current;
}

const DisplayImage& CMagnifierBar::ShownPixels() const
{
    const std::shared_ptr<const DisplayImage> current = Square();
    // The pattern is the fallback, so readouts always have pixels to read while a picture is
    // shown.
    return current != nullptr ? *current : pattern;
}

QImage CMagnifierBar::Bitmap() const
{
    if (!ShowsPicture())
        return {};
    std::shared_ptr<const DisplayImage> current = Square();
    // The bitmap is rebuilt when it was invalidated or when a different square (another shared
    // pointer) is now current; otherwise the cached QImage is reused.
    if (!bitmapValid || bitmapOf != current) {
        bitmap = MagnifierBitmap(current != nullptr ? *current : pattern);
        bitmapOf = std::move(current);
        bitmapValid = true;
    }
    return bitmap;
}

void CMagnifierBar::PaintView(QPainter& painter)
{
    const QRect area(QPoint(0, 0), view->size());
    if (!ShowsPicture()) {
        // With no picture the view shows only the window colour: no pattern, grid or readout.
        painter.fillRect(area, palette().window());
        return;
    }
    QImage canvas(area.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        const QImage shown = Bitmap();
        // The origin is in square pixels, the top-left one visible.
        const QPoint origin = scroll.Origin();
        const int k = scroll.zoom;
        // Whole magnifier pixels, each k x k, so that the drawing, the
        // readout and the grid agree.
        const int columns = std::min((area.width() + k - 1) / k, shown.width() - origin.x());
        const int rows = std::min((area.height() + k - 1) / k, shown.height() - origin.y());
        if (columns > 0 && rows > 0)
            p.drawImage(QRect(0, 0, columns * k, rows * k), shown, QRect(origin.x(), origin.y(), columns, rows));
        const int grid = doc != nullptr ? doc->Edit().Switch(SwitchId::Grid) : 0;
        if (grid > 0) {
            // XOR drawing keeps the grid lines visible over any pixel colour.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(QPen(Qt::white, 1));
            for (int u : scroll.GridLines(grid, origin.x(), area.width()))
                p.drawLine(u, 0, u, area.height() - 1);
            for (int v : scroll.GridLines(grid, origin.y(), area.height()))
                p.drawLine(0, v, area.width() - 1, v);
        }
    }
    // The frame is drawn into an off-screen canvas, then put on the view in one draw.
    painter.drawImage(0, 0, canvas);
}

void CMagnifierBar::ViewResized(QSize size)
{
    scroll.viewWidth = size.width();
    scroll.viewHeight = size.height();
    // SetZoom(0) re-clamps the offsets and scroll bar ranges for the new view size.
    SetZoom(0);
}

void CMagnifierBar::ViewPressed(QPoint p, Qt::MouseButton button)
{
    // A left press starts a pan. Pan measures from the press point and the offset saved here, not
    // step by step, so drift cannot build up.
    if (button == Qt::LeftButton) {
        panning = true;
        panStart = p;
        panScroll = QPoint(scroll.x, scroll.y);
        return;
    }
    // A right press on a loaded picture sets a spot white balance at the square pixel under the
    // cursor; PixelAt gives nothing outside the drawn pixels.
    if (button == Qt::RightButton && doc != nullptr && doc->HasImage())
        if (const std::optional<QPoint> pixel = scroll.PixelAt(p))
            doc->Magnifier().SpotWhiteBalance(pixel->x(), pixel->y());
}

void CMagnifierBar::ViewMoved(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Panning needs the left button still held. A move without it ends the pan, for example when
    // the release happened outside the view.
    if (panning && (buttons & Qt::LeftButton)) {
        scroll.Pan(panScroll, p.x() - panStart.x(), p.y() - panStart.y());
        SyncScrollBars();
        view->update();
        return;
    }
    panning = false;
    if (!ShowsPicture())
        return;
    const std::optional<QPoint> pixel = scroll.PixelAt(p);
    if (!pixel)
        return;
    const DisplayImage& pixels = ShownPixels();
    // Pixels are 3 bytes each, in blue, green, red order, which is why r and b are read swapped.
    const uint8_t* px = pixels.Row(pixel->y()) + size_t(pixel->x()) * 3;
    const int b = px[0], g = px[1], r = px[2];
    // Without a document the readout uses HLS.
    const HueModel model = doc != nullptr ? doc->Edit().Hue() : HueModel::HLS;
    // The Ctrl key passes true to PixelReadout, so the same pixel can be read out in another form.
    ShowReadout(PixelReadout(r, g, b, (modifiers & Qt::ControlModifier) != 0, model), QColor(r, g, b));
}

void CMagnifierBar::ViewReleased(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        panning = false;
}

void CMagnifierBar::ShowReadout(const QString& text, QColor swatch)
{
    // The text is kept even when no caption is attached.
    lastReadout = text;
    if (readoutCaption != nullptr)
        readoutCaption->SetReadout(text, swatch);
}

bool CMagnifierBar::OnCopyImage()
{
    // The clipboard gets the unzoomed bitmap. A null bitmap, as when no picture is shown, reports
    // false.
    const QImage shown = Bitmap();
    if (shown.isNull())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    clipboard->setImage(shown);
    return true;
}

} // namespace velmo
