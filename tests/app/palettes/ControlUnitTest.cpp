// The palettes' controls built from their table rows: the control unit's
// conversions and own spin steps without widgets, the unit driven by real
// input events, the file menus the rows name, and a small palette of control
// units, check boxes, a radio group and the file buttons at the system font
// and at a large dialog font: written as velmo-kit-demo-*.png in the build
// folder to be looked at, and checked for controls smaller than their
// content.
#include "app/palettes/ControlUnit.h"
#include "params/ExponentMapping.h"
#include "platform/gui/AutoCheckBox.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/DialogFont.h"
#include "platform/gui/DialogText.h"
#include "platform/gui/FileMenuButtons.h"
#include "platform/gui/RadioGroup.h"
#include "platform/gui/SpinButton.h"
#include "platform/gui/TrackBar.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"
#include "tests/app/AppTest.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::test {

namespace {

using Codes = std::vector<int>;

// Joins the codes with single spaces; for example, {1, 8} gives "1 8". trimmed drops the trailing
// space.
QByteArray Text(const Codes& codes)
{
    QByteArray text;
    for (int c : codes)
        text += QByteArray::number(c) + ' ';
    return text.trimmed();
}

// Records the code of each slider scroll and counts edit changes, ignoring the unit and the third
// argument.
class RecordingListener final : public ControlUnitListener {
public:
    void SliderScrolled(ControlUnit&, int code, int) override { codes.push_back(code); }
    void EditChanged(ControlUnit&) override { ++edits; }
    Codes codes;
    int edits = 0;
};

// Five demo rows. Gamma is an exponent-mapped float with its own spin rule. Contrast and
// Saturation are plain integer ranges. Color temperature has slider 25..95 × scale 100, which
// covers the edit range 2500..9500. Sensitization is a float with scale 10 and its own spin rule.
const ControlRow kDemoRows[] = {
    {.id = 1613, .sliderId = 2111, .spinId = 2212, .caption = "&Gamma", .type = ValueType::Float,
     .sliderMin = kExponentSliderMin, .sliderMax = kExponentSliderMax, .pageSize = kExponentSliderPage,
     .ticStep = kExponentSliderTic, .lineSize = kExponentSliderLine, .mapping = SliderMapping::Exponent,
     .spinStep = SpinStepRule::Exponent},
    {.id = 1609, .sliderId = 2108, .spinId = 2209, .caption = "Contrast", .sliderMin = -100, .sliderMax = 100,
     .editRange = ValueRange{-100, 100}, .spinRange = UpDownRange{-100, 100}},
    {.id = 1621, .sliderId = 2120, .spinId = 2218, .caption = "Saturation", .sliderMin = -100,
     .sliderMax = 300, .editRange = ValueRange{-100, 300}, .spinRange = UpDownRange{-100, 300}},
    {.id = 1624, .sliderId = 2123, .spinId = 2208, .caption = "Color temperature", .sliderMin = 25,
     .sliderMax = 95, .pageSize = 5, .ticStep = 10, .scale = 100, .editRange = ValueRange{2500, 9500},
     .spinRange = UpDownRange{2500, 9500}},
    {.id = 1622, .sliderId = 2121, .spinId = 2219, .caption = "Sensitization (EV)", .type = ValueType::Float,
     .sliderMin = -40, .sliderMax = 30, .pageSize = 5, .ticStep = 10, .lineSize = 2, .scale = 10,
     .editRange = ValueRange{-5, 3}, .spinRange = UpDownRange{-4, 3}, .spinStep = SpinStepRule::Sensitize},
};

// One starting value per row of kDemoRows, in the same order.
const double kDemoValues[] = {2.2, -15, 20, 5500, -0.7};

std::unique_ptr<QWidget> DemoPalette()
{
    auto palette = std::make_unique<QWidget>();
    palette->setWindowTitle(QStringLiteral("Parameters"));
    auto* layout = new QVBoxLayout(palette.get());
    for (size_t i = 0; i < std::size(kDemoRows); ++i) {
        // Each unit is handed to the layout, which parents it to the palette.
        auto* unit = new ControlUnit(kDemoRows[i]);
        unit->ShowValue(kDemoValues[i]);
        layout->addWidget(unit);
    }
    auto* sharpness = new QGroupBox(QStringLiteral("Sharpness"));
    auto* radios = new QHBoxLayout(sharpness);
    auto* group = new RadioGroup(sharpness);
    const char* captions[] = {"Hard", "Normal", "Soft", "Custom"};
    // The four radios get consecutive ids from IDC_SHARPNESS_HARD, and index 1, Normal, is
    // checked.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(captions[i]));
        SetupControl(radio, IDC_SHARPNESS_HARD + unsigned(i), radio->text());
        group->Add(radio);
        radios->addWidget(radio);
    }
    group->SetCheckedIndex(1);
    layout->addWidget(sharpness);

