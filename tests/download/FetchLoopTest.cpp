/*
 * Drives the fetch loop with scripted answers in place of a network and a fake host in place of
 * the window. A test sets the answers per ticker, the entry states and the settings, calls run,
 * and then looks at four traces: the states and questions kept by the host, the requests kept in
 * record, the files in temp, and the slots of the work lists convert and update. One test goes on
 * through runDriver to the conversion pass. The rest check, without a loop, how the Yahoo source
 * builds addresses, names and file paths and how the time limit is read.
 */
#include "FetchFixture.h"
#include "FileSizeLimit.h"
#include "ListRunHost.h"
#include "FetchLoop.h"
#include "RunDriver.h"
#include "YahooSource.h"
#include "MsnSource.h"

#include "ScriptedClient.h"
#include "TestSystem.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

// Keeps what the loop reports, so that a test can check progress and order afterwards. The
// progress numbers are places in the whole list, while toFetch counts the entries still to be
// fetched.
class FakeHost : public ListRunHost {
public:
    std::vector<std::pair<int, int>> fetching;
    std::vector<int> fetchedEntries; // as each entry's turn came
    int escAtCall = -1;              // ESC is down from the call after this one of processMessages on
    int toFetch = -1;
    bool inFetch = false;

    explicit FakeHost(std::vector<std::string> list) : ListRunHost(std::move(list)) { asWindow = true; }
    void processMessages() override
    {
        ListRunHost::processMessages();
        // With escAtCall at 1, the run goes on while calls is 1 and is stopped once it is 2. The
        // default of -1 never stops it.
        if (escAtCall >= 0 && calls > escAtCall)
            stopToken().requestStop();
    }
    void beginFetching(int n) override
    {
        toFetch = n;
        inFetch = true;
    }
    void showFetching(int number, int total) override { fetching.emplace_back(number, total); }
    void fetchingEntry(int index) override { fetchedEntries.push_back(index); }
    void endFetching() override { inFetch = false; }
};

// Today is 20 June 2013 and the picker's date 20 June 2012; the dates expected in the request
// addresses below follow from these two.
class FetchLoopTest : public FetchFixture {
protected:
    FetchLoopTest() : FetchFixture("fetch", {2013, 6, 20}, {2012, 6, 20}) {}

    void run(FakeHost& host, const FetchSource& source) { fetch(source, host); }
    // The source is a temporary, which lives until the whole call has ended and so outlasts the
    // fetch.
    void run(FakeHost& host) { run(host, YahooSource(ServiceAddresses(YahooSource::Endpoints))); }
    std::vector<std::string> requested() const
    {
        std::vector<std::string> urls;
        for (const auto& sent : record->sent)
            urls.push_back(sent.url);
        return urls;
    }
};

} // namespace

TEST(SourceHelpers, NamesAreCleanedStepOnStepAndStatusLinesGiveTheirCode)
{
    // The sequence works step on step, and every name ends with the three abbreviations.
    EXPECT_EQ(
        cleanCompanyName("Ab\\u0026 Corporation limited", {{"\\u0026", "&", true, false}, {"\\", "-", true, false}}),
        "Ab& Corp Ltd");
    // The code is taken whatever the protocol version; a line without one gives 0.
    EXPECT_EQ(HttpStatusError("HTTP/1.0 404 Not Found").statusCode(), 404);
    EXPECT_EQ(HttpStatusError("garbage").statusCode(), 0);
}

