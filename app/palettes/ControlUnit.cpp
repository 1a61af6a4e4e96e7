/*
 * Builds the widgets for rows of a control table and groups them into units. Captions come first
 * from the dialog's string for the control, then from the row's caption string, then from the
 * row's literal text. MakeRowControl makes a plain control for each simple kind. ControlUnit joins
 * a label, a number edit and, if the row has their ids, a slider and a spin button for one numeric
 * row. It formats values by the row's Int or Float type and hands edits, slider scrolls and spin
 * steps to a listener that may be null. When the user leaves the edit with an entry that is not
 * ready, a validating exchange reports it and gives the edit the focus back.
 */
#include "app/palettes/ControlUnit.h"

#include "params/ExponentMapping.h"
#include "params/ParamFields.h"
#include "platform/gui/AutoCheckBox.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/DataExchange.h"
#include "platform/gui/DeferredApply.h"
#include "platform/gui/DialogText.h"
#include "platform/gui/QtMenus.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmo {

namespace {

// The first of the unit's ids with a string: the tip of a control without
// one of its own.
unsigned TipStringId(const ControlRow& row)
{
    // The ids are tried in order: the edit's, then the slider's, then the spin's. The result is 0
    // when none of them has a string.
    for (unsigned id : {row.id, row.sliderId, row.spinId})
        if (id != 0 && HasString(id))
            return id;
    return 0;
}

} // namespace

QString RowCaption(const ControlRow& row)
{
    if (row.dialogId != 0 && HasString(ControlCaption(row.dialogId, row.id)))
        return QString::fromStdString(LoadString(ControlCaption(row.dialogId, row.id)));
    if (row.captionId != 0 && HasString(row.captionId))
        return QString::fromStdString(LoadString(row.captionId));
    return QString::fromUtf8(row.caption);
}

