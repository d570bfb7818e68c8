/*
 * Checks how a typed symbol becomes MSN addresses and file names, and how a company name is taken
 * from the lookup answer. No request is sent: the tests compare what MsnSource returns with text
 * written out in full. The address tests use a source pointed at a local address, while the name
 * tests call static functions on made-up answers. Cutting a name out and cleaning it are tested
 * apart.
 */
#include "MsnSource.h"

#include <gtest/gtest.h>

using namespace pelmora;

namespace {

MsnSource msnAt(const std::string& address)
{
    ServiceAddresses addresses(MsnSource::Endpoints);
    addresses.replaceAll(address);
    return MsnSource(addresses);
}

} // namespace

TEST(MsnSource, SymbolsGoOutAsTypedAndSaveWithoutColonOrSlash)
{
    const MsnSource msn = msnAt("http://127.0.0.1:8642");
    const std::tuple<const char*, const char*, const char*> cases[] = {
        // entry, URL symbol, file symbol
        {" msft\t", "msft", "msft"},
        {"$indu", "$indu", "$indu"},
        {"a/b", "a/b", "a b"},
        {"$US:INDU", "$US:INDU", "$US-INDU"},
        {"a:b:c/d/e", "a:b:c/d/e", "a-b:c d/e"}, // the first of each only
        {"brk.b", "brk.b", "brk.b"},             // dots stay, unlike Yahoo
    };
    // The second argument must make no difference to the file symbol. The URL symbol loses just
    // its surrounding blanks, so a:b:c/d/e goes out whole while its file form becomes a-b:c d/e.
    for (const auto& [entry, url, file] : cases) {
        EXPECT_EQ(MsnSource::urlSymbol(entry), url) << entry;
        EXPECT_EQ(msn.fileSymbol(entry, false), file) << entry;
        EXPECT_EQ(msn.fileSymbol(entry, true), file) << entry;
    }
    EXPECT_TRUE(msn.followRedirects());
}

TEST(MsnSource, TheHistoryAsksForMonthsAndYearsOnly)
{
    // The address ends in a slash here, yet the expected URLs have a single one before their path.
    const MsnSource msn = msnAt("http://127.0.0.1:8642/");
    FetchSettings settings;
    settings.today = {2013, 6, 20};
    settings.pickerDate = {2012, 6, 20};
    const DateRange range = msn.dateRange(settings);
    // The picker's 20 June 2012 goes out as C5=5 and C6=2012, a month earlier, while the end is
    // today's own month, C7=6 and C8=2013. The day, 20, appears nowhere.
    EXPECT_EQ(msn.historyUrl("msft", range),
              "http://127.0.0.1:8642/scripts/chrtsrv.dll?Symbol=msft&FileDownload=1&C1=2&C2=&C5=5&C6=2012&C7=6&"
              "C8=2013&C9=0&CE=0&CF=0&D3=0&D4=1&D5=1");
    EXPECT_EQ(msn.historyReferer("msft", range),
              "http://127.0.0.1:8642/investor/charts/chartdl.asp?Symbol=msft&PT=7&CP=2&C5=5&C6=2012&C7=6&C8=2013&"
              "C9=0&CE=0&CompSyms=&D4=1&D5=1&D7=&D6=&D3=0&ShowTablBt=Show+Table");

    // A daily update early in the month reaches back into the month before.
    settings.mode = OutputMode::MStockUpdate;
    settings.today = {2013, 6, 3};
    EXPECT_NE(msn.historyUrl("msft", msn.dateRange(settings)).find("&C5=5&C6=2013&C7=6&C8=2013&"), std::string::npos);
    // Going back from January must lower the year too: C5=12 goes with C6=2012. The ampersand
    // after C7=1 keeps it from matching C7=12.
    settings.today = {2013, 1, 5};
    EXPECT_NE(msn.historyUrl("msft", msn.dateRange(settings)).find("&C5=12&C6=2012&C7=1&C8=2013&"), std::string::npos);

    EXPECT_EQ(msn.lookupUrl("msft"), "http://127.0.0.1:8642/autosuggest?pattern=msft&callback=jsonp1371708008695");
}