TEST(YahooSource, SymbolFormsRequestsAndNames)
{
    ServiceAddresses addresses(YahooSource::Endpoints);
    // A local address in front leaves only the path and query to the source, which is what the
    // addresses below check.
    addresses.replaceAll("http://127.0.0.1:8642/");
    const YahooSource yahoo(addresses);
    EXPECT_EQ(YahooSource::urlSymbol(" brk.b "), "BRK.B");
    // The file name keeps the typed case, loses the blanks and ends at the first dot, while
    // urlSymbol keeps the suffix and raises the case. A colon becomes "-".
    EXPECT_EQ(yahoo.fileSymbol(" brk.b ", false), "brk");
    EXPECT_EQ(yahoo.fileSymbol("bmw.de", true), "bmw");
    EXPECT_EQ(yahoo.fileSymbol("a:b.c", false), "a-b");
    // Months count from 0 in this address: 21 May 2012 is a=4, b=21, c=2012 and 20 June 2013 is
    // d=5, e=20, f=2013.
    EXPECT_EQ(yahoo.historyUrl("IBM", {{2012, 5, 21}, {2013, 6, 20}}),
              "http://127.0.0.1:8642/table.csv?s=IBM&d=5&e=20&f=2013&g=d&a=4&b=21&c=2012&ignore=.csv");
    EXPECT_EQ(yahoo.lookupUrl("^GSPC"),
              "http://127.0.0.1:8642/aq/autoc?query=^GSPC&region=US&lang=en-US&callback=YAHOO.util."
              "ScriptNodeDataSource.callbacks");

    const std::string answer = "cb({\"symbol\":\"IBM\",\"name\": \"International Business Machines "
                               "Corp., Inc.\",\"exch\":\"NYQ\"})";
    EXPECT_EQ(YahooSource::cleanName(YahooSource::cutName(answer, "IBM")), "International Business Machines Corp Inc");
    // The symbol in the answer must match in case, so ibm gives no name for IBM. A name whose
    // closing text is missing runs to the end of the answer.
    EXPECT_EQ(YahooSource::cutName("{\"symbol\":\"ibm\",\"name\": \"x\",\"exch\":", "IBM"), "");
    EXPECT_EQ(YahooSource::cutName("{\"symbol\":\"IBM\",\"name\": \"to the end", "IBM"), "to the end");
    EXPECT_EQ(YahooSource::cutName("nothing here", "IBM"), "");
    // Slash, backslash and equals sign each become "-", and commas go. CORPORATION at the end
    // stays because just the first match of a word is shortened.
    EXPECT_EQ(YahooSource::cleanName("A/B\\C=D &amp; E Corporation Limited, CORPORATION"),
              "A-B-C-D & E Corp Ltd CORPORATION");
    // The lower-case word is shortened, so case is ignored; the second one stays, so it is the
    // limit to one match that protects it.
    EXPECT_EQ(YahooSource::cleanName("incorporated Incorporated"), "Inc Incorporated");
}

TEST_F(FetchLoopTest, DateRangesAndThePathsOfDownloads)
{
    const YahooSource yahoo(ServiceAddresses(YahooSource::Endpoints));
    // The start lies thirty days before the picker's date: 20 June 2012 goes back to 21 May.
    EXPECT_EQ(yahoo.dateRange(settings).start, (CivilDate{2012, 5, 21}));
    EXPECT_EQ(yahoo.dateRange(settings).end, (CivilDate{2013, 6, 20}));
    settings.mode = OutputMode::MStockUpdate;
    // In update mode the picker's date plays no part: the start is seven days before today.
    EXPECT_EQ(yahoo.dateRange(settings).start, (CivilDate{2013, 6, 13}));

    const std::string t = settings.tempDir;
    // An empty result means the path was refused. Ticker and name are both checked, so a harmless
    // ticker does not carry a name with a separator through.
    const std::pair<std::pair<const char*, const char*>, std::string> paths[] = {
        {{"IBM", "International"}, t + "IBM = International.csv"},
        {{"IBM", ""}, t + "IBM.csv"},
        {{"..", "x/../../etc"}, ""},
        {{"a/b", ""}, ""},
        {{"X\\IBM", ""}, ""}, // read back as a folder and a file, it would overwrite IBM.csv
        {{"IBM", "a\\b"}, ""},
        {{"", ""}, ""},
        {{".", ""}, ""},
        {{"..", ""}, ""},
    };
    for (const auto& [in, expected] : paths)
        EXPECT_EQ(downloadPath(t, in.first, in.second), expected) << in.first << " = " << in.second;
}

