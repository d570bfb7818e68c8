/*
 * Shows a saved history as a price chart above a volume chart, both over the same range of days.
 * The view is held in m_first and m_count: zooming, panning and the scroll bar end in showDays(),
 * which clamps both and lets updateView() refresh axes, series, date labels and scroll bar. Day i
 * stands at x = i and takes the room from i - 0.5 to i + 0.5, so a view reaches from m_first - 0.5
 * to m_first + m_count - 0.5. Plot areas have to be set before date labels are chosen, since their
 * width decides how many fit.
 */
#include "ChartWindow.h"

#include "ChartPane.h"
#include "DateTicks.h"
#include "DayBarsItem.h"

#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double ZoomStep = 1.5;
// About this many pixels per date label under the chart.
constexpr int PixelsPerDateLabel = 90;
const QColor markerColor(0xef, 0x8a, 0x00);

// 1, 2 or 5 times a power of ten: about span / ticks.
double niceStep(double span, int ticks)
{
    if (!(span > 0))
        return 1;
    const double raw = span / ticks;
    // Rounds up to the next step in the row 1, 2, 5, 10. A span of 10 with 6 ticks gives raw 1.67
    // and a step of 2, a span of 22.8 gives 3.8 and a step of 5, so there are rather fewer ticks
    // than asked for.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    return (fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10) * magnitude;
}

// Decimals that tell ticks of this step apart.
int decimalsForStep(double step)
{
    // 0.05 needs 2 decimals (1.30 rounded up) and 20 needs none, as the negative result is
    // clamped. The 1e-9 keeps a step such as 0.1 at 1 decimal should its logarithm come out a hair
    // beyond 1.
    return std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
}

struct VolumeUnit {
    double unit;
    const char* labelFormat;
};

// Volume labels as 20M, 1.5B: a rotated title does not fit beside a low pane.
VolumeUnit volumeUnitFor(double largest)
{
    // The caller divides by unit and the format adds the letter: 20,000,000 becomes 20 with %gM.
    // Thousands are shortened only from 10,000 on, so 9,500 stays as it is.
    if (largest >= 1e9)
        return {1e9, "%gB"};
    if (largest >= 1e6)
        return {1e6, "%gM"};
    if (largest >= 1e4)
        return {1e3, "%gK"};
    return {1, "%g"};
}

QChart* newChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    return chart;
}

// A label that ends its text with "..." where the room is too small for it.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

void clearCategories(QCategoryAxis* axis)
{
    // categoriesLabels() returns a list of its own, so removing from the axis does not disturb the
    // loop.
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
}

} // namespace

