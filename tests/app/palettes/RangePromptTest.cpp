// The prompts of the value controls state the range of their row, in every
// language: the texts hold no range of their own (a range changed in the
// table shows in the prompt), and what the palettes show is the table's.
// Screenshot: velmo-range-prompt-de.png (the German palette with a prompt in
// the status bar).
#include "app/palettes/ControlUnit.h"
#include "app/palettes/ParamControls.h"
#include "app/palettes/ParamTabBar.h"
#include "params/ParamFields.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/SpinButton.h"
#include "platform/gui/StatusProgress.h"
#include "platform/gui/TrackBar.h"
#include "res/LanguageFile.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "tests/app/AppTest.h"
#include "tests/app/AppTestEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTest>

#include <memory>

namespace velmo::test {

namespace {

const char* const kProgram = VELMO_BINARY_DIR "/app/velmo";

// Which of its row's ranges a control's prompt states.
enum class Stated { Typed, Slider };

struct RangedControl {
    unsigned id; // the edit
    Stated range;
};

// Every value control of the parameters palettes whose prompt states a range.
const RangedControl kRanged[] = {
    {IDC_BRIGHTNESS.edit, Stated::Typed},  {IDC_CONTRAST.edit, Stated::Typed},
    {IDC_SATURATION.edit, Stated::Typed},  {IDC_HUE.edit, Stated::Typed},
    {IDC_WB_TEMP.edit, Stated::Typed},     {IDC_SENSITIZE.edit, Stated::Typed},
    {IDC_MOIRE.edit, Stated::Typed},       {IDC_MOIRE_THRESHOLD.edit, Stated::Typed},
    {IDC_HARDEN.edit, Stated::Typed},      {IDC_SOFTEN.edit, Stated::Typed},
    {IDC_NR_RADIUS.edit, Stated::Typed},   {IDC_NR_AMOUNT.edit, Stated::Typed},
    {IDC_NR_SMOOTH.edit, Stated::Typed},   {IDC_NR_EDGE.edit, Stated::Typed},
    {IDC_SR_LINEAR.edit, Stated::Typed},   // the S/R mix's slider reaches less than a typed value
    {IDC_SR_MIX.edit, Stated::Slider},
};

struct Language {
    int langId; // 0: English
    const char* to;
};
const Language kLanguages[] = {{0, "to"}, {0x407, "bis"}};

// "min to max" of a row's range, as the prompt must state it.
QString RangeText(const ControlRow& row, Stated range, const char* to)
{
    ValueRange r{RowPositionToValue(row, row.sliderMin), RowPositionToValue(row, row.sliderMax)};
    if (range == Stated::Typed && row.editRange)
        r = *row.editRange;
    return QStringLiteral("%1 %2 %3").arg(QString::number(r.min), QLatin1String(to), QString::number(r.max));
}

// The German texts as the program loads them from the shipped file.
void LoadGerman()
{
    const std::optional<LanguageFile> file = ReadLanguageFile(VELMO_SOURCE_DIR "/res/lang/velmo0407.lang");
    QVERIFY(file.has_value());
    std::vector<std::string> problems;
    SetStringOverrides(AcceptedTranslations(file->texts, &problems));
    QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
}

} // namespace

class RangePromptTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { SetStringOverrides({}); }