TEST_F(FetchLoopTest, EveryUncheckedEntryIsFetchedIntoItsFileAndRecorded)
{
    FakeHost host({"ibm", "MSFT", "DONE", "HALF"});
    // Checked and Grayed entries are both skipped, which leaves two of four to fetch. Their slots
    // in convert keep the ticker instead of a path and are not marked as recorded.
    host.states[2] = EntryState::Checked;
    host.states[3] = EntryState::Grayed;
    settings.addName = true;
    run(host);
    EXPECT_EQ(host.toFetch, 2);
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Grayed, EntryState::Grayed, EntryState::Checked,
                                                    EntryState::Grayed}));
    EXPECT_TRUE(exists("ibm = International Business Machines Corp.csv"));
    EXPECT_EQ(convert.items[0], path("ibm = International Business Machines Corp.csv"));
    EXPECT_TRUE(convert.recorded[0] && convert.recorded[1]);
    EXPECT_FALSE(convert.recorded[2] || convert.recorded[3]);
    EXPECT_EQ(convert.items[2], "DONE");
    // In this mode the downloads are recorded in convert, so update still holds the plain tickers.
    EXPECT_EQ(update.items, (std::vector<std::string>{"ibm", "MSFT", "DONE", "HALF"}));
    EXPECT_EQ(host.fetching, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}}));
    EXPECT_FALSE(host.inFetch);
    // The lookup asks for the upper-case symbol, the history request too.
    EXPECT_NE(requested()[0].find("query=IBM&"), std::string::npos);
    // With addName set an entry sends two requests, the lookup first and the history second.
    EXPECT_NE(requested()[1].find("s=IBM&"), std::string::npos);
}

TEST_F(FetchLoopTest, OnlyTheFirst125EntriesAndScrollingFromThe13th)
{
    std::vector<std::string> entries;
    for (int i = 0; i < 130; ++i)
        entries.push_back("T" + std::to_string(1000 + i));
    FakeHost host(entries);
    settings.mode = OutputMode::MStockUpdate;
    run(host);
    EXPECT_EQ(host.toFetch, 125);
    // One request for each fetched entry, as no names are looked up here.
    EXPECT_EQ(requested().size(), 125u);
    EXPECT_EQ(host.states[124], EntryState::Grayed);
    EXPECT_EQ(host.states[125], EntryState::Unchecked);
    // The total shown is the length of the list, 130, although the loop ends at 125.
    EXPECT_EQ(host.fetching.back(), std::make_pair(125, 130));
    ASSERT_EQ(host.fetchedEntries.size(), 125u); // the first 125, each once, in turn
    EXPECT_EQ(host.fetchedEntries.front(), 0);
    EXPECT_EQ(host.fetchedEntries.back(), 124);
    EXPECT_TRUE(update.recorded[0]);
    EXPECT_FALSE(convert.recorded[0]);
    EXPECT_TRUE(exists("T1000.csv"));
}

