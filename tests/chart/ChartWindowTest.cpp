#include "ChartWindow.h"

#include "ChartPane.h"
#include "DayBarsItem.h"
#include "FormDriver.h" // readable QString values in failures
#include "RegionalLocale.h"
#include "Sandbox.h"

#include <QApplication>
#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QValueAxis>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int Days = 400;

// Weekdays from Monday 7 January 2013, prices rising a little every day, each day
// alternately up and down; volumes 1000, 2000, ...
QDate dayDate(int index)
{
    return QDate(2013, 1, 7).addDays(index / 5 * 7 + index % 5);
}

QByteArray quoteFile(bool adjClose)
{
    QByteArray text = adjClose ? "Date,AdjClose,Volume\r\n" : "Date,Open,High,Low,Close,Volume\r\n";
    // Newest first, as the service sends them.
    for (int i = Days - 1; i >= 0; --i) {
        const double open = 100 + i * 0.1;
        const double close = open + (i % 2 ? 0.5 : -0.5);
        QByteArray line = dayDate(i).toString(QStringLiteral("M/d/yyyy")).toLatin1();
        if (adjClose)
            line += ',' + QByteArray::number(close, 'f', 2);
        else
            line += ',' + QByteArray::number(open, 'f', 2) + ',' +
                    QByteArray::number(std::max(open, close) + 1, 'f', 2) + ',' +
                    QByteArray::number(std::min(open, close) - 1, 'f', 2) + ',' + QByteArray::number(close, 'f', 2);
        text += line + ',' + QByteArray::number((i + 1) * 1000) + "\r\n";
    }
    return text;
}

QValueAxis* xAxisOf(QChart* chart)
{
    return qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).constFirst());
}

QValueAxis* yAxisOf(QChart* chart)
{
    return qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).constFirst());
}

// The viewport point of a day at a height of the plot area (0 bottom, 1 top).
QPoint pointOf(ChartPane* pane, double day, double height = 0.5)
{
    QChart* chart = pane->chart();
    const QRectF plot = chart->plotArea();
    const QValueAxis* x = xAxisOf(chart);
    const QPointF inChart(plot.left() + (day - x->min()) / (x->max() - x->min()) * plot.width(),
                          plot.bottom() - height * plot.height());
    return pane->mapFromScene(chart->mapToScene(inChart));
}

void sendWheel(ChartPane* pane, const QPoint& at, int delta)
{
    QWheelEvent wheel(at, pane->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane->viewport(), &wheel);
}

class ChartWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<ChartWindow> open(bool adjClose = false)
    {
        const QString path = m_sandbox.root() + QStringLiteral("/IBM.csv");
        writeBytes(path, quoteFile(adjClose));
        SavedHistory history;
        EXPECT_TRUE(history.read(path, regionalSettingsOf(QLocale(QLocale::English, QLocale::UnitedStates))))
            << history.errorMessage().toStdString();
        auto window = std::make_unique<ChartWindow>(std::move(history));
        window->resize(960, 640);
        window->show();
        QApplication::processEvents();
        return window;
    }

    // The range in view, as the window and both charts' axes have it.
    static void expectRange(const ChartWindow& window, int first, int count)
    {
        EXPECT_EQ(window.firstVisibleDay(), first);
        EXPECT_EQ(window.visibleDayCount(), count);
        for (QChart* chart : {window.priceChart(), window.volumeChart()}) {
            EXPECT_DOUBLE_EQ(xAxisOf(chart)->min(), first - 0.5);
            EXPECT_DOUBLE_EQ(xAxisOf(chart)->max(), first + count - 0.5);
        }
        const QScrollBar* bar = window.findChild<QScrollBar*>(QStringLiteral("rangeBar"));
        EXPECT_EQ(bar->value(), first);
        EXPECT_EQ(bar->maximum(), Days - count);
        EXPECT_EQ(bar->pageStep(), count);
    }

    Sandbox m_sandbox;
};

} // namespace

