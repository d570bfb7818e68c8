/*
 * Runs the program from a terminal instead of its window. runCommandLine parses the words, answers
 * help and version itself, hands a connection check to runCheck, and otherwise takes a download
 * through a chain of checks before anything is fetched. Those checks combine the options with the
 * stored settings and the row of the chosen source; the run lock and the save folder come last, so
 * that a refused command leaves little behind. The download itself is a RunJob reporting to a
 * ConsoleRunHost, whose count of saved tickers becomes the exit status. Complaints go to err,
 * while help, version and check steps go to out.
 */
#include "CommandLine.h"

#include "ConsoleRunHost.h"
#include "ConnectionCheck.h"
#include "Conversion.h"
#include "FileError.h"
#include "FileUtils.h"
#include "LayoutSetting.h"
#include "MStockUpdate.h"
#include "MetaStockFolderOutput.h"
#include "ProxySetting.h"
#include "RegionalLocale.h"
#include "RunJob.h"
#include "RunSetup.h"
#include "SettingsStore.h"
#include "StartDate.h"
#include "TickerList.h"
#include "TickerText.h"
#include "Translation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

namespace {

// Scripts see these numbers, and exitStatusHelp lists the same ones, so the two have to change
// together. Their order matters too: a report that cannot be written raises the status with
// std::max.
constexpr int AllSaved = 0;
constexpr int SomeFailed = 1;
constexpr int CannotStart = 2;
constexpr int NothingSaved = 3;

// The macro only marks the text for the translation tools; the lookup happens where the help is
// printed. The text ends in a line break, which is cut off there because say adds its own.
const char exitStatusHelp[] = QT_TRANSLATE_NOOP(
    "CommandLine", "\nExit status:\n"
                   "  0  every ticker was saved\n"
                   "  1  some tickers were saved, some were not\n"
                   "  2  bad usage, or a run that could not start; nothing was downloaded or written\n"
                   "  3  nothing was saved\n"
                   "With --check: 0 when a history arrived, 2 for bad usage, 3 when none arrived.\n");

// Text is converted to the encoding of the user's locale, so translated messages and file names
// show properly in a terminal that does not use UTF-8.
void say(std::FILE* stream, const QString& text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
}

// The short name of each source on the command line: the first word of its name in the
// source box, or, when an earlier source has that word already, the whole name with
// "-" for its blanks ("yahoo" is Yahoo, "yahoo-chart" is Yahoo Chart).
QStringList shortSourceNames()
{
    // The result has one name per row of the table, in the table's order; sourceNamed relies on
    // that to pair a short name with its row.
    QStringList names;
    for (const pelmora::SourceRow& row : pelmora::sourceTable()) {
        const QString full = QString::fromLatin1(row.name).toLower();
        const QString word = full.section(u' ', 0, 0);
        // Only earlier rows are looked at, so a source named by a single word has to stand before
        // longer names that begin with it. With "Yahoo Chart" ahead of "Yahoo", both would end up
        // as "yahoo".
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
    // The first row matching in one of the three forms wins, and its position is returned as the
    // source number that sourceAt takes. "YAHOO CHART" and "yahoo-chart" both find the row named
    // Yahoo Chart.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString full = QLatin1String(rows[i].name);
        if (name.compare(full, Qt::CaseInsensitive) == 0 ||
            name.compare(QString(full).replace(u' ', u'-'), Qt::CaseInsensitive) == 0 ||
            name.compare(shortNames.at(qsizetype(i)), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return std::nullopt;
}

// Serves both the help text and the error for an unknown source, so both follow the source table
// without being edited.
QString sourceNames()
{
    return shortSourceNames().join(QStringLiteral(", "));
}

// The sources whose rows offer "Save Adj Close", by their names in the source box.
QString adjCloseSourceNames()
{
    QStringList names;
    for (const pelmora::SourceRow& row : pelmora::sourceTable())
        if (row.offersAdjClose)
            names.append(QLatin1String(row.name));
    return names.join(QStringLiteral(", "));
}

// The folder exists, or its nearest existing ancestor is a folder to make it in.
bool canMakeFolder(const QString& path)
{
    // An empty path has to be refused first, since QDir takes it as the current folder and the
    // walk below would accept it.
    if (path.isEmpty())
        return false;
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    // Climbs until something exists: for /data/new/deep with only /data there, it tries /data/new,
    // then stops at /data. Nothing is created and permissions are not looked at, so making the
    // folder can still fail later.
    while (!info.exists()) {
        const QString parent = info.path();
        // The root is its own parent; without this test a root that does not exist, such as an
        // absent Windows drive, would loop for ever.
        if (parent == info.filePath())
            return false;
        info = QFileInfo(parent);
    }
    // The nearest thing that exists may be a plain file, and no folder can be made beneath one.
    return info.isDir();
}

// Holds the option definitions, used both to set up the parser and to ask it what was given. The
// texts are translated when an object is constructed, so the translations have to be installed
// before that. An option with a value name as its last argument takes a value; the others are
// plain switches.
struct Options {
    QCommandLineOption get{
        QStringLiteral("get"),
        QCoreApplication::translate("CommandLine", "Download the ticker list of a source, without the window.")};
    // The list of names is filled in from the source table, so a new row shows up in the help by
    // itself.
    QCommandLineOption source{
        QStringLiteral("source"),
        QCoreApplication::translate("CommandLine", "The data source: %1 (default: the one last picked in the window).")
            .arg(sourceNames()),
        QCoreApplication::translate("CommandLine", "name")};
    QCommandLineOption tickers{
        QStringLiteral("tickers"),
        QCoreApplication::translate(
            "CommandLine", "Read the tickers from this file, one a line, instead of the source's ticker list."),
        QCoreApplication::translate("CommandLine", "file")};
    QCommandLineOption start{QStringLiteral("start"),
                             QCoreApplication::translate("CommandLine",
                                                         "The start date, as in the window: between ten "
                                                         "years and a week back (default: a year back)."),
                             QCoreApplication::translate("CommandLine", "yyyy-mm-dd")};
    QCommandLineOption saveTo{
        QStringLiteral("save-to"),
        QCoreApplication::translate("CommandLine",
                                    "Save into this folder instead of the source's save folder (made when missing)."),
        QCoreApplication::translate("CommandLine", "folder")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           QCoreApplication::translate("CommandLine", "One CSV file per ticker (the default).")};
    QCommandLineOption ascending{QStringLiteral("ascending"),
                                 QCoreApplication::translate("CommandLine", "CSV files oldest day first.")};
    QCommandLineOption noAscending{
        QStringLiteral("no-ascending"),
        QCoreApplication::translate("CommandLine", "CSV files in the order the service sends them.")};
    QCommandLineOption adjClose{
        QStringLiteral("adj-close"),
        QCoreApplication::translate("CommandLine", "CSV files of only the adjusted close and the volume (%1).")
            .arg(adjCloseSourceNames())};
    QCommandLineOption noAdjClose{QStringLiteral("no-adj-close"),
                                  QCoreApplication::translate("CommandLine", "All columns.")};
    // Unlike the yes/no pairs around it, this has no opposite and no stored setting behind it:
    // adjusting happens only when the option is given.
    QCommandLineOption adjust{QStringLiteral("adjust"),
                              QCoreApplication::translate(
                                  "CommandLine", "Adjust All Prices: open, high, low and close scaled by each day's "
                                                 "adjusted close / close, in every output form (Yahoo, Yahoo Chart, "
                                                 "Tiingo, EODHD). With --adj-close, CSV files keep the adjusted close "
                                                 "alone and MetaStock files get the adjusted bars.")};
    QCommandLineOption newDays{
        QStringLiteral("new-days"),
        QCoreApplication::translate("CommandLine",
                                    "Add New Days: where the save folder holds a ticker's file of this run's "
                                    "form (CSV, --metastock), ask only for the days since its newest one "
                                    "and add them; a file whose last days no longer agree with the "
                                    "service's is rewritten whole, and so is a file of another form. "
                                    "--update ignores it.")};
    QCommandLineOption names{
        QStringLiteral("names"),
        QCoreApplication::translate("CommandLine", "Add the company name to each CSV file's name.")};
    QCommandLineOption noNames{QStringLiteral("no-names"),
                               QCoreApplication::translate("CommandLine", "No company names in file names.")};
    QCommandLineOption metastock{
        QStringLiteral("metastock"),
        QCoreApplication::translate("CommandLine", "One MetaStock ASCII history file per ticker.")};
    QCommandLineOption update{
        QStringLiteral("update"),
        QCoreApplication::translate("CommandLine", "One MetaStock daily-update file for all tickers.")};
    QCommandLineOption metastockFolder{
        QStringLiteral("metastock-folder"),
        QCoreApplication::translate("CommandLine",
                                    "The save folder as a MetaStock data folder, a security per ticker.")};
    QCommandLineOption layout{
        QStringLiteral("layout"),
        QCoreApplication::translate("CommandLine", "The layout of the per-ticker files: csv, amibroker, ninjatrader, "
                                                   "metatrader5 or custom (the stored one when not given)."),
        QCoreApplication::translate("CommandLine", "name")};
    QCommandLineOption updateName{
        QStringLiteral("update-name"),
        QCoreApplication::translate("CommandLine",
                                    "The daily-update file's name (default: the window's, with today's date)."),
        QCoreApplication::translate("CommandLine", "name")};
    QCommandLineOption replace{QStringLiteral("replace"),
                               QCoreApplication::translate("CommandLine", "Replace an existing daily-update file.")};
    QCommandLineOption report{
        QStringLiteral("report"),
        QCoreApplication::translate("CommandLine", "Also write what became of each ticker to this CSV file."),
        QCoreApplication::translate("CommandLine", "file")};
    QCommandLineOption check{
        QStringLiteral("check"),
        QCoreApplication::translate("CommandLine",
                                    "Check the connection to a source: one real request for TICKER (default: "
                                    "the first of the source's list), each step told in plain words; saves nothing.")};
    QCommandLineOption proxy{
        QStringLiteral("proxy"),
        QCoreApplication::translate("CommandLine",
                                    "For this run, the proxy to go through (http://, https://, socks5:// or "
                                    "socks5h://[user:password@]host[:port]), or none; instead of the Proxy "
                                    "setting and the environment's proxy variables."),
        QCoreApplication::translate("CommandLine", "url")};
    // Defined by hand rather than through the parser's own help option, because runCommandLine
    // writes the help to the stream it was given and adds the exit statuses.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QCoreApplication::translate("CommandLine", "Show this help.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QCoreApplication::translate("CommandLine", "Show the version.")};

    // A new option must be added to this list as well as declared above; otherwise the parser
    // rejects it as unknown. The order here is the order in the help.
    void addTo(QCommandLineParser& parser) const
    {
        parser.addOptions(
            {get,        source,  tickers, start, saveTo,  csv,       ascending, noAscending,     adjClose,
             noAdjClose, adjust,  newDays, names, noNames, metastock, update,    metastockFolder, layout,
             updateName, replace, report,  check, proxy,   help,      version});
    }
};

// Yes/no options: the later word wins over the stored setting.
bool flag(const QCommandLineParser& parser, const QCommandLineOption& on, const QCommandLineOption& off, bool stored)
{
    // optionNames keeps the options in the order they were typed, repeats included. For
    // --ascending --no-ascending --ascending the last positions are 2 and 1, so the answer is yes.
    if (parser.isSet(on) && parser.isSet(off))
        return parser.optionNames().lastIndexOf(on.names().constFirst()) >
               parser.optionNames().lastIndexOf(off.names().constFirst());
    if (parser.isSet(on))
        return true;
    if (parser.isSet(off))
        return false;
    return stored;
}

// Returns the status as well as printing, so that a caller can complain and leave in one
// statement. The usageError lambda in runCommandLine does the same for the download path.
int usage(std::FILE* err, const QString& text)
{
    say(err, QCoreApplication::translate("CommandLine", "pelmora: %1").arg(text));
    say(err, QCoreApplication::translate("CommandLine", "Try 'pelmora --help'."));
    return CannotStart;
}

// The source --source names, else the one last picked in the window; an error message
// in problem when there is none.
std::optional<int> chosenSource(const QCommandLineParser& parser, const Options& o, const StoredOptions& stored,
                                QString& problem)
{
    // A stored number without a row in the table falls back to source 0, which keeps the pointer
    // from sourceAt below from being null.
    int index = stored.serverId && pelmora::sourceAt(*stored.serverId) ? *stored.serverId : 0;
    if (parser.isSet(o.source)) {
        const std::optional<int> named = sourceNamed(parser.value(o.source));
        if (!named) {
            problem = QCoreApplication::translate("CommandLine", "no source is called '%1'; there are %2.")
                          .arg(parser.value(o.source), sourceNames());
            return std::nullopt;
        }
        index = *named;
    }
    // A row may be listed without a way to download from it; such a source can be named but not
    // used. The test comes after --source is applied, so a stored source of that kind does not
    // stand in the way of another choice.
    if (!pelmora::sourceAt(index)->makeFetch) {
        problem = QCoreApplication::translate("CommandLine", "downloading from %1 is not available in this version.")
                      .arg(QLatin1String(pelmora::sourceAt(index)->name));
        return std::nullopt;
    }
    return index;
}

// pelmora --check: one real request, told step by step on out.
int runCheck(const QCommandLineParser& parser, const Options& o, const std::optional<std::string>& proxy,
             const pelmora::ClientFactory& makeClient, std::FILE* out, std::FILE* err)
{
    // The parser accepts as many bare words as are typed, so the limit of one ticker is kept here;
    // the message names the second word.
    if (parser.positionalArguments().size() > 1)
        return usage(err, QCoreApplication::translate("CommandLine", "--check takes one ticker; '%1' is one too many.")
                              .arg(parser.positionalArguments().at(1)));
    QStringList settingErrors;
    const SettingsStore store;
    const StoredOptions stored = store.readOptions(settingErrors);
    const WorkFolders folders = store.readFolders(settingErrors);
    // Settings that could not be read are told as warnings only, and the check goes on with what
    // was read.
    for (const QString& error : settingErrors)
        say(err, QCoreApplication::translate("CommandLine", "pelmora: warning: %1").arg(error));
    QString problem;
    const std::optional<int> index = chosenSource(parser, o, stored, problem);
    if (!index)
        return usage(err, problem);
    const pelmora::SourceRow& source = *pelmora::sourceAt(*index);
    pelmora::ServiceAddresses services = store.readServices();
    // Replaces the stored proxy in this local object only. When --proxy is not given the optional
    // is empty and the stored setting stands.
    if (proxy)
        services.setSetting("Proxy", *proxy);
    // A problem with the source's key is a matter of settings and not of how the command was
    // typed, so the hint to try --help is left out.
    if (const QString keyProblem = store.keyMessage(source, services); !keyProblem.isEmpty()) {
        say(err, QCoreApplication::translate("CommandLine", "pelmora: %1").arg(keyProblem));
        return CannotStart;
    }

    // The ticker given, else the first of the source's list, else its first default one.
    QString ticker = parser.positionalArguments().value(0).trimmed();
    if (ticker.isEmpty()) {
        TickerList list;
        // A ticker list that cannot be read does not stop the check; the source's first default
        // ticker is used then.
        try {
            list.loadFromFile(QDir(folders.tickerDir).filePath(QLatin1String(source.tickerFile)));
        } catch (const FileError&) {
        }
        ticker = list.isEmpty() ? QLatin1String(source.defaultTickers.front()) : list.entries().constFirst();
    }
    // The ticker may come from the command line or from a file. The message shows control
    // characters in a visible form instead of sending them raw to the terminal.
    if (ticker.isEmpty() || holdsControlCharacter(ticker))
        return usage(
            err,
            QCoreApplication::translate("CommandLine", "'%1' is no ticker.").arg(showingControlCharacters(ticker)));

    QString tempProblem;
    const QString tempDir = FileUtils::getTempDirectory(&tempProblem);
    if (tempDir.isEmpty())
        return usage(
            err, QCoreApplication::translate("CommandLine", "no private temporary folder could be made in '%1': %2.")
                     .arg(QDir::toNativeSeparators(QDir::tempPath()), tempProblem));
    // The random ending gives each check a folder of its own. QTemporaryDir deletes it when the
    // object is destroyed, so it has to stay in scope until checkConnection has returned.
    const QTemporaryDir checkDir(QDir(tempDir).filePath(QStringLiteral("check-XXXXXX")));
    if (!checkDir.isValid())
        return usage(err, QCoreApplication::translate("CommandLine", "no folder could be made in '%1'.")
                              .arg(QDir::toNativeSeparators(tempDir)));

    // Declared before the interrupt handler and the wait function that refer to it, so that it is
    // destroyed after them.
    pelmora::StopToken stop;
    const StopOnInterrupt stopOnInterrupt(stop);
    // The clock is read once, so both ends of the range belong to the same day even if midnight
    // passes. On 2026-12-15 the range starts at 2026-11-15.
    const QDate now = clockToday();
    const QDate start = now.addDays(-30);
    pelmora::CheckRequest request;
    request.ticker = localPath(ticker);
    request.fetch.mode = pelmora::OutputMode::Csv;
    request.fetch.today = {now.year(), now.month(), now.day()};
    request.fetch.pickerDate = {start.year(), start.month(), start.day()};
    request.fetch.tempDir = localPath(QDir(checkDir.path()).filePath(QString()));
    request.stop = &stop;
    // Sleeps in slices of 20 ms so that a stop request cuts a long pause short: a 5 second wait
    // ends about 20 ms after the request instead of running out. True means that the whole pause
    // passed without a stop. The steady clock is used because changes to the system time do not
    // move it.
    request.wait = [&stop](std::chrono::milliseconds pause) {
        const auto until = std::chrono::steady_clock::now() + pause;
        while (std::chrono::steady_clock::now() < until) {
            if (stop.stopRequested())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return !stop.stopRequested();
    };
    const bool arrived =
        pelmora::checkConnection(source, services, makeClient, request, [out](const std::string& line) {
            std::fputs((line + '\n').c_str(), out);
            // Without the flush, the steps would appear only at the end when out is a pipe or a
            // file, since such streams are buffered.
            std::fflush(out);
        });
    return arrived ? AllSaved : NothingSaved;
}

} // namespace

// Only the first word decides, so an option for the command line has to come first: a command
// starting with -platform opens the window even if --get follows. The count is tested before
// argv[1] is read.
bool wantsCommandLine(int argc, char** argv)
{
    // The window's own options (-platform, -style ...) take one dash.
    return argc >= 2 && (std::strncmp(argv[1], "--", 2) == 0 || std::strcmp(argv[1], "-h") == 0);
}

// The first entry of arguments has to be the program's name, as QCommandLineParser skips it. The
// order of the checks matters: contradictions between options are found before settings are read,
// and the lock is taken before the save folder is made. Most refusals return CannotStart through
// usageError.
int runCommandLine(const QStringList& arguments, const pelmora::ClientFactory& makeClient, std::FILE* out,
                   std::FILE* err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Pelmora downloads daily price history for a list of tickers and saves it for "
                       "charting programs. Without options it opens its window."));
    // Makes -get mean the same as --get; by default Qt would read it as the three short options g,
    // e and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const Options o;
    o.addTo(parser);
    // This entry only describes the ticker in the help. How many words are allowed is checked
    // separately for --check and --get.
    parser.addPositionalArgument(QStringLiteral("ticker"), QStringLiteral("With --check: the ticker to ask for."),
                                 QStringLiteral("[TICKER]"));
    auto usageError = [&](const QString& text) {
        say(err, QCoreApplication::translate("CommandLine", "pelmora: %1").arg(text));
        say(err, QCoreApplication::translate("CommandLine", "Try 'pelmora --help'."));
        return CannotStart;
    };
    // parse is used instead of process, because process prints messages and ends the program by
    // itself, bypassing out, err and the exit statuses here.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Help and version are answered before the options are checked against one another, so they
    // work beside a combination that would otherwise be refused.
    if (parser.isSet(o.help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), out);
        say(out, QCoreApplication::translate("CommandLine", exitStatusHelp).chopped(1));
        return AllSaved;
    }
    if (parser.isSet(o.version)) {
        say(out, QCoreApplication::translate("CommandLine", "pelmora %1").arg(QCoreApplication::applicationVersion()));
        return AllSaved;
    }
    std::optional<std::string> proxy;
    // The optional tells "not given" apart from a given value: only a given one, including none,
    // replaces the stored proxy later on.
    if (parser.isSet(o.proxy)) {
        proxy = parser.value(o.proxy).toStdString();
        // The address as written may hold a password: only its masked form is told.
        if (pelmora::parseProxySetting(*proxy).kind == pelmora::ProxySetting::Kind::Invalid)
            return usageError(
                QCoreApplication::translate("CommandLine",
                                            "--proxy takes http://, https://, socks5:// or socks5h:// with a host "
                                            "(and :port, user:password@ where needed), or none; '%1' is none of these.")
                    .arg(QString::fromStdString(pelmora::maskedProxy(*proxy))));
    }
    if (parser.isSet(o.check) && parser.isSet(o.get))
        return usageError(QCoreApplication::translate("CommandLine", "--check and --get exclude one another."));
    // From here a check goes its own way. runCheck looks only at the source, the proxy and the
    // ticker, so other options given beside --check have no effect.
    if (parser.isSet(o.check))
        return runCheck(parser, o, proxy, makeClient, out, err);
    if (!parser.isSet(o.get))
        return usageError(QCoreApplication::translate("CommandLine", "nothing to do; a download needs --get."));
    if (!parser.positionalArguments().isEmpty())
        return usageError(QCoreApplication::translate("CommandLine", "unexpected argument '%1'.")
                              .arg(parser.positionalArguments().constFirst()));
    // Each isSet counts as 0 or 1, so a sum above 1 means that two forms were asked for. A sum of
    // 0 is fine and gives CSV below.
    if (parser.isSet(o.metastock) + parser.isSet(o.update) + parser.isSet(o.csv) + parser.isSet(o.metastockFolder) > 1)
        return usageError(QCoreApplication::translate(
            "CommandLine", "--csv, --metastock, --update and --metastock-folder exclude one another."));
    // Both options concern the single daily-update file, so using them with another form is
    // refused rather than ignored.
    if ((parser.isSet(o.updateName) || parser.isSet(o.replace)) && !parser.isSet(o.update))
        return usageError(QCoreApplication::translate("CommandLine", "--update-name and --replace go with --update."));

    // The stored settings, as the window would start with them; nothing is stored back.
    QStringList settingErrors;
    const SettingsStore store;
    const StoredOptions stored = store.readOptions(settingErrors);
    const WorkFolders folders = store.readFolders(settingErrors);
    for (const QString& error : settingErrors)
        say(err, QCoreApplication::translate("CommandLine", "pelmora: warning: %1").arg(error));

    // Follows the same rule as chosenSource, with the same messages; a change to how a source is
    // picked has to be made in both places.
    int sourceIndex = stored.serverId && pelmora::sourceAt(*stored.serverId) ? *stored.serverId : 0;
    if (parser.isSet(o.source)) {
        const std::optional<int> named = sourceNamed(parser.value(o.source));
        if (!named)
            return usageError(QCoreApplication::translate("CommandLine", "no source is called '%1'; there are %2.")
                                  .arg(parser.value(o.source), sourceNames()));
        sourceIndex = *named;
    }
    const pelmora::SourceRow& source = *pelmora::sourceAt(sourceIndex);
    if (!source.makeFetch)
        return usageError(
            QCoreApplication::translate("CommandLine", "downloading from %1 is not available in this version.")
                .arg(QLatin1String(source.name)));
    pelmora::ServiceAddresses services = store.readServices();
    if (proxy)
        services.setSetting("Proxy", *proxy);
    // Asked before the ticker list and the folders are looked at, so a problem with the key ends
    // the command without touching the disk.
    if (const QString problem = store.keyMessage(source, services); !problem.isEmpty()) {
        say(err, QCoreApplication::translate("CommandLine", "pelmora: %1").arg(problem));
        return CannotStart;
    }

    // At most one of these options is set at this point, so the order of the tests does not
    // matter; with none set the result is CSV.
    const pelmora::OutputMode mode = parser.isSet(o.update)            ? pelmora::OutputMode::MStockUpdate
                                     : parser.isSet(o.metastock)       ? pelmora::OutputMode::MStockFormat
                                     : parser.isSet(o.metastockFolder) ? pelmora::OutputMode::MStockFolder
                                                                       : pelmora::OutputMode::Csv;
    // A setting that was never stored counts as 0, which means off.
    const bool adjClose = flag(parser, o.adjClose, o.noAdjClose, stored.adjClose.value_or(0) > 0);
    if (parser.isSet(o.layout) && mode != pelmora::OutputMode::Csv)
        return usageError(
            QCoreApplication::translate("CommandLine", "--layout goes with the per-ticker text files (--csv)."));
    LayoutChoice layoutChoice = LayoutSetting::read();
    // Only the name is replaced; whatever else the stored choice holds is kept and passed on to
    // layoutOf.
    if (parser.isSet(o.layout))
        layoutChoice.name = parser.value(o.layout);
    QString layoutProblem;
    const std::optional<pelmora::TextLayout> layout = LayoutSetting::layoutOf(layoutChoice, layoutProblem);
    // A layout that cannot be used matters only for CSV: a MetaStock run goes on despite a faulty
    // stored one. Past this point layout holds a value whenever the mode is CSV, and the uses of
    // it below depend on that.
    if (mode == pelmora::OutputMode::Csv && !layout)
        return usageError(layoutProblem);
    // The last condition lets a stored "Save Adj Close" pass when the chosen source does not offer
    // it, since the setting may have been made for another source.
    if (mode == pelmora::OutputMode::Csv && !layout->isStandard() && adjClose && source.offersAdjClose)
        return usageError(
            QCoreApplication::translate("CommandLine",
                                        "\"Save Adj Close\" (--adj-close) writes the CSV quote file of the adjusted "
                                        "close alone; the layout %1 needs the open, high and low as well.")
                .arg(layoutChoice.name));
    const bool adjustAll = parser.isSet(o.adjust);
    if (adjustAll && !source.offersAdjClose)
        return usageError(
            QCoreApplication::translate("CommandLine", "%1 gives no adjusted close to adjust the prices by (--adjust).")
                .arg(QLatin1String(source.name)));
    // The adjClose tested here may come from the stored setting as well as from the command line,
    // which is why the message also names --no-adj-close.
    if (pelmora::adjCloseMeetsMetaStock(source, adjClose, adjustAll, mode))
        return usageError(QCoreApplication::translate(
            "CommandLine",
            "\"Save Adj Close\" (--adj-close) keeps only the adjusted close, and MetaStock files "
            "(--metastock, --update, --metastock-folder) need the open, high and low as well; leave it out, add "
            "--no-adj-close where the window stored it, or add --adjust for adjusted bars."));
    // One reading of the clock serves the allowed range, the weekly-data warning and the request,
    // so they cannot disagree around midnight.
    const QDate now = clockToday();
    const StartDateRange starts = startDateRange(now);
    QDate start = starts.initial;
    if (parser.isSet(o.start)) {
        // fromString gives an invalid date both for text in another form and for a day that does
        // not exist, such as 2026-02-30.
        start = QDate::fromString(parser.value(o.start), Qt::ISODate);
        if (!start.isValid())
            return usageError(QCoreApplication::translate("CommandLine", "'%1' is no date; write it as yyyy-mm-dd.")
                                  .arg(parser.value(o.start)));
        if (!starts.holds(start))
            return usageError(QCoreApplication::translate("CommandLine", "the start date must lie between %1 and %2.")
                                  .arg(starts.earliest.toString(Qt::ISODate), starts.latest.toString(Qt::ISODate)));
    }
    // This is only a warning: the run goes on with the start date as given.
    if (startGivesWeeklyData(source, start, now))
        say(err, QCoreApplication::translate("CommandLine",
                                             "pelmora: warning: %1 sends weekly data for about five or more years.")
                     .arg(QLatin1String(source.name)));

    // The tickers: the source's own list, or the file given.
    const QString tickerFile = parser.isSet(o.tickers)
                                   ? parser.value(o.tickers)
                                   : QDir(folders.tickerDir).filePath(QLatin1String(source.tickerFile));
    // Tested before loading so that a missing file, or a folder given by mistake, gets its own
    // message; failures while reading come from the FileError below.
    if (!QFileInfo(tickerFile).isFile())
        return usageError(QCoreApplication::translate("CommandLine", "there is no ticker list '%1'.")
                              .arg(QDir::toNativeSeparators(tickerFile)));
    TickerList list;
    try {
        list.loadFromFile(tickerFile);
    } catch (const FileError& error) {
        return usageError(error.message());
    }
    // An empty list has to be refused here: with no entries, 0 saved of 0 would count as
    // everything saved at the end.
    if (list.isEmpty())
        return usageError(QCoreApplication::translate("CommandLine", "You need some symbols to download."));

    // value gives an empty string when no folder is stored for this source, and canMakeFolder
    // refuses an empty path.
    const QString saveTo = parser.isSet(o.saveTo) ? parser.value(o.saveTo) : folders.dataDirs.value(sourceIndex);
    if (!canMakeFolder(saveTo))
        return usageError(QCoreApplication::translate("CommandLine", "the save folder '%1' cannot be made.")
                              .arg(QDir::toNativeSeparators(saveTo)));

    const pelmora::RegionalSettings regional = regionalSettingsOf(QLocale::system());
    QString updateName;
    if (mode == pelmora::OutputMode::MStockUpdate) {
        updateName = parser.isSet(o.updateName) ? parser.value(o.updateName) : defaultUpdateFileName(source, regional);
        // A save folder still to be made will be empty: only the name itself can be wrong.
        const QTemporaryDir empty;
        // The name is checked against the real folder if there is one, otherwise against a
        // temporary folder that is deleted at the end of this block.
        const QString folder = QFileInfo(saveTo).isDir() ? saveTo : empty.path();
        const std::string problem = pelmora::updateFileNameProblem(localPath(folder), localPath(updateName));
        if (!problem.empty())
            return usageError(shownCoreText(problem));
        // An existing file is refused before any download unless --replace is given, so a long run
        // does not end in a name that is already taken.
        if (QFileInfo::exists(QDir(saveTo).filePath(updateName)) && !parser.isSet(o.replace))
            return usageError(QCoreApplication::translate("CommandLine", "%1 already exists; --replace replaces it.")
                                  .arg(updateName));
    }

    // The result carries the run lock and the path of the temporary folder. It stays in scope
    // until the function returns, past the end of the download.
    const PreparedRun prepared = prepareRun(saveTo);
    // There is no default branch, so a compiler can warn when a new kind of refusal is added and
    // not handled here.
    switch (prepared.refusal) {
    case PreparedRun::Refusal::None:
        break;
    case PreparedRun::Refusal::NoTemporaryFolder:
        return usageError(
            QCoreApplication::translate("CommandLine", "no private temporary folder could be made in '%1': %2.")
                .arg(QDir::toNativeSeparators(QDir::tempPath()), prepared.tempProblem));
    case PreparedRun::Refusal::SaveFolderInTemporaryFolder:
        return usageError(
            QCoreApplication::translate("CommandLine",
                                        "the save folder '%1' is Pelmora's temporary folder '%2' or lies in it, where "
                                        "files are deleted; choose another.")
                .arg(QDir::toNativeSeparators(saveTo), QDir::toNativeSeparators(prepared.tempDir)));
    case PreparedRun::Refusal::AnotherRunGoing:
        // The process number is told only when it is known; otherwise holder is not above 0 and
        // the shorter message is used.
        return usageError(
            prepared.lock->holder() > 0
                ? QCoreApplication::translate("CommandLine", "another Pelmora download is running (process %1); try "
                                                             "again when it has ended.")
                      .arg(prepared.lock->holder())
                : QCoreApplication::translate("CommandLine",
                                              "another Pelmora download is running; try again when it has ended."));
    case PreparedRun::Refusal::LockNotWritable:
        return usageError(QCoreApplication::translate("CommandLine", "the run lock '%1' cannot be written: %2.")
                              .arg(QDir::toNativeSeparators(prepared.lock->path()), prepared.lock->failure()));
    }
    // Comes after the lock, so a command refused because of another run makes no folder. mkpath
    // also succeeds when the folder is already there.
    if (!QDir().mkpath(saveTo))
        return usageError(QCoreApplication::translate("CommandLine", "the save folder '%1' cannot be made.")
                              .arg(QDir::toNativeSeparators(saveTo)));

    if (mode == pelmora::OutputMode::MStockFolder) {
        // A folder whose index cannot be read is never written: refused before any download.
        const std::string problem = pelmora::metaStockFolderProblem(localPath(saveTo));
        if (!problem.empty())
            return usageError(shownCoreText(problem));
    }

    RunChoices choices;
    choices.mode = mode;
    // Like ascending below, this takes the command line first and the stored setting next, and is
    // off when neither says anything.
    choices.addName = flag(parser, o.names, o.noNames, stored.addSymbolName.value_or(0) > 0);
    choices.saveAdjClose = adjClose;
    choices.adjustAll = adjustAll;
    choices.newDays = parser.isSet(o.newDays);
    choices.ascending = flag(parser, o.ascending, o.noAscending, stored.ascending.value_or(0) > 0);
    choices.start = start;
    choices.saveToDir = saveTo;
    choices.updateFileName = updateName;
    // For the other modes layout may be empty and must not be read, so choices keeps its default
    // layout.
    if (mode == pelmora::OutputMode::Csv)
        choices.layout = *layout;
    RunJob job;
    job.source = &source;
    job.services = services;
    job.request = runRequestFor(source, choices, now, prepared.tempDir, regional);
    job.runSerial = newRunSerial();
    // Refers into job, and the lambda below captures it. job is declared before host, so it is
    // destroyed after it and the reference stays valid for as long as host exists.
    const pelmora::RunRequest& request = job.request;

    auto outputOf = [&request](const std::string& download) { return resultPathOf(request, download); };
    ConsoleRunHost host(list.entries(), err, outputOf, mode == pelmora::OutputMode::MStockUpdate);
    // Created after host because it needs host's stop token, and so destroyed before it.
    const StopOnInterrupt stopOnInterrupt(host.stopToken());
    try {
        job.run(host, makeClient);
        // Reached only if run returned normally. An exception skips it and goes to failConverted
        // instead, before the saved tickers are counted below.
        host.confirmSaved();
    } catch (const std::exception& error) {
        // What ends a run in the window with a message ends it here, told the same way.
        const QString text = shownCoreText(error.what());
        host.failConverted(text);
        say(err, QCoreApplication::translate("CommandLine", "pelmora: %1").arg(text));
    }
    // Called after a normal run and after a failed one alike, and before the counts are read.
    host.finish();
    // The first match wins: 125 saved of 125 gives 0, none gives 3, and 40 of 125 gives 1.
    const int status = host.savedCount() == host.entryCount() ? AllSaved
                       : host.savedCount() == 0               ? NothingSaved
                                                              : SomeFailed;
    if (parser.isSet(o.report) && !writeRunReport(parser.value(o.report), host.outcomes())) {
        say(err, QCoreApplication::translate("CommandLine", "pelmora: the report '%1' could not be written.")
                     .arg(parser.value(o.report)));
        // A missing report turns 0 into 1 so that a script notices it, while 1 and 3 stay as they
        // are.
        return std::max(status, SomeFailed);
    }
    return status;
}
