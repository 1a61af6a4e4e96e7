/*
 * The program's main window: it holds the view (centred in a grey ViewHolder), the two toolbars,
 * the status bar and the dockable palettes, and it sends menu, toolbar, accelerator and popup
 * commands through a CommandRoute built on each call. The frame has two display modes: in fixed
 * mode RecalcLayout sizes the window from the widgets' size hints so that the chosen preview size
 * fits the desktop; in full mode, entered by maximising or by a zoom command, the view fills the
 * window. OnCreate builds everything in a set order and restores the stored window position and
 * dock layout; OnClose stores them again, and the constructor reads the preview size and float
 * flag back. After edits and commands UpdateToolBars refreshes button and palette states. The
 * window manager's moves, exposes and activations queue a placement check, which relayouts only
 * when the reported decorations have changed.
 */
#include "app/MainFrame.h"

#include "app/AppDocHost.h"
#include "app/CommandValues.h"
#include "app/DocCommands.h"
#include "app/palettes/HistogramBar.h"
#include "app/palettes/PaletteDock.h"
#include "app/palettes/PaletteInterfaces.h"
#include "app/VelmoApp.h"
#include "app/VelmoView.h"
#include "app/dialogs/ProcessingDlg.h"
#include "develop/output/SaveDocument.h"
#include "document/VelmoDoc.h"
#include "params/EditState.h"
#include "platform/core/MessageBox.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/DialogFont.h"
#include "platform/gui/QtMenus.h"
#include "platform/gui/StatusProgress.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"
#include "res/StringMessage.h"
#include "res/StringTable.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QStatusTipEvent>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace velmo {

namespace {

// Short alias for the settings section that every profile read and write in this file uses.
constexpr const char* kS = kSettingsSection;

// The central area: the view, centred when the window is larger than it
// (fixed mode), filling it in full mode.
class ViewHolder final : public QWidget {
public:
    // The view sits in the only grid cell, centred until SetFill lets it fill the cell; the dark
    // background shows around a view smaller than the window.
    ViewHolder(CVelmoView* shown, QWidget* parent) : QWidget(parent), view(shown)
    {
        setObjectName(QStringLiteral("ViewHolder"));
        grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(view, 0, 0, Qt::AlignCenter);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(64, 64, 64));
        setPalette(p);
    }
    // An empty alignment lets the grid stretch the view over the whole cell (full mode);
    // AlignCenter keeps the view at its own fixed size in the middle (fixed mode).
    void SetFill(bool fill) { grid->setAlignment(view, fill ? Qt::Alignment() : Qt::AlignCenter); }

private:
    CVelmoView* view;
    QGridLayout* grid;
};

} // namespace

// Index 0 is the base preview and 1 to 5 scale it by 3/2, 2, 1/2, 1/3 and 1/4, with integer
// division; a base of 600 × 400 becomes 900 × 600 at index 1 and 150 × 100 at index 5. Any other
// index keeps the base.
QSize PreviewDisplaySize(int index, bool portrait)
{
    // A portrait picture swaps the preview's width and height before scaling.
    int w = portrait ? CVelmoDoc::kPreviewHeight : CVelmoDoc::kPreviewWidth;
    int h = portrait ? CVelmoDoc::kPreviewWidth : CVelmoDoc::kPreviewHeight;
    switch (index) {
    case 1: w = w * 3 / 2; h = h * 3 / 2; break;
    case 2: w *= 2; h *= 2; break;
    case 3: w /= 2; h /= 2; break;
    case 4: w /= 3; h /= 3; break;
    case 5: w /= 4; h /= 4; break;
    default: break;
    }
    return {w, h};
}

// Gives the full-mode display size from the view's client size, the zoom and the size of the saved
// output, so that the picture on screen keeps the output's proportions.
DisplaySize FullModeDisplayFor(const CVelmoDoc& doc, int viewWidth, int viewHeight, bool portrait, int zoomPercent)
{
    // The scale of the saved picture: the output size of the whole image
    // (a crop frame cuts the file, not the scale; the view shows the whole
    // picture with the frame over it).
    const int mode = doc.Output().Options().sizeMode & 7;
    // The low three bits of sizeMode choose the output mode, and bit 8 is added when the image has
    // its Bayer flag set, before the output size is worked out for the image size and rotation.
    const OutputSize out = OutputSizeFor(mode | (doc.Image().bayerFlag ? 8 : 0), doc.Image().imageWidth,
                                         doc.Image().imageHeight, doc.Edit().Params().rotate);
    // A preview-size file is the 4:3 preview, bands and all.
    const bool letterboxed = HasLetterboxBand(doc.Camera().Family()) && !IsPreviewSizeMode(mode);
    return FullModeDisplaySize(viewWidth, viewHeight, portrait, zoomPercent, out.width, out.height, letterboxed);
}

// Turns the 16 stored bytes (left, top, right, bottom as four native-order int32, the way OnClose
// writes them) into a window rectangle, or nothing when the size is wrong or the window would be
// smaller than 64 × 48 or larger than 32768 on a side.
std::optional<QRect> WindowPositionFromBytes(const std::vector<uint8_t>& bytes, const std::vector<QRect>& screens)
{
    if (bytes.size() != 16)
        return std::nullopt;
    int32_t v[4];
    std::memcpy(v, bytes.data(), sizeof v);
    // Differences are taken in 64 bits so that extreme stored corners cannot overflow; {100, 50,
    // 900, 650} gives an 800 × 600 window at (100, 50).
    const int64_t w = int64_t(v[2]) - v[0];
    const int64_t h = int64_t(v[3]) - v[1];
    if (w < 64 || h < 48 || w > 32768 || h > 32768)
        return std::nullopt;
    QRect r(v[0], v[1], int(w), int(h));
    // With no screens to check against, the rectangle is taken as stored.
    if (screens.empty())
        return r;
    // Enough of the window shows on some screen to be grabbed.
    for (const QRect& s : screens) {
        const QRect seen = s.intersected(r);
        if (seen.width() >= 64 && seen.height() >= 48)
            return r;
    }
    // Off every screen: onto the nearest one, shrunk to fit.
    const QRect* nearest = &screens.front();
    // The nearest screen is the one whose centre is closest to the window's centre by squared
    // distance; on a tie the first one found stays.
    int64_t best = INT64_MAX;
    for (const QRect& s : screens) {
        const int64_t dx = int64_t(s.center().x()) - r.center().x();
        const int64_t dy = int64_t(s.center().y()) - r.center().y();
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = &s;
        }
    }
    // The window is shrunk to the screen and pushed inside it; an 800-wide window at x 3000 with
    // one 1920-wide screen at 0 ends up at x 1120 (1919 − 800 + 1).
    r.setSize(r.size().boundedTo(nearest->size()));
    r.moveLeft(std::clamp(r.left(), nearest->left(), nearest->right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), nearest->top(), nearest->bottom() - r.height() + 1));
    return r;
}

