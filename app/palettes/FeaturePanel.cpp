/*
 * Holds what the feature panels share: building controls from control-table rows with this
 * palette's captions, following the document's edit state, and deciding when edits are developed.
 * An edit arms a countdown, or a host page's hook after SetPageHooks. When the countdown fires, or
 * on ApplyNow, the typed text of every ControlUnit is checked through the data exchange, and the
 * document develops only if the feature is on. An edit-change subscription cancels the countdown
 * on a refresh, and reloads the panel for changes that Concerns accepts.
 */
#include "app/palettes/FeaturePanel.h"

#include "app/palettes/ControlUnit.h"
#include "document/VelmoDoc.h"
#include "params/ParamFields.h"
#include "platform/gui/AutoCheckBox.h"
#include "platform/gui/DataExchange.h"
#include "platform/gui/FileMenuButtons.h"
#include "platform/gui/TrackBarCodes.h"
#include "res/ResourceIds.h"

#include <QHBoxLayout>

#include <cmath>

namespace velmo {

// On expiry the callback re-arms for a whole new countdown, rather than applying, while any unit's
// text is not ready.
CFeaturePanel::CFeaturePanel(FeatureKind featureKind, CVelmoDoc& document, unsigned captionDialogId, QWidget* parent)
    : QWidget(parent), kind(featureKind), doc(document), captionDialog(captionDialogId),
      timer(countdown, [this] {
          // A number still being typed waits, still pending; leaving its
          // edit or applying reports it.
          if (TypedValuesReady())
              ApplyNow();
          else
              countdown.Arm();
      }, this)
{
    // Refresh is handled twice: it cancels the countdown, and Concerns also accepts it, so every
    // panel resyncs its enable check (when MakeHeader made one) and reloads.
    subscription = doc.Edit().Subscribe([this](const EditChange& change) {
        // The state was developed: an edit waiting for the countdown is in it.
        if (change.target == EditTarget::Refresh)
            countdown.Cancel();
        if (!Concerns(change))
            return;
        if (enableCheck != nullptr)
            enableCheck->SetState(FeatureOn() ? BST_CHECKED : BST_UNCHECKED);
        Reload();
    });
    timer.Start();
}

CFeaturePanel::~CFeaturePanel() = default;

bool CFeaturePanel::FeatureOn() const
{
    return doc.Edit().FeatureOn(kind);
}

void CFeaturePanel::SetPageHooks(std::function<void()> arm, std::function<void()> apply)
{
    // From here on the host page's hooks do the arming and developing, and the panel's own timer
    // stays stopped.
    armHook = std::move(arm);
    applyHook = std::move(apply);
    timer.Stop();
}

void CFeaturePanel::Develop()
{
    if (applyHook) {
        applyHook();
        return;
    }
    // The document's command: what is typed in a parameters palette goes
    // with it.
    doc.Commands().ApplyEdits();
}

void CFeaturePanel::Arm()
{
    if (armHook)
        armHook();
    else
        countdown.Arm();
}

void CFeaturePanel::ApplyNow()
{
    // The countdown is cancelled first, so the timer cannot start a second development of the same
    // edits. A failed check returns with the edits undeveloped. A switched-off feature is checked
    // but not developed.
    countdown.Cancel();
    if (!CheckTypedValues())
        return;
    if (FeatureOn())
        Develop();
}

bool CFeaturePanel::CheckTypedValues()
{
    // Every ControlUnit below the panel, at any depth, is exchanged into a scratch int that is
    // then dropped. Only RunDataExchange's result is returned, so the typed texts are checked
    // against their ranges without being stored.
    return RunDataExchange(this, true, [this](CDataExchange& dx) {
        for (const QWidget* w : findChildren<QWidget*>()) {
            if (const auto* unit = dynamic_cast<const ControlUnit*>(w)) {
                int value = 0;
                unit->ExchangeValue(dx, value);
            }
        }
    });
}

bool CFeaturePanel::TypedValuesReady() const
{
    // One unit still being typed is enough to hold back the countdown.
    for (const QWidget* w : findChildren<QWidget*>())
        if (const auto* unit = dynamic_cast<const ControlUnit*>(w); unit != nullptr && !unit->TypedValueReady())
            return false;
    return true;
}

ControlRow CFeaturePanel::Row(unsigned id) const
{
    // Same copy-and-caption step as MakeUnit. It needs a table row for id, because the lookup is
    // dereferenced unchecked.
    ControlRow row = *ControlRowById(id);
    row.dialogId = captionDialog;
    return row;
}

QWidget* CFeaturePanel::Make(unsigned id, QWidget* parent)
{
    return MakeRowControl(Row(id), parent);
}

ControlUnit* CFeaturePanel::MakeUnit(const ControlRow& tableRow, ControlUnitListener* listener, QWidget* parent)
{
    // The copy gives the unit this palette's captions and leaves the table's row untouched.
    ControlRow row = tableRow;
    row.dialogId = captionDialog;
    auto* unit = new ControlUnit(row, parent);
    unit->SetListener(listener);
    return unit;
}

void CFeaturePanel::Setup(QWidget* control, unsigned id) const
{
    SetupRowControl(control, Row(id));
}

QWidget* CFeaturePanel::MakeHeader(unsigned enableId, unsigned popupButtonId)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Make must yield a check box for enableId, because of the cast. Its state is later kept in
    // step by the subscription.
    enableCheck = static_cast<AutoCheckBox*>(Make(enableId, row));
    enableCheck->SetState(FeatureOn() ? BST_CHECKED : BST_UNCHECKED);
    connect(enableCheck, &QCheckBox::clicked, this, [this] { OnEnableClicked(); });
    layout->addWidget(enableCheck, 1);
    // The file-menu buttons are made only when the control table has a FileMenu row for
    // popupButtonId. Their commands go through RunCommand along the panel's command route.
    if (const std::optional<FileMenuInfo> info = FileMenuForButton(popupButtonId)) {
        fileButtons = new FileMenuButtons(
            *info, [this](unsigned id) { RunCommand(id); }, [this] { return commands.Route(); }, row);
        layout->addWidget(fileButtons);
    }
    return row;
}