    // A row with another range than the palettes' shows that range: the
    // text does not hold one of its own.
    void PromptStatesTheRangeOfTheRowItIsBuiltFrom()
    {
        struct Case {
            ControlRow row;
            const char* english;
            const char* german;
        };
        const Case cases[] = {
            {{.id = IDC_SATURATION.edit, .sliderId = IDC_SATURATION.slider, .spinId = IDC_SATURATION.spin,
              .caption = "Saturation", .sliderMin = -50, .sliderMax = 250, .editRange = ValueRange{-50, 250}},
             "Saturation, -50 to 250", "Sättigung, -50 bis 250"},
            // A scaled slider: the kelvin of its ends.
            {{.id = IDC_WB_TEMP.edit, .sliderId = IDC_WB_TEMP.slider, .spinId = IDC_WB_TEMP.spin,
              .caption = "Color temperature", .sliderMin = 30, .sliderMax = 80, .scale = 100,
              .editRange = ValueRange{3000, 8000}},
             "Colour temperature in kelvin, 3000 to 8000", "Farbtemperatur in Kelvin, 3000 bis 8000"},
            {{.id = IDC_SENSITIZE.edit, .sliderId = IDC_SENSITIZE.slider, .spinId = IDC_SENSITIZE.spin,
              .caption = "Sensitization", .type = ValueType::Float, .sliderMin = -20, .sliderMax = 20, .scale = 10,
              .editRange = ValueRange{-2.5, 2}},
             "Exposure in EV, -2.5 to 2", "Belichtung in LW, -2.5 bis 2"},
            // The S/R mix states its slider's range, not the typed one.
            {{.id = IDC_SR_MIX.edit, .sliderId = IDC_SR_MIX.slider, .spinId = IDC_SR_MIX.spin, .caption = "m",
              .sliderMin = 0, .sliderMax = 60, .editRange = ValueRange{0, 240}},
             "Share m of the S/R mixing, 0 to 60", "Anteil m der S/R-Mischung, 0 bis 60"},
            // Without a typed range the slider's stands for it.
            {{.id = IDC_NR_SMOOTH.edit, .sliderId = IDC_NR_SMOOTH.slider, .caption = "Smooth", .sliderMin = 2,
              .sliderMax = 20},
             "Noise reduction smoothing, 2 to 20", "Glättung der Rauschminderung, 2 bis 20"},
        };
        for (const bool german : {false, true}) {
            if (german)
                LoadGerman();
            for (const Case& c : cases) {
                ControlUnit unit(c.row);
                const QString prompt = QString::fromUtf8(german ? c.german : c.english);
                for (QWidget* w : std::initializer_list<QWidget*>{unit.Edit(), unit.Slider(), unit.Label()})
                    QCOMPARE(w->statusTip(), prompt);
                if (unit.Spin() != nullptr)
                    QCOMPARE(unit.Spin()->statusTip(), prompt);
                // The tip after the line break is the text's own.
                QCOMPARE(unit.Edit()->toolTip(), CommandTip(c.row.id));
            }
        }
    }

    // The tabbed palette as the program shows it, in English and in German:
    // every ranged control's prompt states its table row's range, on each
    // part of the control.
    void PaletteControlsStateTheirTableRange()
    {
        for (const Language& language : kLanguages) {
            TempDir dir;
            AppRun::Setup setup;
            setup.programPath = kProgram;
            setup.presets = [language](SettingsStore& s) {
                s.WriteProfileInt(kSettingsSection, "UseOldUI", 0);
                if (language.langId != 0)
                    s.WriteProfileInt(kSettingsSection, "Language", language.langId);
            };
            AppRun run(setup);
            QVERIFY(run.Started());
            if (language.langId != 0)
                QCOMPARE(run.App().CurrentLanguage(), language.langId);
            CMainFrame& frame = run.Frame();
            auto* palette = dynamic_cast<CParamTabBar*>(frame.Palette(ID_VIEW_PARAMTAB));
            QVERIFY(palette != nullptr);
            for (const RangedControl& c : kRanged) {
                const ControlRow* row = ControlRowById(c.id);
                QVERIFY(row != nullptr);
                const QString range = RangeText(*row, c.range, language.to);
                for (const unsigned part : {row->id, row->sliderId, row->spinId}) {
                    QWidget* w = FindControl(palette, part);
                    QVERIFY2(w != nullptr, qPrintable(QString::number(part)));
                    QVERIFY2(w->statusTip().contains(QStringLiteral(", ") + range),
                             qPrintable(QStringLiteral("%1: \"%2\" lacks \"%3\"").arg(part).arg(w->statusTip(), range)));
                    QVERIFY2(!w->statusTip().contains(QLatin1Char('%')), qPrintable(w->statusTip()));
                }
            }

            if (language.langId == 0x407) {
                // Looked at: the page with the colour controls, the pointer
                // over the saturation, its prompt in the status bar.
                frame.resize(1300, 900);
                frame.Palette(ID_VIEW_PARAMTAB)->show();
                ProcessEvents(50);
                ControlUnit* saturation = palette->Controls().Unit(ParamField::saturation);
                QVERIFY(saturation != nullptr);
                palette->ShowPage(1);
                ProcessEvents(50);
                QTest::mouseMove(saturation->Edit(), saturation->Edit()->rect().center());
                ProcessEvents(50);
                if (frame.MessagePane()->Message() != saturation->Edit()->statusTip()) {
                    QStatusTipEvent tip(saturation->Edit()->statusTip());
                    QCoreApplication::sendEvent(&frame, &tip);
                }
                QCOMPARE(frame.MessagePane()->Message(), QStringLiteral("Sättigung, -100 bis 300"));
                ProcessEvents(100);
                const QPixmap shot = frame.screen()->grabWindow(frame.winId());
                const QString file = QStringLiteral(VELMO_BINARY_DIR "/velmo-range-prompt-de.png");
                qInfo("screenshot: %s", qPrintable(file));
                QVERIFY(shot.save(file));
            }
        }
    }
};

VELMO_APP_TEST(RangePromptTest);

} // namespace velmo::test

#include "RangePromptTest.moc"
