// Whole Tiingo and EODHD runs against the stand-in, through the window and through the
// command line: where the key comes from, what a missing, refused or spent key does,
// and that the key is found nowhere but where it must be.
#include "FormDriver.h"

#include "StandinServer.h"

#include <QDirIterator>
#include <QFileDevice>
#include <QLineEdit>
#include <QProcess>

namespace {

// Positions in cbSource, which are also what the program stores as "Options/Server ID". The first
// test ties them to the names shown, so a reordered list fails there first.
constexpr int TiingoSource = 5;
constexpr int EodhdSource = 6;

struct Result {
    // Stays -1 when the program did not exit normally, which no test expects.
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class KeyedRun : public FormTest {
protected:
    // Keys from the environment the tests were started in are dropped first, or a test without a
    // key would find one. The server's address is read only after it has started, and
    // PELMORA_SERVICES then leads both the window and the child processes to it.
    KeyedRun()
    {
        qunsetenv("PELMORA_TIINGO_KEY");
        qunsetenv("PELMORA_EODHD_KEY");
        server.start();
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
    }
    // The environment belongs to the whole test process, so what a test sets here would reach the
    // tests that run after it.
    ~KeyedRun() override
    {
        qunsetenv("PELMORA_SERVICES");
        qunsetenv("PELMORA_TIINGO_KEY");
        qunsetenv("PELMORA_EODHD_KEY");
    }

    // Called while the member "server" is being initialised, so it may use only what the base
    // class has already built, such as the sandbox. The log lies inside the sandbox, where
    // keyFoundIn searches it along with the rest.
    standin::StandinServer::Options serverOptions() const
    {
        standin::StandinServer::Options options;
        options.logFile = (sandbox.root() + QStringLiteral("/standin.log")).toStdString();
        return options;
    }
    QString logFile() const { return QString::fromStdString(serverOptions().logFile); }

    void writeTickers(const QString& file, const QStringList& tickers)
    {
        writeBytes(sandbox.tickerFile(file), tickerFileText(tickers).toLatin1());
    }
    // Writes the list before the window starts, so that the entries are the test's own. A source
    // other than Tiingo is taken for EODHD.
    void startWith(int source, const QStringList& tickers)
    {
        writeTickers(source == TiingoSource ? QStringLiteral("TIINGOtickers.txt") : QStringLiteral("EODHDtickers.txt"),
                     tickers);
        start();
        pickSource(source);
    }
    QString saveDir() const { return sandbox.defaultSaveDir(); }
    QList<QByteArray> saved(const QString& name) { return linesOf(readBytes(saveDir() + u'/' + name)); }
    // The request line of each request in order of arrival, with method, address and protocol
    // version, so that tests can filter by a piece of the address.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const auto& request : server.requests())
            lines.append(QString::fromStdString(request.lines.at(0)));
        return lines;
    }
    QFileDevice::Permissions settingsPermissions() const { return QFile(sandbox.configFile()).permissions(); }