// The command object is created here because the command map and every route hand out a pointer to
// it.
CMainFrame::CMainFrame(CVelmoApp& application, CVelmoDoc& document, AppDocHost& docHost)
    : app(application), doc(document), host(docHost), docCommands(std::make_unique<CDocCommands>(document, *this))
{
    setObjectName(QStringLiteral("MainFrame"));
    // A caption with the system menu, minimise, maximise and close: a
    // maximise from the window manager enters full mode.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    SettingsStore& s = Settings();
    // A stored preview size outside 0 to 5 falls back to the base size.
    previewSize = s.GetProfileInt(kS, "PreviewSize", 0);
    if (previewSize < 0 || previewSize > 5)
        previewSize = 0;
    // Any nonzero stored value counts as 1, so floatPalettes only ever holds 0 or 1.
    floatPalettes = s.GetProfileInt(kS, "FlaotPalettes", 0) != 0 ? 1 : 0;
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    // A desktop rectangle supplied through the options takes the place of the real screens in
    // DesktopRect and RestoreLayout.
    desktopRect = app.GetOptions().desktopRect;
}

// The frame is returned only once OnCreate succeeds; otherwise the unique_ptr destroys the
// half-built frame and the caller gets null.
std::unique_ptr<CMainFrame> CMainFrame::Create(CVelmoApp& app, CVelmoDoc& doc, AppDocHost& host)
{
    std::unique_ptr<CMainFrame> frame(new CMainFrame(app, doc, host));
    if (!frame->OnCreate())
        return nullptr;
    return frame;
}

