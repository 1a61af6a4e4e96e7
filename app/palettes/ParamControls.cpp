/*
 * Keeps a DevParams record in the form its controls show it, the controls built from the palette
 * control table, and the exchange between them. SetParams converts a record with ToShown, keeps a
 * copy in loadedRecord and pushes it to the controls. Edits arm a countdown whose end runs
 * RunOnApply, and Apply goes through WriteBack, which reads the controls, diffs record against
 * loadedRecord in stored form and writes only the changed fields into the document's edit state.
 * OnEditChange follows the edit state and refreshes only the fields a change names. The Build
 * functions must run before InitControls, and Apply writes nothing until SetParams has set loaded.
 */
#include "app/palettes/ParamControls.h"

#include "app/palettes/HueStrip.h"
#include "document/VelmoDoc.h"
#include "params/ParamFields.h"
#include "platform/gui/AutoCheckBox.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/DataExchange.h"
#include "platform/gui/DialogText.h"
#include "platform/gui/FileMenuButtons.h"
#include "platform/gui/RadioGroup.h"
#include "platform/gui/TrackBarCodes.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace velmo {

namespace {

using F = ParamField;

// The parameter exchange in its order: a refused entry ends it there, so the
// controls after it stay unread.
constexpr unsigned kExchangeOrder[] = {
    IDC_GAMMA.slider,      IDC_CHECK_PRV,         IDC_GAMMA.edit,       IDC_CONTRAST.edit,
    IDC_BRIGHTNESS.edit,   IDC_BRIGHTNESS.slider, IDC_CONTRAST.slider,  IDC_SATURATION.edit,
    IDC_SATURATION.slider, IDC_HUE.slider,        IDC_HUE.edit,         IDC_SHARPNESS_HARD,
    IDC_ROTATE_NONE,       ID_TONE_GAMMA,         IDC_WB_TEMP.slider,   IDC_WB_TEMP.edit,
    IDC_SR_MIX.slider,     IDC_SR_LINEAR.slider,  IDC_SR_GAMMA.slider,  IDC_SR_MIX.edit,
    IDC_SR_LINEAR.edit,    IDC_SR_GAMMA.edit,     IDC_CHECK_MGN,        IDC_FRAME_S,
    IDC_FRAME_R,           IDC_SENSITIZE.slider,  IDC_SENSITIZE.edit,   IDC_SR_GAMMA2.slider,
    IDC_SR_GAMMA2.edit,    ID_VIVID_COLOR,        IDC_MOIRE.edit,       IDC_MOIRE.slider,
    IDC_MOIRE_THRESHOLD.edit, IDC_MOIRE_THRESHOLD.slider, IDC_HARDEN.edit, IDC_SOFTEN.edit,
    IDC_HARDEN.slider,     IDC_SOFTEN.slider,     IDC_WB_FINE_B.slider, IDC_WB_FINE_G.slider,
    IDC_WB_FINE_R.slider,  IDC_WB_FINE_G.edit,    IDC_WB_FINE_B.edit,   IDC_WB_FINE_R.edit,
    ID_WB_FINETUNE,        ID_EASY_SR,            ID_GREEN_ENHANCER,    IDC_NR_RADIUS.slider,
    IDC_NR_AMOUNT.slider,  IDC_NR_SMOOTH.slider,  IDC_NR_EDGE.slider,   ID_NOISE_REDUCTION,
    IDC_NR_RADIUS.edit,    IDC_NR_AMOUNT.edit,    IDC_NR_SMOOTH.edit,   IDC_NR_EDGE.edit,
};

// The pointer-to-member comes from FieldInfo, so this is valid only for fields whose type is int.
int& IntField(DevParams& p, ParamField field)
{
    return p.*(FieldInfo(field).intField);
}

// The value controls of the record (not the feature editors').
bool IsParamValue(const ControlRow& row)
{
    // Soften and harden rows count as parameter values even though their values are held in
    // softenValue and hardenValue.
    return row.kind == ControlKind::Value &&
           (row.data == ControlData::Param || row.data == ControlData::SoftenValue ||
            row.data == ControlData::HardenValue);
}

// These rules read srStates, so ApplyRules handles them in a pass of their own, driven by
// EnableSRControls.
bool IsSRRule(EnableRule rule)
{
    switch (rule) {
    case EnableRule::SRGroup:
    case EnableRule::SRMix:
    case EnableRule::SRNotEasy:
    case EnableRule::SRImages:
    case EnableRule::SRLinear: return true;
    default: return false;
    }
}

// The record's fields in the form their controls show them, and back.
void ToShown(DevParams& p)
{
    // Only rows with a nonzero shownOffset are converted. ToStored is the inverse, and the two
    // must be paired so that a diff compares like with like.
    for (const ControlRow& row : PaletteControls())
        if (row.shownOffset != 0 && row.data == ControlData::Param)
            SetField(p, row.field, ShownValue(row, GetField(p, row.field)));
}

void ToStored(DevParams& p)
{
    for (const ControlRow& row : PaletteControls())
        if (row.shownOffset != 0 && row.data == ControlData::Param)
            SetField(p, row.field, StoredValue(row, GetField(p, row.field)));
}

int ListIndex(const QComboBox& list, int value)
{
    // An out-of-range value gives -1, no selection; for example 5 on a four-item list.
    return value >= 0 && value < list.count() ? value : -1;
}

QVBoxLayout* Column(QWidget* w)
{
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    return layout;
}

} // namespace

