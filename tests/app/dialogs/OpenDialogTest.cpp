// The open dialog with real events on the offscreen platform: the selected
// RAF file's preview and Exif text, "Embedded preview" and "All", cut and
// random files, the folder selected after going up (also to the root), a
// multi-selection longer than any fixed buffer, and File Open through it.
#include "app/dialogs/FileDialogs.h"
#include "app/dialogs/OpenRawDialog.h"
#include "exif/ExifDigest.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/DialogText.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "tests/app/AppTest.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/dialogs/DialogTestFiles.h"
#include "tests/app/dialogs/DialogTestUtil.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <filesystem>

namespace velmo::test {

namespace {

// Converts a std::string path to a QString through UTF-8 for the Qt calls.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Builds the open dialog's setup: the application's open filter, the start folder, and single or
// multiple selection.
FileDialogSetup OpenSetup(const std::string& folder, bool multi = false)
{
    FileDialogSetup setup;
    setup.filter = LoadString(IDS_FILE_OPEN_FILTER);
    setup.startDir = folder;
    setup.multiSelect = multi;
    return setup;
}

// True when every pixel has zero red, green and blue; the mask drops the alpha byte of the QRgb
// value. An empty image counts as black.
bool IsBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

// The preview shows the scene: blue sky at the top, the red disc, the field.
bool ShowsScene(const QImage& image)
{
    // Samples three points at fractions of the size, so the check holds at any preview size. The
    // sky point is the centre column a tenth down, the disc point is at 30% across and 35% down,
    // and the field point is a tenth in and nine tenths down.
    const QColor sky = image.pixelColor(image.width() / 2, image.height() / 10);
    const QColor disc = image.pixelColor(image.width() * 3 / 10, image.height() * 35 / 100);
    const QColor field = image.pixelColor(image.width() / 10, image.height() * 9 / 10);
    // The thresholds test for a strongly blue sky, a red disc and a green field, not for exact
    // colours.
    return sky.blue() > 200 && sky.red() < 120 && disc.red() > 180 && disc.green() < 90 && field.green() > 100 &&
           field.blue() < 90;
}

// Returns the non-empty lines of the Exif pane; blank lines are dropped before counting or
// searching.
QStringList TextLines(const QPlainTextEdit& edit)
{
    return edit.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs the private slots in declaration order. Each case builds its own temporary folder
// and dialog, so the cases share no state.
class OpenDialogTest : public QObject {
    Q_OBJECT

private slots:
    void SelectedRafShowsPreviewAndExif()
    {
        TempDir dir;
        const std::string raf = WriteSceneRaf(dir.path(), "DSCF0001.RAF");
        const std::string params = dir.File("DSCF0001.VMR");
        // A small file of another kind next to the RAF, used at the end to check that choosing it
        // clears the panel.
        WriteFile(params, {'[', 'S', ']', '\n'});
        COpenRawDialog dialog(OpenSetup(dir.path()));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Before anything is selected, the preview is black.
        QVERIFY(IsBlack(dialog.PreviewImage()));

        QVERIFY(ClickFileItem(dialog, Q(raf)));
        QVERIFY(ShowsScene(dialog.PreviewImage()));
        // The preview image has exactly the size of the preview control.
        QCOMPARE(dialog.PreviewImage().size(), dialog.PreviewStatic()->size());
        // The digest: only lines whose names are listed.
        const QStringList digest = TextLines(*dialog.ExifEdit());
        QVERIFY(digest.contains(QStringLiteral("Model:FinePix S5600")));
        for (const QString& line : digest) {
            bool listed = false;
            // Each digest line must start with a listed name followed by a colon. QVERIFY2 prints
            // any line that fails.
            for (const std::string& name : DigestNames())
                listed = listed || line.startsWith(Q(name) + QLatin1Char(':'));
            QVERIFY2(listed, qPrintable(line));
        }

        // "All": every line, the digest's among them.
        ClickCheckBox(*dialog.AllCheck());
        // The click also sets the dialog's allExif member to 1.
        QCOMPARE(dialog.allExif, 1);
        const QStringList all = TextLines(*dialog.ExifEdit());
        // With All on, the pane has one line per entry of ExifLines.
        QCOMPARE(size_t(all.size()), dialog.ExifLines().size());
        QVERIFY(all.contains(QStringLiteral("Make:FUJIFILM")));
        QVERIFY(all.size() > digest.size());

        // Another kind of file: black and empty.
        QVERIFY(ClickFileItem(dialog, Q(params)));
        QVERIFY(IsBlack(dialog.PreviewImage()));
        QVERIFY(dialog.ExifEdit()->toPlainText().isEmpty());
    }

    void AllKeepsTheEntryAtTheTop()
    {
        TempDir dir;
        const std::string raf = WriteSceneRaf(dir.path(), "DSCF0001.RAF");
        COpenRawDialog dialog(OpenSetup(dir.path()));
        // A text pane of a few lines, so that the lines scroll.
        dialog.ExifEdit()->setMinimumHeight(0);
        // The pane is four lines tall, so the full list has to scroll.
        dialog.ExifEdit()->setFixedHeight(dialog.ExifEdit()->fontMetrics().lineSpacing() * 4);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // All is switched on before the file is chosen, so the full list is what gets shown.
        ClickCheckBox(*dialog.AllCheck());
        QVERIFY(ClickFileItem(dialog, Q(raf)));
        const ExifTextLines& lines = dialog.ExifLines();
        // Scroll the full text so that a digest entry is at the top.
        size_t fnumber = 0;
        // Finds the first line that begins with FNumber:. Using rfind at position 0 tests only the
        // prefix.
        while (fnumber < lines.size() && lines[fnumber].rfind("FNumber:", 0) != 0)
            ++fnumber;
        QVERIFY(fnumber < lines.size());
        QPlainTextEdit& edit = *dialog.ExifEdit();
        // The cursor goes to the end first and then back to the FNumber line. The second
        // ensureCursorVisible therefore scrolls upward, which leaves that line at the top rather
        // than just somewhere in view.
        QTextCursor end(edit.document());
        end.movePosition(QTextCursor::End);
        edit.setTextCursor(end);
        edit.ensureCursorVisible();
        edit.setTextCursor(QTextCursor(edit.document()->findBlockByNumber(int(fnumber))));
        edit.ensureCursorVisible();
        QCOMPARE(dialog.FirstVisibleLine(), fnumber);

        ClickCheckBox(*dialog.AllCheck()); // to the digest
        // After switching to the digest, the top visible block must still be the FNumber entry.
        QCOMPARE(edit.document()->findBlockByNumber(int(dialog.FirstVisibleLine())).text().left(8),
                 QStringLiteral("FNumber:"));
        ClickCheckBox(*dialog.AllCheck()); // and back
        QCOMPARE(dialog.FirstVisibleLine(), fnumber);
    }

    void EmbeddedPreviewOffShowsBlackButTheText()
    {
        TempDir dir;
        const std::string raf = WriteSceneRaf(dir.path(), "DSCF0001.RAF");
        COpenRawDialog dialog(OpenSetup(dir.path()));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Embedded preview starts checked.
        QCOMPARE(dialog.EmbeddedPreviewCheck()->isChecked(), true);
        ClickCheckBox(*dialog.EmbeddedPreviewCheck());
        QCOMPARE(dialog.embeddedPreview, 0);
        QVERIFY(ClickFileItem(dialog, Q(raf)));
        // With the preview off, a RAF shows black, but its Exif text is still filled in.
        QVERIFY(IsBlack(dialog.PreviewImage()));
        QVERIFY(dialog.ExifEdit()->toPlainText().contains(QStringLiteral("Model:FinePix S5600")));
        // Checked again: the selected file's preview comes at once.
        ClickCheckBox(*dialog.EmbeddedPreviewCheck());
        // Checking the box again loads the current file's preview without another click.
        QVERIFY(ShowsScene(dialog.PreviewImage()));
    }

    void CutAndRandomFilesShowBlackAndEmptyText()
    {
        TempDir dir;
        const std::string raf = WriteSceneRaf(dir.path(), "DSCF0001.RAF");
        const std::vector<uint8_t> whole = SceneRafBytes();
        std::vector<std::string> broken;
        for (const CutFile& cut : SceneCuts()) {
            broken.push_back(dir.File(cut.name));
            // Each cut file is the whole scene RAF truncated to cut.length bytes, under the name
            // SceneCuts gives it.
            WriteFile(broken.back(), std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut.length)));
        }
        broken.push_back(dir.File("random.RAF"));
        WriteFile(broken.back(), RandomBytes(30000, 7));
        std::vector<uint8_t> magic = RandomBytes(30000, 8);
        // Random data of the same size, but with the 16 characters of that text written over its
        // start.
        std::copy_n("FUJIFILMCCD-RAW ", 16, magic.begin());
        broken.push_back(dir.File("magic-random.RAF"));
        WriteFile(broken.back(), magic);

        COpenRawDialog dialog(OpenSetup(dir.path()));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const std::string& path : broken) {
            // Selecting the good file first each time puts the scene in the preview. A black
            // preview afterwards therefore shows that the broken file cleared it.
            QVERIFY(ClickFileItem(dialog, Q(raf)));
            QVERIFY(ShowsScene(dialog.PreviewImage()));
            QVERIFY2(ClickFileItem(dialog, Q(path)), path.c_str());
            // A broken file must leave the dialog open.
            QVERIFY(dialog.isVisible());
            const auto named = [&path](const char* part) { return path.find(part) != std::string::npos; };
            // Cut before the preview's pixels: no picture (what Exif there is shows).
            if (!named("in-preview") && !named("after-preview"))
                QVERIFY2(IsBlack(dialog.PreviewImage()), path.c_str());
            // Only the random files and the ones cut inside the header must leave the Exif text
            // empty. Other cuts may show whatever Exif was read.
            if (named("random") || named("in-header"))
                QVERIFY2(dialog.ExifEdit()->toPlainText().isEmpty(), path.c_str());
        }
    }

