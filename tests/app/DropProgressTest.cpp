// Dropped files and the progress display: one dropped file opens, more give
// the prompt, one that cannot be read leaves the window as it was; the
// worker's reports reach the status bar on this thread.
#include "app/DocTemplate.h"
#include "app/VelmoView.h"
#include "platform/gui/StatusProgress.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "tests/app/AppTest.h"
#include "tests/app/AppTestEnv.h"
#include "tests/support/RafBuilder.h"

#include <QDropEvent>
#include <QImage>
#include <QScreen>
#include <QMimeData>
#include <QTest>
#include <QStatusTipEvent>
#include <QUrl>

#include <thread>

namespace velmo::test {

namespace {

// Sends a drag-enter and then a drop carrying local-file URLs to the frame. If the enter is not
// accepted, the QVERIFY returns from this helper only, so no drop is sent.
void Drop(CMainFrame& frame, const std::vector<std::string>& paths)
{
    // The mime data lives on the stack and both events refer to it, so it must outlive both
    // sendEvent calls.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& p : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(p));
    data.setUrls(urls);
    // Both events use the frame's centre, so the drop lands where the enter was accepted.
    const QPoint at = frame.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &drop);
}

} // namespace

// QtTest runs each private slot below as one test function.
class DropProgressTest : public QObject {
    Q_OBJECT

private slots:
    void OneDroppedFileOpens()
    {
        TempDir dir;
        const std::string raf = WriteSmallRaf(dir.path(), "DSCF0010.RAF");
        AppRun run;
        Drop(run.Frame(), {raf});
        QVERIFY(run.Doc().HasImage());
        QCOMPARE(run.App().DocTemplate()->PathName(), raf);
        // A single readable file opens without any message box.
        QVERIFY(run.Messages().calls.empty());
    }

    void TwoDroppedFilesGiveThePromptAndOpenNothing()
    {
        TempDir dir;
        const std::string a = WriteSmallRaf(dir.path(), "DSCF0011.RAF");
        const std::string b = WriteSmallRaf(dir.path(), "DSCF0012.RAF");
        AppRun run;
        Drop(run.Frame(), {a, b});
        QVERIFY(!run.Doc().HasImage());
        QCOMPARE(run.App().DocTemplate()->PathName(), std::string());
        // Exactly one message is shown. It is checked against the string table and against its
        // literal text, so a changed resource string fails here.
        QCOMPARE(run.Messages().calls.size(), size_t(1));
        QCOMPARE(run.Messages().calls[0].text, LoadString(IDS_DROP_ONE_FILE));
        QCOMPARE(run.Messages().calls[0].text,
                 std::string("Please drop 1 file.\nor open Batchjob dialog,in order to process two or more files."));
    }

    // A file that cannot be read, dropped or opened from File Open, is
    // refused with its message and leaves the window as it was: the title,
    // the path, the picture on screen and its crop frame.
    void AFileThatCannotBeReadLeavesTheWindowAsItWas()
    {
        // The same checks run twice: first with the file dropped, then with it opened through
        // OpenDocumentFile, which must return null for the refused file.
        for (const bool dropped : {true, false}) {
            TempDir dir;
            AppRun::Setup setup;
            setup.arguments = {WriteSceneRaf(dir.path(), "DSCF0020.RAF", 432)};
            AppRun run(setup);
            QVERIFY(run.Doc().HasImage());
            CMainFrame& frame = run.Frame();
            CVelmoView& view = *frame.GetActiveView();
            // Waits up to 200 rounds of 50 ms (about 10 s) for the view's full-size bitmap, so the
            // screenshot below shows the finished picture.
            for (int i = 0; i < 200 && !view.HasFullSizeBitmap(); ++i)
                ProcessEvents(50);
            // The half-size crop gives a non-null crop frame that the failed open must leave
            // unchanged.
            frame.ExecuteCommand(ID_CROP_SIZE_HALF);
            ProcessEvents(100);
            const QString title = frame.windowTitle();
            const std::string path = run.App().DocTemplate()->PathName();
            const Rect crop = run.Doc().Output().CropUnits();
            QVERIFY(!crop.IsNull());
            // The frame's pixels are taken from the screen before the failed open, for the
            // comparison at the end.
            const QImage before = frame.screen()->grabWindow(frame.winId()).toImage();

            const std::string broken = dir.File("BROKEN.RAF");
            std::vector<uint8_t> bytes(5000);
            // uint8_t keeps the low eight bits, so i = 40 gives 283, stored as 27. The test
            // expects these 5000 bytes to be refused with the CCD-RAW message.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = uint8_t(i * 7 + 3);
            QVERIFY(WriteFile(broken, bytes));
            if (dropped)
                Drop(frame, {broken});
            else
                QVERIFY(run.App().OpenDocumentFile(broken) == nullptr);
            // Lets queued events run, so any deferred effect of the refused file shows before the
            // checks.
            ProcessEvents(200);

            QCOMPARE(run.Messages().calls.size(), size_t(1));
            QCOMPARE(run.Messages().calls[0].text, std::string("This is not FUJI CCD-RAW."));
            QVERIFY(run.Doc().HasImage());
            QCOMPARE(frame.windowTitle(), title);
            QCOMPARE(run.App().DocTemplate()->PathName(), path);
            QVERIFY(view.Crop().IsSelected());
            const Rect now = run.Doc().Output().CropUnits();
            // Rect is compared field by field.
            QVERIFY(now.left == crop.left && now.top == crop.top && now.right == crop.right && now.bottom == crop.bottom);
            const QImage after = frame.screen()->grabWindow(frame.winId()).toImage();
            // Only the File Open round writes its before and after images to the build directory.
            if (!dropped) {
                QVERIFY(before.save(QStringLiteral(VELMO_BINARY_DIR "/velmo-failed-open-before.png")));
                QVERIFY(after.save(QStringLiteral(VELMO_BINARY_DIR "/velmo-failed-open-after.png")));
            }
            // The whole grabs must match in size, but only the view's viewport, mapped into frame
            // coordinates, is compared pixel for pixel.
            QCOMPARE(after.size(), before.size());
            // The picture with its frame, as it was on screen.
            const QRect shown(view.viewport()->mapTo(&frame, QPoint(0, 0)), view.viewport()->size());
            QCOMPARE(after.copy(shown), before.copy(shown));
        }
    }