    auto* bottom = new QHBoxLayout;
    auto* prv = new AutoCheckBox(QStringLiteral("Prv"), true);
    SetupControl(prv, IDC_CHECK_PRV, prv->text());
    // Prv is set to BST_INDETERMINATE so the screenshot shows that state.
    prv->SetState(BST_INDETERMINATE);
    auto* mgn = new AutoCheckBox(QStringLiteral("Mgn"));
    SetupControl(mgn, IDC_CHECK_MGN, mgn->text());
    auto* parameters = new QLabel(QStringLiteral("Parameters"));
    bottom->addWidget(prv);
    bottom->addWidget(mgn);
    bottom->addStretch(1);
    bottom->addWidget(parameters);
    // Dereferences the optional menu info, so ID_POPUP_PARAMS_MENU must have a file menu. The
    // command handler does nothing, and the route is a default CommandRoute.
    bottom->addWidget(new FileMenuButtons(*FileMenuForButton(ID_POPUP_PARAMS_MENU), [](unsigned) {},
                                          [] { return CommandRoute(); }));
    layout->addLayout(bottom);
    return palette;
}

// Every visible text-bearing control at least as large as its content needs.
void CheckNothingClipped(QWidget& palette, const char* which)
{
    // A failing QVERIFY2 records the failure and returns from this helper only, so the calling
    // test goes on. The label test and the edit test apply to every visible label and line edit.
    for (QWidget* w : palette.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const QSize need = w->minimumSizeHint();
        const QByteArray what = QByteArray(which) + ": " + w->metaObject()->className() + " '" +
                                w->accessibleName().toUtf8() + "' " + QByteArray::number(w->width()) + "x" +
                                QByteArray::number(w->height()) + " < " + QByteArray::number(need.width()) + "x" +
                                QByteArray::number(need.height());
        // (The spin's arrow buttons are smaller than a tool button's hint on purpose.)
        const auto* button = qobject_cast<QAbstractButton*>(w);
        // Size hints are checked only for labels, line edits and buttons with text.
        if (qobject_cast<QLabel*>(w) || (button != nullptr && !button->text().isEmpty()) || qobject_cast<QLineEdit*>(w))
            QVERIFY2(w->width() >= need.width() && w->height() >= need.height(), what);
        if (auto* label = qobject_cast<QLabel*>(w))
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(PlainCaption(label->text())), what);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            QVERIFY2(edit->width() > edit->fontMetrics().horizontalAdvance(edit->text()) + 4, what);
    }
}

} // namespace

