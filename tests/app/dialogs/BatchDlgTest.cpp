// "Batch convert" over builder RAF files in a temporary folder: results
// listed as "Done:", "Err:" and "Aborted.", outputs read back by exiftool
// and tiffinfo, abort within a file, an empty list, Esc during a run, the
// controls' enabling, the thumbnail, the output folder and screenshots.
#include "app/dialogs/BatchDlg.h"
#include "app/dialogs/FileDialogs.h"
#include "document/VelmoDoc.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/DialogFont.h"
#include "tests/app/AppTest.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/dialogs/DialogTestFiles.h"
#include "tests/app/dialogs/DialogTestUtil.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestEnv.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <filesystem>

namespace velmo::test {

namespace {

namespace fs = std::filesystem;

// A file whose load takes a while: a full-size two-frame sensor.
std::string WriteLargeRaf(const std::string& dir, const std::string& name)
{
    // Only the model is set; every other field keeps the defaults of RafFileSpec.
    RafFileSpec recipe;
    recipe.model = "FinePix S5Pro";
    const std::string path = dir + "/" + name;
    // The result is the written path, or an empty string when WriteRaf reports a failure.
    return WriteRaf(path, recipe) ? path : std::string();
}

// Waits (serving events) until the dialog's run has ended.
bool WaitForRunEnd(CBatchDlg& dialog, int seconds = 120)
{
    // Each pass waits 10 ms while serving events, which lets the run advance. The default of 120
    // seconds allows at most 12000 passes, and the loop ends early once Running() turns false.
    for (int i = 0; i < seconds * 100 && dialog.Running(); ++i)
        QTest::qWait(10);
    // Running() is checked again here, so a timeout returns false whatever pass the loop stopped
    // on.
    return !dialog.Running();
}

// Waits until the status line names the given position.
bool WaitForStatus(CBatchDlg& dialog, const QString& part)
{
    // The limit is 6000 passes of 5 ms, about 30 seconds. The loop also stops once the run ends,
    // so a status that shows up only after the end is never matched.
    for (int i = 0; i < 6000 && dialog.Running(); ++i) {
        // The match is a substring, so "FILE3.RAF (3 of 5)" is found inside a longer status line.
        if (dialog.StatusStatic()->text().contains(part))
            return true;
        QTest::qWait(5);
    }
    // False means a timeout, or a run that ended before the text appeared.
    return false;
}

// The class swaps the global dialog font setting for its lifetime and puts the old one back on
// destruction. Each screenshot pass can then change the font and still leave it as it found it.
class ScopedDialogFont {
public:
    // The member initialiser copies the current setting before the body overwrites it through the
    // reference that DialogFont() returns.
    explicit ScopedDialogFont(const DialogFontSetting& setting) : saved(DialogFont()) { DialogFont() = setting; }
    ~ScopedDialogFont() { DialogFont() = saved; }

private:
    // This is the setting that was in force before construction, and the destructor assigns it
    // back.
    DialogFontSetting saved;
};

// The user's document: 16-bit TIFF, full size, no counters.
void QuickTiffOutput(CVelmoDoc& doc)
{
    // These are set on the document before any dialog is built from it, so the dialog's runs pick
    // them up.
    doc.Output().SetFormat(OutputFormat::Tiff16);
    doc.Output().SetSizeMode(0);
    // Without counters the output names stay fixed, which lets the tests look for GOOD.TIF,
    // DSCF0001.TIF and so on.
    doc.Output().SetIncrementFileNumber(false);
}

// This turns QLineEdit texts into std::string, so QCOMPARE can compare them with paths held as
// std::string.
std::string Str(const QString& s) { return s.toStdString(); }

} // namespace

// Each slot makes its own ScopedSettings, document and dialog. The slots share no dialog, and they
// write screenshots to the build folder.
class BatchDlgTest : public QObject {
    Q_OBJECT

private slots:
    void TwoFilesConvertAndReadBack()
    {
        ScopedSettings settings;
        // This records every message the code raises; an empty record at the end shows the run
        // raised none.
        RecordingMessages messages;
        TempDir dir;
        CVelmoDoc doc;
        QuickTiffOutput(doc);
        const std::string a = WriteSceneRaf(dir.path(), "DSCF0001.RAF");
        const std::string b = WriteSceneRaf(dir.path(), "DSCF0002.RAF");
        const std::string out = dir.File("out");
        // The folder has to exist already, because the chooseFolder stub below only returns its
        // path.
        fs::create_directory(out);

        CBatchDlg dialog(doc);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        {
            // The responder is active only for the Add click in this block.
            ScopedFileDialogResponder responder([&](const FileDialogRequest& request) {
                FileDialogAnswer answer;
                // The answer is accepted only if the dialog asks to open raw files with
                // multi-select. Any other request is refused, which leaves Inputs empty and fails
                // the next comparison.
                answer.accepted = request.kind == FileDialogKind::OpenRaw && request.setup.multiSelect;
                answer.paths = {a, b};
                return answer;
            });
            // The click opens the file dialog, which the responder answers at once, so the test
            // never blocks.
            QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
        }
        // The inputs keep the order in which the responder returned them.
        QCOMPARE(dialog.Inputs(), (std::vector<std::string>{a, b}));
        // chooseFolder is a public member that the test replaces. It returns out only for the
        // title "Select output folder" and an empty string for anything else.
        dialog.chooseFolder = [&](QWidget*, const std::string& title, const std::string&) {
            return title == "Select output folder" ? out : std::string();
        };
        QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
        QCOMPARE(Str(dialog.OutputDirEdit()->text()), out);

        // The checks right after the click show the run has already started, and that it goes on
        // while the later waits serve events.
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        QVERIFY(dialog.Running());
        QVERIFY(!dialog.StartButton()->isEnabled());
        QVERIFY(!dialog.CloseButton()->isEnabled());
        QVERIFY(!dialog.AddButton()->isEnabled());
        // While a run is going, only Abort stays enabled among these buttons.
        QVERIFY(dialog.AbortButton()->isEnabled());
        QVERIFY(WaitForRunEnd(dialog));
        // Results hold one line per input, in input order, as "Done:" followed by the full input
        // path.
        QCOMPARE(dialog.Results(), (std::vector<std::string>{"Done:" + a, "Done:" + b}));
        // Inputs that converted are taken off the list.
        QVERIFY(dialog.Inputs().empty());
        QVERIFY(dialog.StartButton()->isEnabled());
        QVERIFY(!dialog.AbortButton()->isEnabled());
        // The second argument reads calls[0] only when calls is non-empty, so this line never
        // indexes an empty vector.
        QVERIFY2(messages.calls.empty(), messages.calls.empty() ? "" : messages.calls[0].text.c_str());

        // Each output is named after its input with a .TIF ending and is written to the chosen
        // folder.
        for (const char* name : {"DSCF0001.TIF", "DSCF0002.TIF"}) {
            const std::string tif = out + "/" + name;
            QVERIFY2(fs::exists(tif), name);
            // Nothing is written beside the inputs once a folder has been chosen.
            QVERIFY(!fs::exists(dir.File(name)));
            // Each external tool check is skipped when the tool is missing, so the test still
            // passes on hosts without them.
            if (HasTool("tiffinfo")) {
                const ToolOutput info = RunTool("tiffinfo", {tif});
                QVERIFY2(info.Ok(), info.err.c_str());
                QVERIFY2(info.out.find("Bits/Sample: 16") != std::string::npos, info.out.c_str());
                QVERIFY2(info.out.find("Samples/Pixel: 3") != std::string::npos, info.out.c_str());
            }
            if (HasTool("exiftool")) {
                // at() throws if exiftool did not report a tag, so a missing tag fails the test
                // rather than comparing as empty.
                const auto tags = ExifToolValues(tif, {"Make", "Model", "BitsPerSample"});
                QCOMPARE(tags.at("Make"), std::string("FUJIFILM"));
                QCOMPARE(tags.at("Model"), std::string("FinePix S5600"));
                QCOMPARE(tags.at("BitsPerSample"), std::string("16 16 16"));
            }
        }
    }

