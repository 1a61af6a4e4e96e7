// Languages: the files beside the program in the "&Language" menu, a chosen
// language's texts with English where it has none, the fall-back to English,
// the shipped German translation (screenshots of the main window, the About
// box and the parameter palettes in it) and the About box's texts.
#include "app/AboutDlg.h"
#include "app/palettes/ControlUnit.h"
#include "app/palettes/HistogramBar.h"
#include "app/palettes/LensPanel.h"
#include "app/palettes/ParamBar.h"
#include "app/palettes/ParamTabBar.h"
#include "app/VelmoView.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/DialogText.h"
#include "platform/gui/QtMenus.h"
#include "platform/gui/QtMessageBoxHost.h"
#include "platform/gui/StatusProgress.h"
#include "res/LanguageFile.h"
#include "res/MenuMnemonics.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "tests/app/AppTest.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/dialogs/DialogTestUtil.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace velmo::test {

namespace {

// A program in a temporary folder with language files beside it.
struct LanguageFolder {
    // Must stay declared before program, because members are initialised in declaration order and
    // program is computed from dir.
    TempDir dir;
    // Only a path: the shown code never writes this file. LanguageFilePath takes it as the program
    // whose language files are named and looked up, so every language file a test writes lands in
    // the temporary folder.
    std::string program = dir.File("velmo");

    // Opens in binary mode, so each "\n" is written as given, and replaces any earlier contents of
    // the file. A name that cannot be opened writes nothing and reports nothing.
    void Write(const std::string& name, const std::string& contents) const
    {
        std::ofstream(dir.File(name), std::ios::binary) << contents;
    }
    // velmoXXXX.lang with this build's stamp, a name and further lines.
    void WriteLanguage(int langId, const std::string& name, const std::string& lines = {}) const
    {
        // Only the file name is taken from LanguageFilePath, and Write places it in dir. Entry 100
        // carries this build's stamp and entry 215 the name the menu shows. The name is followed
        // by "\n" so the added lines start on their own line, and callers end each added line with
        // "\n" too.
        Write(std::filesystem::path(LanguageFilePath(program, langId)).filename().string(),
              std::string("string 100 = ") + EnglishString(IDS_BUILD_STAMP) + "\nstring 215 = " + name + "\n" + lines);
    }
};

// Searches the menu tree depth first. A submenu's own title is checked before its children, and
// the first match in action order wins. Actions without a submenu are skipped. Titles are compared
// exactly, ampersands included, and nullptr means no menu matched.
QMenu* FindMenu(const QList<QAction*>& actions, const QString& title)
{
    for (QAction* a : actions) {
        QMenu* sub = a->menu();
        if (sub == nullptr)
            continue;
        if (sub->title() == title)
            return sub;
        if (QMenu* found = FindMenu(sub->actions(), title))
            return found;
    }
    return nullptr;
}

// The "&Language" menu's items after its update, as text and checked state.
QStringList LanguageMenu(AppRun& run)
{
    // Looked up by the text StringText gives for IDS_POPUP_LANGUAGE. An empty list comes back when
    // no menu has that title, so the callers' comparisons fail instead of dereferencing null.
    QMenu* menu = FindMenu(run.Frame().menuBar()->actions(), StringText(IDS_POPUP_LANGUAGE));
    if (menu == nullptr)
        return {};
    // Emitting aboutToShow by hand runs the menu's update as an opening would, without showing the
    // menu, so its entries are current when they are read.
    emit menu->aboutToShow();
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isChecked() ? "[x] " : "[ ] ") + a->text();
    return items;
}

// Runs open, which shows a modal dialog; inspect sees it while it shows,
// then it is closed.
bool WithModalDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& inspect)
{
    // Set only once a visible modal dialog was found and handed to inspect. Callers check it to
    // catch an open that showed no dialog.
    bool seen = false;
    // The timer is started before open because open blocks inside the dialog's own event loop. Its
    // timeouts still arrive there every 10 ms, and one of them finds the dialog.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // Stopped before inspect runs, so a later timeout does not enter inspect a second time
        // while it processes events or grabs the dialog.
        poll.stop();
        seen = true;
        inspect(*dialog);
        // Accepting ends the dialog's event loop, which lets open return. Without it the call to
        // open would not come back.
        dialog->accept();
    });
    poll.start();
    open();
    // When open returned without any modal dialog, the timer simply ends with poll here, and false
    // is returned.
    return seen;
}

