#include "SavedHistory.h"

#include "AsciiFileReader.h"
#include "ConversionContext.h"
#include "DateTicks.h"
#include "RegionalLocale.h"
#include "Sandbox.h"
#include "YahooConversion.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The three days of the Yahoo fixture (tests/data/ibm-3days-yahoo.csv), oldest first:
// date, open, high, low, close, volume, adjusted close.
struct Expected {
    QDate date;
    double open, high, low, close, volume, adjClose;
};
const Expected ibm[] = {
    {QDate(2013, 6, 19), 200.71, 201.72, 200.00, 200.41, 3710600, 195.63},
    {QDate(2013, 6, 20), 198.00, 198.36, 193.90, 194.38, 6523500, 189.74},
    {QDate(2013, 6, 21), 194.68, 195.50, 192.50, 195.46, 8939800, 190.80},
};

pelmora::RegionalSettings regionalOf(QLocale::Language language, QLocale::Territory territory)
{
    return regionalSettingsOf(QLocale(language, territory));
}

QByteArray yahooFixture()
{
    return readBytes(QStringLiteral(PELMORA_TEST_DATA "/ibm-3days-yahoo.csv"));
}

// The fixture's data lines turned round: a service that sends the oldest day first.
QByteArray oldestFirst(const QByteArray& yahoo)
{
    QList<QByteArray> lines = linesOf(yahoo);
    std::reverse(lines.begin() + 1, lines.end());
    return lines.join("\r\n") + "\r\n";
}

class SavedFiles : public ::testing::Test {
protected:
    SavedFiles()
    {
        QDir(m_sandbox.root()).mkpath(QStringLiteral("save"));
        QDir(m_sandbox.root()).mkpath(QStringLiteral("tmp"));
    }

    QString savePath(const QString& name) const { return m_sandbox.root() + QStringLiteral("/save/") + name; }

    // Saves a Yahoo answer the way a run does, through the program's own conversion.
    QString save(const QByteArray& answer, const QString& downloadName, pelmora::ConversionContext context)
    {
        context.saveToDir = (m_sandbox.root() + QStringLiteral("/save/")).toStdString();
        context.tempDir = (m_sandbox.root() + QStringLiteral("/tmp/")).toStdString();
        context.runSerial = &m_serial;
        const QString download = m_sandbox.root() + QStringLiteral("/tmp/") + downloadName;
        writeBytes(download, answer);
        EXPECT_TRUE(pelmora::convertYahoo(download.toStdString(), context));
        return savePath(context.outputMode == pelmora::OutputMode::MStockFormat
                            ? downloadName.left(downloadName.lastIndexOf(u'.')) + QStringLiteral(".asc")
                            : downloadName);
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        writeBytes(savePath(name), bytes);
        return savePath(name);
    }

    Sandbox m_sandbox;
    int m_serial = 0;
};

} // namespace

