// The "MetaStock Folder" output form and the layouts for other programs, through the
// real program against the stand-in; each MetaStock folder read back with the tests' own
// reader.
#include "FormDriver.h"

#include "CalendarDate.h"
#include "FileUtils.h"
#include "MetaStockReader.h"
#include "RegionalLocale.h"
#include "StandinServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

// What one finished command-line run gives back. exitCode stays at -1 when the program did not end
// normally, so a crash can't be mistaken for one of the codes the tests expect: 0 with all tickers
// saved, 1 with some failed, 2 when the run was refused.
struct Result {
    int exitCode = -1;
    QString err;
};

// One CSV line without its date, which is the map's key. The members stand in the column order of
// the file, because csvDays fills them by position from fields 1 to 5.
struct CsvDay {
    double open, high, low, close, volume;
};

// The days of a CSV quote file by their date number (20240305).
std::map<int, CsvDay> csvDays(const QString& path)
{
    // The CSV carries dates in the user's short-date form, so the parser is built from the system
    // locale, not from a fixed pattern.
    const pelmora::ShortDateFormat dates(regionalSettingsOf(QLocale::system()));
    std::map<int, CsvDay> days;
    const QList<QByteArray> lines = linesOf(readBytes(path));
    // Starts at 1 to pass over the header line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(',');
        const auto date = dates.parse(f.value(0).toStdString());
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value and can't be used in a
        // function that returns a map. The bad line is reported here and then skipped below,
        // before date is dereferenced or f[5] is read.
        EXPECT_TRUE(date && f.size() == 6) << lines[i].toStdString();
        if (!date || f.size() != 6)
            continue;
        // 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 = 20240305, the same form as msreader's
        // Day::date. A date that comes twice overwrites its first entry, so the map ends up
        // smaller than the file.
        days[date->year * 10000 + date->month * 100 + date->day] = {f[1].toDouble(), f[2].toDouble(), f[3].toDouble(),
                                                                    f[4].toDouble(), f[5].toDouble()};
    }
    return days;
}

// A value as the format's 4-byte floats hold it: 24 significant bits.
bool heldAs(double held, double sent)
{
    // The tolerance is relative, a little over 2^-23. A volume of 123456789 is held as 123456792
    // in a float: 3 apart, where about 14.8 is allowed. A sent value of 0 must be held as exactly
    // 0.
    return std::fabs(held - sent) <= std::fabs(sent) * 1.2e-7;
}

} // namespace

class MetaStockFolderRun : public FormTest {
protected:
    MetaStockFolderRun()
    {
        server.start();
        // Set after the server has started, since the address is taken from the running server,
        // and before any run: a child process inherits this environment when it is started.
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
        writeTickers({"IBM", "MSFT"});
    }
    // The variable belongs to the whole test process, so it would otherwise still point later
    // tests at a server that has gone.
    ~MetaStockFolderRun() override { qunsetenv("PELMORA_SERVICES"); }