// The timer is bound to countdown and calls CountdownEnded when it runs out.
CParamControls::CParamControls(CVelmoDoc* document, Options opts, QObject* parent)
    : QObject(parent), doc(document), options(std::move(opts)), timer(countdown, [this] { CountdownEnded(); }, this)
{
    // The record before the first SetParams.
    record = BlankParameters();
    // loadedRecord starts equal to record, so the diff base and the record agree until the first
    // SetParams.
    loadedRecord = record;
    if (doc != nullptr) {
        // The two check switches start from the document; without one they stay at their defaults.
        subscription = doc->Edit().Subscribe([this](const EditChange& change) { OnEditChange(change); });
        checkPrv = doc->Edit().Switch(SwitchId::CheckPrv);
        checkMgn = doc->Edit().Switch(SwitchId::CheckMGN);
    }
}

CParamControls::~CParamControls() = default;

// --- Building ---------------------------------------------------------------

void CParamControls::Register(QWidget* control, unsigned id)
{
    // Null widgets and id 0 are ignored; a later control registered with the same id replaces the
    // earlier one.
    if (control != nullptr && id != 0)
        controls[id] = control;
}

RadioGroup* CParamControls::RadioGroupOf(ParamField field)
{
    // One group per field is created on first use, with this object as its parent, so radios made
    // at different times join the same group.
    RadioGroup*& group = radioGroups[field];
    if (group == nullptr)
        group = new RadioGroup(this);
    return group;
}

QWidget* CParamControls::Make(unsigned id, QWidget* parent)
{
    const ControlRow* found = ControlRowById(id);
    if (found == nullptr)
        return nullptr;
    // The row is copied so its dialog id can be set to this layout's dialog without changing the
    // table.
    ControlRow row = *found;
    row.dialogId = options.dialogId;
    switch (row.kind) {
    // Value rows become whole units, looked up by field rather than by id.
    case ControlKind::Value: return MakeUnit(row.field, parent);
    case ControlKind::FileMenu: {
        const std::optional<FileMenuInfo> info = FileMenuForButton(row.id);
        if (!info)
            return nullptr;
        // Missing options fall back to a sink that does nothing and an empty route, so the buttons
        // can still be built.
        CommandSink sink = options.commands ? options.commands : CommandSink([](unsigned) {});
        RouteProvider route =
            options.route ? options.route : RouteProvider([] { return CommandRoute(std::vector<CCmdTarget*>{}); });
        auto* buttons = new FileMenuButtons(*info, sink, route, parent);
        // The three buttons are registered under their command ids, so UpdateOwnControl and
        // Control can find them.
        Register(buttons->LoadButton(), info->loadId);
        Register(buttons->SaveButton(), info->saveId);
        Register(buttons->MenuButton(), info->popupButtonId);
        return buttons;
    }
    default: break;
    }
    QWidget* control = MakeRowControl(row, parent);
    // Lists fill the width but keep their height.
    if (auto* list = qobject_cast<QComboBox*>(control))
        list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each radio joins its field's group, whose idClicked drives the handlers wired later.
    if (row.kind == ControlKind::Radio)
        RadioGroupOf(row.field)->Add(qobject_cast<QAbstractButton*>(control));
    Register(control, row.id);
    return control;
}

ControlUnit* CParamControls::MakeUnit(ParamField field, QWidget* parent)
{
    ControlRow row = *ValueControlOf(field);
    row.dialogId = options.dialogId;
    auto* unit = new ControlUnit(row, parent);
    // The unit reports its edits and slider moves back to EditChanged and SliderScrolled.
    unit->SetListener(this);
    // A field built twice keeps only the last unit.
    units[field] = unit;
    Register(unit->Edit(), row.id);
    Register(unit->Slider(), row.sliderId);
    Register(unit->Spin(), row.spinId);
    // The caption is registered only when the row has a label id, so a label rule can enable it on
    // its own.
    if (row.labelId != 0) {
        SetControlId(unit->Label(), row.labelId);
        Register(unit->Label(), row.labelId);
    }
    return unit;
}

QGroupBox* CParamControls::MakeGroup(unsigned captionId, QWidget* parent)
{
    auto* group = new QGroupBox(QString::fromStdString(LoadString(captionId)), parent);
    group->setAccessibleName(PlainCaption(group->title()));
    return group;
}

QLabel* CParamControls::MakeCaption(unsigned captionId, QWidget* parent)
{
    auto* label = new QLabel(QString::fromStdString(LoadString(captionId)), parent);
    label->setAccessibleName(PlainCaption(label->text()));
    return label;
}