// Every form a run saves, under United States, German and C/POSIX regional settings, is
// read back to the values the service sent, oldest day first.
TEST_F(SavedFiles, EveryFormARunSavesReadsBackToTheSentValues)
{
    const auto us = regionalOf(QLocale::English, QLocale::UnitedStates);
    const auto german = regionalOf(QLocale::German, QLocale::Germany);
    const auto posix = regionalSettingsOf(QLocale::c());
    ASSERT_EQ(german.shortDatePattern, "dd.MM.yyyy");
    ASSERT_EQ(german.decimalSeparator, ',');

    struct Case {
        const char* name;
        pelmora::RegionalSettings regional;
        pelmora::OutputMode mode;
        bool ascending;
        bool adjClose;
        bool sentOldestFirst;
        const char* downloadName;
        const char* firstLines; // of the saved file, to show which form it is
        SavedFileForm form;
    };
    const Case cases[] = {
        {"CSV as sent, newest first", us, pelmora::OutputMode::Csv, false, false, false, "IBM.csv",
         "Date,Open,High,Low,Close,Volume\r\n6/21/2013,194.68,", SavedFileForm::CsvQuotes},
        {"CSV in Ascending Order", us, pelmora::OutputMode::Csv, true, false, false, "IBM.csv",
         "Date,Open,High,Low,Close,Volume\r\n6/19/2013,200.71,201.72,200,", SavedFileForm::CsvQuotes},
        {"Adj Close as sent", us, pelmora::OutputMode::Csv, false, true, false, "IBM.csv",
         "Date,AdjClose,Volume\r\n6/21/2013,190.80,8939800", SavedFileForm::CsvAdjClose},
        {"Adj Close in Ascending Order", us, pelmora::OutputMode::Csv, true, true, false, "IBM.csv",
         "Date,Close,Volume\r\n6/19/2013,195.63,3710600", SavedFileForm::CsvAdjClose},
        {"company name in the file name", us, pelmora::OutputMode::Csv, false, false, false,
         "IBM = International Business Machines Corp.csv", "Date,Open,", SavedFileForm::CsvQuotes},
        {"German dates", german, pelmora::OutputMode::Csv, false, false, false, "IBM.csv",
         "Date,Open,High,Low,Close,Volume\r\n21.06.2013,194.68,", SavedFileForm::CsvQuotes},
        {"German dates in Ascending Order", german, pelmora::OutputMode::Csv, true, false, false, "IBM.csv",
         "Date,Open,High,Low,Close,Volume\r\n19.06.2013,200.71,", SavedFileForm::CsvQuotes},
        {"German Adj Close in Ascending Order", german, pelmora::OutputMode::Csv, true, true, false, "IBM.csv",
         "Date,Close,Volume\r\n19.06.2013,195.63,3710600", SavedFileForm::CsvAdjClose},
        {"C locale", posix, pelmora::OutputMode::Csv, false, false, false, "IBM.csv",
         "Date,Open,High,Low,Close,Volume\r\n6/21/2013,", SavedFileForm::CsvQuotes},
        {"MetaStock, sent newest first", us, pelmora::OutputMode::MStockFormat, false, false, false, "IBM.csv",
         "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\nIBM,D,6/19/2013,200.71,",
         SavedFileForm::MetaStockAscii},
        {"MetaStock, sent oldest first", german, pelmora::OutputMode::MStockFormat, false, false, true, "IBM.csv",
         "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\nIBM,D,06/19/13,200.71,",
         SavedFileForm::MetaStockAscii},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pelmora::ConversionContext context;
        context.outputMode = c.mode;
        context.ascending = c.ascending;
        context.saveAdjClose = c.adjClose;
        context.regional = c.regional;
        const QByteArray answer = c.sentOldestFirst ? oldestFirst(yahooFixture()) : yahooFixture();
        const QString path = save(answer, QString::fromLatin1(c.downloadName), context);
        ASSERT_TRUE(readBytes(path).startsWith(c.firstLines)) << readBytes(path).toStdString();

        SavedHistory history;
        ASSERT_TRUE(history.read(path, c.regional)) << history.errorMessage().toStdString();
        EXPECT_EQ(history.form(), c.form);
        EXPECT_EQ(history.ticker(), QStringLiteral("IBM"));
        EXPECT_EQ(history.hasBars(), !c.adjClose);
        ASSERT_EQ(history.days().size(), 3);
        for (int i = 0; i < 3; ++i) {
            const HistoryDay& day = history.days()[i];
            EXPECT_EQ(day.date, ibm[i].date) << i;
            EXPECT_EQ(day.volume, ibm[i].volume) << i;
            if (c.adjClose) {
                EXPECT_EQ(day.close, ibm[i].adjClose) << i;
                EXPECT_EQ(day.open, 0) << i;
            } else {
                EXPECT_EQ(day.open, ibm[i].open) << i;
                EXPECT_EQ(day.high, ibm[i].high) << i;
                EXPECT_EQ(day.low, ibm[i].low) << i;
                EXPECT_EQ(day.close, ibm[i].close) << i;
            }
        }
        QFile::remove(path);
    }
}

