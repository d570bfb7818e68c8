/*
 * Runs the main window against scripted answers and checks what a finished run leaves behind: a
 * result and tip per ticker, the list's caption, the results view, the saved report and the
 * charts. A test writes its tickers with startWith(), sets script->answers, queues the replies to
 * coming questions in dialogs, and then starts the run with getData(). Afterwards it reads the
 * outcome from the window, and from record->sent what was requested. Answers and replies have to
 * be in place before the run starts, because the run uses them as it goes.
 */
#include "FormDriver.h"

#include "ChartWindow.h"
#include "ResultsView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

// What a run did, as the window shows it afterwards, and what can be done with it.
class RunResults : public FormTest {
protected:
    // The ticker file and the scripted client are set up before start(), so the window comes up
    // with both. Tests change script only after this call, which is early enough because requests
    // begin with the run.
    void startWith(const QStringList& yahoo)
    {
        writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")), tickerFileText(yahoo).toLatin1());
        useScriptedClient();
        start();
    }
    // The results view, widening the window to show it.
    ResultsView* results()
    {
        // Tests call this several times in a row, even once per cell, so the menu entry has to
        // leave a view that is already showing as it is.
        triggerMenu("ShowResults");
        return find<ResultsView>("ResultsView");
    }
    QString tipOf(int row) { return list()->item(row)->toolTip(); }
    // The tickers asked for, in the order asked, each named as a whole part of its address.
    QStringList requestedTickers(const QStringList& among)
    {
        QStringList asked;
        for (const ScriptedClient::Sent& sent : record->sent) {
            // Cutting the address at its separators keeps a short ticker from matching inside a
            // longer one: "s=IBM&d=1" gives s, IBM, d and 1, so "IB" is not found. A ticker that
            // itself holds one of these separators could not be matched.
            const QStringList parts =
                QString::fromStdString(sent.url).split(QRegularExpression(QStringLiteral("[?&=/:]")));
            // A ticker counts once per request, however often the address repeats it, but a second
            // request for it adds it again. Comparing with an exact list therefore also catches
            // repeated fetches.
            for (const QString& ticker : among)
                if (parts.contains(ticker))
                    asked.append(ticker);
        }
        return asked;
    }
};

