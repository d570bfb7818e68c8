/*
 * Checks GoogleSource at two levels. The first tests call its functions directly with fixed
 * inputs: symbol forms, addresses, and cutting and cleaning a company name. The GoogleFetch tests
 * then run the whole loop against scripted answers and look at the requests recorded, the files
 * written and the final state of the entries. Both levels take their source from one helper that
 * points it at a loopback address, so the expected addresses can be written out in full.
 */
#include "FetchFixture.h"
#include "ListRunHost.h"
#include "FetchLoop.h"
#include "GoogleSource.h"

#include "ScriptedClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

const std::string Base = "http://127.0.0.1:8642";

GoogleSource google()
{
    ServiceAddresses addresses(GoogleSource::Endpoints);
    // The replacement ends in a slash and the expected addresses have just one before "finance",
    // so this also checks that the slash is not doubled.
    addresses.replaceAll(Base + "/");
    return GoogleSource(addresses);
}

} // namespace

TEST(GoogleSource, SymbolForms)
{
    // The address form keeps the prefix and is upper-cased. The bare form drops everything up to
    // the first colon and then the first dot only, so "a:b.c.d" becomes "bc.d".
    const GoogleSource source = google();
    const struct {
        const char* entry;
        const char* url;
        const char* bare;
        const char* file; // without a name part
    } cases[] = {
        {"nasdaq:goog", "NASDAQ:GOOG", "goog", "goog"},
        {"goog", "GOOG", "goog", "goog"},
        {"nyse:brk.a", "NYSE:BRK.A", "brka", "brka"},
        {"brk.a", "BRK.A", "brka", "brka"},
        {" LON:BP\t", "LON:BP", "BP", "BP"},
        {"a:b:c", "A:B:C", "b:c", "b-c"},
        {"a:b.c.d", "A:B.C.D", "bc.d", "bc.d"},
        {"a:b:..c", "A:B:..C", "b:.c", "b-c"},
        {"x:", "X:", "", ""},
        {"caf\xe9:x", "CAF\xe9:X", "x", "x"}, // only a-z change case
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GoogleSource::urlSymbol(c.entry), c.url) << c.entry;
        EXPECT_EQ(GoogleSource::bareSymbol(c.entry), c.bare) << c.entry;
        // The flag says whether a name part will follow. With true the bare symbol comes back as
        // it is, "b:c"; with false the colon is replaced, giving "b-c".
        EXPECT_EQ(source.fileSymbol(c.entry, false), c.file) << c.entry;
        EXPECT_EQ(source.fileSymbol(c.entry, true), c.bare) << c.entry;
    }
}

TEST(GoogleSource, AddressesWithEnglishMonthNames)
{
    const GoogleSource source = google();
    EXPECT_EQ(source.lookupUrl("NASDAQ:GOOG"), Base + "/finance/match?matchtype=matchall&q=NASDAQ:GOOG");

    // Today 20 June 2013, the picker on 20 June 2012, CSV: the example of the query.
    FetchSettings settings;
    settings.today = {2013, 6, 20};
    // The range starts 30 days before the picker's date, so 20 June 2012 gives May 21, and it ends
    // today.
    settings.pickerDate = {2012, 6, 20};
    EXPECT_EQ(source.historyUrl("NASDAQ:GOOG", source.dateRange(settings)),
              Base + "/finance/historical?q=NASDAQ:GOOG&startdate=May+21,+2012&enddate=Jun+20,+2013"
                     "&histperiod=daily&output=csv");
    // In this mode the picker no longer counts: the range is the last seven days, 13 to 20 June
    // 2013.
    settings.mode = OutputMode::MStockUpdate;
    EXPECT_EQ(source.historyUrl("GOOG", source.dateRange(settings)),
              Base + "/finance/historical?q=GOOG&startdate=Jun+13,+2013&enddate=Jun+20,+2013"
                     "&histperiod=daily&output=csv");

    // Every month by its English name, whatever the user's language calls it.
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month) {
        // The end day falls from 30 in January to 19 in December, so it differs for each month.
        // The start day must appear as "1", without a leading zero.
        const std::string url = source.historyUrl("X", {{2009, month, 1}, {2010, month, 31 - month}});
        const std::string expected = std::string("startdate=") + months[month - 1] +
                                     "+1,+2009&enddate=" + months[month - 1] + "+" + std::to_string(31 - month) +
                                     ",+2010&";
        EXPECT_NE(url.find(expected), std::string::npos) << url;
    }
}

TEST(GoogleSource, CuttingOutTheName)
{
    // GOOGL stands before GOOG on purpose: a search for "goog" that accepted a mere prefix would
    // return "Class A".
    const std::string answer = "{\"matches\":[{\"t\":\"GOOGL\",\"n\":\"Class A\",\"e\":\"NASDAQ\"},"
                               "{\"t\":\"GOOG\",\"n\":\"Google Inc.\",\"e\":\"NASDAQ\",\"id\":\"1\"}]}";
    const struct {
        std::string answer;
        const char* bare;
        const char* name;
    } cases[] = {
        {answer, "goog", "Google Inc."},
        {answer, "GOOGL", "Class A"},
        {answer, "GOO", ""},
        // The service lists BRK.A with its dot; the match asks for BRKA.
        {"{\"t\":\"BRK.A\",\"n\":\"Berkshire Hathaway Inc.\",\"e\":\"NYSE\"}", "brka", ""},
        {"{\"t\":\"BRKA\",\"n\":\"Berkshire\",\"e\":\"NYSE\"}", "brka", "Berkshire"},
        // Found only in another case: there is a match, but no name to cut.
        {"{\"t\":\"goog\",\"n\":\"Google Inc.\",\"e\":\"NASDAQ\"}", "goog", ""},
        {"{\"t\":\"GOOG\",\"n\":\"to the end", "goog", "to the end"},
        {"", "goog", ""},
    };
    // The bare symbol is upper-cased before the search, but the answer is not, so "goog" finds
    // "GOOG" and misses "goog". A name without its closing quote runs to the end of the answer.
    for (const auto& c : cases)
        EXPECT_EQ(GoogleSource::cutName(c.answer, c.bare), c.name) << c.answer << " / " << c.bare;
}