    // Later runs work from the list written last; tests call this again between runs to change
    // which tickers take part.
    void writeTickers(const QStringList& tickers)
    {
        writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")), tickerFileText(tickers).toLatin1());
    }
    // Blocks until the program ends, for at most 60 seconds. A timeout is recorded as a failure of
    // the test but doesn't stop it, as the function has a result to return.
    Result run(QStringList arguments)
    {
        QProcess process;
        process.start(QStringLiteral(PELMORA_EXECUTABLE), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    msreader::Folder readFolder()
    {
        // A folder that can't be read becomes a test failure and an empty Folder, so the exception
        // does not end the test and the callers' size checks fail as well.
        try {
            return msreader::readFolder(folder.toStdString());
        } catch (const msreader::ReadError& error) {
            ADD_FAILURE() << error.what();
            return {};
        }
    }
    // Every day of the security is the day the CSV form of the same run holds.
    void expectSameDays(const msreader::Security& security, const QString& csvFile)
    {
        const std::map<int, CsvDay> sent = csvDays(csvFile);
        // Equal counts, together with the lookup of each date below, rule out both missing and
        // surplus days. An ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(security.days.size(), sent.size()) << security.symbol;
        for (const msreader::Day& day : security.days) {
            const auto found = sent.find(day.date);
            ASSERT_NE(found, sent.end()) << security.symbol << " " << day.date;
            const CsvDay& csv = found->second;
            EXPECT_TRUE(heldAs(day.open, csv.open) && heldAs(day.high, csv.high) && heldAs(day.low, csv.low) &&
                        heldAs(day.close, csv.close) && heldAs(day.volume, csv.volume))
                << security.symbol << " " << day.date;
            // The CSV form has no open interest column, so there is nothing to compare with and
            // the field must be zero.
            EXPECT_EQ(day.openInterest, 0);
        }
        // The dates stated in the index must agree with the first and last day actually stored.
        EXPECT_EQ(security.firstDate, security.days.front().date);
        EXPECT_EQ(security.lastDate, security.days.back().date);
    }

    standin::StandinServer server{standin::StandinServer::Options{}};
    // Only a path: the directory is not created here, so a test can check that a refused run did
    // not create it. The first window test points it at the default save folder so that readFolder
    // reads there.
    QString folder = sandbox.root() + QStringLiteral("/MetaStock");
    QString csv = sandbox.root() + QStringLiteral("/csv");
};

TEST_F(MetaStockFolderRun, ANewFolderHoldsEveryTickerWithItsNameAndDays)
{
    Result r = run({"--get", "--metastock-folder", "--names", "--save-to", folder});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("1/2 IBM saved\n2/2 MSFT saved\n2 tickers: 2 saved, 0 failed\n"));
    // The same tickers again as CSV, to serve as the reference for the days. Without names the
    // files are plainly IBM.csv and MSFT.csv, the paths used below.
    r = run({"--get", "--csv", "--no-names", "--save-to", csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const msreader::Folder read = readFolder();
    ASSERT_EQ(read.securities.size(), 2u);
    const msreader::Security* ibm = read.find("IBM");
    const msreader::Security* msft = read.find("MSFT");
    ASSERT_TRUE(ibm && msft);
    EXPECT_EQ(ibm->name, "International Business Machines Corp");
    EXPECT_EQ(msft->name, "Microsoft Corp");
    EXPECT_EQ(ibm->period, 'D');
    EXPECT_EQ(ibm->fields, 7);
    expectSameDays(*ibm, csv + QStringLiteral("/IBM.csv"));
    expectSameDays(*msft, csv + QStringLiteral("/MSFT.csv"));
    // Nothing of the run is left beside the folder's own files, nor in the temporary folder.
    EXPECT_EQ(filesIn(folder), (QStringList{"EMASTER", "F1.DAT", "F2.DAT", "MASTER", "pelmora.lock"}));
    EXPECT_TRUE(filesIn(FileUtils::getTempDirectory()).isEmpty())
        << filesIn(FileUtils::getTempDirectory()).join(u' ').toStdString();
}

TEST_F(MetaStockFolderRun, ALaterRunExtendsItsTickersAddsNewOnesAndLeavesTheOthersByteForByte)
{
    // The first run starts in June and the second in January, so IBM's history has to grow
    // backwards, not just gain newer days at its end.
    ASSERT_EQ(run({"--get", "--metastock-folder", "--save-to", folder, "--start", "2026-06-01"}).exitCode, 0);
    const msreader::Folder before = readFolder();
    // MSFT is second in the list and so got the second price file. Its raw bytes are kept, as
    // comparing parsed days would miss a file rewritten with equal content in another form.
    const QByteArray msftFile = readBytes(folder + QStringLiteral("/F2.DAT"));

    writeTickers({"IBM", "AAPL"});
    Result r = run({"--get", "--metastock-folder", "--save-to", folder, "--start", "2026-01-05"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = run({"--get", "--csv", "--save-to", csv, "--start", "2026-01-05"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const msreader::Folder after = readFolder();
    ASSERT_EQ(after.securities.size(), 3u);
    // IBM keeps its file; its history now reaches back to the new start.
    const msreader::Security* ibm = after.find("IBM");
    ASSERT_TRUE(ibm);
    EXPECT_EQ(ibm->file, "F1.DAT");
    EXPECT_LT(ibm->firstDate, before.find("IBM")->firstDate);
    expectSameDays(*ibm, csv + QStringLiteral("/IBM.csv"));
    expectSameDays(*after.find("AAPL"), csv + QStringLiteral("/AAPL.csv"));
    // F1 and F2 are taken by IBM and MSFT, so the new ticker gets the next number, although it is
    // second in this run's list.
    EXPECT_EQ(after.find("AAPL")->file, "F3.DAT");
    // MSFT, not in this run, stays as it was: its price file and its index records.
    EXPECT_EQ(readBytes(folder + QStringLiteral("/F2.DAT")), msftFile);
    // Record 0 is the index header, 1 is IBM and 2 is MSFT.
    EXPECT_EQ(after.records.at("MASTER").at(2), before.records.at("MASTER").at(2));
    EXPECT_EQ(after.records.at("EMASTER").at(2), before.records.at("EMASTER").at(2));
    // The index as it was before this run is kept.
    EXPECT_EQ(readBytes(folder + QStringLiteral("/MASTER.pelmora-backup")).size(), 53 * 3);
}

TEST_F(MetaStockFolderRun, AKilledRunLeavesAFolderThatReadsWholeAndTheNextRunCompletesIt)
{
    // The writer is killed at each of its steps in the convert tests; here the whole
    // program is, late in its runs, where the folder is written.
    const QStringList tickers = {"AAPL", "DIA", "GLD", "GOOG", "IBM", "JPM", "KO", "MSFT", "PG", "QQQ", "SPY", "XOM"};
    writeTickers(tickers);
    const QStringList arguments = {"--get", "--metastock-folder", "--save-to", folder};
    QElapsedTimer timer;
    timer.start();
    // This run must be complete before the kills begin: it puts all twelve tickers in the folder,
    // which is why every read after a kill can expect all twelve.
    ASSERT_EQ(run(arguments).exitCode, 0); // the folder as yesterday's run left it; and how long a run takes
    const qint64 runMs = timer.elapsed();

    // Killed late by the clock, and as the folder is being written: once the journal
    // that a run writes before its price files appears, at once and a little later.
    struct Moment {
        // Chooses the case: a value other than 0 waits that share of the measured time, so 75 with
        // a run of 2000 ms kills after 1500 ms. With 0 the journal is the signal and
        // afterJournalUs the extra wait.
        int percent;        // of a run's time; or
        int afterJournalUs; // microseconds after the journal appeared (percent 0)
    };
    const Moment moments[] = {{75, 0}, {90, 0}, {98, 0}, {0, 0}, {0, 300}, {0, 1000}, {0, 3000}};
    int killed = 0;
    int killedWriting = 0;
    for (const Moment& moment : moments) {
        QProcess process;
        process.start(QStringLiteral(PELMORA_EXECUTABLE), arguments);
        ASSERT_TRUE(process.waitForStarted());
        if (moment.percent) {
            QThread::msleep(std::uint64_t(runMs * moment.percent / 100));
        } else {
            const QString journal = folder + QStringLiteral("/pelmora.journal");
            while (process.state() == QProcess::Running && !QFileInfo::exists(journal))
                QThread::usleep(100);
            QThread::usleep(std::uint64_t(moment.afterJournalUs));
        }
        if (process.state() == QProcess::Running) {
            // kill() ends the process outright, with no chance to tidy up, so the folder stays
            // just as the last write left it.
            process.kill();
            ++killed;
            killedWriting += moment.percent == 0;
        }
        // kill() returns at once; the process must really be gone before the folder is read, or it
        // could still be holding or changing files.
        process.waitForFinished();
        // Read straight after the kill, with no run of the program in between that could repair
        // anything first.
        const msreader::Folder read = readFolder(); // whole at every moment
        EXPECT_EQ(read.securities.size(), tickers.size()) << moment.percent << " " << moment.afterJournalUs;
        for (const msreader::Security& security : read.securities)
            EXPECT_FALSE(security.days.empty()) << security.symbol;
    }
    // Guards against a test that proves nothing because each run finished before its moment came.
    // How many kills fell in the writing phase depends on the machine's timing, so that count is
    // printed and not required.
    EXPECT_GT(killed, 0);
    std::printf("killed %d of %d runs of about %lld ms, %d of them after it began writing the folder\n", killed,
                int(std::size(moments)), static_cast<long long>(runMs), killedWriting);
    ASSERT_EQ(run(arguments).exitCode, 0);
    const msreader::Folder read = readFolder();
    ASSERT_EQ(read.securities.size(), tickers.size());
    EXPECT_TRUE(read.emasterOnly.empty());
    for (const msreader::Security& security : read.securities)
        EXPECT_GT(security.days.size(), 250u) << security.symbol; // a year and a month of business days
    // The allowed names are the two index files, their backups, the numbered price files and the
    // lock. A journal or any half-written file left by the killed runs would match none of them.
    for (const QString& name : filesIn(folder))
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral(R"(^(MASTER|EMASTER)(\.pelmora-backup)?$|^F\d+\.DAT$|^pelmora\.lock$)"))
                .match(name)
                .hasMatch())
            << name.toStdString();
}

TEST_F(MetaStockFolderRun, AFolderWhoseIndexCannotBeReadIsRefusedBeforeAnyDownload)
{
    QDir().mkpath(folder);
    // 60 bytes are one record of 53 and 7 left over.
    const QByteArray broken(60, 'x'); // no whole number of 53-byte records
    writeBytes(folder + QStringLiteral("/MASTER"), broken);
    const Result r = run({"--get", "--metastock-folder", "--save-to", folder});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("pelmora: The MetaStock index file MASTER cannot be read")))
        << r.err.toStdString();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(readBytes(folder + QStringLiteral("/MASTER")), broken);
    // Not even the lock file or a backup may appear beside the index that was refused.
    EXPECT_EQ(filesIn(folder), QStringList{"MASTER"});
}

TEST_F(MetaStockFolderRun, AFailedTickerIsReportedAndTheOthersAreAdded)
{
    // A symbol MetaStock cannot hold (more than 14 characters) fails at the folder, a
    // missing one at its download; the report names the folder for the saved ones.
    writeTickers({"FAIL404", "IBM", "VERYLONGTICKER15"});
    const QString report = sandbox.root() + QStringLiteral("/report.csv");
    // Exit code 1 and not 2: the run took place and saved something, but not every ticker.
    // VERYLONGTICKER15 has 16 characters, two over the limit.
    const Result r = run({"--get", "--metastock-folder", "--save-to", folder, "--report", report});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // Compared whole, so column order, line ends and reasons are all fixed here. The File column
    // is empty for failed tickers, and for IBM it holds the folder, not the price file inside it.
    EXPECT_EQ(
        QString::fromLatin1(readBytes(report)),
        QStringLiteral("Ticker,Result,Reason,File,Warnings\r\n"
                       "FAIL404,failed,HTTP/1.1 404 Not Found,,\r\n"
                       "IBM,saved,,%1,\r\n"
                       "VERYLONGTICKER15,failed,VERYLONGTICKER15: a MetaStock symbol has 1 to 14 characters,,\r\n")
            .arg(folder));
    const msreader::Folder read = readFolder();
    ASSERT_EQ(read.securities.size(), 1u);
    EXPECT_EQ(read.securities[0].symbol, "IBM");
}

TEST_F(MetaStockFolderRun, GoesWithNoOtherOutputFormAndNotWithAdjClose)
{
    // Each case adds one option that contradicts the folder form: three other output forms, and
    // the adjusted close.
    const QStringList cases[] = {
        {"--get", "--metastock-folder", "--update"},
        {"--get", "--metastock-folder", "--csv"},
        {"--get", "--metastock-folder", "--metastock"},
        {"--get", "--metastock-folder", "--adj-close"},
    };
    for (const QStringList& arguments : cases) {
        const Result r = run(arguments + QStringList{"--save-to", folder});
        EXPECT_EQ(r.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("pelmora: "))) << r.err.toStdString();
    }
    EXPECT_TRUE(server.requests().empty());
    // Refusal comes before the save folder is made, so a mistyped command leaves nothing on disk.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(MetaStockFolderRun, TheWindowsFourthOutputFormWritesTheSaveFolderAsAMetaStockFolder)
{
    start();
    clickBox("ckAddName");
    clickBox("ckMStokFolder");
    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // The window saves to its default folder, not to the fixture's path, so readFolder is
    // redirected before it is called.
    folder = sandbox.defaultSaveDir();
    const msreader::Folder read = readFolder();
    ASSERT_EQ(read.securities.size(), 2u);
    EXPECT_EQ(read.find("IBM")->name, "International Business Machines Corp");
    EXPECT_GT(read.find("MSFT")->days.size(), 250u); // a year and a month of business days
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

TEST_F(MetaStockFolderRun, TheWindowRefusesAFolderWhoseIndexCannotBeReadBeforeAnyDownload)
{
    const QByteArray broken(60, 'x');
    writeBytes(sandbox.defaultSaveDir() + QStringLiteral("/MASTER"), broken);
    start();
    clickBox("ckMStokFolder");
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("The MetaStock index file MASTER cannot be read")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(readBytes(sandbox.defaultSaveDir() + QStringLiteral("/MASTER")), broken);
    // Entries become Checked when their ticker is saved, as in the test above; a refused run must
    // leave them as they were, so that they are still due in the next one.
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked}));
}

// The layouts share the fixture: the same stand-in, the same program.
using LayoutRun = MetaStockFolderRun;

TEST_F(LayoutRun, ANamedLayoutOnTheCommandLineAndTheStoredOneOfTheUsersOwn)
{
    Result r = run({"--get", "--layout", "NinjaTrader", "--names", "--save-to", csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The names asked for with --names do not go into the file names of this layout.
    EXPECT_EQ(filesIn(csv), (QStringList{"IBM.txt", "MSFT.txt"}));
    const QList<QByteArray> lines = linesOf(readBytes(csv + QStringLiteral("/IBM.txt")));
    ASSERT_GT(lines.size(), 250);
    // Date, four prices and a whole-number volume. The loop tests every line including the first,
    // so a header would fail as well.
    const QRegularExpression bar(QStringLiteral(R"(^\d{8};[0-9.]+;[0-9.]+;[0-9.]+;[0-9.]+;\d+$)"));
    for (const QByteArray& line : lines)
        EXPECT_TRUE(bar.match(QString::fromLatin1(line)).hasMatch()) << line.toStdString();
    // Eight-digit dates sort as text in calendar order when the year comes first, so a plain byte
    // comparison is enough.
    EXPECT_LT(lines.first().left(8), lines.last().left(8)); // oldest day first

    // The user's own layout, from the settings.
    sandbox.storeSetting(QStringLiteral("Options/Layout"), QStringLiteral("custom"));
    // The separator is stored as a word and written as the character: the pattern below looks for
    // a real tab.
    sandbox.storeSetting(QStringLiteral("Layout/Separator"), QStringLiteral("tab"));
    sandbox.storeSetting(QStringLiteral("Layout/DateForm"), QStringLiteral("dd.MM.yyyy"));
    sandbox.storeSetting(QStringLiteral("Layout/Fields"), QStringLiteral("Ticker,Date,Close"));
    sandbox.storeSetting(QStringLiteral("Layout/Header"), 0);
    const QString own = sandbox.root() + QStringLiteral("/own");
    // No --layout here, so the layout stored in the settings decides the form. With Header at 0
    // the very first line is already a day.
    r = run({"--get", "--save-to", own});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QByteArray> ownLines = linesOf(readBytes(own + QStringLiteral("/MSFT.txt")));
    ASSERT_FALSE(ownLines.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^MSFT\t\d\d\.\d\d\.\d{4}\t[0-9.]+$)"))
                    .match(QString::fromLatin1(ownLines.first()))
                    .hasMatch())
        << ownLines.first().toStdString();
}

TEST_F(LayoutRun, ALayoutThatCannotBeWrittenIsRefusedBeforeAnyDownload)
{
    // In turn: a layout name that is not known, a layout together with another output form, and a
    // layout that needs prices which --adj-close does not keep.
    const QStringList cases[] = {
        {"--get", "--layout", "excel"},
        {"--get", "--layout", "amibroker", "--metastock"},
        {"--get", "--layout", "ninjatrader", "--adj-close"},
    };
    for (const QStringList& arguments : cases) {
        const Result r = run(arguments + QStringList{"--save-to", csv});
        EXPECT_EQ(r.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("pelmora: "))) << r.err.toStdString();
    }
    // A stored layout of the user's own that cannot be read back.
    sandbox.storeSetting(QStringLiteral("Options/Layout"), QStringLiteral("custom"));
    // A point also stands inside the prices, so fields divided by it could not be told apart.
    sandbox.storeSetting(QStringLiteral("Layout/Separator"), QStringLiteral("."));
    const Result r = run({"--get", "--save-to", csv});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("the separator cannot be"))) << r.err.toStdString();
    EXPECT_TRUE(server.requests().empty());
    // Covers all four runs above, as they share one save folder.
    EXPECT_FALSE(QFileInfo::exists(csv));
}