TEST_F(FetchLoopTest, EachKindOfFailureHasItsOwnOutcomeAndLeavesNoDownload)
{
    using A = ScriptedClient::Answer;
    script->answers = {{"SILENT", A::Silent},     {"GONE", A::NotFound},  {"GONEOLD", A::NotFoundOld},
                       {"BROKE", A::ServerError}, {"MOVED", A::Redirect}, {"SLOW", A::Transport},
                       {"RESET", A::ResetMidway}, {"CUT", A::FailsMidway}};
    for (const OutputMode mode : {OutputMode::Csv, OutputMode::MStockUpdate}) {
        SCOPED_TRACE(int(mode));
        settings.mode = mode;
        FakeHost host({"SILENT", "GONE", "GONEOLD", "BROKE", "MOVED", "SLOW", "RESET", "CUT", "OK"});
        // The three answers are used up by SLOW, RESET and CUT, the failures that ask.
        host.answers = {true, true, true};
        run(host);

        // Whatever failed, part of an answer or none, is neither kept nor recorded: only
        // the download that ended well is there for the conversion pass.
        std::vector<std::string> downloads;
        for (const auto& entry : fs::directory_iterator(temp))
            downloads.push_back(entry.path().filename().string());
        EXPECT_EQ(downloads, std::vector<std::string>{"OK.csv"});
        // Update mode records its downloads in the other list, so the check has to follow the
        // mode.
        const WorkList& recordedIn = mode == OutputMode::MStockUpdate ? update : convert;
        for (std::size_t i = 0; i + 1 < host.entries.size(); ++i)
            EXPECT_FALSE(recordedIn.recorded[i]) << host.entries[i];
        EXPECT_TRUE(recordedIn.recorded[8]);
        EXPECT_EQ(recordedIn.items[8], path("OK.csv"));

        // A transport fault and any other error ask; Yes goes on with the others.
        EXPECT_EQ(host.questions,
                  (std::vector<std::string>{
                      "We have problem: Read timed out.\n\rTry remaining Symbols/Tickers?",
                      "We have problem: Recv failure: Connection reset by peer\n\rTry remaining Symbols/Tickers?",
                      "The answer could not be written to the download file.\n\rTry remaining Symbols/Tickers?"}));
        EXPECT_GE(record->disconnects, 3);
        std::vector<EntryState> states(8, EntryState::Unchecked);
        states.push_back(EntryState::Grayed);
        EXPECT_EQ(host.states, states);
        // Progress for the other statuses, the Yes answers and the success only: a 404 is
        // "not found" whatever protocol version its status line names.
        EXPECT_EQ(host.fetching, (std::vector<std::pair<int, int>>{{4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}}));
        // The loop alone leaves good downloads in place for a conversion that does not run here.
        // Without this the next mode would start with a file already in temp.
        fs::remove(temp / "OK.csv");
    }
}

TEST_F(FetchLoopTest, NoEndsTheLoopAndAFailedLookupRecordsNothing)
{
    script->answers = {{"SLOW", ScriptedClient::Answer::Transport}};
    FakeHost host({"A", "SLOW", "B"});
    host.answers = {false};
    // With names asked for, the lookup is SLOW's first request, so the fault comes before its file
    // path exists.
    settings.addName = true;
    run(host);
    EXPECT_EQ(host.states[0], EntryState::Grayed);
    EXPECT_EQ(host.states[2], EntryState::Unchecked);
    EXPECT_FALSE(convert.recorded[1]); // the lookup failed: no path was formed
    EXPECT_FALSE(convert.recorded[2]);
    EXPECT_FALSE(exists("B.csv"));
}

TEST_F(FetchLoopTest, NamesThatWouldLeaveTheFolderFailAsFilesThatCannotBeCreated)
{
    // Dots are dropped and slashes become "-", so ../../evil ends as --evil. The symbol X is in
    // the answer because a name is taken just for a matching symbol.
    script->lookupAnswer = "{\"symbol\":\"X\",\"name\": \"../../evil\",\"exch\":";
    FakeHost host({"X", "a/b"});
    settings.addName = true;
    run(host);
    // The cleaning turns "/" into "-", so the name is harmless; the ticker with a path
    // separator cannot be created.
    EXPECT_TRUE(exists("X = --evil.csv"));
    ASSERT_EQ(host.questions.size(), 1u);
    // rfind with position 0 can match nowhere but at the start, so this asks whether the question
    // begins with the text.
    EXPECT_EQ(host.questions[0].rfind("Cannot create file", 0), 0u) << host.questions[0];
    EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()), 1);
}

TEST_F(FetchLoopTest, EscStopsAtTheNextEntryAndUnchecksIt)
{
    FakeHost host({"A", "B", "C"});
    host.states[1] = EntryState::Checked;
    host.escAtCall = 1; // down from the second entry's turn
    run(host);
    // B was Checked before the run and loses that at its turn, when the stop is noticed. C was
    // Unchecked and is never reached.
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Grayed, EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_EQ(requested().size(), 1u);
    EXPECT_TRUE(convert.recorded[0]);
    EXPECT_GE(record->disconnects, 1);
}

