/*
 * Reads a saved quote file into a list of days and formats its values for display.
 * SavedHistory::read resets the object and hands it to a SavedHistoryReader, which takes the form
 * of the file from its first line, parses each further line into a day, and then completes short
 * years, puts the days in date order and finds the ticker. Any problem throws a ReadFailure, which
 * read turns into an error line and reason while dropping the days read so far. The date searches
 * at the end rely on the ascending order without repeats that the reader leaves behind.
 */
#include "SavedHistory.h"

#include "Clock.h"
#include "FileNames.h"
#include "GoogleConversion.h"
#include "MetaStockText.h"
#include "NumberText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <vector>

namespace {

// Headers are compared byte for byte once the line end is cut off, so a different case or an extra
// space makes the file unknown.
constexpr std::string_view QuotesHeader = "Date,Open,High,Low,Close,Volume";
constexpr std::string_view AdjCloseHeader = "Date,AdjClose,Volume";
// The "Ascending Order" rewrite of an Adj Close file names its column Close.
constexpr std::string_view AscendingAdjCloseHeader = "Date,Close,Volume";

// The view borrows the bytes: the array must outlive it and stay unchanged.
std::string_view viewOf(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// A field as it stands in the file, for a message; cut when it is long.
QString quoted(const QByteArray& field)
{
    // Latin-1 turns each byte into one character, so even a field of arbitrary bytes can be shown.
    QString text = QString::fromLatin1(field.left(40));
    if (field.size() > 40)
        text += QStringLiteral("...");
    return u'"' + text + u'"';
}

struct ReadFailure {
    int line;
    QString reason;
};

// As it does not return, callers can use a value right after the check that failed on it.
[[noreturn]] void fail(int line, const QString& reason)
{
    throw ReadFailure{line, reason};
}

// A sign, a space or an empty text is refused, so toInt can rely on plain digits.
bool allDigits(const QByteArray& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits after the point, up to an exponent.
int decimalsOf(const QByteArray& text)
{
    // "12.50" gives 2, "1.5E-3" gives 1 and "100" gives 0.
    const qsizetype point = text.indexOf('.');
    if (point < 0)
        return 0;
    int count = 0;
    for (qsizetype i = point + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++count;
    return count;
}

} // namespace

// Fills a SavedHistory from its file, or throws ReadFailure.
class SavedHistoryReader {
    // Puts the reader's messages into the translation context of SavedHistory.
    Q_DECLARE_TR_FUNCTIONS(SavedHistory)

public:
    // The date format is built here from the history's regional settings, so those must be set
    // before the reader is made.
    explicit SavedHistoryReader(SavedHistory& history) : m_history(history), m_dates(history.m_regional) {}

    void run()
    {
        const QFileInfo info(m_history.m_path);
        if (!info.exists())
            fail(0, tr("the file does not exist"));
        if (!info.isFile())
            fail(0, tr("it is not a file"));
        // Checked before opening, so an oversized file costs no reading.
        if (info.size() > SavedHistory::MaxFileSize)
            fail(0, tr("the file is larger than %1 MiB, the most a chart reads")
                        .arg(SavedHistory::MaxFileSize / (1024 * 1024)));
        QFile file(m_history.m_path);
        if (!file.open(QIODevice::ReadOnly))
            fail(0, tr("it cannot be read: %1").arg(file.errorString()));

        int lineNumber = 0;
        bool header = true;
        while (!file.atEnd()) {
            // The two extra bytes leave room for CR LF, so a line of exactly MaxLineLength
            // characters still arrives with its line end.
            QByteArray line = file.readLine(SavedHistory::MaxLineLength + 2);
            ++lineNumber;
            // Tested before the line is used, as a failed read could otherwise pass for a blank
            // line.
            if (file.error() != QFileDevice::NoError)
                fail(lineNumber, tr("it cannot be read: %1").arg(file.errorString()));
            // A piece without LF is either the last line of the file or one cut off at the limit;
            // atEnd tells the two apart.
            if (line.endsWith('\n'))
                line.chop(1);
            else if (!file.atEnd())
                fail(lineNumber, tr("the line is longer than %1 characters").arg(SavedHistory::MaxLineLength));
            if (line.endsWith('\r'))
                line.chop(1);
            // The first line must be the header even if it is blank. Later blank lines are skipped
            // but still counted, so messages give the line number an editor shows.
            if (header) {
                readHeader(line, lineNumber);
                header = false;
            } else if (!line.isEmpty()) {
                // Tested before the next day is added, so a file of exactly MaxDays days is
                // accepted.
                if (int(m_history.m_days.size()) == SavedHistory::MaxDays)
                    fail(lineNumber, tr("more than %1 days").arg(SavedHistory::MaxDays));
                if (m_history.m_form == SavedFileForm::MetaStockAscii)
                    readMetaStockLine(line, lineNumber);
                else
                    readCsvLine(line, lineNumber);
            }
        }
        // Still true when the loop did not run at all, which means a file of zero bytes.
        if (header)
            fail(0, tr("the file is empty"));
        if (m_history.m_days.isEmpty())
            fail(0, tr("the file holds no days"));
        // This order is needed: short years are worked out from neighbours in file order, and
        // sorting needs complete dates.
        resolveShortYears();
        putInOrder();
        nameFromFile();
    }

private:
    // What a line said about its day, for the checks that need the whole file.
    struct Origin {
        int line = 0;
        // -1 means that the date was complete on its line; month and day are then not used later.
        int shortYear = -1; // the two digits of a MetaStock date such as 06/21/13
        int month = 0;
        int day = 0;
    };

    void readHeader(const QByteArray& line, int lineNumber)
    {
        const std::string_view text = viewOf(line);
        std::string_view metaStock = pelmora::MetaStockHeader;
        // The shared header constant includes its line end, while run has already cut that of the
        // line.
        metaStock.remove_suffix(2); // its CR LF
        if (text == QuotesHeader) {
            m_history.m_form = SavedFileForm::CsvQuotes;
        } else if (text == AdjCloseHeader || text == AscendingAdjCloseHeader) {
            m_history.m_form = SavedFileForm::CsvAdjClose;
        } else if (text == metaStock) {
            m_history.m_form = SavedFileForm::MetaStockAscii;
        } else {
            fail(lineNumber, tr("this is no saved quote file: its first line is neither "
                                "\"Date,Open,High,Low,Close,Volume\", \"Date,AdjClose,Volume\" "
                                "nor the header of a MetaStock ASCII history file"));
        }
    }

    void checkFieldCount(const QList<QByteArray>& fields, int expected, int lineNumber)
    {
        if (fields.size() != expected)
            fail(lineNumber, tr("%1 fields where %2 are expected").arg(fields.size()).arg(expected));
    }

    double number(const QByteArray& field, const char* name, int lineNumber)
    {
        // The decimal sign is a point whatever the regional settings say; those apply to CSV dates
        // only.
        const auto value = pelmora::parseFloat(viewOf(field), '.');
        // The name comes in untranslated, marked with QT_TR_NOOP by the callers, and is translated
        // here for the message.
        if (!value)
            fail(lineNumber, tr("the %1 %2 is not a number").arg(tr(name), quoted(field)));
        return *value;
    }

    double price(const QByteArray& field, const char* name, int lineNumber)
    {
        const double value = number(field, name, lineNumber);
        // Keeps the most decimals seen in any price, up to 6. After 12.5 and 12.25 it is at least
        // 2, and formatPrice then shows the first as 12.50. Volumes do not count, as they go
        // through number directly.
        m_history.m_priceDecimals = std::min(6, std::max(m_history.m_priceDecimals, decimalsOf(field)));
        return value;
    }

    void readCsvLine(const QByteArray& line, int lineNumber)
    {
        const QList<QByteArray> fields = line.split(',');
        const bool bars = m_history.m_form == SavedFileForm::CsvQuotes;
        checkFieldCount(fields, bars ? 6 : 3, lineNumber);
        // Parsed with the regional short-date pattern, so a file whose dates follow another
        // pattern is refused here or its days and months may be read the other way round.
        const auto date = m_dates.parse(viewOf(fields[0]));
        if (!date)
            fail(lineNumber,
                 tr("%1 is not a date in the regional short-date form %2")
                     .arg(quoted(fields[0]), QString::fromStdString(m_history.m_regional.shortDatePattern)));
        HistoryDay day;
        day.date = QDate(date->year, date->month, date->day);
        if (bars) {
            day.open = price(fields[1], QT_TR_NOOP("open"), lineNumber);
            day.high = price(fields[2], QT_TR_NOOP("high"), lineNumber);
            day.low = price(fields[3], QT_TR_NOOP("low"), lineNumber);
            day.close = price(fields[4], QT_TR_NOOP("close"), lineNumber);
            day.volume = number(fields[5], QT_TR_NOOP("volume"), lineNumber);
        } else {
            // Open, high and low keep their defaults in this form, so code that uses them must ask
            // hasBars first, as DayBarsItem::rises does.
            day.close = price(fields[1], QT_TR_NOOP("adjusted close"), lineNumber);
            day.volume = number(fields[2], QT_TR_NOOP("volume"), lineNumber);
        }
        m_history.m_days.append(day);
        // One origin is added for each day, in step with m_days, so that an index fits both lists
        // until the days are put in order.
        m_origins.push_back({lineNumber, -1, 0, 0});
    }

    void readMetaStockLine(const QByteArray& line, int lineNumber)
    {
        const QList<QByteArray> fields = line.split(',');
        checkFieldCount(fields, 9, lineNumber);
        const QString ticker = QString::fromLatin1(fields[0]);
        // No origins yet means that this is the first day; its ticker becomes that of the file,
        // and every later line must repeat it.
        if (m_origins.empty())
            m_history.m_ticker = ticker;
        else if (ticker != m_history.m_ticker)
            fail(lineNumber, tr("a day of %1 in the history of %2; a file of several tickers, "
                                "such as the daily-update file, is no history")
                                 .arg(ticker, m_history.m_ticker));
        if (fields[1] != "D")
            fail(lineNumber, tr("the period %1 is not daily (D)").arg(quoted(fields[1])));

        // 6/21/2013, or 06/21/13 where the file was written oldest first.
        const QList<QByteArray> parts = fields[2].split('/');
        // One or two digits for month and day, two or four for the year; a year of three digits is
        // refused. The lengths also keep toInt far from overflowing.
        const bool shape = parts.size() == 3 && allDigits(parts[0]) && allDigits(parts[1]) && allDigits(parts[2]) &&
                           parts[0].size() <= 2 && parts[1].size() <= 2 &&
                           (parts[2].size() == 2 || parts[2].size() == 4);
        if (!shape)
            fail(lineNumber, tr("%1 is not a MetaStock date (month/day/year)").arg(quoted(fields[2])));
        Origin origin{lineNumber, -1, parts[0].toInt(), parts[1].toInt()};
        HistoryDay day;
        // With two digits the day stays without a date for now. Whether 02/29 exists depends on
        // the year, so that check waits for resolveShortYears.
        if (parts[2].size() == 2) {
            origin.shortYear = parts[2].toInt();
        } else {
            if (!pelmora::isValidDate(parts[2].toInt(), origin.month, origin.day))
                fail(lineNumber, tr("%1 is no calendar day").arg(quoted(fields[2])));
            day.date = QDate(parts[2].toInt(), origin.month, origin.day);
        }
        day.open = price(fields[3], QT_TR_NOOP("open"), lineNumber);
        day.high = price(fields[4], QT_TR_NOOP("high"), lineNumber);
        day.low = price(fields[5], QT_TR_NOOP("low"), lineNumber);
        day.close = price(fields[6], QT_TR_NOOP("close"), lineNumber);
        day.volume = number(fields[7], QT_TR_NOOP("volume"), lineNumber);
        // The open interest must be a number for the line to be accepted, but its value is not
        // kept.
        number(fields[8], QT_TR_NOOP("open interest"), lineNumber);
        m_history.m_days.append(day);
        m_origins.push_back(origin);
    }

    // A two-digit year is the latest year with those digits that is not after the next
    // day's year (the file is oldest first in that form), nor after this year for the
    // last day.
    void resolveShortYears()
    {
        int following = int(pelmora::Clock::today().year());
        // Goes from the last day back, each year limiting the one before it. For 12/31/99,
        // 01/03/00 and a last day of 06/21/13, the 13 becomes 2013, the 00 then becomes 2000, and
        // the 99, which may not be after 2000, becomes 1999.
        for (qsizetype i = m_history.m_days.size() - 1; i >= 0; --i) {
            HistoryDay& day = m_history.m_days[i];
            const Origin& origin = m_origins[std::size_t(i)];
            if (origin.shortYear >= 0) {
                const int year = pelmora::yearOfTwoDigits(origin.shortYear, following);
                if (!pelmora::isValidDate(year, origin.month, origin.day))
                    fail(origin.line, tr("%1/%2/%3 is no calendar day")
                                          .arg(origin.month, 2, 10, QLatin1Char('0'))
                                          .arg(origin.day, 2, 10, QLatin1Char('0'))
                                          .arg(year));
                day.date = QDate(year, origin.month, origin.day);
            }
            // Set for days with a four-digit year too, so a short year before them is limited by a
            // known one.
            following = day.date.year();
        }
    }

    // Oldest first: a file written newest first is turned round; any other order is
    // sorted. A day that comes twice cannot be drawn as one bar: the file is refused.
    void putInOrder()
    {
        QList<HistoryDay>& days = m_history.m_days;
        // Both comparisons are strict, so two equal neighbours clear both flags and the file goes
        // on to the sort, where repeats are found. A single day leaves ascending true and returns
        // at once.
        bool ascending = true;
        bool descending = true;
        for (qsizetype i = 1; i < days.size(); ++i) {
            ascending = ascending && days[i - 1].date < days[i].date;
            descending = descending && days[i - 1].date > days[i].date;
        }
        if (ascending)
            return;
        if (descending) {
            // Only the days are turned round. m_origins stays in file order, so from here on its
            // indexes no longer fit the days; the same holds after the sort below.
            std::reverse(days.begin(), days.end());
            return;
        }
        // Sorts indexes instead of days, so that each one still leads to its line in m_origins.
        std::vector<std::size_t> order(std::size_t(days.size()));
        std::iota(order.begin(), order.end(), 0);
        // The stable sort keeps equal dates in file order, so the message names the earlier line
        // first.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return days[qsizetype(a)].date < days[qsizetype(b)].date;
        });
        for (std::size_t i = 1; i < order.size(); ++i) {
            const HistoryDay& earlier = days[qsizetype(order[i - 1])];
            if (earlier.date == days[qsizetype(order[i])].date) {
                const int first = m_origins[order[i - 1]].line;
                const int second = m_origins[order[i]].line;
                fail(second, tr("%1 comes twice, at lines %2 and %3")
                                 .arg(m_history.formatDate(earlier.date))
                                 .arg(first)
                                 .arg(second));
            }
        }
        QList<HistoryDay> sorted;
        sorted.reserve(days.size());
        for (const std::size_t i : order)
            sorted.append(days[qsizetype(i)]);
        days = std::move(sorted);
    }

    // TICKER.csv or "TICKER = Company Name.csv"; a MetaStock file names its ticker in
    // its lines.
    void nameFromFile()
    {
        if (m_history.m_form == SavedFileForm::MetaStockAscii)
            return;
        // Takes off the last suffix only, so a ticker with a point in it stays whole: "AB.C.csv"
        // gives "AB.C".
        const QString stem = QFileInfo(m_history.m_path).completeBaseName();
        // Split at the first " = ", so a later one stays part of the company name. Without any,
        // the whole stem is the ticker and the company name stays empty.
        const qsizetype equals = stem.indexOf(QStringLiteral(" = "));
        const QString name = equals < 0 ? stem : stem.left(equals);
        m_history.m_ticker = QString::fromStdString(pelmora::tickerOfFileName(name.toStdString()));
        if (equals >= 0)
            m_history.m_companyName = stem.mid(equals + 3);
    }

    SavedHistory& m_history;
    const pelmora::ShortDateFormat m_dates;
    // Needed while reading and ordering only; it goes away with the reader.
    std::vector<Origin> m_origins; // one per day, in file order
};

bool SavedHistory::read(const QString& path, const pelmora::RegionalSettings& regional)
{
    *this = SavedHistory();
    // Path and settings are stored before the reader starts, as it works from them. They also stay
    // after a failure, so errorMessage can still name the file.
    m_path = path;
    m_regional = regional;
    try {
        SavedHistoryReader(*this).run();
        return true;
    } catch (const ReadFailure& failure) {
        // Lines before the bad one may already have added days; a failed read leaves none of them
        // behind.
        m_days.clear();
        m_ticker.clear();
        m_companyName.clear();
        m_errorLine = failure.line;
        m_errorReason = failure.reason;
        return false;
    }
}

QString SavedHistory::errorMessage() const
{
    if (m_errorLine > 0)
        return tr("%1, line %2: %3").arg(fileName()).arg(m_errorLine).arg(m_errorReason);
    return tr("%1: %2").arg(fileName(), m_errorReason);
}

QString SavedHistory::fileName() const
{
    return QFileInfo(m_path).fileName();
}

QString SavedHistory::closeName() const
{
    return hasBars() ? tr("Close") : tr("Adj Close");
}

QString SavedHistory::formatDate(const QDate& date) const
{
    std::string text;
    // Writes the same regional form that CSV dates are parsed with.
    pelmora::ShortDateFormat(m_regional).append(text, {date.year(), date.month(), date.day()});
    return QString::fromStdString(text);
}

QString SavedHistory::formatPrice(double value) const
{
    return QString::number(value, 'f', m_priceDecimals);
}

QString SavedHistory::formatVolume(double value)
{
    // The 'f' format writes large volumes out in full: 1234567890 stays as it is instead of
    // turning into an exponent form.
    return QString::number(value, 'f', 0);
}

int SavedHistory::lowerBound(const QDate& date) const
{
    // A binary search, which needs the ascending order made by putInOrder. With days on 3, 5 and 6
    // Jun, 4 Jun gives 1, the next day there is; a date after the last gives the number of days,
    // which is no valid index.
    const auto at = std::lower_bound(m_days.begin(), m_days.end(), date,
                                     [](const HistoryDay& day, const QDate& d) { return day.date < d; });
    return int(at - m_days.begin());
}

int SavedHistory::indexOf(const QDate& date) const
{
    const int at = lowerBound(date);
    // The bound is tested first, since lowerBound may return one past the end. A date without a
    // day gives -1.
    return at < m_days.size() && m_days[at].date == date ? at : -1;
}
