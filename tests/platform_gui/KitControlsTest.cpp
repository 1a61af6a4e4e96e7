// The kit's controls driven by real input events: the trackbar's scroll
// codes, the spin button's delta, the check-box cycle, radio indices, the
// data exchange with its refusals, and the button shown held down
// (velmo-held-button.png in the build folder: the held button above a button
// pressed down).
#include "platform/core/MessageBox.h"
#include "platform/gui/ApplyTimer.h"
#include "platform/gui/AutoCheckBox.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/DataExchange.h"
#include "platform/gui/HeldButton.h"
#include "platform/gui/RadioGroup.h"
#include "platform/gui/SpinButton.h"
#include "platform/gui/TrackBar.h"
#include "tests/platform_gui/KitTest.h"
#include "tests/support/TestBasics.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <memory>
#include <utility>
#include <vector>

namespace velmo::test {

namespace {

using Codes = std::vector<int>;

// What the window's backing store holds of w once the event loop ran.
QImage OnScreen(const QWidget* w)
{
    // Grabs w's pixels from the screen: the top-level window is grabbed at w's offset inside it
    // and at w's size. What gets compared is therefore what was actually drawn, pressed looks
    // included.
    QWindow* handle = w->window()->windowHandle();
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    return handle->screen()->grabWindow(handle->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

// Records each report of a trackbar's scroll handler in arrival order, with the code in codes and
// its position at the same index in positions.
struct ScrollLog {
    Codes codes;
    std::vector<int> positions;
    void Attach(TrackBar& slider)
    {
        slider.SetScrollHandler([this](int code, int position) {
            codes.push_back(code);
            positions.push_back(position);
        });
    }
    void Clear()
    {
        codes.clear();
        positions.clear();
    }
};

// Joins the codes with single spaces and trims the trailing one, so {5, 5, 4, 8} becomes "5 5 4
// 8". The result serves both as the compared value and as the failure message.
QByteArray Text(const Codes& codes)
{
    QByteArray text;
    for (int c : codes)
        text += QByteArray::number(c) + ' ';
    return text.trimmed();
}

// A trackbar at 50 of 0..100, with a page of 10 and a line of 1, 300 pixels long along its axis,
// and shown.
std::unique_ptr<TrackBar> ShownTrackBar(Qt::Orientation orientation)
{
    auto slider = std::make_unique<TrackBar>(orientation);
    slider->SetRange(0, 100);
    slider->SetPageSize(10);
    slider->SetLineSize(1);
    slider->SetPos(50);
    if (orientation == Qt::Horizontal)
        slider->resize(300, 30);
    else
        slider->resize(30, 300);
    slider->show();
    return slider;
}

// A small dialog of parameter edits with ids, as a palette page has them.
struct ExchangeDialog {
    QWidget window;
    QLineEdit* contrast;  // 1609 int -100..100
    QLineEdit* sensitize; // 1622 float -5..3
    QLineEdit* gamma;     // 1613 float, no range

    // The edits are added in the order contrast, sensitize, gamma. The window is shown and
    // activated so that focus can move among them when an entry is refused.
    ExchangeDialog()
    {
        auto* layout = new QVBoxLayout(&window);
        contrast = Add(layout, 1609);
        sensitize = Add(layout, 1622);
        gamma = Add(layout, 1613);
        window.show();
        window.activateWindow();
    }
    // Gives the edit its control id, the number by which the exchange routines and FindControl
    // look it up; through the layout the edit becomes a child of the window.
    static QLineEdit* Add(QVBoxLayout* layout, unsigned id)
    {
        auto* edit = new QLineEdit;
        SetControlId(edit, id);
        layout->addWidget(edit);
        return edit;
    }
};

// The values the dialog's edits stand for; zero until a test fills them or an exchange reads them.
struct Record {
    int contrast = 0;
    float sensitize = 0;
    float gamma = 0;
};

// Each range check follows its own transfer at once, in the order contrast, sensitize, gamma. A
// refusal stops the exchange there, so the fields after the refused one keep their old values.
// gamma has no range check.
void ExchangeRecord(CDataExchange& dx, Record& r)
{
    DDX_Text(dx, 1609, r.contrast);
    DDV_MinMaxInt(dx, r.contrast, -100, 100);
    DDX_Text(dx, 1622, r.sensitize);
    DDV_MinMaxFloat(dx, r.sensitize, -5.0f, 3.0f);
    DDX_Text(dx, 1613, r.gamma);
}

} // namespace

class KitControlsTest : public QObject {
    Q_OBJECT

private slots:
    void DraggingTheThumbTracksThenEnds()
    {
        auto slider = ShownTrackBar(Qt::Horizontal);
        QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
        ScrollLog log;
        log.Attach(*slider);
        // The press lands on the thumb's centre, so the drag takes the thumb rather than paging
        // the groove.
        const QPoint thumb = slider->ThumbRect().center();
        QTest::mousePress(slider.get(), Qt::LeftButton, {}, thumb);
        QVERIFY2(log.codes.empty(), Text(log.codes)); // pressing the thumb moves nothing
        QTest::mouseMove(slider.get(), thumb + QPoint(30, 0));
        QTest::mouseMove(slider.get(), thumb + QPoint(60, 0));
        QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, thumb + QPoint(60, 0));
        // Each move reports a track code (5). The release reports the final position (4) and then
        // the end of tracking (8), following the Win32 trackbar codes the kit mirrors as TB_
        // constants.
        QCOMPARE(Text(log.codes), QByteArray("5 5 4 8"));
        // Track positions rise with each move to the right, starting above the 50 the slider began
        // at.
        QVERIFY(log.positions[0] > 50 && log.positions[1] > log.positions[0]);
        // The position report and the end report both carry the value the slider settled on.
        QCOMPARE(log.positions[2], slider->value());
        QCOMPARE(log.positions[3], slider->value());
    }

    void KeysReportTheirCodeThenEndOnRelease()
    {
        auto slider = ShownTrackBar(Qt::Horizontal);
        QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
        ScrollLog log;
        log.Attach(*slider);
        // In a horizontal trackbar Right and Down step +1, Left and Up step -1, pages move by 10,
        // and End and Home jump to the bounds. Each key's code is followed by the end code 8.
        // Positions carry over row to row: 50, 51, 52, 51, 50, 60, 50, 100, 0.
        const struct {
            Qt::Key key;
            const char* codes;
            int position;
        } keys[] = {
            {Qt::Key_Right, "1 8", 51}, {Qt::Key_Down, "1 8", 52},    {Qt::Key_Left, "0 8", 51},
            {Qt::Key_Up, "0 8", 50},    {Qt::Key_PageDown, "3 8", 60}, {Qt::Key_PageUp, "2 8", 50},
            {Qt::Key_End, "7 8", 100},  {Qt::Key_Home, "6 8", 0},
            {Qt::Key_Home, "8", 0}, // already at the top: only the end
        };
        for (const auto& k : keys) {
            log.Clear();
            QTest::keyClick(slider.get(), k.key);
            QVERIFY2(Text(log.codes) == k.codes, Text(log.codes));
            QCOMPARE(slider->value(), k.position);
        }
        // A held key repeats its code; the end comes once, on the release.
        log.Clear();
        QTest::keyPress(slider.get(), Qt::Key_Right);
        // These are the auto-repeat release and press the system sends while a key is held. The
        // repeat press reports its code again, while the marked release reports nothing, so the
        // end code comes only with the real release.
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(slider.get(), &repeat);
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(slider.get(), &again);
        QTest::keyRelease(slider.get(), Qt::Key_Right);
        QCOMPARE(Text(log.codes), QByteArray("1 1 8"));
    }

    void GrooveClickPagesThenEnds()
    {
        auto slider = ShownTrackBar(Qt::Horizontal);
        QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
        ScrollLog log;
        log.Attach(*slider);
        // Four pixels from the right end, at the thumb's height, is groove past the thumb. A click
        // there pages down by 10 (code 3), and one four pixels from the left end pages back up
        // (code 2).
        const QPoint after(slider->width() - 4, slider->ThumbRect().center().y());
        QTest::mouseClick(slider.get(), Qt::LeftButton, {}, after);
        QCOMPARE(Text(log.codes), QByteArray("3 8"));
        QCOMPARE(slider->value(), 60);
        log.Clear();
        QTest::mouseClick(slider.get(), Qt::LeftButton, {}, QPoint(4, after.y()));
        QCOMPARE(Text(log.codes), QByteArray("2 8"));
        QCOMPARE(slider->value(), 50);
    }

    // The wheel moves a trackbar only while it has the keyboard focus;
    // otherwise it leaves the event to the page.
    void WheelStepsAndEnds()
    {
        auto slider = ShownTrackBar(Qt::Horizontal);
        ScrollLog log;
        log.Attach(*slider);
        const QPointF at = slider->rect().center();
        // One wheel notch, an angle delta of 120 upward.
        QWheelEvent up(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QVERIFY(!slider->hasFocus());
        QApplication::sendEvent(slider.get(), &up);
        // Without focus the event is left unaccepted, so a scrolling parent can take it.
        QVERIFY(!up.isAccepted());
        QCOMPARE(slider->value(), 50);
        QVERIFY(log.codes.empty());

        slider->activateWindow();
        slider->setFocus();
        // Focus arrives through the window system, so the check retries until it has.
        QTRY_VERIFY(slider->hasFocus());
        QApplication::sendEvent(slider.get(), &up);
        QVERIFY(slider->value() != 50);
        QCOMPARE(log.codes.size(), size_t(2));
        // Whichever way the kit maps a notch, the reported line code must agree with the way the
        // value moved, and the end code follows it.
        QCOMPARE(log.codes[0], slider->value() > 50 ? TB_LINEDOWN : TB_LINEUP);
        QCOMPARE(log.codes[1], TB_ENDTRACK);
    }

    void ApplyTimerTicksTheCountdown()
    {
        ApplyCountdown countdown;
        int applies = 0;
        ApplyTimer timer(countdown, [&] { ++applies; });
        timer.Start();
        QVERIFY(timer.IsActive());
        // Arming starts a countdown of four ticks. The first three apply nothing, the fourth
        // applies once, and later ticks apply nothing until it is armed again.
        countdown.Arm();
        for (int i = 0; i < 3; ++i)
            timer.Tick();
        QCOMPARE(applies, 0);
        timer.Tick();
        QCOMPARE(applies, 1);
        timer.Tick();
        QCOMPARE(applies, 1);
        // The running timer applies an armed countdown by itself (4 x 500 ms).
        countdown.Arm();
        // The 4000 ms limit leaves twice the time the four ticks need.
        QTRY_COMPARE_WITH_TIMEOUT(applies, 2, 4000);
    }

    // What the palette shows (SetPos, SetRange) reports nothing; a value set
    // from outside (the accessibility interface calls setValue) is an edit.
    void SettingThePositionReportsNothing()
    {
        auto slider = ShownTrackBar(Qt::Horizontal);
        ScrollLog log;
        log.Attach(*slider);
        slider->SetPos(70);
        // The range 80..90 no longer holds 70, so the value moves to the lower bound, 80, still
        // without a report.
        slider->SetRange(80, 90); // moves the value into the range
        QCOMPARE(slider->value(), 80);
        QVERIFY2(log.codes.empty(), Text(log.codes));
        // Only the first setValue changes the value, reporting the end code 8 at position 85; the
        // second, at the same value, reports nothing.
        slider->setValue(85);
        slider->setValue(85);
        QCOMPARE(Text(log.codes), QByteArray("8"));
        QCOMPARE(log.positions.back(), 85);
    }

    void VerticalTrackBarHasItsMinimumAtTheTop()
    {
        auto slider = ShownTrackBar(Qt::Vertical);
        QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
        ScrollLog log;
        log.Attach(*slider);
        // The thumb's centre at 50, the reference for the move checked below.
        const int middle = slider->ThumbRect().center().y();
        // Up lowers the value to 49 and moves the thumb up, since the minimum lies at the top.
        QTest::keyClick(slider.get(), Qt::Key_Up);
        QCOMPARE(Text(log.codes), QByteArray("0 8"));
        QCOMPARE(slider->value(), 49);
        QVERIFY(slider->ThumbRect().center().y() <= middle); // Up moved the thumb up
        slider->SetPos(0);
        // At 0 the thumb sits in the top quarter of the 300-pixel bar, above y = 75.
        QVERIFY(slider->ThumbRect().center().y() < slider->height() / 4);
        log.Clear();
        // PageDown from 0 steps by the page size of 10, toward the bottom.
        QTest::keyClick(slider.get(), Qt::Key_PageDown);
        QCOMPARE(Text(log.codes), QByteArray("3 8"));
        QCOMPARE(slider->value(), 10);
    }

    void SpinReportsDeltaAndStepsItsBuddy()
    {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* spin = new SpinButton(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(spin);
        // The spin reads its current position from the buddy edit's text and writes the stepped
        // one back there.
        spin->SetBuddy(edit);
        std::vector<std::pair<int, int>> asked;
        bool cancel = false;
        // The handler gets the position before the step and the delta; returning true cancels the
        // step. Each call is kept for the checks.
        spin->SetDeltaPosHandler([&](int position, int& delta) {
            asked.emplace_back(position, delta);
            return cancel;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The default range 100..0: up gives -1.
        edit->setText(QStringLiteral("50"));
        QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
        QCOMPARE(asked.back(), std::make_pair(50, -1));
        QCOMPARE(edit->text(), QStringLiteral("49"));
        QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
        QCOMPARE(asked.back(), std::make_pair(49, 1));
        QCOMPARE(edit->text(), QStringLiteral("50"));
        // The arrow keys in the buddy step too.
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->text(), QStringLiteral("49"));

        // A range of its own: up toward the upper bound.
        spin->SetRange(-100, 100);
        QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
        // With the range -100..100, the up arrow gives +1, from 49 to 50.
        QCOMPARE(asked.back(), std::make_pair(49, 1));
        QCOMPARE(edit->text(), QStringLiteral("50"));
        edit->setText(QStringLiteral("100"));
        // At the upper bound of 100, the up arrow leaves the text at 100.
        QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("100"));

        // The handler cancels: nothing moves.
        cancel = true;
        const size_t before = asked.size();
        // The handler is still asked once, but its true return leaves both the text and Pos at
        // 100.
        QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
        QCOMPARE(asked.size(), before + 1);
        QCOMPARE(edit->text(), QStringLiteral("100"));
        QCOMPARE(spin->Pos(), 100);
    }

    void ThreeStateBoxCyclesLikeWin32()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Built with true, the box has a third state: clicks from unchecked give the states 1, 2,
        // 0, 1. Space then steps the same cycle, from 1 to 2.
        auto& prv = *new AutoCheckBox(QStringLiteral("Prv"), true);
        auto& mgn = *new AutoCheckBox(QStringLiteral("Mgn"));
        layout->addWidget(&prv);
        layout->addWidget(&mgn);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::vector<int> states;
        for (int i = 0; i < 4; ++i) {
            QTest::mouseClick(&prv, Qt::LeftButton);
            states.push_back(prv.State());
        }
        QCOMPARE(states, (std::vector<int>{1, 2, 0, 1}));
        prv.setFocus();
        QTest::keyClick(&prv, Qt::Key_Space);
        QCOMPARE(prv.State(), BST_INDETERMINATE);
        states.clear();
        // Without the third state, clicks only toggle between 0 and 1.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(&mgn, Qt::LeftButton);
            states.push_back(mgn.State());
        }
        QCOMPARE(states, (std::vector<int>{1, 0, 1}));
    }

    void HeldButtonLooksPressedAndStaysAButton()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto& held = *new HeldButton(QStringLiteral("&Abort"));
        auto& plain = *new QPushButton(QStringLiteral("&Abort"));
        auto& other = *new QLineEdit;
        layout->addWidget(&held);
        layout->addWidget(&plain);
        layout->addWidget(&other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focus goes to the line edit, so neither button has it when their pixels are compared.
        other.setFocus();
        // The short waits let each repaint reach the screen before it is grabbed.
        QTest::qWait(20);
        QCOMPARE(held.size(), plain.size());
        const QImage up = OnScreen(&held);
        QVERIFY(up == OnScreen(&plain));

        // Held: the look of a button pressed down, and still a button.
        int clicks = 0;
        QObject::connect(&held, &QPushButton::clicked, [&clicks] { ++clicks; });
        held.SetHeld(true);
        // The plain button, pressed with setDown, gives the reference look of a button held down.
        plain.setDown(true);
        QTest::qWait(20);
        const QImage down = OnScreen(&plain);
        QVERIFY(down != up);
        QVERIFY(OnScreen(&held) == down);
        // The whole window, with both buttons, is also saved into the build folder and its path
        // printed.
        const QString file = QStringLiteral(VELMO_BINARY_DIR "/velmo-held-button.png");
        QVERIFY(OnScreen(&window).save(file));
        qInfo("screenshot: %s", qPrintable(file));
        // Held is only a look: the button stays non-checkable and its accessible role stays
        // Button.
        QVERIFY(!held.isCheckable());
        QCOMPARE(QAccessible::queryAccessibleInterface(&held)->role(), QAccessible::Button);
        // A click still clicks, and neither it nor the focus moving away
        // lets the button up.
        QTest::mouseClick(&held, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY(!held.isChecked());
        // Moving the focus away again must not release the held look.
        other.setFocus();
        QTest::qWait(20);
        QVERIFY(held.Held());
        QVERIFY(OnScreen(&held) == down);
        // Releasing the hold restores exactly the unpressed pixels.
        held.SetHeld(false);
        QTest::qWait(20);
        QVERIFY(OnScreen(&held) == up);
    }

    void RadioGroupGivesTheIndexInTemplateOrder()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Add returns the index a radio gets, which is its order of addition.
        RadioGroup group(&window);
        QRadioButton* radios[4];
        const unsigned ids[] = {1804, 1805, 1806, 1807};
        const char* captions[] = {"Hard", "Normal", "Soft", "Custom"};
        for (int i = 0; i < 4; ++i) {
            radios[i] = new QRadioButton(QString::fromLatin1(captions[i]));
            SetControlId(radios[i], ids[i]);
            layout->addWidget(radios[i]);
            QCOMPARE(group.Add(radios[i]), i);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No radio is checked yet, which reads as -1.
        QCOMPARE(group.CheckedIndex(), -1);
        QTest::mouseClick(radios[2], Qt::LeftButton);
        QCOMPARE(group.CheckedIndex(), 2);
        int value = 99;
        // DDX_Radio is given the id of the first radio, 1804, and transfers the index of the
        // checked one; reading gives 2, for Soft.
        QVERIFY(RunDataExchange(&window, true, [&](CDataExchange& dx) { DDX_Radio(dx, 1804, value); }));
        QCOMPARE(value, 2);
        value = -1;
        // Writing -1 unchecks every radio in the group.
        RunDataExchange(&window, false, [&](CDataExchange& dx) { DDX_Radio(dx, 1804, value); });
        QCOMPARE(group.CheckedIndex(), -1);
        for (QRadioButton* r : radios)
            QVERIFY(!r->isChecked());
        value = 3;
        RunDataExchange(&window, false, [&](CDataExchange& dx) { DDX_Radio(dx, 1804, value); });
        QVERIFY(radios[3]->isChecked());
        // The group stays exclusive after a written check: clicking Hard unchecks Custom.
        QTest::mouseClick(radios[0], Qt::LeftButton);
        QVERIFY(!radios[3]->isChecked());
        QCOMPARE(group.CheckedIndex(), 0);
    }

    void ExchangeShowsAndReadsTheFrameworksTexts()
    {
        ExchangeDialog dialog;
        Record record{-37, -1.5f, 1.8f};
        // Writing shows the numbers in their shortest form, -1.5 and 1.8, not with a fixed count
        // of decimals.
        QVERIFY(RunDataExchange(&dialog.window, false, [&](CDataExchange& dx) { ExchangeRecord(dx, record); }));
        QCOMPARE(dialog.contrast->text(), QStringLiteral("-37"));
        QCOMPARE(dialog.sensitize->text(), QStringLiteral("-1.5"));
        QCOMPARE(dialog.gamma->text(), QStringLiteral("1.8"));
        // The spaces around 12 are accepted when the edit is read.
        dialog.contrast->setText(QStringLiteral(" 12 "));
        dialog.gamma->setText(QStringLiteral("2.2"));
        RecordingMessages messages;
        QVERIFY(RunDataExchange(&dialog.window, true, [&](CDataExchange& dx) { ExchangeRecord(dx, record); }));
        QCOMPARE(record.contrast, 12);
        QCOMPARE(record.gamma, 2.2f);
        // When every entry passes, no message box is shown.
        QVERIFY(messages.calls.empty());
        // Check boxes and sliders by id; a missing control is skipped.
        AutoCheckBox* vivid = new AutoCheckBox(QStringLiteral("Vivid"), true, &dialog.window);
        SetControlId(vivid, 1202);
        TrackBar* slider = new TrackBar(Qt::Horizontal, &dialog.window);
        SetControlId(slider, 2108);
        slider->SetRange(-100, 100);
        // vividState 2 writes the indeterminate state. Id 4444 names no control, so its value 7 is
        // neither shown nor changed by the read.
        int vividState = 2, position = 40, missing = 7;
        RunDataExchange(&dialog.window, false, [&](CDataExchange& dx) {
            DDX_Check(dx, 1202, vividState);
            DDX_Slider(dx, 2108, position);
            DDX_Check(dx, 4444, missing);
        });
        QCOMPARE(vivid->checkState(), Qt::PartiallyChecked);
        QCOMPARE(slider->value(), 40);
        // Changed on screen and read back: checked reads as 1, and the slider reads as -20.
        vivid->SetState(BST_CHECKED);
        slider->SetPos(-20);
        QVERIFY(RunDataExchange(&dialog.window, true, [&](CDataExchange& dx) {
            DDX_Check(dx, 1202, vividState);
            DDX_Slider(dx, 2108, position);
            DDX_Check(dx, 4444, missing);
        }));
        QCOMPARE(vividState, 1);
        QCOMPARE(position, -20);
        QCOMPARE(missing, 7);
    }

    void RefusedEntryKeepsTheFocusAndStopsTheExchange_data()
    {
        QTest::addColumn<QString>("contrast");
        QTest::addColumn<QString>("sensitize");
        QTest::addColumn<unsigned>("failingId");
        QTest::addColumn<QString>("message");
        // Each row names the edit that fails and its exact message. "1,5" shows that a comma is
        // not taken as a decimal point.
        QTest::newRow("not an integer") << "abc" << "1" << 1609u << "Please enter an integer.";
        QTest::newRow("integer out of range") << "150" << "1" << 1609u
                                              << "Please enter an integer between -100 and 100.";
        QTest::newRow("not a number") << "10" << "1,5" << 1622u << "Please enter a number.";
        QTest::newRow("number out of range") << "10" << "4" << 1622u
                                             << "Please enter a number between -5 and 3.";
    }
    void RefusedEntryKeepsTheFocusAndStopsTheExchange()
    {
        QFETCH(QString, contrast);
        QFETCH(QString, sensitize);
        QFETCH(unsigned, failingId);
        QFETCH(QString, message);
        ExchangeDialog dialog;
        QVERIFY(QTest::qWaitForWindowActive(&dialog.window));
        // Focus starts on gamma, so the check below proves that the refusal moves focus to the
        // failing edit.
        dialog.gamma->setFocus();
        dialog.contrast->setText(contrast);
        dialog.sensitize->setText(sensitize);
        dialog.gamma->setText(QStringLiteral("2.2"));
        Record record{0, 0.5f, 1.0f};
        RecordingMessages messages;
        // The exchange returns false at the first refusal.
        QVERIFY(!RunDataExchange(&dialog.window, true, [&](CDataExchange& dx) { ExchangeRecord(dx, record); }));
        QCOMPARE(messages.calls.size(), size_t(1));
        QCOMPARE(QString::fromStdString(messages.calls[0].text), message);
        // Exactly one message box, with an OK button and the exclamation icon.
        QCOMPARE(messages.calls[0].type, unsigned(MB_OK | MB_ICONEXCLAMATION));
        QLineEdit* failing = qobject_cast<QLineEdit*>(FindControl(&dialog.window, failingId));
        QCOMPARE(QApplication::focusWidget(), failing);
        // The failing edit's whole text is selected.
        QCOMPARE(failing->selectedText(), failing->text());
        // The controls after the refused one were not read.
        QCOMPARE(record.gamma, 1.0f);
        // When contrast fails, sensitize comes after it and is not read either; when sensitize
        // fails, contrast has already been read.
        if (failingId == 1609)
            QCOMPARE(record.sensitize, 0.5f);
    }
};

VELMO_KIT_TEST(KitControlsTest);

} // namespace velmo::test

#include "KitControlsTest.moc"