    // A failing file gets an "Err:" line and the run moves on to the next one; failures never stop
    // it.
    void FailuresAreListedAndTheRunGoesOn()
    {
        ScopedSettings settings;
        RecordingMessages messages;
        TempDir dir;
        CVelmoDoc doc;
        QuickTiffOutput(doc);
        const std::string good = WriteSceneRaf(dir.path(), "GOOD.RAF");
        const std::string noParams = WriteSceneRaf(dir.path(), "NOPARAMS.RAF");
        const std::string junk = dir.File("JUNK.RAF");
        // The file holds 5000 bytes that are not a RAF file.
        QVERIFY(WriteFile(junk, RandomBytes(5000, 7)));

        CBatchDlg dialog(doc);
        dialog.show();
        // Without a parameter file beside it, the file fails with "Use with
        // params(VMR)"; a file of random bytes fails anyway.
        dialog.AddInputs({noParams, junk});
        // This switches "Use with params(VMR)" on for the first run only.
        ClickCheckBox(*dialog.UseParamsCheck());
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        QVERIFY(WaitForRunEnd(dialog));
        // The first failure does not stop the run; the second input is still tried and gets its
        // own line.
        QCOMPARE(dialog.Results(), (std::vector<std::string>{"Err:" + noParams, "Err:" + junk}));

        // The second click switches the check off again, so GOOD.RAF converts without a parameter
        // file.
        ClickCheckBox(*dialog.UseParamsCheck());
        dialog.AddInputs({junk, good});
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        QVERIFY(WaitForRunEnd(dialog));
        // Four lines in all: the first run's two stay, and this run appends two after them.
        QCOMPARE(dialog.Results().size(), size_t(4));
        QCOMPARE(dialog.Results()[2], "Err:" + junk);
        QCOMPARE(dialog.Results()[3], "Done:" + good);
        // With no output folder chosen, the output lands beside its input.
        QVERIFY(fs::exists(dir.File("GOOD.TIF")));
        // Why the file failed is on its line; no box stopped the run.
        QVERIFY(!dialog.ResultList()->item(2)->toolTip().isEmpty());
        // Failures are reported only in the list, never as a message.
        QVERIFY(messages.calls.empty());
    }

