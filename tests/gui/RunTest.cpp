#include "FormDriver.h"

#include "StandinServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>

using namespace std::chrono_literals;

// Runs against the stand-in on a free local port.
class DownloadRun : public FormTest {
protected:
    DownloadRun() : server(serverOptions())
    {
        server.start();
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
    }
    ~DownloadRun() override { qunsetenv("PELMORA_SERVICES"); }

    static standin::StandinServer::Options serverOptions()
    {
        standin::StandinServer::Options options;
        options.stall = 1500ms;
        return options;
    }
    void startWith(const QStringList& yahoo)
    {
        writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")), tickerFileText(yahoo).toLatin1());
        start();
    }
    QString saveDir() { return sandbox.defaultSaveDir(); }

    standin::StandinServer server;
};

TEST_F(DownloadRun, CsvFilesWithNamesAndEveryEntryInItsState)
{
    startWith({"FAIL404", "FAIL500", "ibm", "MSFT"});
    clickBox("ckAddName");
    getData();

    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked, EntryState::Checked,
                                           EntryState::Checked}));
    EXPECT_EQ(filesIn(saveDir()),
              (QStringList{"MSFT = Microsoft Corp.csv", "ibm = International Business Machines Corp.csv"}));
    const QByteArray ibm = readBytes(saveDir() + QStringLiteral("/ibm = International Business Machines Corp.csv"));
    EXPECT_TRUE(ibm.startsWith("Date,Open,High,Low,Close,Volume\r\n")) << ibm.left(80).toStdString();
    EXPECT_GT(ibm.count('\n'), 250); // a year and a month of business days
    // The failing tickers failed at the name lookup already: no download was made.
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();

    EXPECT_EQ(find<QPushButton>("btnDone")->text(), QStringLiteral("Done"));
    EXPECT_EQ(form().toolTip(), QStringLiteral("Press F1 key for Help"));
    EXPECT_EQ(listCaption(), QStringLiteral("2 saved, 2 failed"));
    EXPECT_TRUE(find<QProgressBar>("pbDownload")->isHidden());
    EXPECT_FALSE(form().isRunInProgress());
    EXPECT_TRUE(find<QPushButton>("btnGetData")->isEnabled());

    // A second run, without names, fetches only what is still unchecked; the 500
    // answer leaves nothing behind.
    clickBox("ckAddName");
    server.clearRequests();
    getData();
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

TEST_F(DownloadRun, MetaStockHistoryFiles)
{
    startWith({"BRK.B"});
    clickBox("ckMStokHist");
    getData();
    EXPECT_EQ(states(), QList<EntryState>{EntryState::Checked});
    const QByteArray asc = readBytes(saveDir() + QStringLiteral("/BRK.asc"));
    EXPECT_TRUE(asc.startsWith("<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\nBRK,D,"))
        << asc.left(120).toStdString();
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

TEST_F(DownloadRun, DailyUpdateAsksBeforeReplacingAnEarlierFile)
{
    startWith({"IBM", "MSFT"});
    clickBox("ckMStokUpdate");
    const QString name = find<QLineEdit>("edFileName")->text();
    writeBytes(saveDir() + u'/' + name, "old\r\n");

    dialogs.setNextAnswer(MessageAnswer::No);
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Confirmation);
    EXPECT_EQ(dialogs.shown[0].text, name + QStringLiteral(" already exists. Do you want to over write it?"));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(readBytes(saveDir() + u'/' + name), QByteArray("old\r\n"));

    dialogs.setNextAnswer(MessageAnswer::Yes);
    getData();
    const QByteArray update = readBytes(saveDir() + u'/' + name);
    EXPECT_TRUE(update.startsWith("<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\nIBM,D,"));
    EXPECT_EQ(update.count("\r\nIBM,D,"), 5);
    EXPECT_EQ(update.count("\r\nMSFT,D,"), 5);
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

TEST_F(DownloadRun, AnEmptyListIsRefusedWithAWarning)
{
    startWith({});
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("You need some symbols to download."));
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(form().toolTip(), QStringLiteral("Press F1 key for Help"));
}

