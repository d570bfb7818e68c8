// The command line, through the real executable against the stand-in.
#include "FormDriver.h"

#include "Clock.h"
#include "ConsoleRunHost.h"
#include "FileUtils.h"
#include "RunLock.h"
#include "StandinServer.h"
#include "TestProxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class CommandLine : public FormTest {
protected:
    CommandLine()
    {
        server.start();
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
        writeTickers(QStringLiteral("YAHOOtickers.txt"), {"IBM", "MSFT"});
    }
    ~CommandLine() override { qunsetenv("PELMORA_SERVICES"); }

    void writeTickers(const QString& file, const QStringList& tickers)
    {
        writeBytes(sandbox.tickerFile(file), tickerFileText(tickers).toLatin1());
    }
    // The program as a scheduler starts it, in the sandbox's home; beforeStart runs in
    // the new process before the program does.
    Result run(const QStringList& arguments, const std::function<void()>& beforeStart = {})
    {
        QProcess process;
        if (beforeStart)
            process.setChildProcessModifier(beforeStart);
        process.start(QStringLiteral(PELMORA_EXECUTABLE), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    QString saveDir() const { return sandbox.defaultSaveDir(); }

    static standin::StandinServer::Options serverOptions()
    {
        standin::StandinServer::Options options;
        options.stall = std::chrono::milliseconds(3000);
        return options;
    }
    standin::StandinServer server{serverOptions()};
};

TEST_F(CommandLine, EachOutputFormFromTheStoredListAndSettings)
{
    sandbox.storeSetting(QStringLiteral("Options/AddSymbolName"), 1);
    Result r = run({"--get"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(filesIn(saveDir()),
              (QStringList{"IBM = International Business Machines Corp.csv", "MSFT = Microsoft Corp.csv"}));
    EXPECT_EQ(r.err, QStringLiteral("1/2 IBM saved\n2/2 MSFT saved\n2 tickers: 2 saved, 0 failed\n"));

    const QString other = sandbox.root() + QStringLiteral("/other");
    r = run({"--get", "--no-names", "--adj-close", "--ascending", "--save-to", other});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray ibm = readBytes(other + QStringLiteral("/IBM.csv"));
    EXPECT_TRUE(ibm.startsWith("Date,Close,Volume\r\n")) << ibm.left(60).toStdString();

    r = run({"--get", "--metastock", "--save-to", other});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readBytes(other + QStringLiteral("/MSFT.asc")).startsWith("<ticker>,<per>,<date>,"));

    r = run({"--get", "--update", "--update-name", "daily.txt", "--save-to", other});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray update = readBytes(other + QStringLiteral("/daily.txt"));
    EXPECT_TRUE(update.contains("\r\nIBM,D,") && update.contains("\r\nMSFT,D,")) << update.toStdString();
    // Nothing of the runs is left in the temporary folder.
    EXPECT_TRUE(filesIn(FileUtils::getTempDirectory()).isEmpty())
        << filesIn(FileUtils::getTempDirectory()).join(u' ').toStdString();
}

TEST_F(CommandLine, AFailingTickerIsReportedAndTheOthersAreSaved)
{
    writeTickers(QStringLiteral("GOOD+BAD.txt"), {"IBM", "FAIL404", "FAIL500", "MSFT"});
    const QString report = sandbox.root() + QStringLiteral("/report.csv");
    const Result r =
        run({"--get", "--tickers", sandbox.tickerFile(QStringLiteral("GOOD+BAD.txt")), "--report", report});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("1/4 FAIL404 failed: HTTP/1.1 404 Not Found\n"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("4 tickers: 2 saved, 2 failed\n"))) << r.err.toStdString();
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"IBM.csv", "MSFT.csv"}));
    EXPECT_EQ(QString::fromLatin1(readBytes(report)),
              QStringLiteral("Ticker,Result,Reason,File,Warnings\r\n"
                             "FAIL404,failed,HTTP/1.1 404 Not Found,,\r\n"
                             "FAIL500,failed,HTTP/1.1 500 Internal Server Error,,\r\n"
                             "IBM,saved,,%1/IBM.csv,\r\n"
                             "MSFT,saved,,%1/MSFT.csv,\r\n")
                  .arg(saveDir()));
}

TEST_F(CommandLine, BadUsageStartsNothingAndWritesNothing)
{
    writeBytes(sandbox.root() + QStringLiteral("/a-file"), "x");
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
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(QFileInfo::exists(saveDir()));

    const Result help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--update-name <name>")));
    const Result version = run({"--version"});
    EXPECT_EQ(version.out, QStringLiteral("pelmora %1\n").arg(QStringLiteral(PELMORA_VERSION)));
}

