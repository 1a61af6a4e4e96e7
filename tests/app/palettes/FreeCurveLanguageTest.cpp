// The free-curve editor's channel list speaks the program's language.
// Screenshot: velmo-freecurve-de.png (the German editor, "Rot" chosen).
#include "app/palettes/PaletteDock.h"
#include "platform/gui/ControlIds.h"
#include "res/ResourceIds.h"
#include "tests/app/AppTest.h"
#include "tests/app/AppTestEnv.h"

#include <QComboBox>
#include <QScreen>
#include <QStringList>
#include <QTest>

namespace velmo::test {

// Starts the program once per case, with any language written to the settings first, and compares
// the channel names the free-curve palette lists with the expected ones, order included.
class FreeCurveLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void ChannelNamesAreThoseOfTheLanguage()
    {
        struct Case {
            int langId; // 0: English
            QStringList channels;
        };
        const Case cases[] = {
            {0, {QStringLiteral("RGB"), QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}},
            {0x407, {QStringLiteral("RGB"), QStringLiteral("Rot"), QStringLiteral("Grün"), QStringLiteral("Blau")}},
        };
        for (const Case& c : cases) {
            AppRun::Setup setup;
            setup.programPath = VELMO_BINARY_DIR "/app/velmo";
            // A language is stored only for a non-zero id, so the first case reads the names shown
            // when the settings hold no language.
            setup.presets = [c](SettingsStore& s) {
                if (c.langId != 0)
                    s.WriteProfileInt(kSettingsSection, "Language", c.langId);
            };
            AppRun run(setup);
            QVERIFY(run.Started());
            CMainFrame& frame = run.Frame();
            QWidget* palette = frame.Palette(ID_VIEW_FREECURVE);
            // Showing the palette and running the event loop first lets isVisible and the control
            // lookup see the palette as displayed.
            palette->show();
            ProcessEvents(50);
            QVERIFY(palette->isVisible());
            // qobject_cast gives null if the control is missing or is not a combo box, and the
            // next check then stops the case.
            auto* combo = qobject_cast<QComboBox*>(FindControl(palette, IDC_CURVE_CHANNEL));
            QVERIFY(combo != nullptr);
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            QCOMPARE(shown, c.channels);

            // Only the case with German names selects index 1, the red channel, lets the repaint
            // run, then saves the palette's whole top-level window to the build folder.
            if (c.langId == 0x407) {
                combo->setCurrentIndex(1);
                ProcessEvents(100);
                QWidget* window = palette->window();
                const QPixmap shot = window->screen()->grabWindow(window->winId());
                const QString file = QStringLiteral(VELMO_BINARY_DIR "/velmo-freecurve-de.png");
                qInfo("screenshot: %s", qPrintable(file));
                QVERIFY(shot.save(file));
            }
        }
    }
};

VELMO_APP_TEST(FreeCurveLanguageTest);

} // namespace velmo::test

#include "FreeCurveLanguageTest.moc"
