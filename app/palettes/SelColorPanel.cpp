/*
 * Builds the selective-colours feature panel and the colour strips it draws. CSelColorPanel drives
 * a SelColorEditor: the range combo box and clicks on the map strip choose a range, and the slider
 * and edit units set that range's columns. Reload copies the editor's range and values back into
 * the controls and redraws every strip from the document's edit state. CColorStrip paints the
 * cells handed to SetCells and passes left clicks to its handler.
 */
#include "app/palettes/SelColorPanel.h"

#include "app/palettes/ControlUnit.h"
#include "document/VelmoDoc.h"
#include "platform/gui/ControlIds.h"
#include "params/ParamFields.h"
#include "res/ResourceIds.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmo {

namespace {

constexpr unsigned kStripIds[] = {IDC_SELCOLOR_HUE_BEFORE, IDC_SELCOLOR_HUE_AFTER, IDC_SELCOLOR_GREY_BEFORE,
                                  IDC_SELCOLOR_GREY_AFTER, IDC_SELCOLOR_MAP};

} // namespace

CColorStrip::CColorStrip(int cellColumns, int cellRows, QWidget* parent)
    : QWidget(parent), columns(cellColumns), rows(cellRows)
{
    // Only a multi-row strip stretches vertically; single-row strips keep their height.
    setSizePolicy(QSizePolicy::Expanding, rows > 1 ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

void CColorStrip::SetCells(std::vector<StripColor> newCells)
{
    cells = std::move(newCells);
    update();
}

QSize CColorStrip::sizeHint() const
{
    const int line = fontMetrics().height();
    if (rows > 1)
        return {240, 120};
    // Single-row strips are one text line high; a one-column strip, such as the swatch, is two
    // lines wide.
    return {columns == 1 ? line * 2 : 240, line};
}

QSize CColorStrip::minimumSizeHint() const
{
    const int line = fontMetrics().height();
    return {columns == 1 ? line : 60, rows > 1 ? 60 : line};
}

void CColorStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, palette().color(QPalette::Window));
    if (cells.size() == size_t(columns) * size_t(rows)) {
        // Cell sizes are fractional and truncated per cell: 250 pixels over 4 columns gives 62.5
        // each, so the cells start at 0, 62, 125 and 187.
        const double w = double(r.width()) / columns;
        const double h = double(r.height()) / rows;
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                const StripColor& c = cells[size_t(j) * size_t(columns) + size_t(i)];
                painter.fillRect(int(i * w), int(j * h), int(w + 1), int(h + 1), QColor(c.r, c.g, c.b));
            }
        }
    }
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void CColorStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && clickHandler)
        clickHandler(event->position().toPoint());
}

CSelColorPanel::CSelColorPanel(CVelmoDoc& document, unsigned dialogId, QWidget* parent)
    : CFeaturePanel(FeatureKind::SelectiveColors, document, dialogId, parent), editor(document.Edit())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(MakeHeader(ID_SELCOLOR_ENABLE, ID_POPUP_SELCOLOR_MENU));

    auto* rangeRow = new QHBoxLayout;
    swatch = new CColorStrip(1, 1, this);
    Setup(swatch, IDC_SELCOLOR_SWATCH);
    rangeRow->addWidget(swatch);
    rangeCombo = static_cast<QComboBox*>(Make(IDC_SELCOLOR_RANGE, this));
    for (const std::string& name : ColorRangeNames())
        rangeCombo->addItem(QString::fromStdString(name));
    // activated reports only choices made by the user, so Reload setting the index does not come
    // back through ChooseRange.
    connect(rangeCombo, &QComboBox::activated, this, [this](int index) { ChooseRange(index); });
    rangeRow->addWidget(rangeCombo, 1);
    layout->addLayout(rangeRow);

    for (int column = 0; column < SelectiveColorTable::kColumns; ++column) {
        // Units are stored in column order, so a unit's index in units is its column, which
        // ColumnOf relies on.
        auto* unit = MakeUnit(*ControlRowFor(ControlData::SelectiveColor, column), this, this);
        units[size_t(column)] = unit;
        layout->addWidget(unit);
    }

    auto* strips2 = new QVBoxLayout;
    strips2->setSpacing(2);
    for (size_t i = 0; i < strips.size(); ++i) {
        // Only the map is a kStripCells by kStripCells grid that takes the spare height; the other
        // four are single rows.
        const bool map = kStripIds[i] == IDC_SELCOLOR_MAP;
        strips[i] = new CColorStrip(kStripCells, map ? kStripCells : 1, this);
        Setup(strips[i], kStripIds[i]);
        strips2->addWidget(strips[i], map ? 1 : 0);
    }
    Strip(IDC_SELCOLOR_MAP)->SetClickHandler([this](QPoint p) {
        const CColorStrip* map = Strip(IDC_SELCOLOR_MAP);
        // A click that maps to no range gives no value and changes nothing.
        if (const std::optional<int> r = PickColorRange(p.x(), p.y(), map->width(), map->height()))
            ChooseRange(*r);
    });
    layout->addLayout(strips2, 1);
    // The first Reload runs only after every control and strip exists.
    Reload();
}