TEST_F(CommandLine, AnExistingUpdateFileIsReplacedOnlyWhenAsked)
{
    writeBytes(saveDir() + QStringLiteral("/daily.txt"), "yesterday's");
    Result r = run({"--get", "--update", "--update-name", "daily.txt"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("daily.txt already exists"))) << r.err.toStdString();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(readBytes(saveDir() + QStringLiteral("/daily.txt")), "yesterday's");

    r = run({"--get", "--update", "--update-name", "daily.txt", "--replace"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readBytes(saveDir() + QStringLiteral("/daily.txt")).startsWith("<ticker>,"));
}

TEST_F(CommandLine, OneRunAtATimeWhateverItsTemporaryFolderAndADeadHoldersLockIsTakenOver)
{
    const QString lockFolder = FileUtils::getRunLockFolder();
    {
        RunLock held(lockFolder);
        ASSERT_EQ(held.tryLock(), RunLock::Result::Locked);
        // A run with a temporary folder of its own is refused all the same.
        for (const QString& tmp :
             {sandbox.root() + QStringLiteral("/tmp"), sandbox.root() + QStringLiteral("/other")}) {
            QDir().mkpath(tmp);
            qputenv("TMPDIR", QFile::encodeName(tmp));
            const Result r = run({"--get"});
            EXPECT_EQ(r.exitCode, 2) << tmp.toStdString();
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("pelmora: another Pelmora download is running (process %1);")
                                             .arg(QCoreApplication::applicationPid())))
                << r.err.toStdString();
        }
        EXPECT_TRUE(server.requests().empty());

        // The window refuses as well, while the lock is held.
        useScriptedClient();
        start();
        getData();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("Another Pelmora download is running")));
        EXPECT_TRUE(record->sent.empty());
    }

    // A run killed while it held the lock does not block the next one for ever.
    writeTickers(QStringLiteral("stall.txt"), {"STALL"});
    QProcess killed;
    killed.start(QStringLiteral(PELMORA_EXECUTABLE),
                 {"--get", "--tickers", sandbox.tickerFile(QStringLiteral("stall.txt"))});
    const QString lockFile = QDir(lockFolder).filePath(QStringLiteral("pelmora-run.lock"));
    for (int i = 0; i < 200 && server.requests().empty(); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(lockFile));
    EXPECT_EQ(readBytes(lockFile), QByteArray::number(killed.processId()) + '\n');
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished());
    const Result r = run({"--get"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(CommandLine, ALockFileLeftWithAnyContentIsTakenOver)
{
    const QString lockFile = QDir(FileUtils::getRunLockFolder()).filePath(QStringLiteral("pelmora-run.lock"));
    for (const QByteArray& left : {QByteArray(), QByteArray("garbage"), QByteArray("0\n"), QByteArray("999999999\n")}) {
        writeBytes(lockFile, left);
        const Result r = run({"--get"});
        EXPECT_EQ(r.exitCode, 0) << left.toStdString() << ": " << r.err.toStdString();
    }
    EXPECT_EQ(readBytes(lockFile), QByteArray()); // emptied by the run that let go of it
}

TEST_F(CommandLine, ALockThatCannotBeWrittenSaysWhy)
{
    // A full disk: no file of the program can grow.
    Result r = run({"--get"}, [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
    });
    EXPECT_EQ(r.exitCode, 2);
    const QString lockFile = QDir(FileUtils::getRunLockFolder()).filePath(QStringLiteral("pelmora-run.lock"));
    EXPECT_EQ(r.err.toStdString(),
              QStringLiteral("pelmora: the run lock '%1' cannot be written: File too large.\nTry 'pelmora --help'.\n")
                  .arg(lockFile)
                  .toStdString());

    // Something else in the lock file's place.
    QFile::remove(lockFile);
    ASSERT_TRUE(QDir().mkdir(lockFile));
    r = run({"--get"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(
        r.err.startsWith(QStringLiteral("pelmora: the run lock '%1' cannot be written: Is a directory.").arg(lockFile)))
        << r.err.toStdString();
    EXPECT_TRUE(server.requests().empty());

    useScriptedClient();
    start();
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(),
              QStringLiteral("The run lock \"%1\" cannot be written: Is a directory. Nothing was downloaded.")
                  .arg(lockFile)
                  .toStdString());
    EXPECT_TRUE(record->sent.empty());
}

TEST_F(CommandLine, OverridingOptionsNeverTouchTheStoredSettingsOrTheList)
{
    sandbox.storeSetting(QStringLiteral("Options/Ascending"), 0);
    sandbox.storeSetting(QStringLiteral("Dirs/YahooDataDir"), saveDir());
    const QByteArray settings = readBytes(sandbox.configFile());
    const QByteArray list = readBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")));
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

    start();
    clickBox("ckAddName");
    getData();
    ASSERT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_EQ(filesIn(cli), filesIn(saveDir()));
    for (const QString& name : filesIn(saveDir()))
        EXPECT_EQ(readBytes(cli + u'/' + name), readBytes(saveDir() + u'/' + name)) << name.toStdString();
}

TEST_F(CommandLine, TheChartSourceByItsNameOrWithAHyphenWhileYahooStaysYahoo)
{
    writeTickers(QStringLiteral("YAHOOCHARTtickers.txt"), {"IBM", "EURUSD=X"});
    sandbox.storeSetting(QStringLiteral("Services/YahooChartRequestInterval"), QStringLiteral("0"));
    Result r = run({"--get", "--source", "yahoo-chart"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"EURUSD=X.csv", "IBM.csv"}));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].lines[0].rfind("GET /v8/finance/chart/EURUSD%3DX?period1=", 0), 0u)
        << server.requests()[0].lines[0];

    const QString other = sandbox.root() + QStringLiteral("/other");
    r = run({"--get", "--source", "Yahoo Chart", "--metastock", "--save-to", other});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(filesIn(other), (QStringList{"EURUSD=X.asc", "IBM.asc"}));

    server.clearRequests();
    r = run({"--get", "--source", "yahoo", "--save-to", other});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].lines[0].rfind("GET /table.csv?s=IBM&", 0), 0u) << server.requests()[0].lines[0];

    const Result help = run({"--help"});
    EXPECT_TRUE(help.out.contains(QStringLiteral("yahoo-chart"))) << help.out.toStdString();
}

