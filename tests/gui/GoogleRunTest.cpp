// Whole Google runs through the window against the stand-in.
#include "FormDriver.h"

#include "StandinServer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

// The record lines of a saved file, its header left out.
QList<QByteArray> records(const QByteArray& file)
{
    // A header and two records split at '\n' into four pieces, the last one empty, and taking off
    // both ends leaves the records. The file must contain at least one line end, since a split
    // without any gives a single piece and nothing would be left for removeLast.
    QList<QByteArray> lines = file.split('\n');
    lines.removeFirst();
    lines.removeLast(); // after the last line end
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        line.chop(1);
    }
    return lines;
}

} // namespace

// Runs the window against a local server in place of the Google service. The server has to be
// started before its address goes into PELMORA_SERVICES, and both are done in the constructor,
// before startWith opens the window. The variable belongs to the whole process, so the destructor
// removes it to keep later tests from being sent to a server that is gone.
class GoogleRun : public FormTest {
protected:
    GoogleRun() : server({})
    {
        server.start();
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
    }
    ~GoogleRun() override { qunsetenv("PELMORA_SERVICES"); }

    void startWith(const QStringList& google)
    {
        writeBytes(sandbox.tickerFile(QStringLiteral("GOOGLEtickers.txt")), tickerFileText(google).toLatin1());
        start();
        pickSource(2);
        // The entries must be passed in the order the list shows them, because the tests check
        // states by position. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(entries(), google);
    }
    QString saveDir() { return sandbox.defaultSaveDir(); }
    // Every request line and header the stand-in received.
    QStringList requestLines()
    {
        QStringList lines;
        for (const auto& request : server.requests())
            for (const std::string& line : request.lines)
                lines.append(QString::fromStdString(line));
        return lines;
    }
    // Checks that a run has put back what it changed in the window. The caption must read like "2
    // saved", "1 saved, 1 failed" or "Stopped: 1 saved".
    void expectIdle()
    {
        EXPECT_EQ(find<QPushButton>("btnDone")->text(), QStringLiteral("Done"));
        EXPECT_EQ(form().toolTip(), QStringLiteral("Press F1 key for Help"));
        // The run's summary, no longer its progress.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(Stopped: )?\\d+ saved(, \\d+ failed)?$"))
                        .match(listCaption())
                        .hasMatch())
            << listCaption().toStdString();
        // Asks whether the bar itself was hidden; isVisible() would also be false if just its
        // window were not shown.
        EXPECT_TRUE(find<QProgressBar>("pbDownload")->isHidden());
        // Override cursors are stacked, so a null here means that each one set was also taken off.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(form().isRunInProgress());
        EXPECT_TRUE(find<QPushButton>("btnGetData")->isEnabled());
    }

    standin::StandinServer server;
};

TEST_F(GoogleRun, CsvFilesFromPrefixedTickersWithNamesAndMendedDays)
{
    startWith({"FAIL404", "nasdaq:goog", "nyse:brk.a", "T"});
    clickBox("ckAddName");
    getData();

    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Unchecked, EntryState::Checked, EntryState::Checked,
                                           EntryState::Checked}));
    // The exchange prefix and the dot are left out of the file name while the case is kept, so
    // nyse:brk.a gives brka.csv. It carries no company name, yet is saved like the others. FAIL404
    // leaves no file and raises no dialog.
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"T = AT&T Inc.csv", "brka.csv", "goog = Google Inc.csv"}));
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    expectIdle();

    const QStringList sent = requestLines();
    // The request, unlike the file name, has the ticker in upper case with its prefix and dot.
    EXPECT_TRUE(sent.contains(QStringLiteral("GET /finance/match?matchtype=matchall&q=NYSE:BRK.A HTTP/1.1")));
    EXPECT_TRUE(sent.contains(QStringLiteral("GET /finance/historical?q=NYSE:BRK.A&startdate=Nov+15,+2025"
                                             "&enddate=Dec+15,+2026&histperiod=daily&output=csv HTTP/1.1")))
        << sent.join(u'|').toStdString();
    EXPECT_TRUE(sent.filter(QStringLiteral("Referer"), Qt::CaseInsensitive).isEmpty());
    EXPECT_EQ(sent.count(QStringLiteral("Accept: */*")), 3); // one per history request

    // A year and a month of days, each whole: the years read right, nothing missing, no
    // day without trades.
    const QByteArray goog = readBytes(saveDir() + QStringLiteral("/goog = Google Inc.csv"));
    // This format lists the newest day first, the MetaStock files the oldest.
    EXPECT_TRUE(goog.startsWith("Date,Open,High,Low,Close,Volume\r\n12/15/2026,")) << goog.left(80).toStdString();
    const QList<QByteArray> days = records(goog);
    // From November 17, 2025 to December 15, 2026 there are 282 weekdays, so 250 leaves room for
    // holidays but not for a missing month or two.
    EXPECT_GT(days.size(), 250);
    for (const QByteArray& day : days) {
        const QList<QByteArray> fields = day.split(',');
        ASSERT_EQ(fields.size(), 6) << day.toStdString();
        EXPECT_TRUE(fields[0].endsWith("/2025") || fields[0].endsWith("/2026")) << day.toStdString();
        EXPECT_FALSE(fields.contains("-")) << day.toStdString();
        // A day counts as one without trades if its four prices are equal and its volume is 0.
        // Equal prices with a volume are allowed.
        EXPECT_FALSE(fields[1] == fields[2] && fields[2] == fields[3] && fields[3] == fields[4] && fields[5] == "0")
            << day.toStdString();
    }
}

