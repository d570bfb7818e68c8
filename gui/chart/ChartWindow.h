#pragma once

#include "SavedHistory.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

class ChartPane;
class DayBarsItem;
class QCategoryAxis;
class QChart;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QScrollBar;
class QToolButton;
class QValueAxis;

// Something a data check found on a day (a gap, a price jump, ...), marked on the chart.
struct DayWarning {
    QDate date;
    QString text;
};

// A window with the daily bars of one saved file: candlesticks or OHLC bars (an Adj Close
// file as a line), the volume below, a range of days to zoom and pan, the values of the
// day under the pointer, and markers on days with warnings.
//
// Mouse: the wheel zooms around the pointer, a drag moves the range, a double click shows
// every day. Keys: + and - zoom, Left and Right move by a tenth of the range, Page Up and
// Page Down by the whole range, Home and End go to the first and last days, 0 shows every
// day, Ctrl+W closes.
class ChartWindow : public QWidget {
    Q_OBJECT
public:
    enum class BarStyle { Candlesticks, OhlcBars };

    // At first the last year of days is in view (all of them when there are fewer).
    static constexpr int FirstViewDays = 260;
    // Zoomed in, at least this many days stay in view.
    static constexpr int MinViewDays = 10;

    explicit ChartWindow(SavedHistory history, QWidget* parent = nullptr);
    ~ChartWindow() override;

    const SavedHistory& history() const { return m_history; }

    BarStyle barStyle() const { return m_style; }
    void setBarStyle(BarStyle style);

    // Marks each warning's day; a date between two days of the file (a missing day)
    // goes to the next day there is, one outside the file to its first or last day. The
    // text shows when the pointer is on the day or its marker. Replaces earlier ones.
    void setWarnings(const QList<DayWarning>& warnings);
    // The days that carry a marker, and what their markers say.
    QMap<int, QStringList> warningsByDay() const { return m_warnings; }

    // The range of days in view, as indexes into history().days().
    int firstVisibleDay() const { return m_first; }
    int visibleDayCount() const { return m_count; }
    int lastVisibleDay() const { return m_first + m_count - 1; }
    // Puts count days from first in view, kept within the file and the zoom limits.
    void showDays(int first, int count);
    void zoomIn();
    void zoomOut();
    void showAll();
    void panBy(int days);
    // Zooms by factor (above 1 shows fewer days) keeping day position x where it is.
    void zoomAround(double x, double factor);

    // What the value line says now, and what it says for a day.
    QString hoverText() const;
    QString textForDay(int index) const;

    QChart* priceChart() const { return m_priceChart; }
    QChart* volumeChart() const { return m_volumeChart; }
    ChartPane* pricePane() const { return m_pricePane; }
    ChartPane* volumePane() const { return m_volumePane; }
    // The marker series, for its points and its hover signal.
    QScatterSeries* markerSeries() const { return m_markers; }
    // The Adj Close line; null when the file has bars.
    QLineSeries* closeLine() const { return m_closeLine; }
    // The days as bars (for an Adj Close file only the mark of the day under the
    // pointer) and their volumes.
    DayBarsItem* priceBars() const { return m_priceBars; }
    DayBarsItem* volumeBars() const { return m_volumeBars; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildCharts();
    void buildControls();
    void updateView();
    void updatePriceAxis();
    void updateVolumeAxis();
    void updateDateAxes();
    void updateSeries();
    void updatePlotAreas();
    void hoverAt(double x);
    void hoverMarker(const QPointF& point, bool state);
    void showHint();

    SavedHistory m_history;
    BarStyle m_style = BarStyle::Candlesticks;
    QMap<int, QStringList> m_warnings;
    int m_first = 0;
    int m_count = 0;
    double m_dragRest = 0;

    QChart* m_priceChart = nullptr;
    QChart* m_volumeChart = nullptr;
    QCategoryAxis* m_priceX = nullptr;
    QValueAxis* m_priceY = nullptr;
    QCategoryAxis* m_volumeX = nullptr;
    QValueAxis* m_volumeY = nullptr;
    DayBarsItem* m_priceBars = nullptr;
    DayBarsItem* m_volumeBars = nullptr;
    QLineSeries* m_closeLine = nullptr;
    QScatterSeries* m_markers = nullptr;
    ChartPane* m_pricePane = nullptr;
    ChartPane* m_volumePane = nullptr;
    QScrollBar* m_rangeBar = nullptr;
    QLabel* m_rangeLabel = nullptr;
    QLabel* m_hoverLabel = nullptr;
    QToolButton* m_candlesButton = nullptr;
    QToolButton* m_ohlcButton = nullptr;
};