TEST_F(CommandLine, CheckAndGetThroughAProxyWithAYahooSessionThatLasts)
{
    standin::StandinServer::Options options;
    options.yahoo.crumbRequired = true;
    standin::StandinServer yahoo(options);
    yahoo.start();
    qputenv("PELMORA_SERVICES", yahoo.baseUrl().c_str());
    sandbox.storeSetting(QStringLiteral("Services/YahooChartRequestInterval"), QStringLiteral("0"));
    TestProxy proxy(TestProxy::Kind::Http, "bob", "s3cr@t");
    proxy.start();
    const QString address = QStringLiteral("http://bob:s3cr%40t@127.0.0.1:%1").arg(proxy.port());
    auto holdsPassword = [](const Result& r) { return (r.out + r.err).contains(QStringLiteral("s3cr")); };

    Result r = run({"--check", "--source", "yahoo-chart", "--proxy", address, "IBM"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    for (const char* step :
         {"Request 1: GET ", "Session: ", "Cookie: ", "Crumb: received", "Answer: JSON, ", "Result: a history arrived"})
        EXPECT_TRUE(r.out.contains(QLatin1String(step))) << step << "\n" << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("through the proxy http://bob:***@127.0.0.1:%1").arg(proxy.port())))
        << r.out.toStdString();
    EXPECT_FALSE(holdsPassword(r)) << r.out.toStdString();
    EXPECT_EQ(filesIn(saveDir()), QStringList()); // a check saves nothing

    // The session's cookie lasts, the user's alone; the next run needs only a crumb.
    const QString cookies = QFileInfo(sandbox.configFile()).path() + QStringLiteral("/Pelmora2-cookies.txt");
    ASSERT_TRUE(QFileInfo::exists(cookies));
    EXPECT_EQ(QFileInfo(cookies).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    yahoo.clearRequests();
    const std::size_t throughProxy = proxy.targets().size();
    writeTickers(QStringLiteral("YAHOOCHARTtickers.txt"), {"IBM", "MSFT"});
    r = run({"--get", "--source", "yahoo-chart", "--proxy", address});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"IBM.csv", "MSFT.csv"}));
    std::vector<std::string> asked;
    for (const auto& request : yahoo.requests())
        asked.push_back(request.lines[0].substr(0, request.lines[0].find_first_of("? ", 4)));
    EXPECT_EQ(asked, (std::vector<std::string>{"GET /v8/finance/chart/IBM", "GET /", "GET /v1/test/getcrumb",
                                               "GET /v8/finance/chart/IBM", "GET /v8/finance/chart/MSFT"}));
    EXPECT_EQ(proxy.targets().size(), throughProxy + asked.size());

    // A wrong login or address: refused, the password told nowhere.
    r = run({"--check", "--source", "yahoo-chart", "--proxy",
             QStringLiteral("http://bob:s3cr3t@127.0.0.1:%1").arg(proxy.port())});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.out.contains(QStringLiteral("407"))) << r.out.toStdString();
    EXPECT_FALSE(holdsPassword(r)) << r.out.toStdString();
    r = run({"--get", "--source", "yahoo-chart", "--proxy", QStringLiteral("ftp://bob:s3cr3t@127.0.0.1")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("'ftp://bob:***@127.0.0.1'"))) << r.err.toStdString();
    EXPECT_FALSE(holdsPassword(r));
}