// Every label and button shows its whole text.
void ExpectNothingClipped(QWidget& dialog)
{
    // Only visible labels and push buttons count. Each must be at least as wide and as high as its
    // size hint. A failure names the widget by its accessible name and gives both sizes, e.g.
    // "'OK' is 60x20, needs 75x23".
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisible() || (qobject_cast<QLabel*>(w) == nullptr && qobject_cast<QPushButton*>(w) == nullptr))
            continue;
        const QSize hint = w->sizeHint();
        QVERIFY2(w->width() >= hint.width() && w->height() >= hint.height(),
                 qPrintable(QStringLiteral("'%1' is %2x%3, needs %4x%5")
                                .arg(w->accessibleName())
                                .arg(w->width())
                                .arg(w->height())
                                .arg(hint.width())
                                .arg(hint.height())));
    }
    // Besides its controls, the dialog as a whole must fit the primary screen's available area, so
    // a large font cannot be met by growing past the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(dialog.width() <= screen.width() && dialog.height() <= screen.height());
}

QString Shot(const QString& name)
{
    // Screenshots go to the build folder. VELMO_BINARY_DIR must be a string literal, since it is
    // joined to "/" at compile time.
    return QStringLiteral(VELMO_BINARY_DIR "/") + name;
}

} // namespace