TEST_F(ChartWindowTest, OpensOnTheLastYearOfBarsWithTheVolumesBelow)
{
    const auto window = open();
    // Bars are painted by the window's own items; the chart's one series holds the markers.
    EXPECT_EQ(window->priceChart()->series().size(), 1);
    EXPECT_EQ(window->priceChart()->series().constFirst(), window->markerSeries());
    EXPECT_EQ(window->closeLine(), nullptr);
    ASSERT_NE(window->priceBars(), nullptr);
    EXPECT_EQ(window->priceBars()->kind(), DayBarsItem::Kind::Candlesticks);
    EXPECT_EQ(window->volumeBars()->kind(), DayBarsItem::Kind::Volume);
    EXPECT_TRUE(window->volumeChart()->series().isEmpty());
    expectRange(*window, Days - ChartWindow::FirstViewDays, ChartWindow::FirstViewDays);

    // The price axis spans the days in view, not the whole file; the volume axis their
    // largest volume (in thousands: 400,000 is the largest).
    const QList<HistoryDay>& days = window->history().days();
    EXPECT_LT(yAxisOf(window->priceChart())->min(), days[140].low);
    EXPECT_GT(yAxisOf(window->priceChart())->min(), days[100].low);
    EXPECT_GT(yAxisOf(window->priceChart())->max(), days[399].high);
    EXPECT_EQ(yAxisOf(window->volumeChart())->labelFormat(), QStringLiteral("%gK"));
    EXPECT_GE(yAxisOf(window->volumeChart())->max(), 400);
    EXPECT_LT(yAxisOf(window->volumeChart())->max(), 450);

    // Days stand above their volumes.
    EXPECT_EQ(window->priceChart()->plotArea().left(), window->volumeChart()->plotArea().left());
    EXPECT_EQ(window->priceChart()->plotArea().right(), window->volumeChart()->plotArea().right());

    // Only the days in view are painted.
    window->grab();
    EXPECT_EQ(window->priceBars()->firstPainted(), 139);
    EXPECT_EQ(window->priceBars()->lastPainted(), 399);
    EXPECT_EQ(window->volumeBars()->lastPainted(), 399);
}

