/*
 * Checks the OTC source twice over: its text functions on their own, then the whole fetch loop
 * with a scripted client in place of the network. In the loop tests a host plays the window and
 * the list of symbols, and the fixture's record shows what was sent. ESC is pressed by counting
 * calls of processMessages, so those tests depend on the exact number of checks the loop makes per
 * entry. An entry to be fetched gets two checks, and a stop means something different at each.
 */
#include "FetchFixture.h"
#include "ListRunHost.h"
#include "FetchLoop.h"
#include "OtcSource.h"

#include "TestSystem.h"
#include "ScriptedClient.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>
#include <set>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

const std::string site = "http://127.0.0.1:8642";

OtcSource otcAt(const std::string& address)
{
    ServiceAddresses addresses(OtcSource::Endpoints);
    addresses.replaceAll(address);
    return OtcSource(addresses);
}

// The window as the loop sees it, with ESC held at chosen calls of processMessages.
class EscHost : public ListRunHost {
public:
    std::set<int> escAtCalls; // 1-based numbers of processMessages calls
    std::vector<int> fetched; // numbers shown by "Fetching %d of %d"

    explicit EscHost(std::vector<std::string> list) : ListRunHost(std::move(list)) { asWindow = true; }
    void processMessages() override
    {
        // The base class goes first because it counts this call. Tested before the count, a 4 in
        // escAtCalls would press ESC at the fifth call.
        ListRunHost::processMessages();
        if (escAtCalls.count(calls))
            stopToken().requestStop(); // as a press of ESC does
    }
    void showFetching(int number, int) override { fetched.push_back(number); }
};

class OtcFetch : public FetchFixture {
protected:
    // The first date is today and the second the picker's date; the times expected in the post
    // below are worked out from them.
    OtcFetch() : FetchFixture("otc", {2013, 6, 20}, {2012, 6, 20}) {}

    void run(RunHost& host) { fetch(otcAt(site), host); }
};

} // namespace

TEST(OtcSource, SymbolFormsAndAddresses)
{
    const OtcSource otc = otcAt(site + "/");
    EXPECT_EQ(OtcSource::urlSymbol(" mhgu\t"), "MHGU");
    // Without a name, a colon with a dot after it is replaced first, then the first colon still
    // left. So a:.b:.c becomes a-b:.c and then a-b-.c, keeping its second dot. With a name the
    // colons stay.
    const std::tuple<const char*, bool, const char*> files[] = {
        {" mhgu ", false, "mhgu"},    {"pink:.x", false, "pink-x"}, {"a:b:c", false, "a-b:c"},
        {"a:.b:.c", false, "a-b-.c"}, {"a:b", true, "a:b"},         {"rbs-g", true, "rbs-g"},
    };
    for (const auto& [entry, withName, symbol] : files)
        EXPECT_EQ(otc.fileSymbol(entry, withName), symbol) << entry << " " << withName;
    EXPECT_EQ(otc.lookupUrl("MHGU"), site + "/solr/core3/select/?q=MHGU");
    EXPECT_EQ(otc.historyUrl(), site + "/edgar/ajax/GetTradeStatsExcel.xls");
    EXPECT_TRUE(otc.followRedirects());
}

TEST(OtcSource, TheSameCalendarDayAlwaysGivesTheSameMidnight)
{
    const std::pair<CivilDate, const char*> days[] = {
        {{1970, 1, 1}, "0"},
        {{1969, 12, 31}, "-86400000"},
        {{2000, 2, 29}, "951782400000"},
        {{2013, 6, 21}, "1371772800000"},
        {{2038, 1, 20}, "2147558400000"}, // beyond 32-bit seconds
    };
    // Whatever zone the machine is in, from twelve hours behind to fourteen ahead.
    const char* zones[] = {"UTC0", "XXX+12", "XXX-14", "XXX-5:30"};
    // In these zone strings the sign counts hours west of UTC, so XXX+12 is twelve behind.
    // Midnight taken in local time there would give 43200000 for 1 January 1970 instead of 0. The
    // zone object is named so that it lives through the inner loop.
    for (const char* zone : zones) {
        const LocalZone local(zone);
        for (const auto& [day, milliseconds] : days)
            EXPECT_EQ(OtcSource::midnightMilliseconds(day), milliseconds) << zone << " " << day.year;
    }
}

