// Whole Yahoo Chart runs through the window: against the stand-in in every output form,
// and with scripted answers where a test acts while a 429 is waited out.
#include "FormDriver.h"

#include "RegionalSettings.h"
#include "StandinServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int ChartSource = 4;

} // namespace

class ChartRun : public FormTest {
protected:
    ChartRun()
    {
        server.start();
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
    }
    ~ChartRun() override { qunsetenv("PELMORA_SERVICES"); }

    void startWith(const QStringList& tickers)
    {
        writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOCHARTtickers.txt")), tickerFileText(tickers).toLatin1());
        // Paced as the service wants it, but briefly: the tests need no half-second waits.
        sandbox.storeSetting(QStringLiteral("Services/YahooChartRequestInterval"), QStringLiteral("20"));
        start();
        pickSource(ChartSource);
    }
    QString saveDir() { return sandbox.defaultSaveDir(); }
    QList<QByteArray> saved(const QString& name) { return linesOf(readBytes(saveDir() + u'/' + name)); }
    // The day a saved line begins with, read back in the user's short-date form.
    pelmora::CivilDate dayOf(const QByteArray& line)
    {
        const auto day =
            pelmora::ShortDateFormat(form().regionalSettings()).parse(line.left(line.indexOf(',')).toStdString());
        EXPECT_TRUE(day.has_value()) << line.toStdString();
        return day.value_or(pelmora::CivilDate{});
    }
    QStringList requestLines() const
    {
        QStringList lines;
        for (const auto& request : server.requests())
            lines.append(QString::fromStdString(request.lines.at(0)));
        return lines;
    }

    standin::StandinServer server{standin::StandinServer::Options{}};
};

TEST_F(ChartRun, TheFifthSourceHasItsOwnListFolderAndUpdateFileAndComesBack)
{
    start();
    auto* sources = find<QComboBox>("cbSource");
    ASSERT_EQ(sources->count(), 7);
    EXPECT_EQ(sources->itemText(ChartSource), QStringLiteral("Yahoo Chart"));
    // A list of its own, made from the Yahoo defaults at the first start.
    EXPECT_EQ(readBytes(sandbox.tickerFile(QStringLiteral("YAHOOCHARTtickers.txt"))),
              readBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt"))));

    pickSource(ChartSource);
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 15"));
    EXPECT_TRUE(shown("ckSaveAdjCls"));
    EXPECT_TRUE(find<QLineEdit>("edFileName")->text().startsWith(QStringLiteral("Update from YAHOO_Chart ")));
    typeTicker(QStringLiteral("nvda"));
    ASSERT_TRUE(close());
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/Server ID")).toInt(), ChartSource);
    EXPECT_TRUE(readBytes(sandbox.tickerFile(QStringLiteral("YAHOOCHARTtickers.txt"))).contains("\r\nNVDA\r\n"));
    EXPECT_FALSE(readBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt"))).contains("NVDA"));

    restart();
    EXPECT_EQ(find<QComboBox>("cbSource")->currentIndex(), ChartSource);
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 16"));
}

TEST_F(ChartRun, CsvFilesWithNamesAndEveryKindOfAnswer)
{
    startWith({"DELISTED", "FAIL500", "ibm", "NOTRADES", "TOOMANY", "^AXJO"});
    clickBox("ckAddName");
    getData();

    // DELISTED is not found, FAIL500 fails: both at the name request already. NOTRADES
    // has a name but no days: it stays grey, its download gone. TOOMANY is told to wait once
    // for its name and once for its history, and gets both.
    ASSERT_EQ(entries(), (QStringList{"^AXJO", "DELISTED", "FAIL500", "ibm", "NOTRADES", "TOOMANY"}));
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Unchecked, EntryState::Unchecked,
                                           EntryState::Checked, EntryState::Grayed, EntryState::Checked}));
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"TOOMANY = TOOMANY Holdings Inc.csv", "^AXJO = ^AXJO Holdings Inc.csv",
                                               "ibm = International Business Machines Corp.csv"}));
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(requestLines().filter(QStringLiteral("/TOOMANY?")).size(), 4);
    EXPECT_EQ(requestLines().filter(QStringLiteral("/%5EAXJO?period1=")).size(), 1);

    const QList<QByteArray> ibm = saved(QStringLiteral("ibm = International Business Machines Corp.csv"));
    ASSERT_GT(ibm.size(), 250); // a year and a month of trading days
    EXPECT_EQ(ibm[0], "Date,Open,High,Low,Close,Volume");
    // Newest first, up to today, two decimals.
    EXPECT_EQ(dayOf(ibm[1]), (pelmora::CivilDate{2026, 12, 15}));
    EXPECT_GT(pelmora::dayNumber(dayOf(ibm[1])), pelmora::dayNumber(dayOf(ibm[2])));
    EXPECT_EQ(ibm[1].split(',').at(4).split('.').at(1).size(), 2) << ibm[1].toStdString();
    // Christmas came without values and is left out.
    for (qsizetype i = 1; i < ibm.size(); ++i)
        EXPECT_NE(dayOf(ibm[i]), (pelmora::CivilDate{2025, 12, 25}));

    // Sydney opens before midnight UTC in its summer: each bar is still its own day (its
    // session of the 16th, which opens at 23:00 UTC on the 15th, may come too, once begun).
    const QList<QByteArray> axjo = saved(QStringLiteral("^AXJO = ^AXJO Holdings Inc.csv"));
    ASSERT_GT(axjo.size(), 250);
    const qsizetype at = dayOf(axjo[1]) == pelmora::CivilDate{2026, 12, 16} ? 2 : 1;
    EXPECT_EQ(dayOf(axjo[at]), (pelmora::CivilDate{2026, 12, 15}));
    EXPECT_EQ(dayOf(axjo[at + 1]), (pelmora::CivilDate{2026, 12, 14}));
    EXPECT_EQ(dayOf(axjo[at + 2]), (pelmora::CivilDate{2026, 12, 11}));
}

