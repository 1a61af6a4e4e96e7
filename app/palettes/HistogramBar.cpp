/*
 * Shows the document's histogram in a dock. PaintHistogram draws the chosen source's table as one
 * bar column per switched-on channel. Moving the pointer over the plot writes a level and its
 * count into CLevelCaption. Three radio buttons choose source 0 to 2 and four checks switch
 * channels; both only repaint. The bar subscribes to the document's image events. It repaints when
 * its own source changes, and when the image closes it returns to source 0 and clears the readout.
 */
#include "app/palettes/HistogramBar.h"

#include "document/VelmoDoc.h"
#include "platform/gui/AutoCheckBox.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/DialogText.h"
#include "platform/gui/RadioGroup.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo {

namespace {

// Both arrays follow the channel index c of the table's c * 256 blocks, and the checks are built
// in that order.
constexpr std::array<QRgb, 4> kChannelColours{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
constexpr std::array<unsigned, 4> kChannelIds{IDC_HISTOGRAM_RED, IDC_HISTOGRAM_GREEN, IDC_HISTOGRAM_BLUE,
                                              IDC_HISTOGRAM_LUMINOSITY};

// The plot (static 1701): drawn by the palette, read out under the pointer.
class PlotArea final : public QFrame {
public:
    PlotArea(CHistogramBar* owner, QWidget* parent) : QFrame(parent), bar(owner)
    {
        setObjectName(QStringLiteral("HistogramPlot"));
        setMouseTracking(true);
        // The paint event covers the whole widget with one image, so no background is drawn first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(128, 64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return {260, 120}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The image takes the widget's current size, so the bars are rescaled on each paint.
        QImage image(size(), QImage::Format_RGB32);
        bar->PaintPlot(image);
        QPainter(this).drawImage(0, 0, image);
    }
    void mouseMoveEvent(QMouseEvent* event) override { bar->PlotMoved(event->position().toPoint()); }

private:
    CHistogramBar* bar;
};

} // namespace

void PaintHistogram(QImage& plot, const int32_t* table, const HistogramChannels& channels)
{
    // The fill comes first, so a missing table or no image gives a black plot.
    plot.fill(Qt::black);
    if (table == nullptr || plot.isNull())
        return;
    const int w = plot.width();
    const int h = plot.height();
    QPainter p(&plot);
    for (int d = 0; d < 256; ++d) {
        // Example with w = 512: level 10 spans x0 = 20 to x1 = 21 + 1 = 22, a width of 2.
        const int x0 = d * w / 256;
        const int x1 = w * (d + 1) / 256 + 1; // overlaps the next bar by a pixel
        for (size_t c = 0; c < channels.size(); ++c) {
            if (!channels[c])
                continue;
            // Negative counts count as zero. Counts at or above kHistogramFullCount fill the whole
            // height.
            const int64_t count = std::max<int64_t>(0, table[c * 256 + size_t(d)]);
            const int height = int(std::min<int64_t>(h, int64_t(h) * count / kHistogramFullCount));
            if (height > 0)
                p.fillRect(QRect(x0, h - height, x1 - x0, height), QColor(kChannelColours[c]));
        }
    }
}

std::optional<int> HistogramLevelAt(int x, int width)
{
    // Example: width 512 and x = 256 give level 256 * 255 / 512 = 127. Any x outside 0..width-1
    // gives no level.
    if (width <= 0 || x < 0 || x >= width)
        return std::nullopt;
    return int(int64_t(x) * 255 / width);
}

QString HistogramReadout(int level, int count)
{
    // The string-table format takes the level first and the count second.
    const std::string format = LoadString(IDS_HISTOGRAM_LEVEL_FORMAT);
    return QString::asprintf(format.c_str(), level, count);
}

CLevelCaption::CLevelCaption(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LevelCaption"));
    // The caption starts with the dialog's text for the static and has no swatch.
    text = ControlText(IDD_HISTOGRAM_BAR, IDC_HISTOGRAM_LEVEL);
    SetupControl(this, IDC_HISTOGRAM_LEVEL, PlainCaption(text));
}

void CLevelCaption::SetReadout(const QString& newText, QColor colour)
{
    text = newText;
    swatch = colour;
    update();
}

void CLevelCaption::ClearReadout()
{
    text = ControlText(IDD_HISTOGRAM_BAR, IDC_HISTOGRAM_LEVEL);
    swatch.reset();
    update();
}

void CLevelCaption::SetText(const QString& newText)
{
    text = newText;
    swatch.reset();
    update();
}

// Matches paintEvent: no swatch leaves the text at 0. A swatch puts the text after its square,
// which is the widget's height wide, plus one space.
int CLevelCaption::TextLeft() const
{
    // A gap of a space beside the swatch.
    return swatch ? height() + fontMetrics().horizontalAdvance(QLatin1Char(' ')) : 0;
}

QSize CLevelCaption::sizeHint() const
{
    // Room for the longest readouts, "H:0.00 S:0.00 I:0.00" beside the
    // swatch and the level's, and never less than the palette's usual width.
    const QFontMetrics m = fontMetrics();
    // The height is one line plus 4. The width is the largest of 200 and the three sample
    // readouts' widths.
    const int side = m.height() + 4;
    const int pixel = side + m.horizontalAdvance(QStringLiteral(" H:0.00 S:0.00 I:0.00"));
    const int level = m.horizontalAdvance(QStringLiteral("Level 000 : Count 000000000"));
    const int both = m.horizontalAdvance(QStringLiteral("__ R:000 G:000 B:000 Level 000 : Count"));
    return {std::max({200, pixel, level, both}), side};
}

QSize CLevelCaption::minimumSizeHint() const
{
    // Lets the caption shrink to 64 pixels while keeping a full line's height.
    return {64, fontMetrics().height() + 4};
}

void CLevelCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().windowText().color());
    // One line, as the static shows it (a trailing line break is not drawn).
    QString line = text;
    // Line breaks are removed, so the text is drawn as a single line.
    line.remove(QLatin1Char('\n'));
    if (swatch) {
        // The swatch is a square at the left edge. A readout's leading "__ " placeholder is
        // dropped because the swatch takes its place.
        p.fillRect(QRect(0, 0, height(), height()), *swatch);
        // The swatch stands where the readout keeps room for it.
        if (line.startsWith(QLatin1String("__ ")))
            line.remove(0, 3);
    }
    p.drawText(rect().adjusted(TextLeft(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, line);
}

CHistogramBar::CHistogramBar(unsigned id, const QString& caption, const CVelmoDoc* document, QWidget* parent)
    : CPaletteDock(id, QStringLiteral("HistogramBar"), caption, new QWidget, parent), doc(document)
{
    // The body is the new QWidget passed to CPaletteDock above.
    QWidget* body = widget();
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    plot = new PlotArea(this, body);
    SetupControl(plot, IDC_HISTOGRAM_PLOT, PlainCaption(ControlText(IDD_HISTOGRAM_BAR, IDC_HISTOGRAM_PLOT)));
    layout->addWidget(plot, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    sourceGroup = new RadioGroup(body);
    // The radio ids follow each other from ID_HISTOGRAM_SOURCE_FIRST, and a radio's index in the
    // group is the source number.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(body);
        SetControlCaption(radio, IDD_HISTOGRAM_BAR, ID_HISTOGRAM_SOURCE_FIRST + unsigned(i));
        sourceGroup->Add(radio);
        radios[size_t(i)] = radio;
        row->addWidget(radio);
    }
    sourceGroup->SetCheckedIndex(source);
    connect(sourceGroup, &QButtonGroup::idClicked, this, [this] {
        // std::max turns a missing checked index into source 0.
        source = std::max(0, sourceGroup->CheckedIndex());
        Invalidate();
    });
    row->addSpacing(8);
    for (size_t c = 0; c < checks.size(); ++c) {
        auto* check = new AutoCheckBox(QString(), false, body);
        SetControlCaption(check, IDD_HISTOGRAM_BAR, kChannelIds[c]);
        check->setChecked(channels[c]);
        // c is captured by value, so each check writes its own channel.
        connect(check, &QCheckBox::clicked, this, [this, c](bool on) {
            channels[c] = on;
            Invalidate();
        });
        checks[c] = check;
        row->addWidget(check);
    }
    row->addStretch(1);
    layout->addLayout(row);

    levelCaption = new CLevelCaption(body);
    layout->addWidget(levelCaption);

    // Without a document there is no subscription, and SourceTable's null keeps the plot black.
    if (doc != nullptr)
        subscription = doc->Subscribe([this](DocImageEvent event) { OnImageEvent(event); });
}

CHistogramBar::~CHistogramBar()
{
    // The subscription is reset first, so no image event reaches the bar while it is being
    // destroyed.
    subscription.Reset();
}

void CHistogramBar::OnImageEvent(DocImageEvent event)
{
    // When the image closes, every source is empty.
    if (event == DocImageEvent::Closed) {
        // Every source is empty; the preview's is the one to show next, and
        // no readout of the picture that went stays.
        SetSource(0);
        levelCaption->ClearReadout();
        return;
    }
    // Events for the other sources are ignored, since only the shown source's table is drawn.
    if (HistogramSourceOf(event) == source)
        Invalidate();
}

void CHistogramBar::SetSource(int newSource)
{
    // Out-of-range sources are clamped, for example SetSource(5) shows source 2 and SetSource(-1)
    // shows source 0.
    source = std::clamp(newSource, 0, 2);
    sourceGroup->SetCheckedIndex(source);
    Invalidate();
}

void CHistogramBar::SetChannel(int channel, bool on)
{
    // Channels outside the checks' range are ignored.
    if (channel < 0 || channel >= int(channels.size()))
        return;
    channels[size_t(channel)] = on;
    checks[size_t(channel)]->setChecked(on);
    Invalidate();
}

void CHistogramBar::Invalidate()
{
    if (plot != nullptr)
        plot->update();
}

const int32_t* CHistogramBar::SourceTable() const
{
    if (doc == nullptr || !doc->HasImage())
        return nullptr;
    const std::vector<int32_t>& block = doc->Previews().Histogram();
    // Source s starts at s * kHistogramBins in the previews' block. For source 2 the block must
    // hold at least 3 * kHistogramBins values, or there is no table.
    const size_t start = size_t(source) * CVelmoDoc::kHistogramBins;
    if (block.size() < start + CVelmoDoc::kHistogramBins)
        return nullptr;
    return block.data() + start;
}

void CHistogramBar::PaintPlot(QImage& image) const
{
    PaintHistogram(image, SourceTable(), channels);
}

void CHistogramBar::PlotMoved(QPoint p)
{
    // Outside the plot the readout keeps its text.
    const std::optional<int> level = HistogramLevelAt(p.x(), plot->width());
    if (!level || p.y() < 0 || p.y() >= plot->height())
        return;
    // Nothing to read without an image.
    const int32_t* table = SourceTable();
    if (table == nullptr)
        return;
    // Index 768 + level lies in block c = 3 of PaintHistogram's c * 256 layout. That is the
    // channel of IDC_HISTOGRAM_LUMINOSITY, and its count is read whichever checks are on.
    levelCaption->SetText(HistogramReadout(*level, table[768 + *level]));
}

} // namespace velmo