TEST_F(DownloadRun, ATransportFaultAsksAndNoStopsTheRun)
{
    startWith({"A B", "IBM"}); // a blank cannot go into an address
    dialogs.setNextAnswer(MessageAnswer::No);
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("We have problem: ")));
    EXPECT_TRUE(dialogs.shown[0].text.endsWith(QStringLiteral("\n\rTry remaining Symbols/Tickers?")));
    EXPECT_EQ(dialogs.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked}));
}

TEST_F(DownloadRun, TheWindowAnswersDuringARequestAndAClosingWaitsForTheRun)
{
    startWith({"STALL", "ZZZ"});
    bool sawRun = false;
    bool locked = false;
    QTimer::singleShot(300, &form(), [&] {
        // Mid-request: the window is alive, the run is marked, and edits are refused.
        sawRun = form().isRunInProgress();
        locked = true;
        for (const char* name :
             {"btnGetData", "cbSource", "DatePicker1", "btnSaveTo", "edFileName", "ckSaveAdjCls", "ckAddName",
              "ckAscending", "ckMStokUpdate", "ckMStokHist", "ckMStokFolder", "chkNewDays", "chkAdjustAll"})
            locked = locked && !find<QWidget>(name)->isEnabled();
        typeTicker(QStringLiteral("NEW"));
        form().close();
    });
    getData();
    EXPECT_TRUE(sawRun);
    EXPECT_TRUE(locked);
    EXPECT_FALSE(entries().contains(QStringLiteral("NEW")));
    // The close ended the request under way and the run with it, without a question; then
    // the window closed and kept its settings.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_TRUE(filesIn(saveDir()).isEmpty());
    EXPECT_FALSE(form().hasTickerList()); // released by the close, after the run
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/Server ID")).toInt(), 0);
}

// The menu's entries that would change the list, the settings or the results follow the
// run's state: off from its start until it has ended, stopping included.
TEST_F(DownloadRun, TheMenuAndDropsAreOffDuringARunAndBackAfterIt)
{
    startWith({"STALL", "ZZZ"});
    const QStringList actions{"DeleteAll", "RetryFailed", "SaveResults", "Settings", "CheckConnection"};
    auto enabled = [&] {
        QStringList on;
        for (const QString& name : actions)
            if (form().findChild<QAction*>(name)->isEnabled())
                on.append(name);
        return on;
    };
    QStringList onWhileRunning{"not seen"}, onWhileStopping{"not seen"};
    bool dropsWhileRunning = true;
    QTimer::singleShot(300, &form(), [&] {
        onWhileRunning = enabled();
        dropsWhileRunning = form().acceptDrops();
        find<QPushButton>("btnDone")->click();
        onWhileStopping = enabled();
    });
    getData();
    EXPECT_EQ(onWhileRunning, QStringList());
    EXPECT_FALSE(dropsWhileRunning);
    EXPECT_EQ(onWhileStopping, QStringList());
    EXPECT_FALSE(form().findChild<QAction*>("Paste")->isEnabled());
    // Stopped: both are failed, so there is something to retry and to save.
    EXPECT_EQ(enabled(), actions);
    EXPECT_TRUE(form().acceptDrops());
}

TEST_F(DownloadRun, AHugeAnswerWithoutLineEndsNeitherCrashesNorHangs)
{
    startWith({"HUGE", "IBM"});
    getData();
    // Downloaded but not convertible: it stays grayed, its download gone; IBM is done.
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Grayed, EntryState::Checked}));
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
    EXPECT_EQ(filesIn(saveDir()), QStringList{"IBM.csv"});
}

TEST_F(DownloadRun, EveryKindOfFailureAgainstTheStandIn)
{
    // In list order: CLOSE, FAIL404, FAIL404OLD, FAIL500, IBM, MOVED, "Z Z" (a blank: a
    // transport fault, answered Yes).
    startWith({"CLOSE", "FAIL404", "FAIL404OLD", "FAIL500", "IBM", "MOVED", "Z Z"});
    dialogs.setNextAnswer(MessageAnswer::Yes);
    getData();

    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked, EntryState::Unchecked,
                                           EntryState::Unchecked, EntryState::Checked, EntryState::Unchecked,
                                           EntryState::Unchecked}));
    // No failure leaves a download behind.
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty()) << filesIn(form().tempDir()).join(u' ').toStdString();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("We have problem: ")));
    EXPECT_EQ(filesIn(saveDir()), QStringList{"IBM.csv"});
}