TEST(OtcSource, NamesFromTheSearchAnswer)
{
    // The fragment carries the length of the trimmed entry and the upper-case symbol.
    EXPECT_EQ(OtcSource::matchFragment(" ONVO"), "[{\"symLen\":4,\"symbol\":\"ONVO\",");
    EXPECT_EQ(OtcSource::matchFragment("mhgu"), "[{\"symLen\":4,\"symbol\":\"MHGU\",");

    // The name holds a comma of its own, so a cut at the first comma would lose the "Inc." part.
    const std::string two =
        "{\"docs\":[{\"symLen\":4,\"symbol\":\"ONVO\",\"companyname\":\"Onvo Biolabs, Inc.\","
        "\"companynameEdgyTight\":\"Onvo Biolabs\"},{\"symLen\":5,\"symbol\":\"ONVOF\",\"companyname\":"
        "\"Other\",\"companynameEdgyTight\":\"Other\"}]}";
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"first of several securities", two, "Onvo Biolabs, Inc."},
        {"the fragment in another case still counts",
         "[{\"symLen\":4,\"symbol\":\"onvo\",\"companyname\":\"x\","
         "\"companynameEdgyTight\":",
         "x"},
        {"another length is another security",
         "[{\"symLen\":5,\"symbol\":\"ONVO\",\"companyname\":\"x\","
         "\"companynameEdgyTight\":",
         ""},
        // The name is searched from the start of the answer, not from the fragment.
        {"a name before the fragment",
         "\"companyname\":\"Q\",\"companyname\":\"First\","
         "\"companynameEdgyTight\":[{\"symLen\":4,\"symbol\":\"ONVO\",",
         "First"},
        {"no end marker: to the end", "[{\"symLen\":4,\"symbol\":\"ONVO\",\"companyname\":\"to the end", "to the end"},
        {"no start marker", "[{\"symLen\":4,\"symbol\":\"ONVO\",\"name\":\"x\"", ""},
        {"not listed", "{\"docs\":[]}", ""},
    };
    // The blank before ONVO is deliberate: counted in, it would make the length 5, and the case
    // with symLen 5 would wrongly give a name.
    for (const auto& [what, answer, name] : cases)
        EXPECT_EQ(OtcSource::cutName(answer, " ONVO"), name) << what;

    EXPECT_EQ(OtcSource::cleanName("Mill Harbour Gold \\u0026 Uranium Corporation"),
              "Mill Harbour Gold & Uranium Corp");
    // Unlike the MSN cleaning, the escape is recognised with a capital U as well, and &amp; in the
    // next check stays as it is.
    EXPECT_EQ(OtcSource::cleanName("Richland Oil \\U0027n\\u0027 Gas, Inc."), "Richland Oil n Gas Inc");
    EXPECT_EQ(OtcSource::cleanName("A/B\\C &amp; D=E Limited, INCORPORATED"), "A-B-C &amp; D=E Ltd Inc");
}