void CFeaturePanel::OnEnableClicked()
{
    // Switching the feature on or off always develops.
    doc.Edit().SetFeature(kind, enableCheck->State() == BST_CHECKED);
    countdown.Cancel();
    Develop();
}

bool CFeaturePanel::Concerns(const EditChange& change) const
{
    // Refresh concerns every panel and Commit none. The other targets each match one feature kind.
    switch (change.target) {
    case EditTarget::Feature: return change.feature == kind;
    case EditTarget::FreeCurve: return kind == FeatureKind::FreeCurve;
    case EditTarget::Lens: return kind == FeatureKind::LensCorrection;
    case EditTarget::SelectiveColors: return kind == FeatureKind::SelectiveColors;
    // The hue model changes the colour strips; the green enhancer too.
    case EditTarget::Switch: return kind == FeatureKind::SelectiveColors && change.switchId == SwitchId::UseHLS;
    case EditTarget::Params: return kind == FeatureKind::SelectiveColors && change.Changed(ParamField::iEnhGreen);
    case EditTarget::Refresh: return true;
    case EditTarget::Commit: return false;
    }
    return false;
}

void CFeaturePanel::AfterSlider(int code)
{
    if (!FeatureOn())
        return;
    const int prv = doc.Edit().Switch(SwitchId::CheckPrv);
    // Live preview develops while the thumb is dragged, and the end of a drag develops in any
    // mode. Other codes only arm, for example TB_THUMBTRACK when the switch is not kPrvLive, or a
    // page step.
    if ((prv == kPrvLive && code == TB_THUMBTRACK) || code == TB_ENDTRACK)
        ApplyNow();
    else
        Arm();
}

std::optional<int> CFeaturePanel::UnitEditValue(const ControlUnit& unit)
{
    // A value outside the row's edit range counts as no value. For example, with range 0..100 the
    // text "150" gives nullopt, as does text that does not parse.
    const std::optional<int> value = ParseIntText(unit.Edit()->text().toStdString());
    const std::optional<ValueRange>& range = unit.Row().editRange;
    if (value && range && (*value < range->min || *value > range->max))
        return std::nullopt;
    return value;
}

void CFeaturePanel::ShowUnitValue(ControlUnit& unit, int value)
{
    if (unit.Slider() != nullptr)
        unit.Slider()->SetPos(value);
    // The edit is rewritten only when its parsed value differs. Text already standing for value
    // stays as typed, while unparsable or out-of-range text is replaced.
    if (UnitEditValue(unit) != value)
        unit.ShowEditValue(value);
}

} // namespace velmo