TEST_F(ChartRun, AdjustedCloseAndAscendingOrder)
{
    startWith({"MSFT", "EURUSD=X"});
    clickBox("ckSaveAdjCls");
    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    const QList<QByteArray> msft = saved(QStringLiteral("MSFT.csv"));
    EXPECT_EQ(msft[0], "Date,AdjClose,Volume");
    EXPECT_EQ(msft[1].count(','), 2);
    // A currency: four decimals, no volume.
    const QList<QByteArray> euro = saved(QStringLiteral("EURUSD=X.csv"));
    EXPECT_EQ(euro[1].split(',').at(1).split('.').at(1).size(), 4) << euro[1].toStdString();
    EXPECT_TRUE(euro[1].endsWith(",0")) << euro[1].toStdString();

    clickBox("ckSaveAdjCls");
    clickBox("ckAscending");
    triggerMenu("UncheckAll");
    getData();
    const QList<QByteArray> ascending = saved(QStringLiteral("MSFT.csv"));
    EXPECT_EQ(ascending[0], "Date,Open,High,Low,Close,Volume");
    EXPECT_LT(pelmora::dayNumber(dayOf(ascending[1])), pelmora::dayNumber(dayOf(ascending[2])));
    EXPECT_EQ(dayOf(ascending.last()), (pelmora::CivilDate{2026, 12, 15}));
}

TEST_F(ChartRun, MetaStockHistoryFiles)
{
    startWith({"BP.L", "BTC-USD"});
    clickBox("ckMStokHist");
    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"BP.L.asc", "BTC-USD.asc"}));
    const QList<QByteArray> bp = saved(QStringLiteral("BP.L.asc"));
    EXPECT_EQ(bp[0], "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>");
    EXPECT_TRUE(bp[1].startsWith("BP.L,D,")) << bp[1].toStdString();
    EXPECT_TRUE(bp.last().startsWith("BP.L,D,12/15/2026,")) << bp.last().toStdString();
    // A crypto pair trades on weekends too: more days than a stock.
    EXPECT_GT(saved(QStringLiteral("BTC-USD.asc")).size(), bp.size() + 100);
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