TEST_F(DownloadRun, EscHeldBeforeTheRunStopsItAtTheFirstEntry)
{
    startWith({"IBM", "MSFT"});
    list()->setState(0, EntryState::Checked);
    QTest::keyPress(find<QWidget>("edSymbol"), Qt::Key_Escape);
    getData();
    QTest::keyRelease(find<QWidget>("edSymbol"), Qt::Key_Escape);
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadRun, ALookupThatListsTheSymbolInLowerCaseGivesNoName)
{
    startWith({"LOWER", "IBM"});
    clickBox("ckAddName");
    getData();
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"IBM = International Business Machines Corp.csv", "LOWER.csv"}));
}

// Runs against the stand-in's hostile answers, where DRIP's answer takes minutes.
class DrippingRun : public FormTest {
protected:
    DrippingRun() : server(serverOptions())
    {
        server.start();
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
    }
    ~DrippingRun() override { qunsetenv("PELMORA_SERVICES"); }

    static standin::StandinServer::Options serverOptions()
    {
        standin::StandinServer::Options options;
        options.hostile = true;
        return options;
    }
    bool asked(const char* ticker) const
    {
        for (const auto& request : server.requests())
            if (QString::fromStdString(request.lines.at(0))
                    .contains(QStringLiteral("s=%1&").arg(QLatin1String(ticker))))
                return true;
        return false;
    }

    standin::StandinServer server;
};

TEST_F(DrippingRun, EscOrDoneEndsTheRequestUnderWayAtOnce)
{
    // Were the request not ended, its time limit would end it, with a question.
    sandbox.storeSetting(QStringLiteral("Services/RequestTimeLimit"), 20);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"ESC", [this] { QTest::keyClick(find<QWidget>("btnDone"), Qt::Key_Escape); }},
        {"Done", [this] { find<QPushButton>("btnDone")->click(); }},
    };
    for (const auto& [way, act] : ways) {
        SCOPED_TRACE(way);
        server.clearRequests();
        dialogs.shown.clear();
        writeBytes(sandbox.defaultSaveDir() + QStringLiteral("/DRIP.csv"), "yesterday\r\n");
        writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")),
                   tickerFileText({"AAPL", "DRIP", "MSFT"}).toLatin1());
        if (std::strcmp(way, ways[0].first) == 0)
            start();
        else
            restart();
        // Once DRIP's answer has begun to come, ESC or Done.
        QTimer poll;
        QElapsedTimer sinceAsked;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!sinceAsked.isValid() && asked("DRIP"))
                sinceAsked.start();
            if (sinceAsked.isValid() && sinceAsked.elapsed() > 300) {
                poll.stop();
                act();
            }
        });
        poll.start(20);
        getData();

        // No question; AAPL saved; DRIP's request ended, its download gone and yesterday's
        // file as it was; MSFT never asked for. The window stays.
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Unchecked, EntryState::Unchecked}));
        EXPECT_EQ(filesIn(sandbox.defaultSaveDir()), (QStringList{"AAPL.csv", "DRIP.csv"}));
        EXPECT_EQ(readBytes(sandbox.defaultSaveDir() + QStringLiteral("/DRIP.csv")), "yesterday\r\n");
        EXPECT_TRUE(filesIn(form().tempDir()).isEmpty()) << filesIn(form().tempDir()).join(u' ').toStdString();
        EXPECT_FALSE(asked("MSFT"));
        EXPECT_TRUE(form().isVisible());
    }
}

// Whole runs with scripted answers, to act at a chosen moment of a request.
class ScriptedRun : public FormTest {
protected:
    void startWith(const QStringList& yahoo)
    {
        writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")), tickerFileText(yahoo).toLatin1());
        useScriptedClient();
        start();
    }
};

TEST_F(ScriptedRun, OnceAClosingIsAskedForAFailureEndsTheRunWithoutAQuestion)
{
    startWith({"SLOW", "ZZZ"});
    script->answers = {{"SLOW", ScriptedClient::Answer::Transport}};
    script->duringRequest = [this](const std::string&) { inWindow([this] { EXPECT_FALSE(form().close()); }); };
    getData();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(record->sent.size(), 1u); // ZZZ was not fetched
    EXPECT_FALSE(form().isVisible());
}

