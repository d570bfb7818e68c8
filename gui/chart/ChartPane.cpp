/*
 * Turns mouse events over a chart into signals measured in days, leaving it to the receiver to
 * move or zoom the axis. dayAt() gives positions and daysPerPixel() distances, both read from the
 * x axis as it stands at that moment. A left press starts a drag, each move reports the distance
 * since the last one, and the release ends it.
 */
#include "ChartPane.h"

#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>
#include <limits>

ChartPane::ChartPane(QChart* chart, QValueAxis* xAxis, QWidget* parent) : QChartView(chart, parent), m_xAxis(xAxis)
{
    setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing, true);
    // Keys belong to the chart window (zoom and pan), not to the view's scrolling.
    setFocusPolicy(Qt::NoFocus);
    setRubberBand(QChartView::NoRubberBand);
}

double ChartPane::dayAt(const QPoint& viewportPoint) const
{
    const QPointF point = chart()->mapFromScene(mapToScene(viewportPoint));
    const QRectF plot = chart()->plotArea();
    if (!plot.contains(point) || plot.width() <= 0)
        return std::numeric_limits<double>::quiet_NaN();
    // The pixel's share of the plot width is applied to the axis range: with a plot from 8 to 608
    // and an axis from 99.5 to 159.5, x = 308 gives 129.5.
    return m_xAxis->min() + (point.x() - plot.left()) / plot.width() * (m_xAxis->max() - m_xAxis->min());
}

double ChartPane::daysPerPixel() const
{
    const double width = chart()->plotArea().width();
    return width > 0 ? (m_xAxis->max() - m_xAxis->min()) / width : 0;
}

void ChartPane::mouseMoveEvent(QMouseEvent* event)
{
    const double x = event->position().x();
    if (m_dragging) {
        emit dragged((x - m_lastDragX) * daysPerPixel());
        m_lastDragX = x;
    }
    // Read after dragged(), so if a receiver has moved the axis by then, the new range counts
    // here.
    const double day = dayAt(event->position().toPoint());
    if (std::isnan(day))
        emit left();
    else
        emit hovered(day);
    // The scene sends the markers their hover events from here.
    QChartView::mouseMoveEvent(event);
}

void ChartPane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_lastDragX = event->position().x();
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    QGraphicsView::mousePressEvent(event);
}

void ChartPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        viewport()->unsetCursor();
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void ChartPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked();
    event->accept();
}

void ChartPane::wheelEvent(QWheelEvent* event)
{
    const double day = dayAt(event->position().toPoint());
    const int delta = event->angleDelta().y();
    // Outside the plot the turn counts for the middle of the axis; a purely sideways turn sends
    // nothing.
    if (delta != 0)
        emit wheelTurned(std::isnan(day) ? (m_xAxis->min() + m_xAxis->max()) / 2 : day, delta);
    event->accept();
}

void ChartPane::leaveEvent(QEvent* event)
{
    emit left();
    QChartView::leaveEvent(event);
}

void ChartPane::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    emit resized();
}
