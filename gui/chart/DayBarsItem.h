#pragma once

#include "SavedHistory.h"

#include <QGraphicsItem>

class QChart;
class QValueAxis;

// The days of a history drawn into a chart's plot area: candlesticks, OHLC bars or
// volume bars. Qt Charts has no OHLC bars, and its candlestick and bar series make an
// item per day, which sixty years of days make slow; this paints only the days in view,
// at x = the day's index, against the chart's two value axes.
class DayBarsItem : public QGraphicsItem {
public:
    // MarkOnly draws no days, only the line through the day under the pointer.
    enum class Kind { Candlesticks, OhlcBars, Volume, MarkOnly };

    DayBarsItem(QChart* chart, QValueAxis* xAxis, QValueAxis* yAxis, const SavedHistory& history, Kind kind);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    // Values are divided by this before they are drawn (volumes in millions, ...).
    void setValueUnit(double unit);
    // A thin line through the day under the pointer; -1 for none.
    void setMarkedDay(int index);
    int markedDay() const { return m_markedDay; }
    // The days drawn in the last paint, first and last; -1 when none.
    int firstPainted() const { return m_firstPainted; }
    int lastPainted() const { return m_lastPainted; }

    // Follows the plot area when the chart is resized.
    void plotAreaChanged();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    static QColor risingColor();
    static QColor fallingColor();
    static QColor denseColor();

private:
    bool rises(int index) const;

    QChart* m_chart;
    QValueAxis* m_xAxis;
    QValueAxis* m_yAxis;
    const SavedHistory& m_history;
    Kind m_kind;
    double m_unit = 1;
    int m_markedDay = -1;
    int m_firstPainted = -1;
    int m_lastPainted = -1;
    QRectF m_rect;
};