class ControlUnitTest : public QObject {
    Q_OBJECT

private slots:
    // The exponent slider covers kExponentSliderMin to kExponentSliderMax. The case checks exact
    // pairs, both ends, values and positions out of range, NaN, and a round trip for every
    // position.
    void ExponentSliderMapping()
    {
        // The mapping is not an exact inverse at 1: 1.0 goes to 2049, while 2048 gives 0.99.
        QCOMPARE(ExponentToPosition(1.0f), 2049);
        QCOMPARE(ExponentToPosition(1.8f), 2921);
        // QCOMPARE on floats uses Qt's fuzzy comparison, so 1.80f need not match bit for bit.
        QCOMPARE(PositionToExponent(2921), 1.80f);
        QCOMPARE(PositionToExponent(2048), 0.99f);
        QCOMPARE(PositionToExponent(4096), 12.0f);
        QCOMPARE(PositionToExponent(1), 0.0f);
        // The ends: 12 and more sit at the slider's end; 0 at its start.
        QCOMPARE(ExponentToPosition(0.0f), 1);
        QCOMPARE(ExponentToPosition(12.0f), 4096);
        for (float v : {12.5f, 13.0f, 16.0f, 100.0f, std::numeric_limits<float>::infinity()})
            QCOMPARE(ExponentToPosition(v), 4096);
        QCOMPARE(ExponentToPosition(-1.0f), 1);
        // NaN maps to the start of the slider.
        QCOMPARE(ExponentToPosition(std::numeric_limits<float>::quiet_NaN()), 1);
        // Positions beyond the range give the end values, never log(0).
        for (int p : {4097, 5000, std::numeric_limits<int>::max()})
            QCOMPARE(PositionToExponent(p), 12.0f);
        for (int p : {0, -5, std::numeric_limits<int>::min()})
            QCOMPARE(PositionToExponent(p), 0.0f);
        // Every position gives a value that maps back onto the slider.
        for (int p = kExponentSliderMin; p <= kExponentSliderMax; ++p) {
            const float v = PositionToExponent(p);
            // Every value must be finite, within 0..12, and must map back to a slider position in
            // range.
            QVERIFY(std::isfinite(v) && v >= 0.0f && v <= 12.0f);
            const int back = ExponentToPosition(v);
            QVERIFY(back >= kExponentSliderMin && back <= kExponentSliderMax);
        }
    }

    void OwnSpinSteps()
    {
        // Up on a spin without a range gives delta -1 and increases the value.
        QCOMPARE(ExponentSpinValue(0.0f, -1), 0.01f);
        QCOMPARE(ExponentSpinValue(10.0f, -1), 10.5f);
        // With delta +1, 10 goes down by 0.5.
        QCOMPARE(ExponentSpinValue(10.0f, 1), 9.5f);
        QCOMPARE(ExponentSpinValue(0.0f, 1), 0.0f);   // clamped at 0
        QCOMPARE(ExponentSpinValue(16.0f, -1), 16.0f); // clamped at 16
        QCOMPARE(ExponentSpinValue(1e30f, -1), 16.0f);
        // NaN steps to 0.
        QCOMPARE(ExponentSpinValue(std::numeric_limits<float>::quiet_NaN(), -1), 0.0f);
        // For sensitization the sign of delta is the direction: +1 adds 0.1 and -5 subtracts 0.5.
        // 2.95 + 0.1 stops at 3, and -5 cannot go lower.
        QCOMPARE(SensitizeSpinValue(0.0f, 1), 0.1f);
        QCOMPARE(SensitizeSpinValue(-1.0f, -5), -1.5f);
        QCOMPARE(SensitizeSpinValue(2.95f, 1), 3.0f);
        QCOMPARE(SensitizeSpinValue(-5.0f, -1), -5.0f);
    }

    void RowConversions()
    {
        ControlRow temperature;
        temperature.sliderMin = 25;
        temperature.sliderMax = 95;
        temperature.scale = 100;
        // 5549 / 100 = 55.49 rounds to position 55, and position 56 × 100 gives 5600.
        QCOMPARE(RowValueToPosition(temperature, 5549), 55);
        QCOMPARE(RowPositionToValue(temperature, 56), 5600.0);

        ControlRow sensitize;
        sensitize.type = ValueType::Float;
        sensitize.scale = 10;
        // Positions are value × 10: -4 gives -40 and 0.7 gives 7. 1e30 saturates at INT_MAX
        // instead of overflowing.
        QCOMPARE(RowValueToPosition(sensitize, -4.0f), -40);
        QCOMPARE(RowValueToPosition(sensitize, 0.7f), 7);
        QCOMPARE(RowValueToPosition(sensitize, 1e30f), std::numeric_limits<int>::max());
        QCOMPARE(float(RowPositionToValue(sensitize, 30)), 3.0f);
        // Position -3 / 10 gives -0.3.
        QCOMPARE(float(RowPositionToValue(sensitize, -3)), -0.3f);

        ControlRow gamma;
        gamma.type = ValueType::Float;
        gamma.mapping = SliderMapping::Exponent;
        // An exponent row uses the slider mapping directly, with no scale.
        QCOMPARE(RowValueToPosition(gamma, 1.8f), 2921);
        QCOMPARE(float(RowPositionToValue(gamma, 2921)), 1.8f);

        ControlRow contrast;
        // A default row passes integers through unchanged in both directions.
        QCOMPARE(RowValueToPosition(contrast, -37), -37);
        QCOMPARE(RowPositionToValue(contrast, 12), 12.0);
    }