TEST_F(FetchLoopTest, AStopUnderWayEndsTheLoopAndLeavesNoHalfDownload)
{
    // B's request is under way when the run's stop ends it: half its answer had come.
    script->answers = {{"B", ScriptedClient::Answer::Stopped}};
    FakeHost host({"A", "B", "C"});
    settings.requestTimeLimit = std::chrono::seconds(42);
    run(host);
    // A stop is no failure, so the user is not asked whether to go on.
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Grayed, EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_EQ(requested().size(), 2u); // C is never asked for
    EXPECT_TRUE(exists("A.csv"));
    EXPECT_FALSE(exists("B.csv"));
    EXPECT_TRUE(convert.recorded[0]);
    EXPECT_FALSE(convert.recorded[1]);
    // B does not count as progress, since the stop came before it was finished.
    EXPECT_EQ(host.fetching, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_GE(record->disconnects, 1);
    // The client ends requests by the host's stop and the run's time limit.
    ASSERT_EQ(record->clients.size(), 1u);
    // The addresses are compared because the client must watch the host's own token: a stop
    // requested during a transfer would not show in a copy.
    EXPECT_EQ(record->clients[0].stop, &host.stopToken());
    EXPECT_EQ(record->clients[0].requestTimeLimit, std::chrono::seconds(42));
}

TEST(RequestTimeLimit, WholeSecondsFromOneToADayElseFiveMinutes)
{
    // The upper limit is 24 * 60 * 60 = 86400 seconds. Text that is not a plain whole number in
    // the range gives the default of 300 and is not cut to the nearest limit.
    const std::pair<const char*, long> cases[] = {
        {"", 300},      {"30", 30},  {"1", 1},     {"86400", 86400}, {"0", 300},
        {"86401", 300}, {"-5", 300}, {"2.5", 300}, {"10s", 300},     {" 10", 300},
    };
    for (const auto& [text, seconds] : cases) {
        ServiceAddresses addresses = defaultServiceAddresses();
        // The empty text stands for a setting that was never made.
        if (*text)
            addresses.setSetting("RequestTimeLimit", text);
        EXPECT_EQ(requestTimeLimit(addresses), std::chrono::seconds(seconds)) << '"' << text << '"';
    }
}

TEST_F(FetchLoopTest, TheDriverConvertsRecordedSlotsOnlyAndDeletesEveryDownload)
{
    script->answers = {{"BAD", ScriptedClient::Answer::ServerError}};
    FakeHost host({"A", "BAD", "C", "NOCONV"});
    host.states[2] = EntryState::Checked;
    std::vector<std::string> converted;
    RunSteps steps;
    // Notes each path it is handed and reports failure for NOCONV alone, so one download goes
    // through the pass without being converted.
    steps.convert = [&](const std::string& p, std::string&) {
        converted.push_back(p);
        return p != path("NOCONV.csv");
    };
    steps.writeUpdate = [](std::vector<std::string>&) { FAIL() << "not an update run"; };
    const YahooSource yahoo(ServiceAddresses(YahooSource::Endpoints));
    runDriver(yahoo, host, scriptedClients(script, record), settings, steps, update, convert);
    // BAD has no download, and C was Checked beforehand, so its slot holds no path. The pass must
    // skip both and still reach NOCONV behind them.
    EXPECT_EQ(converted, (std::vector<std::string>{path("A.csv"), path("NOCONV.csv")}));
    // Success turns a Grayed entry Checked; NOCONV was fetched but not converted and stays Grayed.
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Checked, EntryState::Unchecked, EntryState::Checked,
                                                    EntryState::Grayed}));
    // Converted or not, no download outlives the pass: the run never reads one again.
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(FetchLoopTest, ADownloadCutShortOnTheDiskIsAFailureAndNotKept)
{
    // A full disk shows only when the file is closed: the buffered answer is written out
    // then. The disk has room again by the time the question is asked.
    if (!FileSizeLimit::works())
        GTEST_SKIP() << "no file size limit for a process here";
    struct FullDiskHost : FakeHost {
        using FakeHost::FakeHost;
        // The limit holds from the making of the host until the question is asked. It is optional
        // so that it can be lifted while the host lives on; otherwise IBM, fetched after the
        // question, would fail as well.
        std::optional<FileSizeLimit> full{std::in_place, 1};
        bool askTryRemaining(const std::string& problem, bool transport) override
        {
            full.reset();
            return FakeHost::askTryRemaining(problem, transport);
        }
    } host({"FULL", "IBM"});
    host.answers = {true};
    run(host);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].rfind("Cannot write file \"" + path("FULL.csv") + "\".", 0), 0u) << host.questions[0];
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Unchecked, EntryState::Grayed}));
    EXPECT_FALSE(convert.recorded[0]);
    // symlink_status looks at the name itself, so even a link that leads nowhere would count as a
    // file left behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "FULL.csv")));
    EXPECT_TRUE(convert.recorded[1]);
}