namespace {

// A drop-down list as wide as its longest item, at any font: whichever item
// is chosen shows whole, and a layout never squeezes it narrower.
class FittedList : public QComboBox {
public:
    explicit FittedList(QWidget* parent) : QComboBox(parent) { setSizeAdjustPolicy(QComboBox::AdjustToContents); }
    // Reporting the full size hint as the minimum keeps any layout from shrinking the list below
    // its widest item.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

void SetupRowControl(QWidget* control, const ControlRow& row)
{
    SetupControl(control, row.id, PlainCaption(RowCaption(row)));
}

QWidget* MakeRowControl(const ControlRow& row, QWidget* parent)
{
    const QString text = RowCaption(row);
    QWidget* control = nullptr;
    // Value, FileMenu, Picture and Tabs rows get no control here; they return null before
    // SetupControl is called.
    switch (row.kind) {
    case ControlKind::Check:
    case ControlKind::ThreeState:
        control = new AutoCheckBox(text, row.kind == ControlKind::ThreeState, parent);
        break;
    case ControlKind::Radio: control = new QRadioButton(text, parent); break;
    case ControlKind::List: control = new FittedList(parent); break;
    case ControlKind::Label: control = new QLabel(text, parent); break;
    case ControlKind::Group: control = new QGroupBox(text, parent); break;
    case ControlKind::Button: {
        auto* button = new QPushButton(text, parent);
        // Without this, the button could become the default button of an enclosing dialog while it
        // has focus, and Enter would press it.
        button->setAutoDefault(false);
        control = button;
        break;
    }
    case ControlKind::Value:
    case ControlKind::FileMenu:
    case ControlKind::Picture:
    case ControlKind::Tabs: return nullptr;
    }
    SetupControl(control, row.id, PlainCaption(text));
    return control;
}

std::optional<FileMenuInfo> FileMenuForButton(unsigned popupButtonId)
{
    const ControlRow* row = ControlRowById(popupButtonId);
    // A row found by this id is used only when its own id is that id and its kind is FileMenu.
    if (row == nullptr || row->kind != ControlKind::FileMenu || row->id != popupButtonId)
        return std::nullopt;
    std::optional<FileMenuInfo> info = ReadFileMenu(unsigned(row->item));
    // popupButtonId is filled in only when ReadFileMenu returns a menu.
    if (info)
        info->popupButtonId = popupButtonId;
    return info;
}

ControlUnit::ControlUnit(const ControlRow& tableRow, QWidget* parent)
    : QWidget(parent), row(tableRow), label(new QLabel(RowCaption(row), this)), edit(new NumberEdit(this))
{
    const QString caption = PlainCaption(label->text());
    const unsigned tipId = TipStringId(row);
    // The prompts state the row's range.
    auto tips = [&](QWidget* control, unsigned id) {
        if (id != 0 && HasString(id))
            SetControlTipsText(control, QString::fromStdString(RowPromptText(row, id)));
    };
    auto setup = [&](QWidget* control, unsigned id) {
        SetupControl(control, id, caption);
        // A control with a string of its own uses that string as its tip; otherwise it falls back
        // to the unit's first string. For example, a slider without a string shows the edit's
        // prompt.
        tips(control, HasString(id) ? id : tipId);
    };

    setup(edit, row.id);
    label->setBuddy(edit);
    tips(label, tipId);
    if (row.sliderId != 0) {
        slider = new TrackBar(Qt::Horizontal, this);
        setup(slider, row.sliderId);
        slider->SetRange(row.sliderMin, row.sliderMax);
        slider->SetPageSize(row.pageSize);
        slider->SetLineSize(row.lineSize);
        slider->SetTicFreq(row.ticStep);
        // The scroll code and position go to the listener unchanged; with no listener, the scroll
        // is ignored.
        slider->SetScrollHandler([this](int code, int position) {
            if (listener != nullptr)
                listener->SliderScrolled(*this, code, position);
        });
    }
    if (row.spinId != 0) {
        spin = new SpinButton(this);
        setup(spin, row.spinId);
        spin->UpButton()->setAccessibleName(caption);
        spin->DownButton()->setAccessibleName(caption);
        if (row.spinRange)
            spin->SetRange(row.spinRange->lower, row.spinRange->upper);
        spin->SetBuddy(edit);
        spin->SetDeltaPosHandler([this](int position, int& delta) { return OnSpinDelta(position, delta); });
        spin->SetPositionHandler([this](int) {
            if (listener != nullptr)
                listener->EditChanged(*this);
        });
    }
    // textEdited fires only for the user's typing, not for setText, so ShowEditValue never
    // notifies the listener.
    connect(edit, &QLineEdit::textEdited, this, [this] {
        if (listener != nullptr)
            listener->EditChanged(*this);
    });
    edit->SetLeaveHandler([this] { OnEditLeft(); });

    // The widest texts the edit is to show: the bounds of its range.
    const ValueRange bounds = row.editRange ? *row.editRange
                                            : ValueRange{RowPositionToValue(row, row.sliderMin),
                                                         RowPositionToValue(row, row.sliderMax)};
    // Int bounds are shown as whole numbers and Float bounds with two decimals, so 0 and 100
    // become "0.00" and "100.00".
    if (row.type == ValueType::Int)
        edit->SetSampleTexts({QString::number(qint64(bounds.min)), QString::number(qint64(bounds.max))});
    else
        edit->SetSampleTexts({QString::number(bounds.min, 'f', 2), QString::number(bounds.max, 'f', 2)});

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    auto* valueBox = new QHBoxLayout;
    valueBox->setSpacing(0);
    valueBox->addWidget(edit);
    if (spin != nullptr)
        valueBox->addWidget(spin);
    layout->addWidget(label, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addLayout(valueBox, 0, 1);
    // Stretching the label's column keeps the value box at its natural width on the right. The
    // slider, when present, spans both columns underneath.
    layout->setColumnStretch(0, 1);
    if (slider != nullptr)
        layout->addWidget(slider, 1, 0, 1, 2);
}

QString ControlUnit::FormatValue(double value) const
{
    // The value is clamped to the int range before conversion, since converting an out-of-range
    // double to int is undefined. For example, 3e10 becomes 2147483647, and 2.7 truncates to 2.
    if (row.type == ValueType::Int)
        return QString::fromStdString(FormatIntText(int(std::clamp(value, double(std::numeric_limits<int>::min()),
                                                                   double(std::numeric_limits<int>::max())))));
    return QString::fromStdString(FormatFloatText(float(value)));
}

void ControlUnit::ShowValue(double value)
{
    ShowEditValue(value);
    if (slider != nullptr)
        slider->SetPos(ValueToPosition(value));
}

void ControlUnit::ShowEditValue(double value)
{
    const QString text = FormatValue(value);
    // Skipping identical text avoids resetting the edit's cursor and undo history.
    if (edit->text() != text)
        edit->setText(text);
}

std::optional<double> ControlUnit::EditValue() const
{
    // Returns nullopt when the text does not parse for the row's type; no range check is made
    // here.
    const std::string text = edit->text().toStdString();
    if (row.type == ValueType::Int) {
        if (const std::optional<int> v = ParseIntText(text))
            return double(*v);
        return std::nullopt;
    }
    if (const std::optional<float> v = ParseFloatText(text))
        return double(*v);
    return std::nullopt;
}

double ControlUnit::SliderValue() const
{
    // A unit without a slider reports 0.0.
    return slider != nullptr ? PositionToValue(slider->value()) : 0.0;
}

bool ControlUnit::TypedValueReady() const
{
    std::optional<EditBounds> bounds;
    // The row's edit range bounds the check only when the row has one.
    if (row.editRange)
        bounds = EditBounds{row.editRange->min, row.editRange->max};
    return velmo::TypedValueReady(edit->text().toStdString(),
                                  row.type == ValueType::Int ? EditNumber::Int : EditNumber::Float, bounds);
}

void ControlUnit::OnEditLeft()
{
    // The refused edit takes the focus back from the control the user went
    // to; that one's own leave (or a second refused edit's) is no leave.
    static bool checking = false;
    // An entry that is already ready leaves with no exchange and no listener call.
    if (checking || TypedValueReady())
        return;
    checking = true;
    // Done's destructor clears the flag on every way out of the method, including the early return
    // below.
    struct Done {
        ~Done() { checking = false; }
    } done;
    // The exchange shows the message and gives the edit the focus back with
    // its text selected; the record keeps its value.
    const bool taken = RunDataExchange(this, true, [this](CDataExchange& dx) {
        if (row.type == ValueType::Int) {
            int value = 0;
            ExchangeValue(dx, value);
        } else {
            float value = 0;
            ExchangeValue(dx, value);
        }
    });
    // For a refused entry, the listener is not told.
    if (!taken)
        return;
    // A number the exchange takes but the countdown waits for ("1."): it is
    // finished now, shown as it will be kept, and counts down.
    if (const std::optional<double> value = EditValue())
        ShowEditValue(*value);
    if (listener != nullptr)
        listener->EditChanged(*this);
}

void ControlUnit::ExchangeValue(CDataExchange& dx, int& value) const
{
    DDX_Text(dx, row.id, value);
    // The bounds are cast to int, which truncates them: an edit range of 0.5 to 9.5 checks 0 to 9.
    if (row.editRange)
        DDV_MinMaxInt(dx, value, int(row.editRange->min), int(row.editRange->max));
}

void ControlUnit::ExchangeValue(CDataExchange& dx, float& value) const
{
    DDX_Text(dx, row.id, value);
    if (row.editRange)
        DDV_MinMaxFloat(dx, value, float(row.editRange->min), float(row.editRange->max));
}

// The listener gets the first chance at the step, and a true from it ends the handling. With the
// Control rule, false leaves the step to the spin button itself.
bool ControlUnit::OnSpinDelta(int position, int& delta)
{
    if (listener != nullptr && listener->SpinDeltaPos(*this, position, delta))
        return true;
    if (row.spinStep == SpinStepRule::Control)
        return false;
    // An own step: the spin's position stays; the value in the edit moves.
    const int d = delta;
    // Setting delta to 0 keeps the spin's own position still.
    delta = 0;
    const std::optional<double> value = EditValue();
    if (!value)
        return true; // the next exchange reports the entry
    // The row's spinStep picks how the current number is stepped by the original delta; the result
    // is shown and then reported to the listener.
    const float stepped = row.spinStep == SpinStepRule::Exponent ? ExponentSpinValue(float(*value), d)
                                                                 : SensitizeSpinValue(float(*value), d);
    ShowEditValue(stepped);
    if (listener != nullptr)
        listener->EditChanged(*this);
    return true;
}

} // namespace velmo
