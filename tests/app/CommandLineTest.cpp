// The command line, through the real executable against the stand-in.
#include "FormDriver.h"

#include "Clock.h"
#include "ConsoleRunHost.h"
#include "FileUtils.h"
#include "RunLock.h"
#include "StandinServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// What one run of the program left behind: how it ended, and everything it wrote to each of its
// two output channels.
struct Result {
    // -1 stands for a run that did not end normally. A process that exits by itself reports 0 to
    // 255 on Linux, so the value cannot be mistaken for a real exit code.
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class CommandLine : public FormTest {
protected:
    // The server member is already constructed when this body runs. The variable has to be set
    // before the first child starts, since a child gets a copy of the environment at its start and
    // does not see later changes.
    CommandLine()
    {
        server.start();
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
        writeTickers(QStringLiteral("YAHOOtickers.txt"), {"IBM", "MSFT"});
    }
    // The variable belongs to the whole test process; left set, it would point later tests at a
    // server that is gone.
    ~CommandLine() override { qunsetenv("PELMORA_SERVICES"); }

    void writeTickers(const QString& file, const QStringList& tickers)
    {
        writeBytes(sandbox.tickerFile(file), tickerFileText(tickers).toLatin1());
    }
    // The program as a scheduler starts it, in the sandbox's home.
    Result run(const QStringList& arguments)
    {
        // No environment is set on the process, so it inherits the test's, with PELMORA_SERVICES
        // in it. A timeout is reported with EXPECT because gtest's ASSERT macros can't be used in
        // a function that returns a value.
        QProcess process;
        process.start(QStringLiteral(PELMORA_EXECUTABLE), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
        // The exit code means something only after a normal exit, so a crash becomes -1. QProcess
        // has collected both channels separately while waiting, so they can be read after the end.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    // Where files are expected when a run has no --save-to.
    QString saveDir() const { return sandbox.defaultSaveDir(); }

    static standin::StandinServer::Options serverOptions()
    {
        standin::StandinServer::Options options;
        options.stall = std::chrono::milliseconds(3000);
        return options;
    }
    // Each test has its own server, so its request list starts empty and holds only what that test
    // caused.
    standin::StandinServer server{serverOptions()};
};

TEST_F(CommandLine, EachOutputFormFromTheStoredListAndSettings)
{
    // With this setting on, the company name becomes part of the file name, as the names expected
    // below show. The run gets no option for it, so the setting must have been read from the
    // stored configuration.
    sandbox.storeSetting(QStringLiteral("Options/AddSymbolName"), 1);
    Result r = run({"--get"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"IBM = International Business Machines Corp.csv",
                                               "MSFT = Microsoft Corp.csv"}));
    // The whole text is compared, so an extra line, such as a library warning, fails the test too.
    // Progress goes to the error channel.
    EXPECT_EQ(r.err, QStringLiteral("1/2 IBM saved\n2/2 MSFT saved\n2 tickers: 2 saved, 0 failed\n"));

    const QString other = sandbox.root() + QStringLiteral("/other");
    // --no-names overrides the stored 1 for this run, hence plain IBM.csv, and --adj-close reduces
    // the columns to three.
    r = run({"--get", "--no-names", "--adj-close", "--ascending", "--save-to", other});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray ibm = readBytes(other + QStringLiteral("/IBM.csv"));
    EXPECT_TRUE(ibm.startsWith("Date,Close,Volume\r\n")) << ibm.left(60).toStdString();

    // The stored name setting is in force again here, yet the file is plain MSFT.asc: the
    // MetaStock form does not add the company name.
    r = run({"--get", "--metastock", "--save-to", other});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readBytes(other + QStringLiteral("/MSFT.asc")).startsWith("<ticker>,<per>,<date>,"));

    r = run({"--get", "--update", "--update-name", "daily.txt", "--save-to", other});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray update = readBytes(other + QStringLiteral("/daily.txt"));
    // The leading line break ties each match to the start of a line. Both tickers must be in the
    // one file, each on a row of its own.
    EXPECT_TRUE(update.contains("\r\nIBM,D,") && update.contains("\r\nMSFT,D,")) << update.toStdString();
    // Nothing of the runs is left in the temporary folder.
    EXPECT_TRUE(filesIn(FileUtils::getTempDirectory()).isEmpty()) << filesIn(FileUtils::getTempDirectory()).join(u' ').toStdString();
}

TEST_F(CommandLine, AFailingTickerIsReportedAndTheOthersAreSaved)
{
    writeTickers(QStringLiteral("GOOD+BAD.txt"), {"IBM", "FAIL404", "FAIL500", "MSFT"});
    const QString report = sandbox.root() + QStringLiteral("/report.csv");
    const Result r = run({"--get", "--tickers", sandbox.tickerFile(QStringLiteral("GOOD+BAD.txt")),
                          "--report", report});
    // The exit code tells three outcomes apart in these tests: 0 when each ticker was saved, 1
    // when some failed, 2 when the run was refused before it began.
    EXPECT_EQ(r.exitCode, 1);
    // Tickers are fetched in sorted order, not in the order of the list: IBM is written first, but
    // FAIL404 is counted as 1/4, and the report below runs FAIL404, FAIL500, IBM, MSFT.
    EXPECT_TRUE(r.err.contains(QStringLiteral("1/4 FAIL404 failed: HTTP/1.1 404 Not Found\n"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("4 tickers: 2 saved, 2 failed\n"))) << r.err.toStdString();
    // A failed ticker leaves no file behind, not even an empty one.
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"IBM.csv", "MSFT.csv"}));
    // A saved row has an empty reason and a failed row an empty file. One arg() call fills both
    // places marked %1 with the save folder.
    EXPECT_EQ(QString::fromLatin1(readBytes(report)),
              QStringLiteral("Ticker,Result,Reason,File\r\n"
                             "FAIL404,failed,HTTP/1.1 404 Not Found,\r\n"
                             "FAIL500,failed,HTTP/1.1 500 Internal Server Error,\r\n"
                             "IBM,saved,,%1/IBM.csv\r\n"
                             "MSFT,saved,,%1/MSFT.csv\r\n")
                  .arg(saveDir()));
}