CMainFrame::~CMainFrame()
{
    if (QWindow* window = windowHandle())
        window->removeEventFilter(this);
    // QWidget's destructor, which runs after this one, closes a window still
    // on screen and takes the palettes and toolbars down: their visibility
    // and dock signals must not reach this frame then.
    layoutTimer.stop();
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

// The order matters: the command map exists before menus and toolbars ask for states, the toolbars
// exist before WatchLayout connects to them, and the palettes exist before RestoreLayout, since a
// stored dock layout can only be applied to existing docks.
bool CMainFrame::OnCreate()
{
    BuildCommandMap();
    CreateView();
    if (!CreateMenus() || !CreateToolBars())
        return false;
    CreateStatusBar();
    WatchLayout();
    if (!CreatePalettes())
        return false;
    RestoreLayout();
    RecalcLayout();
    UpdateToolBars();
    return true;
}

void CMainFrame::CreateView()
{
    // The view is parented to the frame and then reparented by the holder's grid; the holder
    // becomes the central widget.
    view = new CVelmoView(doc, this);
    viewHolder = new ViewHolder(view, this);
    setCentralWidget(viewHolder);
}

bool CMainFrame::CreateMenus()
{
    const MenuResource* menu = FindMenuResource(IDR_MAINFRAME);
    if (menu == nullptr)
        return false;
    // Menu items and accelerators all end in ExecuteCommand, so every source of a command goes
    // through the same modal check and route.
    const CommandSink sink = [this](unsigned id) { ExecuteCommand(id); };
    BuildMenuBar(menuBar(), *menu, sink, [this] { return Route(); });
    InstallAccelerators(this, sink);
    return true;
}

bool CMainFrame::CreateToolBars()
{
    const ToolBarResource* toolbar = FindToolBarResource(IDR_MAINFRAME);
    const ToolBarResource* paletteButtons = FindToolBarResource(IDR_PALETTES_BAR);
    if (toolbar == nullptr || paletteButtons == nullptr)
        return false;
    const CommandSink sink = [this](unsigned id) { ExecuteCommand(id); };
    mainToolBar = new CommandToolBar(*toolbar, {}, sink, this);
    mainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    mainToolBar->setWindowTitle(CommandTip(ID_VIEW_TOOLBAR));
    addToolBar(Qt::TopToolBarArea, mainToolBar);

    // Button i: caption item i with three blanks, cut to 7 characters.
    std::vector<std::string> items;
    // Captions come from a string list; buttons beyond the list get an empty caption, which the
    // padding still turns into three blanks.
    LoadStringList(IDS_PALETTE_CAPTIONS, &items);
    std::vector<QString> captions;
    for (size_t i = 0; i < paletteButtons->count; ++i) {
        const QString item = i < items.size() ? QString::fromStdString(items[i]) : QString();
        // Characters, not bytes: a translated caption may hold umlauts.
        captions.push_back((item + QStringLiteral("   ")).left(7));
    }
    palettesBar = new CommandToolBar(*paletteButtons, captions, sink, this);
    palettesBar->setObjectName(QStringLiteral("PalettesBar"));
    palettesBar->setWindowTitle(CommandTip(ID_VIEW_PALETTES_BAR));
    addToolBar(Qt::BottomToolBarArea, palettesBar);
    return true;
}

void CMainFrame::CreateStatusBar()
{
    messagePane = new StatusProgressPane(statusBar());
    messagePane->SetMessage(StringText(AFX_IDS_IDLEMESSAGE));
    statusBar()->addWidget(messagePane, 1);
    sizePane = new QLabel(statusBar());
    sizePane->setObjectName(QStringLiteral("SizePane"));
    sizePane->setAlignment(Qt::AlignCenter);
    // The size pane is kept wide enough for the sample text plus 12 pixels, so the output size
    // text fits without the status bar jumping.
    sizePane->setMinimumWidth(sizePane->fontMetrics().horizontalAdvance(StringText(IDS_SIZE_PANE)) + 12);
    statusBar()->addPermanentWidget(sizePane);
    const unsigned indicatorIds[3] = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    for (int i = 0; i < 3; ++i) {
        // Lock-key states cannot be read portably; the panes keep their width.
        indicators[size_t(i)] = new QLabel(statusBar());
        // Each indicator keeps the width of its own text plus 8 pixels while staying blank.
        indicators[size_t(i)]->setMinimumWidth(
            indicators[size_t(i)]->fontMetrics().horizontalAdvance(StringText(indicatorIds[i])) + 8);
        statusBar()->addPermanentWidget(indicators[size_t(i)]);
    }
    statusBar()->setSizeGripEnabled(false);
}

void CMainFrame::WatchLayout()
{
    // Edits do not refresh the toolbars at once: each change only schedules the idle updater,
    // which runs UpdateToolBars later.
    idle = new IdleUpdater([this] { UpdateToolBars(); }, this);
    // The subscription is held in a member so that it lasts as long as the frame.
    idleAfterEdits = doc.Edit().Subscribe([this](const EditChange&) { idle->Schedule(); });
    // A single-shot zero-interval timer folds several toolbar visibility changes in one burst of
    // events into one RecalcLayout once control returns to the event loop.
    layoutTimer.setSingleShot(true);
    layoutTimer.setInterval(0);
    connect(&layoutTimer, &QTimer::timeout, this, [this] { RecalcLayout(); });
    for (QToolBar* bar : {static_cast<QToolBar*>(mainToolBar), static_cast<QToolBar*>(palettesBar)})
        connect(bar, &QToolBar::visibilityChanged, this, [this] { ScheduleLayout(); });
}

void CMainFrame::RestoreLayout()
{
    std::vector<uint8_t> stored;
    // The dock layout is restored only when a usable window position was stored; a missing or
    // rejected position leaves the default layout.
    if (Settings().GetProfileBinary(kS, "WindowPosition", stored)) {
        std::vector<QRect> screens;
        for (QScreen* screen : QGuiApplication::screens())
            screens.push_back(screen->availableGeometry());
        // A desktop rectangle from the options replaces the list of real screens as the only area
        // the window must be on.
        if (desktopRect)
            screens = {desktopRect()};
        if (const std::optional<QRect> position = WindowPositionFromBytes(stored, screens)) {
            RestoreWindowPosition(*position);
            LoadBarState("DockingBarState");
        }
    }
    Settings().GetProfileInt(kS, "Zoomed", 0);
}

void CMainFrame::RestoreWindowPosition(const QRect& stored)
{
    setGeometry(stored);
}

bool CMainFrame::SaveBarState(const char* name)
{
    // The layout is saved with kLayoutStateVersion so that a layout written under another version
    // number is rejected by restoreState.
    const QByteArray state = saveState(kLayoutStateVersion);
    return Settings().WriteProfileBinary(kS, name, state.constData(), size_t(state.size()));
}

bool CMainFrame::LoadBarState(const char* name)
{
    std::vector<uint8_t> bytes;
    // Nothing stored, or an empty value, leaves the current dock layout as it is.
    if (!Settings().GetProfileBinary(kS, name, bytes) || bytes.empty())
        return false;
    const bool restored =
        restoreState(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
                     kLayoutStateVersion);
    // The tool palettes never dock, whatever a layout says.
    for (CPaletteDock* p : {selColorBar, lensBar, freeCurveBar})
        if (p != nullptr && !p->IsDockable() && !p->isFloating())
            p->setFloating(true);
    // The result is restoreState's; the tool palettes are floated even when the restore failed.
    return restored;
}

QRect CMainFrame::DesktopRect() const
{
    if (desktopRect)
        return desktopRect();
    // Without a screen for the window or a primary screen, a fixed 1920 × 1080 area is used.
    QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return s != nullptr ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
}

bool CMainFrame::IsTabbedUI() const
{
    // The tabbed parameters palette is used while the UseOldUI switch is 0; any other value
    // selects the separate palettes.
    return doc.Edit().Switch(SwitchId::UseOldUI) == 0;
}

CPaletteDock* CMainFrame::ParametersPalette() const
{
    return IsTabbedUI() ? paramTabBar : paramBar;
}

IMagnifierPalette* CMainFrame::MagnifierPalette() const
{
    // The casts give null when the bar is absent or does not implement the interface.
    return dynamic_cast<IMagnifierPalette*>(magnifierBar);
}

IExifPalette* CMainFrame::ExifPalette() const
{
    return dynamic_cast<IExifPalette*>(exifBar);
}

QWidget* CMainFrame::GetBarById(unsigned id) const
{
    // Maps the view commands onto the bars, so that one toggle handler and one update handler
    // serve every palette and the framework's toolbar and status bar ids.
    switch (id) {
    case ID_VIEW_PARAMS: return paramBar;
    case ID_VIEW_HISTOGRAM: return histogramBar;
    case ID_VIEW_MAGNIFIER: return magnifierBar;
    case ID_VIEW_CURVE: return curveBar;
    case ID_VIEW_EXIF: return exifBar;
    case ID_VIEW_PALETTES_BAR: return palettesBar;
    case ID_VIEW_SELCOLOR: return selColorBar;
    case ID_VIEW_LENS: return lensBar;
    case ID_VIEW_FREECURVE: return freeCurveBar;
    case ID_VIEW_PARAMTAB: return paramTabBar;
    case AFX_IDW_TOOLBAR: return mainToolBar;
    case AFX_IDW_STATUS_BAR: return statusBar();
    default: return nullptr;
    }
}

CPaletteDock* CMainFrame::Palette(unsigned viewId) const
{
    return dynamic_cast<CPaletteDock*>(GetBarById(viewId));
}

CHistogramBar* CMainFrame::HistogramBar() const
{
    return dynamic_cast<CHistogramBar*>(histogramBar);
}

PaletteCommands CMainFrame::CommandsForPalettes()
{
    return {[this](unsigned id) { ExecuteCommand(id); }, [this] { return Route(); }};
}

CommandRoute CMainFrame::Route(CCmdTarget* owner) const
{
    // The route lists the given owner, the view, the document commands, this frame and the
    // application; const_cast is needed because the route holds non-const targets while Route is
    // const.
    return CommandRoute({owner, view, docCommands.get(), const_cast<CMainFrame*>(this), &app});
}

void CMainFrame::ExecuteCommand(unsigned id, CCmdTarget* owner)
{
    // A long command pumps events; no other command may start inside it.
    if (InModalWork())
        return;
    // A command that the route reports as disabled is dropped, so an accelerator for a greyed item
    // does nothing.
    const CommandRoute route = Route(owner);
    if (!route.IsEnabled(id))
        return;
    route.Execute(id);
    // After a command that closed the window, no toolbar state is touched.
    if (!closing)
        UpdateToolBars();
}

void CMainFrame::ScheduleLayout()
{
    // A relayout requested while one runs, or after closing began, is dropped rather than queued.
    if (!closing && !inLayout)
        layoutTimer.start();
}

void CMainFrame::UpdateToolBars()
{
    if (closing)
        return;
    const CommandRoute route = Route();
    if (mainToolBar != nullptr) {
        // The main toolbar's buttons take their enabled and checked states from the same route the
        // command would run through.
        mainToolBar->UpdateButtons(route);
        // The size-mode buttons' tips are the document's size captions.
        for (unsigned id = ID_SIZE_FULL; id <= ID_SIZE_PREVIEW; ++id)
            if (QAction* button = mainToolBar->ButtonAction(id))
                button->setToolTip(QString::fromStdString(
                    doc.Output().FormatOutputSize(OutputScaleOfCommand(id), nullptr, 0).substr(0, 80)));
    }
    if (palettesBar != nullptr)
        palettesBar->UpdateButtons(route);
    // The shown palettes' controls (the framework's idle update of its
    // control bars).
    for (CPaletteDock* p : {paramBar, paramTabBar, histogramBar, magnifierBar, selColorBar, lensBar, exifBar,
                            curveBar, freeCurveBar})
        if (p != nullptr && p->isVisible())
            p->UpdateControls(route);
}

void CMainFrame::TrackPopupMenu(unsigned menuId, CCmdTarget* owner, QPoint globalPos)
{
    const MenuResource* resource = FindMenuResource(menuId);
    if (resource == nullptr)
        return;
    QMenu* menu = BuildContextMenu(
        *resource, [this, owner](unsigned id) { ExecuteCommand(id, owner); }, [this, owner] { return Route(owner); },
        this);
    menu->exec(globalPos);
    delete menu;
}

void CMainFrame::BuildCommandMap()
{
    OnCommand(ID_RESET, [this](unsigned) { OnReset(); });

    OnCommand(ID_FLOAT_PALETTES, [this](unsigned) {
        floatPalettes = floatPalettes ? 0 : 1;
        DockOrFloatPalettes(floatPalettes == 0);
    });
    OnUpdate(ID_FLOAT_PALETTES, [this](CCmdUI& ui) { ui.SetCheck(floatPalettes); });

    OnCommand(ID_RESET_PALETTES, [this](unsigned) { ResetPaletteLayout(); });
    OnCommand(ID_HIDE_PALETTES, [this](unsigned) { OnHidePalettes(); });

    // One range handles every palette toggle; the update handler below uses the same range, which
    // also holds ID_FLOAT_PALETTES.
    OnCommandRange(ID_VIEW_PALETTE_FIRST, ID_VIEW_PALETTE_LAST, [this](unsigned id) { OnViewPalette(id); });
    // In tabbed mode the feature items are checked by the tab page shown: pages 0 to 2 for
    // parameters, 3 free curve, 4 lens, 5 selected colour; other ids, and all ids in the old UI,
    // check the bar's own visibility.
    OnUpdateRange(ID_VIEW_PALETTE_FIRST, ID_VIEW_PALETTE_LAST, [this](CCmdUI& ui) {
        if (ui.id == ID_FLOAT_PALETTES) {
            ui.SetCheck(floatPalettes);
            return;
        }
        if (IsTabbedUI() && paramTabBar != nullptr) {
            const bool shown = !paramTabBar->isHidden();
            const int page = paramTabBar->CurrentPage();
            switch (ui.id) {
            case ID_VIEW_PARAMS: ui.SetCheck(shown && page <= 2); return;
            case ID_VIEW_SELCOLOR: ui.SetCheck(shown && page == 5); return;
            case ID_VIEW_LENS: ui.SetCheck(shown && page == 4); return;
            case ID_VIEW_FREECURVE: ui.SetCheck(shown && page == 3); return;
            default: break;
            }
        }
        if (QWidget* bar = GetBarById(ui.id))
            ui.SetCheck(!bar->isHidden());
    });

    // The preview sizes: x1, x1.5, x2 in the menu; 1/2, 1/3, 1/4 without items.
    OnCommandRange(ID_PREVIEW_SIZE_FIRST, ID_PREVIEW_SIZE_FIRST + 5, [this](unsigned id) { OnPreviewSize(id); });
    // Only one preview size is checked, and none in full mode: ID_PREVIEW_SIZE_FIRST + 2 is
    // checked when previewSize is 2.
    OnUpdateRange(ID_PREVIEW_SIZE_FIRST, ID_PREVIEW_SIZE_FIRST + 5, [this](CCmdUI& ui) {
        ui.SetCheck(!previewFull && ui.id == ID_PREVIEW_SIZE_FIRST + unsigned(previewSize));
    });

    OnCommandRange(ID_ZOOM_FREE, ID_ZOOM_300, [this](unsigned id) { SetPreviewZoom(int(id)); });
    // The zoom table is indexed by id − ID_ZOOM_FREE; the free item is checked in full mode, the
    // fixed zooms are enabled only in full mode and checked when their percent equals zoomPercent.
    OnUpdateRange(ID_ZOOM_FREE, ID_ZOOM_300, [this](CCmdUI& ui) {
        static constexpr int kZoom[] = {0, 0, 50, 100, 200, 300};
        if (ui.id == ID_ZOOM_FREE) {
            ui.SetCheck(previewFull);
            return;
        }
        ui.Enable(previewFull != 0);
        ui.SetCheck(previewFull != 0 && kZoom[ui.id - ID_ZOOM_FREE] == zoomPercent);
    });

    OnCommand(ID_FONT_NORMAL, [this](unsigned id) { OnFontCommand(id); });
    OnCommand(ID_FONT_CHOOSE, [this](unsigned id) { OnFontCommand(id); });
    // "Normal font" is checked while the dialog font has point size 0, the value ID_FONT_NORMAL
    // sets.
    OnUpdateRange(ID_FONT_NORMAL, ID_FONT_CHOOSE,
                  [](CCmdUI& ui) { ui.SetCheck(ui.id == ID_FONT_NORMAL && DialogFont().pointSize == 0); });

    OnCommand(ID_USE_OLD_UI, [this](unsigned) { OnUseOldUI(); });
    OnUpdate(ID_USE_OLD_UI, [this](CCmdUI& ui) { ui.SetCheck(doc.Edit().Switch(SwitchId::UseOldUI) != 0); });

    OnCommandRange(ID_FOCUS_CONTROL_FIRST, ID_FOCUS_CONTROL_LAST, [this](unsigned id) { FocusPaletteControl(id); });
    // The histogram's source: preview, magnifier, selection.
    OnCommandRange(ID_HISTOGRAM_SOURCE_FIRST, ID_HISTOGRAM_SOURCE_LAST, [this](unsigned id) {
        if (CHistogramBar* histogram = HistogramBar())
            histogram->SetSource(int(id - ID_HISTOGRAM_SOURCE_FIRST));
    });
    OnUpdateRange(ID_HISTOGRAM_SOURCE_FIRST, ID_HISTOGRAM_SOURCE_LAST, [this](CCmdUI& ui) {
        CHistogramBar* histogram = HistogramBar();
        ui.SetCheck(histogram != nullptr && histogram->Source() == int(ui.id - ID_HISTOGRAM_SOURCE_FIRST));
    });
    // These controls are enabled only while the parameters have twoFrames set.
    OnUpdateRange(ID_TWO_FRAME_CONTROL_FIRST, ID_TWO_FRAME_CONTROL_LAST,
                  [this](CCmdUI& ui) { ui.Enable(doc.Edit().Params().twoFrames != 0); });

    // The framework's bar toggles for the toolbar and the status bar.
    OnCommandRange(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, [this](unsigned id) {
        // setVisible(isHidden()) flips the bar's visibility; the relayout follows because the
        // frame size depends on which bars show.
        if (QWidget* bar = GetBarById(id))
            bar->setVisible(bar->isHidden());
        RecalcLayout();
    });
    OnUpdateRange(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, [this](CCmdUI& ui) {
        if (QWidget* bar = GetBarById(ui.id))
            ui.SetCheck(!bar->isHidden());
    });
}

// In the old UI, and for any id other than the four feature ids in tabbed mode, the command
// toggles the bar itself.
void CMainFrame::OnViewPalette(unsigned id)
{
    QWidget* bar = GetBarById(id);
    if (bar == nullptr)
        return;
    if (IsTabbedUI() && paramTabBar != nullptr) {
        switch (id) {
        case ID_VIEW_PARAMS:
            // Pressing "Parameters" repeatedly steps the tab pages: hidden → page 0, then 1, 2 …
            // 5, and from page 5 the palette hides.
            if (paramTabBar->isHidden()) {
                paramTabBar->ShowPage(0);
                paramTabBar->show();
            } else if (featurePageShown >= 0 && paramTabBar->CurrentPage() == featurePageShown) {
                // The palette shows a feature's page that its own command
                // opened: "Parameters" shows the parameters again rather
                // than stepping on to the next feature.
                paramTabBar->ShowPage(0);
            } else if (paramTabBar->CurrentPage() >= 5) {
                paramTabBar->hide();
            } else {
                paramTabBar->ShowPage(paramTabBar->CurrentPage() + 1);
            }
            // Any "Parameters" press clears the feature page, so the next press steps on normally.
            featurePageShown = -1;
            return;
        case ID_VIEW_SELCOLOR:
        case ID_VIEW_LENS:
        case ID_VIEW_FREECURVE:
            // The feature's page is shown and remembered, so that a following "Parameters" press
            // returns to page 0.
            featurePageShown = id == ID_VIEW_SELCOLOR ? 5 : id == ID_VIEW_LENS ? 4 : 3;
            paramTabBar->ShowPage(featurePageShown);
            paramTabBar->show();
            return;
        default:
            break;
        }
    }
    bar->setVisible(bar->isHidden());
    RecalcLayout();
}

void CMainFrame::OnHidePalettes()
{
    // Hides every palette shown (the palettes bar stays); pressed again
    // while none shows, it brings back those it hid.
    std::vector<unsigned> shown;
    // The palettes bar and the float toggle share the palette id range but are not palettes, so
    // they are skipped.
    for (unsigned id = ID_VIEW_PALETTE_FIRST; id < ID_VIEW_PALETTE_LAST; ++id) {
        if (id == ID_VIEW_PALETTES_BAR || id == ID_FLOAT_PALETTES)
            continue;
        if (CPaletteDock* p = Palette(id); p != nullptr && !p->isHidden())
            shown.push_back(id);
    }
    if (!shown.empty()) {
        for (unsigned id : shown)
            Palette(id)->hide();
        // The hidden ids are kept so that the next press, when nothing shows, brings back exactly
        // those palettes.
        hiddenByHide = std::move(shown);
    } else {
        for (unsigned id : hiddenByHide)
            if (CPaletteDock* p = Palette(id))
                p->show();
        hiddenByHide.clear();
    }
    RecalcLayout();
}

void CMainFrame::OnUseOldUI()
{
    // Floating palettes are docked before the switch so that the change of UI starts from a docked
    // layout.
    if (floatPalettes == 1) {
        floatPalettes = 0;
        DockOrFloatPalettes(true);
    }
    doc.Edit().SetSwitch(SwitchId::UseOldUI, doc.Edit().Switch(SwitchId::UseOldUI) ? 0 : 1);
    // In tabbed mode the selected colour, lens and free curve palettes are hidden because their
    // pages live in the tab palette.
    if (doc.Edit().Switch(SwitchId::UseOldUI) == 0)
        for (CPaletteDock* p : {lensBar, freeCurveBar, selColorBar})
            if (p != nullptr)
                p->hide();
    // Only one of the two parameters palettes shows.
    if (paramBar != nullptr)
        paramBar->setVisible(doc.Edit().Switch(SwitchId::UseOldUI) != 0);
    if (paramTabBar != nullptr)
        paramTabBar->setVisible(doc.Edit().Switch(SwitchId::UseOldUI) == 0);
    RecalcLayout();
}

void CMainFrame::OnReset()
{
    // The palettes follow the record; the defaults' turn may be another.
    doc.Camera().SetDefaultParameters();
    RecalcLayout();
    doc.Commands().OnParametersChanged();
}

bool CMainFrame::FocusPaletteControl(unsigned id)
{
    CPaletteDock* p = ParametersPalette();
    return p != nullptr && p->FocusControl(id);
}

// The current dock layout is saved under a second name so that EndChromaticSearch can put it back
// after the magnifier has been floated to the frame's corner.
void CMainFrame::BeginChromaticSearch()
{
    SaveBarState("DockingBarState2");
    if (magnifierBar != nullptr) {
        magnifierBar->show();
        magnifierBar->setFloating(true);
        magnifierBar->move(frameGeometry().topLeft());
    }
    // The dialog lives until EndChromaticSearch resets it; ChromaticSearchProgress gives false
    // while there is none.
    processing = std::make_unique<CProcessingDlg>(std::string(), this);
    processing->SetProgress(0);
    // The rest of the program takes no input while the search runs; the
    // dialog's Cancel does.
    processing->hide();
    processing->setWindowModality(Qt::ApplicationModal);
    processing->show();
}

bool CMainFrame::ChromaticSearchProgress(int percent)
{
    if (processing == nullptr)
        return false;
    processing->SetProgress(percent);
    // Pumping events lets the dialog repaint and its Cancel be clicked; the return value tells the
    // search to stop.
    QCoreApplication::processEvents();
    return processing->cancelRequested != 0;
}

void CMainFrame::EndChromaticSearch()
{
    processing.reset();
    LoadBarState("DockingBarState2");
    RecalcLayout();
}

void CMainFrame::OnFontCommand(unsigned id)
{
    DialogFontSetting& font = DialogFont();
    if (id == ID_FONT_NORMAL) {
        font.pointSize = 0;
    } else if (id == ID_FONT_CHOOSE) {
        std::optional<DialogFontSetting> chosen;
        // A chooseFont hook, when set, replaces the font dialog; a dialog closed without OK leaves
        // the font unchanged.
        if (chooseFont) {
            chosen = chooseFont(font);
        } else {
            bool ok = false;
            const QFont picked = QFontDialog::getFont(&ok, ResolveDialogFont(font), this);
            if (ok)
                chosen = DialogFontSetting{picked.family().toStdString(), picked.pointSize() & 0xFFFF};
        }
        if (chosen)
            font = *chosen;
    }
    // The palettes stay (with everything they hold) and take the new font.
    for (CPaletteDock* p : {paramBar, paramTabBar, histogramBar, magnifierBar, selColorBar, lensBar, exifBar,
                            curveBar, freeCurveBar})
        if (p != nullptr)
            p->ApplyFont();
    RecalcLayout();
}

// Turning resizability off only recentres the view and drops the size grip; the fixed sizes
// themselves come from RecalcLayout.
void CMainFrame::SetResizable(bool resizable)
{
    if (resizable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        view->setMinimumSize(64, 48);
        view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    static_cast<ViewHolder*>(viewHolder)->SetFill(resizable);
    statusBar()->setSizeGripEnabled(resizable);
}

void CMainFrame::RecalcLayout()
{
    // The guard stops re-entry: the resize and layout activation done here can reach resizeEvent,
    // which calls RecalcLayout again in full mode.
    if (inLayout || view == nullptr)
        return;
    inLayout = true;
    const bool portrait = doc.Edit().Params().rotate != 0;
    if (previewFull) {
        SetResizable(true);
        // The layout is activated first so that the view's size is already the one the window
        // gives it.
        layout()->activate();
        const QSize client = view->size();
        const DisplaySize display = FullModeDisplayFor(doc, client.width(), client.height(), portrait, zoomPercent);
        view->SetDisplaySize(display.width, display.height, display.pictureOnly);
    } else {
        // Everything below follows from the widgets' size hints, never from
        // the window's current size nor from the docks' current sizes: the
        // result is the same however often it runs and whether or not the
        // last resize of the window has arrived.
        SetResizable(false);
        const QSize want = PreviewDisplaySize(previewSize, portrait);
        // The window manager's decorations take room on the desktop too: as
        // reported now, else as last reported sensibly (none before the
        // manager has framed the window; a check fits the frame again once
        // it has, see CheckPlacement).
        if (const std::optional<QMargins> reported = ReportedDecorations())
            decorations = *reported;
        // Decorations count on both sides: 8-pixel left and right borders take 16 pixels of width.
        const QSize margins(decorations.left() + decorations.right(), decorations.top() + decorations.bottom());
        const QSize room = DesktopRect().size() - margins;
        // The toolbars can shrink (their buttons go into an extension menu);
        // the view shrinks only when its own row or column cannot fit.
        const FrameNeeds needs = FrameSizeFor(want);
        QSize viewSize = want;
        // Only the overflow is taken from the view: with a wanted width of 900, a view row of 1100
        // and 1000 pixels of room, the view becomes 800 wide, but never less than 64 (48 for the
        // height).
        if (needs.viewRow > room.width())
            viewSize.setWidth(std::max(64, want.width() - (needs.viewRow - room.width())));
        if (needs.size.height() > room.height())
            viewSize.setHeight(std::max(48, want.height() - (needs.size.height() - room.height())));
        view->setFixedSize(viewSize);
        // The picture is still developed at the wanted size; only the view's widget shrinks, so a
        // clamped view shows part of it.
        view->SetDisplaySize(want.width(), want.height(), false);
        const QSize full = FrameSizeFor(viewSize).size;
        // A frame that does not fit, or whose view had to shrink, is moved to the desktop's corner
        // below; otherwise it is only kept on the desktop where it is.
        const bool clamped = full.width() > room.width() || full.height() > room.height() || viewSize != want;
        const QSize target = full.boundedTo(room);
        // The frame takes the size that shows the preview and cannot be made
        // smaller; its maximum stays open, since window managers offer
        // maximise (which starts full mode) only to a window whose size may
        // change.
        if (minimumSize() != target)
            setMinimumSize(target);
        if (maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // A maximised window keeps its size; only its minimum changes.
        if (size() != target && !isMaximized())
            resize(target);
        layout()->activate();
        if (clamped)
            MoveFrameTo(DesktopRect().topLeft());
        else
            KeepOnDesktop(target + margins);
    }
    UpdateSizeIndicator();
    inLayout = false;
}

// With a 1000-wide desktop at 0, a frame 700 wide standing at x 500 moves to x 300; a frame larger
// than the desktop is put at the desktop's left or top edge.
void CMainFrame::KeepOnDesktop(QSize frameSize)
{
    // A frame that grew (a turned picture is taller) moves back as far as
    // needed to stay within the desktop's available area.
    const QRect desktop = DesktopRect();
    // The window's outer corner is its client corner less the decorations this frame counts, not
    // the ones Qt reports.
    const QPoint at = geometry().topLeft() - QPoint(decorations.left(), decorations.top());
    QPoint inside = at;
    inside.setX(std::max(desktop.left(), std::min(at.x(), desktop.left() + desktop.width() - frameSize.width())));
    inside.setY(std::max(desktop.top(), std::min(at.y(), desktop.top() + desktop.height() - frameSize.height())));
    if (inside != at)
        MoveFrameTo(inside);
}

void CMainFrame::MoveFrameTo(QPoint outerTopLeft)
{
    // Before the window exists the platform places its frame at that point.
    if (!testAttribute(Qt::WA_WState_Created)) {
        move(outerTopLeft);
        return;
    }
    // Afterwards the window's own corner goes inside the decorations
    // counted: move() offsets by the frame Qt last read, which may be one
    // the window manager had not finished building.
    const QPoint client = outerTopLeft + QPoint(decorations.left(), decorations.top());
    if (client != geometry().topLeft())
        move(client - (geometry().topLeft() - frameGeometry().topLeft()));
}

// Nothing is reported while the window is hidden or has no native window, or when a margin is
// negative.
std::optional<QMargins> CMainFrame::ReportedDecorations() const
{
    const QWindow* window = windowHandle();
    if (window == nullptr || !isVisible())
        return std::nullopt;
    const QMargins m = window->frameMargins();
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return std::nullopt;
    return m;
}

void CMainFrame::PostPlacementCheck()
{
    // The flag lets only one check wait in the queue, however many events ask for one.
    if (placementCheckPosted || closing)
        return;
    placementCheckPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            placementCheckPosted = false;
            CheckPlacement();
        },
        Qt::QueuedConnection);
}

void CMainFrame::CheckPlacement()
{
    // Placement is checked only for a shown, normal window in fixed mode outside a layout pass.
    if (closing || inLayout || previewFull || !isVisible() || isMaximized() || isMinimized() || isFullScreen())
        return;
    // Only new decorations: a frame the user moved stays where it was put.
    const std::optional<QMargins> reported = ReportedDecorations();
    if (reported && *reported != decorations)
        RecalcLayout();
}

CMainFrame::FrameNeeds CMainFrame::FrameSizeFor(QSize viewSize) const
{
    // Gives the width of the view's row and the whole client size the frame needs around a view of
    // the given size, from size hints only.
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    // The docked palettes by side: along a side they stack, across it the
    // largest decides.
    int left = 0, right = 0, top = 0, bottom = 0;       // extent across the side
    int leftLong = 0, rightLong = 0, topLong = 0, bottomLong = 0; // extent along it
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isHidden() || dock->isFloating())
            continue;
        const QSize hint = dock->sizeHint();
        auto add = [&](int& across, int& along, int a, int l) {
            across = std::max(across, a);
            // Docks on the same side add up along it, with one separator between each two.
            along += (along != 0 ? separator : 0) + l;
        };
        switch (dockWidgetArea(dock)) {
        case Qt::LeftDockWidgetArea: add(left, leftLong, hint.width(), hint.height()); break;
        case Qt::RightDockWidgetArea: add(right, rightLong, hint.width(), hint.height()); break;
        case Qt::TopDockWidgetArea: add(top, topLong, hint.height(), hint.width()); break;
        case Qt::BottomDockWidgetArea: add(bottom, bottomLong, hint.height(), hint.width()); break;
        default: break;
        }
    }
    int toolWidth = 0, toolTop = 0, toolBottom = 0;
    for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->isHidden() || bar->isFloating())
            continue;
        const QSize hint = bar->sizeHint();
        // Toolbars are taken at their widest hint; their heights count only at the top and bottom
        // areas.
        toolWidth = std::max(toolWidth, hint.width());
        const Qt::ToolBarArea area = toolBarArea(bar);
        if (area == Qt::TopToolBarArea)
            toolTop = std::max(toolTop, hint.height());
        else if (area == Qt::BottomToolBarArea)
            toolBottom = std::max(toolBottom, hint.height());
    }
    FrameNeeds needs;
    // A side with no docks adds neither width nor separator.
    needs.viewRow = (left ? left + separator : 0) + viewSize.width() + (right ? right + separator : 0);
    const int middle = std::max({viewSize.height(), leftLong, rightLong});
    const int menu = menuBar()->isHidden() ? 0 : menuBar()->sizeHint().height();
    const int status = statusBar()->isHidden() ? 0 : statusBar()->sizeHint().height();
    // The frame is as wide as the widest of the view row, the top and bottom dock rows and the
    // toolbars.
    needs.size.setWidth(std::max({needs.viewRow, topLong, bottomLong, toolWidth}));
    // The height stacks menu, top toolbars, top docks, the middle row, bottom docks, bottom
    // toolbars and status bar.
    needs.size.setHeight(menu + toolTop + (top ? top + separator : 0) + middle + (bottom ? bottom + separator : 0) +
                         toolBottom + status);
    return needs;
}

