// The frame's layout: the view at every preview size and rotation, the fit
// on a small desktop, full mode and zoom, the stored window position, and
// the layout kept across a restart.
#include "app/CommandValues.h"
#include "app/palettes/PaletteDock.h"
#include "app/VelmoView.h"
#include "platform/gui/QtMenus.h"
#include "res/ResourceIds.h"
#include "tests/app/AppTest.h"
#include "tests/app/AppTestEnv.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include <algorithm>

#include <cstring>

namespace velmo::test {

namespace {

// Records the order of the Show events of the frame and its palettes.
class ShowOrder final : public QObject {
public:
    // Appends the watched object each time a Show event reaches a QMainWindow or a CPaletteDock,
    // so one object can appear several times, once per showing, in arrival order.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show &&
            (qobject_cast<QMainWindow*>(watched) != nullptr || dynamic_cast<CPaletteDock*>(watched) != nullptr))
            shown.push_back(watched);
        // Returning false leaves the event unhandled, so the filter only observes and the window
        // still receives its Show.
        return false;
    }
    // Index of the object's first showing in the recorded sequence, or -1 when it was never shown.
    int First(const QObject* o) const
    {
        const auto at = std::find(shown.begin(), shown.end(), o);
        return at == shown.end() ? -1 : int(at - shown.begin());
    }
    // Index of the object's last showing, found by searching from the back. Example: shown = [A,
    // B, A]; the reverse search stops at the A stored at index 2, rend - at is 3, and minus 1
    // gives 2.
    int Last(const QObject* o) const
    {
        const auto at = std::find(shown.rbegin(), shown.rend(), o);
        return at == shown.rend() ? -1 : int(shown.rend() - at) - 1;
    }

private:
    // Addresses only, compared for identity and never dereferenced; the filter owns none of these
    // objects.
    std::vector<const QObject*> shown;
};

// Packs left, top, right and bottom as four 32-bit values in native byte order into 16 bytes. This
// is the length that the stored window position is checked against below.
std::vector<uint8_t> RectBytes(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t v[4] = {left, top, right, bottom};
    std::vector<uint8_t> bytes(16);
    std::memcpy(bytes.data(), v, 16);
    return bytes;
}

} // namespace