QHBoxLayout* CParamControls::MakeBottomRow(QWidget* parent, std::function<void()> onReset)
{
    auto* row = new QHBoxLayout;
    // The PRV check writes its switch at once, not on Apply.
    auto* prv = static_cast<AutoCheckBox*>(Make(IDC_CHECK_PRV, parent));
    connect(prv, &QAbstractButton::clicked, this, [this, prv] {
        checkPrv = prv->State();
        if (doc != nullptr)
            doc->Edit().SetSwitch(SwitchId::CheckPrv, checkPrv);
    });
    auto* mgn = static_cast<AutoCheckBox*>(Make(IDC_CHECK_MGN, parent));
    // Turning MGN on also refreshes the magnifier; turning it off only stores the switch.
    connect(mgn, &QAbstractButton::clicked, this, [this, mgn] {
        checkMgn = mgn->State();
        if (doc == nullptr)
            return;
        doc->Edit().SetSwitch(SwitchId::CheckMGN, checkMgn);
        if (checkMgn != 0)
            doc->Magnifier().Update();
    });
    row->addWidget(prv);
    row->addWidget(mgn);
    row->addStretch(1);
    QWidget* reset = Make(ID_RESET, parent);
    // The reset handler is tied to the reset button's lifetime.
    connect(static_cast<QPushButton*>(reset), &QPushButton::clicked, reset, std::move(onReset));
    row->addWidget(reset);
    return row;
}

QWidget* CParamControls::BuildAdjust1(QWidget* parent)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = Column(page);

    QGroupBox* rotation = MakeGroup(IDS_CAPTION_ROTATION, page);
    auto* rotationRow = new QHBoxLayout(rotation);
    for (const ControlRow* radio : RadioRowsOf(F::rotate))
        rotationRow->addWidget(Make(radio->id, rotation));
    layout->addWidget(rotation);

    QGroupBox* wb = MakeGroup(IDS_CAPTION_WHITE_BALANCE, page);
    QVBoxLayout* wbLayout = Column(wb);
    wbLayout->addWidget(Make(IDC_WB_COMBO, wb));
    wbLayout->addWidget(MakeUnit(F::wbTempt, wb));
    auto* scale = new QHBoxLayout;
    scale->addWidget(Make(IDC_WB_TEMP_LOW, wb));
    scale->addStretch(1);
    scale->addWidget(Make(IDC_WB_TEMP_MID, wb));
    scale->addStretch(1);
    scale->addWidget(Make(IDC_WB_TEMP_HIGH, wb));
    wbLayout->addLayout(scale);
    wbLayout->addWidget(Make(ID_WB_FINETUNE, wb));
    for (const F f : {F::WBfineTuneR, F::WBfineTuneG, F::WBfineTuneB})
        wbLayout->addWidget(MakeUnit(f, wb));
    auto* spot = new QHBoxLayout;
    spot->addWidget(MakeCaption(IDS_CAPTION_SPOT_WB, wb));
    spot->addStretch(1);
    // Make gives null when the button has no file menu, and then the row keeps only its caption.
    if (QWidget* buttons = Make(ID_POPUP_WB_MENU, wb))
        spot->addWidget(buttons);
    wbLayout->addLayout(spot);
    layout->addWidget(wb);

    layout->addWidget(MakeUnit(F::sensitize, page));
    auto* enhance = new QHBoxLayout;
    enhance->addWidget(Make(ID_VIVID_COLOR, page));
    enhance->addWidget(Make(ID_GREEN_ENHANCER, page));
    enhance->addStretch(1);
    layout->addLayout(enhance);

    auto* files = new QHBoxLayout;
    files->addWidget(MakeCaption(IDS_CAPTION_PARAMETERS, page));
    files->addStretch(1);
    if (QWidget* buttons = Make(ID_POPUP_PARAMS_MENU, page))
        files->addWidget(buttons);
    layout->addLayout(files);
    layout->addStretch(1);
    return page;
}

QWidget* CParamControls::BuildToneGroup(QWidget* parent)
{
    QGroupBox* tone = MakeGroup(IDS_CAPTION_TONE, parent);
    QVBoxLayout* layout = Column(tone);
    auto* curve = new QHBoxLayout;
    for (const ControlRow* radio : RadioRowsOf(F::bGammaLog))
        curve->addWidget(Make(radio->id, tone));
    curve->addStretch(1);
    layout->addLayout(curve);
    for (const F f : {F::gamma, F::contrast, F::brightness, F::saturation, F::hue})
        layout->addWidget(MakeUnit(f, tone));
    // The reference strip stays fixed, while hueShifted follows record.hue through ShowHue.
    auto* reference = new HueStrip(tone);
    SetupRowControl(reference, *ControlRowById(IDC_HUE_STRIP));
    Register(reference, IDC_HUE_STRIP);
    hueShifted = new HueStrip(tone);
    SetupRowControl(hueShifted, *ControlRowById(IDC_HUE_STRIP_SHIFTED));
    Register(hueShifted, IDC_HUE_STRIP_SHIFTED);
    layout->addWidget(reference);
    layout->addWidget(hueShifted);
    return tone;
}

QWidget* CParamControls::BuildSRGroup(QWidget* parent)
{
    auto* group = static_cast<QGroupBox*>(Make(IDC_SR_GROUP, parent));
    QVBoxLayout* layout = Column(group);
    layout->addWidget(Make(IDC_SR_TYPE, group));
    auto* checks = new QHBoxLayout;
    for (const unsigned id : {IDC_FRAME_S, IDC_FRAME_R, ID_EASY_SR})
        checks->addWidget(Make(id, group));
    checks->addStretch(1);
    layout->addLayout(checks);
    for (const F f : {F::mixSR, F::gammaSR, F::gammaSR2, F::linearSR})
        layout->addWidget(MakeUnit(f, group));
    return group;
}