    void AbortDuringTheThirdOfFive()
    {
        ScopedSettings settings;
        RecordingMessages messages;
        TempDir dir;
        CVelmoDoc doc;
        QuickTiffOutput(doc);
        std::vector<std::string> inputs;
        for (int i = 1; i <= 5; ++i) {
            const std::string name = "FILE" + std::to_string(i) + ".RAF";
            // The third file is the large one, so the run stays on it long enough for Abort to
            // land during it.
            inputs.push_back(i == 3 ? WriteLargeRaf(dir.path(), name) : WriteSceneRaf(dir.path(), name));
        }
        CBatchDlg dialog(doc);
        dialog.show();
        dialog.AddInputs(inputs);
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        // The status line reads "<name> (<position> of <count>)".
        QVERIFY(WaitForStatus(dialog, QStringLiteral("FILE3.RAF (3 of 5)")));
        QTest::mouseClick(dialog.AbortButton(), Qt::LeftButton);
        // The HeldButton stays down from the click until the run has stopped.
        QVERIFY(dialog.AbortButton()->Held());
        // The status changes as soon as Abort is clicked, before the run has stopped.
        QCOMPARE(dialog.StatusStatic()->text(), QStringLiteral("Aborting, Please wait."));
        QVERIFY(WaitForRunEnd(dialog));
        // Converted inputs leave the list. The aborted file and the two that never started stay on
        // it, in order.
        QCOMPARE(dialog.Inputs(), (std::vector<std::string>{inputs[2], inputs[3], inputs[4]}));
        // The aborted file gets the single line "Aborted." and no path; the two files after it get
        // no line.
        QCOMPARE(dialog.Results(), (std::vector<std::string>{"Done:" + inputs[0], "Done:" + inputs[1], "Aborted."}));
        // No partial output is left behind for the file the run was working on.
        QVERIFY(!fs::exists(dir.File("FILE3.TIF")));
        QVERIFY(!dialog.AbortButton()->Held());
        QVERIFY(dialog.StartButton()->isEnabled());
        // Abort does not close the dialog, unlike Esc or close.
        QVERIFY(dialog.isVisible());

        // The next run counts its own files, not the lines of the one before.
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        // The second argument shows the actual status if the wait fails.
        QVERIFY2(WaitForStatus(dialog, QStringLiteral("FILE3.RAF (1 of 3)")),
                 qPrintable(dialog.StatusStatic()->text()));
        QVERIFY(WaitForRunEnd(dialog));
        // Results are never cleared between runs; the new lines are appended after the old ones.
        QCOMPARE(dialog.Results(), (std::vector<std::string>{"Done:" + inputs[0], "Done:" + inputs[1], "Aborted.",
                                                             "Done:" + inputs[2], "Done:" + inputs[3],
                                                             "Done:" + inputs[4]}));
    }