TEST_F(ScriptedRun, DoneDuringARequestStopsTheRunAndTheWindowStays)
{
    startWith({"IBM", "MSFT"});
    auto* done = find<QPushButton>("btnDone");
    script->duringRequest = [&](const std::string&) {
        if (record->sent.size() != 1)
            return;
        inWindow([&] {
            EXPECT_EQ(done->text(), QStringLiteral("Wait..."));
            done->click();
            EXPECT_TRUE(form().isVisible());
        });
    };
    getData();
    // No notice and no question. IBM's answer had come whole (a scripted one cannot be
    // cut short) and is saved; the run stopped at MSFT's turn.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(record->sent.size(), 1u);
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Unchecked}));
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(done->text(), QStringLiteral("Done"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The next run is not stopped by the last one's Done.
    list()->setState(1, EntryState::Unchecked);
    script->duringRequest = nullptr;
    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    // With no run going on, Done closes the window.
    done->click();
    EXPECT_FALSE(form().isVisible());
}

TEST_F(ScriptedRun, AnEntryMarkedDuringTheRunIsNotFetched)
{
    startWith({"IBM", "MSFT", "ORCL"});
    script->duringRequest = [&](const std::string&) {
        if (record->sent.size() == 1)
            inWindow([&] { clickCheckBoxOf(2); });
    };
    getData();
    ASSERT_EQ(record->sent.size(), 2u);
    for (const auto& sent : record->sent)
        EXPECT_EQ(sent.url.find("ORCL"), std::string::npos) << sent.url;
    // One click greys a box: ORCL stays as the user left it.
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked, EntryState::Grayed}));
    EXPECT_EQ(filesIn(sandbox.defaultSaveDir()), (QStringList{"IBM.csv", "MSFT.csv"}));
}

TEST_F(ScriptedRun, WithoutAPrivateTemporaryFolderNothingIsDownloaded)
{
    // A temporary folder whose path leaves no room for a folder of ours in it.
    QString base = sandbox.root() + QStringLiteral("/t");
    while (base.size() < 4090)
        base += u'/' + QString(qMin(200, int(4090 - base.size() - 1)), u'd');
    ASSERT_TRUE(QDir().mkpath(base));
    qputenv("TMPDIR", QFile::encodeName(base));
    startWith({"IBM"});
    ASSERT_TRUE(form().tempDir().isEmpty());
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(),
              QStringLiteral("There is no private temporary folder to download into: none could be "
                             "made in \"%1\": File name too long.")
                  .arg(base)
                  .toStdString());
    EXPECT_TRUE(record->sent.empty());
    EXPECT_EQ(states(), QList<EntryState>{EntryState::Unchecked});
    EXPECT_TRUE(find<QWidget>("btnGetData")->isEnabled());
}

TEST(RunControllerTest, NothingToFetchShowsAnEmptyBarNotABusyOne)
{
    QWidget form;
    RunController::Controls controls;
    controls.form = &form;
    controls.list = new DownloadCheckList(&form);
    controls.listCaption = new QLabel(&form);
    controls.progress = new QProgressBar(&form);
    controls.done = new QPushButton(&form);
    controls.tickerEdit = new QLineEdit(&form);
    RunController host(controls, nullptr, nullptr);
    host.beginFetching(0);
    EXPECT_GT(controls.progress->maximum(), controls.progress->minimum());
    EXPECT_EQ(controls.progress->value(), controls.progress->minimum());
    host.endFetching();
    EXPECT_TRUE(controls.progress->isHidden());
    EXPECT_EQ(controls.listCaption->text(), QStringLiteral("Download List - 0"));
}

