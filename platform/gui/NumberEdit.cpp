#include "platform/gui/NumberEdit.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace velmo {

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NumberEdit::SetSampleTexts(const QStringList& texts)
{
    samples = texts;
    updateGeometry();
}

QSize NumberEdit::sizeHint() const
{
    // QLineEdit's own hint, with the room of the widest sample (and one more
    // digit for the cursor) in place of its default width.
    ensurePolished();
    const QFontMetrics fm(font());
    int textWidth = fm.horizontalAdvance(QStringLiteral("0000"));
    for (const QString& sample : samples)
        textWidth = std::max(textWidth, fm.horizontalAdvance(sample));
    textWidth += fm.horizontalAdvance(QLatin1Char('0'));
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    const int w = textWidth + 2 * 2 + text.left() + text.right() + contents.left() + contents.right();
    const int h = std::max(fm.height(), 14) + 2 * 1 + text.top() + text.bottom() + contents.top() + contents.bottom();
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, h), this);
}

QSize NumberEdit::minimumSizeHint() const
{
    return sizeHint();
}

void NumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window, a menu or a message box: the focus comes back here.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !isVisible())
        return;
    if (onLeave)
        onLeave();
}

} // namespace velmo
