/*
 * Keeps a numeric control id as a Qt dynamic property on a widget and finds widgets by it, with 0
 * meaning no id throughout. The tip setters split a "prompt\ntip" string into status tip and tool
 * tip. SetupControl sets the id, the accessible name and those tips together.
 */
#include "platform/gui/ControlIds.h"

#include "platform/gui/QtMenus.h"
#include "res/StringTable.h"

#include <QVariant>
#include <QWidget>

namespace velmo {

namespace {

// The one property name shared by the setter and the reader.
constexpr const char* kControlIdProperty = "velmoControlId";

} // namespace

void SetControlId(QWidget* control, unsigned id)
{
    if (control != nullptr)
        control->setProperty(kControlIdProperty, id);
}

unsigned ControlId(const QWidget* control)
{
    if (control == nullptr)
        return 0;
    const QVariant v = control->property(kControlIdProperty);
    // A widget without the property reads as 0, so an id of 0 cannot be told from none; this is
    // why FindControl rejects 0.
    return v.isValid() ? v.toUInt() : 0;
}

QWidget* FindControl(QWidget* root, unsigned id)
{
    if (root == nullptr || id == 0)
        return nullptr;
    if (ControlId(root) == id)
        return root;
    // findChildren searches recursively, so any descendant matches, not only direct children.
    for (QWidget* child : root->findChildren<QWidget*>())
        if (ControlId(child) == id)
            return child;
    return nullptr;
}

void SetControlTips(QWidget* control, unsigned stringId)
{
    if (control == nullptr || !HasString(stringId))
        return;
    control->setToolTip(CommandTip(stringId));
    control->setStatusTip(CommandPrompt(stringId));
}

void SetControlTipsText(QWidget* control, const QString& text)
{
    if (control == nullptr)
        return;
    const qsizetype newline = text.indexOf('\n');
    // For "Gamma\nSets the curve", the status tip becomes "Gamma" and the tool tip "Sets the
    // curve". Without a newline, the whole text is the status tip and the tool tip is cleared.
    control->setToolTip(newline < 0 ? QString() : text.mid(newline + 1));
    control->setStatusTip(newline < 0 ? text : text.left(newline));
}

void SetupControl(QWidget* control, unsigned id, const QString& caption)
{
    if (control == nullptr)
        return;
    SetControlId(control, id);
    control->setAccessibleName(caption);
    SetControlTips(control, id);
}

} // namespace velmo