TEST_F(ChartWindowTest, ButtonsKeysWheelDragAndTheRangeBarZoomAndPan)
{
    const auto window = open();
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnZoomIn")), Qt::LeftButton);
    // 260 days / 1.5, about the same middle.
    expectRange(*window, 184, 173);

    QTest::keyClick(window.get(), Qt::Key_Left);
    expectRange(*window, 167, 173);
    QTest::keyClick(window.get(), Qt::Key_PageUp); // stops at the first day
    expectRange(*window, 0, 173);
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    expectRange(*window, 173, 173);
    QTest::keyClick(window.get(), Qt::Key_PageDown); // stops at the last day
    expectRange(*window, 227, 173);
    QTest::keyClick(window.get(), Qt::Key_Home);
    expectRange(*window, 0, 173);
    QTest::keyClick(window.get(), Qt::Key_Minus);
    expectRange(*window, 0, 260);
    QTest::keyClick(window.get(), Qt::Key_0);
    expectRange(*window, 0, Days);
    QTest::keyClick(window.get(), Qt::Key_Minus); // all days already
    expectRange(*window, 0, Days);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(window.get(), Qt::Key_Plus);
    EXPECT_EQ(window->visibleDayCount(), ChartWindow::MinViewDays);
    QTest::keyClick(window.get(), Qt::Key_End);
    expectRange(*window, Days - ChartWindow::MinViewDays, ChartWindow::MinViewDays);

    window->findChild<QScrollBar*>(QStringLiteral("rangeBar"))->setValue(100);
    expectRange(*window, 100, ChartWindow::MinViewDays);

    // The wheel zooms around the day under the pointer, which stays under it.
    window->showDays(100, 200);
    ChartPane* pane = window->pricePane();
    const QPoint at = pointOf(pane, 150);
    sendWheel(pane, at, 120);
    EXPECT_EQ(window->visibleDayCount(), 133);
    EXPECT_NEAR(pane->dayAt(at), 150, 0.5);
    sendWheel(window->volumePane(), pointOf(window->volumePane(), 150), -240);
    EXPECT_EQ(window->visibleDayCount(), 299);
    EXPECT_NEAR(pane->dayAt(at), 150, 1);

    // A drag to the right by 20 days shows 20 earlier days.
    window->showDays(100, 200);
    const QPoint from = pointOf(pane, 150), halfway = pointOf(pane, 160), to = pointOf(pane, 170.4);
    QTest::mousePress(pane->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(pane->viewport(), halfway);
    QTest::mouseMove(pane->viewport(), to);
    QTest::mouseRelease(pane->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    expectRange(*window, 80, 200);

    // The price axis follows the days in view.
    const QList<HistoryDay>& days = window->history().days();
    EXPECT_LT(yAxisOf(window->priceChart())->min(), days[80].low);
    EXPECT_GT(yAxisOf(window->priceChart())->max(), days[279].high);
    EXPECT_LT(yAxisOf(window->priceChart())->max(), days[320].high);

    // Esc is left alone (held during a download, it stops the run); Ctrl+W closes.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ChartWindowTest, ThePointerShowsTheValuesOfItsDay)
{
    const auto window = open();
    ChartPane* pane = window->pricePane();
    QTest::mouseMove(pane->viewport(), pointOf(pane, 398.8));
    // Day 399: 18 July 2014, open 139.90, up by 0.50.
    EXPECT_EQ(window->hoverText(),
              QStringLiteral("7/18/2014   Open 139.90   High 141.40   Low 138.90   Close 140.40   Volume 400000"));
    EXPECT_EQ(window->priceBars()->markedDay(), 399);
    EXPECT_EQ(window->volumeBars()->markedDay(), 399);

    QTest::mouseMove(window->volumePane()->viewport(), pointOf(window->volumePane(), 150.3, 0.9));
    EXPECT_EQ(window->hoverText(), window->textForDay(150));
    EXPECT_EQ(window->hoverText(),
              QStringLiteral("8/5/2013   Open 115.00   High 116.00   Low 113.50   Close 114.50   Volume 151000"));

    // Beside the plot area: the hint again, no day marked.
    QTest::mouseMove(pane->viewport(), QPoint(2, 2));
    EXPECT_TRUE(window->hoverText().startsWith(QLatin1String("Point at a day")));
    EXPECT_EQ(window->priceBars()->markedDay(), -1);

    // Offscreen, the pointer goes to the first window at its place: only one is open.
    window->close();
    const auto adjusted = open(true);
    ASSERT_NE(adjusted->closeLine(), nullptr);
    EXPECT_EQ(adjusted->priceChart()->series().size(), 2);
    EXPECT_EQ(adjusted->priceBars()->kind(), DayBarsItem::Kind::MarkOnly);
    // The line holds the days in view and one beyond the left edge.
    EXPECT_EQ(adjusted->closeLine()->count(), ChartWindow::FirstViewDays + 1);
    EXPECT_EQ(adjusted->closeLine()->at(0), QPointF(139, 114.4));
    QTest::mouseMove(adjusted->pricePane()->viewport(), pointOf(adjusted->pricePane(), 399));
    EXPECT_EQ(adjusted->hoverText(), QStringLiteral("7/18/2014   Adj Close 140.40   Volume 400000"));
    EXPECT_EQ(adjusted->priceBars()->markedDay(), 399);
    // Bar styles do not apply to a line.
    adjusted->setBarStyle(ChartWindow::BarStyle::OhlcBars);
    EXPECT_EQ(adjusted->priceBars()->kind(), DayBarsItem::Kind::MarkOnly);
}

TEST_F(ChartWindowTest, WarningsAreMarkedOnTheirDaysAndTellTheirText)
{
    const auto window = open();
    window->setWarnings({
        {dayDate(350), QStringLiteral("a jump of 40%")},
        {dayDate(350), QStringLiteral("volume 0")},
        {dayDate(359).addDays(1), QStringLiteral("missing day")}, // a Saturday: goes to Monday, day 360
        {QDate(2000, 1, 1), QStringLiteral("before the file")},
        {QDate(2030, 1, 1), QStringLiteral("after the file")},
    });
    const QMap<int, QStringList> expected{
        {0, {QStringLiteral("1/1/2000: before the file")}},
        {350, {QStringLiteral("a jump of 40%"), QStringLiteral("volume 0")}},
        {360, {dayDate(359).addDays(1).toString(QStringLiteral("M/d/yyyy")) + QStringLiteral(": missing day")}},
        {399, {QStringLiteral("1/1/2030: after the file")}},
    };
    EXPECT_EQ(window->warningsByDay(), expected);

    // A marker per day in view, near the top of the price pane.
    const QScatterSeries* markers = window->markerSeries();
    ASSERT_EQ(markers->count(), 3);
    EXPECT_EQ(markers->at(0).x(), 350);
    EXPECT_EQ(markers->at(1).x(), 360);
    EXPECT_EQ(markers->at(2).x(), 399);
    const QValueAxis* y = yAxisOf(window->priceChart());
    EXPECT_GT(markers->at(0).y(), y->max() - (y->max() - y->min()) * 0.05);
    EXPECT_LT(markers->at(0).y(), y->max());

    ChartPane* pane = window->pricePane();
    QTest::mouseMove(pane->viewport(), pointOf(pane, 350, 0.2));
    EXPECT_TRUE(window->hoverText().endsWith(QStringLiteral("   \u26a0 a jump of 40%; volume 0")))
        << window->hoverText().toStdString();

    // On the marker itself its text shows as a tooltip.
    const QPointF marker = window->priceChart()->mapToPosition(markers->at(0), window->markerSeries());
    QTest::mouseMove(pane->viewport(), pane->mapFromScene(window->priceChart()->mapToScene(marker)));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("a jump of 40%\nvolume 0"));

    QTest::keyClick(window.get(), Qt::Key_Home);
    ASSERT_EQ(markers->count(), 1);
    EXPECT_EQ(markers->at(0).x(), 0);

    window->setWarnings({});
    EXPECT_TRUE(window->warningsByDay().isEmpty());
    EXPECT_EQ(markers->count(), 0);
}

TEST_F(ChartWindowTest, CandlesticksOrOhlcBars)
{
    const auto window = open();
    auto* ohlc = window->findChild<QToolButton*>(QStringLiteral("btnOhlcBars"));
    auto* candles = window->findChild<QToolButton*>(QStringLiteral("btnCandlesticks"));
    QTest::mouseClick(ohlc, Qt::LeftButton);
    EXPECT_EQ(window->barStyle(), ChartWindow::BarStyle::OhlcBars);
    EXPECT_EQ(window->priceBars()->kind(), DayBarsItem::Kind::OhlcBars);
    EXPECT_FALSE(candles->isChecked());
    QTest::mouseClick(candles, Qt::LeftButton);
    EXPECT_EQ(window->priceBars()->kind(), DayBarsItem::Kind::Candlesticks);
    EXPECT_TRUE(candles->isChecked());

    // An Adj Close file is a line: nothing to choose.
    const auto adjusted = open(true);
    EXPECT_TRUE(adjusted->findChild<QToolButton*>(QStringLiteral("btnOhlcBars"))->isHidden());
    EXPECT_TRUE(adjusted->findChild<QToolButton*>(QStringLiteral("btnCandlesticks"))->isHidden());
}