TEST_F(ChartRun, DailyUpdateFile)
{
    startWith({"IBM", "VOW.DE"});
    clickBox("ckMStokUpdate");
    const QString name = find<QLineEdit>("edFileName")->text();
    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    const QList<QByteArray> lines = saved(name);
    ASSERT_EQ(lines.size(), 11);
    // The five newest days of each, oldest first.
    EXPECT_TRUE(lines[1].startsWith("IBM,D,12/09/26,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[5].startsWith("IBM,D,12/15/26,")) << lines[5].toStdString();
    // The update file cuts a ticker at its first "." (the history files keep it whole).
    EXPECT_TRUE(lines[10].startsWith("VOW,D,12/15/26,")) << lines[10].toStdString();
    // A week back from today asked for.
    EXPECT_EQ(requestLines().filter(QStringLiteral("period1=1796688000&period2=1797379200")).size(), 2);
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

// Scripted answers: the service refuses TOOMANY every time.
class ChartWaitRun : public FormTest {
protected:
    void startWith(const QStringList& tickers, const char* busyPause)
    {
        writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOCHARTtickers.txt")), tickerFileText(tickers).toLatin1());
        sandbox.storeSetting(QStringLiteral("Services/YahooChartRequestInterval"), QStringLiteral("0"));
        sandbox.storeSetting(QStringLiteral("Services/YahooChartBusyPause"), QLatin1String(busyPause));
        useScriptedClient();
        script->answers = {{"TOOMANY", ScriptedClient::Answer::TooMany}};
        script->history =
            readBytes(QStringLiteral(PELMORA_TEST_DATA "/yahoo-chart/aapl-2020-01-02.json")).toStdString();
        start();
        pickSource(ChartSource);
    }
    std::size_t triesOf(const char* ticker) const
    {
        std::size_t tries = 0;
        for (const auto& sent : record->sent)
            tries += sent.url.find(std::string("/") + ticker + "?") != std::string::npos;
        return tries;
    }
};

TEST_F(ChartWaitRun, TheWindowAnswersWhileA429IsWaitedOut)
{
    startWith({"TOOMANY", "VOW.DE"}, "20");
    std::size_t triesWhenDoneWasClicked = 0;
    script->duringRequest = [&](const std::string& url) {
        if (url.find("/TOOMANY?") == std::string::npos || triesOf("TOOMANY") != 1)
            return;
        QMetaObject::invokeMethod(
            &form(),
            [&] {
                triesWhenDoneWasClicked = triesOf("TOOMANY");
                find<QPushButton>("btnDone")->click();
            },
            Qt::QueuedConnection);
    };
    getData();
    // Done was handled in the pause after the first 429, before the second try, and
    // stopped the run there without a question: no second try, and VOW.DE not fetched.
    EXPECT_EQ(triesWhenDoneWasClicked, 1u);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(triesOf("TOOMANY"), 1u);
    EXPECT_EQ(triesOf("VOW.DE"), 0u);
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked}));
}

// Told to wait a minute; ESC goes down during the wait and is let go before the next
// entry's turn. The window asks; its answer goes back to the waiting run.
class ChartEscRun : public ChartWaitRun {
protected:
    void escDuringTheWait()
    {
        startWith({"TOOMANY", "VOW.DE"}, "60000");
        script->duringRequest = [this](const std::string& url) {
            if (url.find("/TOOMANY?") == std::string::npos)
                return;
            auto post = [this](QEvent::Type type) {
                QCoreApplication::postEvent(&form(), new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier));
            };
            post(QEvent::KeyPress);
            QMetaObject::invokeMethod(
                &form(), [post] { post(QEvent::KeyRelease); }, Qt::QueuedConnection);
        };
    }
};

TEST_F(ChartEscRun, YesGoesOnWithTheRest)
{
    escDuringTheWait();
    dialogs.setNextAnswer(MessageAnswer::Yes);
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Xfer Stopped\n\rTry remaining Symbols/Tickers?"));
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(triesOf("TOOMANY"), 1u);
    EXPECT_EQ(triesOf("VOW.DE"), 1u);
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Checked}));
}

TEST_F(ChartEscRun, NoEndsTheRun)
{
    escDuringTheWait();
    dialogs.setNextAnswer(MessageAnswer::No);
    getData();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Xfer Stopped\n\rTry remaining Symbols/Tickers?"));
    EXPECT_EQ(triesOf("TOOMANY"), 1u);
    EXPECT_EQ(triesOf("VOW.DE"), 0u);
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_EQ(find<QPushButton>("btnDone")->text(), QStringLiteral("Done"));
    EXPECT_TRUE(find<QWidget>("btnGetData")->isEnabled());
}