TEST_F(GoogleRun, MetaStockHistoryFiles)
{
    startWith({"GOOG", "LON:BP"});
    clickBox("ckMStokHist");
    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"BP.asc", "GOOG.asc"}));
    const QByteArray bp = readBytes(saveDir() + QStringLiteral("/BP.asc"));
    // The prefix LON is missing from the ticker column as well as from the file name. The request
    // starts on November 15, 2025, a Saturday, so the first record is Monday the 17th.
    EXPECT_TRUE(bp.startsWith("<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\nBP,D,11/17/2025,"))
        << bp.left(120).toStdString();
    const QList<QByteArray> days = records(bp);
    EXPECT_GT(days.size(), 250);
    EXPECT_TRUE(days.last().startsWith("BP,D,12/15/2026,")) << days.last().toStdString(); // oldest first
    for (const QByteArray& day : days)
        EXPECT_EQ(day.split(',').size(), 9) << day.toStdString();
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
    expectIdle();
}

TEST_F(GoogleRun, DailyUpdateFile)
{
    startWith({"GOOG", "NASDAQ:IBM"});
    clickBox("ckMStokUpdate");
    // The name is read from the edit, as the window makes it up itself; the test relies just on
    // how it begins.
    const QString name = find<QLineEdit>("edFileName")->text();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Update from GOOGLE "))) << name.toStdString();
    getData();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_TRUE(requestLines().contains(QStringLiteral("GET /finance/historical?q=NASDAQ:IBM&startdate=Dec+8,+2026"
                                                       "&enddate=Dec+15,+2026&histperiod=daily&output=csv HTTP/1.1")));
    const QByteArray update = readBytes(saveDir() + u'/' + name);
    EXPECT_TRUE(update.startsWith("<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\n"));
    const QList<QByteArray> lines = records(update);
    // The last trading days of each, oldest first, two-digit years of this year.
    for (const char* ticker : {"GOOG", "IBM"}) {
        // Both tickers share one update file, so the lines are sorted out by ticker. The comma in
        // the comparison keeps a longer ticker with the same beginning from matching.
        QList<QByteArray> own;
        for (const QByteArray& line : lines)
            if (line.startsWith(QByteArray(ticker) + ","))
                own.append(line);
        // December 8 to 15, 2026 has six weekdays, but the update may keep no more than five of
        // them for a ticker.
        EXPECT_GE(own.size(), 4) << ticker;
        EXPECT_LE(own.size(), 5) << ticker;
        EXPECT_TRUE(own.last().startsWith(QByteArray(ticker) + ",D,12/15/26,")) << own.last().toStdString();
    }
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
    expectIdle();
}

TEST_F(GoogleRun, AMissingSaveToFolderEndsTheRunWithAMessageAndLosesNothing)
{
    startWith({"GOOG", "IBM"});
    // The folder is removed after the window has opened, so that it is missing when the run wants
    // to save.
    ASSERT_TRUE(QDir(saveDir()).removeRecursively());
    getData();

    // One message for two entries: the run stops at the first file it cannot save and does not ask
    // again for the second.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(dialogs.shown[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(dialogs.shown[0].text.contains(saveDir())) << dialogs.shown[0].text.toStdString();
    // Both stay grayed, unconverted, their downloads gone; the window is idle again.
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Grayed, EntryState::Grayed}));
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
    expectIdle();

    // With the folder back and the entries unchecked, the next run saves both.
    ASSERT_TRUE(QDir().mkpath(saveDir()));
    list()->setState(0, EntryState::Unchecked);
    list()->setState(1, EntryState::Unchecked);
    // The message of the first run must go, or the check for an empty list below would fail on it.
    dialogs.shown.clear();
    getData();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"GOOG.csv", "IBM.csv"}));
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}