TEST_F(SavedFiles, NamesPricesAndDatesAreShownAsTheFileHasThem)
{
    const auto us = regionalOf(QLocale::English, QLocale::UnitedStates);
    SavedHistory history;
    ASSERT_TRUE(history.read(write(QStringLiteral("BRK.A = Berkshire Hathaway Inc.csv"),
                                   "Date,Open,High,Low,Close,Volume\r\n"
                                   "6/21/2013,92.5,93.00,.5,92.1250,100\r\n"),
                             us));
    EXPECT_EQ(history.ticker(), QStringLiteral("BRK.A"));
    EXPECT_EQ(history.companyName(), QStringLiteral("Berkshire Hathaway Inc"));
    EXPECT_EQ(history.closeName(), QStringLiteral("Close"));
    EXPECT_EQ(history.priceDecimals(), 4);
    EXPECT_EQ(history.formatPrice(history.days()[0].low), QStringLiteral("0.5000"));
    EXPECT_EQ(history.formatDate(QDate(2013, 6, 1)), QStringLiteral("6/1/2013"));
    EXPECT_EQ(history.indexOf(QDate(2013, 6, 21)), 0);
    EXPECT_EQ(history.indexOf(QDate(2013, 6, 20)), -1);

    // A MetaStock file names its ticker in its lines, not its file name (CON_.asc on Windows).
    ASSERT_TRUE(history.read(write(QStringLiteral("whatever.asc"),
                                   "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\n"
                                   "CON,D,6/21/2013,1,2,.5,1.5,0,0\r\n"),
                             us));
    EXPECT_EQ(history.ticker(), QStringLiteral("CON"));
    EXPECT_EQ(history.days()[0].low, 0.5);
}

// A file of days in no order (as some services send them) is sorted; LF line ends and
// blank lines do no harm.
TEST_F(SavedFiles, DaysInAnyOrderComeOutOldestFirst)
{
    const auto us = regionalOf(QLocale::English, QLocale::UnitedStates);
    SavedHistory history;
    ASSERT_TRUE(history.read(write(QStringLiteral("X.csv"), "Date,Open,High,Low,Close,Volume\n"
                                                            "6/20/2013,2,2,2,2,20\n\n"
                                                            "6/21/2013,3,3,3,3,30\n"
                                                            "6/19/2013,1,1,1,1,10\n"),
                             us));
    ASSERT_EQ(history.days().size(), 3);
    EXPECT_EQ(history.days()[0].date, QDate(2013, 6, 19));
    EXPECT_EQ(history.days()[2].volume, 30);
}

// Sixty years oldest first in the MetaStock two-digit form: each year is the latest with
// its digits that is not after the next day's, nor after this year for the last day
// (today is pinned at 15 December 2026). A file saved in 1980 keeps its 1920s.
TEST_F(SavedFiles, SixtyYearsOfTwoDigitMetaStockYearsFindTheirCenturies)
{
    const QDate spans[][2] = {
        {QDate(1966, 12, 1), QDate(2026, 12, 14)},
        {QDate(1920, 1, 2), QDate(1980, 12, 31)},
    };
    for (const auto& span : spans) {
        SCOPED_TRACE(span[0].year());
        QByteArray text = "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\n";
        QList<QDate> weekdays;
        for (QDate d = span[0]; d <= span[1]; d = d.addDays(1)) {
            if (d.dayOfWeek() > 5)
                continue;
            weekdays.append(d);
            text += "SPX,D," + d.toString(QStringLiteral("MM/dd/yy")).toLatin1() + ",10,11,9,10.5,1000,0\r\n";
        }
        SavedHistory history;
        ASSERT_TRUE(
            history.read(write(QStringLiteral("SPX.asc"), text), regionalOf(QLocale::English, QLocale::UnitedStates)))
            << history.errorMessage().toStdString();
        ASSERT_EQ(history.days().size(), weekdays.size());
        for (qsizetype i = 0; i < weekdays.size(); i += 97)
            ASSERT_EQ(history.days()[i].date, weekdays[i]) << i;
        EXPECT_EQ(history.days().last().date, span[1]);
    }
}