void CMainFrame::UpdateSizeIndicator()
{
    // Without a picture there is no output size to show.
    if (sizePane != nullptr)
        sizePane->setText(doc.HasImage()
                              ? QString::fromStdString(doc.Output().FormatOutputSize(std::nullopt, nullptr, 2))
                              : QString());
}

void CMainFrame::SetPreviewZoom(int idOrFlag)
{
    // A value above ID_PREVIEW_SIZE_LAST is a zoom command id; anything smaller is taken as the
    // full-mode flag itself.
    if (idOrFlag > int(ID_PREVIEW_SIZE_LAST)) {
        static constexpr int kZoom[] = {0, 0, 50, 100, 200, 300};
        const int index = idOrFlag - int(ID_ZOOM_FREE);
        previewFull = 1;
        // ID_ZOOM_FREE and the id after it give 0, and an index outside the table also gives 0.
        zoomPercent = index >= 0 && index < 6 ? kZoom[index] : 0;
        SetResizable(true);
        RecalcLayout();
    } else {
        previewFull = idOrFlag;
    }
    SetResizable(previewFull != 0);
    DockOrFloatPalettes(floatPalettes == 0);
    update();
}

// Called from changeEvent when the window manager maximised the frame; keepMaximized is true only
// while the palettes are docked or floated for the new mode.
void CMainFrame::EnterFullMode()
{
    previewFull = 1;
    SetResizable(true);
    // The window manager maximised the frame already: it stays maximised.
    keepMaximized = true;
    DockOrFloatPalettes(floatPalettes == 0);
    keepMaximized = false;
    update();
}

