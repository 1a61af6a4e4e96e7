/*
 * Builds the lens-correction panel (a header, grouped value units for each LensControl, the
 * automatic chromatic button, the fisheye check and two lens captions) and keeps it in step with
 * the LensEditor it holds. The constructor creates every unit through makeUnit, which stores each
 * one in units at its LensControl index, so Unit, ControlOf and Reload can later address the units
 * by control. shownFisheye records which mode's ranges and captions the Distortion and Coefficient
 * units show. Reload compares it with the editor's mode and calls ShowRanges only when they
 * differ. Slider and edit callbacks map a unit back to its control, write only that field, and
 * hand on to AfterSlider or AfterTyping.
 */
#include "app/palettes/LensPanel.h"

#include "app/palettes/ControlUnit.h"
#include "document/VelmoDoc.h"
#include "platform/gui/AutoCheckBox.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/DialogText.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

CLensPanel::CLensPanel(CVelmoDoc& document, unsigned dialogId, QWidget* parent)
    : CFeaturePanel(FeatureKind::LensCorrection, document, dialogId, parent), editor(document.Edit())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(MakeHeader(ID_LENS_ENABLE, ID_POPUP_LENS_MENU));

    // Must be set before any unit is made, because makeUnit asks LensRange for the ranges of this
    // mode; the units are then built with the ranges of the editor's current mode.
    shownFisheye = editor.Fisheye();
    // Copies the table row and overrides the slider, page, tic, spin and edit ranges from the one
    // SliderRange, so all parts of a unit agree. The unit is stored at its control's index, where
    // ControlOf and Reload look for it.
    auto makeUnit = [&](LensControl control, QWidget* parentWidget) {
        ControlRow row = LensControlRow(control);
        const SliderRange range = LensRange(control, shownFisheye);
        row.sliderMin = range.min;
        row.sliderMax = range.max;
        row.pageSize = range.pageSize;
        row.ticStep = range.ticStep;
        row.spinRange = UpDownRange{range.min, range.max};
        row.editRange = ValueRange{double(range.min), double(range.max)};
        auto* unit = MakeUnit(row, this, parentWidget);
        units[size_t(control)] = unit;
        return unit;
    };
    // Make creates the group box from its id. The units are stacked in the given order. The inner
    // layout is returned so a caller can add more below the units, as the chroma group does with
    // the Auto button.
    auto makeGroup = [&](unsigned groupId, std::initializer_list<LensControl> controls) {
        auto* group = static_cast<QGroupBox*>(Make(groupId, this));
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->setContentsMargins(6, 4, 6, 4);
        for (LensControl c : controls)
            groupLayout->addWidget(makeUnit(c, group));
        layout->addWidget(group);
        return groupLayout;
    };
    makeGroup(IDC_LENS_GROUP_DISTORTION, {LensControl::Distortion});
    QVBoxLayout* chroma = makeGroup(IDC_LENS_GROUP_CHROMA, {LensControl::ChromaRed, LensControl::ChromaBlue});
    // The Auto button lives under the Red and Blue units, right-aligned, and only forwards
    // ID_AUTO_CHROMATIC to RunCommand.
    autoButton = static_cast<QPushButton*>(Make(ID_AUTO_CHROMATIC, this));
    connect(autoButton, &QPushButton::clicked, this, [this] { RunCommand(ID_AUTO_CHROMATIC); });
    chroma->addWidget(autoButton, 0, Qt::AlignRight);
    makeGroup(IDC_LENS_GROUP_VIGNETTE, {LensControl::VignetteAmount, LensControl::VignetteMidpoint});
    makeGroup(IDC_LENS_GROUP_PROPERTY, {LensControl::StretchX, LensControl::StretchY, LensControl::Coefficient});

    fisheyeCheck = static_cast<AutoCheckBox*>(Make(IDC_LENS_FISHEYE, this));
    connect(fisheyeCheck, &QCheckBox::clicked, this, [this] {
        // The mode switch always develops, as the enable check does.
        editor.SetFisheye(fisheyeCheck->State() == BST_CHECKED);
        // The pending countdown is cancelled before developing, so the change is developed once,
        // now, rather than again when the countdown ends.
        Countdown().Cancel();
        Develop();
    });
    layout->addWidget(fisheyeCheck);

    focalCaption = static_cast<QLabel*>(Make(IDC_LENS_FOCAL_CAPTION, this));
    modelCaption = static_cast<QLabel*>(Make(IDC_LENS_MODEL_CAPTION, this));
    for (QLabel* label : {focalCaption, modelCaption}) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        layout->addWidget(label);
    }
    // The captions start from an empty model name and 0 mm until the document reports
    // LensInfoChanged.
    SetLensInfo(std::string(), 0.0);
    // The subscription lives as long as lensSubscription. Every other image event is ignored, and
    // each LensInfoChanged rereads the model name and focal length from the document's camera
    // lens.
    lensSubscription = document.Subscribe([this](DocImageEvent event) {
        if (event == DocImageEvent::LensInfoChanged)
            SetLensInfo(Doc().Camera().Lens().modelName, Doc().Camera().Lens().focalLength);
    });
    layout->addStretch(1);
    // The units were built with their normal captions, so a panel opening in fisheye mode needs
    // the fisheye captions put in now.
    ShowCaptions(shownFisheye);
    // shownFisheye already equals the editor's mode here, so Reload skips ShowRanges and only sets
    // the check and the values.
    Reload();
}