TEST_F(CommandLine, BadUsageStartsNothingAndWritesNothing)
{
    // A plain file where one of the cases below needs a folder: nothing can be created under
    // a-file/, so that --save-to cannot work.
    writeBytes(sandbox.root() + QStringLiteral("/a-file"), "x");
    // Both ends of the start date's range are tried, 1990 as too early and today as too late.
    // --metastock and --update exclude each other, and the last case has an option but no --get.
    const QStringList cases[] = {
        {"--get", "--bogus"},
        {"--get", "--tickers", "/no/such/list.txt"},
        {"--get", "--save-to", sandbox.root() + QStringLiteral("/a-file/sub")},
        {"--get", "--start", "yesterday"},
        {"--get", "--start", "1990-01-01"},
        {"--get", "--start", QDate::currentDate().toString(Qt::ISODate)},
        {"--get", "--source", "bloomberg"},
        {"--get", "--metastock", "--update"},
        {"--get", "--update", "--update-name", ""},
        {"--source", "yahoo"},
    };
    for (const QStringList& arguments : cases) {
        const Result r = run(arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("pelmora: "))) << r.err.toStdString();
    }
    // Checked once after the loop, which covers all ten runs: a single request or a created save
    // folder from one of them would show here.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(QFileInfo::exists(saveDir()));

    // Help is a success and goes to standard output, unlike the messages about bad usage.
    const Result help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--update-name <name>")));
    const Result version = run({"--version"});
    EXPECT_EQ(version.out, QStringLiteral("pelmora %1\n").arg(QStringLiteral(PELMORA_VERSION)));
}

