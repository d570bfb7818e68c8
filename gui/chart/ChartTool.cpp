// pelmora-chart: opens a saved file in the chart window, for trying the window without
// the main one. --screenshot saves the window as a picture and ends (also offscreen).

#include "ChartWindow.h"
#include "RegionalLocale.h"
#include "Translation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QTimer>

#include <cstdio>

// Options are checked before a window exists, so a wrong call ends with 2 and an unreadable file
// with 1. Otherwise the event loop runs until the window closes or the picture has been taken.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmora-chart"));
    installTranslation(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "ChartTool", "Shows a saved CSV quote file or MetaStock ASCII history file as a chart."));
    parser.addHelpOption();
    parser.addPositionalArgument(QCoreApplication::translate("ChartTool", "FILE"),
                                 QCoreApplication::translate("ChartTool", "the saved file"));
    const QCommandLineOption ohlc(QStringLiteral("ohlc"),
                                  QCoreApplication::translate("ChartTool", "OHLC bars instead of candlesticks"));
    const QCommandLineOption days(QStringLiteral("days"),
                                  QCoreApplication::translate("ChartTool", "the last N days in view"),
                                  QCoreApplication::translate("ChartTool", "N"));
    const QCommandLineOption warning(
        QStringLiteral("warning"),
        QCoreApplication::translate("ChartTool", "a warning to mark, as YYYY-MM-DD=TEXT (repeatable)"),
        QCoreApplication::translate("ChartTool", "DATE=TEXT"));
    const QCommandLineOption size(QStringLiteral("size"), QCoreApplication::translate("ChartTool", "the window's size"),
                                  QCoreApplication::translate("ChartTool", "WxH"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QCoreApplication::translate("ChartTool", "save the window as a PNG picture and end"),
        QCoreApplication::translate("ChartTool", "PNG"));
    parser.addOptions({ohlc, days, warning, size, screenshot});
    // Ends the program itself for --help and for unknown options.
    parser.process(app);
    // showHelp() does not return, so below there is exactly one file name.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    SavedHistory history;
    if (!history.read(parser.positionalArguments().constFirst(), regionalSettingsOf(QLocale::system()))) {
        std::fprintf(stderr, "pelmora-chart: %s\n", qPrintable(history.errorMessage()));
        return 1;
    }

    QList<DayWarning> warnings;
    for (const QString& value : parser.values(warning)) {
        // The first = splits the value, so the text may hold more of them: DATE=a=b gives the text
        // a=b. Without one, left(-1) returns the whole value and a bare date would pass as valid,
        // hence the separate test of equals.
        const qsizetype equals = value.indexOf(u'=');
        const QDate date = QDate::fromString(value.left(equals), Qt::ISODate);
        if (equals < 0 || !date.isValid()) {
            std::fprintf(stderr, "pelmora-chart: --warning wants YYYY-MM-DD=TEXT, not %s\n", qPrintable(value));
            return 2;
        }
        warnings.append({date, value.mid(equals + 1)});
    }

    // The history moves into the window and is read from there afterwards.
    ChartWindow window(std::move(history));
    window.setWarnings(warnings);
    if (parser.isSet(ohlc))
        window.setBarStyle(ChartWindow::BarStyle::OhlcBars);
    if (parser.isSet(size)) {
        const QStringList parts = parser.value(size).split(u'x');
        // 800x500 gives two parts; a value with another number of parts leaves the size the window
        // chose.
        if (parts.size() == 2)
            window.resize(parts[0].toInt(), parts[1].toInt());
    }
    window.show();
    if (parser.isSet(days)) {
        const int count = parser.value(days).toInt();
        // With 1000 days and N = 30 the view starts at day 970. An N beyond the file makes the
        // start negative, and showDays() clamps both.
        window.showDays(int(window.history().days().size()) - count, count);
    }
    if (parser.isSet(screenshot)) {
        const QString path = parser.value(screenshot);
        // The wait gives the event loop, started below, time to lay out and paint the window. The
        // path is copied into the lambda, as the variable itself is gone by then.
        QTimer::singleShot(200, &window, [&window, path] {
            const bool saved = window.grab().save(path);
            if (!saved)
                std::fprintf(stderr, "pelmora-chart: cannot save %s\n", qPrintable(path));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