TEST_F(RunResults, EveryFailureKindGivesItsTickerAReasonAndTheCaptionASummary)
{
    struct Case {
        const char* ticker;
        ScriptedClient::Answer answer;
        // Text that the tip must contain, not the whole tip.
        const char* reason;
    };
    const QList<Case> cases = {
        {"AAA", ScriptedClient::Answer::NotFound, "HTTP/1.1 404 Not Found"},
        {"BBB", ScriptedClient::Answer::ServerError, "HTTP/1.1 500 Internal Server Error"},
        {"CCC", ScriptedClient::Answer::Silent, "Connection closed gracefully."},
        {"DDD", ScriptedClient::Answer::Transport, "Read timed out."},
        {"EEE", ScriptedClient::Answer::Forbidden, "HTTP/1.1 403 Forbidden"},
        {"FFF", ScriptedClient::Answer::ResetMidway, ""}, // the transport's own words
    };
    // IBM gets no entry in script->answers, so it receives the default answer and is the one
    // ticker that is saved.
    QStringList tickers = {"IBM"};
    for (const Case& c : cases)
        tickers.append(QLatin1String(c.ticker));
    startWith(tickers);
    for (const Case& c : cases)
        script->answers[c.ticker] = c.answer;
    // Eight replies outnumber the seven tickers, so one question per ticker cannot use them up. An
    // unanswered question counts as No, which would end the run and leave the later tickers
    // unfetched.
    for (int i = 0; i < 8; ++i)
        dialogs.setNextAnswer(MessageAnswer::Yes); // go on after each question
    getData();

    // The list is in ticker order: AAA..FFF, then IBM.
    for (int row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].ticker);
        EXPECT_EQ(list()->result(row), DownloadCheckList::Result::Failed);
        EXPECT_TRUE(tipOf(row).startsWith(QStringLiteral("Failed: "))) << tipOf(row).toStdString();
        // Some reason has to follow the prefix, also where its wording is left to the transport.
        EXPECT_GT(tipOf(row).size(), QStringLiteral("Failed: ").size());
        EXPECT_TRUE(tipOf(row).contains(QLatin1String(cases[row].reason))) << tipOf(row).toStdString();
        EXPECT_EQ(results()->cellText(row, ResultsView::TickerColumn), QLatin1String(cases[row].ticker));
        EXPECT_EQ(results()->cellText(row, ResultsView::ResultColumn), QStringLiteral("failed"));
        // The tip and the view must tell the same reason; the view's cell leaves out the prefix
        // because its result column already says "failed".
        EXPECT_EQ(QStringLiteral("Failed: ") + results()->cellText(row, ResultsView::ReasonColumn), tipOf(row));
        EXPECT_TRUE(results()->cellText(row, ResultsView::FileColumn).isEmpty());
    }
    // Row 6, right after the six failing tickers.
    const int ibm = int(cases.size());
    const QString ibmFile = QDir(sandbox.defaultSaveDir()).filePath(QStringLiteral("IBM.csv"));
    EXPECT_EQ(list()->result(ibm), DownloadCheckList::Result::Saved);
    // The scripted answer's one day has its high below its low: saved, and the check says so.
    const QString warning = QStringLiteral("1 day with the high below the low (first 2013-06-21)");
    EXPECT_EQ(tipOf(ibm),
              QStringLiteral("Saved: ") + QDir::toNativeSeparators(ibmFile) + QStringLiteral("\nWarnings: ") + warning);
    EXPECT_EQ(results()->cellText(ibm, ResultsView::WarningsColumn), warning);
    EXPECT_EQ(results()->cellText(ibm, ResultsView::ResultColumn), QStringLiteral("saved"));
    EXPECT_EQ(results()->cellText(ibm, ResultsView::DaysColumn), QStringLiteral("1"));
    EXPECT_EQ(listCaption(), QStringLiteral("1 saved, 6 failed"));
    // Warnings overlap with the saved count: 1 saved and 6 failed already make up the 7 tickers.
    // Only the tip mentions them, not the caption.
    EXPECT_EQ(find<QLabel>("lblSymList")->toolTip(), QStringLiteral("1 saved, 6 failed, 1 with warnings"));

    // The summary stays until the list changes.
    typeTicker(QStringLiteral("ZZZ"));
    // Seven tickers from the run plus ZZZ.
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 8"));
}

TEST_F(RunResults, TheTickersARunNeverReachedAreToldWhy)
{
    startWith({"AAA", "BBB", "CCC"});
    script->answers["AAA"] = ScriptedClient::Answer::Transport;
    dialogs.setNextAnswer(MessageAnswer::No); // not the remaining ones
    getData();
    // AAA failed by itself. BBB and CCC would have got the default answer, so their failures come
    // only from the No, and they are counted as failed all the same.
    EXPECT_EQ(listCaption(), QStringLiteral("0 saved, 3 failed"));
    EXPECT_EQ(tipOf(1), QStringLiteral("Failed: not fetched"));
    EXPECT_EQ(tipOf(2), QStringLiteral("Failed: not fetched"));
}

TEST_F(RunResults, DoneDuringARunSaysTheRunWasStopped)
{
    startWith({"AAA", "BBB"});
    script->duringRequest = [this](const std::string&) { inWindow([this] { find<QPushButton>("btnDone")->click(); }); };
    getData();
    EXPECT_TRUE(listCaption().startsWith(QStringLiteral("Stopped: "))) << listCaption().toStdString();
    // AAA's scripted answer arrives whole despite the click, so it is saved, with the default
    // answer's warning. BBB's turn never comes.
    EXPECT_EQ(find<QLabel>("lblSymList")->toolTip(), QStringLiteral("Stopped: 1 saved, 1 failed, 1 with warnings"));
    EXPECT_EQ(tipOf(1), QStringLiteral("Failed: not fetched: the run was stopped"));
}