    void GoingUpSelectsTheFolderLeft()
    {
        TempDir dir;
        std::filesystem::create_directories(dir.File("a/b"));
        // Creates folders z100 to z139 beside b, all sorting after it.
        for (int i = 0; i < 40; ++i) // enough items that b needs a scroll
            std::filesystem::create_directories(QDir(Q(dir.File("a"))).filePath(QStringLiteral("z%1").arg(100 + i)).toStdString());
        COpenRawDialog dialog(OpenSetup(dir.File("a/b")));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Gives the file system model time to start reading the folder before going up.
        QTest::qWait(50);
        auto* up = dialog.findChild<QToolButton*>(QStringLiteral("toParentButton"));
        QVERIFY(up != nullptr);
        QTest::mouseClick(up, Qt::LeftButton);
        // QTRY_COMPARE retries until its timeout, because the folder change and the selection
        // happen asynchronously.
        QTRY_COMPARE(dialog.directory().absolutePath(), Q(dir.File("a")));
        QTRY_COMPARE(CurrentItemName(dialog), QStringLiteral("b"));
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        // The current row must overlap the visible area of the list.
        QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));

        // Up again, then up from a first-level folder to the root: the folder
        // left is selected with its whole name.
        QTest::mouseClick(up, Qt::LeftButton);
        QTRY_COMPARE(CurrentItemName(dialog), QStringLiteral("a"));
        // Takes the first path component after the root. For /tmp/x this is tmp, so going up from
        // it reaches /.
        const std::filesystem::path top = *std::next(std::filesystem::path(dir.path()).begin());
        dialog.setDirectory(QStringLiteral("/") + Q(top.string()));
        QTest::qWait(50);
        QTest::mouseClick(up, Qt::LeftButton);
        QTRY_COMPARE(dialog.directory().absolutePath(), QStringLiteral("/"));
        QTRY_COMPARE(CurrentItemName(dialog), Q(top.string()));
    }

    void MultiSelectionHasNoLengthLimit()
    {
        TempDir dir;
        const std::string raf = WriteSceneRaf(dir.path(), "DSCF0001.RAF");
        std::vector<std::string> names;
        size_t total = 0;
        for (int i = 0; i < 90; ++i) {
            // Each name is 53 characters of text, a four-digit number and .RAF, which makes 61
            // characters.
            std::string name = "Holiday on the coast, second week, camera two, frame ";
            name += std::to_string(1000 + i);
            name += ".RAF";
            names.push_back(name);
            std::filesystem::copy_file(raf, dir.File(names.back()));
            // total counts each full path plus one separator. The names alone give 90 × 62 = 5580,
            // above 4096.
            total += dir.File(names.back()).size() + 1;
        }
        // Removing the source leaves exactly the 90 copies in the folder.
        std::filesystem::remove(raf);
        QVERIFY(total > 4096);
        COpenRawDialog dialog(OpenSetup(dir.path(), true));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(ClickFileItem(dialog, Q(dir.File(names.front()))));
        QAbstractItemView* view = ShownView(dialog);
        // Waits until every row is loaded, so Ctrl+A selects all 90 files.
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), int(names.size())); // the folder read whole
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        ClickAcceptButton(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        std::vector<std::string> chosen = dialog.GetPathNames();
        // The returned paths are sorted before comparing. The names were made with four-digit
        // numbers in rising order, so sorting puts them back in the order of names.
        std::sort(chosen.begin(), chosen.end());
        QCOMPARE(chosen.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i)
            QCOMPARE(chosen[i], dir.File(names[i]));
    }

    void PanelControlsHaveTheirCaptionsAsNames()
    {
        // The dialog is built but never shown; only its controls' properties are checked.
        COpenRawDialog dialog(OpenSetup({}));
        const struct {
            QWidget* control;
            unsigned id;
        } controls[] = {
            {dialog.PreviewStatic(), IDC_OPEN_PREVIEW_PICTURE},
            {dialog.EmbeddedPreviewCheck(), IDC_OPEN_EMBEDDED_PREVIEW},
            {dialog.ExifEdit(), IDC_OPEN_EXIF_TEXT},
            {dialog.AllCheck(), IDC_OPEN_EXIF_ALL},
        };
        for (const auto& c : controls) {
            // Each control's accessible name must equal its caption from the IDD_OPEN_PREVIEW
            // resource, passed through PlainCaption, and must not be empty.
            const QString caption = PlainCaption(Q(LoadString(ControlCaption(IDD_OPEN_PREVIEW, c.id))));
            QVERIFY(!caption.isEmpty());
            QCOMPARE(c.control->accessibleName(), caption);
            QCOMPARE(ControlId(c.control), c.id);
            QVERIFY(!c.control->toolTip().isEmpty());
        }
        QCOMPARE(dialog.EmbeddedPreviewCheck()->text(), QStringLiteral("Embedded preview"));
        QCOMPARE(dialog.AllCheck()->text(), QStringLiteral("All"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Open"));
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    }

    void FileOpenCommandUsesTheRawDialog()
    {
        TempDir dir;
        const std::string raf = WriteSceneRaf(dir.path(), "DSCF0001.RAF");
        AppRun run;
        std::vector<FileDialogRequest> requests;
        // Every request that reaches the responder is recorded and answered as accepted, with raf
        // as the only path.
        ScopedFileDialogResponder responder([&](const FileDialogRequest& request) {
            requests.push_back(request);
            FileDialogAnswer answer;
            answer.accepted = true;
            answer.paths = {raf};
            return answer;
        });
        QVERIFY(run.Frame().Route().Execute(ID_FILE_OPEN));
        // File Open must ask exactly once, for the raw open dialog, with the open filter and
        // single selection.
        QCOMPARE(requests.size(), size_t(1));
        QVERIFY(requests[0].kind == FileDialogKind::OpenRaw);
        QCOMPARE(requests[0].setup.filter, LoadString(IDS_FILE_OPEN_FILTER));
        QVERIFY(!requests[0].setup.multiSelect);
        QVERIFY(run.Doc().HasImage());
        QCOMPARE(run.Doc().SourcePath(), raf);
    }

    void FileOpenShowsTheRealDialog()
    {
        TempDir dir;
        const std::string raf = WriteSceneRaf(dir.path(), "DSCF0001.RAF");
        AppRun run;
        bool answered = false;
        bool sawScene = false;
        // The lambda drives the COpenRawDialog that ID_FILE_OPEN shows, and answered reports
        // whether it ran.
        WhenModal<COpenRawDialog>(
            [&](COpenRawDialog& dialog) {
                dialog.setDirectory(Q(dir.path()));
                // If the click fails, sawScene stays false and the check after Execute fails.
                if (ClickFileItem(dialog, Q(raf)))
                    sawScene = ShowsScene(dialog.PreviewImage());
                ClickAcceptButton(dialog);
            },
            &answered);
        QVERIFY(run.Frame().Route().Execute(ID_FILE_OPEN));
        QVERIFY(answered);
        QVERIFY(sawScene);
        QCOMPARE(run.Doc().SourcePath(), raf);
    }
};

VELMO_APP_TEST(OpenDialogTest);

} // namespace velmo::test

#include "OpenDialogTest.moc"