ChartWindow::ChartWindow(SavedHistory history, QWidget* parent)
    : QWidget(parent, Qt::Window), m_history(std::move(history))
{
    setObjectName(QStringLiteral("ChartWindow"));
    setWindowTitle(tr("%1 - Chart").arg(m_history.fileName()));
    setFocusPolicy(Qt::StrongFocus);
    // The order matters: buildControls() lays out the panes that buildCharts() made, and
    // updateView() fills controls that have to exist by then.
    buildCharts();
    buildControls();
    const int days = int(m_history.days().size());
    m_count = std::min(days, FirstViewDays);
    m_first = days - m_count;
    resize(960, 640);
    updatePlotAreas();
    updateView();
    showHint();
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::buildCharts()
{
    m_priceChart = newChart();
    m_priceX = new QCategoryAxis;
    m_priceX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_priceX->setLabelsVisible(false);
    m_priceY = new QValueAxis;
    // Ticks stand at multiples of the interval counted from 0, so the labels are round numbers and
    // keep their values while the range moves.
    m_priceY->setTickType(QValueAxis::TicksDynamic);
    m_priceY->setTickAnchor(0);
    m_priceChart->addAxis(m_priceX, Qt::AlignBottom);
    m_priceChart->addAxis(m_priceY, Qt::AlignRight);
    // An Adj Close file is a line; its item only marks the day under the pointer.
    m_priceBars = new DayBarsItem(m_priceChart, m_priceX, m_priceY, m_history,
                                  m_history.hasBars() ? DayBarsItem::Kind::Candlesticks : DayBarsItem::Kind::MarkOnly);
    if (!m_history.hasBars()) {
        m_closeLine = new QLineSeries;
        m_closeLine->setName(m_history.closeName());
        m_closeLine->setPen(QPen(QColor(0x1f, 0x4e, 0x9c), 1.5));
        m_priceChart->addSeries(m_closeLine);
        m_closeLine->attachAxis(m_priceX);
        m_closeLine->attachAxis(m_priceY);
    }
    m_markers = new QScatterSeries;
    m_markers->setName(tr("Warnings"));
    m_markers->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    m_markers->setMarkerSize(12);
    m_markers->setColor(markerColor);
    m_markers->setBorderColor(markerColor.darker(140));
    m_priceChart->addSeries(m_markers);
    m_markers->attachAxis(m_priceX);
    m_markers->attachAxis(m_priceY);
    connect(m_markers, &QScatterSeries::hovered, this, &ChartWindow::hoverMarker);

    m_volumeChart = newChart();
    m_volumeX = new QCategoryAxis;
    m_volumeX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_volumeY = new QValueAxis;
    m_volumeY->setTickType(QValueAxis::TicksDynamic);
    m_volumeY->setTickAnchor(0);
    m_volumeChart->addAxis(m_volumeX, Qt::AlignBottom);
    m_volumeChart->addAxis(m_volumeY, Qt::AlignRight);
    m_volumeBars = new DayBarsItem(m_volumeChart, m_volumeX, m_volumeY, m_history, DayBarsItem::Kind::Volume);

    m_pricePane = new ChartPane(m_priceChart, m_priceX, this);
    m_pricePane->setObjectName(QStringLiteral("pricePane"));
    m_volumePane = new ChartPane(m_volumeChart, m_volumeX, this);
    m_volumePane->setObjectName(QStringLiteral("volumePane"));
    for (ChartPane* pane : {m_pricePane, m_volumePane}) {
        connect(pane, &ChartPane::hovered, this, &ChartWindow::hoverAt);
        connect(pane, &ChartPane::left, this, &ChartWindow::showHint);
        // One notch of a common wheel is a delta of 120 and zooms by 1.5; -120 gives 1 / 1.5, and
        // finer wheels get the matching fraction of a step.
        connect(pane, &ChartPane::wheelTurned, this,
                [this](double x, int delta) { zoomAround(x, std::pow(ZoomStep, delta / 120.0)); });
        connect(pane, &ChartPane::dragged, this, [this](double days) {
            // Whole days only; the rest waits for the next move.
            m_dragRest += days;
            // Two moves of 0.6 day: the first gives whole 0 and keeps 0.6, the second makes 1.2,
            // pans by one day and keeps 0.2. Truncation goes towards zero, so drags to either side
            // behave alike.
            const int whole = int(std::trunc(m_dragRest));
            if (whole != 0) {
                m_dragRest -= whole;
                panBy(-whole);
            }
        });
        connect(pane, &ChartPane::doubleClicked, this, &ChartWindow::showAll);
        connect(pane, &ChartPane::resized, this, [this] {
            updatePlotAreas();
            updateDateAxes();
        });
    }
}

void ChartWindow::buildControls()
{
    auto* title = new ElidedLabel(this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setTextFormat(Qt::PlainText);
    title->setText(m_history.companyName().isEmpty()
                       ? m_history.ticker()
                       : m_history.ticker() + QStringLiteral("  ") + m_history.companyName());
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // A long company name is cut rather than holding the window wide; it stays whole here.
    title->setToolTip(title->text());
    // Ignored lets the layout shrink the title below its text; the minimum set next still keeps
    // room for the ticker.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setMinimumWidth(title->fontMetrics().horizontalAdvance(m_history.ticker()) + 8);

    const auto button = [this](const QString& name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        // Keys must keep reaching the window's keyPressEvent(), so the buttons do not take the
        // focus on a click.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_candlesButton = button(QStringLiteral("btnCandlesticks"), tr("Candlesticks"),
                             tr("Each day as a candlestick: hollow when it closed above its open"));
    m_ohlcButton = button(QStringLiteral("btnOhlcBars"), tr("OHLC bars"),
                          tr("Each day as a bar: open to the left, close to the right"));
    for (QToolButton* b : {m_candlesButton, m_ohlcButton}) {
        b->setCheckable(true);
        b->setVisible(m_history.hasBars());
    }
    m_candlesButton->setChecked(true);
    auto* styles = new QButtonGroup(this);
    styles->addButton(m_candlesButton);
    styles->addButton(m_ohlcButton);
    connect(m_candlesButton, &QToolButton::clicked, this, [this] { setBarStyle(BarStyle::Candlesticks); });
    connect(m_ohlcButton, &QToolButton::clicked, this, [this] { setBarStyle(BarStyle::OhlcBars); });

    QToolButton* zoomInButton =
        button(QStringLiteral("btnZoomIn"), tr("Zoom in"), tr("Fewer days (+, or the mouse wheel)"));
    QToolButton* zoomOutButton =
        button(QStringLiteral("btnZoomOut"), tr("Zoom out"), tr("More days (-, or the mouse wheel)"));
    QToolButton* allButton =
        button(QStringLiteral("btnAllDays"), tr("All days"), tr("Every day of the file (0, or a double click)"));
    connect(zoomInButton, &QToolButton::clicked, this, &ChartWindow::zoomIn);
    connect(zoomOutButton, &QToolButton::clicked, this, &ChartWindow::zoomOut);
    connect(allButton, &QToolButton::clicked, this, &ChartWindow::showAll);

    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setObjectName(QStringLiteral("rangeLabel"));

    m_rangeBar = new QScrollBar(Qt::Horizontal, this);
    m_rangeBar->setObjectName(QStringLiteral("rangeBar"));
    m_rangeBar->setFocusPolicy(Qt::NoFocus);
    connect(m_rangeBar, &QScrollBar::valueChanged, this, [this](int value) { showDays(value, m_count); });

    m_hoverLabel = new QLabel(this);
    m_hoverLabel->setObjectName(QStringLiteral("hoverLabel"));
    m_hoverLabel->setTextFormat(Qt::PlainText);

    auto* top = new QHBoxLayout;
    top->addWidget(title, 1);
    top->addSpacing(12);
    top->addWidget(m_candlesButton);
    top->addWidget(m_ohlcButton);
    top->addSpacing(12);
    top->addWidget(zoomInButton);
    top->addWidget(zoomOutButton);
    top->addWidget(allButton);
    top->addSpacing(12);
    top->addWidget(m_rangeLabel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pricePane, 3);
    layout->addWidget(m_volumePane, 1);
    layout->addWidget(m_rangeBar);
    layout->addWidget(m_hoverLabel);
}

void ChartWindow::setBarStyle(BarStyle style)
{
    m_style = style;
    // A file without bars keeps its line: the style is stored, but the item stays MarkOnly. The
    // setChecked() below does not send clicked, so the buttons' handlers are not run again.
    if (m_history.hasBars())
        m_priceBars->setKind(style == BarStyle::Candlesticks ? DayBarsItem::Kind::Candlesticks
                                                             : DayBarsItem::Kind::OhlcBars);
    (style == BarStyle::Candlesticks ? m_candlesButton : m_ohlcButton)->setChecked(true);
}

void ChartWindow::setWarnings(const QList<DayWarning>& warnings)
{
    m_warnings.clear();
    const QList<HistoryDay>& days = m_history.days();
    if (!days.isEmpty()) {
        for (const DayWarning& warning : warnings) {
            // The cap puts a result past the end onto the last day. Several warnings can share one
            // day, so each index holds a list in the order given.
            const int index = std::min(m_history.lowerBound(warning.date), int(days.size()) - 1);
            // A day the file does not have says which day it is about.
            m_warnings[index].append(days[index].date == warning.date
                                         ? warning.text
                                         : m_history.formatDate(warning.date) + QStringLiteral(": ") + warning.text);
        }
    }
    updateSeries();
}

void ChartWindow::showDays(int first, int count)
{
    const int days = int(m_history.days().size());
    // The count is clamped first because the limit for the start depends on it: with 100 days,
    // first = 95 and a count that comes out as 20, the view starts at 80. A file shorter than
    // MinViewDays lowers the limit to its own length, and an empty one ends with 0 for both.
    m_count = std::clamp(count, std::min(MinViewDays, days), days);
    m_first = std::clamp(first, 0, days - m_count);
    updateView();
}

void ChartWindow::zoomIn()
{
    // The middle of the view: for m_first = 100 and m_count = 60 it is 129.5, halfway between the
    // edges 99.5 and 159.5.
    zoomAround(m_first - 0.5 + m_count / 2.0, ZoomStep);
}

void ChartWindow::zoomOut()
{
    zoomAround(m_first - 0.5 + m_count / 2.0, 1 / ZoomStep);
}

void ChartWindow::showAll()
{
    showDays(0, int(m_history.days().size()));
}

void ChartWindow::panBy(int days)
{
    showDays(m_first + days, m_count);
}

void ChartWindow::zoomAround(double x, double factor)
{
    if (m_count == 0 || !(factor > 0))
        return;
    const double xMin = m_first - 0.5;
    // The share of the view left of x is kept, so the day under the pointer stays about where it
    // is. In a long file with m_first = 100, m_count = 60, x = 130 and factor 1.5, share is 0.508,
    // count 40, and first is 130 - 20.33 + 0.5, rounded to 110.
    const double share = std::clamp((x - xMin) / m_count, 0.0, 1.0);
    // With 10 days and a factor of 1.04 this rounds back to 10, and the next step makes it 9.
    int count = int(std::lround(m_count / factor));
    // A small turn of the wheel still moves by a day.
    if (count == m_count && factor != 1)
        count += factor > 1 ? -1 : 1;
    const int days = int(m_history.days().size());
    // Clamped before first is worked out; otherwise a zoom at the limit would place the start for
    // a count that showDays() then changes, and the view would drift.
    count = std::clamp(count, std::min(MinViewDays, days), days);
    const int first = int(std::lround(x - share * count + 0.5));
    showDays(first, count);
}

void ChartWindow::updateView()
{
    if (m_count == 0)
        return;
    const double xMin = m_first - 0.5;
    const double xMax = m_first + m_count - 0.5;
    m_priceX->setRange(xMin, xMax);
    m_volumeX->setRange(xMin, xMax);
    // The price range comes before the series, because the markers are placed relative to the top
    // of the price axis.
    updatePriceAxis();
    updateVolumeAxis();
    updateSeries();
    updateDateAxes();

    // setRange() can push the old value to a new limit and report it, and the bar's handler would
    // then call showDays() with that value in the middle of this update.
    const QSignalBlocker blocker(m_rangeBar);
    // The bar's value is the first day in view, and its end is the last start that still fills the
    // view: 1000 days with 60 in view give 0 to 940.
    m_rangeBar->setRange(0, int(m_history.days().size()) - m_count);
    m_rangeBar->setPageStep(m_count);
    m_rangeBar->setSingleStep(std::max(1, m_count / 10));
    m_rangeBar->setValue(m_first);

    const QList<HistoryDay>& days = m_history.days();
    m_rangeLabel->setText(
        tr("%1 to %2: %3 of %4 days")
            .arg(m_history.formatDate(days[m_first].date), m_history.formatDate(days[lastVisibleDay()].date))
            .arg(m_count)
            .arg(days.size()));
    m_priceBars->update();
    m_volumeBars->update();
}

void ChartWindow::updatePriceAxis()
{
    const QList<HistoryDay>& days = m_history.days();
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (int i = m_first; i <= lastVisibleDay(); ++i) {
        low = std::min(low, m_history.hasBars() ? days[i].low : days[i].close);
        high = std::max(high, m_history.hasBars() ? days[i].high : days[i].close);
    }
    // With a low of 100 and a high of 120, pad is 1 and the axis runs from 99 to 121.8. When the
    // prices in view are all equal, the pad is 1 percent of the price but at least 0.01, so the
    // range does not shrink to nothing.
    const double span = high - low;
    const double pad = span > 0 ? span * 0.05 : std::max(std::fabs(high) * 0.01, 0.01);
    // Room above the highest day for the warning markers.
    m_priceY->setRange(low - pad, high + pad + span * 0.04);
    const double step = niceStep(m_priceY->max() - m_priceY->min(), 6);
    m_priceY->setTickInterval(step);
    m_priceY->setLabelFormat(QStringLiteral("%.%1f").arg(decimalsForStep(step)));
}

void ChartWindow::updateVolumeAxis()
{
    const QList<HistoryDay>& days = m_history.days();
    double largest = 0;
    for (int i = m_first; i <= lastVisibleDay(); ++i)
        largest = std::max(largest, days[i].volume);
    // A largest volume of 25,000,000 gives the unit 1e6, an axis to 27 and a step of 10, so the
    // labels are 0M, 10M and 20M. Days without volume get an axis from 0 to 1.
    const VolumeUnit unit = volumeUnitFor(largest);
    m_volumeY->setLabelFormat(QLatin1String(unit.labelFormat));
    m_volumeY->setRange(0, largest > 0 ? largest / unit.unit * 1.08 : 1);
    m_volumeY->setTickInterval(niceStep(m_volumeY->max(), 3));
    // The axis counts in units while the history holds plain volumes, so the bars need the same
    // divisor.
    m_volumeBars->setValueUnit(unit.unit);
}

void ChartWindow::updateSeries()
{
    if (m_count == 0)
        return;
    const QList<HistoryDay>& days = m_history.days();
    // Only the days in view, and one beyond each edge so the line leaves the plot.
    if (m_closeLine) {
        QList<QPointF> points;
        const int from = std::max(0, m_first - 1);
        const int to = std::min(int(days.size()) - 1, lastVisibleDay() + 1);
        points.reserve(to - from + 1);
        for (int i = from; i <= to; ++i)
            points.append(QPointF(i, days[i].close));
        m_closeLine->replace(points);
    }
    // 2.5 percent below the top, inside the extra room updatePriceAxis() leaves: on an axis from
    // 99 to 121.8 that is 121.23, above a high of 120.
    const double markerY = m_priceY->max() - (m_priceY->max() - m_priceY->min()) * 0.025;
    QList<QPointF> markers;
    for (auto it = m_warnings.lowerBound(m_first); it != m_warnings.end() && it.key() <= lastVisibleDay(); ++it)
        markers.append(QPointF(it.key(), markerY));
    m_markers->replace(markers);
}

void ChartWindow::updateDateAxes()
{
    if (m_count == 0)
        return;
    // 900 pixels of plot allow 10 labels; a very narrow plot still asks for one.
    const int maxTicks = std::max(1, int(m_volumeChart->plotArea().width()) / PixelsPerDateLabel);
    const QList<DateTick> ticks = dateTicks(m_history, m_first, lastVisibleDay(), maxTicks);
    for (QCategoryAxis* axis : {m_priceX, m_volumeX}) {
        // Old labels have to go first: a category axis refuses a label it already has, or an end
        // value not beyond the last one's.
        clearCategories(axis);
        axis->setStartValue(axis->min());
        for (const DateTick& tick : ticks)
            axis->append(tick.label, tick.index);
    }
}

// The two charts' plot areas are set, not laid out by the charts, so that the days
// stand above their volumes whatever width each chart's labels take.
void ChartWindow::updatePlotAreas()
{
    double largest = 0;
    for (const HistoryDay& day : m_history.days())
        largest = std::max({largest, std::fabs(day.high), std::fabs(day.close)});
    const QFontMetrics labels(m_priceY->labelsFont());
    // The widest label either chart is expected to need: the largest price with a minus sign and a
    // spare decimal, or a volume of the form 0000.0M. It is taken over the whole file, not the
    // view, so panning does not shift the plot.
    const int labelWidth =
        std::max(labels.horizontalAdvance(QString::number(-largest, 'f', m_history.priceDecimals() + 1)),
                 labels.horizontalAdvance(QStringLiteral("0000.0M")));
    const qreal left = 8;
    const qreal right = labelWidth + 16;

    // Half a label above the plot, or the axis leaves out a label at its top.
    const qreal top = labels.height() / 2 + 2;

    const QSizeF price = m_priceChart->size();
    m_priceChart->setPlotArea(QRectF(left, top, std::max<qreal>(10, price.width() - left - right),
                                     std::max<qreal>(10, price.height() - top - 4)));
    const QSizeF volume = m_volumeChart->size();
    const qreal dateHeight = QFontMetrics(m_volumeX->labelsFont()).height() + 12;
    m_volumeChart->setPlotArea(QRectF(left, top, std::max<qreal>(10, volume.width() - left - right),
                                      std::max<qreal>(10, volume.height() - top - dateHeight)));
    m_priceBars->plotAreaChanged();
    m_volumeBars->plotAreaChanged();
}

QString ChartWindow::hoverText() const
{
    return m_hoverLabel->text();
}

QString ChartWindow::textForDay(int index) const
{
    const QList<HistoryDay>& days = m_history.days();
    if (index < 0 || index >= days.size())
        return {};
    const HistoryDay& day = days[index];
    QString text = m_history.formatDate(day.date);
    if (m_history.hasBars())
        text += tr("   Open %1   High %2   Low %3   Close %4")
                    .arg(m_history.formatPrice(day.open), m_history.formatPrice(day.high),
                         m_history.formatPrice(day.low), m_history.formatPrice(day.close));
    else
        text += QStringLiteral("   %1 %2").arg(m_history.closeName(), m_history.formatPrice(day.close));
    text += tr("   Volume %1").arg(SavedHistory::formatVolume(day.volume));
    const auto warnings = m_warnings.constFind(index);
    if (warnings != m_warnings.cend())
        text += QStringLiteral("   \u26a0 ") + warnings->join(QStringLiteral("; "));
    return text;
}

void ChartWindow::hoverAt(double x)
{
    if (m_count == 0)
        return;
    // The edges of the view can round outwards: at x = 159.5 lround() gives 160 while the last day
    // in view is 159, and -0.5 gives -1. The clamp brings both back.
    const int index = std::clamp(int(std::lround(x)), m_first, lastVisibleDay());
    m_hoverLabel->setText(textForDay(index));
    m_priceBars->setMarkedDay(index);
    m_volumeBars->setMarkedDay(index);
}

void ChartWindow::hoverMarker(const QPointF& point, bool state)
{
    if (!state) {
        QToolTip::hideText();
        return;
    }
    // A marker's x is the day's index as set in updateSeries(), so it leads back to the entry in
    // m_warnings.
    const int index = int(std::lround(point.x()));
    hoverAt(index);
    QToolTip::showText(QCursor::pos(), m_warnings.value(index).join(u'\n'), m_pricePane);
}

void ChartWindow::showHint()
{
    m_hoverLabel->setText(tr("Point at a day for its values. Wheel or + and - to zoom, "
                             "drag or the arrow keys to move, 0 for all days."));
    m_priceBars->setMarkedDay(-1);
    m_volumeBars->setMarkedDay(-1);
}

// Keys get here because the panes, buttons and scroll bar refuse the focus and the window accepts
// it.
void ChartWindow::keyPressEvent(QKeyEvent* event)
{
    // Not Esc: held during a download, Esc stops the run whichever window has it.
    if (event->matches(QKeySequence::Close)) {
        close();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        break;
    case Qt::Key_Minus:
        zoomOut();
        break;
    case Qt::Key_0:
        showAll();
        break;
    case Qt::Key_Left:
        // A tenth of the view, like the scroll bar's single step: 6 of 60 days, and still one day
        // when fewer than 10 are in view.
        panBy(-std::max(1, m_count / 10));
        break;
    case Qt::Key_Right:
        panBy(std::max(1, m_count / 10));
        break;
    case Qt::Key_PageUp:
        panBy(-m_count);
        break;
    case Qt::Key_PageDown:
        panBy(m_count);
        break;
    case Qt::Key_Home:
        showDays(0, m_count);
        break;
    case Qt::Key_End:
        showDays(int(m_history.days().size()) - m_count, m_count);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