void CMainFrame::OnPreviewSize(unsigned id)
{
    // A size command in full mode first leaves it: the window is restored from maximised and the
    // palettes are laid out for fixed mode before the new size applies.
    if (previewFull) {
        if (isMaximized())
            showNormal();
        previewFull = 0;
        SetResizable(false);
        DockOrFloatPalettes(floatPalettes == 0);
        update();
    }
    previewSize = int(id - ID_PREVIEW_SIZE_FIRST);
    // The index is kept to 0 to 5, the range PreviewDisplaySize knows.
    if (previewSize < 0 || previewSize > 5)
        previewSize = 0;
    RecalcLayout();
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths)
{
    activateWindow();
    // Only a single dropped file is opened; several files show a message and open nothing.
    if (paths.size() == 1)
        app.OpenDocumentFile(paths.front());
    else
        ShowMessageId(IDS_DROP_ONE_FILE, MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::Progress(int percent, const char* label, int area)
{
    if (messagePane != nullptr)
        messagePane->ShowProgress(percent, QString::fromStdString(ProgressLabelText(label != nullptr ? label : "")),
                                  area == -1);
}

void CMainFrame::OnDevelopProgress(int percent, const std::string& label)
{
    Progress(percent, label.c_str(), 1);
}

void CMainFrame::OnFullPreviewReady()
{
    doc.Previews().MakeFullBitmap();
}

// The palette change runs from the event queue, after the current handler has returned.
void CMainFrame::PostPaletteLayout(bool docked)
{
    QMetaObject::invokeMethod(
        this,
        [this, docked] {
            floatPalettes = docked ? 0 : 1;
            DockOrFloatPalettes(docked);
        },
        Qt::QueuedConnection);
}

void CMainFrame::OnClose()
{
    SettingsStore& s = Settings();
    s.WriteProfileInt(kS, "Zoomed", isMaximized() ? 1 : 0);
    // Maximised or minimised geometry is not stored: the window is restored first so the normal
    // rectangle is written.
    if (isMaximized() || isMinimized())
        showNormal();
    const QRect g = geometry();
    // Right and bottom are written as left + width and top + height, which WindowPositionFromBytes
    // subtracts back to the size.
    const int32_t rect[4] = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    s.WriteProfileBinary(kS, "WindowPosition", rect, sizeof rect);
    SaveBarState("DockingBarState");
    s.WriteProfileInt(kS, "PreviewSize", previewSize);
    s.WriteProfileInt(kS, "PreviewFull", previewFull);
    s.WriteProfileInt(kS, "FlaotPalettes", floatPalettes);
    s.WriteProfileString(kS, "FrameVer", kFrameVersion);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    OnClose();
    // closing is set after the settings are written; from then on UpdateToolBars, ScheduleLayout
    // and the placement checks do nothing.
    closing = true;
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // The drag is accepted as soon as one of its URLs is a local file.
    if (event->mimeData()->hasUrls())
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    // A drop with no local file is ignored and not accepted.
    if (paths.empty())
        return;
    event->acceptProposedAction();
    OnDropFiles(paths);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Maximising enters full mode (the window then fills the screen).
    if (event->type() == QEvent::WindowStateChange && isMaximized() && !previewFull)
        EnterFullMode();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show that the program itself makes sets up the filter and re-shows the
    // palettes.
    if (event->spontaneous() || shownOnce)
        return;
    shownOnce = true;
    // The window manager frames the window before it exposes it.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    // Palettes that float at start-up were put on screen before the frame
    // (they are created with it). A window manager keeps a tool window above
    // the window it belongs to only when that one was there first: once the
    // frame is on screen, they are put there again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (dock->isFloating() && dock->isVisible()) {
                    // Hiding and showing each shown floating palette puts it on screen again after
                    // the frame.
                    dock->hide();
                    dock->show();
                }
        },
        Qt::QueuedConnection);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // In full mode the view follows every resize of the window.
    if (previewFull) {
        RecalcLayout();
        return;
    }
    // The window manager's answer to a resize (ours: a turn to portrait
    // grows the frame).
    if (event->spontaneous())
        PostPlacementCheck();
}

bool CMainFrame::event(QEvent* event)
{
    // The window manager's answers: it moved or activated the frame.
    if ((event->type() == QEvent::Move && event->spontaneous()) || event->type() == QEvent::WindowActivate)
        PostPlacementCheck();
    // Status tips go to the message pane; an empty tip brings back the idle message, and the event
    // stops here.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (messagePane != nullptr)
            messagePane->SetMessage(tip.isEmpty() ? StringText(AFX_IDS_IDLEMESSAGE) : tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only exposes of this frame's own native window queue a placement check; everything is passed
    // on.
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        PostPlacementCheck();
    return QMainWindow::eventFilter(watched, event);
}

} // namespace velmo
