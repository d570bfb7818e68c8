#pragma once

#include <QChartView>

class QValueAxis;

// A chart view that tells the pointer in days: where it hovers, how far it drags, where
// the wheel turns. x is the day's index in the history (fractions between days).
class ChartPane : public QChartView {
    Q_OBJECT
public:
    ChartPane(QChart* chart, QValueAxis* xAxis, QWidget* parent = nullptr);

    // The day position of a point of the viewport; NaN outside the plot area.
    double dayAt(const QPoint& viewportPoint) const;

signals:
    void hovered(double x);
    void left();
    // Dragged by this many days (positive: the pointer moved right).
    void dragged(double days);
    // Eighths of a degree, positive away from the user, at day position x.
    void wheelTurned(double x, int delta);
    void doubleClicked();
    // The chart has taken the view's new size.
    void resized();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double daysPerPixel() const;

    QValueAxis* m_xAxis;
    bool m_dragging = false;
    double m_lastDragX = 0;
};