// What is not wholly a saved file is refused with the line that breaks it, and nothing
// of it is kept.
TEST_F(SavedFiles, FilesThatAreNotSavedHistoriesAreRefusedWithTheirLine)
{
    const QByteArray csv = "Date,Open,High,Low,Close,Volume\r\n";
    const QByteArray meta = "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\n";
    const QByteArray good = "6/21/2013,194.68,195.50,192.50,195.46,8939800\r\n";
    struct Case {
        const char* name;
        QByteArray text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"a ticker list", "IBM\r\nMSFT\r\n", 1, "this is no saved quote file"},
        {"a raw Yahoo answer", yahooFixture(), 1, "this is no saved quote file"},
        {"a line cut short", csv + good + "6/20/2013,198.00,198.36\r\n", 3, "3 fields where 6 are expected"},
        {"an empty field", csv + "6/20/2013,198.00,,193.90,194.38,6523500\r\n", 2, "the high \"\" is not a number"},
        {"a price that is no number", csv + good + "6/20/2013,198.00,198.36,193.90,null,6523500\r\n", 3,
         "the close \"null\" is not a number"},
        {"a German date under United States settings", csv + "21.06.2013,1,1,1,1,1\r\n", 2,
         "\"21.06.2013\" is not a date in the regional short-date form M/d/yyyy"},
        {"no such day", csv + "2/30/2013,1,1,1,1,1\r\n", 2, "\"2/30/2013\" is not a date"},
        {"a day twice", csv + good + "6/20/2013,1,1,1,1,1\r\n" + good, 4, "6/21/2013 comes twice, at lines 2 and 4"},
        {"garbage bytes", csv + good + QByteArray("\x01\xff\xfe,\x80", 5) + "\r\n", 3, "2 fields where 6 are expected"},
        {"a line without end", csv + good + QByteArray(3000, '7'), 3, "the line is longer than 1024 characters"},
        {"an empty file", "", 0, "the file is empty"},
        {"a header alone", csv, 0, "the file holds no days"},
        {"a daily-update file", meta + "IBM,D,06/21/13,1,1,1,1,1,0\r\nMSFT,D,06/21/13,1,1,1,1,1,0\r\n", 3,
         "a day of MSFT in the history of IBM"},
        {"weekly MetaStock bars", meta + "IBM,W,06/21/13,1,1,1,1,1,0\r\n", 2, "the period \"W\" is not daily (D)"},
        {"a MetaStock date in another form", meta + "IBM,D,2013-06-21,1,1,1,1,1,0\r\n", 2,
         "\"2013-06-21\" is not a MetaStock date"},
        {"a 29 February that never was", meta + "IBM,D,02/28/01,1,1,1,1,1,0\r\nIBM,D,02/29/01,1,1,1,1,1,0\r\n", 3,
         "02/29/2001 is no calendar day"},
        {"an open interest that is no number", meta + "IBM,D,6/21/2013,1,1,1,1,1,x\r\n", 2,
         "the open interest \"x\" is not a number"},
    };
    const auto us = regionalOf(QLocale::English, QLocale::UnitedStates);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedHistory history;
        EXPECT_FALSE(history.read(write(QStringLiteral("IBM.csv"), c.text), us));
        EXPECT_EQ(history.errorLine(), c.line);
        EXPECT_TRUE(history.errorReason().startsWith(QLatin1String(c.reason))) << history.errorReason().toStdString();
        EXPECT_TRUE(history.days().isEmpty());
    }

    SavedHistory history;
    EXPECT_FALSE(history.read(write(QStringLiteral("IBM.csv"), csv + good + "6/20/2013,198.00\r\n"), us));
    EXPECT_EQ(history.errorMessage(), QStringLiteral("IBM.csv, line 3: 2 fields where 6 are expected"));
    EXPECT_FALSE(history.read(savePath(QStringLiteral("missing.csv")), us));
    EXPECT_EQ(history.errorMessage(), QStringLiteral("missing.csv: the file does not exist"));
    EXPECT_FALSE(history.read(m_sandbox.root(), us));
    EXPECT_EQ(history.errorReason(), QStringLiteral("it is not a file"));
}