TEST_F(ScriptedRun, AnUpdateFileNameThatCannotBeUsedIsRefusedBeforeAnyDownload)
{
    startWith({"IBM"});
    QDir(sandbox.defaultSaveDir()).mkdir(QStringLiteral("Sub"));
    clickBox("ckMStokUpdate");
    auto* name = find<QLineEdit>("edFileName");
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("The MStock Update File Name is empty.")},
        {QStringLiteral(".."), QStringLiteral("\"..\" is not a file name.")},
        {QStringLiteral("Sub"), QStringLiteral("\"Sub\" is a folder in")},
        {QStringLiteral("a/b"), QStringLiteral("\"a/b\": a file name cannot hold")},
    };
    for (const auto& [bad, told] : cases) {
        dialogs.shown.clear();
        name->setText(bad);
        getData();
        ASSERT_EQ(dialogs.shown.size(), 1) << bad.toStdString();
        EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(dialogs.shown[0].text.startsWith(told)) << dialogs.shown[0].text.toStdString();
        EXPECT_TRUE(record->sent.empty()) << bad.toStdString();
        EXPECT_EQ(states(), QList<EntryState>{EntryState::Unchecked});
    }
}

// MSN runs against the stand-in: its answers carry note lines, days without an open and
// index levels in exponent form.
class MsnRun : public DownloadRun {
protected:
    void startWith(const QStringList& msn)
    {
        writeBytes(sandbox.tickerFile(QStringLiteral("MSNtickers.txt")), tickerFileText(msn).toLatin1());
        start();
        pickSource(1);
    }
    QDate dateOf(const QString& text)
    {
        const auto date = pelmora::ShortDateFormat(form().regionalSettings()).parse(text.toStdString());
        return date ? QDate(date->year, date->month, date->day) : QDate();
    }
    static QStringList sorted(QStringList names)
    {
        names.sort();
        return names;
    }
    // The records of a CSV quote file, each split into its fields.
    QList<QStringList> records(const QString& name)
    {
        const QStringList lines = QString::fromLatin1(readBytes(saveDir() + u'/' + name)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.value(0), QStringLiteral("Date,Open,High,Low,Close,Volume")) << name.toStdString();
        EXPECT_EQ(lines.last(), QString()) << name.toStdString(); // the last line ends too
        QList<QStringList> out;
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            out.append(lines[i].split(u','));
        return out;
    }
};