TEST(MsnSource, TheNameIsTheFirstOfAGoodAnswerThatListsTheSymbol)
{
    // The order of the fields matters: the symbol is matched with Item right after Ticker, and
    // LocalLongName marks where the name ends.
    auto item = [](const std::string& ticker, const std::string& name) {
        return "{\"Ticker\":\"" + ticker + "\",\"Item\":\"" + ticker + "\",\"Name\":\"" + name +
               "\",\"LocalLongName\":\"" + name + "\"}";
    };
    const std::string ok = "jsonp1371708008695({\"status\":200,\"data\":[";
    // Finding the symbol and cutting the name are separate searches: with MSFT ahead of MS, MS
    // counts as listed but Microsoft is returned. Without the end marker the name runs to the end
    // of the answer.
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"listed", ok + item("MS", "Morgan Stanley") + "]})", "Morgan Stanley"},
        {"listed in another case", ok + item("ms", "Morgan Stanley") + "]})", "Morgan Stanley"},
        {"listed after another ticker", ok + item("MSFT", "Microsoft") + "," + item("MS", "Morgan Stanley") + "]})",
         "Microsoft"},
        {"status in another case", "{\"STATUS\":200," + item("MS", "Morgan Stanley"), "Morgan Stanley"},
        {"no end marker", ok + "{\"Ticker\":\"MS\",\"Item\":\"MS\",\"Name\":\"Morgan St", "Morgan St"},
        {"another status", "{\"status\":500," + item("MS", "Morgan Stanley"), ""},
        {"status without its comma", "{\"status\":200}" + item("MS", "Morgan Stanley"), ""},
        {"not listed", ok + item("MSFT", "Microsoft") + "]})", ""},
        {"listed without Item next", ok + "{\"Ticker\":\"MS\",\"Name\":\"Morgan Stanley\",\"LocalLongName\":\"\"}", ""},
        {"no name field", ok + "{\"Ticker\":\"MS\",\"Item\":\"MS\",\"name\":\"x\"}", ""},
        {"empty", "", ""},
    };
    for (const auto& [what, answer, name] : cases)
        EXPECT_EQ(MsnSource::cutName(answer, "MS"), name) << what;
    // The match fragment carries the symbol as typed.
    EXPECT_EQ(MsnSource::cutName(ok + item("$INDU", "Dow") + "]})", "$indu"), "Dow");
    // INDU is just the tail of $INDU, so it does not count as listed.
    EXPECT_EQ(MsnSource::cutName(ok + item("$INDU", "Dow") + "]})", "INDU"), "");
}

TEST(MsnSource, CleaningResolvesEscapesBeforeBackslashesAndKeepsDots)
{
    // The case with two backslashes before u0026 shows the order: the escape takes the second one
    // and becomes an ampersand, then the one left over becomes a dash. Replacing backslashes first
    // would leave u0026 in the name.
    const std::pair<const char*, const char*> cases[] = {
        {"Procter \\u0026 Gamble Company, The", "Procter & Gamble Company The"},
        {"Johnson \\u0026 Johnson Corporation", "Johnson & Johnson Corp"},
        {"McDonald\\u0027s Corporation", "McDonalds Corp"},
        {"A\\\\u0026B", "A-&B"},
        {"Euro\\/U.S. Dollar", "Euro--U.S. Dollar"},
        {"S&amp;P 500 = SPX", "S&P 500 = SPX"},
        {"S&AMP;P \\U0026", "S&AMP;P -U0026"}, // the escapes are matched in their case
        {"Acme Incorporated Limited corporation", "Acme Inc Ltd Corp"},
    };
    for (const auto& [raw, clean] : cases)
        EXPECT_EQ(MsnSource::cleanName(raw), clean) << raw;
}