TEST_F(FetchLoopTest, ADownloadIsNeverWrittenThroughASymbolicLink)
{
    if (onWindows)
        GTEST_SKIP() << "the user's own temporary folder";
    const fs::path elsewhere = temp.string() + "-elsewhere";
    fs::create_directories(elsewhere);
    {
        // The inner block closes the stream, so the text is on the disk before the fetch starts.
        std::ofstream(elsewhere / "victim") << "kept";
    }
    // The link sits exactly where the download of IBM would be created; following it would
    // overwrite the file outside temp.
    fs::create_symlink(elsewhere / "victim", temp / "IBM.csv");
    FakeHost host({"IBM"});
    run(host);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].rfind("Cannot create file \"" + path("IBM.csv") + "\".", 0), 0u) << host.questions[0];
    std::ifstream victim(elsewhere / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "kept");
    EXPECT_EQ(host.states, std::vector<EntryState>{EntryState::Unchecked});
    fs::remove_all(elsewhere);
}

TEST_F(FetchLoopTest, ATickerThatWouldNameAnotherFileIsRefused)
{
    FakeHost host({"X\\IBM", ".", "IBM"});
    host.answers = {true, true};
    run(host);
    // Both bad names ask, and the two Yes answers let the loop reach IBM.
    ASSERT_EQ(host.questions.size(), 2u);
    for (const std::string& question : host.questions)
        EXPECT_NE(question.find("Invalid file name"), std::string::npos) << question;
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Unchecked, EntryState::Unchecked, EntryState::Grayed}));
    // Nothing but IBM's own download was written.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()), 1);
    // The names are refused before anything is sent, so IBM's is the one request.
    EXPECT_EQ(requested().size(), 1u);
}

namespace {
// A source that asks from the picker's date in every mode and lets ESC be noticed
// once more before each lookup.
class PickerSource : public YahooSource {
public:
    PickerSource() : YahooSource(ServiceAddresses(YahooSource::Endpoints)) {}
    DateRange dateRange(const FetchSettings& settings) const override { return {settings.pickerDate, settings.today}; }
    void beforeLookup(RunHost& host) const override
    {
        // The messages must be handled first, as that is where FakeHost turns ESC into a stop
        // request.
        host.processMessages();
        if (host.stopRequested())
            throw QuitTransfer();
    }
};
} // namespace