    // Abort looks pressed while it is held, yet it is neither checkable nor checked, and its
    // accessible role stays Button throughout.
    void AbortShowsPressedAndStaysAButton()
    {
        ScopedSettings settings;
        RecordingMessages messages;
        TempDir dir;
        CVelmoDoc doc;
        QuickTiffOutput(doc);
        CBatchDlg dialog(doc);
        dialog.show();
        dialog.AddInputs({WriteLargeRaf(dir.path(), "LARGE1.RAF"), WriteLargeRaf(dir.path(), "LARGE2.RAF")});
        HeldButton* abort = dialog.AbortButton();
        // Assistive technologies announce a push button, never a check box.
        auto role = [abort] { return QAccessible::queryAccessibleInterface(abort)->role(); };
        QVERIFY(!abort->isCheckable());
        QCOMPARE(role(), QAccessible::Button);
        // The short wait lets the button finish painting before the idle snapshot.
        QTest::qWait(50);
        // This snapshot is later compared pixel for pixel with the released button.
        const QImage idle = OnScreen(abort);

        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        QVERIFY(WaitForStatus(dialog, QStringLiteral("LARGE1.RAF (1 of 2)")));
        QTest::mouseClick(abort, Qt::LeftButton);
        // Held down (the run may end at once, which lets it up).
        QVERIFY(abort->Held() || !dialog.Running());
        QCOMPARE(role(), QAccessible::Button);
        // The held look comes from Held(), not from the checked state.
        QVERIFY(!abort->isChecked());
        QVERIFY(WaitForRunEnd(dialog));
        QTest::qWait(50);
        // Released with the run: as before it.
        QVERIFY(!abort->Held());
        // After release the button's pixels match the idle snapshot exactly.
        QVERIFY(OnScreen(abort) == idle);
        QCOMPARE(role(), QAccessible::Button);
    }

    // Start with no inputs begins no run, adds no line and leaves every control in its idle state.
    void EmptyListDoesNothing()
    {
        ScopedSettings settings;
        CVelmoDoc doc;
        CBatchDlg dialog(doc);
        dialog.show();
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        QVERIFY(!dialog.Running());
        QVERIFY(dialog.Results().empty());
        // Each control's accessible name is used as the failure message, which identifies the
        // control that failed.
        for (QWidget* w : std::initializer_list<QWidget*>{dialog.StartButton(), dialog.CloseButton(),
                                                          dialog.AddButton(), dialog.RemoveButton(),
                                                          dialog.RemoveAllButton(), dialog.BrowseButton()})
            QVERIFY2(w->isEnabled(), qPrintable(w->accessibleName()));
        QVERIFY(!dialog.AbortButton()->isEnabled());
    }