TEST_F(LayoutRun, TheWindowWritesTheStoredLayoutAndRefusesItWithSaveAdjClose)
{
    // Stored before start(), so the setting is already in place when the window comes up.
    sandbox.storeSetting(QStringLiteral("Options/Layout"), QStringLiteral("metatrader5"));
    start();
    getData();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_EQ(filesIn(sandbox.defaultSaveDir()), (QStringList{"IBM.csv", "MSFT.csv"}));
    const QList<QByteArray> lines = linesOf(readBytes(sandbox.defaultSaveDir() + QStringLiteral("/IBM.csv")));
    ASSERT_GT(lines.size(), 250);
    EXPECT_EQ(lines.first(), "<DATE>\t<TIME>\t<OPEN>\t<HIGH>\t<LOW>\t<CLOSE>\t<TICKVOL>\t<VOL>\t<SPREAD>");
    // Group 1 is the repeated price column and group 2 the tick volume; \2 demands the same number
    // again as the volume. The time is midnight and the spread 0, as daily quotes supply neither.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}\.\d\d\.\d\d\t00:00:00(\t[0-9.]+){4}\t(\d+)\t\2\t0$)"))
                    .match(QString::fromLatin1(lines[1]))
                    .hasMatch())
        << lines[1].toStdString();

    // "Save Adj Close" keeps the adjusted close alone: no layout can be written from it.
    list()->setState(0, EntryState::Unchecked);
    clickBox("ckSaveAdjCls");
    // Forgets the first run's downloads, so the empty list checked at the end speaks for the
    // second run alone. One entry was unticked above because the first run left both Checked, with
    // nothing more to fetch.
    server.clearRequests();
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Save Adj Close keeps only the adjusted close, and the layout metatrader5 needs the "
                             "open, high and low as well. Untick Save Adj Close, or choose the csv layout."));
    EXPECT_TRUE(server.requests().empty());
}