TEST_F(RunResults, RetryFailedFetchesOnlyTheFailedOnes)
{
    startWith({"AAA", "BBB", "CCC", "IBM"});
    // Status failures such as 404 and 500 raise no question, so no reply is queued here.
    script->answers["AAA"] = ScriptedClient::Answer::NotFound;
    script->answers["CCC"] = ScriptedClient::Answer::ServerError;
    getData();
    ASSERT_EQ(listCaption(), QStringLiteral("2 saved, 2 failed"));

    // Without their entries AAA and CCC now get the default answer and can succeed. Clearing the
    // sent requests keeps the first run's four out of the comparison below.
    script->answers.clear();
    record->sent.clear();
    runFrom([this] { triggerMenu("RetryFailed"); });
    EXPECT_EQ(requestedTickers({"AAA", "BBB", "CCC", "IBM"}), (QStringList{"AAA", "CCC"}));
    EXPECT_EQ(states(), (QList<EntryState>(4, EntryState::Checked)));
    // The caption counts this run alone, not the four saved files in the list, and drops the
    // failed part when nothing failed.
    EXPECT_EQ(listCaption(), QStringLiteral("2 saved"));
    // The results view shows this run: the two retried.
    EXPECT_EQ(results()->rowCount(), 2);
    EXPECT_EQ(list()->result(1), DownloadCheckList::Result::Saved); // BBB from the first run
}

TEST_F(RunResults, GetDataWithNothingLeftToFetchSaysSoAndOffersAllAgain)
{
    startWith({"AAA", "IBM"});
    getData();
    ASSERT_EQ(states(), (QList<EntryState>(2, EntryState::Checked)));

    record->sent.clear();
    dialogs.shown.clear();
    getData(); // No by default
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("Fetch them all again?")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_TRUE(record->sent.empty());

    dialogs.setNextAnswer(MessageAnswer::Yes);
    getData();
    // Both entries were already checked, so only the Yes can have brought them back into the run.
    EXPECT_EQ(requestedTickers({"AAA", "IBM"}), (QStringList{"AAA", "IBM"}));
}

TEST_F(RunResults, TheResultsAreSavedAsTheCommandLinesReport)
{
    // The comma in the ticker forces the report to quote that field.
    startWith({"A,B", "IBM"});
    script->answers["A,B"] = ScriptedClient::Answer::NotFound;
    getData();
    const QString report = QDir(sandbox.defaultSaveDir()).filePath(QStringLiteral("report.csv"));
    dialogs.setNextSaveFile(report);
    triggerMenu("SaveResults");
    const QString ibm = QDir::toNativeSeparators(QDir(sandbox.defaultSaveDir()).filePath(QStringLiteral("IBM.csv")));
    // Each row has five fields, empty ones included: the failed row ends in two commas for its
    // missing file and warnings, and the saved row has an empty reason between "saved" and the
    // path.
    EXPECT_EQ(readBytes(report), "Ticker,Result,Reason,File,Warnings\r\n"
                                 "\"A,B\",failed,HTTP/1.1 404 Not Found,,\r\n"
                                 "IBM,saved,," +
                                     ibm.toLocal8Bit() + ",1 day with the high below the low (first 2013-06-21)\r\n");
}

TEST_F(RunResults, OpenSaveFolderHandsTheFolderToTheDesktop)
{
    startWith({"IBM"});
    triggerMenu("OpenSaveFolder");
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(form().saveToDir()));
}

TEST_F(RunResults, ADoubleClickOnASavedTickerOpensItsChart)
{
    startWith({"AAA", "IBM"});
    script->answers["AAA"] = ScriptedClient::Answer::NotFound;
    script->history = "Date,Open,High,Low,Close,Volume,Adj Close\n"
                      "2013-06-21,10,12,9,11,500,11\n2013-06-24,11,13,10,12,600,12\n";
    getData();

    // AAA has no file: nothing opens.
    emit list()->itemDoubleClicked(list()->item(0));
    EXPECT_TRUE(form().findChildren<ChartWindow*>().isEmpty());

    emit list()->itemDoubleClicked(list()->item(1));
    const QList<ChartWindow*> charts = form().findChildren<ChartWindow*>();
    ASSERT_EQ(charts.size(), 1);
    // The chart is a child of the form, which is how findChildren() reaches it, yet it is a
    // top-level window of its own.
    EXPECT_TRUE(charts[0]->isWindow());
    EXPECT_EQ(charts[0]->history().path(), QDir(sandbox.defaultSaveDir()).filePath(QStringLiteral("IBM.csv")));
    ASSERT_EQ(charts[0]->history().days().size(), 2);
    // Days are held oldest first: index 1 is 2013-06-24, whose high is 13.
    EXPECT_EQ(charts[0]->history().days()[1].high, 13);
    charts[0]->close();

    // The menu's entry opens the chart of the current entry.
    list()->setCurrentRow(1);
    triggerMenu("ShowChart");
    // One and not two: the chart closed above must be gone or used again, not left beside the new
    // one.
    EXPECT_EQ(form().findChildren<ChartWindow*>().size(), 1);
}