    // Pass 0 presses Esc and pass 1 calls close(). Each pass builds fresh settings, files,
    // document and dialog.
    void EscAndCloseDuringARunAskForTheAbortAndWait()
    {
        for (int way = 0; way < 2; ++way) {
            ScopedSettings settings;
            RecordingMessages messages;
            TempDir dir;
            CVelmoDoc doc;
            QuickTiffOutput(doc);
            const std::string first = WriteLargeRaf(dir.path(), "BIG1.RAF");
            const std::string second = WriteLargeRaf(dir.path(), "BIG2.RAF");
            CBatchDlg dialog(doc);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.AddInputs({first, second});
            QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
            // Only the name is matched, so the wait does not depend on the position text.
            QVERIFY(WaitForStatus(dialog, QStringLiteral("BIG1.RAF")));
            if (way == 0)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
            // Still there, saying so, until the run has stopped.
            QVERIFY(dialog.isVisible());
            // Neither Esc nor close() ends the run at once; each one asks for the abort.
            QVERIFY(dialog.Running());
            QCOMPARE(dialog.StatusStatic()->text(), QStringLiteral("Aborting, Please wait."));
            QVERIFY(WaitForRunEnd(dialog));
            // QTRY_VERIFY polls, because the dialog hides itself only after the run has stopped.
            QTRY_VERIFY(!dialog.isVisible());
            QCOMPARE(dialog.Results().back(), std::string("Aborted."));
            // Both inputs remain: the first was aborted and the second never started.
            QCOMPARE(dialog.Inputs().size(), size_t(2));
        }
    }

    void ControlsFollowTheirChecksAndTheOutputFolderIsKept()
    {
        ScopedSettings settings;
        TempDir dir;
        CVelmoDoc doc;
        {
            // The dialog lives in this block, and the stored setting is read only after the dialog
            // is gone.
            CBatchDlg dialog(doc);
            dialog.show();
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Batch convert"));
            // The initial selections; the combos follow their checks.
            QCOMPARE(dialog.SharpnessCombo()->currentText(), QStringLiteral("Normal"));
            QCOMPARE(dialog.RotationCombo()->currentText(), QStringLiteral("None"));
            // Each combo has a fixed number of entries: 3 for rotation, 4 for sharpness and 13 for
            // white balance.
            QCOMPARE(dialog.RotationCombo()->count(), 3);
            QCOMPARE(dialog.SharpnessCombo()->count(), 4);
            QCOMPARE(dialog.WhiteBalanceCombo()->count(), 13);
            const struct {
                QCheckBox* check;
                QComboBox* combo;
            } pairs[] = {{dialog.RotationCheck(), dialog.RotationCombo()},
                         {dialog.SharpnessCheck(), dialog.SharpnessCombo()},
                         {dialog.WhiteBalanceCheck(), dialog.WhiteBalanceCombo()}};
            // Each check enables only its own combo. Unchecking it disables the combo again, so
            // the next pass starts with every check clear.
            for (const auto& p : pairs) {
                QVERIFY(!p.combo->isEnabled());
                ClickCheckBox(*p.check);
                QVERIFY(p.combo->isEnabled());
                for (const auto& other : pairs)
                    if (other.check != p.check && !other.check->isChecked())
                        QVERIFY(!other.combo->isEnabled());
                ClickCheckBox(*p.check);
                QVERIFY(!p.combo->isEnabled());
            }
            // The folder: "<Same as input>" until one is chosen; a cancelled
            // choice keeps it; "Same As Input" empties it.
            QCOMPARE(dialog.OutputDirEdit()->text(), QStringLiteral("<Same as input>"));
            // Same As Input is disabled while no folder is set.
            QVERIFY(!dialog.SameAsInputButton()->isEnabled());
            std::string answer = dir.path();
            // The lambda captures answer by reference, so changing answer later changes what
            // Browse gets back.
            dialog.chooseFolder = [&](QWidget*, const std::string&, const std::string&) { return answer; };
            QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
            QCOMPARE(Str(dialog.OutputDirEdit()->text()), dir.path());
            QVERIFY(dialog.SameAsInputButton()->isEnabled());
            // An empty answer stands for a cancelled choice.
            answer.clear();
            QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
            // outputDir is a public member, and it still holds the earlier folder after the
            // cancel.
            QCOMPARE(dialog.outputDir, dir.path());
            QTest::mouseClick(dialog.SameAsInputButton(), Qt::LeftButton);
            QCOMPARE(dialog.OutputDirEdit()->text(), QStringLiteral("<Same as input>"));
            QVERIFY(dialog.outputDir.empty());
            answer = dir.path();
            // This last choice is what the dialog leaves behind when it is destroyed, and the
            // checks below read it.
            QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
        }
        // The folder is kept under section "Settings", key "BatchOutputDir".
        QCOMPARE(Settings().GetProfileString("Settings", "BatchOutputDir", ""), dir.path());
        CBatchDlg again(doc);
        // A new dialog, which is never shown, fills the edit from the stored folder.
        QCOMPARE(Str(again.OutputDirEdit()->text()), dir.path());
    }