TEST_F(CommandLine, AnExistingUpdateFileIsReplacedOnlyWhenAsked)
{
    // The file stands in the default save folder, where a run without --save-to would write its
    // update file.
    writeBytes(saveDir() + QStringLiteral("/daily.txt"), "yesterday's");
    Result r = run({"--get", "--update", "--update-name", "daily.txt"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("daily.txt already exists"))) << r.err.toStdString();
    // The refusal comes before the first request, so no download is wasted on a file that may not
    // be written.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(readBytes(saveDir() + QStringLiteral("/daily.txt")), "yesterday's");

    r = run({"--get", "--update", "--update-name", "daily.txt", "--replace"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The new file begins with the header, so the old text was replaced and not added to.
    EXPECT_TRUE(readBytes(saveDir() + QStringLiteral("/daily.txt")).startsWith("<ticker>,"));
}

TEST_F(CommandLine, OneRunAtATimeAndADeadHoldersLockIsTakenOver)
{
    const QString tempDir = FileUtils::getTempDirectory();
    {
        // The lock is held by the test process itself, a live holder as seen from the child. The
        // block limits its life, because the runs after it need the lock free.
        RunLock held(tempDir);
        ASSERT_TRUE(held.tryLock());
        const Result r = run({"--get"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("another Pelmora download is running"))) << r.err.toStdString();
        EXPECT_TRUE(server.requests().empty());

        // The window refuses as well, while the lock is held.
        useScriptedClient();
        start();
        find<QPushButton>("btnGetData")->click();
        // ASSERT, because the next line reads the first dialog and would go out of range if none
        // had been shown.
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("Another Pelmora download is running")));
        EXPECT_TRUE(record->sent.empty());
    }

    // A run killed while it held the lock does not block the next one for ever.
    writeTickers(QStringLiteral("stall.txt"), {"STALL"});
    // Started directly and not with run(), which would wait for its end; this one has to be caught
    // in the middle.
    QProcess killed;
    killed.start(QStringLiteral(PELMORA_EXECUTABLE),
                 {"--get", "--tickers", sandbox.tickerFile(QStringLiteral("stall.txt"))});
    const QString lockFile = QDir(tempDir).filePath(QStringLiteral("pelmora-run.lock"));
    // Waits up to 200 × 20 ms = 4 s for the first request. The list was still empty after the
    // refused runs, so a request can only be this one's, and it shows that the run is past taking
    // the lock.
    for (int i = 0; i < 200 && server.requests().empty(); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(lockFile));
    // On Unix this is SIGKILL, which a program cannot handle, so no cleanup of its own removes the
    // lock file.
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished());
    // Without the leftover file the run below would find no lock at all and prove nothing about
    // taking one over.
    ASSERT_TRUE(QFileInfo::exists(lockFile));
    const Result r = run({"--get"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(CommandLine, OverridingOptionsNeverTouchTheStoredSettingsOrTheList)
{
    sandbox.storeSetting(QStringLiteral("Options/Ascending"), 0);
    sandbox.storeSetting(QStringLiteral("Dirs/YahooDataDir"), saveDir());
    // Both snapshots are taken after the settings are stored and before the run, and are compared
    // byte by byte, so a mere rewrite in another layout or order would fail as well.
    const QByteArray settings = readBytes(sandbox.configFile());
    const QByteArray list = readBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")));
    // --ascending and --save-to contradict the stored values, so writing either back would change
    // the configuration file.
    const Result r = run({"--get", "--ascending", "--names", "--source", "Yahoo", "--save-to",
                          sandbox.root() + QStringLiteral("/elsewhere")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readBytes(sandbox.configFile()), settings);
    EXPECT_EQ(readBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt"))), list);
}

TEST_F(CommandLine, TheSameFilesAsTheWindowsGetData)
{
    // Both take today from the system here.
    pelmora::Clock::setToday(std::nullopt);
    const QString cli = sandbox.root() + QStringLiteral("/cli");
    ASSERT_EQ(run({"--get", "--names", "--save-to", cli}).exitCode, 0);

    // The command line has ended by now, so its run lock does not get in the way of the window's
    // download.
    start();
    // The window's counterpart of --names; without it the two sets of file names would differ.
    clickBox("ckAddName");
    find<QPushButton>("btnGetData")->click();
    ASSERT_EQ(states(), (QList<TCheckBoxState>{cbChecked, cbChecked}));
    // The names are compared first, so the loop over one folder is enough to cover both.
    EXPECT_EQ(filesIn(cli), filesIn(saveDir()));
    for (const QString& name : filesIn(saveDir()))
        EXPECT_EQ(readBytes(cli + u'/' + name), readBytes(saveDir() + u'/' + name)) << name.toStdString();
}

TEST_F(CommandLine, TheChartSourceByItsNameOrWithAHyphenWhileYahooStaysYahoo)
{
    // Each source has a stored list of its own. The run below gives no --tickers, so --source must
    // pick this file and not the Yahoo one.
    writeTickers(QStringLiteral("YAHOOCHARTtickers.txt"), {"IBM", "EURUSD=X"});
    sandbox.storeSetting(QStringLiteral("Services/YahooChartRequestInterval"), QStringLiteral("0"));
    Result r = run({"--get", "--source", "yahoo-chart"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"EURUSD=X.csv", "IBM.csv"}));
    // One request per ticker. The ASSERT also guards the indexing that follows.
    ASSERT_EQ(server.requests().size(), 2u);
    // rfind with position 0 looks only at the start of the line, so a result of 0 means it begins
    // with this text. The = of EURUSD=X is escaped as %3D in the request but kept in the file
    // name.
    EXPECT_EQ(server.requests()[0].lines[0].rfind("GET /v8/finance/chart/EURUSD%3DX?period1=", 0), 0u)
        << server.requests()[0].lines[0];

    const QString other = sandbox.root() + QStringLiteral("/other");
    // The name as the window shows it, with its space, arrives as a single argument.
    r = run({"--get", "--source", "Yahoo Chart", "--metastock", "--save-to", other});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(filesIn(other), (QStringList{"EURUSD=X.asc", "IBM.asc"}));

    // The server's list grows over the runs, so the four chart requests are dropped before the
    // Yahoo run's two are counted.
    server.clearRequests();
    r = run({"--get", "--source", "yahoo", "--save-to", other});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].lines[0].rfind("GET /table.csv?s=IBM&", 0), 0u) << server.requests()[0].lines[0];

    const Result help = run({"--help"});
    EXPECT_TRUE(help.out.contains(QStringLiteral("yahoo-chart"))) << help.out.toStdString();
}

TEST_F(CommandLine, EverySourceOfTheTable)
{
    // Tickers in the forms of each source: lower case and a $ for an index, an exchange prefix,
    // plain symbols. These characters must also survive in file names.
    const std::pair<const char*, QStringList> sources[] = {
        {"msn", {"msft", "$indu"}},
        {"google", {"NASDAQ:GOOG", "IBM"}},
        {"otc", {"MHGU", "ONVO"}},
    };
    for (const auto& [name, tickers] : sources) {
        writeTickers(QStringLiteral("list.txt"), tickers);
        // A folder for each source keeps the count of two free of files from the rounds before.
        const QString folder = sandbox.root() + u'/' + QLatin1String(name);
        const Result r = run({"--get", "--source", name, "--metastock", "--tickers",
                              sandbox.tickerFile(QStringLiteral("list.txt")), "--save-to", folder});
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err.toStdString();
        EXPECT_EQ(filesIn(folder).size(), 2) << name << ": " << filesIn(folder).join(u' ').toStdString();
    }
}

// The command line against the stand-in's hostile answers, where DRIP's answer takes
// minutes (100 bytes a second, above the slow-answer limit).
class CommandLineDrip : public CommandLine {
protected:
    // The base constructor has already pointed the variable at its own server; setting it again
    // sends this fixture's runs to the hostile one. The base destructor clears it for both.
    CommandLineDrip()
    {
        hostile.start();
        qputenv("PELMORA_SERVICES", hostile.baseUrl().c_str());
    }
    static standin::StandinServer::Options hostileOptions()
    {
        standin::StandinServer::Options options;
        options.hostile = true;
        return options;
    }
    // Tells whether a ticker has been requested so far, from the first line of each request. The
    // closing & makes it match the whole symbol: s=DRIP& is not found in a request for a longer
    // one that starts with DRIP.
    bool asked(const char* ticker) const
    {
        for (const auto& request : hostile.requests())
            if (QString::fromStdString(request.lines.at(0)).contains(QStringLiteral("s=%1&").arg(QLatin1String(ticker))))
                return true;
        return false;
    }
    standin::StandinServer hostile{hostileOptions()};
};

TEST_F(CommandLineDrip, SigtermDuringADrippingAnswerEndsTheRunAtOnceWithItsReport)
{
    // Were the request not ended, its time limit would end it, with other results.
    sandbox.storeSetting(QStringLiteral("Services/RequestTimeLimit"), 20);
    // Already in sorted order, so at the signal AAPL is done, DRIP is under way and MSFT is still
    // waiting: one ticker in each state.
    writeTickers(QStringLiteral("drip.txt"), {"AAPL", "DRIP", "MSFT"});
    // An older file for DRIP, to show that a download cut short does not replace what was there.
    writeBytes(saveDir() + QStringLiteral("/DRIP.csv"), "yesterday\r\n");
    const QString report = sandbox.root() + QStringLiteral("/report.csv");
    QProcess process;
    process.start(QStringLiteral(PELMORA_EXECUTABLE),
                  {"--get", "--tickers", sandbox.tickerFile(QStringLiteral("drip.txt")), "--report", report});
    // Waits up to 500 × 20 ms = 10 s for DRIP's request. A signal sent earlier could arrive before
    // AAPL is saved and change the counts.
    for (int i = 0; i < 500 && !asked("DRIP"); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(asked("DRIP"));
    QThread::msleep(300); // its answer is coming
    process.terminate();  // SIGTERM
    // A bound against a run that goes on, far above what the stop takes (no timing here).
    ASSERT_TRUE(process.waitForFinished(15000)) << "still running after SIGTERM";
    // A SIGTERM left to its default action would be reported as CrashExit. A normal exit shows
    // that the program caught it and ended by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // Tickers not fetched because of the stop count as failed, so the total still adds up: 1 + 2 =
    // 3.
    EXPECT_TRUE(err.endsWith(QStringLiteral("3 tickers: 1 saved, 2 failed\n"))) << err.toStdString();
    // The report is written; AAPL's file saved, yesterday's DRIP.csv as it was, nothing of
    // DRIP's answer left, and MSFT never asked for.
    EXPECT_EQ(QString::fromLatin1(readBytes(report)),
              QStringLiteral("Ticker,Result,Reason,File\r\n"
                             "AAPL,saved,,%1/AAPL.csv\r\n"
                             "DRIP,failed,not fetched: the run was stopped,\r\n"
                             "MSFT,failed,not fetched: the run was stopped,\r\n")
                  .arg(saveDir()));
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"AAPL.csv", "DRIP.csv"}));
    EXPECT_EQ(readBytes(saveDir() + QStringLiteral("/DRIP.csv")), "yesterday\r\n");
    EXPECT_TRUE(filesIn(FileUtils::getTempDirectory()).isEmpty())
        << filesIn(FileUtils::getTempDirectory()).join(u' ').toStdString();
    EXPECT_FALSE(asked("MSFT"));
}

