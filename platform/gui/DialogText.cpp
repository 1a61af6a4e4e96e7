/*
 * Looks up dialog and control captions by id through the string table and applies them to Qt
 * widgets. SetControlCaption puts the text on labels, buttons or group boxes. It then registers
 * the id, the caption with its mnemonic marks removed, and the string-table tips.
 */
#include "platform/gui/DialogText.h"

#include "platform/gui/ControlIds.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace velmo {

QString PlainCaption(const QString& caption)
{
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The '&' is dropped and the next character kept: "&&" gives "&" and "&Gamma" gives
        // "Gamma". A trailing '&' has no next character and is kept.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i; // "&&" stands for one '&'
        plain += caption[i];
    }
    return plain;
}

QString DialogTitle(unsigned dialogId)
{
    return QString::fromStdString(LoadString(DialogCaption(dialogId)));
}

QString ControlText(unsigned dialogId, unsigned controlId)
{
    return QString::fromStdString(LoadString(ControlCaption(dialogId, controlId)));
}

void SetControlCaption(QWidget* control, unsigned dialogId, unsigned controlId)
{
    if (control == nullptr)
        return;
    const QString caption = ControlText(dialogId, controlId);
    // Other widget kinds show no caption but still receive the id, the accessible name and the
    // tips.
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(caption);
    SetupControl(control, controlId, PlainCaption(caption));
}

} // namespace velmo