TEST_F(MsnRun, CsvFilesNamedAsTheServiceListsThem)
{
    startWith({"msft", "MS", "PG", "$indu", "a/b", "LOWER"});
    clickBox("ckAddName");
    getData();

    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    const QString indu = QStringLiteral("$indu = Dow Jones Industrial Average.csv");
    if (form().regionalSettings().decimalSeparator != '.')
        EXPECT_FALSE(filesIn(saveDir()).contains(indu));
    else
        EXPECT_EQ(states(), QList<EntryState>(6, EntryState::Checked));
    // MS takes the name of the ticker listed first; a ticker listed in lower case is found.
    QStringList saved = filesIn(saveDir());
    saved.removeOne(indu);
    EXPECT_EQ(sorted(saved),
              sorted({"msft = Microsoft Corp.csv", "MS = Microsoft Corp.csv", "PG = Procter & Gamble Company The.csv",
                      "a b = A-B Holdings Inc.csv", "LOWER = LOWER Holdings Inc.csv"}));

    // msft goes out in lower case everywhere.
    int msftRequests = 0;
    for (const auto& request : server.requests()) {
        for (const std::string& line : request.lines) {
            EXPECT_EQ(line.find("MSFT"), std::string::npos) << line;
            msftRequests += line.find("=msft&") != std::string::npos;
        }
    }
    EXPECT_EQ(msftRequests, 3); // the lookup, the history and its Referer

    // Every business day of the months asked for but the one a month sent without an open.
    const QList<QStringList> msft = records(QStringLiteral("msft = Microsoft Corp.csv"));
    ASSERT_GT(msft.size(), 200);
    QSet<QDate> written;
    QSet<int> months;
    for (const QStringList& record : msft) {
        ASSERT_EQ(record.size(), 6) << record.join(u',').toStdString();
        EXPECT_NE(record[1], QStringLiteral("0"));
        const QDate date = dateOf(record[0]);
        ASSERT_TRUE(date.isValid()) << record[0].toStdString();
        written.insert(date);
        months.insert(date.year() * 12 + date.month());
    }
    int left = 0;
    for (QDate day = dateOf(msft.last()[0]); day <= dateOf(msft.first()[0]); day = day.addDays(1))
        left += day.dayOfWeek() <= 5 && !written.contains(day);
    EXPECT_LE(left, months.size());
    EXPECT_GE(left, months.size() - 2); // a February or this month may have none

    // Index levels, sent in exponent form, with two decimals; where the decimal separator
    // is not "." they cannot be read, and the index is not converted.
    if (form().regionalSettings().decimalSeparator != '.') {
        EXPECT_EQ(states()[entries().indexOf(QStringLiteral("$indu"))], EntryState::Grayed);
        return;
    }
    const QRegularExpression twoDecimals(QStringLiteral("^[0-9]+\\.[0-9]{2}$"));
    const QList<QStringList> levels = records(indu);
    EXPECT_GT(levels.size(), 200);
    for (const QStringList& record : levels) {
        ASSERT_EQ(record.size(), 6) << record.join(u',').toStdString();
        for (qsizetype i = 1; i <= 4; ++i)
            EXPECT_TRUE(twoDecimals.match(record[i]).hasMatch()) << record.join(u',').toStdString();
    }
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

TEST_F(MsnRun, MetaStockHistoryFiles)
{
    startWith({"msft", "DE:VOW"});
    clickBox("ckMStokHist");
    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_EQ(sorted(filesIn(saveDir())), sorted({"msft.asc", "DE-VOW.asc"}));
    for (const char* ticker : {"msft", "DE-VOW"}) {
        const QByteArray asc = readBytes(saveDir() + u'/' + QLatin1String(ticker) + QStringLiteral(".asc"));
        EXPECT_TRUE(asc.startsWith("<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\n" +
                                   QByteArray(ticker) + ",D,"))
            << asc.left(120).toStdString();
        EXPECT_EQ(asc.count("\r\n"), asc.count('\n'));
    }
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

TEST_F(MsnRun, DailyUpdateFollowsRedirectsUpToFifteen)
{
    startWith({"msft", "GB:RBS", "MOVED3", "MOVED16"});
    ASSERT_EQ(entries(), (QStringList{"GB:RBS", "MOVED16", "MOVED3", "msft"}));
    clickBox("ckMStokUpdate");
    const QString name = find<QLineEdit>("edFileName")->text();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Update from MSN "))) << name.toStdString();
    dialogs.setNextAnswer(MessageAnswer::Yes);
    getData();

    // Three hops are followed; sixteen are too many, and that is asked about.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("We have problem: ")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Unchecked, EntryState::Checked,
                                           EntryState::Checked}));
    const QByteArray update = readBytes(saveDir() + u'/' + name);
    EXPECT_TRUE(update.startsWith("<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\nGB-RBS,D,"))
        << update.left(120).toStdString();
    for (const char* ticker : {"GB-RBS", "MOVED3", "msft"})
        EXPECT_EQ(update.count("\r\n" + QByteArray(ticker) + ",D,"), 5) << ticker;
    EXPECT_FALSE(update.contains("MOVED16"));
    int hops = 0;
    for (const auto& request : server.requests())
        hops +=
            request.lines.at(0).rfind("GET /hop/", 0) == 0 && request.lines.at(0).find("=MOVED3&") != std::string::npos;
    EXPECT_EQ(hops, 3);
    // The download that failed went, every other one with its update.
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

TEST_F(MsnRun, EveryKindOfFailure)
{
    startWith({"CLOSE", "FAIL404", "FAIL404OLD", "FAIL500", "BROKEN", "MOVED", "MOVEDFILE"});
    ASSERT_EQ(entries(), (QStringList{"BROKEN", "CLOSE", "FAIL404", "FAIL404OLD", "FAIL500", "MOVED", "MOVEDFILE"}));
    dialogs.setNextAnswer(MessageAnswer::Yes);
    getData();
    // A broken table is downloaded but not converted; a moved address is fetched from
    // its new place; one that leads to a file is a transport fault.
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Grayed, EntryState::Unchecked, EntryState::Unchecked,
                                           EntryState::Unchecked, EntryState::Unchecked, EntryState::Checked,
                                           EntryState::Unchecked}));
    EXPECT_EQ(filesIn(saveDir()), QStringList{"MOVED.csv"});
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("We have problem: ")))
        << dialogs.shown[0].text.toStdString();
}
