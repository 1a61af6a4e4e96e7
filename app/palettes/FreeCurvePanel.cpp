/*
 * Builds the free-curve palette: a plot of the four channel curves and their points, a channel
 * chooser, a linear check, a readout of the position under the pointer, and a list of the current
 * channel's points with delete and reset-all buttons. The plot only forwards mouse events. The
 * panel turns them into FreeCurveEditor calls, which change the document's edit state, and each
 * call that reports a change arms the countdown through Edited. Reload pulls channel, linear state
 * and point lines back from the editor. During it signals are blocked and the reloading flag is
 * set, so the list's own notifications do not write the selection back.
 */
#include "app/palettes/FreeCurvePanel.h"

#include "app/palettes/ControlUnit.h"
#include "document/VelmoDoc.h"
#include "platform/gui/AutoCheckBox.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/QtMenus.h"
#include "res/ResourceIds.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo {

namespace {

// Indexed by the same channel number as the combo's entries and editor.Channel().
const QColor kChannelColors[4] = {QColor(255, 255, 255), QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

// The point list: five lines of its current font high, as wide as a point.
class ApexListWidget final : public QListWidget {
public:
    explicit ApexListWidget(QWidget* parent) : QListWidget(parent)
    {
        // The fixed vertical policy keeps the list at its hinted height of five lines.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm = fontMetrics();
        // Example: with a 16-pixel line spacing and a frame width of 1, frame is 6 and the height
        // is 80 + 6 = 86. The width fits "000/000" plus 32 pixels and the frame.
        const int frame = 2 * frameWidth() + 4;
        return {fm.horizontalAdvance(QStringLiteral("000/000")) + 32 + frame, fm.lineSpacing() * 5 + frame};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

CCurvePlot::CCurvePlot(CFreeCurvePanel& owner) : QWidget(&owner), panel(owner)
{
    // Tracking makes moves without a pressed button reach PlotMoved, which updates the readout and
    // the hover cursor.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

std::optional<CurvePosition> CCurvePlot::PositionAt(QPoint p) const
{
    // The point is made relative to PlotRect. The panel treats an empty result as a point outside
    // the plot.
    const QRect r = PlotRect();
    return PlotPosition(p.x() - r.left(), p.y() - r.top(), r.width(), r.height());
}

void CCurvePlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // A switched-off curve leaves the plot blank.
    if (!panel.FeatureOn())
        return;
    painter.fillRect(rect(), QColor(128, 128, 128));
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    // k runs 0, 64, 128 and 192, so the lines mark quarters. With h = 200 the horizontal lines
    // fall at y 0, 50, 100 and 150.
    for (int k = 0; k < 256; k += 64) {
        painter.drawLine(0, k * h / 256, w, k * h / 256);
        painter.drawLine(k * w / 256, 0, k * w / 256, h);
    }
    const FreeCurveEditor& editor = panel.Editor();
    const int current = editor.Channel();
    // Each curve is sampled at j/256 for j from 0 to 255, clamped to 0..1, and flipped so that 1
    // is the top. The polyline starts at the bottom-left corner (0, h), so its first segment rises
    // to the first sample.
    auto drawCurve = [&](int c) {
        QPolygon line;
        line << QPoint(0, h);
        for (int j = 0; j < 256; ++j) {
            const double v = std::clamp(editor.Curve(c, j / 256.0), 0.0, 1.0);
            line << QPoint(j * w / 256, h - int(h * v));
        }
        painter.setPen(QPen(kChannelColors[c], 1));
        painter.drawPolyline(line);
    };
    // The current channel is drawn last, so it lies over the others.
    for (int c = 0; c < 4; ++c)
        if (c != current)
            drawCurve(c);
    drawCurve(current);

    const QRect r = PlotRect();
    const auto& xs = editor.Xs();
    const auto& ys = editor.Ys();
    // Points are 3x3 squares centred on their position inside PlotRect. The selected point is
    // yellow and the rest are red.
    for (size_t i = 0; i < xs.size(); ++i) {
        const QColor colour = int(i) == editor.Selection() ? QColor(255, 255, 0) : QColor(255, 0, 0);
        painter.fillRect(r.left() + int(r.width() * xs[i]) - 1, r.top() + r.height() - int(r.height() * ys[i]) - 1, 3,
                         3, colour);
    }
}

void CCurvePlot::mouseMoveEvent(QMouseEvent* event)
{
    // Every move is forwarded, pressed or not, so dragging and hover share PlotMoved.
    panel.PlotMoved(event->position().toPoint());
}

void CCurvePlot::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts or ends an edit.
    if (event->button() == Qt::LeftButton)
        panel.PlotPressed(event->position().toPoint());
}

void CCurvePlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        panel.PlotReleased(event->position().toPoint());
}

CFreeCurvePanel::CFreeCurvePanel(CVelmoDoc& document, unsigned dialogId, QWidget* parent)
    : CFeaturePanel(FeatureKind::FreeCurve, document, dialogId, parent), editor(document.Edit())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The header's check switches the feature, and its buttons show the tone-curve file menu.
    layout->addWidget(MakeHeader(ID_FREECURVE_ENABLE, ID_POPUP_TONE_CURVE_MENU));

    plot = new CCurvePlot(*this);
    Setup(plot, IDC_CURVE_PLOT);
    plot->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(plot, 1);

    auto* row = new QHBoxLayout;
    channelCombo = static_cast<QComboBox*>(Make(IDC_CURVE_CHANNEL, this));
    // The order of these four entries must match the editor's channel numbers, because Reload
    // selects the entry by editor.Channel().
    for (const unsigned channel :
         {IDS_CURVE_CHANNEL_RGB, IDS_CURVE_CHANNEL_RED, IDS_CURVE_CHANNEL_GREEN, IDS_CURVE_CHANNEL_BLUE})
        channelCombo->addItem(StringText(channel));
    connect(channelCombo, &QComboBox::activated, this, [this](int index) { OnChannelChosen(index); });
    row->addWidget(channelCombo);
    linearCheck = static_cast<AutoCheckBox*>(Make(IDC_CURVE_LINEAR, this));
    connect(linearCheck, &QCheckBox::clicked, this, [this] { OnLinearClicked(); });
    row->addWidget(linearCheck);
    readout = new QLineEdit(this);
    readout->setReadOnly(true);
    Setup(readout, IDC_CURVE_READOUT);
    row->addWidget(readout, 1);
    layout->addLayout(row);

    auto* bottom = new QHBoxLayout;
    apexList = new ApexListWidget(this);
    Setup(apexList, IDC_CURVE_APEX_LIST);
    // Row changes that Reload causes are ignored, so a list being rebuilt cannot overwrite the
    // editor's selection.
    connect(apexList, &QListWidget::currentRowChanged, this, [this](int r) {
        if (reloading)
            return;
        editor.SetSelection(r);
        ShowSelection();
    });
    bottom->addWidget(apexList, 1);
    auto* buttons = new QVBoxLayout;
    deleteButton = static_cast<QPushButton*>(Make(ID_DELETE_APEX, this));
    connect(deleteButton, &QPushButton::clicked, this, [this] { OnDelete(); });
    buttons->addWidget(deleteButton);
    resetAllButton = static_cast<QPushButton*>(Make(ID_RESET_ALL_CHANNELS, this));
    connect(resetAllButton, &QPushButton::clicked, this, [this] { ResetAllChannels(); });
    buttons->addWidget(resetAllButton);
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);
    // "&Del" only for a point between the ends, while the curve is on.
    OnUpdate(ID_DELETE_APEX, [this](CCmdUI& ui) { ui.Enable(DeleteAllowed()); });