TEST_F(FetchLoopTest, ASourceChoosesItsDateRangeAndCanStopAnEntryWithAQuestion)
{
    FakeHost host({"A", "B", "C"});
    // The host handles messages once at an entry's turn and once in beforeLookup. Calls 1 and 2
    // belong to A and call 3 to B's turn, so call 4, B's beforeLookup, is the first above 3 and
    // throws QuitTransfer.
    host.escAtCall = 3; // down from B's second check on
    host.answers = {true};
    settings.mode = OutputMode::MStockUpdate;
    run(host, PickerSource());
    ASSERT_EQ(requested().size(), 1u);
    // a=5, b=20, c=2012 is 20 June 2012, the picker's date unchanged; Yahoo's own range in update
    // mode would start at 13 June 2013.
    EXPECT_NE(requested()[0].find("&a=5&b=20&c=2012&"), std::string::npos) << requested()[0];
    // B: the question, Yes, nothing recorded, progress advanced; C: stopped at its turn.
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Xfer Stopped\n\rTry remaining Symbols/Tickers?");
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Grayed, EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_FALSE(update.recorded[1]);
    // After Yes, B counts as dealt with and moves the progress on, unlike an entry stopped at its
    // turn.
    EXPECT_EQ(host.fetching, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
}

namespace {
// A source whose service refuses the run at the ticker REFUSED, after a download began.
class RefusingSource : public YahooSource {
public:
    RefusingSource() : YahooSource(ServiceAddresses(YahooSource::Endpoints)) {}
    void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                        std::FILE* file) const override
    {
        if (entry == "REFUSED") {
            // Something is written before the refusal, so that a file left behind would be seen by
            // the test.
            std::fputs("partial", file);
            throw RunRefused("The service refused the key.");
        }
        YahooSource::requestHistory(client, entry, range, file);
    }
};
} // namespace

TEST_F(FetchLoopTest, ARefusedRunEndsAtOnceAndSaysHowManyTickersRemain)
{
    FakeHost host({"IBM", "REFUSED", "MSFT", "AAPL", "SPY"});
    host.states[2] = EntryState::Checked;
    host.states[4] = EntryState::Grayed;
    run(host, RefusingSource());
    // No question: REFUSED and AAPL were still to fetch; MSFT and SPY were done before.
    EXPECT_TRUE(host.questions.empty());
    // The count includes the refused ticker itself, and the loop adds it to the text that the
    // exception carries.
    EXPECT_EQ(host.stops, std::vector<std::string>{"The service refused the key. 2 tickers remain."});
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Grayed, EntryState::Unchecked, EntryState::Checked,
                                                    EntryState::Unchecked, EntryState::Grayed}));
    EXPECT_EQ(requested().size(), 1u);
    // IBM's download stays for the conversion; REFUSED's is gone and recorded nowhere.
    EXPECT_TRUE(convert.recorded[0]);
    EXPECT_FALSE(convert.recorded[1]);
    EXPECT_FALSE(exists("REFUSED.csv"));
    EXPECT_EQ(host.fetching, (std::vector<std::pair<int, int>>{{1, 5}}));
    // The end of fetching is reported on this way out too, or the host would stay in its fetching
    // state.
    EXPECT_FALSE(host.inFetch);

    FakeHost alone({"REFUSED"});
    run(alone, RefusingSource());
    EXPECT_EQ(alone.stops, std::vector<std::string>{"The service refused the key. 1 ticker remains."});
}