QWidget* CParamControls::BuildAdjust2(QWidget* parent)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = Column(page);
    layout->addWidget(BuildToneGroup(page));
    layout->addWidget(BuildSRGroup(page));
    layout->addStretch(1);
    return page;
}

QWidget* CParamControls::BuildDetail(QWidget* parent, bool withNoiseReduction)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = Column(page);

    QGroupBox* sharpness = MakeGroup(IDS_CAPTION_SHARPNESS, page);
    QVBoxLayout* sharpLayout = Column(sharpness);
    auto* radios = new QGridLayout;
    const std::vector<const ControlRow*> levels = RadioRowsOf(F::sharpness);
    // The levels fill two columns row by row, so four levels make a 2 by 2 grid.
    for (size_t i = 0; i < levels.size(); ++i)
        radios->addWidget(Make(levels[i]->id, sharpness), int(i / 2), int(i % 2));
    sharpLayout->addLayout(radios);
    sharpLayout->addWidget(MakeUnit(F::soften, sharpness));
    sharpLayout->addWidget(MakeUnit(F::harden, sharpness));
    layout->addWidget(sharpness);

    QGroupBox* moire = MakeGroup(IDS_CAPTION_MOIRE, page);
    QVBoxLayout* moireLayout = Column(moire);
    moireLayout->addWidget(MakeUnit(F::iColorNR, moire));
    moireLayout->addWidget(MakeUnit(F::iColorNRthreshold, moire));
    layout->addWidget(moire);

    // The classic body passes false, and its noise-reduction rows then have no controls, so
    // ApplyRules skips them.
    if (withNoiseReduction) {
        QGroupBox* nr = MakeGroup(IDS_CAPTION_NOISE_REDUCTION, page);
        QVBoxLayout* nrLayout = Column(nr);
        nrLayout->addWidget(Make(ID_NOISE_REDUCTION, nr));
        for (const F f : {F::NR1, F::NR2, F::NR3, F::NR4})
            nrLayout->addWidget(MakeUnit(f, nr));
        layout->addWidget(nr);
    }
    layout->addStretch(1);
    return page;
}

QWidget* CParamControls::BuildPage(ControlPage page, QWidget* parent)
{
    switch (page) {
    case ControlPage::Adjust1: return BuildAdjust1(parent);
    case ControlPage::Adjust2: return BuildAdjust2(parent);
    case ControlPage::Detail: return BuildDetail(parent, true);
    // Any other page gives null, so the caller must check.
    default: return nullptr;
    }
}