// QtTest runs each private slot as its own test. Each slot builds the AppRun objects it needs.
class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    void MenuListsTheFilesOfThisBuildAndWrapsTheDigit()
    {
        LanguageFolder folder;
        // Ten valid files with ids 0x801 to 0x80a (0x800 + i), named "Sprache 1" to "Sprache 10".
        // With English first they make the eleven entries checked below.
        for (int i = 1; i <= 10; ++i)
            folder.WriteLanguage(0x800 + i, "Sprache " + std::to_string(i));
        // Not language files of this build: listed never.
        folder.Write("velmo04zz.lang", "string 100 = 20080221173459\nstring 215 = Müll\n");
        // Each of these files breaks one rule while the rest of it stays valid: the id has three
        // digits here, the stamp differs from its neighbours next, then an empty name, an
        // upper-case extension, a directory in place of a file, a foreign prefix, and English,
        // which is already entry 0.
        folder.Write("velmo412.lang", "string 100 = 20080221173459\nstring 215 = Drei Ziffern\n");
        folder.Write("velmo0413.lang", "string 100 = 20080221173458\nstring 215 = Anderer Stand\n");
        folder.Write("velmo0414.lang", "string 100 = 20080221173459\nstring 215 =\n");
        folder.Write("velmo0415.LANG", "string 100 = 20080221173459\nstring 215 = Großbuchstaben\n");
        std::filesystem::create_directory(folder.dir.File("velmo0416.lang"));
        folder.Write("other0417.lang", "string 100 = 20080221173459\nstring 215 = Fremd\n");
        folder.WriteLanguage(0x409, "English again"); // English is entry 0 already

        AppRun::Setup setup;
        setup.programPath = folder.program;
        AppRun run(setup);
        // Eleven entries: English plus the ten valid files. None of the eight other names is
        // added.
        QCOMPARE(run.App().Languages().GetSize(), 11);
        const QStringList items = LanguageMenu(run);
        QCOMPARE(items.size(), 11);
        // Access keys count from &1. English is checked because no language was chosen.
        QCOMPARE(items[0], QStringLiteral("[x] &1 English"));
        QCOMPARE(items[1], QStringLiteral("[ ] &2 Sprache 1"));
        QCOMPARE(items[8], QStringLiteral("[ ] &9 Sprache 8"));
        // After &9 the tenth entry takes &0, and the eleventh starts again at &1, so the key stays
        // a single digit.
        QCOMPARE(items[9], QStringLiteral("[ ] &0 Sprache 9"));  // the tenth
        QCOMPARE(items[10], QStringLiteral("[ ] &1 Sprache 10")); // the eleventh
        // The update is repeatable: the entries replace themselves.
        QCOMPARE(LanguageMenu(run), items);
        // The first run is ended before another AppRun starts in the same process.
        run.Quit();

        // More files than the menu has ids: the first sixteen entries.
        for (int i = 11; i <= 20; ++i)
            folder.WriteLanguage(0x800 + i, "Sprache " + std::to_string(i));
        // Same folder, now holding twenty valid files.
        AppRun more(setup);
        // Capped at sixteen entries: English and fifteen files. The expected 0x80f at entry 15
        // means the lowest ids are kept, with entry k being 0x800 + k, so 0x810 to 0x814 are left
        // out.
        QCOMPARE(more.App().Languages().GetSize(), 16);
        QCOMPARE(more.App().Languages()[15].langId, 0x80f);
        QCOMPARE(LanguageMenu(more).size(), 16);
    }

    void ChosenLanguageReplacesTextsAndEnglishFillsTheGaps()
    {
        LanguageFolder folder;
        // Besides the translator in string 216, the file renames the first menu title, a File menu
        // item and a control caption. It also gives the About box's language format, and adds one
        // string whose conversions differ from the English one.
        folder.WriteLanguage(0x407, "Testsprache",
                             "string 216 = Ann Beispiel\n"
                             "text 1 = &Datei\n"
                             "menu 57601 = Ö&ffnen...\\tStrg+O\n"
                             "string 61232 = Jetzt %s neu starten?\n" // conversions differ: refused
                             "text 201 = Sprache %04x, Codepage %d\n"
                             "control 129 2500 = Pegel\n");
        AppRun::Setup setup;
        setup.programPath = folder.program;
        // Written into the settings before the program starts, so the language is chosen at
        // start-up.
        setup.presets = [](SettingsStore& s) { s.WriteProfileInt(kSettingsSection, "Language", 0x407); };
        {
            AppRun run(setup);
            QCOMPARE(run.App().CurrentLanguage(), 0x407);
            const QList<QAction*> top = run.Frame().menuBar()->actions();
            // The file's "text 1" renames the first title. The second title has no entry in the
            // file and stays English.
            QCOMPARE(top[0]->text(), QStringLiteral("&Datei"));
            QCOMPARE(top[1]->text(), QStringLiteral("&Edit")); // not translated: English
            // The "\\t" written in the file arrives as a real tab between the item and its
            // shortcut.
            QCOMPARE(top[0]->menu()->actions()[1]->text(), QStringLiteral("Ö&ffnen...\tStrg+O"));
            // English is expected, as for any string whose translation was not accepted.
            QCOMPARE(LoadString(IDS_RESTART_LANGUAGE), std::string("To change language, restart now?"));
            // Both entries are listed, and the chosen one is checked.
            QCOMPARE(LanguageMenu(run), (QStringList{"[ ] &1 English", "[x] &2 Testsprache"}));
            // Found by object name. Its caption and its accessible name both come from the file's
            // control entry.
            auto* level = dynamic_cast<CLevelCaption*>(run.Frame().findChild<QWidget*>(QStringLiteral("LevelCaption")));
            QVERIFY(level != nullptr);
            QCOMPARE(level->Text(), QStringLiteral("Pegel"));
            QCOMPARE(level->accessibleName(), QStringLiteral("Pegel"));
            // A palette's control unit naming its dialog shows the translation.
            ControlRow row;
            row.id = IDC_HISTOGRAM_LEVEL;
            row.caption = "&Level (own text)";
            row.dialogId = IDD_HISTOGRAM_BAR;
            ControlUnit unit(row);
            QCOMPARE(unit.Label()->text(), QStringLiteral("Pegel"));
            QCOMPARE(unit.Edit()->accessibleName(), QStringLiteral("Pegel"));
            row.dialogId = 0;
            QCOMPARE(ControlUnit(row).Label()->text(), QStringLiteral("&Level (own text)"));
            // Text 201 is the format: 0x40c through %04x gives "040c", and 1252 through %d gives
            // "1252". The translator's name comes from string 216.
            const AboutTexts about = MakeAboutTexts(0x40c, 1252);
            QCOMPARE(about.language, std::string("Sprache 040c, Codepage 1252"));
            QCOMPARE(about.translator, std::string("Ann Beispiel"));
        }
        // The translation belonged to that run.
        QCOMPARE(LoadString(IDS_POPUP_FILE), std::string("&File"));
    }

    void WithoutAUsableFileTheProgramRunsInEnglish()
    {
        struct Case {
            const char* name;
            int language;
            std::string stamp;
        };
        // Two ways to be unusable: asking for 0x40c, which has no file, and asking for 0x407,
        // whose file carries a stamp other than this build's.
        const Case cases[] = {
            {"no file for the language", 0x40c, EnglishString(IDS_BUILD_STAMP)},
            {"a file of another build", 0x407, "20080221173458"},
        };
        for (const Case& c : cases) {
            LanguageFolder folder;
            // Both cases write the same German file. Only its stamp and the chosen language
            // differ.
            folder.Write("velmo0407.lang", "string 100 = " + c.stamp + "\nstring 215 = Deutsch\ntext 1 = &Datei\n");
            AppRun::Setup setup;
            setup.programPath = folder.program;
            setup.presets = [&c](SettingsStore& s) { s.WriteProfileInt(kSettingsSection, "Language", c.language); };
            AppRun run(setup);
            // 1033 is 0x409, English, whatever language was asked for.
            QVERIFY2(run.App().CurrentLanguage() == 1033, c.name);
            QVERIFY2(run.Frame().menuBar()->actions()[0]->text() == QStringLiteral("&File"), c.name);
            // The choice stays for when the file comes (back).
            QVERIFY2(ReadSettings(run.SettingsPath())->GetProfileInt(kSettingsSection, "Language", 0) == c.language,
                     c.name);
        }
    }

    void AboutBoxShowsTheBuildTheLanguageAndTheTranslator()
    {
        AppRun run;
        // The About command opens a modal dialog, so every check runs inside inspect while the
        // dialog shows.
        const bool shown = WithModalDialog([&] { run.Frame().ExecuteCommand(ID_APP_ABOUT); }, [&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("About velmo"));
            // A missing label gives "(missing id)" instead of a null dereference, so an absent
            // control fails only its own comparison.
            auto text = [&dialog](unsigned id) {
                auto* label = qobject_cast<QLabel*>(FindControl(&dialog, id));
                return label != nullptr ? label->text() : QStringLiteral("(missing %1)").arg(id);
            };
            QCOMPARE(text(IDC_ABOUT_VERSION), QStringLiteral("velmo v0.4.7"));
            QCOMPARE(text(IDC_ABOUT_BUILD), QStringLiteral("build 164 : Nov  6 2009 20:26:28"));
            // Built from the thread locale recorded at start, so the expectation holds under any
            // system locale.
            char language[64];
            std::snprintf(language, sizeof language, "Your default language is %04x-%d",
                          unsigned(run.App().ThreadLocaleAtStart()), 65001);
            QCOMPARE(text(IDC_ABOUT_LANGUAGE), QString::fromLatin1(language));
            QCOMPARE(text(IDC_ABOUT_TRANSLATOR), QStringLiteral("translator"));
            QCOMPARE(text(IDC_ABOUT_TRANSLATOR_LABEL), QStringLiteral("Translator"));
            // Only a part of each library text is checked, not the whole notice.
            QVERIFY(text(IDC_ABOUT_JPEG_LIBRARY).contains(QStringLiteral("Independent JPEG Group")));
            QVERIFY(text(IDC_ABOUT_BZIP2_LIBRARY).contains(QStringLiteral("libbz2")));
            QVERIFY(text(IDC_ABOUT_LCMS_LIBRARY).contains(QStringLiteral("LittleCMS")));
            // Every control has a name for screen readers.
            for (unsigned id : {IDC_ABOUT_VERSION, IDC_ABOUT_BUILD, IDC_ABOUT_LANGUAGE, IDC_ABOUT_TRANSLATOR,
                                IDC_ABOUT_JPEG_LIBRARY, IDC_OK})
                QVERIFY2(!FindControl(&dialog, id)->accessibleName().isEmpty(), qPrintable(QString::number(id)));
            // The OK button's accessible name is checked exactly, not only for being non-empty.
            QCOMPARE(FindControl(&dialog, IDC_OK)->accessibleName(), QStringLiteral("OK"));
            // Checked at the default font here, and at a 16-point font in the next test.
            ExpectNothingClipped(dialog);
            QVERIFY(dialog.grab().save(Shot(QStringLiteral("velmo-about.png"))));
        });
        // False means the About command showed no modal dialog at all.
        QVERIFY(shown);
    }

    void AboutBoxFitsALargeDialogFont()
    {
        AppRun::Setup setup;
        // The dialog-font override comes from the settings written before start.
        setup.presets = [](SettingsStore& s) {
            s.WriteProfileString(kSettingsSection, "FontName", "DejaVu Serif");
            s.WriteProfileInt(kSettingsSection, "FontSize", 16);
        };
        AppRun run(setup);
        const bool shown = WithModalDialog([&] { run.Frame().ExecuteCommand(ID_APP_ABOUT); }, [&](QDialog& dialog) {
            // The dialog must have taken the 16-point size before the clipping check means
            // anything.
            QCOMPARE(dialog.font().pointSize(), 16);
            ExpectNothingClipped(dialog);
            QVERIFY(dialog.grab().save(Shot(QStringLiteral("velmo-about-large-font.png"))));
        });
        QVERIFY(shown);
    }

    // The German file built beside the program: listed, loaded whole, and the
    // main window and the About box in German.
    void ShippedGermanTranslation()
    {
        // The program in the build folder rather than a temporary one, so the German file the
        // build copies beside it is used.
        const std::string program = VELMO_BINARY_DIR "/app/velmo";
        QVERIFY2(std::filesystem::exists(LanguageFilePath(program, 0x407)), "the build copies velmo0407.lang");
        TempDir dir;
        AppRun::Setup setup;
        setup.programPath = program;
        // The sample RAF is opened at start, so the window shows an image and the status pane can
        // reach its ready text.
        setup.arguments = {SampleRafPath(dir.path())};
        setup.presets = [](SettingsStore& s) { s.WriteProfileInt(kSettingsSection, "Language", 0x407); };
        AppRun run(setup);
        QCOMPARE(run.App().CurrentLanguage(), 0x407);
        QCOMPARE(LanguageMenu(run), (QStringList{"[ ] &1 English", "[x] &2 Deutsch"}));
        QStringList titles;
        for (QAction* a : run.Frame().menuBar()->actions())
            titles << a->text();
        // All seven titles are German, each with its own access key.
        QCOMPARE(titles, (QStringList{"&Datei", "&Bearbeiten", "&Ansicht", "&Parameter", "A&usgabe", "Be&schnitt",
                                      "&Hilfe"}));

        CVelmoView& view = *run.Frame().GetActiveView();
        // Waits up to 200 rounds of 50 ms, about ten seconds, for the full-size bitmap, then 100
        // ms more before the status pane is read.
        for (int i = 0; i < 200 && !view.HasFullSizeBitmap(); ++i)
            ProcessEvents(50);
        ProcessEvents(100);
        QVERIFY(!run.Frame().MessagePane()->InProgress());
        // The German ready text, shown once no progress is running.
        QCOMPARE(run.Frame().MessagePane()->Text(), QStringLiteral("Bereit"));
        // The File menu opened over the window, as a photographer sees it.
        QMenu* file = run.Frame().menuBar()->actions()[0]->menu();
        // Fills the File menu without opening it. The menu is then grabbed on its own and painted
        // over the window's grab.
        emit file->aboutToShow();
        QImage window = run.Frame().grab().toImage();
        const QImage menu = file->grab().toImage();
        {
            // The painter is scoped so its drawing ends before the image is saved. The menu sits
            // at the menu bar's bottom-left corner.
            QPainter p(&window);
            p.drawImage(QPoint(run.Frame().menuBar()->geometry().left(), run.Frame().menuBar()->geometry().bottom()), menu);
        }
        QVERIFY(window.save(Shot(QStringLiteral("velmo-main-window-de.png"))));

        const bool shown = WithModalDialog([&] { run.Frame().ExecuteCommand(ID_APP_ABOUT); }, [&](QDialog& dialog) {
            // The title comes from the language file.
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Info über velmo"));
            QCOMPARE(qobject_cast<QLabel*>(FindControl(&dialog, IDC_ABOUT_TRANSLATOR_LABEL))->text(),
                     QStringLiteral("Übersetzung"));
            QVERIFY(qobject_cast<QLabel*>(FindControl(&dialog, IDC_ABOUT_LANGUAGE))
                        ->text()
                        .startsWith(QStringLiteral("Ihre Standardsprache ist ")));
            ExpectNothingClipped(dialog);
            QVERIFY(dialog.grab().save(Shot(QStringLiteral("velmo-about-de.png"))));
        });
        QVERIFY(shown);
    }

    // A German run from start to a damaged file: the program's messages and
    // titles come from the language file, Qt's own dialogs and buttons from
    // Qt's German catalogue, and the status bar's progress labels are German.
    void GermanMessagesDialogsAndProgress()
    {
        TempDir dir;
        AppRun::Setup setup;
        setup.programPath = VELMO_BINARY_DIR "/app/velmo";
        setup.arguments = {SampleRafPath(dir.path())};
        setup.presets = [](SettingsStore& s) { s.WriteProfileInt(kSettingsSection, "Language", 0x407); };
        AppRun run(setup);
        QCOMPARE(run.App().CurrentLanguage(), 0x407);
        CMainFrame& frame = run.Frame();

        // A text file named like a RAF file.
        const std::string text = dir.File("x.RAF");
        std::ofstream(text) << "Einkaufsliste: Brot, Milch, Film.\n";
        // A text file with a .RAF name fails to open: null comes back and exactly one message is
        // given, the German not-RAF text.
        QVERIFY(run.App().OpenDocumentFile(text) == nullptr);
        QCOMPARE(run.Messages().calls.size(), size_t(1));
        const std::string notRaf = run.Messages().calls[0].text;
        QCOMPARE(QString::fromStdString(notRaf), QStringLiteral("Dies ist keine FUJI-CCD-RAW-Datei."));

        // The same message and a question as the photographer sees them.
        QtMessageBoxHost boxes([&frame]() -> QWidget* { return &frame; }, QStringLiteral("velmo"));
        struct BoxCase {
            std::string text;
            unsigned type;
            QStringList buttons;
            QString file;
        };
        // The not-RAF text with an OK button and the exclamation icon, and the reset-all question
        // with Yes and No, whose German buttons carry access keys.
        const BoxCase boxCases[] = {
            {notRaf, MB_OK | MB_ICONEXCLAMATION, {QStringLiteral("OK")}, QStringLiteral("velmo-message-not-raf-de.png")},
            {LoadString(IDS_RESET_ALL), MB_YESNO, {QStringLiteral("&Ja"), QStringLiteral("&Nein")},
             QStringLiteral("velmo-message-reset-all-de.png")},
        };
        for (const BoxCase& c : boxCases) {
            bool answered = false;
            QString shown;
            QStringList buttons;
            QStringList clipped;
            // The handler is set up before Show, because Show blocks in the box's event loop.
            // answered tells whether the handler ran.
            WhenModal<QMessageBox>(
                [&](QMessageBox& box) {
                    ProcessEvents(50);
                    shown = box.text();
                    for (QAbstractButton* b : box.buttons())
                        buttons << b->text();
                    clipped = ClippedControls(box);
                    box.grab().save(Shot(c.file));
                    // done ends either box, the OK-only one included.
                    box.done(QMessageBox::No);
                },
                &answered);
            boxes.Show(c.text, c.type);
            QVERIFY2(answered, qPrintable(c.file));
            QCOMPARE(shown, QString::fromStdString(c.text));
            // Both sides are sorted, so the order in which the style lays out the buttons does not
            // matter.
            buttons.sort();
            QStringList expected = c.buttons;
            expected.sort();
            QCOMPARE(buttons, expected);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        }

        // The open dialogs: the crop frame's title is ours, the labels and
        // buttons Qt's.
        struct DialogCase {
            unsigned command;
            QString title;
            QString file;
        };
        // The crop-frame open dialog has the program's own title, and file open has Qt's "Öffnen".
        const DialogCase dialogCases[] = {
            {ID_CROP_LOAD, QStringLiteral("Beschnittrahmen laden"), QStringLiteral("velmo-open-crop-frame-de.png")},
            {ID_FILE_OPEN, QStringLiteral("Öffnen"), QStringLiteral("velmo-open-dialog-de.png")},
        };
        for (const DialogCase& c : dialogCases) {
            bool answered = false;
            QString title;
            QStringList texts;
            WhenModal<QFileDialog>(
                [&](QFileDialog& dialog) {
                    ProcessEvents(100);
                    title = dialog.windowTitle();
                    // Qt's widgets are found by object name. A missing one adds an empty string,
                    // which fails the comparison at its own place in the list.
                    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
                        auto* l = dialog.findChild<QLabel*>(QString::fromLatin1(name));
                        texts << (l != nullptr ? l->text() : QString());
                    }
                    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                    // The Open and Cancel buttons, in that order.
                    for (QDialogButtonBox::StandardButton b : {QDialogButtonBox::Open, QDialogButtonBox::Cancel})
                        texts << (box != nullptr && box->button(b) != nullptr ? box->button(b)->text() : QString());
                    dialog.grab().save(Shot(c.file));
                    // Rejected, so no file is chosen.
                    dialog.reject();
                },
                &answered);
            frame.ExecuteCommand(c.command);
            QVERIFY2(answered, qPrintable(c.title));
            QCOMPARE(title, c.title);
            QCOMPARE(texts, (QStringList{QStringLiteral("Suchen in:"), QStringLiteral("Datei&name:"),
                                         QStringLiteral("Dateien des Typs:"), QStringLiteral("&Öffnen"),
                                         QStringLiteral("Abbrechen")}));
        }

        // A label of the background worker, as the frame shows it.
        frame.Progress(40, "making FullPreview", 1);
        // The translated label followed by the percentage: 40 gives "Vollbildvorschau erstellen
        // 40%".
        QCOMPARE(frame.MessagePane()->Text(), QStringLiteral("Vollbildvorschau erstellen 40%"));
        frame.Progress(-2, "Unzipping", -1);
        // A negative percentage shows the translated label alone.
        QCOMPARE(frame.MessagePane()->Text(), QStringLiteral("Entpacken"));
        frame.Progress(-1, nullptr, -1);
    }

    // Two items of one menu on the same access key: the key reaches only
    // the first. The shipped German file has none; the English texts stand
    // as the program gives them, and their clashes are listed as warnings.
    void AccessKeysOfOneMenuStayApart()
    {
        const std::optional<LanguageFile> german =
            ReadLanguageFile(LanguageFilePath(VELMO_BINARY_DIR "/app/velmo", 0x407));
        QVERIFY(german.has_value());
        // Only translations the program would accept count, as in a running program.
        const std::map<unsigned, std::string> accepted = AcceptedTranslations(german->texts, nullptr);
        // Makes a lookup that tries the translations first, then English, then an empty text for
        // an id with neither. Given nullptr it yields the English texts only.
        auto texts = [](const std::map<unsigned, std::string>* translated) {
            return [translated](unsigned id) {
                if (translated != nullptr)
                    if (const auto found = translated->find(id); found != translated->end())
                        return found->second;
                const char* english = EnglishString(id);
                return std::string(english != nullptr ? english : "");
            };
        };
        QStringList clashes;
        for (const MnemonicClash& clash : FindMnemonicClashes(texts(&accepted)))
            clashes << QString::fromStdString(DescribeClash(clash));
        // A clash in the German texts fails the test. English clashes are only reported as
        // warnings.
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
        for (const MnemonicClash& clash : FindMnemonicClashes(texts(nullptr)))
            qWarning("English: %s", DescribeClash(clash).c_str());

        // The menu bar in German, as it is built: one title per key.
        AppRun::Setup setup;
        setup.programPath = VELMO_BINARY_DIR "/app/velmo";
        setup.presets = [](SettingsStore& s) { s.WriteProfileInt(kSettingsSection, "Language", 0x407); };
        AppRun run(setup);
        QCOMPARE(run.App().CurrentLanguage(), 0x407);
        QStringList keys;
        for (QAction* a : run.Frame().menuBar()->actions())
            keys << QString::fromStdString(MnemonicOf(a->text().toStdString()));
        // Each key is the lower-case letter after "&": "A&usgabe" gives "u" and "Be&schnitt" gives
        // "s". All seven keys differ.
        QCOMPARE(keys, (QStringList{"d", "b", "a", "p", "u", "s", "h"}));
    }

    // The parameter palettes in German: the groups', units' and buttons'
    // captions come from the language file, their accessible names follow
    // them, and nothing is clipped, in the tabbed and the classic palette, at
    // the system font and a large dialog font.
    void ParamPalettesInGerman()
    {
        struct UnitCase {
            ParamField field;
            const char* german;
        };
        struct ControlCase {
            unsigned id;
            const char* german;
        };
        const char* groups[] = {"Drehung", "Weißabgleich", "Gradation", "SR-Mischung", "Schärfe", "Moiré"};
        const UnitCase units[] = {{ParamField::wbTempt, "Farbtemp."},   {ParamField::contrast, "Kontrast"},
                                  {ParamField::brightness, "Helligkeit"}, {ParamField::saturation, "Sättigung"},
                                  {ParamField::hue, "Farbton"},          {ParamField::sensitize, "Belichtung (LW)"},
                                  {ParamField::soften, "Weichzeichnen"}};
        // Buttons found by raw and named ids. ID_RESET's expected text keeps its access key.
        const ControlCase controls[] = {{1814, "Links"}, {1202, "Lebhaft"}, {1220, "Feinabstimmung"},
                                        {IDC_SHARPNESS_HARD, "Hart"}, {ID_RESET, "&Zurücksetzen"}};

        const std::string program = VELMO_BINARY_DIR "/app/velmo";
        struct PaletteCase {
            int useOldUI;
            const char* fontName; // the dialog-font override ("": the system font)
            int fontSize;
            const char* suffix;   // of the screenshots' names
        };
        // Four runs: tabbed and classic, each at the system font and at DejaVu Serif 14. The
        // suffix keeps the screenshots of the two font sizes apart.
        const PaletteCase cases[] = {{0, "", 0, "de"},
                                     {0, "DejaVu Serif", 14, "de-large"},
                                     {1, "", 0, "de"},
                                     {1, "DejaVu Serif", 14, "de-large"}};
        for (const PaletteCase& k : cases) {
            const int useOldUI = k.useOldUI;
            TempDir dir;
            AppRun::Setup setup;
            setup.programPath = program;
            setup.arguments = {SampleRafPath(dir.path())};
            // k is copied into the preset, which runs when AppRun starts.
            setup.presets = [k](SettingsStore& s) {
                s.WriteProfileInt(kSettingsSection, "Language", 0x407);
                s.WriteProfileInt(kSettingsSection, "UseOldUI", k.useOldUI);
                s.WriteProfileString(kSettingsSection, "FontName", k.fontName);
                s.WriteProfileInt(kSettingsSection, "FontSize", k.fontSize);
                // The same pane is set for every case, so each run starts alike.
                s.WriteProfileInt(kSettingsSection, "CurrentPane", 0);
            };
            AppRun run(setup);
            QCOMPARE(run.App().CurrentLanguage(), 0x407);
            CMainFrame& frame = run.Frame();
            frame.resize(1400, 1000);
            ProcessEvents(100);
            // The dock chosen by UseOldUI must already be visible.
            CPaletteDock* dock = frame.Palette(useOldUI != 0 ? ID_VIEW_PARAMS : ID_VIEW_PARAMTAB);
            QVERIFY(dock->isVisible());
            CParamControls& params = useOldUI != 0 ? dynamic_cast<CParamBar*>(dock)->Controls()
                                                   : dynamic_cast<CParamTabBar*>(dock)->Controls();
            // Gives names such as "tabbed-de-large" or "classic-de", used in failure messages and
            // screenshot names.
            const QString where = QString::fromUtf8(useOldUI != 0 ? "classic-" : "tabbed-") + QLatin1String(k.suffix);

            QStringList titles;
            // Every group box must have its plain caption as its accessible name. Afterwards each
            // expected group must be among the titles; further groups are allowed.
            for (QGroupBox* group : dock->widget()->findChildren<QGroupBox*>()) {
                titles << group->title();
                QCOMPARE(group->accessibleName(), PlainCaption(group->title()));
            }
            for (const char* title : groups)
                QVERIFY2(titles.contains(QString::fromUtf8(title)), qPrintable(where + ": " + titles.join('|')));
            // Each unit's label and its edit's accessible name both equal the German caption.
            for (const UnitCase& c : units) {
                ControlUnit* unit = params.Unit(c.field);
                QVERIFY(unit != nullptr);
                QCOMPARE(unit->Label()->text(), QString::fromUtf8(c.german));
                QCOMPARE(unit->Edit()->accessibleName(), QString::fromUtf8(c.german));
            }
            // Each id must be a button, and its accessible name is its caption made plain, like
            // the groups'.
            for (const ControlCase& c : controls) {
                QWidget* control = FindControl(dock->widget(), c.id);
                auto* button = qobject_cast<QAbstractButton*>(control);
                QVERIFY2(button != nullptr, c.german);
                QCOMPARE(button->text(), QString::fromUtf8(c.german));
                QCOMPARE(button->accessibleName(), PlainCaption(button->text()));
            }

            // Every page as a photographer opens it: whole captions, a screenshot each.
            auto check = [&](QWidget& root, const QString& file) {
                const QStringList clipped = ClippedControls(root);
                QVERIFY2(clipped.isEmpty(), qPrintable(where + ": " + clipped.join(QStringLiteral("; "))));
                QVERIFY(frame.grab().save(Shot(file)));
            };
            if (useOldUI != 0) {
                check(*dock->widget(), QStringLiteral("velmo-params-%1.png").arg(where));
            } else {
                auto* tabbed = dynamic_cast<CParamTabBar*>(dock);
                // Pages 0 to 2 are shown in turn; page 4 follows below, and page 3 is not visited.
                for (const int page : {0, 1, 2}) {
                    tabbed->ShowPage(page);
                    ProcessEvents(20);
                    check(*tabbed->Page(page), QStringLiteral("velmo-params-%1-page%2.png").arg(where).arg(page));
                }
                // The lens page's readouts of the loaded lens.
                tabbed->ShowPage(4);
                ProcessEvents(20);
                auto* lens = dynamic_cast<CLensPanel*>(tabbed->FeaturePage(FeatureKind::LensCorrection));
                QVERIFY(lens != nullptr);
                // No space follows the colon, and the model of the loaded sample follows it.
                QVERIFY2(lens->ModelCaption()->text().startsWith(QStringLiteral("Modell:FinePix")),
                         qPrintable(lens->ModelCaption()->text()));
                // The focal length caption must start with its German label and end with its unit.
                QVERIFY2(lens->FocalLengthCaption()->text().startsWith(QStringLiteral("Brennweite:")) &&
                             lens->FocalLengthCaption()->text().endsWith(QStringLiteral("mm")),
                         qPrintable(lens->FocalLengthCaption()->text()));
                check(*tabbed->Page(4), QStringLiteral("velmo-params-%1-page4.png").arg(where));
            }
        }
    }
};

VELMO_APP_TEST(LanguageTest);

} // namespace velmo::test

#include "LanguageTest.moc"
