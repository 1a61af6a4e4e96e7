// The frame under a real window manager: the floating layout and the turn to
// portrait, on a 1600 x 1000 and a 1280 x 800 screen. The offscreen platform
// cannot show these: it has no window decorations, and it answers a move or
// a resize at once, where a window manager answers later and adds its frame.
//
// WindowManagerTest starts its own Xvfb with openbox for each screen and runs
// this executable's OnWindowManagerTest on it (the xcb platform); it skips
// when Xvfb or openbox is not installed, or when the test was built without
// the xcb library. OnWindowManagerTest skips anywhere else. Screenshots:
// velmo-float-palettes-WxH.png, velmo-portrait-WxH.png and
// velmo-portrait-framed-late-WxH.png in the build folder.
//
// The checks read the windows from the X server itself, the manager's frame
// included, not from Qt's idea of them; and they read them once the manager
// has answered everything the program asked of it (a round trip through the
// manager), so that the time the manager takes to answer does not matter.
#include "app/palettes/PaletteDock.h"
#include "app/VelmoView.h"
#include "platform/core/SettingsStore.h"
#include "res/ResourceIds.h"
#include "tests/app/AppTest.h"
#include "tests/app/AppTestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#ifdef VELMO_TEST_XCB
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <xcb/xcb.h>
#endif

namespace velmo::test {

namespace {

constexpr const char* kScreenVariable = "VELMO_WM_SCREEN";
// The window manager's process id, for the checks that hold it.
constexpr const char* kManagerVariable = "VELMO_WM_PID";

QString Describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

void SaveScreen(const QString& name)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QStringLiteral(VELMO_BINARY_DIR "/") + name);
}

#ifdef VELMO_TEST_XCB

template <typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XReply<T> Take(T* reply)
{
    return XReply<T>(reply, &std::free);
}

xcb_connection_t* QtConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The X server as the window manager left it, on a connection of the test's
// own (Qt's events stay Qt's).
class XServer {
public:
    XServer()
    {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) != 0)
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        requestExtents = Atom("_NET_REQUEST_FRAME_EXTENTS");
        frameExtents = Atom("_NET_FRAME_EXTENTS");
        // A window the manager never manages: asked for its frame extents,
        // the manager answers by setting them on it.
        probe = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        RoundTrip(connection);
        ready = requestExtents != XCB_NONE && frameExtents != XCB_NONE;
    }
    ~XServer() { xcb_disconnect(connection); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Ready() const { return ready; }

    // Returns once the window manager has handled everything the program
    // sent the X server so far, and the program has read the manager's
    // answers. The request goes on the program's own connection, after its
    // moves and resizes; the manager handles its requests in turn, so its
    // answer to this one comes after its answers to those.
    bool SyncWithWindowManager()
    {
        xcb_connection_t* qt = QtConnection();
        if (!ready || qt == nullptr)
            return false;
        while (xcb_generic_event_t* stale = xcb_poll_for_event(connection))
            std::free(stale);
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = probe;
        message.type = requestExtents;
        xcb_send_event(qt, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(qt);
        QElapsedTimer clock;
        clock.start();
        bool answered = false;
        while (!answered && clock.elapsed() < 20000) {
            pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&fd, 1, 100);
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                    answered = answered || (change->window == probe && change->atom == frameExtents);
                }
                std::free(event);
            }
        }
        // The events the manager's answers caused are in the program's
        // queue once a reply that follows them has come.
        RoundTrip(qt);
        return answered;
    }

    // The window manager's frame around the widget's window, decorations
    // included, in root coordinates; the window itself when no manager has
    // framed it.
    QRect OuterFrame(const QWidget* w) const
    {
        const xcb_window_t top = TopLevel(WindowOf(w));
        auto geometry = Take(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr));
        if (geometry == nullptr)
            return {};
        auto at = Take(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, top, root, 0, 0), nullptr));
        if (at == nullptr)
            return {};
        const int border = geometry->border_width;
        return QRect(at->dst_x - border, at->dst_y - border, geometry->width + 2 * border,
                     geometry->height + 2 * border);
    }

    // True once a window manager has taken the widget's window into a frame.
    bool Framed(const QWidget* w) const { return TopLevel(WindowOf(w)) != WindowOf(w); }