TEST_F(RunResults, TheWindowGrowsIntoTheListAndTheResultsView)
{
    startWith({"IBM"});
    const QRect list0 = list()->geometry();
    const QRect getData0 = find<QPushButton>("btnGetData")->geometry();
    const QRect source0 = find<QComboBox>("cbSource")->geometry();
    EXPECT_EQ(form().size(), QSize(MainForm::DefaultWidth, MainForm::DefaultHeight));
    EXPECT_EQ(form().findChild<ResultsView*>(), nullptr);

    form().resize(MainForm::DefaultWidth + 400, MainForm::DefaultHeight + 100);
    // Only the bottom edge moves. The list takes the 100 extra pixels of height, while the 400 of
    // width go to the results view.
    EXPECT_EQ(list()->geometry(), list0.adjusted(0, 0, 0, 100));
    EXPECT_EQ(find<QPushButton>("btnGetData")->geometry(), getData0.translated(0, 100));
    EXPECT_EQ(find<QComboBox>("cbSource")->geometry(), source0);
    // What lay under the list went down with it: no control covers another.
    EXPECT_EQ(overlaps(shownControls()), QStringList());
    auto* view = find<ResultsView>("ResultsView");
    ASSERT_NE(view, nullptr);
    // Asked relative to the form, so the answer does not depend on whether the form itself is on
    // screen.
    EXPECT_TRUE(view->isVisibleTo(&form()));
    EXPECT_GT(view->geometry().left(), list0.right());
    EXPECT_LT(view->geometry().right(), form().width());
    EXPECT_EQ(view->height(), form().height() - 16);

    // Back to its first size, everything is where it was; smaller is refused.
    form().resize(100, 100);
    EXPECT_EQ(form().size(), QSize(MainForm::DefaultWidth, MainForm::DefaultHeight));
    EXPECT_EQ(list()->geometry(), list0);
    EXPECT_EQ(find<QPushButton>("btnGetData")->geometry(), getData0);
    // The view is no longer a child of the form, not merely hidden, so the pointer taken above
    // must not be used from here on.
    EXPECT_EQ(form().findChild<ResultsView*>(), nullptr);

    // Show Results widens it again.
    triggerMenu("ShowResults");
    EXPECT_GE(form().width(), MainForm::DefaultWidth + MainForm::MinResultsWidth);
    EXPECT_NE(form().findChild<ResultsView*>(), nullptr);
}

TEST_F(RunResults, TheCaptionFollowsTheTickerUnderWayAndAQuestionNamesItsTicker)
{
    startWith({"AAA", "BBB", "CCC"});
    script->answers["BBB"] = ScriptedClient::Answer::Transport;
    QStringList captions;
    // What the window shows once it has handled what the run told it before the request.
    script->duringRequest = [&](const std::string&) { inWindow([&] { captions.append(listCaption()); }); };
    dialogs.setNextAnswer(MessageAnswer::Yes);
    getData();
    // One caption per request, counted from 1. BBB's failure still uses up its number, so CCC is
    // the third.
    EXPECT_EQ(captions, (QStringList{"Fetching 1 of 3", "Fetching 2 of 3", "Fetching 3 of 3"}));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("We have problem: Read timed out.\n\rTicker: BBB\n\rTry remaining Symbols/Tickers?"));
}