    void OwnStepSpinsChangeTheValueInTheEdit()
    {
        ControlRow gammaRow;
        gammaRow.id = 1613;
        gammaRow.sliderId = 2111;
        gammaRow.spinId = 2212;
        gammaRow.caption = "Gamma";
        gammaRow.type = ValueType::Float;
        gammaRow.sliderMin = kExponentSliderMin;
        gammaRow.sliderMax = kExponentSliderMax;
        gammaRow.mapping = SliderMapping::Exponent;
        gammaRow.spinStep = SpinStepRule::Exponent;
        ControlUnit gamma(gammaRow);
        RecordingListener listener;
        gamma.SetListener(&listener);
        gamma.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gamma));

        gamma.ShowValue(0.0);
        // A value of 0 sits at slider position 1, the low end.
        QCOMPARE(gamma.Slider()->value(), 1);
        QTest::mouseClick(gamma.Spin()->UpButton(), Qt::LeftButton);
        // Up steps the value in the edit, and each step counts as one edit change.
        QCOMPARE(gamma.Edit()->text(), QStringLiteral("0.01"));
        QCOMPARE(listener.edits, 1);
        gamma.ShowValue(10.0);
        QTest::mouseClick(gamma.Spin()->UpButton(), Qt::LeftButton);
        QCOMPARE(gamma.Edit()->text(), QStringLiteral("10.5"));
        QTest::mouseClick(gamma.Spin()->DownButton(), Qt::LeftButton);
        QCOMPARE(gamma.Edit()->text(), QStringLiteral("9.98")); // 10.5 - 0.52
        // After three spin clicks the slider still shows 10, so stepping changes only the edit.
        QCOMPARE(gamma.Slider()->value(), ExponentToPosition(10.0f)); // the slider waits for Apply
        QCOMPARE(listener.edits, 3);
        // A refused entry is not stepped (the next exchange reports it).
        gamma.Edit()->setText(QStringLiteral("x"));
        QTest::mouseClick(gamma.Spin()->UpButton(), Qt::LeftButton);
        // Text that does not parse is left as it is, and no step is applied.
        QCOMPARE(gamma.Edit()->text(), QStringLiteral("x"));

        ControlRow evRow;
        evRow.id = 1622;
        evRow.spinId = 2219;
        evRow.caption = "EV";
        evRow.type = ValueType::Float;
        evRow.spinRange = UpDownRange{-4, 3};
        // This row sets only a spin range and the sensitization rule, and 0 steps up to 0.1.
        evRow.spinStep = SpinStepRule::Sensitize;
        ControlUnit ev(evRow);
        ev.ShowValue(0.0);
        ev.show();
        QTest::mouseClick(ev.Spin()->UpButton(), Qt::LeftButton);
        QCOMPARE(ev.Edit()->text(), QStringLiteral("0.1"));
    }

    void UnitReportsItsSliderAndTypedEdits()
    {
        ControlRow row;
        row.id = 1609;
        row.sliderId = 2108;
        row.spinId = 2209;
        row.caption = "&Contrast";
        row.sliderMin = -100;
        row.sliderMax = 100;
        row.editRange = ValueRange{-100, 100};
        row.spinRange = UpDownRange{-100, 100};
        ControlUnit unit(row);
        RecordingListener listener;
        unit.SetListener(&listener);
        unit.ShowValue(0);
        unit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&unit));
        QCOMPARE(listener.edits, 0); // shown by code: no EN_CHANGE
        // The & is dropped from the caption in the accessible names of the edit, the slider and
        // the spin.
        QCOMPARE(unit.Edit()->accessibleName(), QStringLiteral("Contrast"));
        QCOMPARE(unit.Slider()->accessibleName(), QStringLiteral("Contrast"));
        QCOMPARE(unit.Spin()->accessibleName(), QStringLiteral("Contrast"));
        // FindControl locates the slider by its sliderId within the unit.
        QCOMPARE(FindControl(&unit, 2108), unit.Slider());

        // One Right key moves the slider by one position, and the listener receives codes 1 and 8
        // in that order.
        QTest::keyClick(unit.Slider(), Qt::Key_Right);
        QCOMPARE(Text(listener.codes), QByteArray("1 8"));
        QCOMPARE(unit.SliderValue(), 1.0);
        // Typing 5 into the edit, which shows 0, counts as one edit change.
        QTest::keyClicks(unit.Edit(), QStringLiteral("5"));
        QCOMPARE(listener.edits, 1);
        // Up from the typed value gives the next integer, a plain step of one within the spin
        // range.
        QTest::mouseClick(unit.Spin()->UpButton(), Qt::LeftButton);
        QCOMPARE(unit.Edit()->text(), QStringLiteral("6"));
        QCOMPARE(listener.edits, 2);
    }

    void FileMenuTableComesFromTheMenus()
    {
        const struct {
            unsigned button, menu, load, save, recent;
        } rows[] = {
            {33201, 204, 33200, 33203, 32901}, {33304, 207, 33303, 33305, 33101},
            {33301, 205, 33300, 33302, 33001}, {32782, 203, 32781, 32783, 32801},
            {33310, 206, 33308, 33309, 33953},
        };
        // Each popup button id must map to its menu id and to its load, save and first-recent
        // command ids.
        for (const auto& r : rows) {
            const std::optional<FileMenuInfo> info = FileMenuForButton(r.button);
            QVERIFY(info);
            QCOMPARE(info->popupButtonId, r.button);
            QCOMPARE(info->menuId, r.menu);
            QCOMPARE(info->loadId, r.load);
            QCOMPARE(info->saveId, r.save);
            QCOMPARE(info->recentFirstId, r.recent);
        }
        // An id with no file menu gives an empty optional from both lookups.
        QVERIFY(!FileMenuForButton(1003));
        QVERIFY(!ReadFileMenu(9999));
    }

    void DemoPaletteAtTwoFonts()
    {
        const struct {
            DialogFontSetting font;
            const char* file;
        } shots[] = {
            {{}, "velmo-kit-demo-default.png"},
            {{"", 16}, "velmo-kit-demo-large.png"},
        };
        int previousWidth = 0;
        for (const auto& shot : shots) {
            // A fresh palette is built for each font, so the two shots share no widgets.
            std::unique_ptr<QWidget> palette = DemoPalette();
            ApplyDialogFont(palette.get(), shot.font);
            // adjustSize lets the layout grow to fit the applied font before sizes are checked and
            // the palette is grabbed.
            palette->adjustSize();
            palette->show();
            QVERIFY(QTest::qWaitForWindowExposed(palette.get()));
            CheckNothingClipped(*palette, shot.file);
            const QImage image = palette->grab().toImage();
            // The screenshot is written to the build folder that VELMO_BINARY_DIR names.
            const QString file = QStringLiteral(VELMO_BINARY_DIR "/") + QString::fromLatin1(shot.file);
            QVERIFY(image.save(file));
            qInfo("screenshot: %s (%dx%d)", qPrintable(file), image.width(), image.height());
            // The larger font gives a larger palette, not clipped controls.
            QVERIFY(palette->width() > previousWidth);
            previousWidth = palette->width();
        }
    }
};

VELMO_APP_TEST(ControlUnitTest);

} // namespace velmo::test

#include "ControlUnitTest.moc"