TEST_F(OtcFetch, ThePostAsksFromThePickersDateInEveryMode)
{
    // The daily update is in the list because it gets no shorter range here: it too starts at the
    // picker's date.
    for (OutputMode mode : {OutputMode::Csv, OutputMode::MStockUpdate, OutputMode::MStockFormat}) {
        settings.mode = mode;
        EXPECT_EQ(otcAt(site).dateRange(settings).start, settings.pickerDate) << int(mode);
        EXPECT_EQ(otcAt(site).dateRange(settings).end, settings.today) << int(mode);
    }
    settings.mode = OutputMode::MStockUpdate;
    // This brings the lookup about, which is sent ahead of the post even though the update puts no
    // name into the file name.
    settings.addName = true;
    script->lookupAnswer = "[{\"symLen\":4,\"symbol\":\"MHGU\",\"companyname\":\"Mill Harbour\","
                           "\"companynameEdgyTight\":\"Mill\"}]";
    EscHost host({"mhgu"});
    run(host);

    // One client serves both requests, which is why a header set for the lookup can still be there
    // in the post.
    ASSERT_EQ(record->clients.size(), 1u);
    EXPECT_EQ(record->clients[0].followRedirects, true);
    ASSERT_EQ(record->sent.size(), 2u);
    const auto& lookup = record->sent[0];
    EXPECT_EQ(lookup.kind, "text");
    EXPECT_EQ(lookup.url, site + "/solr/core3/select/?q=MHGU");
    EXPECT_TRUE(lookup.fields.extraHeaders.empty()); // no DNT
    EXPECT_EQ(lookup.fields.referer, site + "/home");
    EXPECT_EQ(lookup.fields.accept, "text/html");
    EXPECT_EQ(lookup.fields.connection, "keepalive");

    const auto& post = record->sent[1];
    EXPECT_EQ(post.kind, "post");
    EXPECT_EQ(post.url, site + "/edgar/ajax/GetTradeStatsExcel.xls");
    // Both dates are UTC midnights in milliseconds: 20 June 2012 is day 15511 after 1 January
    // 1970, times 86400000. The end lies 365 days later. The symbol is in capitals here, while the
    // file keeps it as typed.
    EXPECT_EQ(post.form, (FormFields{{"symbol", "MHGU"},
                                     {"startDate", "1340150400000"},
                                     {"endDate", "1371686400000"},
                                     {"pageSize", "10"},
                                     {"sortOn", "date"},
                                     {"sortDir", "DESC"}}));
    EXPECT_EQ(post.fields.referer, site + "/stock/MHGU/chart");
    EXPECT_EQ(post.fields.accept, "*/*");
    EXPECT_EQ(post.fields.contentType, "text/html");
    EXPECT_EQ(post.fields.acceptLanguage, "en-us,en;q=0.5"); // as the lookup left it
    // No name part in the daily update: the file carries the symbol as typed.
    EXPECT_TRUE(exists("mhgu.csv"));
    EXPECT_TRUE(update.recorded[0]);
    EXPECT_EQ(host.states[0], EntryState::Grayed);
}

TEST_F(OtcFetch, EscAtTheSecondCheckAsksAndYesGoesOn)
{
    EscHost host({"A", "B", "C"});
    // Calls: A's turn 1, A's second check 2, B's turn 3, B's second check 4, C 5 and 6.
    host.escAtCalls = {4};
    // Yes gives up B alone. The stop must also be cleared by then, or C's turn at call 5 would end
    // the run.
    host.answers = {true};
    run(host);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Xfer Stopped\n\rTry remaining Symbols/Tickers?");
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Grayed, EntryState::Unchecked, EntryState::Grayed}));
    EXPECT_EQ(record->sent.size(), 2u); // B asked for nothing
    EXPECT_FALSE(exists("B.csv"));
    EXPECT_FALSE(convert.recorded[1]);
    // B keeps its place in the items although nothing was recorded for it, so index 2 still
    // belongs to C.
    EXPECT_EQ(convert.items[1], "B");
    EXPECT_TRUE(convert.recorded[2]);
    // B's number is shown although B is not requested. After a No it is missing, so it comes after
    // the question, not before.
    EXPECT_EQ(host.fetched, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(record->disconnects, 1);
}

TEST_F(OtcFetch, EscAtTheSecondCheckAndNoEndsTheLoop)
{
    EscHost host({"A", "B", "C"});
    host.escAtCalls = {4};
    host.answers = {false};
    run(host);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Grayed, EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_EQ(record->sent.size(), 1u);
    EXPECT_TRUE(convert.recorded[0]);
    EXPECT_FALSE(convert.recorded[1] || convert.recorded[2]);
    EXPECT_EQ(host.fetched, std::vector<int>{1});
    // No ends the loop on the spot: C does not even get the check at its turn.
    EXPECT_EQ(host.calls, 4);
}

TEST_F(OtcFetch, OnlyEntriesToBeFetchedGetTheSecondCheckAndTheFirstStillStopsWithoutAQuestion)
{
    EscHost host({"DONE", "A", "B"});
    host.states[0] = EntryState::Checked;
    // DONE's turn 1 (passed over, no second check), A's turn 2 and check 3, B's turn 4.
    host.escAtCalls = {4};
    // ESC is now seen at B's turn, before its second check, so the run ends unasked and no answer
    // is prepared. A, already fetched, stays grayed.
    run(host);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(host.calls, 4);
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Checked, EntryState::Grayed, EntryState::Unchecked}));
}
