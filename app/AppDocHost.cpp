/*
 * Adapts the document's host interface to the main frame, the application and the primary screen.
 * The frame pointer is atomic and is reloaded on every call, because it is null before the frame
 * exists and after it goes. Worker-thread reports are queued through handOff and run on the host's
 * thread, where the frame is checked again. The status-bar progress channel writes into the frame
 * and may pump pending events. Calls made while there is no frame do nothing, or return the
 * failure or default shown in each method.
 */
#include "app/AppDocHost.h"

#include "app/MainFrame.h"
#include "app/dialogs/FileDialogs.h"
#include "app/VelmoApp.h"
#include "app/VelmoView.h"
#include "document/VelmoDoc.h"
#include "platform/gui/StatusProgress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

namespace velmo {

AppDocHost::AppDocHost(CVelmoApp& application) : app(application) {}

ScreenSize AppDocHost::DesktopSize() const
{
    // Falls back to the base class's size when there is no application object, no primary screen,
    // or the screen reports a zero or negative dimension.
    if (QGuiApplication::instance() != nullptr)
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->size();
            if (size.width() > 0 && size.height() > 0)
                return {size.width(), size.height()};
        }
    return CDocHost::DesktopSize();
}

// Full-screen mode uses the same primary-screen size as the desktop.
ScreenSize AppDocHost::FullScreenSize() const
{
    return DesktopSize();
}

void AppDocHost::RecalcLayout()
{
    if (CMainFrame* f = frame.load())
        f->RecalcLayout();
}

// Always returns 0, so loading is never asked to stop. The -1 is passed through to the frame's
// Progress unchanged.
int AppDocHost::StatusBarProgress::Report(int percent, const char* label)
{
    CMainFrame* f = host.frame.load();
    if (f == nullptr)
        return 0;
    // Events are processed only while a document is set and its progress channel asks for pumping,
    // so the interface stays responsive during a long load.
    if (host.doc != nullptr && host.doc->ProgressChannel().PumpsMessages())
        QCoreApplication::processEvents();
    f->Progress(percent, label, -1);
    return 0;
}

void AppDocHost::PostWorkerProgress(int percent, const std::string& label)
{
    // Dropped when the frame is gone before it runs.
    handOff->Post([this, percent, label] {
        if (CMainFrame* f = frame.load())
            f->OnDevelopProgress(percent, label);
    });
}

void AppDocHost::PostFullPreviewReady()
{
    handOff->Post([this] {
        if (CMainFrame* f = frame.load())
            f->OnFullPreviewReady();
    });
}

void AppDocHost::SetStatusText(const std::string& text)
{
    if (CMainFrame* f = frame.load())
        if (StatusProgressPane* pane = f->MessagePane())
            pane->SetMessage(QString::fromStdString(text));
}

bool AppDocHost::ChooseOutputFile(const std::string& defaultName, const std::string& filter, const std::string& title,
                                  int& format, std::string& path)
{
    // The frame may be null here; it is passed as the dialog's parent as it is.
    return ChooseSaveFile(frame.load(), title, filter, defaultName, path, &format);
}

bool AppDocHost::ReadCropSettings(const std::string& path)
{
    CMainFrame* f = frame.load();
    CVelmoView* view = f != nullptr ? f->GetActiveView() : nullptr;
    // Fails when there is no frame or no active view.
    return view != nullptr && view->ReadCropSettings(path);
}

bool AppDocHost::WriteCropSettings(const std::string& path)
{
    CMainFrame* f = frame.load();
    CVelmoView* view = f != nullptr ? f->GetActiveView() : nullptr;
    // With no frame or view there is nothing to write, so this counts as success. Otherwise the
    // view's result is returned.
    return view == nullptr || view->WriteCropSettings(path);
}

void AppDocHost::AddToRecentList(RecentListKind kind, const std::string& path)
{
    app.AddToRecent(kind, path);
}

bool AppDocHost::OpenDocumentFile(const std::string& path)
{
    app.OpenDocumentFile(path);
    // Reports success whatever the application does with the path.
    return true;
}

void AppDocHost::BeginChromaticSearch()
{
    if (CMainFrame* f = frame.load())
        f->BeginChromaticSearch();
}

bool AppDocHost::ChromaticSearchProgress(int percent)
{
    CMainFrame* f = frame.load();
    // Returns false when there is no frame, as well as when the frame's own progress returns
    // false.
    return f != nullptr && f->ChromaticSearchProgress(percent);
}

void AppDocHost::EndChromaticSearch()
{
    if (CMainFrame* f = frame.load())
        f->EndChromaticSearch();
}

} // namespace velmo