TEST(GoogleSource, CleaningTheName)
{
    // Escapes are decoded in either case of the "u", and apostrophes, commas and full stops go.
    // Slashes and backslashes become dashes, and long company forms are shortened only in the
    // spelling shown: "Limited" becomes "Ltd", "LIMITED" stays.
    const std::pair<const char*, const char*> cases[] = {
        {"AT\\u0026T Inc.", "AT&T Inc"},
        {"McDonald\\u0027s Corporation", "McDonalds Corp"},
        {"Procter \\U0026 Gamble, Co.", "Procter & Gamble Co"},
        {"S&amp;P 500", "S&amp;P 500"},      // stays, unlike Yahoo and MSN
        {"EUR=X A/B C\\D", "EUR=X A-B C-D"}, // "=" stays too
        {"Widgets Incorporated Limited LIMITED", "Widgets Inc Ltd LIMITED"},
    };
    for (const auto& [raw, clean] : cases)
        EXPECT_EQ(GoogleSource::cleanName(raw), clean) << raw;
}

class GoogleFetch : public FetchFixture {
protected:
    GoogleFetch() : FetchFixture("google", {2013, 6, 20}, {2012, 6, 20})
    {
        script->lookupAnswer = "{\"matches\":[{\"t\":\"GOOG\",\"n\":\"Google Inc.\",\"e\":\"NASDAQ\"},"
                               "{\"t\":\"BRK.A\",\"n\":\"Berkshire Hathaway Inc.\",\"e\":\"NYSE\"}]}";
        // The answer starts with a UTF-8 byte order mark. Its literal is kept apart from "Date"
        // because the D and a are hex digits and would be read as part of the last escape.
        script->history = "\xEF\xBB\xBF"
                          "Date,Open,High,Low,Close,Volume\n20-Jun-13,1,2,3,4,5\n";
    }

    void run(ListRunHost& host) { fetch(google(), host); }
};

TEST_F(GoogleFetch, ThePrefixGoesToTheServiceTheBareSymbolIntoTheFile)
{
    ListRunHost host({"nasdaq:goog", "nyse:brk.a"});
    settings.addName = true;
    run(host);
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Grayed, EntryState::Grayed}));
    // The first name loses its full stop in cleaning, so "Google Inc." and ".csv" meet in a single
    // dot. BRK.A is listed with its dot, the search for BRKA finds no name, and the file is the
    // symbol alone.
    EXPECT_EQ(convert.items,
              (std::vector<std::string>{(temp / "goog = Google Inc.csv").string(), (temp / "brka.csv").string()}));
    // Each entry sends a lookup and then its history request, so even indexes are lookups and odd
    // ones histories. The assertion guards the indexing below.
    ASSERT_EQ(record->sent.size(), 4u);
    EXPECT_EQ(record->sent[0].url, Base + "/finance/match?matchtype=matchall&q=NASDAQ:GOOG");
    EXPECT_EQ(record->sent[2].url, Base + "/finance/match?matchtype=matchall&q=NYSE:BRK.A");
    EXPECT_EQ(record->sent[3].url, Base + "/finance/historical?q=NYSE:BRK.A&startdate=May+21,+2012"
                                          "&enddate=Jun+20,+2013&histperiod=daily&output=csv");

    // The lookup's fields, and the history request's own on top of them.
    const RequestFields& lookup = record->sent[0].fields;
    EXPECT_EQ(lookup.accept, "text/html");
    EXPECT_EQ(lookup.acceptLanguage, "en-us,en;q=0.5");
    EXPECT_EQ(lookup.connection, "keepalive");
    EXPECT_EQ(lookup.contentType, "text/html");
    EXPECT_EQ(lookup.userAgent, BrowserUserAgent);
    EXPECT_EQ(lookup.extraHeaders, (std::vector<std::pair<std::string, std::string>>{{"DNT", "1"}}));
    const RequestFields& history = record->sent[1].fields;
    EXPECT_EQ(history.accept, "*/*");
    EXPECT_EQ(history.acceptLanguage, "en-us,en;q=0.5");
    // No request of the loop ever names a referrer.
    for (const auto& sent : record->sent)
        EXPECT_EQ(sent.fields.referer, "") << sent.url;
    // One client serves the whole run, lookups and histories alike.
    ASSERT_EQ(record->clients.size(), 1u);
    EXPECT_EQ(record->clients[0].followRedirects, false);
}

TEST_F(GoogleFetch, WithoutNamesOrInTheMetaStockModesTheFileIsTheSymbolAlone)
{
    ListRunHost host({"a:b:c", "nasdaq:goog"});
    settings.addName = true;
    settings.mode = OutputMode::MStockFormat;
    run(host);
    EXPECT_TRUE(fs::exists(temp / "b-c.csv"));
    EXPECT_TRUE(fs::exists(temp / "goog.csv"));
    EXPECT_TRUE(host.questions.empty());
    // Index 1 is still the first entry's history: its lookup goes out before it even in this mode,
    // and only the file name leaves the name out. The range starts from the picker, unlike in
    // MStockUpdate.
    EXPECT_EQ(record->sent[1].url, Base + "/finance/historical?q=A:B:C&startdate=May+21,+2012"
                                          "&enddate=Jun+20,+2013&histperiod=daily&output=csv");
}
