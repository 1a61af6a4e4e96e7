/*
 * Implements a Win32-style up-down control as two auto-repeating tool buttons stacked vertically.
 * A press, a repeat or an arrow key in the buddy edit leads to Step. Step syncs the position from
 * the buddy's text and derives the delta from the arrow and the range direction. The delta-pos
 * handler may then change or cancel it. The result is clamped into the range, written to the buddy
 * and reported to the position handler.
 */
#include "platform/gui/SpinButton.h"

#include "platform/gui/DataExchange.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo {

int UpDownDelta(int lower, int upper, bool upArrow, int increment)
{
    const int delta = upArrow ? increment : -increment;
    // A reversed range flips the sign: with the default lower 100 and upper 0, the up arrow gives
    // -1, toward upper.
    return lower > upper ? -delta : delta;
}

std::optional<int> UpDownOffset(int lower, int upper, int position, int delta)
{
    const int lo = std::min(lower, upper);
    const int hi = std::max(lower, upper);
    // The sum is taken in long long, so a large delta cannot overflow int. In range 0..10,
    // position 9 with delta 5 gives 10, while position 10 with delta 5 stays 10 and returns
    // nullopt.
    const long long target = std::clamp<long long>((long long)position + delta, lo, hi);
    if (target == position)
        return std::nullopt;
    return int(target);
}

int UpDownAcceleration(qint64 milliseconds)
{
    // For example, 2500 ms held gives 5 and 5200 ms gives 20.
    if (milliseconds >= 5000)
        return 20;
    if (milliseconds >= 2000)
        return 5;
    return 1;
}

SpinButton::SpinButton(QWidget* parent)
    : QWidget(parent), upButton(new QToolButton(this)), downButton(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {upButton, downButton}) {
        button->setArrowType(button == upButton ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        button->setMinimumSize(8, 4);
        layout->addWidget(button);
        // pressed() comes with the press and with every repeat.
        connect(button, &QToolButton::pressed, this, [this, up = button == upButton] { Press(up); });
        // Repeats emit released() while the button stays down; the real
        // release ends the hold.
        connect(button, &QToolButton::released, this, [this, button] {
            if (!button->isDown())
                holding = false;
        });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
}

QSize SpinButton::sizeHint() const
{
    const int h = fontMetrics().height();
    return QSize(std::max(12, h * 3 / 4 + 2), h + 6);
}

QSize SpinButton::minimumSizeHint() const
{
    return QSize(sizeHint().width(), 12);
}

void SpinButton::SetRange(int newLower, int newUpper)
{
    // Both ends are held within plus or minus UD_MAXVAL; the position is not re-clamped here.
    lower = std::clamp(newLower, UD_MINVAL, UD_MAXVAL);
    upper = std::clamp(newUpper, UD_MINVAL, UD_MAXVAL);
}

void SpinButton::SetPos(int newPosition)
{
    // Clamped between the smaller and the larger end, so a reversed range works the same.
    position = std::clamp(newPosition, std::min(lower, upper), std::max(lower, upper));
    if (buddy != nullptr)
        buddy->setText(QString::fromStdString(FormatIntText(position)));
}

void SpinButton::SetBuddy(QLineEdit* newBuddy)
{
    if (buddy != nullptr)
        buddy->removeEventFilter(this);
    buddy = newBuddy;
    if (buddy != nullptr)
        buddy->installEventFilter(this);
}

void SpinButton::SyncFromBuddy()
{
    // An entry that is no number in the range leaves the position.
    if (buddy == nullptr)
        return;
    const std::optional<int> typed = ParseIntText(buddy->text().toStdString());
    if (!typed)
        return;
    // A typed number outside the range is ignored and the position stays.
    if (*typed >= std::min(lower, upper) && *typed <= std::max(lower, upper))
        position = *typed;
}

void SpinButton::Step(bool up, int increment)
{
    SyncFromBuddy();
    int delta = UpDownDelta(lower, upper, up, increment);
    // The handler sees the synced position and may change delta by reference; returning true
    // cancels before anything moves. A changed delta is still clamped by UpDownOffset.
    if (deltaPosHandler && deltaPosHandler(position, delta))
        return;
    const std::optional<int> moved = UpDownOffset(lower, upper, position, delta);
    if (!moved)
        return;
    position = *moved;
    // The buddy's text is written before the position handler runs, so the handler sees the new
    // text.
    if (buddy != nullptr)
        buddy->setText(QString::fromStdString(FormatIntText(position)));
    if (positionHandler)
        positionHandler(position);
}

void SpinButton::Press(bool up)
{
    // The first press of a hold starts the timer, and repeats read its elapsed time until the real
    // release clears holding.
    if (!holding) {
        holding = true;
        held.start();
    }
    Step(up, UpDownAcceleration(held.elapsed()));
}

bool SpinButton::eventFilter(QObject* watched, QEvent* event)
{
    // Arrow keys are handled only while the control is enabled. They step by 1 without
    // acceleration and are consumed, so the edit never sees them.
    if (watched == buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Step(key->key() == Qt::Key_Up);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo
