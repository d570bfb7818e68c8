/*
 * Carries out one complete download from the command line, from the raw arguments to the exit
 * status. runCommandLine() parses the options, lays them over the stored settings and refuses
 * whatever cannot work, with each refusal returning CannotStart. Only then does it make the save
 * folder, fill a RunRequest and hand it with a ConsoleRunHost to pelmora::runSource(). The host
 * gathers what became of each ticker, and its counts decide the status and its outcomes fill the
 * optional report. The order matters: the checks come before the run lock, and the lock before the
 * save folder is made.
 */
#include "CommandLine.h"

#include "Clock.h"
#include "ConsoleRunHost.h"
#include "Conversion.h"
#include "FileUtils.h"
#include "FileError.h"
#include "MStockUpdate.h"
#include "RegionalLocale.h"
#include "RunDriver.h"
#include "RunLock.h"
#include "SettingsStore.h"
#include "TickerList.h"
#include "TickerText.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// These are the return values of runCommandLine() and are spelled out again in exitStatusHelp, so
// both must change together. Their order counts too: std::max(status, SomeFailed) after a failed
// report lifts 0 to 1 but leaves 3 as it is.
constexpr int AllSaved = 0;
constexpr int SomeFailed = 1;
constexpr int CannotStart = 2;
constexpr int NothingSaved = 3;

const char exitStatusHelp[] =
    "\nExit status:\n"
    "  0  every ticker was saved\n"
    "  1  some tickers were saved, some were not\n"
    "  2  bad usage, or a run that could not start; nothing was downloaded or written\n"
    "  3  nothing was saved\n";

// Gives the bytes QFile itself would use for the path, for the pelmora functions that take
// std::string paths. QFile::decodeName() is the way back, as in outputOf below.
std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Reads pelmora::Clock, the same clock that dates the daily-update file's name, so the date limits
// and that name follow one source of time.
QDate today()
{
    const std::chrono::year_month_day now = pelmora::Clock::today();
    // chrono's month and day convert explicitly to unsigned only, hence the two steps to int.
    return QDate(int(now.year()), int(unsigned(now.month())), int(unsigned(now.day())));
}

// Adds the line end itself, so callers pass text without one. The text goes out in the local 8-bit
// encoding.
void say(std::FILE* stream, const QString& text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
}

// The short name of each source on the command line: the first word of its name in the
// source box, or, when an earlier source has that word already, the whole name with
// "-" for its blanks ("yahoo" is Yahoo, "yahoo-chart" is Yahoo Chart).
QStringList shortSourceNames()
{
    QStringList names;
    for (const pelmora::SourceRow& row : pelmora::sourceTable()) {
        const QString full = QString::fromLatin1(row.name).toLower();
        const QString word = full.section(u' ', 0, 0);
        // Exactly one name is added per row, so entry i belongs to row i of the source table;
        // sourceNamed() relies on that. Only the names of earlier rows are looked at, so
        // reordering the table can change which source gets the bare first word.
        names.append(names.contains(word) ? QString(full).replace(u' ', u'-') : word);
    }
    return names;
}

// A source by its name in the source box, case ignored, that name with "-" for its
// blanks, or its short name.
std::optional<int> sourceNamed(const QString& name)
{
    const auto& rows = pelmora::sourceTable();
    const QStringList shortNames = shortSourceNames();
    // The first row that matches wins. The index returned is the one sourceAt() is later called
    // with.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // For a row named "Yahoo Chart" the three tests accept "yahoo chart", "Yahoo-Chart" and
        // its short name, in upper or lower case.
        const QString full = QLatin1String(rows[i].name);
        if (name.compare(full, Qt::CaseInsensitive) == 0 ||
            name.compare(QString(full).replace(u' ', u'-'), Qt::CaseInsensitive) == 0 ||
            name.compare(shortNames.at(qsizetype(i)), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return std::nullopt;
}

QString sourceNames()
{
    return shortSourceNames().join(QStringLiteral(", "));
}

// One CSV field: quoted when it holds a comma, a quote or a line break.
QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    // Quotes inside are doubled before the outer pair is added, so that a reader can tell them
    // from the closing one: a"b,c becomes "a""b,c".
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The folder exists, or its nearest existing ancestor is a folder to make it in.
bool canMakeFolder(const QString& path)
{
    // QDir takes an empty path for the current folder, which exists, so without this test a
    // missing setting would pass as a good folder.
    if (path.isEmpty())
        return false;
    // Made absolute first, so that the climb through the parents ends at a root even for a
    // relative path.
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    // With only /data existing, /data/a/b climbs from b to a to /data, and the answer is whether
    // /data is a folder.
    while (!info.exists()) {
        const QString parent = info.path();
        // A root is its own parent. If even that does not exist, as with an absent drive, the loop
        // would otherwise never end.
        if (parent == info.filePath())
            return false;
        info = QFileInfo(parent);
    }
    // False when the nearest existing part is a plain file, since no folder can be made below one.
    // Permissions are not looked at here; the later mkpath() has its own check.
    return info.isDir();
}

// Writes a header and one row per outcome, in ticker order, and returns false when the file cannot
// be opened or completed.
bool writeReport(const QString& path, const std::vector<ConsoleRunHost::Outcome>& outcomes)
{
    // QSaveFile writes beside the target and puts the file in place at commit(), so a failed write
    // leaves an earlier report of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "Ticker,Result,Reason,File,Warnings\r\n";
    for (const ConsoleRunHost::Outcome& o : outcomes) {
        // The fields stand in the order of the header above. Warnings are given for saved tickers
        // only; a failed one has its reason instead.
        const QStringList fields = {csvField(o.ticker), o.saved ? QStringLiteral("saved") : QStringLiteral("failed"),
                                    csvField(o.reason), csvField(QDir::toNativeSeparators(o.file)),
                                    csvField(o.saved ? o.warnings : QString())};
        text += fields.join(u',').toLocal8Bit() + "\r\n";
    }
    // The result of write() needs no test of its own: after a write error commit() returns false.
    file.write(text);
    return file.commit();
}

// The option objects serve both to declare the options and to ask the parser about them, so a name
// is spelled in one place. Those with a third argument take a value; the others are plain
// switches.
struct Options {
    QCommandLineOption get{QStringLiteral("get"), QStringLiteral("Download the ticker list of a source, without the window.")};
    // The list of names is built when an Options object is made, so a new row in the source table
    // appears in the help without a change here.
    QCommandLineOption source{QStringLiteral("source"),
                              QStringLiteral("The data source: %1 (default: the one last picked in the window).").arg(sourceNames()),
                              QStringLiteral("name")};
    QCommandLineOption tickers{QStringLiteral("tickers"),
                               QStringLiteral("Read the tickers from this file, one a line, instead of the source's ticker list."),
                               QStringLiteral("file")};
    QCommandLineOption start{QStringLiteral("start"),
                             QStringLiteral("The start date, as in the window: between ten years and a week back (default: a year back)."),
                             QStringLiteral("yyyy-mm-dd")};
    QCommandLineOption saveTo{QStringLiteral("save-to"),
                              QStringLiteral("Save into this folder instead of the source's save folder (made when missing)."),
                              QStringLiteral("folder")};
    // The output mode never asks for this option, as CSV is what remains without the other two. It
    // matters in the check that refuses it together with --metastock or --update.
    QCommandLineOption csv{QStringLiteral("csv"), QStringLiteral("One CSV file per ticker (the default).")};
    // This and the other --x / --no-x pairs are resolved by flag(), which falls back to the stored
    // setting when neither is given.
    QCommandLineOption ascending{QStringLiteral("ascending"), QStringLiteral("CSV files oldest day first.")};
    QCommandLineOption noAscending{QStringLiteral("no-ascending"), QStringLiteral("CSV files in the order the service sends them.")};
    QCommandLineOption adjClose{QStringLiteral("adj-close"), QStringLiteral("CSV files of only the adjusted close and the volume (Yahoo, Yahoo Chart, Tiingo, EODHD).")};
    QCommandLineOption noAdjClose{QStringLiteral("no-adj-close"), QStringLiteral("All columns.")};
    QCommandLineOption adjust{QStringLiteral("adjust"),
                              QStringLiteral("Adjust All Prices: open, high, low and close scaled by each day's "
                                             "adjusted close / close, in every output form (Yahoo, Yahoo Chart, "
                                             "Tiingo, EODHD). With --adj-close, CSV files keep the adjusted close "
                                             "alone and MetaStock files get the adjusted bars.")};
    QCommandLineOption newDays{QStringLiteral("new-days"),
                               QStringLiteral("Add New Days: where the save folder holds a ticker's file of this run's "
                                              "form (CSV, --metastock), ask only for the days since its newest one "
                                              "and add them; a file whose last days no longer agree with the "
                                              "service's is rewritten whole, and so is a file of another form. "
                                              "--update ignores it.")};
    QCommandLineOption names{QStringLiteral("names"), QStringLiteral("Add the company name to each CSV file's name.")};
    QCommandLineOption noNames{QStringLiteral("no-names"), QStringLiteral("No company names in file names.")};
    QCommandLineOption metastock{QStringLiteral("metastock"), QStringLiteral("One MetaStock ASCII history file per ticker.")};
    QCommandLineOption update{QStringLiteral("update"), QStringLiteral("One MetaStock daily-update file for all tickers.")};
    QCommandLineOption updateName{QStringLiteral("update-name"),
                                  QStringLiteral("The daily-update file's name (default: the window's, with today's date)."),
                                  QStringLiteral("name")};
    QCommandLineOption replace{QStringLiteral("replace"), QStringLiteral("Replace an existing daily-update file.")};
    QCommandLineOption report{QStringLiteral("report"),
                              QStringLiteral("Also write what became of each ticker to this CSV file."),
                              QStringLiteral("file")};
    // An ordinary option, not the parser's built-in one: runCommandLine() prints the text to the
    // stream it was given and returns, and the process is not ended from inside the parser.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the version.")};

    // An option left out of this list would be unknown to the parser, and using it would be
    // refused as a usage error. The help shows them in this order.
    void addTo(QCommandLineParser& parser) const
    {
        parser.addOptions({get,         source,   tickers,    start,   saveTo,  csv,   ascending,
                           noAscending, adjClose, noAdjClose, adjust,  newDays, names, noNames,
                           metastock,   update,   updateName, replace, report,  help,  version});
    }
};

// Yes/no options: the later word wins over the stored setting.
bool flag(const QCommandLineParser& parser, const QCommandLineOption& on, const QCommandLineOption& off,
          bool stored)
{
    // optionNames() keeps the options in the order they were typed, repeats included. For "--names
    // --no-names --names" the last positions are 2 and 1, so the answer is yes. The search uses
    // each option's first name, so both options should have just that one.
    if (parser.isSet(on) && parser.isSet(off))
        return parser.optionNames().lastIndexOf(on.names().constFirst()) >
               parser.optionNames().lastIndexOf(off.names().constFirst());
    if (parser.isSet(on))
        return true;
    if (parser.isSet(off))
        return false;
    return stored;
}

} // namespace

// Looks at the first argument alone: "--get" or "-h" there chooses the command line, while
// "-platform x --get" opens the window.
bool wantsCommandLine(int argc, char** argv)
{
    // The window's own options (-platform, -style ...) take one dash.
    return argc >= 2 && (std::strncmp(argv[1], "--", 2) == 0 || std::strcmp(argv[1], "-h") == 0);
}

// Only help and version text goes to out; warnings, errors and progress all go to err, so out
// stays free of them. makeClient is not used here but handed on to runSource().
int runCommandLine(const QStringList& arguments, const pelmora::ClientFactory& makeClient,
                   std::FILE* out, std::FILE* err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pelmora downloads daily price history for a list of tickers and saves it for "
                       "charting programs. Without options it opens its window."));
    // Lets "-get" count as "--get"; by default Qt would read it as the three short options g, e
    // and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const Options o;
    o.addTo(parser);
    // Returns the status as well as printing, so that each check can report and leave in one
    // statement.
    auto usageError = [&](const QString& text) {
        say(err, QStringLiteral("pelmora: ") + text);
        say(err, QStringLiteral("Try 'pelmora --help'."));
        return CannotStart;
    };
    // parse() reports its errors to the caller, while process() would print them and end the
    // program. An unknown option is refused here even when --help is given too.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(o.help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), out);
        std::fputs(exitStatusHelp, out);
        return AllSaved;
    }
    if (parser.isSet(o.version)) {
        say(out, QStringLiteral("pelmora %1").arg(QCoreApplication::applicationVersion()));
        return AllSaved;
    }
    if (!parser.isSet(o.get))
        return usageError(QStringLiteral("nothing to do; a download needs --get."));
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
    // The bools add up as numbers: --csv with --update gives 2 and is refused, and none at all
    // gives 0, which later means CSV.
    if (parser.isSet(o.metastock) + parser.isSet(o.update) + parser.isSet(o.csv) > 1)
        return usageError(QStringLiteral("--csv, --metastock and --update exclude one another."));
    if ((parser.isSet(o.updateName) || parser.isSet(o.replace)) && !parser.isSet(o.update))
        return usageError(QStringLiteral("--update-name and --replace go with --update."));

    // The stored settings, as the window would start with them; nothing is stored back.
    QStringList settingErrors;
    const SettingsStore store;
    const StoredOptions stored = store.readOptions(settingErrors);
    const WorkFolders folders = store.readFolders(settingErrors);
    // Settings that could not be read are only warned about; the run goes on with what the store
    // returned.
    for (const QString& error : settingErrors)
        say(err, QStringLiteral("pelmora: warning: ") + error);

    // A stored source counts only if the table has a row for it; otherwise row 0 is used. With
    // that, and with sourceNamed() returning only real indexes, the pointer from sourceAt() can be
    // dereferenced below without a test.
    int sourceIndex = stored.serverId && pelmora::sourceAt(*stored.serverId) ? *stored.serverId : 0;
    if (parser.isSet(o.source)) {
        const std::optional<int> named = sourceNamed(parser.value(o.source));
        if (!named)
            return usageError(QStringLiteral("no source is called '%1'; there are %2.")
                                  .arg(parser.value(o.source), sourceNames()));
        sourceIndex = *named;
    }
    const pelmora::SourceRow& source = *pelmora::sourceAt(sourceIndex);
    // A source may stand in the table without a way to fetch from it. It can be named or stored,
    // but a run with it ends here.
    if (!source.makeFetch)
        return usageError(QStringLiteral("downloading from %1 is not available in this version.")
                              .arg(QLatin1String(source.name)));
    const pelmora::ServiceAddresses services = store.readServices();
    // An empty message means there is nothing to object to. This refusal skips usageError(), so it
    // comes without the hint to try --help.
    if (const QString problem = store.keyMessage(source, services); !problem.isEmpty()) {
        say(err, QStringLiteral("pelmora: ") + problem);
        return CannotStart;
    }

    // At most one of the mode options is set by now, so the order of these tests does not matter.
    const pelmora::TOutputMode mode = parser.isSet(o.update)      ? pelmora::omMStockUpdate
                                      : parser.isSet(o.metastock) ? pelmora::omMStockFormat
                                                                  : pelmora::omCsv;
    // A setting that was never stored counts as off. The result joins option and setting, so the
    // MetaStock check below can refuse a run in which --adj-close was not typed.
    const bool adjClose = flag(parser, o.adjClose, o.noAdjClose, stored.adjClose.value_or(0) > 0);
    // Unlike the adjusted close, this has no stored setting behind it: it is on only when the
    // option is given.
    const bool adjustAll = parser.isSet(o.adjust);
    if (adjustAll && !source.offersAdjClose)
        return usageError(QStringLiteral("%1 gives no adjusted close to adjust the prices by (--adjust).")
                              .arg(QLatin1String(source.name)));
    if (pelmora::adjCloseMeetsMetaStock(source, adjClose, adjustAll, mode))
        return usageError(
            QStringLiteral("\"Save Adj Close\" (--adj-close) keeps only the adjusted close, and MetaStock files "
                           "(--metastock, --update) need the open, high and low as well; leave it out, add "
                           "--no-adj-close where the window stored it, or add --adjust for adjusted bars."));
    const QDate now = today();
    QDate start = now.addDays(-365);
    if (parser.isSet(o.start)) {
        start = QDate::fromString(parser.value(o.start), Qt::ISODate);
        if (!start.isValid())
            return usageError(QStringLiteral("'%1' is no date; write it as yyyy-mm-dd.").arg(parser.value(o.start)));
        // Both limits are allowed and counted in days: a start 7 days back passes, 6 days back is
        // refused. The default of 365 days lies inside and needs no check.
        if (start < now.addDays(-3650) || start > now.addDays(-7))
            return usageError(QStringLiteral("the start date must lie between %1 and %2.")
                                  .arg(now.addDays(-3650).toString(Qt::ISODate),
                                       now.addDays(-7).toString(Qt::ISODate)));
    }
    // Only a warning; the run goes on. 1800 days is a little under five years, so it starts
    // slightly before the full five.
    if (start < now.addDays(-1800) && source.weeklyForLongRanges)
        say(err, QStringLiteral("pelmora: warning: %1 sends weekly data for about five or more years.")
                     .arg(QLatin1String(source.name)));

    // The tickers: the source's own list, or the file given.
    const QString tickerFile = parser.isSet(o.tickers)
                                   ? parser.value(o.tickers)
                                   : QDir(folders.tickerDir).filePath(QLatin1String(source.tickerFile));
    // Also refuses a folder of that name, before the loading is tried.
    if (!QFileInfo(tickerFile).isFile())
        return usageError(QStringLiteral("there is no ticker list '%1'.").arg(QDir::toNativeSeparators(tickerFile)));
    TickerList list;
    // A file that exists can still fail to load; the exception becomes an ordinary usage error
    // here and does not leave this function.
    try {
        list.loadFromFile(tickerFile);
    } catch (const FileError& error) {
        return usageError(error.message());
    }
    // An empty list must stop here: with no entries, zero saved of zero would count as "every
    // ticker was saved" at the end.
    if (list.isEmpty())
        return usageError(QStringLiteral("You need some symbols to download."));

    // --save-to replaces the stored folder of the chosen source. An empty path from either place
    // is refused by canMakeFolder().
    const QString saveTo = parser.isSet(o.saveTo) ? parser.value(o.saveTo) : folders.dataDirs.value(sourceIndex);
    if (!canMakeFolder(saveTo))
        return usageError(QStringLiteral("the save folder '%1' cannot be made.").arg(QDir::toNativeSeparators(saveTo)));

    const pelmora::RegionalSettings regional = regionalSettingsOf(QLocale::system());
    QString updateName;
    if (mode == pelmora::omMStockUpdate) {
        // Without --update-name, today's date in the regional form is put into the source's name
        // pattern.
        updateName = parser.isSet(o.updateName)
                         ? parser.value(o.updateName)
                         : QLatin1String(source.updateFilePattern)
                               .arg(QString::fromStdString(pelmora::formatDayMonthYear(regional, pelmora::Clock::today())));
        // A save folder still to be made will be empty: only the name itself can be wrong.
        const QTemporaryDir empty;
        // The name check needs a folder that exists. If the save folder does not yet, an empty
        // temporary one stands in for it, and QTemporaryDir removes that at the end of this block.
        const QString folder = QFileInfo(saveTo).isDir() ? saveTo : empty.path();
        const std::string problem = pelmora::updateFileNameProblem(localPath(folder), localPath(updateName));
        if (!problem.empty())
            return usageError(QString::fromLocal8Bit(problem.c_str()));
        // Outside --replace an existing file is never accepted, so an update written earlier in
        // the day under the default name is not overwritten unasked.
        if (QFileInfo::exists(QDir(saveTo).filePath(updateName)) && !parser.isSet(o.replace))
            return usageError(QStringLiteral("%1 already exists; --replace replaces it.").arg(updateName));
    }

    QString tempProblem;
    // Fetched before the lock is taken because the save folder must first be compared with it;
    // that comparison follows links in the parts that exist.
    const QString tempDir = FileUtils::getTempDirectory(&tempProblem);
    if (tempDir.isEmpty())
        return usageError(QStringLiteral("no private temporary folder could be made in '%1': %2.")
                              .arg(QDir::toNativeSeparators(QDir::tempPath()), tempProblem));
    // Downloads there are deleted: results saved there would be lost.
    if (FileUtils::isSameOrInside(saveTo, tempDir))
        return usageError(QStringLiteral("the save folder '%1' is Pelmora's temporary folder '%2' or lies in it, where "
                                         "files are deleted; choose another.")
                              .arg(QDir::toNativeSeparators(saveTo), QDir::toNativeSeparators(tempDir)));
    // Declared at function level, so the lock object lives through the download, the conversion
    // and the report.
    RunLock lock(FileUtils::getRunLockFolder());
    switch (lock.tryLock()) {
    case RunLock::Result::Locked:
        break;
    // The process number is shown only when the lock knows it; a holder of 0 or less gives the
    // message without one.
    case RunLock::Result::Busy:
        return usageError(lock.holder() > 0
                              ? QStringLiteral("another Pelmora download is running (process %1); try "
                                               "again when it has ended.").arg(lock.holder())
                              : QStringLiteral("another Pelmora download is running; try again when it has ended."));
    case RunLock::Result::Failed:
        return usageError(QStringLiteral("the run lock '%1' cannot be written: %2.")
                              .arg(QDir::toNativeSeparators(lock.path()), lock.failure()));
    }
    // Done only once the lock is held, so a run refused earlier leaves no new, empty save folder
    // behind. mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(saveTo))
        return usageError(QStringLiteral("the save folder '%1' cannot be made.").arg(QDir::toNativeSeparators(saveTo)));

    // Settings a MetaStock mode leaves out, as the window's option rules do.
    int runSerial = int(QRandomGenerator::global()->bounded(10000));
    pelmora::RunRequest request;
    request.fetch.mode = mode;
    // Names are added in CSV mode only; in a MetaStock mode neither --names nor the stored setting
    // has any effect.
    request.fetch.addName = mode == pelmora::omCsv &&
                            flag(parser, o.names, o.noNames, stored.addSymbolName.value_or(0) > 0);
    request.fetch.today = {now.year(), now.month(), now.day()};
    request.fetch.pickerDate = {start.year(), start.month(), start.day()};
    request.fetch.tempDir = localPath(tempDir);
    request.conversion.outputMode = mode;
    request.conversion.saveToDir = localPath(saveTo);
    // Fetching and converting are given the same temporary folder, so that the downloads of the
    // one are found by the other.
    request.conversion.tempDir = request.fetch.tempDir;
    pelmora::setAdjustedPrices(source, adjClose, adjustAll, request.conversion);
    request.conversion.ascending = flag(parser, o.ascending, o.noAscending, stored.ascending.value_or(0) > 0);
    request.conversion.regional = regional;
    // Only the address is passed on, so runSerial must stay alive as long as the request is used.
    // It starts at a random value from 0 to 9999.
    request.conversion.runSerial = &runSerial;
    // Empty in the other modes, where no update name was worked out.
    request.updateFileName = localPath(updateName);
    request.newDays = parser.isSet(o.newDays);

    // Meaningful in update mode only; with an empty updateName it is just the save folder, and
    // outputOf does not use it then.
    const QString updatePath = QDir(saveTo).filePath(updateName);
    // In update mode every download ends in the one shared file; otherwise the path is worked out
    // for each download. The captures are references, so updatePath and request must outlive the
    // host that keeps this function.
    auto outputOf = [&](const std::string& download) {
        if (mode == pelmora::omMStockUpdate)
            return updatePath;
        return QFile::decodeName(pelmora::conversionOutputPath(download, request.conversion).c_str());
    };
    // The last argument holds back the "saved" lines in update mode: the tickers share one file
    // there, so none counts as saved until runSource() has returned without an error.
    ConsoleRunHost host(list.entries(), err, outputOf, mode == pelmora::omMStockUpdate);
    // Built from the host's stop token and declared after the host, so it is destroyed before the
    // host is.
    const StopOnInterrupt stopOnInterrupt(host.stopToken());
    pelmora::WorkList updateWorkList, convertWorkList;
    try {
        pelmora::runSource(source, services, host, makeClient, request, updateWorkList,
                           convertWorkList);
        // Reached only when runSource() did not throw. In the other modes nothing is held and this
        // does nothing.
        host.confirmSaved();
    } catch (const std::exception& error) {
        // What ends a run in the window with a message ends it here, told the same way.
        const QString text = QString::fromLocal8Bit(error.what());
        // Turns only the held tickers into failures. Those already told as saved, as in CSV mode,
        // keep that result and still count.
        host.failConverted(text);
        say(err, QStringLiteral("pelmora: ") + text);
    }
    // Must come before the counts and the report are read: it gives a failure and a reason to each
    // ticker the run never got to.
    host.finish();
    // Of five tickers, five saved gives 0, none gives 3 and two give 1.
    const int status = host.savedCount() == host.entryCount() ? AllSaved
                       : host.savedCount() == 0              ? NothingSaved
                                                             : SomeFailed;
    if (parser.isSet(o.report) && !writeReport(parser.value(o.report), host.outcomes())) {
        say(err, QStringLiteral("pelmora: the report '%1' could not be written.").arg(parser.value(o.report)));
        // A lost report turns a full success into 1, while a run that saved nothing keeps its 3.
        return std::max(status, SomeFailed);
    }
    return status;
}