// The left column holds Adjust1 and Detail without noise reduction; the right column holds
// Adjust2. Both are aligned to the top.
QWidget* CParamControls::BuildClassicBody(QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* left = new QWidget(body);
    QVBoxLayout* leftLayout = Column(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(BuildAdjust1(left));
    leftLayout->addWidget(BuildDetail(left, false));
    columns->addWidget(left, 1, Qt::AlignTop);
    columns->addWidget(BuildAdjust2(body), 1, Qt::AlignTop);
    return body;
}

void CParamControls::InitControls()
{
    FillWhiteBalanceList();
    if (auto* sr = qobject_cast<QComboBox*>(Control(IDC_SR_TYPE))) {
        sr->clear();
        for (const char* item : SRMixingItems())
            sr->addItem(QString::fromUtf8(item));
        // The SR list starts at its third item until a record selects another.
        sr->setCurrentIndex(2);
    }
    // The slider positions before the first record.
    for (const ControlRow& row : PaletteControls())
        if (IsParamValue(row))
            positions[row.field] = std::clamp(row.initialPosition, row.sliderMin, row.sliderMax);
    // Handlers are wired after the controls exist. A control that was not built is not found, and
    // its handler is skipped.
    WireHandlers();
    EnableControls();
    timer.Start();
}

void CParamControls::WireHandlers()
{
    if (auto* wb = qobject_cast<QComboBox*>(Control(IDC_WB_COMBO)))
        connect(wb, &QComboBox::activated, this, [this](int index) {
            if (doc == nullptr)
                return;
            doc->Commands().SetWhiteBalance(index, 1, -1);
            EnableControls();
            if (doc->Edit().Switch(SwitchId::CheckMGN) != 0)
                doc->Magnifier().Update();
        });
    if (auto* sr = qobject_cast<QComboBox*>(Control(IDC_SR_TYPE)))
        connect(sr, &QComboBox::activated, this, [this](int index) {
            if (doc == nullptr)
                return;
            doc->Commands().SetTypeSR(index, 1);
            if (doc->Edit().Switch(SwitchId::CheckMGN) != 0)
                doc->Magnifier().Update();
        });
    // A refused entry elsewhere stops the rotation command, since UpdateData(true) fails first.
    connect(RadioGroupOf(F::rotate), &QButtonGroup::idClicked, this, [this](int) {
        if (!UpdateData(true) || doc == nullptr)
            return;
        doc->Commands().SetRotation(Rotation(record.rotate));
    });
    connect(RadioGroupOf(F::sharpness), &QButtonGroup::idClicked, this, [this](int) {
        if (!UpdateData(true))
            return;
        // For level 3 the soften and harden values come from the record; any other level takes the
        // document's preset pair. The sliders are moved to match, and then the whole record is
        // applied.
        if (record.sharpness == 3) {
            softenValue = record.soften;
            hardenValue = record.harden;
        } else if (doc != nullptr) {
            doc->Commands().GetSharpnessPreset(&softenValue, &hardenValue);
        }
        positions[F::soften] = softenValue;
        positions[F::harden] = hardenValue;
        UpdateData(false);
        Apply();
    });
    connect(RadioGroupOf(F::bGammaLog), &QButtonGroup::idClicked, this, [this](int index) {
        if (doc == nullptr)
            return;
        // The log-gamma choice goes straight to the edit state; Apply then writes the rest of the
        // record.
        doc->Edit().SetField(F::bGammaLog, index == 1 ? 1 : 0);
        Apply();
    });
    auto onClick = [this](unsigned id, auto handler) {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    for (const unsigned id : {IDC_FRAME_S, IDC_FRAME_R})
        onClick(id, [this] {
            if (UpdateData(true))
                Apply();
        });
    onClick(ID_EASY_SR, [this] {
        if (!UpdateData(true))
            return;
        // Easy SR changes which SR controls apply, so the SR rules are re-run with the new flag
        // before applying.
        EnableSRControls(1, record.easySR, record.typeSR);
        Apply();
    });
    for (const unsigned id : {ID_VIVID_COLOR, ID_GREEN_ENHANCER})
        onClick(id, [this] {
            if (!UpdateData(true))
                return;
            // With PRV on, the change develops now. Otherwise only the two enhancer values are
            // stored, and the next development uses them.
            if (checkPrv != 0) {
                RunOnApply();
            } else if (doc != nullptr) {
                // Stored only; the next development takes them.
                doc->Commands().SetVividColor(record.iEnhColor, 0);
                doc->Commands().SetGreenEnhancer(record.iEnhGreen, false);
            }
        });
    // Fine tuning and noise reduction apply at once, whatever the PRV switch says.
    for (const unsigned id : {ID_WB_FINETUNE, ID_NOISE_REDUCTION})
        onClick(id, [this] { RunOnApply(); });
}

// --- Lookup -------------------------------------------------------------------

QWidget* CParamControls::Control(unsigned id) const
{
    const auto it = controls.find(id);
    return it != controls.end() ? it->second : nullptr;
}

ControlUnit* CParamControls::Unit(ParamField field) const
{
    const auto it = units.find(field);
    return it != units.end() ? it->second : nullptr;
}

bool CParamControls::UpdateOwnControl(unsigned id, CCmdUI& ui) const
{
    QWidget* control = Control(id);
    const ControlRow* row = ControlRowById(id);
    // False for an unknown id or an always-enabled control without a label rule, so command
    // routing decides. Otherwise the answer is the widget's own enabled state, which ApplyRules
    // sets.
    if (control == nullptr || row == nullptr || (row->rule == EnableRule::Always && !row->labelRule))
        return false;
    ui.Enable(!control->testAttribute(Qt::WA_Disabled));
    return true;
}

// --- Exchange -----------------------------------------------------------------

int& CParamControls::CheckValue(const ControlRow& row)
{
    // The switch checks bind to checkPrv and checkMgn; every other check binds to an int field of
    // the record.
    if (row.data == ControlData::Switch)
        return SwitchId(row.item) == SwitchId::CheckPrv ? checkPrv : checkMgn;
    return IntField(record, row.field);
}

void CParamControls::ExchangeEdit(CDataExchange& dx, const ControlRow& row)
{
    // Float fields are exchanged as float with a float range check. Int values bind to
    // softenValue, hardenValue or the record field.
    if (FieldInfo(row.field).type == ParamType::Float) {
        float& value = record.*(FieldInfo(row.field).floatField);
        DDX_Text(dx, row.id, value);
        if (row.editRange)
            DDV_MinMaxFloat(dx, value, float(row.editRange->min), float(row.editRange->max));
        return;
    }
    int& value = row.data == ControlData::SoftenValue   ? softenValue
                 : row.data == ControlData::HardenValue ? hardenValue
                                                        : IntField(record, row.field);
    DDX_Text(dx, row.id, value);
    if (row.editRange)
        DDV_MinMaxInt(dx, value, int(row.editRange->min), int(row.editRange->max));
}

void CParamControls::Exchange(CDataExchange& dx)
{
    // Each id in the order must have a table row, because the row is dereferenced without a check.
    for (const unsigned id : kExchangeOrder) {
        const ControlRow& row = *ControlRowById(id);
        switch (row.kind) {
        case ControlKind::Value:
            // A value row appears twice in the order: its slider id exchanges the position, and
            // its edit id exchanges the value.
            if (id == row.sliderId)
                DDX_Slider(dx, id, positions[row.field]);
            else
                ExchangeEdit(dx, row);
            break;
        case ControlKind::Check:
        case ControlKind::ThreeState: DDX_Check(dx, id, CheckValue(row)); break;
        case ControlKind::Radio: DDX_Radio(dx, id, IntField(record, row.field)); break;
        default: break;
        }
    }
}

bool CParamControls::RunExchange(bool save, const std::function<QWidget*(unsigned)>& lookup)
{
    CDataExchange dx(lookup, save);
    Exchange(dx);
    // For example, if the record held 0.1234567 and the edit was left alone, its parsed text
    // formats the same as the loaded value, so the loaded bits are put back and the diff sees no
    // change.
    if (save) {
        // A float the user did not touch keeps all its bits (the edit shows
        // six significant digits).
        for (const ControlRow& row : PaletteControls()) {
            if (!IsParamValue(row) || row.type != ValueType::Float)
                continue;
            float& value = record.*(FieldInfo(row.field).floatField);
            const float shown = loadedRecord.*(FieldInfo(row.field).floatField);
            if (FormatFloatText(value) == FormatFloatText(shown))
                value = shown;
        }
        // The switches reach the document only after a complete, accepted read.
        if (!dx.Failed() && doc != nullptr) {
            doc->Edit().SetSwitch(SwitchId::CheckPrv, checkPrv);
            doc->Edit().SetSwitch(SwitchId::CheckMGN, checkMgn);
        }
    }
    // Runs in both directions, since the exchange can change sharpness, fine tuning or noise
    // reduction, on which the rules depend.
    EnableControls();
    return !dx.Failed();
}

bool CParamControls::UpdateData(bool saveAndValidate)
{
    // Before a load the switches are refreshed from the document, so the checks show its state.
    if (!saveAndValidate && doc != nullptr) {
        checkPrv = doc->Edit().Switch(SwitchId::CheckPrv);
        checkMgn = doc->Edit().Switch(SwitchId::CheckMGN);
    }
    return RunExchange(saveAndValidate, [this](unsigned id) { return Control(id); });
}

// --- Enabling -------------------------------------------------------------------

EnableInputs CParamControls::Inputs() const
{
    EnableInputs in;
    in.sharpness = record.sharpness;
    in.fineTune = record.WBfineTune;
    in.whiteBalanceItem = WhiteBalanceSelection();
    // Without a document the Raf white balance list is assumed.
    in.useRafWB = doc == nullptr || doc->Edit().UseRafWB();
    in.noiseReduction = record.bNR;
    in.useOldNR = doc != nullptr && doc->Edit().Switch(SwitchId::UseOldNR) != 0;
    in.classicPalette = options.classic;
    return in;
}

void CParamControls::ShowRule(const ControlRow& row, bool on, const EnableInputs& in)
{
    const bool classic = options.classic;
    auto show = [&](QWidget* w, bool enabled, bool spin) {
        if (w == nullptr)
            return;
        w->setEnabled(enabled);
        // Rows marked by HiddenWhenDisabled are hidden as well as disabled; spin buttons are asked
        // about separately.
        if (HiddenWhenDisabled(row, classic, spin))
            w->setVisible(enabled);
    };
    if (row.kind != ControlKind::Value) {
        show(Control(row.id), on, false);
        return;
    }
    ControlUnit* unit = Unit(row.field);
    if (unit == nullptr)
        return;
    // The caption goes with the unit unless it has a rule of its own.
    const bool labelOn = row.labelRule ? RuleEnabled(*row.labelRule, in, srStates) : on;
    show(unit->Edit(), on, false);
    show(unit->Slider(), on, false);
    show(unit->Spin(), on, true);
    show(unit->Label(), labelOn, false);
    // The unit stays enabled, and visible, while either its value or its caption is on.
    unit->setEnabled(on || labelOn);
    if (HiddenWhenDisabled(row, classic))
        unit->setVisible(on || labelOn);
}

void CParamControls::ApplyRules(bool srRules)
{
    const EnableInputs in = Inputs();
    for (const ControlRow& row : PaletteControls()) {
        // A call covers either the SR rules or all the other non-Always rules, never both.
        if (row.rule == EnableRule::Always || IsSRRule(row.rule) != srRules)
            continue;
        // Rows whose controls were not built in this layout are skipped.
        if (row.kind == ControlKind::Value ? Unit(row.field) == nullptr : Control(row.id) == nullptr)
            continue;
        ShowRule(row, RuleEnabled(row.rule, in, srStates), in);
    }
}

void CParamControls::EnableControls()
{
    ApplyRules(false);
}

void CParamControls::EnableSRControls(int enable, int easy, int type)
{
    // The states are kept, because label rules evaluated in the non-SR pass read them too.
    srStates = EnableSRStates(enable, easy, type);
    ApplyRules(true);
}

int CParamControls::WhiteBalanceSelection() const
{
    auto* wb = qobject_cast<QComboBox*>(Control(IDC_WB_COMBO));
    // Without a list the record's preset stands in.
    return wb != nullptr ? wb->currentIndex() : record.whiteBalance;
}

void CParamControls::FillWhiteBalanceList()
{
    auto* wb = qobject_cast<QComboBox*>(Control(IDC_WB_COMBO));
    if (wb == nullptr)
        return;
    wb->clear();
    const bool useRafWB = doc == nullptr || doc->Edit().UseRafWB();
    for (const std::string& item : WhiteBalanceItems(useRafWB))
        wb->addItem(QString::fromStdString(item));
    // The record's preset stays selected, so that the next Apply keeps it.
    wb->setCurrentIndex(ListIndex(*wb, loaded ? record.whiteBalance : 0));
    EnableControls();
}

// --- Document to palette and back ---------------------------------------------

void CParamControls::PositionsFromRecord()
{
    for (const ControlRow& row : PaletteControls()) {
        if (!IsParamValue(row))
            continue;
        // Soften and harden positions come from their held values; other positions are converted
        // from the record's value by the row.
        if (row.data == ControlData::SoftenValue)
            positions[row.field] = softenValue;
        else if (row.data == ControlData::HardenValue)
            positions[row.field] = hardenValue;
        else
            positions[row.field] = RowValueToPosition(row, GetField(record, row.field));
    }
}

void CParamControls::SoftenHardenFromDocument()
{
    if (doc != nullptr)
        doc->Commands().GetSharpnessPreset(&softenValue, &hardenValue);
}

void CParamControls::ShowHue()
{
    if (hueShifted != nullptr)
        hueShifted->SetHue(record.hue);
}

void CParamControls::SelectListItems(const ParamFieldSet& fields)
{
    for (const unsigned id : {IDC_WB_COMBO, IDC_SR_TYPE}) {
        const ControlRow& row = *ControlRowById(id);
        auto* list = qobject_cast<QComboBox*>(Control(id));
        if (list != nullptr && fields.test(size_t(row.field)))
            list->setCurrentIndex(ListIndex(*list, IntField(record, row.field)));
    }
}

// The order matters: the shown record and its copy as the diff base come first, then the list
// selection, the soften and harden pair from the document, the positions, the exchange to the
// controls and the SR rules from the new record. Any pending countdown is then dropped and the
// palette is marked loaded.
void CParamControls::SetParams(const DevParams& newRecord)
{
    record = newRecord;
    ToShown(record);
    loadedRecord = record;
    SelectListItems(AllParamFields());
    SoftenHardenFromDocument();
    PositionsFromRecord();
    UpdateData(false);
    EnableSRControls(newRecord.twoFrames, newRecord.easySR, newRecord.typeSR);
    CancelCountdown();
    loaded = true;
    ShowHue();
}

void CParamControls::Apply()
{
    // WriteBack returns true only with a document, so doc is non-null here.
    if (WriteBack())
        doc->Commands().ApplyEdits();
}

bool CParamControls::WriteBack()
{
    // The countdown is cancelled first, so it cannot fire during or after this write.
    CancelCountdown();
    // A refused entry keeps its text and the focus; nothing half-read is applied.
    if (!UpdateData(true))
        return false;
    // Positions are re-derived and shown again, so sliders and edits agree after typed values.
    PositionsFromRecord();
    UpdateData(false);
    ShowHue();
    // Before the first record arrives the palette holds a zeroed one.
    if (doc == nullptr || !loaded)
        return false;

    // The diff is made in stored form. If only gamma was edited, only gamma is copied into the
    // document's current parameters, and fields changed elsewhere since the load are kept.
    DevParams mine = record;
    ToStored(mine);
    DevParams base = loadedRecord;
    ToStored(base);
    const ParamFieldSet edited = DiffFields(base, mine);
    DevParams out = doc->Edit().Params();
    for (size_t i = 0; i < kParamFieldCount; ++i)
        if (edited.test(i))
            velmo::SetField(out, ParamField(i), GetField(mine, ParamField(i)));
    // -1 (no selection) keeps the document's preset.
    int wb = WhiteBalanceSelection();
    if (wb < 0)
        wb = out.whiteBalance;
    doc->Edit().SetParams(out);
    doc->Commands().SetWhiteBalance(wb, 0, -1);
    if (record.sharpness == 3)
        doc->Commands().SetSoftenHarden(softenValue, hardenValue, false);
    return true;
}

void CParamControls::RunOnApply()
{
    // An onApply option replaces Apply entirely; the countdown listener is notified either way.
    if (options.onApply)
        options.onApply();
    else
        Apply();
    if (onCountdownChanged)
        onCountdownChanged();
}

bool CParamControls::TypedValuesReady() const
{
    // Every unit's typed text must be ready, and so must the optional external check.
    for (const auto& [field, unit] : units)
        if (!unit->TypedValueReady())
            return false;
    return !options.typedValuesReady || options.typedValuesReady();
}

void CParamControls::CountdownEnded()
{
    // A number still being typed ("-") waits, and the change stays pending
    // ("&Apply" enabled); leaving the edit or applying reports a text that
    // cannot be taken. The record keeps its last good value meanwhile.
    if (!TypedValuesReady()) {
        // Re-armed, so the value is retried on the next countdown instead of being dropped.
        Arm();
        return;
    }
    RunOnApply();
}

void CParamControls::Arm()
{
    countdown.Arm();
    if (onCountdownChanged)
        onCountdownChanged();
}

void CParamControls::CancelCountdown()
{
    countdown.Cancel();
    if (onCountdownChanged)
        onCountdownChanged();
}

// --- What the user does -------------------------------------------------------

void CParamControls::EditChanged(ControlUnit&)
{
    Arm();
}

bool CParamControls::TakeSliderValue(ControlUnit& unit)
{
    // Reading the controls first takes values typed into other controls as well; a refused entry
    // stops the slider change.
    const ControlRow* row = ControlRowById(unit.Row().sliderId);
    if (row == nullptr || !UpdateData(true))
        return false;
    // A value typed before and still counting down stays pending: it is
    // applied with this slider's change, or by the countdown when the
    // slider gives the value it had.
    const double value = RowPositionToValue(*row, positions[row->field]);
    bool changed;
    if (FieldInfo(row->field).type == ParamType::Float) {
        float& field = record.*(FieldInfo(row->field).floatField);
        // changed compares against the value before assignment, so the gate can tell a real move
        // from a return to the old value.
        changed = field != float(value);
        field = float(value);
    } else {
        int& field = IntField(record, row->field);
        changed = field != int(value);
        field = int(value);
    }
    // For soften and harden rows the held values follow the record.
    if (row->data != ControlData::Param) {
        softenValue = record.soften;
        hardenValue = record.harden;
    }
    // Moving a fine-tune slider turns fine tuning on.
    if (row->rule == EnableRule::FineTune)
        record.WBfineTune = 1;
    UpdateData(false);
    ShowHue();
    return changed;
}

void CParamControls::SliderScrolled(ControlUnit& unit, int code, int)
{
    const int prv = doc != nullptr ? doc->Edit().Switch(SwitchId::CheckPrv) : checkPrv;
    // Live only while the thumb is dragged and the PRV switch is set to live; the magnifier is
    // held during that drag and released on any other code.
    const bool live = code == TB_THUMBTRACK && prv == kPrvLive;
    if (live && doc != nullptr)
        doc->Magnifier().Hold(true);
    const SliderGateResult result = RunSliderGate(
        code, prv, countdown, [this, &unit] { return TakeSliderValue(unit); }, [this] { Apply(); });
    if (!live && doc != nullptr)
        doc->Magnifier().Hold(false);
    // A deferred change leaves the countdown pending, so Apply's state is refreshed.
    if (result == SliderGateResult::Deferred && onCountdownChanged)
        onCountdownChanged();
}

void CParamControls::ShowFields(const ParamFieldSet& fields)
{
    ParamFieldSet shown = fields;
    // A sharpness, soften or harden change rereads the preset pair and shows both values.
    if (fields.test(size_t(F::sharpness)) || fields.test(size_t(F::soften)) || fields.test(size_t(F::harden))) {
        SoftenHardenFromDocument();
        shown.set(size_t(F::soften)).set(size_t(F::harden));
    }
    std::set<unsigned> ids;
    for (const ControlRow& row : PaletteControls()) {
        // Switch rows, rows without data, fields not in the set and value rows of feature editors
        // are left out.
        if (row.data == ControlData::Switch || row.data == ControlData::None || !shown.test(size_t(row.field)))
            continue;
        if (row.kind == ControlKind::Value && !IsParamValue(row))
            continue;
        for (const unsigned id : {row.id, row.sliderId, row.spinId})
            if (id != 0)
                ids.insert(id);
    }
    SelectListItems(fields);
    PositionsFromRecord();
    // The lookup gives null for every id outside the set, so only those controls take part in the
    // exchange.
    RunExchange(false, [this, &ids](unsigned id) { return ids.count(id) != 0 ? Control(id) : nullptr; });
    if (fields.test(size_t(F::twoFrames)) || fields.test(size_t(F::easySR)) || fields.test(size_t(F::typeSR)))
        EnableSRControls(record.twoFrames, record.easySR, record.typeSR);
    ShowHue();
}

void CParamControls::OnEditChange(const EditChange& change)
{
    if (doc == nullptr)
        return;
    switch (change.target) {
    case EditTarget::Commit:
        // A development for another palette's edit: what was typed here and
        // waits for the countdown goes with it, once it can be taken.
        if (countdown.Pending() && TypedValuesReady())
            WriteBack();
        return;
    // A refresh reloads the whole record and cancels any pending countdown.
    case EditTarget::Refresh: SetParams(doc->Edit().Params()); return;
    default: break;
    }
    if (change.target == EditTarget::Switch) {
        if (change.switchId == SwitchId::CheckPrv || change.switchId == SwitchId::CheckMGN) {
            checkPrv = doc->Edit().Switch(SwitchId::CheckPrv);
            checkMgn = doc->Edit().Switch(SwitchId::CheckMGN);
            if (auto* prv = dynamic_cast<AutoCheckBox*>(Control(IDC_CHECK_PRV)))
                prv->SetState(checkPrv);
            if (auto* mgn = dynamic_cast<AutoCheckBox*>(Control(IDC_CHECK_MGN)))
                mgn->SetState(checkMgn);
        } else if (change.switchId == SwitchId::UseRafWB) {
            // The other preset list; the record's preset stays selected.
            FillWhiteBalanceList();
        } else if (change.switchId == SwitchId::UseOldNR) {
            EnableControls();
        }
        return;
    }
    // Parameter changes are followed only after the first record is loaded.
    if (change.target != EditTarget::Params || !loaded)
        return;
    DevParams current = doc->Edit().Params();
    ToShown(current);
    for (size_t i = 0; i < kParamFieldCount; ++i) {
        if (!change.fields.test(i))
            continue;
        const double value = GetField(current, ParamField(i));
        // Both the record and the diff base take the new value, so WriteBack does not send these
        // fields back. Pending edits to other fields stay in the record.
        velmo::SetField(record, ParamField(i), value);
        velmo::SetField(loadedRecord, ParamField(i), value);
    }
    ShowFields(change.fields);
}

} // namespace velmo