TEST_F(CommandLine, EverySourceOfTheTable)
{
    const std::pair<const char*, QStringList> sources[] = {
        {"msn", {"msft", "$indu"}},
        {"google", {"NASDAQ:GOOG", "IBM"}},
        {"otc", {"MHGU", "ONVO"}},
    };
    for (const auto& [name, tickers] : sources) {
        writeTickers(QStringLiteral("list.txt"), tickers);
        const QString folder = sandbox.root() + u'/' + QLatin1String(name);
        const Result r = run({"--get", "--source", name, "--metastock", "--tickers",
                              sandbox.tickerFile(QStringLiteral("list.txt")), "--save-to", folder});
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err.toStdString();
        EXPECT_EQ(filesIn(folder).size(), 2) << name << ": " << filesIn(folder).join(u' ').toStdString();
    }
}

TEST_F(CommandLine, EachTickersLineInListOrderAndTheExitStatusTellsWhatWasSaved)
{
    struct Case {
        QStringList tickers;
        int exitCode;
        QString lines;
    };
    const Case cases[] = {
        {{"IBM", "MSFT"}, 0, "1/2 IBM saved\n2/2 MSFT saved\n2 tickers: 2 saved, 0 failed\n"},
        // A failure found while fetching waits for the tickers before it.
        {{"ABC", "FAIL404", "IBM"},
         1,
         "1/3 ABC saved\n2/3 FAIL404 failed: HTTP/1.1 404 Not Found\n3/3 IBM saved\n"
         "3 tickers: 2 saved, 1 failed\n"},
        {{"FAIL404", "FAIL500"},
         3,
         "1/2 FAIL404 failed: HTTP/1.1 404 Not Found\n"
         "2/2 FAIL500 failed: HTTP/1.1 500 Internal Server Error\n2 tickers: 0 saved, 2 failed\n"},
    };
    for (const Case& c : cases) {
        writeTickers(QStringLiteral("list.txt"), c.tickers);
        for (const char* mode : {"--csv", "--update"}) {
            const QString folder = sandbox.root() + QStringLiteral("/out") + QLatin1String(mode);
            QStringList arguments = {"--get",     mode,  "--tickers", sandbox.tickerFile(QStringLiteral("list.txt")),
                                     "--save-to", folder};
            if (QLatin1String(mode) == QLatin1String("--update"))
                arguments << "--update-name"
                          << "daily.txt"
                          << "--replace";
            const Result r = run(arguments);
            EXPECT_EQ(r.exitCode, c.exitCode) << mode << " " << c.tickers.join(u' ').toStdString();
            EXPECT_EQ(r.err.toStdString(), c.lines.toStdString()) << mode;
        }
    }

    const Result help = run({"--help"});
    EXPECT_TRUE(help.out.contains(QStringLiteral("3  nothing was saved"))) << help.out.toStdString();
}

