/*
 * Builds the docked parameter palette: a CParamControls in its classic layout inside a scroll
 * area, with the check, reset and Apply row below. CParamControls owns the values and the
 * countdown; the bar keeps Apply enabled only while the countdown is pending, through
 * onCountdownChanged and an update handler. Return in any line edit applies at once. Reset loads
 * the camera's defaults and shows them.
 */
#include "app/palettes/ParamBar.h"

#include "app/palettes/ControlUnit.h"
#include "document/VelmoDoc.h"
#include "params/ParamFields.h"
#include "platform/gui/ControlIds.h"
#include "res/ResourceIds.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmo {

CParamBar::CParamBar(PaletteCommands paletteCommands, CVelmoDoc& document, const QString& caption, QWidget* parent)
    : CPaletteDock(ID_VIEW_PARAMS, QStringLiteral("ParamBar"), caption, new QWidget, parent), doc(document)
{
    CParamControls::Options options;
    options.classic = true;
    options.dialogId = IDD_PARAM_BAR;
    // The palette's command sink and route move into the controls, which use them for the
    // file-menu buttons.
    options.commands = std::move(paletteCommands.run);
    options.route = std::move(paletteCommands.route);
    params = std::make_unique<CParamControls>(&doc, std::move(options));
    params->onCountdownChanged = [this] { UpdateApplyButton(); };

    QWidget* body = widget();
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // BuildClassicBody gets no parent; the scroll area takes the body as its widget.
    scroll->setWidget(params->BuildClassicBody(nullptr));
    layout->addWidget(scroll, 1);

    QHBoxLayout* bottom = params->MakeBottomRow(body, [this] { OnReset(); });
    // The table row is copied so that its dialog id, and with it the caption text, comes from this
    // palette's dialog.
    ControlRow applyRow = *ControlRowById(IDC_APPLY);
    applyRow.dialogId = IDD_PARAM_BAR;
    applyButton = static_cast<QPushButton*>(MakeRowControl(applyRow, body));
    applyButton->setEnabled(false);
    connect(applyButton, &QPushButton::clicked, this, [this] { Apply(); });
    bottom->addWidget(applyButton);
    layout->addLayout(bottom);

    // Every line edit in the body, including each unit's edit, applies on Return without waiting
    // for the countdown.
    for (QLineEdit* edit : body->findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::returnPressed, this, [this] { Apply(); });

    // InitControls must follow the build, since it fills lists and wires handlers to the built
    // controls; SetParams then loads the document's record.
    params->InitControls();
    params->SetParams(doc.Edit().Params());
    OnUpdate(IDC_APPLY, [this](CCmdUI& ui) { ui.Enable(params->Countdown().Pending()); });
    ApplyFont();
}

CParamBar::~CParamBar() = default;

bool CParamBar::OnCmdMsg(unsigned id, CCmdUI* ui)
{
    // The controls answer for the widgets they enable and disable themselves; everything else goes
    // to the usual command routing.
    if (ui != nullptr && params->UpdateOwnControl(id, *ui))
        return true;
    return CCmdTarget::OnCmdMsg(id, ui);
}

void CParamBar::UpdateApplyButton()
{
    if (applyButton != nullptr)
        applyButton->setEnabled(params->Countdown().Pending());
}

void CParamBar::OnReset()
{
    // The camera's defaults replace the parameters, then the edit state's parameters are reloaded
    // into the controls.
    doc.Camera().SetDefaultParameters();
    params->SetParams(doc.Edit().Params());
    widget()->update();
}

// The control is found by its id under the body; false when this palette has no such control.
bool CParamBar::ShowControl(unsigned controlId)
{
    QWidget* control = FindControl(widget(), controlId);
    if (control == nullptr)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

void CParamBar::ApplyFont()
{
    CPaletteDock::ApplyFont();
    // After a font change the scroll area is refitted to the pane.
    if (widget() != nullptr)
        FitScrollToPane(widget()->findChild<QScrollArea*>());
}

} // namespace velmo