    // The first Reload fills the combo, the check and the list from the editor's current state.
    Reload();
}

void CFreeCurvePanel::Reload()
{
    // The flag and the blockers together keep the list's and the combo's signals from feeding back
    // into the editor during the refill.
    reloading = true;
    {
        const QSignalBlocker blockCombo(channelCombo);
        channelCombo->setCurrentIndex(editor.Channel());
        linearCheck->SetState(editor.Linear() ? BST_CHECKED : BST_UNCHECKED);
        const QSignalBlocker blockList(apexList);
        const std::vector<std::string> lines = editor.ApexLines();
        // The list is rebuilt only when the number of points changed. Otherwise the texts are
        // replaced in place and the rows stay.
        if (apexList->count() != int(lines.size())) {
            apexList->clear();
            for (const std::string& line : lines)
                apexList->addItem(QString::fromStdString(line));
        } else {
            for (size_t i = 0; i < lines.size(); ++i)
                apexList->item(int(i))->setText(QString::fromStdString(lines[i]));
        }
        // A point removed by the other host may take the selection with it.
        editor.SetSelection(editor.Selection());
    }
    reloading = false;
    // Runs after the flag is cleared and the blockers are gone, so the list, the buttons and the
    // plot show the final selection.
    ShowSelection();
}

void CFreeCurvePanel::ShowSelection()
{
    {
        const QSignalBlocker block(apexList);
        // A selection below zero also clears the list's highlighted row, which setCurrentRow alone
        // may leave.
        apexList->setCurrentRow(editor.Selection());
        if (editor.Selection() < 0)
            apexList->clearSelection();
    }
    deleteButton->setEnabled(DeleteAllowed());
    // Resetting every channel is for a curve in use (as its menu command).
    resetAllButton->setEnabled(FeatureOn());
    // The plot repaints so the selected point's colour follows.
    plot->update();
}