private:
    static void RoundTrip(xcb_connection_t* c) { Take(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    static xcb_window_t WindowOf(const QWidget* w)
    {
        return w->windowHandle() != nullptr ? xcb_window_t(w->windowHandle()->winId()) : XCB_NONE;
    }

    xcb_atom_t Atom(const char* name) const
    {
        auto reply = Take(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply != nullptr ? reply->atom : XCB_NONE;
    }

    // The root's child that holds window: the manager's frame, or the
    // window itself.
    xcb_window_t TopLevel(xcb_window_t window) const
    {
        while (window != XCB_NONE) {
            auto tree = Take(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
            if (tree == nullptr || tree->parent == tree->root || tree->parent == XCB_NONE)
                return window;
            window = tree->parent;
        }
        return window;
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t probe = XCB_NONE;
    xcb_atom_t requestExtents = XCB_NONE;
    xcb_atom_t frameExtents = XCB_NONE;
    bool ready = false;
};

// Stops the window manager (it answers nothing) until released.
class ManagerHold {
public:
    explicit ManagerHold(qint64 processId) : pid(pid_t(processId))
    {
        held = pid > 0 && ::kill(pid, SIGSTOP) == 0;
    }
    ~ManagerHold() { Release(); }
    ManagerHold(const ManagerHold&) = delete;
    ManagerHold& operator=(const ManagerHold&) = delete;
    bool Held() const { return held; }
    void Release()
    {
        if (held)
            ::kill(pid, SIGCONT);
        held = false;
    }

private:
    pid_t pid;
    bool held = false;
};

// Lets the program and the window manager answer each other until nothing
// moves: each round runs the program's events, waits for the manager to
// answer all it was asked, and runs the events its answers caused. Done
// when a round changes no window, as the X server and as Qt see them.
bool Settle(XServer& x, const std::vector<const QWidget*>& watched)
{
    auto state = [&] {
        std::vector<QRect> g;
        for (const QWidget* w : watched) {
            g.push_back(x.OuterFrame(w));
            g.push_back(w->geometry());
        }
        return g;
    };
    std::vector<QRect> last;
    for (int round = 0; round < 40; ++round) {
        ProcessEvents(50);
        if (!x.SyncWithWindowManager())
            return false;
        ProcessEvents(50);
        const std::vector<QRect> now = state();
        if (now == last)
            return true;
        last = now;
    }
    return false;
}

#endif // VELMO_TEST_XCB

} // namespace

// Runs only on the screen WindowManagerTest starts.
class OnWindowManagerTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty(kScreenVariable))
            QSKIP("runs on the screen with a window manager that WindowManagerTest starts");
#ifndef VELMO_TEST_XCB
        QSKIP("built without the xcb library: the windows cannot be read from the X server");
#endif
    }

#ifdef VELMO_TEST_XCB
    void FloatingPalettesLieSideBySideOnTheScreenAtTheirDockedSize()
    {
        const QString tag = qEnvironmentVariable(kScreenVariable);
        XServer x;
        QVERIFY(x.Ready());
        TempDir dir;
        AppRun::Setup setup;
        setup.arguments = {WriteSmallRaf(dir.path(), "DSCF0010.RAF")};
        AppRun run(setup);
        CMainFrame& frame = run.Frame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const unsigned ids[] = {ID_VIEW_PARAMTAB, ID_VIEW_HISTOGRAM, ID_VIEW_MAGNIFIER, ID_VIEW_CURVE, ID_VIEW_EXIF};
        std::vector<const QWidget*> watched = {&frame};
        for (const unsigned id : ids)
            watched.push_back(frame.Palette(id));
        QVERIFY(Settle(x, watched));
        std::map<unsigned, QSize> docked;
        for (const unsigned id : ids) {
            QVERIFY(!frame.Palette(id)->isFloating() && frame.Palette(id)->isVisible());
            docked[id] = frame.Palette(id)->size();
        }

        frame.ExecuteCommand(ID_FLOAT_PALETTES);
        QVERIFY(Settle(x, watched));
        SaveScreen(QStringLiteral("velmo-float-palettes-%1.png").arg(tag));
        const QRect screen = frame.screen()->availableGeometry();
        for (const unsigned id : ids) {
            const CPaletteDock* p = frame.Palette(id);
            const QRect outer = x.OuterFrame(p);
            const QByteArray what = (p->objectName() + QLatin1Char(' ') + Describe(outer) +
                                     QStringLiteral(" docked %1x%2").arg(docked[id].width()).arg(docked[id].height()))
                                        .toUtf8();
            QVERIFY2(p->isFloating() && p->isVisible(), what);
            QVERIFY2(screen.contains(outer), what);
            QVERIFY2(p->width() >= docked[id].width() && p->height() >= docked[id].height(), what);
            for (const unsigned other : ids)
                if (other != id)
                    QVERIFY2(!outer.intersects(x.OuterFrame(frame.Palette(other))),
                             what + " over " + frame.Palette(other)->objectName().toUtf8());
        }
        QVERIFY2(screen.contains(x.OuterFrame(&frame)), qPrintable(Describe(x.OuterFrame(&frame))));
    }

    // The frame grows when the picture turns; with its decorations it stays
    // on the screen: moved up when it would reach below it, and limited to
    // the screen (the view scrolls) when the turned picture cannot show at
    // its size.
    void PortraitFrameStaysOnTheScreenWithItsDecorations()
    {
        const QString tag = qEnvironmentVariable(kScreenVariable);
        XServer x;
        QVERIFY(x.Ready());
        TempDir dir;
        AppRun::Setup setup;
        setup.arguments = {WriteSmallRaf(dir.path(), "DSCF0011.RAF")};
        AppRun run(setup);
        CMainFrame& frame = run.Frame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(Settle(x, {&frame}));
        const QRect screen = frame.screen()->availableGeometry();
        QVERIFY2(x.Framed(&frame), "the window manager has not framed the window");
        VerifyFrameFits(x, frame, screen);
        if (QTest::currentTestFailed())
            return;

        // Low on the screen, as a user may leave it.
        const QRect before = x.OuterFrame(&frame);
        frame.move(before.left(), std::max(screen.top(), screen.bottom() + 1 - before.height() - 10));
        QVERIFY(Settle(x, {&frame}));
        VerifyFrameFits(x, frame, screen);
        if (QTest::currentTestFailed())
            return;

        frame.ExecuteCommand(ID_ROTATE_RIGHT);
        QVERIFY(Settle(x, {&frame}));
        SaveScreen(QStringLiteral("velmo-portrait-%1.png").arg(tag));
        QVERIFY(frame.GetActiveView()->DisplayHeight() > frame.GetActiveView()->DisplayWidth());
        VerifyFrameFits(x, frame, screen);
        if (QTest::currentTestFailed())
            return;

        frame.ExecuteCommand(ID_ROTATE_NONE);
        QVERIFY(Settle(x, {&frame}));
        QVERIFY(frame.GetActiveView()->DisplayHeight() < frame.GetActiveView()->DisplayWidth());
        VerifyFrameFits(x, frame, screen);
    }

    // The window manager answers late (it is held): the frame is shown, the
    // picture opens and turns to portrait before the manager has framed the
    // window, so the layout cannot know the decorations yet. Once the
    // manager frames it, the frame, decorations included, still lies on the
    // screen. It starts where the last run left it, low on the screen.
    void PortraitFrameFramedLateStaysOnTheScreen()
    {
        const QString tag = qEnvironmentVariable(kScreenVariable);
        const qint64 managerPid = qEnvironmentVariableIntValue(kManagerVariable);
        if (managerPid <= 0)
            QSKIP("the window manager's process id is not known");
        XServer x;
        QVERIFY(x.Ready());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        TempDir dir;
        AppRun::Setup setup;
        setup.arguments = {WriteSmallRaf(dir.path(), "DSCF0012.RAF")};
        setup.presets = [&screen](SettingsStore& s) {
            const int32_t left = screen.left() + screen.width() / 10;
            const int32_t top = screen.top() + screen.height() * 3 / 10;
            const int32_t rect[4] = {left, top, left + 894, top + 520};
            s.WriteProfileBinary(kSettingsSection, "WindowPosition", rect, sizeof rect);
        };
        ManagerHold hold(managerPid);
        QVERIFY(hold.Held());
        AppRun run(setup); // waits for the picture to open
        CMainFrame& frame = run.Frame();
        QVERIFY(run.Doc().HasImage());
        frame.ExecuteCommand(ID_ROTATE_RIGHT);
        ProcessEvents(100);
        QVERIFY2(!x.Framed(&frame), "the window manager framed the window while held");
        hold.Release();

        QVERIFY(Settle(x, {&frame}));
        SaveScreen(QStringLiteral("velmo-portrait-framed-late-%1.png").arg(tag));
        QVERIFY2(x.Framed(&frame), "the window manager has not framed the window");
        QVERIFY(frame.GetActiveView()->DisplayHeight() > frame.GetActiveView()->DisplayWidth());
        VerifyFrameFits(x, frame, screen);
        if (QTest::currentTestFailed())
            return;

        frame.ExecuteCommand(ID_ROTATE_NONE);
        QVERIFY(Settle(x, {&frame}));
        VerifyFrameFits(x, frame, screen);
    }
#endif // VELMO_TEST_XCB

private:
#ifdef VELMO_TEST_XCB
    // The frame as the X server has it, the manager's decorations included,
    // lies on the screen; the view shows the whole picture at its size, or,
    // when that cannot fit, the frame takes the screen's full height and
    // the view scrolls.
    static void VerifyFrameFits(XServer& x, const CMainFrame& frame, const QRect& screen)
    {
        const QRect outer = x.OuterFrame(&frame);
        const CVelmoView* view = frame.GetActiveView();
        const QSize display(view->DisplayWidth(), view->DisplayHeight());
        const QByteArray what = (QStringLiteral("frame ") + Describe(outer) + QStringLiteral(" window ") +
                                 Describe(frame.geometry()) + QStringLiteral(" on ") + Describe(screen) +
                                 QStringLiteral(", view %1x%2 showing %3x%4")
                                     .arg(view->width())
                                     .arg(view->height())
                                     .arg(display.width())
                                     .arg(display.height()))
                                    .toUtf8();
        QVERIFY2(outer.width() > frame.width() && outer.height() > frame.height(), "undecorated: " + what);
        QVERIFY2(screen.contains(outer), what);
        QVERIFY2(view->width() == display.width() || outer.width() == screen.width(), what);
        QVERIFY2(view->height() == display.height() || outer.height() == screen.height(), what);
    }
#endif
};