TEST_F(CommandLineDrip, TheRequestTimeLimitOfTheSettingsEndsADrippingAnswer)
{
    sandbox.storeSetting(QStringLiteral("Services/RequestTimeLimit"), 2);
    writeTickers(QStringLiteral("drip.txt"), {"DRIP", "IBM"});
    const Result r = run({"--get", "--tickers", sandbox.tickerFile(QStringLiteral("drip.txt"))});
    EXPECT_EQ(r.exitCode, 1);
    // The message carries the limit from the settings, 2 s.
    EXPECT_TRUE(r.err.contains(QStringLiteral("1/2 DRIP failed: The request took longer than 2 s.\n")))
        << r.err.toStdString();
    // The limit holds for one request and not for the run: the next ticker is still fetched.
    EXPECT_TRUE(r.err.contains(QStringLiteral("2/2 IBM saved\n"))) << r.err.toStdString();
}

TEST(StopOnInterrupt, TheFirstSignalStopsTheRunAndTheNextOneEndsTheProgram)
{
    // Token and handler are made anew in each round, so the second signal does not meet what the
    // first one left.
    for (const int number : {SIGINT, SIGTERM}) {
        pelmora::StopToken token;
        // Must exist before raise(), or the signal's default action would end the test program.
        const StopOnInterrupt stopOnInterrupt(token);
        // raise() returns only after the handler has run, so the token can be checked without
        // waiting.
        std::raise(number);
        EXPECT_TRUE(token.stopRequested()) << number;
        // The signal's usual handling is back: a second one ends the program at once.
        struct sigaction now {};
        // With a null new action, sigaction only reads the current one. stopOnInterrupt is still
        // alive here, so the default came back through the signal and not through its destructor.
        sigaction(number, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << number;
    }
}
