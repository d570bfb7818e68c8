/*
 * Paints a history straight from its list of days, mapping day indexes and values to pixels
 * through the current ranges of the two axes. The setters store a value and ask for a repaint;
 * paint reads the axes and the plot area afresh each time. How much of a day is drawn depends on
 * its width in pixels: full bodies and ticks when wide, one line when narrow, one neutral colour
 * when days overlap. The history is held by reference and must outlive the item.
 */
#include "DayBarsItem.h"

#include <QChart>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

// The chart becomes the parent item, so it owns this one and deletes it.
DayBarsItem::DayBarsItem(QChart* chart, QValueAxis* xAxis, QValueAxis* yAxis, const SavedHistory& history, Kind kind)
    : QGraphicsItem(chart), m_chart(chart), m_xAxis(xAxis), m_yAxis(yAxis), m_history(history), m_kind(kind),
      m_rect(chart->plotArea())
{
    // Above the grid (2) and the axes (3), below the chart's own series (4: the Adj Close
    // line, the markers).
    setZValue(3.5);
}

void DayBarsItem::setKind(Kind kind)
{
    m_kind = kind;
    update();
}

void DayBarsItem::setValueUnit(double unit)
{
    // Paint divides by the unit, so zero or a negative value falls back to 1.
    m_unit = unit > 0 ? unit : 1;
    update();
}

void DayBarsItem::setMarkedDay(int index)
{
    // Pointer moves within one day end here without a repaint.
    if (m_markedDay == index)
        return;
    m_markedDay = index;
    update();
}

void DayBarsItem::plotAreaChanged()
{
    // Has to come before m_rect changes: the scene must learn of the new bounds while boundingRect
    // still returns the old ones.
    prepareGeometryChange();
    m_rect = m_chart->plotArea();
    update();
}

QRectF DayBarsItem::boundingRect() const
{
    return m_rect;
}

QColor DayBarsItem::risingColor()
{
    return QColor(0x1e, 0x88, 0x4b);
}

QColor DayBarsItem::fallingColor()
{
    return QColor(0xc6, 0x28, 0x28);
}

QColor DayBarsItem::denseColor()
{
    return QColor(0x45, 0x5a, 0x64);
}

// A day rises when it closes at or above its open; in the Adj Close form, at or above
// the day before.
bool DayBarsItem::rises(int index) const
{
    const QList<HistoryDay>& days = m_history.days();
    if (m_history.hasBars())
        return days[index].close >= days[index].open;
    // The first day has nothing to compare with and counts as rising.
    return index == 0 || days[index].close >= days[index - 1].close;
}

void DayBarsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Reset before the early returns, so a paint that draws no days reports -1 for both.
    m_firstPainted = m_lastPainted = -1;
    const QList<HistoryDay>& days = m_history.days();
    const QRectF plot = m_chart->plotArea();
    const double xMin = m_xAxis->min(), xMax = m_xAxis->max();
    const double yMin = m_yAxis->min(), yMax = m_yAxis->max();
    // An empty axis range would make the scale below divide by zero.
    if (days.isEmpty() || plot.isEmpty() || xMax <= xMin || yMax <= yMin)
        return;
    const double dayWidth = plot.width() / (xMax - xMin);
    const auto px = [&](double x) { return plot.left() + (x - xMin) * dayWidth; };
    // The unit applies to the value but not to the axis: with a unit of 1,000,000 a volume of
    // 5,000,000 is drawn at 5. Pixel y grows downwards, hence the subtraction from the bottom.
    const auto py = [&](double y) { return plot.bottom() - (y / m_unit - yMin) / (yMax - yMin) * plot.height(); };

    // Rounded outwards so that days cut by an edge are drawn in part: a range of 99.5 to 359.5
    // paints days 99 to 360, and the clip below trims what sticks out.
    const int first = std::max(0, int(std::floor(xMin)));
    const int last = std::min(int(days.size()) - 1, int(std::ceil(xMax)));
    if (first > last)
        return;
    m_firstPainted = first;
    m_lastPainted = last;

    painter->save();
    painter->setClipRect(plot);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // A body or tick half as wide as a day is; below two pixels a day is its line alone.
    const double half = std::clamp(dayWidth * 0.35, 0.0, 12.0);
    const bool wide = dayWidth >= 3;
    // Days narrower than a pixel or so overlap: their colours would only be noise.
    const bool dense = dayWidth < 1.5;

    for (int i = first; i <= last && m_kind != Kind::MarkOnly; ++i) {
        const HistoryDay& day = days[i];
        const QColor color = dense ? denseColor() : rises(i) ? risingColor() : fallingColor();
        const double x = px(i);
        painter->setPen(QPen(color, 1));
        switch (m_kind) {
        case Kind::Volume: {
            // At least one pixel wide, so volumes stay visible when days are very narrow.
            const QRectF bar(QPointF(x - std::max(half, 0.5), py(day.volume)), QPointF(x + std::max(half, 0.5), py(0)));
            painter->fillRect(bar, dense ? color : QColor(color.red(), color.green(), color.blue(), 150));
            break;
        }
        case Kind::Candlesticks: {
            painter->drawLine(QPointF(x, py(day.high)), QPointF(x, py(day.low)));
            if (!wide)
                break;
            QRectF body(QPointF(x - half, py(std::max(day.open, day.close))),
                        QPointF(x + half, py(std::min(day.open, day.close))));
            // A day that closes at its open would have a body without height; one pixel keeps it
            // visible.
            if (body.height() < 1)
                body.setHeight(1);
            // Rising days hollow, falling days filled, as charting programs draw them.
            painter->fillRect(body, rises(i) ? QColor(Qt::white) : color);
            painter->drawRect(body);
            break;
        }
        case Kind::OhlcBars:
            painter->drawLine(QPointF(x, py(day.high)), QPointF(x, py(day.low)));
            if (!wide)
                break;
            painter->drawLine(QPointF(x - half, py(day.open)), QPointF(x, py(day.open)));
            painter->drawLine(QPointF(x, py(day.close)), QPointF(x + half, py(day.close)));
            break;
        case Kind::MarkOnly:
            break;
        }
    }
    // Drawn after the days so that the line lies on top of them. A marked day of -1 fails the
    // first test, as first is at least 0.
    if (m_markedDay >= first && m_markedDay <= last) {
        painter->setPen(QPen(QColor(0x60, 0x60, 0x60), 1, Qt::DotLine));
        painter->drawLine(QPointF(px(m_markedDay), plot.top()), QPointF(px(m_markedDay), plot.bottom()));
    }
    painter->restore();
}