    void WorkerProgressReachesTheStatusBarOnTheGuiThread()
    {
        AppRun run;
        StatusProgressPane* pane = run.Frame().MessagePane();
        QCOMPARE(pane->Text(), QStringLiteral("Ready"));
        CDocHost& host = run.App().DocTemplate()->Host();
        // Both reports are posted from another thread, and the thread is joined before any events
        // run. The pane can therefore change only once ProcessEvents delivers the reports on the
        // GUI thread.
        std::thread worker([&host] {
            host.PostWorkerProgress(42, "PASS8");
            host.PostWorkerProgress(64, "PASS8");
        });
        worker.join();
        // Nothing is drawn from the worker itself: the reports wait in the queue.
        QVERIFY(!pane->InProgress());
        ProcessEvents();
        QVERIFY(pane->InProgress());
        // Of the two queued reports, the later one (64) is what the pane shows.
        QCOMPARE(pane->Percent(), 64);
        QCOMPARE(pane->Text(), QStringLiteral("PASS8 64%"));

        // A percent of -1 with an empty label ends the progress display and brings back "Ready".
        std::thread eraser([&host] { host.PostWorkerProgress(-1, ""); });
        eraser.join();
        ProcessEvents();
        QVERIFY(!pane->InProgress());
        QCOMPARE(pane->Text(), QStringLiteral("Ready"));
    }

    void LoadProgressDrawsAtOnce()
    {
        AppRun run;
        StatusProgressPane* pane = run.Frame().MessagePane();
        IProgress& progress = run.App().DocTemplate()->Host().LoadProgress();
        struct Case {
            int percent;
            const char* label;
            const char* shown;
        };
        // A label with a percent shows "label NN%". A null label shows the percent alone, padded
        // to two digits (7 gives "07%"). A negative percent other than -1 shows the label alone.
        const Case cases[] = {{50, "PASS8", "PASS8 50%"}, {7, nullptr, "07%"}, {-2, "Allocating memory", "Allocating memory"}};
        for (const Case& c : cases) {
            // The pane text is checked straight after Report, with no event processing, so these
            // reports draw synchronously.
            QCOMPARE(progress.Report(c.percent, c.label), 0); // the user-interface channel never stops
            QCOMPARE(pane->Text(), QString::fromLatin1(c.shown));
        }
        // -1 with a null label resets the pane to "Ready".
        progress.Report(-1, nullptr);
        QCOMPARE(pane->Text(), QStringLiteral("Ready"));
    }

    void MenuPromptsShowInTheMessagePane()
    {
        AppRun run;
        QStatusTipEvent tip(QStringLiteral("Open a RAW file or a parameter file"));
        QCoreApplication::sendEvent(&run.Frame(), &tip);
        QCOMPARE(run.Frame().MessagePane()->Text(), QStringLiteral("Open a RAW file or a parameter file"));
        // A status tip with an empty string puts "Ready" back in the message pane.
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(&run.Frame(), &none);
        QCOMPARE(run.Frame().MessagePane()->Text(), QStringLiteral("Ready"));
    }
};

VELMO_APP_TEST(DropProgressTest);

} // namespace velmo::test

#include "DropProgressTest.moc"