TEST_F(CommandLine, TickersPastTheFirst125AreReportedInAWholeSentence)
{
    QStringList tickers;
    for (int i = 0; i < 126; ++i)
        tickers.append(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')));
    writeTickers(QStringLiteral("long.txt"), tickers);
    const Result r = run({"--get", "--tickers", sandbox.tickerFile(QStringLiteral("long.txt"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.endsWith(
        QStringLiteral("126/126 T125 failed: not fetched: only the first 125 tickers of a list are fetched in one run\n"
                       "126 tickers: 125 saved, 1 failed\n")))
        << r.err.right(300).toStdString();
}

TEST_F(CommandLine, SaveAdjCloseWithAMetaStockFormIsRefusedBeforeAnyRequest)
{
    const QStringList refused[] = {
        {"--get", "--update", "--adj-close"},
        {"--get", "--metastock", "--adj-close"},
        {"--get", "--source", "yahoo-chart", "--metastock", "--adj-close"},
    };
    for (const QStringList& arguments : refused) {
        const Result r = run(arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral(
            "pelmora: \"Save Adj Close\" (--adj-close) keeps only the adjusted close, and MetaStock files")))
            << r.err.toStdString();
    }
    // Stored from the window, it is refused as well, until this run leaves it out.
    sandbox.storeSetting(QStringLiteral("Options/AdjClose"), 1);
    Result r = run({"--get", "--update"});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("--no-adj-close"))) << r.err.toStdString();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(QFileInfo::exists(saveDir()));

    r = run({"--get", "--metastock", "--no-adj-close"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readBytes(saveDir() + QStringLiteral("/IBM.asc")).count(",0,0,0,"), 0);
    // Where the source offers no adjusted close, the setting changes nothing.
    writeTickers(QStringLiteral("MSNtickers.txt"), {"MSFT"});
    r = run({"--get", "--source", "msn", "--update", "--update-name", "msn.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(CommandLine, ATickerListWithAControlCharacterStartsNoRequest)
{
    writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")), QByteArray("IBM\r\nMS\0FT\r\nZZZ\r\n", 15));
    writeBytes(sandbox.root() + QStringLiteral("/tab.txt"), "IBM\tMSFT\n");
    const QStringList cases[] = {{"--get"}, {"--get", "--tickers", sandbox.root() + QStringLiteral("/tab.txt")}};
    for (const QStringList& arguments : cases) {
        const Result r = run(arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("was not read: its line "))) << r.err.toStdString();
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(QFileInfo::exists(saveDir()));
}

TEST_F(CommandLine, ASaveFolderInThePrivateTemporaryFolderIsRefused)
{
    // Downloads there are deleted, and with them results saved there.
    const QString tempDir = FileUtils::getTempDirectory();
    const QString link = sandbox.root() + QStringLiteral("/link-to-temp");
    ASSERT_TRUE(QFile::link(tempDir.chopped(1), link));
    const QString folders[] = {tempDir,
                               tempDir.chopped(1),
                               tempDir + QStringLiteral("charts"),
                               tempDir + QStringLiteral("new/../charts/deeper"),
                               link,
                               link + QStringLiteral("/charts"),
                               sandbox.root() + QStringLiteral("/tmp/./pelmora-") + QString::number(geteuid()) +
                                   QStringLiteral("/x")};
    for (const QString& folder : folders) {
        const Result r = run({"--get", "--save-to", folder});
        EXPECT_EQ(r.exitCode, 2) << folder.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("is Pelmora's temporary folder"))) << r.err.toStdString();
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(filesIn(tempDir).isEmpty()) << filesIn(tempDir).join(u' ').toStdString();

    // Beside it, or its parent, is a save folder like any other.
    const Result r = run({"--get", "--save-to", sandbox.root() + QStringLiteral("/tmp")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(sandbox.root() + QStringLiteral("/tmp/IBM.csv")));

    // The window refuses it too, before any request.
    sandbox.storeSetting(QStringLiteral("Dirs/YahooDataDir"), tempDir + QStringLiteral("charts"));
    server.clearRequests();
    start();
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("is Pelmora's temporary folder")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked}));
}

namespace {

// Runs the program as a user that file permissions bind: a root test run gives up the
// capabilities that pass them by, for the child alone.
void withoutPermissionOverride(QProcess& process)
{
    process.setChildProcessModifier([] {
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    });
}

} // namespace

TEST_F(CommandLine, AResultThatCannotBeWrittenIsReportedWithTheSystemsCause)
{
    const QString report = sandbox.root() + QStringLiteral("/report.csv");

    // A save folder without write permission.
    const QString readOnly = sandbox.root() + QStringLiteral("/read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    QProcess process;
    withoutPermissionOverride(process);
    process.start(QStringLiteral(PELMORA_EXECUTABLE), {"--get", "--save-to", readOnly, "--report", report});
    ASSERT_TRUE(process.waitForFinished(60000));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 3) << err.toStdString();
    const QString cause = QStringLiteral("Cannot create file \"%1/IBM.csv\". Permission denied").arg(readOnly);
    EXPECT_TRUE(err.contains(QStringLiteral("1/2 IBM failed: ") + cause + u'\n')) << err.toStdString();
    const QString quoted = u'"' + QString(cause).replace(u'"', QStringLiteral("\"\"")) + u'"';
    EXPECT_TRUE(QString::fromLocal8Bit(readBytes(report))
                    .contains(QStringLiteral("\r\nIBM,failed,") + quoted + QStringLiteral(",,\r\n")))
        << readBytes(report).toStdString();

    // A save folder on a full disk: a small file system of its own, mounted for the
    // program alone where the system lets a user do that.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {"-r", "-m", "true"});
    if (!probe.waitForFinished() || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no mount namespace here for a full disk";
    const QString full = sandbox.root() + QStringLiteral("/full");
    ASSERT_TRUE(QDir().mkpath(full));
    QProcess onFullDisk;
    onFullDisk.start(QStringLiteral("unshare"),
                     {"-r", "-m", "--propagation", "private", "sh", "-c",
                      "mount -t tmpfs -o size=4k tmpfs \"$1\" && shift && exec \"$@\"", "sh", full,
                      QStringLiteral(PELMORA_EXECUTABLE), "--get", "--save-to", full, "--report", report});
    ASSERT_TRUE(onFullDisk.waitForFinished(60000));
    const QString fullErr = QString::fromLocal8Bit(onFullDisk.readAllStandardError());
    EXPECT_EQ(onFullDisk.exitCode(), 3) << fullErr.toStdString();
    EXPECT_TRUE(
        fullErr.contains(QStringLiteral("Cannot write file \"%1/IBM.csv\". No space left on device\n").arg(full)))
        << fullErr.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(readBytes(report)).contains(QStringLiteral("No space left on device")));
}

// The command line against the stand-in's hostile answers, where DRIP's answer takes
// minutes (100 bytes a second, above the slow-answer limit).
class CommandLineDrip : public CommandLine {
protected:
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
    bool asked(const char* ticker) const
    {
        for (const auto& request : hostile.requests())
            if (QString::fromStdString(request.lines.at(0))
                    .contains(QStringLiteral("s=%1&").arg(QLatin1String(ticker))))
                return true;
        return false;
    }
    standin::StandinServer hostile{hostileOptions()};
};

TEST_F(CommandLineDrip, SigtermDuringADrippingAnswerEndsTheRunAtOnceWithItsReport)
{
    // Were the request not ended, its time limit would end it, with other results.
    sandbox.storeSetting(QStringLiteral("Services/RequestTimeLimit"), 20);
    writeTickers(QStringLiteral("drip.txt"), {"AAPL", "DRIP", "MSFT"});
    writeBytes(saveDir() + QStringLiteral("/DRIP.csv"), "yesterday\r\n");
    const QString report = sandbox.root() + QStringLiteral("/report.csv");
    QProcess process;
    process.start(QStringLiteral(PELMORA_EXECUTABLE),
                  {"--get", "--tickers", sandbox.tickerFile(QStringLiteral("drip.txt")), "--report", report});
    for (int i = 0; i < 500 && !asked("DRIP"); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(asked("DRIP"));
    QThread::msleep(300); // its answer is coming
    process.terminate();  // SIGTERM
    // A bound against a run that goes on, far above what the stop takes (no timing here).
    ASSERT_TRUE(process.waitForFinished(15000)) << "still running after SIGTERM";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(err.endsWith(QStringLiteral("3 tickers: 1 saved, 2 failed\n"))) << err.toStdString();
    // The report is written; AAPL's file saved, yesterday's DRIP.csv as it was, nothing of
    // DRIP's answer left, and MSFT never asked for.
    EXPECT_EQ(QString::fromLatin1(readBytes(report)),
              QStringLiteral("Ticker,Result,Reason,File,Warnings\r\n"
                             "AAPL,saved,,%1/AAPL.csv,\r\n"
                             "DRIP,failed,not fetched: the run was stopped,,\r\n"
                             "MSFT,failed,not fetched: the run was stopped,,\r\n")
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
    EXPECT_TRUE(r.err.contains(QStringLiteral("1/2 DRIP failed: The request took longer than 2 s.\n")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("2/2 IBM saved\n"))) << r.err.toStdString();
}

TEST(StopOnInterrupt, TheFirstSignalStopsTheRunAndTheNextOneEndsTheProgram)
{
    for (const int number : {SIGINT, SIGTERM}) {
        pelmora::StopToken token;
        const StopOnInterrupt stopOnInterrupt(token);
        std::raise(number);
        EXPECT_TRUE(token.stopRequested()) << number;
        // The signal's usual handling is back: a second one ends the program at once.
        struct sigaction now {};
        sigaction(number, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << number;
    }
}