CColorStrip* CSelColorPanel::Strip(unsigned id) const
{
    for (size_t i = 0; i < strips.size(); ++i)
        if (kStripIds[i] == id)
            return strips[i];
    // An id not in kStripIds gives nullptr.
    return nullptr;
}

void CSelColorPanel::ChooseRange(int r)
{
    editor.SetRange(r);
    Reload();
}

void CSelColorPanel::Reload()
{
    {
        // Signals are blocked while the editor's range is pushed into the list, so the change is
        // not reported back to the panel.
        const QSignalBlocker block(rangeCombo);
        rangeCombo->setCurrentIndex(editor.Range());
    }
    for (size_t i = 0; i < units.size(); ++i)
        ShowUnitValue(*units[i], editor.Value(SelectiveColorTable::Column(i)));
    DrawStrips();
}

void CSelColorPanel::DrawStrips()
{
    // With the feature off, the swatch and every strip get an empty cell list, which draws them
    // blank.
    if (!FeatureOn()) {
        swatch->SetCells({});
        for (CColorStrip* s : strips)
            s->SetCells({});
        return;
    }
    const EditState& state = Doc().Edit();
    const HueModel model = state.Hue();
    const int green = state.Params().iEnhGreen;
    const SelectiveColorTable& table = state.SelectiveColors();
    // The "after" strips use the selective-colour table, the green enhancement value and the hue
    // model from the current edit state.
    swatch->SetCells({RangeSwatchColor(editor.Range(), model)});
    Strip(IDC_SELCOLOR_HUE_BEFORE)->SetCells(HueRamp(model));
    Strip(IDC_SELCOLOR_HUE_AFTER)->SetCells(HueRampAfter(table, green, model));
    Strip(IDC_SELCOLOR_GREY_BEFORE)->SetCells(GreyRamp(model));
    Strip(IDC_SELCOLOR_GREY_AFTER)->SetCells(GreyRampAfter(table, green, model));
    Strip(IDC_SELCOLOR_MAP)->SetCells(ColorMapAfter(table, green, model));
}

SelectiveColorTable::Column CSelColorPanel::ColumnOf(const ControlUnit& unit) const
{
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i] == &unit)
            return SelectiveColorTable::Column(i);
    // kColumns serves as "not found" for a unit not in units, and both handlers return early on
    // it.
    return SelectiveColorTable::kColumns;
}

void CSelColorPanel::SliderScrolled(ControlUnit& unit, int code, int position)
{
    const SelectiveColorTable::Column c = ColumnOf(unit);
    if (c == SelectiveColorTable::kColumns)
        return;
    editor.SetValue(c, position);
    AfterSlider(code);
}

void CSelColorPanel::EditChanged(ControlUnit& unit)
{
    const SelectiveColorTable::Column c = ColumnOf(unit);
    if (c == SelectiveColorTable::kColumns)
        return;
    // Text that does not parse leaves the value unchanged, but AfterTyping still runs.
    if (const std::optional<int> v = UnitEditValue(unit))
        editor.SetValue(c, *v);
    AfterTyping();
}

void CSelColorPanel::ResetFeature()
{
    editor.Reset();
    // A reset is applied at once rather than through the countdown.
    ApplyNow();
}

} // namespace velmo