    // Every file in the sandbox (the settings, the lists, the results, the downloads, a
    // report, the stand-in's log) and every text given that holds the key, but for where
    // it must be: the settings file when the user put it there, and in the stand-in's
    // log the field (Tiingo) or the address (EODHD) that carried it to the service.
    QStringList keyFoundIn(const QByteArray& key, int source, bool keptInSettings, const QStringList& texts = {}) const
    {
        // One entry for each place that should not hold the key; an empty list is the good result.
        // The tests join the entries and compare them with "", so that a failure prints where the
        // key turned up.
        QStringList found;
        for (const QString& text : texts)
            if (text.toUtf8().contains(key))
                found.append(QStringLiteral("text: ") + text);
        // Without QDir::Hidden the walk would pass over dotted files and whatever lies below
        // dotted folders.
        QDirIterator files(sandbox.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The whole path is searched, so a folder named after the key counts as well. The
            // contents of such a file are not read any more.
            if (path.toUtf8().contains(key)) {
                found.append(QStringLiteral("file name: ") + path);
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            if (!bytes.contains(key))
                continue;
            if (path == sandbox.configFile()) {
                // The key is known to be in the file at this point. It is in order only when the
                // user put it there, and then exactly once: a second copy means that the program
                // wrote it too.
                if (!keptInSettings || bytes.count(key) != 1)
                    found.append(path);
                continue;
            }
            if (path != logFile()) {
                found.append(path);
                continue;
            }
            // The log is judged line by line, so one proper line does not excuse another that
            // holds the key.
            for (const QByteArray& line : bytes.split('\n')) {
                // For Tiingo the whole line must be the header field. For EODHD the key may stand
                // only at the end of the address, as in "GET
                // /api/eod/BHP.AU?...&api_token=Zq81-eodhd.42 HTTP/1.1", and a second copy
                // elsewhere in the same line is reported.
                const bool carried = source == TiingoSource
                                         ? line == "Authorization: Token " + key
                                         : line.startsWith("GET /api/eod/") &&
                                               line.endsWith("&api_token=" + key + " HTTP/1.1") && line.count(key) == 1;
                if (line.contains(key) && !carried)
                    found.append(QStringLiteral("stand-in log: ") + QString::fromLatin1(line));
            }
        }
        return found;
    }

    // The program as a scheduler starts it, in the sandbox's home.
    Result run(const QStringList& arguments)
    {
        // QProcess hands on this process's environment unless told otherwise, so the service
        // address and the keys set with qputenv reach the program.
        QProcess process;
        process.start(QStringLiteral(PELMORA_EXECUTABLE), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
        // After a crash the exit code means nothing, so -1 takes its place.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // Built before the constructor's body runs, which then starts it.
    standin::StandinServer server{serverOptions()};
};

TEST_F(KeyedRun, TheTwoSourcesWithTheirListsFoldersAndUpdateFiles)
{
    start();
    auto* sources = find<QComboBox>("cbSource");
    ASSERT_EQ(sources->count(), 7);
    EXPECT_EQ(sources->itemText(TiingoSource), QStringLiteral("Tiingo"));
    EXPECT_EQ(sources->itemText(EodhdSource), QStringLiteral("EODHD"));

    pickSource(TiingoSource);
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 15"));
    EXPECT_TRUE(entries().contains(QStringLiteral("BRK-B")));
    EXPECT_TRUE(shown("ckSaveAdjCls"));
    EXPECT_EQ(find<QLineEdit>("edFileName")->text(), QStringLiteral("Update from TIINGO 15Dec2026.txt"));
    pickSource(EodhdSource);
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 10"));
    EXPECT_TRUE(entries().contains(QStringLiteral("BHP.AU")));
    EXPECT_TRUE(shown("ckSaveAdjCls"));
    EXPECT_EQ(find<QLineEdit>("edFileName")->text(), QStringLiteral("Update from EODHD 15Dec2026.txt"));
    // Typed in lower case and expected back in upper case. The line ends on both sides show that
    // the ticker has a line of its own in the file, and after the restart the list counts 10 + 1 =
    // 11.
    typeTicker(QStringLiteral("ulvr.lse"));
    ASSERT_TRUE(close());
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/Server ID")).toInt(), EodhdSource);
    EXPECT_TRUE(readBytes(sandbox.tickerFile(QStringLiteral("EODHDtickers.txt"))).contains("\r\nULVR.LSE\r\n"));
    // The program writes no key setting of its own.
    EXPECT_FALSE(readBytes(sandbox.configFile()).contains("Key"));

    // Neither source nor list is touched after this, so both must come from what close() stored.
    restart();
    EXPECT_EQ(find<QComboBox>("cbSource")->currentIndex(), EodhdSource);
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 11"));
}

TEST_F(KeyedRun, WithoutAUsableKeyGetDataSaysWhereToEnterItAndAsksNothing)
{
    startWith(TiingoSource, {"AAPL", "MSFT"});
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(
        dialogs.shown[0].text,
        QStringLiteral("Tiingo needs your key before it downloads anything. Enter it in Pelmora's settings (%1), "
                       "group Services, as the value TiingoKey, or in the environment variable PELMORA_TIINGO_KEY.")
            .arg(sandbox.configFile()));
    // The missing key is noticed before the first request, so the service hears nothing and the
    // entries stay as they were.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_TRUE(filesIn(saveDir()).isEmpty());
    // Closed before the key is stored, so that a newly started window reads it.
    ASSERT_TRUE(close());

    // A key that is none (a blank in it) is not sent either, nor shown.
    sandbox.storeSetting(QStringLiteral("Services/TiingoKey"), QStringLiteral("Zq81 keyed"));
    // The first run's warning goes, so that the count and shown[0] below speak of the second run.
    dialogs.shown.clear();
    // No source is picked after the restart: Tiingo was stored at close and comes back by itself.
    restart();
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(
        dialogs.shown[0].text.startsWith(QStringLiteral("The Tiingo key holds blanks or characters that no key has.")))
        << dialogs.shown[0].text.toStdString();
    // "Zq81" is the part of the key before the blank; even a piece of it must not be repeated in
    // the message.
    EXPECT_FALSE(dialogs.shown[0].text.contains(QStringLiteral("Zq81")));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(KeyedRun, ATiingoRunWithTheKeyFromTheSettingsFile)
{
    // An unusual text, so that a match in the sandbox is no accident.
    const QByteArray key = "Zq81-tiingo-0123456789abcdef";
    sandbox.storeSetting(QStringLiteral("Services/TiingoKey"), QString::fromLatin1(key));
    // Kept as the user wrote it; Pelmora makes it the user's alone at its start.
    QFile(sandbox.configFile())
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    startWith(TiingoSource, {"AAPL", "DELISTED", "MSFT", "NOTRADES"});
    // Qt also reports what the current user may do, as ReadUser and WriteUser; with those masked
    // out, owner, group and others are left. The file went in as rw-r--r-- and has to be rw-------
    // once the window has started.
    EXPECT_EQ(settingsPermissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    getData();

    // DELISTED is not known: unchecked, nothing kept; NOTRADES has no days: grey.
    EXPECT_EQ(states(),
              (QList<EntryState>{EntryState::Checked, EntryState::Unchecked, EntryState::Checked, EntryState::Grayed}));
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"AAPL.csv", "MSFT.csv"}));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    const QList<QByteArray> aapl = saved(QStringLiteral("AAPL.csv"));
    // The range holds 282 weekdays, of which holidays take a few, so more than 250 lines shows
    // that the whole range was saved and not a part.
    ASSERT_GT(aapl.size(), 250);
    EXPECT_EQ(aapl[0], "Date,Open,High,Low,Close,Volume");
    EXPECT_TRUE(aapl[1].startsWith("12/15/2026,")) << aapl[1].toStdString(); // newest first
    // The range begins on 2025-11-15, a Saturday, so the oldest bar is that of Monday the 17th.
    EXPECT_TRUE(aapl.last().startsWith("11/17/2025,")) << aapl.last().toStdString();
    // A year and a month back from the picker's date, to today.
    EXPECT_EQ(requestLines().filter(QStringLiteral("?startDate=2025-11-15&endDate=2026-12-15&format=json")).size(), 4);

    // Closing stores the settings again, and the file must not come out of that readable by
    // others.
    ASSERT_TRUE(close());
    EXPECT_EQ(settingsPermissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(keyFoundIn(key, TiingoSource, true, dialogs.texts()).join(u'|').toStdString(), "");
    // One request for each of the four tickers, the two without a file included. This also gives
    // the search above its worth: the key really was sent.
    EXPECT_EQ(readBytes(logFile()).count("Authorization: Token " + key), 4);
}

TEST_F(KeyedRun, AnEodhdRunWithTheKeyFromTheEnvironmentInEachForm)
{
    // Letters, digits, "-" and "." need no escaping in an address, so the log shows the key just
    // as it is written here.
    const QByteArray key = "Zq81-eodhd.42";
    // The environment's key takes the place of the settings' (which the service refuses).
    sandbox.storeSetting(QStringLiteral("Services/EodhdKey"), QStringLiteral("refused-old"));
    qputenv("PELMORA_EODHD_KEY", key);
    startWith(EodhdSource, {"BHP.AU", "VOD.LSE"});
    clickBox("ckSaveAdjCls");
    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    const QList<QByteArray> bhp = saved(QStringLiteral("BHP.AU.csv"));
    EXPECT_EQ(bhp[0], "Date,AdjClose,Volume");
    EXPECT_TRUE(bhp[1].startsWith("12/15/2026,")) << bhp[1].toStdString();
    // Two commas make three columns, as in the header: the open, high, low and plain close are
    // left out.
    EXPECT_EQ(bhp[1].count(','), 2);

    // Unticked first, because Save Adj Close hides the MetaStock forms on a source that offers an
    // adjusted close.
    clickBox("ckSaveAdjCls");
    clickBox("ckMStokUpdate");
    // The first run left both entries Checked, which marks them as done; unchecked, they are
    // fetched again.
    triggerMenu("UncheckAll");
    const QString update = find<QLineEdit>("edFileName")->text();
    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    const QList<QByteArray> lines = saved(update);
    ASSERT_EQ(lines.size(), 11);
    // The five newest days of each, oldest first; a ticker is cut at its first ".".
    EXPECT_TRUE(lines[1].startsWith("BHP,D,12/09/26,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[10].startsWith("VOD,D,12/15/26,")) << lines[10].toStdString();
    EXPECT_EQ(requestLines().filter(QStringLiteral("from=2026-12-08&to=2026-12-15&period=d&fmt=json")).size(), 2);

    ASSERT_TRUE(close());
    EXPECT_TRUE(readBytes(sandbox.configFile()).contains("refused-old"));
    // The key came from the environment, so here even the settings file may not hold it.
    EXPECT_EQ(keyFoundIn(key, EodhdSource, false, dialogs.texts()).join(u'|').toStdString(), "");
    // Two runs of two tickers each.
    EXPECT_EQ(readBytes(logFile()).count("&api_token=" + key + " HTTP/1.1"), 4);
}

TEST_F(KeyedRun, ARefusedKeyEndsTheRunAtOnceWithItsReason)
{
    const QByteArray key = "refused-Zq81-tiingo";
    sandbox.storeSetting(QStringLiteral("Services/TiingoKey"), QString::fromLatin1(key));
    startWith(TiingoSource, {"AAPL", "IBM", "MSFT"});
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(
        dialogs.shown[0].text,
        QStringLiteral("Tiingo refused the key (HTTP/1.1 401 Unauthorized): every further request would be refused "
                       "too. Check the key: \"TiingoKey\" in the group [Services] of the settings, or "
                       "PELMORA_TIINGO_KEY. 3 tickers remain."));
    // The run ends at the first refusal. The refused ticker counts among those that remain, hence
    // 3 in the message and not 2.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_TRUE(filesIn(saveDir()).isEmpty());
    // The refused download must not leave a partial file behind either.
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
    ASSERT_TRUE(close());
    EXPECT_EQ(keyFoundIn(key, TiingoSource, true, dialogs.texts()).join(u'|').toStdString(), "");
}

TEST_F(KeyedRun, AQuotaUsedUpStopsTheRunAndSaysHowManyTickersRemain)
{
    qputenv("PELMORA_EODHD_KEY", "Zq81-eodhd");
    startWith(EodhdSource, {"AAPL.US", "BHP.AU", "MSFT.US", "QUOTA.US", "SPY.US"});
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(
        dialogs.shown[0].text,
        QStringLiteral("EODHD allows the key no more requests (HTTP/1.1 402 Payment Required): its daily quota is "
                       "used up (a free key may ask 20 times a day); it renews at midnight GMT. 2 tickers remain."));
    // What came before is saved; SPY.US was never asked for, and a later run fetches it.
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked, EntryState::Checked,
                                           EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"AAPL.US.csv", "BHP.AU.csv", "MSFT.US.csv"}));
    // The slash and the question mark tie the match to the ticker in the address.
    EXPECT_EQ(requestLines().filter(QStringLiteral("/SPY.US?")).size(), 0);
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(KeyedRun, TheCommandLineWithoutAKeyStartsNothing)
{
    writeTickers(QStringLiteral("list.txt"), {"AAPL"});
    const Result r = run({"--get", "--source", "tiingo", "--tickers", sandbox.tickerFile(QStringLiteral("list.txt"))});
    // Code 2 says that the run was turned down before it began; a run in which a ticker failed
    // gives 1, one stopped by the service 3.
    EXPECT_EQ(r.exitCode, 2);
    // The same text as in the window's warning, with the program's name in front and a line end
    // behind.
    EXPECT_EQ(r.err,
              QStringLiteral("pelmora: Tiingo needs your key before it downloads anything. Enter it in Pelmora's "
                             "settings (%1), group Services, as the value TiingoKey, or in the environment "
                             "variable PELMORA_TIINGO_KEY.\n")
                  .arg(sandbox.configFile()));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(filesIn(saveDir()).isEmpty());
}

TEST_F(KeyedRun, TheCommandLineWithTheKeyFromTheEnvironment)
{
    const QByteArray key = "Zq81-cron-tiingo";
    qputenv("PELMORA_TIINGO_KEY", key);
    writeTickers(QStringLiteral("list.txt"), {"AAPL", "DELISTED", "MSFT"});
    const QString report = sandbox.root() + QStringLiteral("/report.csv");
    const Result r = run({"--get", "--source", "tiingo", "--tickers", sandbox.tickerFile(QStringLiteral("list.txt")),
                          "--adj-close", "--report", report});
    // One ticker of the three failed, which is enough for 1 although the others were saved.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("1/3 AAPL saved\n2/3 DELISTED failed: HTTP/1.1 404 Not Found\n3/3 MSFT saved\n"
                                    "3 tickers: 2 saved, 1 failed\n"));
    EXPECT_TRUE(readBytes(saveDir() + QStringLiteral("/MSFT.csv")).startsWith("Date,AdjClose,Volume\r\n"));
    EXPECT_TRUE(readBytes(report).contains("DELISTED,failed,HTTP/1.1 404 Not Found,"));
    // The report needs no mention of its own here: it lies in the sandbox, so the search covers
    // it.
    EXPECT_EQ(keyFoundIn(key, TiingoSource, false, {r.out, r.err}).join(u'|').toStdString(), "");
    // DELISTED was asked for as well, so its 404 is the service's answer and not a guess of the
    // program.
    EXPECT_EQ(readBytes(logFile()).count("Authorization: Token " + key), 3);
}

TEST_F(KeyedRun, TheCommandLineStopsAtARefusedKeyAndReportsEveryTicker)
{
    const QByteArray key = "refused-Zq81-eodhd";
    qputenv("PELMORA_EODHD_KEY", key);
    writeTickers(QStringLiteral("list.txt"), {"AAPL.US", "MSFT.US"});
    const QString report = sandbox.root() + QStringLiteral("/report.csv");
    const Result r = run({"--get", "--source", "eodhd", "--tickers", sandbox.tickerFile(QStringLiteral("list.txt")),
                          "--report", report});
    EXPECT_EQ(r.exitCode, 3);
    const QString reason =
        QStringLiteral("EODHD refused the key (HTTP/1.1 401 Unauthorized): every further request would "
                       "be refused too. Check the key: \"EodhdKey\" in the group [Services] of the "
                       "settings, or PELMORA_EODHD_KEY.");
    // A single arg() fills both places of %1. The order matters: the ticker's own failure comes
    // first, then the reason for stopping, then the tickers that were not tried.
    EXPECT_EQ(r.err, QStringLiteral("1/2 AAPL.US failed: %1\npelmora: %1 2 tickers remain.\n"
                                    "2/2 MSFT.US failed: not fetched: the service refused further requests\n"
                                    "2 tickers: 0 saved, 2 failed\n")
                         .arg(reason));
    EXPECT_EQ(server.requests().size(), 1u);
    // MSFT.US was not requested, yet it has its row, so the report accounts for the whole list.
    EXPECT_TRUE(readBytes(report).contains("MSFT.US,failed,not fetched: the service refused further requests,"));
    EXPECT_EQ(keyFoundIn(key, EodhdSource, false, {r.out, r.err}).join(u'|').toStdString(), "");
}