    void WhiteBalanceListFollowsTheSwitch()
    {
        ScopedSettings settings;
        CVelmoDoc doc;
        // The switch is set on the document before each dialog is built, so every dialog reads it
        // at construction.
        for (int rafWB : {1, 0}) {
            doc.Edit().SetSwitch(SwitchId::UseRafWB, rafWB);
            CBatchDlg dialog(doc);
            // WhiteBalanceChoices gives the list the dialog should show for each setting of the
            // switch.
            const std::vector<std::string> expected = WhiteBalanceChoices(rafWB != 0);
            QCOMPARE(size_t(dialog.WhiteBalanceCombo()->count()), expected.size());
            QCOMPARE(Str(dialog.WhiteBalanceCombo()->itemText(0)), expected[0]);
            // The colour temperature's place in each numbering.
            QCOMPARE(Str(dialog.WhiteBalanceCombo()->itemText(rafWB ? 12 : 9)),
                     std::string(rafWB ? "c:color temperature" : "color temperature"));
        }
    }

    void ListEditingDropsAndTheThumbnail()
    {
        ScopedSettings settings;
        TempDir dir;
        CVelmoDoc doc;
        const std::string raf = WriteSceneRaf(dir.path(), "SCENE.RAF");
        const std::string junk = dir.File("JUNK.RAF");
        QVERIFY(WriteFile(junk, RandomBytes(3000, 3)));
        const std::string text = dir.File("notes.txt");
        // The file holds two bytes of text and is not a raw file.
        QVERIFY(WriteFile(text, {'h', 'i'}));

        CBatchDlg dialog(doc);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Dropped files join the list, whatever they are.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(raf)), QUrl::fromLocalFile(QString::fromStdString(junk)),
                      QUrl::fromLocalFile(QString::fromStdString(text))});
        // The events go to the dialog itself, at the centre of the list given in its parent's
        // coordinates.
        const QPoint at = dialog.InputList()->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        // The dialog has to accept the drag enter for the drop to count.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &drop);
        // No file is filtered out, and the order of the URLs is kept.
        QCOMPARE(dialog.Inputs(), (std::vector<std::string>{raf, junk, text}));

        // The caret item's embedded preview; black for the others.
        auto isBlack = [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != qRgb(0, 0, 0))
                        return false;
            return true;
        };
        dialog.InputList()->setCurrentRow(0);
        // The thumbnail follows the current row. Going back to row 0 shows its preview again, so
        // the preview is not loaded only once.
        QVERIFY(!isBlack(dialog.Thumbnail()));
        dialog.InputList()->setCurrentRow(1);
        QVERIFY(isBlack(dialog.Thumbnail()));
        dialog.InputList()->setCurrentRow(0);
        QVERIFY(!isBlack(dialog.Thumbnail()));

        // Remove takes every selected item; RemoveAll the rest.
        dialog.InputList()->clearSelection();
        dialog.InputList()->item(0)->setSelected(true);
        dialog.InputList()->item(2)->setSelected(true);
        QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
        QCOMPARE(dialog.Inputs(), (std::vector<std::string>{junk}));
        QTest::mouseClick(dialog.RemoveAllButton(), Qt::LeftButton);
        QVERIFY(dialog.Inputs().empty());
        // With the list empty, the thumbnail goes back to all black.
        QVERIFY(isBlack(dialog.Thumbnail()));
    }

    void EveryControlHasItsNameAndTip()
    {
        ScopedSettings settings;
        CVelmoDoc doc;
        CBatchDlg dialog(doc);
        // findChildren searches recursively, so it also returns the inner widgets of composite
        // controls.
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            // Labels are skipped, except the label that shows the thumbnail.
            if (qobject_cast<QLabel*>(w) != nullptr && w != dialog.ThumbnailStatic())
                continue;
            // Only buttons, combos, lists, line edits, progress bars and the thumbnail label are
            // checked.
            if (qobject_cast<QAbstractButton*>(w) == nullptr && qobject_cast<QComboBox*>(w) == nullptr &&
                qobject_cast<QListWidget*>(w) == nullptr && qobject_cast<QLineEdit*>(w) == nullptr &&
                qobject_cast<QProgressBar*>(w) == nullptr && w != dialog.ThumbnailStatic())
                continue;
            // Widgets nested inside a combo box, such as its popup parts, are skipped.
            if (w->parentWidget() != &dialog && qobject_cast<QComboBox*>(w->parentWidget()) != nullptr)
                continue;
            // A combo's own line edit is skipped as well.
            if (qobject_cast<QLineEdit*>(w) != nullptr && qobject_cast<QComboBox*>(w->parentWidget()) != nullptr)
                continue;
            // The class name is the failure message, because a widget with no accessible name has
            // nothing else to name it.
            QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
            QVERIFY2(!w->toolTip().isEmpty(), qPrintable(w->accessibleName()));
        }
    }

    void ScreenshotsDuringAndAfterARun()
    {
        // The pass with the large font has to give a wider dialog than the default pass.
        int previousWidth = 0;
        // An empty DialogFontSetting is the default font; the second pass uses DejaVu Serif at 14.
        for (const auto& [setting, suffix] : {std::pair<DialogFontSetting, const char*>{{}, "default"},
                                              std::pair<DialogFontSetting, const char*>{{"DejaVu Serif", 14}, "large"}}) {
            // The font is installed before the dialog is built, so the dialog is laid out in it.
            ScopedDialogFont font(setting);
            ScopedSettings settings;
            RecordingMessages messages;
            TempDir dir;
            CVelmoDoc doc;
            QuickTiffOutput(doc);
            std::vector<std::string> inputs = {WriteSceneRaf(dir.path(), "DSCF0001.RAF"),
                                               WriteSceneRaf(dir.path(), "DSCF0002.RAF"),
                                               WriteLargeRaf(dir.path(), "DSCF0003.RAF"),
                                               WriteSceneRaf(dir.path(), "DSCF0004.RAF")};
            const std::string missing = dir.File("DSCF0009.RAF");
            inputs.insert(inputs.begin() + 1, missing);
            CBatchDlg dialog(doc);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.AddInputs(inputs);
            // Row 0 is made current so that the screenshots show a thumbnail.
            dialog.InputList()->setCurrentRow(0);
            // Sharpness is checked so that its combo appears enabled in the screenshots.
            ClickCheckBox(*dialog.SharpnessCheck());
            QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
            // DSCF0003 is the large file, so the "running" screenshot is taken while it is still
            // converting.
            QVERIFY(WaitForStatus(dialog, QStringLiteral("DSCF0003.RAF")));
            // The short wait lets the status and progress repaint before the grab.
            QTest::qWait(30);
            const QString name = QStringLiteral(VELMO_BINARY_DIR "/velmo-batch-dialog-running-%1.png").arg(QLatin1String(suffix));
            QVERIFY(dialog.grab().toImage().save(name));
            qInfo("screenshot: %s", qPrintable(name));
            QVERIFY(WaitForRunEnd(dialog));
            // There is one line per input, and the missing file's line is the second.
            QCOMPARE(dialog.Results().size(), size_t(5));
            QCOMPARE(dialog.Results()[1], "Err:" + missing);
            // ClippedControls lists the controls whose content does not fit; the list has to be
            // empty at both font sizes.
            const QStringList clipped = ClippedControls(dialog);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
            const QString after = QStringLiteral(VELMO_BINARY_DIR "/velmo-batch-dialog-done-%1.png").arg(QLatin1String(suffix));
            QVERIFY(dialog.grab().toImage().save(after));
            qInfo("screenshot: %s", qPrintable(after));
            // The width must grow strictly from the default pass to the large-font pass.
            QVERIFY(dialog.width() > previousWidth);
            previousWidth = dialog.width();
        }
    }
};

VELMO_APP_TEST(BatchDlgTest);

} // namespace velmo::test

#include "BatchDlgTest.moc"