// A stray huge file is refused by its size before it is read, and a file of more days
// than a chart holds at the first day too many.
TEST_F(SavedFiles, HugeFilesAreRefused)
{
    const auto us = regionalOf(QLocale::English, QLocale::UnitedStates);
    QFile huge(savePath(QStringLiteral("huge.csv")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(SavedHistory::MaxFileSize + 1)); // sparse: no time, no disk
    huge.close();
    SavedHistory history;
    EXPECT_FALSE(history.read(huge.fileName(), us));
    EXPECT_EQ(history.errorLine(), 0);
    EXPECT_TRUE(history.errorReason().contains(QLatin1String("larger than 64 MiB")))
        << history.errorReason().toStdString();

    QByteArray many = "Date,AdjClose,Volume\r\n";
    QDate day(1700, 1, 1);
    for (int i = 0; i <= SavedHistory::MaxDays; ++i, day = day.addDays(1))
        many += day.toString(QStringLiteral("M/d/yyyy")).toLatin1() + ",1,1\r\n";
    EXPECT_FALSE(history.read(write(QStringLiteral("many.csv"), many), us));
    EXPECT_EQ(history.errorLine(), SavedHistory::MaxDays + 2);
    EXPECT_EQ(history.errorReason(), QStringLiteral("more than 100000 days"));
}

TEST_F(SavedFiles, DateLabelsTakeTheFinestStepThatFits)
{
    QByteArray text = "Date,AdjClose,Volume\r\n";
    for (QDate d(2011, 1, 3); d <= QDate(2013, 12, 31); d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            text += d.toString(QStringLiteral("M/d/yyyy")).toLatin1() + ",1,1\r\n";
    SavedHistory history;
    ASSERT_TRUE(
        history.read(write(QStringLiteral("X.csv"), text), regionalOf(QLocale::English, QLocale::UnitedStates)));
    const int last = int(history.days().size()) - 1;
    const auto labels = [&](int first, int lastDay, int maxTicks) {
        QStringList out;
        for (const DateTick& tick : dateTicks(history, first, lastDay, maxTicks))
            out << tick.label + u'@' + QString::number(tick.index);
        return out.join(u' ');
    };
    // Three years: years, then quarters.
    EXPECT_EQ(labels(0, last, 3), QStringLiteral("2011@0 2012@260 2013@521"));
    EXPECT_EQ(labels(0, last, 12).count(u'@'), 12);
    EXPECT_TRUE(labels(0, last, 12).startsWith(QLatin1String("Jan 2011@0 Apr 2011@")));
    // Two weeks: every day; a month: the Mondays.
    EXPECT_EQ(labels(0, 4, 10), QStringLiteral("3 Jan@0 4 Jan@1 5 Jan@2 6 Jan@3 7 Jan@4"));
    EXPECT_EQ(labels(0, 20, 6), QStringLiteral("3 Jan@0 10 Jan@5 17 Jan@10 24 Jan@15 31 Jan@20"));
    // German month names where the settings have them.
    ASSERT_TRUE(history.read(write(QStringLiteral("Y.csv"), "Date,AdjClose,Volume\r\n01.03.2013,1,1\r\n"),
                             regionalOf(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(labels(0, 0, 5), QStringLiteral("1 März@0"));
}