void CLensPanel::SetLensInfo(const std::string& modelName, double focalLength)
{
    modelCaption->setText(QString::fromStdString(LensModelCaption(modelName)));
    focalCaption->setText(QString::fromStdString(LensFocalLengthCaption(focalLength)));
}

void CLensPanel::ShowRanges(bool fisheye)
{
    // Only these two controls change meaning with the mode; every other unit keeps the ranges it
    // got in the constructor.
    for (LensControl c : {LensControl::Distortion, LensControl::Coefficient}) {
        const SliderRange r = LensRange(c, fisheye);
        ControlUnit* unit = Unit(c);
        unit->Slider()->SetRange(r.min, r.max);
        unit->Slider()->SetTicFreq(r.ticStep);
        unit->Slider()->SetPageSize(r.pageSize);
        unit->Spin()->SetRange(r.min, r.max);
        unit->SetEditRange(ValueRange{double(r.min), double(r.max)});
    }
    // Recorded after the ranges change, so the next Reload sees no mode change and leaves the
    // ranges alone.
    shownFisheye = fisheye;
    ShowCaptions(fisheye);
}

void CLensPanel::ShowCaptions(bool fisheye)
{
    for (const LensControl control : {LensControl::Distortion, LensControl::Coefficient}) {
        ControlUnit* unit = Unit(control);
        // Fisheye captions come from the string table through the row's fisheyeCaptionId; normal
        // ones come from RowCaption.
        const QString caption = fisheye ? QString::fromStdString(LoadString(unit->Row().fisheyeCaptionId))
                                        : RowCaption(unit->Row());
        // An empty caption leaves the label and the accessible names as they were, rather than
        // blanking them.
        if (caption.isEmpty())
            continue;
        unit->Label()->setText(caption);
        // The accessible name has no mnemonic marks, and it goes to all five parts of the unit so
        // each part is announced with the current mode's meaning.
        const QString name = PlainCaption(caption);
        for (QWidget* w : {static_cast<QWidget*>(unit->Edit()), static_cast<QWidget*>(unit->Slider()),
                           static_cast<QWidget*>(unit->Spin()), static_cast<QWidget*>(unit->Spin()->UpButton()),
                           static_cast<QWidget*>(unit->Spin()->DownButton())})
            w->setAccessibleName(name);
    }
}

void CLensPanel::Reload()
{
    const bool fisheye = editor.Fisheye();
    // On a mode switch the ranges change first, so the new values fit inside them. Then the two
    // units show the editor's values for the new mode before the general loop below.
    if (fisheye != shownFisheye) {
        ShowRanges(fisheye);
        // The other pair of fields: the edits show them anew.
        for (LensControl c : {LensControl::Distortion, LensControl::Coefficient})
            Unit(c)->ShowValue(editor.Value(c));
    }
    fisheyeCheck->SetState(fisheye ? BST_CHECKED : BST_UNCHECKED);
    // Every slot is dereferenced, so each LensControl below kCount must have a unit from the
    // constructor.
    for (size_t i = 0; i < units.size(); ++i)
        ShowUnitValue(*units[i], editor.Value(LensControl(i)));
}

// Linear search over the units. A unit that is not one of this panel's gives kCount, which both
// callbacks treat as "ignore".
LensControl CLensPanel::ControlOf(const ControlUnit& unit) const
{
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i] == &unit)
            return LensControl(i);
    return LensControl::kCount;
}

void CLensPanel::SliderScrolled(ControlUnit& unit, int code, int position)
{
    const LensControl c = ControlOf(unit);
    if (c == LensControl::kCount)
        return;
    // Only the moved control's field changes; a value typed into another
    // control stays as typed.
    editor.SetValue(c, position);
    AfterSlider(code);
}

void CLensPanel::EditChanged(ControlUnit& unit)
{
    const LensControl c = ControlOf(unit);
    if (c == LensControl::kCount)
        return;
    // Text that does not parse leaves the field as it was, but AfterTyping still runs.
    if (const std::optional<int> v = UnitEditValue(unit))
        editor.SetValue(c, *v);
    AfterTyping();
}

void CLensPanel::ResetFeature()
{
    // The editor's defaults are applied at once through ApplyNow, not after a countdown.
    editor.Reset();
    ApplyNow();
}

} // namespace velmo