void CFreeCurvePanel::ShowReadout(const std::optional<CurvePosition>& p)
{
    // Outside the plot the readout keeps its last text.
    if (p)
        readout->setText(QString::fromStdString(CurveReadout(*p)));
}

void CFreeCurvePanel::Edited()
{
    // Arm starts the countdown, or calls the page's hook after SetPageHooks.
    Arm();
}

void CFreeCurvePanel::PlotMoved(QPoint point)
{
    const std::optional<CurvePosition> p = plot->PositionAt(point);
    ShowReadout(p);
    // With the feature off, or outside the plot, only the readout changes and the cursor goes back
    // to the default.
    if (!FeatureOn() || !p) {
        plot->unsetCursor();
        return;
    }
    // While dragging, each move drags the point, and only a move the editor reports as a change
    // arms.
    if (editor.Dragging()) {
        plot->setCursor(Qt::SizeAllCursor);
        if (editor.DragTo(*p))
            Edited();
        ShowSelection();
        return;
    }
    // Without a drag, the editor's hover result picks the cursor: move over a point, cross where a
    // point can be added, default elsewhere.
    switch (editor.Hover(*p)) {
    case FreeCurveEditor::Cursor::Move: plot->setCursor(Qt::SizeAllCursor); break;
    case FreeCurveEditor::Cursor::Add: plot->setCursor(Qt::CrossCursor); break;
    case FreeCurveEditor::Cursor::Arrow: plot->unsetCursor(); break;
    }
    ShowSelection();
}

void CFreeCurvePanel::PlotPressed(QPoint point)
{
    const std::optional<CurvePosition> p = plot->PositionAt(point);
    ShowReadout(p);
    if (!FeatureOn() || !p)
        return;
    // The point set is compared before and after Press. A press that only selects a point leaves
    // it equal and does not arm.
    const FreeCurvePoints before = Doc().Edit().FreeCurvePointSet();
    editor.Press(*p);
    if (!(before == Doc().Edit().FreeCurvePointSet()))
        Edited();
    ShowSelection();
}

void CFreeCurvePanel::PlotReleased(QPoint)
{
    // Release is called on every left release, wherever it happens and whether the feature is on
    // or not.
    editor.Release();
}

void CFreeCurvePanel::OnChannelChosen(int index)
{
    // Choosing a channel only shows it; a development still waiting for
    // the countdown keeps waiting.
    editor.SetChannel(index);
    // The list and the check are reloaded because they show the chosen channel's points and state.
    Reload();
}

void CFreeCurvePanel::OnDelete()
{
    // Deletion arms only when the editor reports that a point was removed.
    if (editor.DeleteSelected())
        Edited();
    ShowSelection();
}

void CFreeCurvePanel::OnLinearClicked()
{
    editor.SetLinear(linearCheck->State() == BST_CHECKED);
    Edited();
}

void CFreeCurvePanel::ResetFeature()
{
    // Only the current channel is reset, and it is developed at once, bypassing the countdown.
    editor.ResetChannel(editor.Channel());
    ApplyNow();
}

void CFreeCurvePanel::ResetAllChannels()
{
    editor.ResetAll();
    // Reload refreshes the list and the check for the reset curve before ApplyNow develops it.
    Reload();
    ApplyNow();
    // The button is cleared as the default again after its click.
    resetAllButton->setDefault(false);
}

} // namespace velmo