TEST_F(FetchLoopTest, MsnFollowsRedirectsSendsTheTickerAsTypedAndNamesFromTheFirstListed)
{
    // MSFT is listed first, and its name is used for the ticker MS as well, although MS has an
    // entry of its own further down. Unlike under Yahoo, a/b is not refused: its slash becomes a
    // blank.
    script->lookupAnswer = "jsonp1371708008695({\"status\":200,\"data\":[{\"Ticker\":\"MSFT\",\"Item\":\"MSFT\","
                           "\"Name\":\"Microsoft Corporation\",\"LocalLongName\":\"\"},{\"Ticker\":\"MS\","
                           "\"Item\":\"MS\",\"Name\":\"Morgan Stanley\",\"LocalLongName\":\"\"}]})";
    FakeHost host({"msft", "MS", "a/b"});
    settings.addName = true;
    run(host, MsnSource(ServiceAddresses(MsnSource::Endpoints)));
    ASSERT_EQ(record->clients.size(), 1u);
    EXPECT_EQ(record->clients[0].followRedirects, true);
    for (const char* name : {"msft = Microsoft Corp.csv", "MS = Microsoft Corp.csv", "a b.csv"})
        EXPECT_TRUE(exists(name)) << name;
    EXPECT_EQ(convert.items[2], path("a b.csv"));

    // Three entries with a lookup and a history request each, so even places hold lookups and odd
    // ones histories.
    ASSERT_EQ(record->sent.size(), 6u);
    const ScriptedClient::Sent& lookup = record->sent[0];
    EXPECT_EQ(lookup.url, "http://autosuggest.money.msn.com/autosuggest?pattern=msft&callback=jsonp1371708008695");
    EXPECT_EQ(lookup.fields.accept, "*/*");
    EXPECT_EQ(lookup.fields.acceptLanguage, "en-us,en;q=0.5");
    EXPECT_EQ(lookup.fields.connection, "keep-alive");
    EXPECT_EQ(lookup.fields.contentType, "text/html");
    EXPECT_EQ(lookup.fields.referer, "http://money.msn.com/");
    EXPECT_EQ(lookup.fields.userAgent, BrowserUserAgent);
    EXPECT_EQ(lookup.fields.extraHeaders, (std::vector<std::pair<std::string, std::string>>{{"DNT", "1"}}));
    const ScriptedClient::Sent& history = record->sent[1];
    // Unlike Yahoo's address, this one counts months from 1: June 2013 is C7=6 with C8=2013.
    EXPECT_EQ(history.url, "http://data.moneycentral.msn.com/scripts/chrtsrv.dll?Symbol=msft&FileDownload=1&C1=2&C2="
                           "&C5=5&C6=2012&C7=6&C8=2013&C9=0&CE=0&CF=0&D3=0&D4=1&D5=1");
    EXPECT_EQ(history.fields.referer.rfind("http://investor.msn.com/investor/charts/chartdl.asp?Symbol=msft&", 0), 0u);
    EXPECT_EQ(history.fields.accept, "*/*"); // as the lookup left it
    // The client is shared by the run, so what the lookup set is still sent with the history.
    EXPECT_EQ(history.fields.connection, "keep-alive");
}

TEST_F(FetchLoopTest, MsnWithoutALookupAndInTheMetaStockModes)
{
    FakeHost host({"msft"});
    settings.mode = OutputMode::MStockFormat;
    settings.addName = true;
    // The answer holds a usable name for msft, so the bare file name below shows that the mode
    // suppressed it, not a failed match.
    script->lookupAnswer =
        "{\"status\":200,{\"Ticker\":\"msft\",\"Item\":\"\",\"Name\":\"Microsoft\",\"LocalLongName\"";
    run(host, MsnSource(ServiceAddresses(MsnSource::Endpoints)));
    EXPECT_TRUE(exists("msft.csv")); // never a name in these modes

    // The history request sets only its own fields: the rest stay at the client's defaults.
    record->sent.clear();
    // A second run is needed because the first had addName set; the mode stays as it was.
    FakeHost again({"msft"});
    settings.addName = false;
    run(again, MsnSource(ServiceAddresses(MsnSource::Endpoints)));
    ASSERT_EQ(record->sent.size(), 1u);
    const RequestFields& fields = record->sent[0].fields;
    // Without a lookup before it, the request shows the client's own values for accept and
    // connection, where the test above found those of the lookup.
    EXPECT_EQ(fields.accept, "text/html, */*");
    EXPECT_EQ(fields.connection, "");
    EXPECT_TRUE(fields.extraHeaders.empty());
    EXPECT_EQ(fields.acceptLanguage, "en-us,en;q=0.5");
    EXPECT_EQ(fields.contentType, "text/html");
    EXPECT_EQ(fields.userAgent, BrowserUserAgent);
}