VELMO_APP_TEST(OnWindowManagerTest);

// Starts Xvfb and openbox for each screen size and runs OnWindowManagerTest there.
class WindowManagerTest : public QObject {
    Q_OBJECT

private slots:
    void FrameUnderAWindowManager_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1600x1000") << QSize(1600, 1000);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }

    void FrameUnderAWindowManager()
    {
        QFETCH(QSize, screen);
#ifndef VELMO_TEST_XCB
        QSKIP("built without the xcb library (libxcb1-dev): the frame is not checked under a window manager");
#endif
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            QSKIP("Xvfb and openbox are not installed (cmake/install-deps.sh installs them): the frame is not "
                  "checked under a window manager");

        // The X server picks a free display and tells its number on stdout.
        QProcess server;
        server.setProgram(xvfb);
        server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
        server.start();
        QVERIFY2(server.waitForStarted(10000), "Xvfb does not start");
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < 20000 && server.state() == QProcess::Running) {
            server.waitForReadyRead(200);
            number += server.readAllStandardOutput();
        }
        const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        QVERIFY2(number.contains('\n'), "Xvfb tells no display number");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        // openbox runs the start-up command once it manages the screen.
        QTemporaryDir marks;
        const QString ready = marks.filePath(QStringLiteral("ready"));
        QProcess manager;
        manager.setProcessEnvironment(env);
        manager.setProgram(openbox);
        manager.setArguments({QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        manager.start();
        QVERIFY2(manager.waitForStarted(10000), "openbox does not start");
        clock.restart();
        while (!QFile::exists(ready) && clock.elapsed() < 20000 && manager.state() == QProcess::Running)
            QTest::qWait(50);
        const bool managed = QFile::exists(ready);

        QProcess child;
        if (managed) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QLatin1String(kScreenVariable), QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
            env.insert(QLatin1String(kManagerVariable), QString::number(manager.processId()));
            // What the desktop's D-Bus library keeps until exit is not ours.
            const QString lsan = env.value(QStringLiteral("LSAN_OPTIONS"));
            env.insert(QStringLiteral("LSAN_OPTIONS"),
                       (lsan.isEmpty() ? QString() : lsan + QLatin1Char(':')) +
                           QStringLiteral("suppressions=" VELMO_SOURCE_DIR "/tests/lsan-xcb.supp"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("OnWindowManagerTest")});
            child.waitForFinished(240000);
        }
#ifdef VELMO_TEST_XCB
        // A check that held the manager and ended early.
        if (manager.state() == QProcess::Running)
            ::kill(pid_t(manager.processId()), SIGCONT);
#endif
        manager.terminate();
        manager.waitForFinished(5000);
        server.terminate();
        server.waitForFinished(5000);
        QVERIFY2(managed, "openbox does not manage the screen");

        const QByteArray output = child.readAll();
        std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 "OnWindowManagerTest failed (its output above)");
        QVERIFY2(!output.contains("SKIP"), "OnWindowManagerTest skipped on the screen started for it");
    }
};

VELMO_APP_TEST(WindowManagerTest);

} // namespace velmo::test

#include "WindowManagerTest.moc"