// Each private slot is one Qt Test case, and each builds its own AppRun, so no frame state carries
// from one case to the next.
class FrameLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Runs every rotation from 0 to 2 against all six preview sizes. Any nonzero rotation expects
    // the landscape size transposed: size 2 with rotate 1 expects 768x1024.
    void ViewHasThePreviewSizeForEverySizeAndRotation()
    {
        AppRun run;
        CMainFrame& frame = run.Frame();
        CVelmoView& view = *frame.GetActiveView();
        struct Case {
            int size;
            QSize landscape;
        };
        // Preview index to landscape view size. The index is added to ID_PREVIEW_SIZE_FIRST to
        // form the command, and PreviewSizeIndex must report the same index back.
        const Case cases[] = {{0, {512, 384}}, {1, {768, 576}}, {2, {1024, 768}},
                              {3, {256, 192}}, {4, {170, 128}}, {5, {128, 96}}};
        for (int rotate = 0; rotate <= 2; ++rotate)
            for (const Case& c : cases) {
                run.Doc().Edit().SetField(ParamField::rotate, rotate);
                frame.ExecuteCommand(ID_PREVIEW_SIZE_FIRST + unsigned(c.size));
                ProcessEvents();
                const QSize expected = rotate ? c.landscape.transposed() : c.landscape;
                QCOMPARE(frame.PreviewSizeIndex(), c.size);
                QCOMPARE(view.size(), expected);
                // Both the widget size and the display size must match, so the picture fills the
                // view with no scrolling at any fixed preview size.
                QCOMPARE(QSize(view.DisplayWidth(), view.DisplayHeight()), expected);
                // The pass is idempotent: again, nothing moves.
                const QRect before = frame.geometry();
                // Two layout passes in a row must not resize the view or move the frame; a pass
                // that reacted to its own previous result would fail here.
                frame.RecalcLayout();
                frame.RecalcLayout();
                ProcessEvents();
                QCOMPARE(view.size(), expected);
                QCOMPARE(frame.geometry(), before);
                // The frame holds the view: nothing of it is cut off.
                QVERIFY(frame.rect().contains(QRect(view.mapTo(&frame, QPoint(0, 0)), view.size())));
            }
        run.Doc().Edit().SetField(ParamField::rotate, 0);
    }

    // A 1024x700 desktop with preview size 2 (1024x768) stored, so the preview cannot fit
    // vertically.
    void LargePreviewOnASmallDesktopMovesToTheCornerAndFits()
    {
        AppRun::Setup setup;
        setup.desktop = [] { return QRect(0, 0, 1024, 700); };
        setup.presets = [](SettingsStore& s) { s.WriteProfileInt(kSettingsSection, "PreviewSize", 2); };
        AppRun run(setup);
        CMainFrame& frame = run.Frame();
        // The frame is moved off the corner first, so the check below proves the layout pass moved
        // it back to 0,0.
        frame.move(200, 100);
        frame.RecalcLayout();
        ProcessEvents();
        QCOMPARE(frame.frameGeometry().topLeft(), QPoint(0, 0));
        QVERIFY(frame.frameGeometry().width() <= 1024);
        QVERIFY(frame.frameGeometry().height() <= 700);
        CVelmoView& view = *frame.GetActiveView();
        // The view is cut shorter than 768 to keep the frame inside 700, yet the display keeps the
        // full picture size.
        QVERIFY(view.height() < 768);
        // The picture keeps its size; the view scrolls over it.
        QCOMPARE(QSize(view.DisplayWidth(), view.DisplayHeight()), QSize(1024, 768));
    }

    // Stored indices below 0 or from 6 up fall back to index 0 and its 512x384 view. The case at 6
    // is the first value past the six valid indices.
    void StoredPreviewSizeOutOfRangeCountsAsZero()
    {
        for (int stored : {-1, 6, 9, 1000}) {
            AppRun::Setup setup;
            setup.presets = [stored](SettingsStore& s) { s.WriteProfileInt(kSettingsSection, "PreviewSize", stored); };
            AppRun run(setup);
            QCOMPARE(run.Frame().PreviewSizeIndex(), 0);
            QCOMPARE(run.Frame().GetActiveView()->size(), QSize(512, 384));
        }
    }

    // Opens a small RAF so there is a picture; ID_ZOOM_FREE enters full mode, where the display
    // follows the window instead of a preset size.
    void FullModeFitsTheWindowAndZoomFollowsTheOutputSize()
    {
        TempDir dir;
        AppRun::Setup setup;
        setup.arguments = {WriteSmallRaf(dir.path(), "DSCF0004.RAF")};
        AppRun run(setup);
        CMainFrame& frame = run.Frame();
        CVelmoView& view = *frame.GetActiveView();
        // The 100% zoom is offered only once full mode is on.
        QVERIFY(!run.Frame().Route().IsEnabled(ID_ZOOM_100)); // only in full mode

        frame.ExecuteCommand(ID_ZOOM_FREE);
        QVERIFY(frame.IsFullMode());
        QVERIFY(frame.Route().IsEnabled(ID_ZOOM_100));
        frame.resize(1300, 1000);
        ProcessEvents();
        const QSize client = view.size();
        // The display fits a 4:3 box into the client area. Its width is rounded up to a multiple
        // of 4, while its height comes from the unrounded width. Example: client 1280x950 gives
        // 950*4/3 = 1266, so the width is (1266+3)&~3 = 1268 and the height is 1266*3/4 = 949.
        const int width = std::min(client.width(), client.height() * 4 / 3);
        QCOMPARE(view.DisplayWidth(), (width + 3) & ~3);
        QCOMPARE(view.DisplayHeight(), width * 3 / 4);
        // 1300x1000 is large enough that the view must grow past the 512 of preview size 0.
        QVERIFY(view.width() > 512);

        frame.ExecuteCommand(ID_ZOOM_100);
        QCOMPARE(frame.ZoomPercent(), 100);
        int w = 0, h = 0;
        // Reads "WxH" from the formatted output size. If the parse fails, w and h stay 0 and the
        // comparison then expects 0x0.
        std::sscanf(run.Doc().Output().FormatOutputSize(std::nullopt, nullptr, 2).c_str(), "%dx%d", &w, &h);
        QCOMPARE(QSize(view.DisplayWidth(), view.DisplayHeight()), QSize(w, h));
        frame.ExecuteCommand(ID_ZOOM_200);
        // 200% doubles both sides of the 100% size.
        QCOMPARE(QSize(view.DisplayWidth(), view.DisplayHeight()), QSize(w * 2, h * 2));

        // A preview size leaves full mode and the fixed size returns.
        frame.ExecuteCommand(ID_PREVIEW_SIZE_FIRST);
        ProcessEvents();
        QVERIFY(!frame.IsFullMode());
        QCOMPARE(view.size(), QSize(512, 384));
        // Back in a fixed preview size, the minimum size equals the frame size, so the frame
        // cannot be shrunk below the size that shows the preview.
        QCOMPARE(frame.minimumSize(), frame.size()); // the normal size again
    }

    // Checks what a window manager needs to offer maximise, then drives a maximise through the
    // QWindow as a window manager would, and expects full mode to follow.
    void WindowManagerMayMaximiseAndAMaximiseEntersFullMode()
    {
        TempDir dir;
        AppRun::Setup setup;
        setup.arguments = {WriteSmallRaf(dir.path(), "DSCF0006.RAF")};
        AppRun run(setup);
        CMainFrame& frame = run.Frame();
        CVelmoView& view = *frame.GetActiveView();
        QWindow* window = frame.windowHandle();
        QVERIFY(window != nullptr);
        // What the window manager reads: the caption's buttons from the
        // window flags, and the size constraints. It offers maximise only
        // when the maximum lies above the minimum.
        for (const Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                          Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
            QVERIFY2(window->flags().testFlag(hint), qPrintable(QString::number(int(hint), 16)));
        QVERIFY(!frame.IsFullMode());
        // Outside full mode the minimum is the normal size.
        QCOMPARE(window->minimumSize(), frame.size()); // the normal size is the least
        // The maximum must exceed the frame size on both axes, or a window manager would treat the
        // window as fixed-size and withhold maximise.
        QVERIFY(window->maximumSize().width() > frame.width() && window->maximumSize().height() > frame.height());

        // The window manager maximises: full mode, and the frame stays maximised.
        window->setWindowStates(Qt::WindowMaximized);
        ProcessEvents(20);
        QVERIFY(frame.IsFullMode());
        QVERIFY(frame.isMaximized());
        // A size grip appears only once the window can be resized freely.
        QVERIFY(frame.statusBar()->isSizeGripEnabled());
        // The same 4:3 fit and round-up-to-4 rule as in free zoom.
        QCOMPARE(view.DisplayWidth(), (std::min(view.width(), view.height() * 4 / 3) + 3) & ~3);

        // A preview size leaves it: the window is restored to the size that
        // shows the preview, and may be maximised again.
        frame.ExecuteCommand(ID_PREVIEW_SIZE_FIRST);
        ProcessEvents(20);
        QVERIFY(!frame.IsFullMode());
        // The preview command must also clear the maximised state, not just leave full mode.
        QVERIFY(!frame.isMaximized());
        QCOMPARE(view.size(), QSize(512, 384));
        QCOMPARE(window->minimumSize(), frame.size());
        QVERIFY(window->maximumSize().width() > frame.width() && window->maximumSize().height() > frame.height());
    }

    // Places the frame near the lower right corner, then turns the picture to portrait so the
    // frame grows taller than the room left below it.
    void TurningToPortraitKeepsTheFrameOnTheDesktop()
    {
        const QRect desktop(0, 0, 1600, 1000);
        TempDir dir;
        AppRun::Setup setup;
        setup.desktop = [desktop] { return desktop; };
        setup.arguments = {WriteSmallRaf(dir.path(), "DSCF0007.RAF")};
        AppRun run(setup);
        CMainFrame& frame = run.Frame();
        // Near the desktop's lower right corner.
        const QSize before = frame.frameGeometry().size();
        // QRect::right() and bottom() are inclusive (1599 and 999), so the frame ends 20 px short
        // of the right edge and 10 px short of the bottom.
        frame.move(desktop.right() - before.width() - 20, desktop.bottom() - before.height() - 10);
        ProcessEvents(20);
        // The frame's left edge is taken only after the move is known to be fully on the desktop.
        QVERIFY(desktop.contains(frame.frameGeometry()));
        const int left = frame.frameGeometry().left();

        frame.ExecuteCommand(ID_ROTATE_RIGHT);
        ProcessEvents(20);
        // Rotating right swaps the 512x384 view to 384x512, so the frame grows in height.
        QCOMPARE(frame.GetActiveView()->size(), QSize(384, 512));
        QVERIFY(frame.frameGeometry().height() > before.height());
        const auto describe = [&frame] {
            const QRect r = frame.frameGeometry();
            return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
        };
        QVERIFY2(desktop.contains(frame.frameGeometry()), qPrintable(describe()));
        // The left edge is unchanged and the bottom lands exactly on the desktop's bottom. The
        // frame was pushed up by the least amount that fits, not re-centred or sent to a corner.
        QCOMPARE(frame.frameGeometry().left(), left); // moved up only, as far as needed
        QCOMPARE(frame.frameGeometry().bottom(), desktop.bottom());
        // Turning back to landscape must also leave the frame on the desktop.
        frame.ExecuteCommand(ID_ROTATE_NONE);
        ProcessEvents(20);
        QVERIFY2(desktop.contains(frame.frameGeometry()), qPrintable(describe()));
    }

    // The first run turns floating palettes on and quits, writing its settings. The second run
    // reads them and must show the palettes as tool windows over the frame.
    void FloatingPalettesStayToolWindowsAboveTheFrameAfterARestart()
    {
        TempDir dir;
        AppRun::Setup setup;
        // Both runs share this settings file, so the second run starts from what the first one
        // wrote.
        setup.settingsPath = dir.File("Velmo.ini");
        {
            AppRun run(setup);
            run.Frame().ExecuteCommand(ID_FLOAT_PALETTES);
            QVERIFY(run.Frame().FloatingPalettes());
            run.Quit();
        }
        // The order in which the frame and the palettes go on screen: a
        // window manager keeps a tool window above its frame when the frame
        // was there first.
        ShowOrder order;
        // Installed on the application before the second run builds its windows, so every Show of
        // the frame and the palettes is recorded.
        QCoreApplication::instance()->installEventFilter(&order);
        AppRun run(setup);
        ProcessEvents(50);
        // Removed before the checks, so later events cannot change the recorded order.
        QCoreApplication::instance()->removeEventFilter(&order);
        CMainFrame& frame = run.Frame();
        QVERIFY(frame.FloatingPalettes());
        const int frameShown = order.First(&frame);
        QVERIFY(frameShown >= 0);
        // All five of these palettes must float, be visible and be tool windows.
        for (const unsigned id : {ID_VIEW_PARAMTAB, ID_VIEW_HISTOGRAM, ID_VIEW_MAGNIFIER, ID_VIEW_CURVE, ID_VIEW_EXIF}) {
            CPaletteDock* palette = frame.Palette(id);
            const QByteArray name = palette->objectName().toUtf8();
            QVERIFY2(palette->isFloating() && palette->isVisible(), name);
            QVERIFY2(palette->windowType() == Qt::Tool, name);
            // The transient parent is what ties each tool window to the frame's window for
            // stacking.
            QVERIFY2(palette->windowHandle() != nullptr && palette->windowHandle()->transientParent() ==
                                                                frame.windowHandle(),
                     name);
            // The palette's last showing must come after the frame's first. A palette shown once
            // early and again after the frame still passes.
            QVERIFY2(order.Last(palette) > frameShown, name);
        }
    }

    // Two screens side by side: 1920x1200 at the origin and 1280x1024 starting at x 1920. Bytes
    // hold left, top, right and bottom, while the result is a QRect of origin and size.
    void StoredWindowPositionIsCheckedAgainstTheScreens()
    {
        const std::vector<QRect> screens = {QRect(0, 0, 1920, 1200), QRect(1920, 0, 1280, 1024)};
        struct Case {
            const char* name;
            std::vector<uint8_t> bytes;
            std::optional<QRect> result;
        };
        // Twelve bytes, four short of the 16 a position needs, so it is rejected whatever the
        // content.
        std::vector<uint8_t> twelve(12, 0);
        // Accepted rectangles are pulled onto a screen. Off to the right slides back until its
        // right edge meets 3200, giving x 2400. Above every screen drops to top 0. A 4000x3000
        // rectangle shrinks to the first screen. Empty, reversed and huge widths are refused
        // outright.
        const Case cases[] = {
            {"on the first screen", RectBytes(100, 80, 900, 680), QRect(100, 80, 800, 600)},
            {"on the second screen", RectBytes(2000, 100, 2800, 700), QRect(2000, 100, 800, 600)},
            {"wrong length", twelve, std::nullopt},
            {"empty", RectBytes(100, 100, 100, 100), std::nullopt},
            {"reversed", RectBytes(900, 680, 100, 80), std::nullopt},
            {"absurd", RectBytes(0, 0, 2000000000, 100), std::nullopt},
            {"off to the right", RectBytes(9000, 100, 9800, 700), QRect(2400, 100, 800, 600)},
            {"above every screen", RectBytes(100, -5000, 900, -4400), QRect(100, 0, 800, 600)},
            {"larger than the screen", RectBytes(-8000, -8000, -4000, -5000), QRect(0, 0, 1920, 1200)},
        };
        for (const Case& c : cases) {
            const std::optional<QRect> got = WindowPositionFromBytes(c.bytes, screens);
            // Presence must agree first; the rectangles are compared only when one was produced,
            // so a nullopt case never dereferences an empty result.
            QVERIFY2(got.has_value() == c.result.has_value(), c.name);
            if (got)
                QVERIFY2(*got == *c.result, c.name);
        }
    }

    // The first run changes the preview size, two palettes and the position, then quits. The
    // second run on the same file must restore all of them.
    void LayoutSurvivesARestart()
    {
        TempDir dir;
        const std::string settings = dir.File("Velmo.ini");
        QRect placed;
        {
            AppRun::Setup setup;
            setup.settingsPath = settings;
            AppRun run(setup);
            CMainFrame& frame = run.Frame();
            // Index 1, which restores to a 768x576 view.
            frame.ExecuteCommand(ID_PREVIEW_SIZE_FIRST + 1);
            frame.ExecuteCommand(ID_VIEW_HISTOGRAM); // hide it
            // After the restart the EXIF palette is expected hidden, like the histogram.
            frame.ExecuteCommand(ID_VIEW_EXIF);
            frame.move(150, 90);
            ProcessEvents();
            QVERIFY(frame.Palette(ID_VIEW_HISTOGRAM)->isHidden());
            // Read after events are processed, so the move has been applied to the geometry that
            // gets stored.
            placed = frame.geometry();
            run.Quit();
        }
        AppRun::Setup setup;
        setup.settingsPath = settings;
        AppRun run(setup);
        CMainFrame& frame = run.Frame();
        ProcessEvents();
        QCOMPARE(frame.PreviewSizeIndex(), 1);
        QCOMPARE(frame.GetActiveView()->size(), QSize(768, 576));
        QVERIFY(frame.Palette(ID_VIEW_HISTOGRAM)->isHidden());
        QVERIFY(frame.Palette(ID_VIEW_EXIF)->isHidden());
        // The magnifier was not touched, so it keeps its default visible state.
        QVERIFY(!frame.Palette(ID_VIEW_MAGNIFIER)->isHidden());
        QCOMPARE(frame.geometry().topLeft(), placed.topLeft());
        QCOMPARE(frame.geometry().size(), placed.size());
    }

    // The program ending with its window still on screen (no close first):
    // the frame's destruction closes the window and hides the palettes, and
    // their visibility signals must not reach the frame half destroyed (an
    // error of the sanitizer build), docked, tabbed or floating.
    void ShutdownWithTheWindowAndPalettesOnScreen()
    {
        // The same shutdown is run once with docked palettes and once with floating ones.
        for (const bool floating : {false, true}) {
            AppRun::Setup setup;
            setup.presets = [floating](SettingsStore& s) {
                // Sets the floating-palettes key before the frame is built, under the key name the
                // frame reads.
                s.WriteProfileInt(kSettingsSection, "FlaotPalettes", floating ? 1 : 0);
            };
            AppRun run(setup);
            CMainFrame& frame = run.Frame();
            for (const unsigned id : {ID_VIEW_SELCOLOR, ID_VIEW_LENS, ID_VIEW_FREECURVE})
                frame.Palette(id)->show();
            // Two docked palettes in one tabbed group, as a drag makes them.
            if (!floating)
                frame.tabifyDockWidget(frame.Palette(ID_VIEW_EXIF), frame.Palette(ID_VIEW_CURVE));
            ProcessEvents();
            for (const unsigned id : {ID_VIEW_SELCOLOR, ID_VIEW_LENS, ID_VIEW_FREECURVE, ID_VIEW_HISTOGRAM}) {
                QVERIFY(frame.Palette(id)->isVisible());
                // The three palettes shown here float even in docked mode; only the histogram
                // docks when floating is off.
                QCOMPARE(frame.Palette(id)->isFloating(), floating || id != ID_VIEW_HISTOGRAM);
            }
            // The run ends with everything still on screen, with no close beforehand.
            run.FinishShutdown();
        }
    }

    // The frame keeps its window, layout and preview size when its window
    // closes, by the menu or as the window manager closes it; a frame taken
    // down without a close (the shutdown alone) writes none of them.
    void FrameSettingsAreWrittenWhenTheWindowCloses()
    {
        // Three endings: the exit command, a close of the window, and none, where only the
        // shutdown takes the frame down.
        enum class Quit { Menu, Window, NoClose };
        for (const Quit quit : {Quit::Menu, Quit::Window, Quit::NoClose}) {
            AppRun run;
            CMainFrame& frame = run.Frame();
            // Preview size 2 is set directly, and a palette layout is posted. After its events the
            // palettes float, as checked below.
            frame.OnPreviewSize(ID_PREVIEW_SIZE_FIRST + 2);
            frame.PostPaletteLayout(false);
            ProcessEvents(50);
            QVERIFY(frame.FloatingPalettes());
            if (quit == Quit::Menu)
                frame.ExecuteCommand(ID_APP_EXIT);
            if (quit == Quit::Window)
                frame.close();
            ProcessEvents(50);
            // Only the run with no close leaves the window visible at this point.
            QCOMPARE(frame.isVisible(), quit == Quit::NoClose);
            // The document and the frame go, as at the program's end.
            run.App().CloseAllDocuments();
            // Reads the settings file itself, so only what was really written counts.
            const auto stored = ReadSettings(run.SettingsPath());
            std::vector<uint8_t> position;
            if (quit == Quit::NoClose) {
                // A default of -1 (or "none") tells a missing key apart from a stored 0. With no
                // close, every one of these keys must be absent.
                QCOMPARE(stored->GetProfileInt(kSettingsSection, "PreviewSize", -1), -1);
                QCOMPARE(stored->GetProfileInt(kSettingsSection, "FlaotPalettes", -1), -1);
                QCOMPARE(stored->GetProfileString(kSettingsSection, "FrameVer", "none"), std::string("none"));
                QVERIFY(!stored->GetProfileBinary(kSettingsSection, "WindowPosition", position));
            } else {
                QCOMPARE(stored->GetProfileInt(kSettingsSection, "PreviewSize", -1), 2);
                QCOMPARE(stored->GetProfileInt(kSettingsSection, "PreviewFull", -1), 0);
                QCOMPARE(stored->GetProfileInt(kSettingsSection, "FlaotPalettes", -1), 1);
                QCOMPARE(stored->GetProfileInt(kSettingsSection, "Zoomed", -1), 0);
                // The frame stores its version next to the layout, so a later start can tell which
                // version wrote it.
                QCOMPARE(stored->GetProfileString(kSettingsSection, "FrameVer", "none"), std::string(kFrameVersion));
                QVERIFY(stored->GetProfileBinary(kSettingsSection, "WindowPosition", position));
                // The stored position has the 16-byte length checked in the case above.
                QCOMPARE(position.size(), size_t(16));
            }
            run.FinishShutdown();
        }
    }

    // A layout written under another frame version is dropped. The hidden histogram and full mode
    // from the first run must not come back.
    void LayoutOfAnotherVersionIsReplacedByTheDefault()
    {
        TempDir dir;
        const std::string settings = dir.File("Velmo.ini");
        {
            AppRun::Setup setup;
            setup.settingsPath = settings;
            AppRun run(setup);
            run.Frame().ExecuteCommand(ID_VIEW_HISTOGRAM);
            run.Frame().ExecuteCommand(ID_ZOOM_FREE);
            run.Quit();
        }
        // Only the version key is overwritten, so every other stored value from the first run
        // stays in the file.
        PresetSettings(settings, [](SettingsStore& s) { s.WriteProfileString(kSettingsSection, "FrameVer", "older"); });
        AppRun::Setup setup;
        setup.settingsPath = settings;
        AppRun run(setup);
        QVERIFY(!run.Frame().Palette(ID_VIEW_HISTOGRAM)->isHidden());
        QVERIFY(!run.Frame().IsFullMode()); // the stored full mode is not applied
        // With the stored layout dropped, the preview is back to index 0.
        QCOMPARE(run.Frame().GetActiveView()->size(), QSize(512, 384));
    }

    // The status-bar pane and each size-mode button's tooltip must match the document's own
    // formatted output size.
    void SizePaneShowsTheOutputSize()
    {
        TempDir dir;
        AppRun::Setup setup;
        setup.arguments = {WriteSmallRaf(dir.path(), "DSCF0005.RAF")};
        AppRun run(setup);
        QCOMPARE(run.Frame().SizePane()->text().toStdString(),
                 run.Doc().Output().FormatOutputSize(std::nullopt, nullptr, 2));
        // Ensures the pane holds a size read from the loaded picture, not the 0000x0000 text.
        QVERIFY(run.Frame().SizePane()->text() != QStringLiteral("0000x0000"));
        // The size-mode buttons tell the size each would give.
        run.Frame().UpdateToolBars();
        // Walks every command ID from ID_SIZE_FULL to ID_SIZE_PREVIEW. Each tooltip must give the
        // output size at the scale that OutputScaleOfCommand maps that command to.
        for (unsigned id = ID_SIZE_FULL; id <= ID_SIZE_PREVIEW; ++id)
            QCOMPARE(run.Frame().MainToolBar()->ButtonAction(id)->toolTip().toStdString(),
                     run.Doc().Output().FormatOutputSize(OutputScaleOfCommand(id), nullptr, 0));
    }
};

VELMO_APP_TEST(FrameLayoutTest);

} // namespace velmo::test

#include "FrameLayoutTest.moc"
