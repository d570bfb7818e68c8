// The sources that want a key, Tiingo and EODHD: their rows, their requests, where the
// key goes and where it never goes, and the answers that end a run.
#include "EodhdSource.h"
#include "FetchFixture.h"
#include "FetchLoop.h"
#include "ListRunHost.h"
#include "SourceTable.h"
#include "TiingoSource.h"

#include "ScriptedClient.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace pelmora;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

const std::string site = "http://127.0.0.1:8642";
// The plus and the slash must be percent-encoded in an address, so the plain and encoded forms
// differ. "Secret" is the same in both, which lets the tests search for that one word to find
// either form.
const std::string secret = "k3y+Secret/42";

// Gives both sources a loopback address and the same key. The caller's settings are applied last,
// so a test can override even the key, as the one with unusable keys does.
ServiceAddresses keyed(const std::vector<std::pair<const char*, const char*>>& settings = {})
{
    ServiceAddresses addresses = defaultServiceAddresses();
    addresses.replaceAll(site);
    addresses.setSetting("TiingoKey", secret);
    addresses.setSetting("EodhdKey", secret);
    for (const auto& [key, value] : settings)
        addresses.setSetting(key, value);
    return addresses;
}

int rowNamed(const char* name)
{
    // The names are compared as std::string, because comparing the char pointers would compare
    // addresses. An unknown name gives -1, which the table test's lower bound of 5 turns into a
    // failure.
    for (std::size_t i = 0; i < sourceTable().size(); ++i)
        if (std::string(sourceTable()[i].name) == name)
            return int(i);
    return -1;
}

class KeyedFetch : public FetchFixture {
protected:
    // With today at 15 December 2026 and the picker a year earlier, the requests start 30 days
    // before the picker, on 15 November 2025.
    KeyedFetch() : FetchFixture("keyed", {2026, 12, 15}, {2025, 12, 15}) {}

    // Every text a run gave: its questions, what stopped it, the requests' failures.
    static std::string everythingSaid(const ListRunHost& host)
    {
        std::string all;
        // Each text ends in a newline, so a search cannot match across the join of two texts.
        for (const std::string& text : host.questions)
            all += text + "\n";
        for (const std::string& text : host.stops)
            all += text + "\n";
        return all;
    }
};

} // namespace

TEST(KeyedSources, TheirRowsInTheSourceTable)
{
    struct Case {
        const char* name;
        const char* tickerFile;
        const char* dataDir;
        const char* updateFile;
        const char* keySetting;
        const char* keyEnvironment;
        const char* address;
        const char* firstTicker;
    };
    const Case cases[] = {
        {"Tiingo", "TIINGOtickers.txt", "TiingoDataDir", "Update from TIINGO %1.txt", "TiingoKey", "PELMORA_TIINGO_KEY",
         "https://api.tiingo.com", "AAPL"},
        {"EODHD", "EODHDtickers.txt", "EodhdDataDir", "Update from EODHD %1.txt", "EodhdKey", "PELMORA_EODHD_KEY",
         "https://eodhd.com", "AAPL.US"},
    };
    for (const Case& c : cases) {
        const int index = rowNamed(c.name);
        // This has to be an assertion that ends the test: a missing row gives -1, which must not
        // reach sourceAt below.
        ASSERT_GE(index, 5) << c.name; // after the five sources before them: their Server IDs stay
        const SourceRow& row = *sourceAt(index);
        EXPECT_STREQ(row.tickerFile, c.tickerFile);
        EXPECT_STREQ(row.dataDirSetting, c.dataDir);
        EXPECT_STREQ(row.updateFilePattern, c.updateFile);
        EXPECT_TRUE(row.offersAdjClose);
        EXPECT_FALSE(row.weeklyForLongRanges);
        // These pointers are asserted rather than expected because makeFetch is called and key is
        // dereferenced further down.
        ASSERT_NE(row.makeFetch, nullptr);
        ASSERT_NE(row.convert, nullptr);
        ASSERT_NE(row.key, nullptr);
        EXPECT_STREQ(row.key->setting, c.keySetting);
        EXPECT_STREQ(row.key->environment, c.keyEnvironment);
        EXPECT_STREQ(row.defaultTickers.at(0), c.firstTicker);
        ASSERT_EQ(row.endpoints->size(), 1u);
        // The endpoint's own key is what finds its address in the defaults, so this ties the row's
        // endpoint list to the address table.
        EXPECT_EQ(defaultServiceAddresses().of(row.endpoints->front().key), c.address);
        // No key to begin with: the source cannot ask yet.
        EXPECT_EQ(defaultServiceAddresses().setting(c.keySetting), "");
        EXPECT_EQ(keyProblem(row, defaultServiceAddresses()), KeyProblem::Missing);
        // The address here is plain http, and the key still counts as usable because the host is
        // loopback.
        EXPECT_EQ(keyProblem(row, keyed()), KeyProblem::None);
        // No name lookup: a name would cost a request of the key's allowance.
        EXPECT_FALSE(row.makeFetch(keyed())->followRedirects());
    }
    // The sources without a key never have a key problem.
    for (int i = 0; i < 5; ++i) {
        // A null key pointer marks a source that wants none, and keyProblem must accept it without
        // following the pointer.
        EXPECT_EQ(sourceAt(i)->key, nullptr);
        EXPECT_EQ(keyProblem(*sourceAt(i), defaultServiceAddresses()), KeyProblem::None);
    }
}

TEST(KeyedSources, AKeyIsUsableOnlyAsAKeyAndOnlyOverHttps)
{
    struct Case {
        const char* key;
        const char* address;
        KeyProblem problem;
    };
    // Kept in a named variable because the table below stores only its c_str() pointer, which must
    // stay valid until the loop has run.
    const std::string longKey(257, 'k');
    const Case cases[] = {
        {"", "https://api.tiingo.com", KeyProblem::Missing},
        {"  \t\r\n", "https://api.tiingo.com", KeyProblem::Missing},
        {" abc123\r\n", "https://api.tiingo.com", KeyProblem::None}, // blanks around it are dropped
        {"abc 123", "https://api.tiingo.com", KeyProblem::NotAKey},
        {"abc\r\nX-Evil: 1", "https://api.tiingo.com", KeyProblem::NotAKey},
        {"abc\x7f", "https://api.tiingo.com", KeyProblem::NotAKey},
        {"\xC3\xA9t\xC3\xA9", "https://api.tiingo.com", KeyProblem::NotAKey},
        {longKey.c_str(), "https://api.tiingo.com", KeyProblem::NotAKey},
        {"abc", "HTTPS://API.TIINGO.COM", KeyProblem::None},
        {"abc", "http://api.tiingo.com", KeyProblem::NotPrivate},
        {"abc", "http://127.0.0.1:8642", KeyProblem::None},
        {"abc", "http://localhost", KeyProblem::None},
        {"abc", "http://[::1]:8642", KeyProblem::None},
        {"abc", "http://127.0.0.1.example.com", KeyProblem::NotPrivate},
        {"abc", "http://localhost.example.com:8642", KeyProblem::NotPrivate},
        {"abc", "http://localhost:80@example.com", KeyProblem::NotPrivate},
        {"abc", "http://127.0.0.1:x", KeyProblem::NotPrivate},
        {"abc", "ftp://127.0.0.1", KeyProblem::NotPrivate},
        {"abc", "", KeyProblem::NotPrivate},
    };
    const SourceRow& tiingo = *sourceAt(rowNamed("Tiingo"));
    for (const Case& c : cases) {
        // Built anew for each case, so no key or address is left over from the one before.
        ServiceAddresses addresses = defaultServiceAddresses();
        addresses.set("Tiingo", c.address);
        addresses.setSetting("TiingoKey", c.key);
        EXPECT_EQ(keyProblem(tiingo, addresses), c.problem) << c.key << " " << c.address;
    }
    // keyProblem accepts this key in spite of the blanks around it, so keyOf has to strip them
    // too, or they would be sent along with the key.
    EXPECT_EQ(keyOf(TiingoSource::Key,
                    [] {
                        ServiceAddresses a;
                        a.setSetting("TiingoKey", " abc123\r\n");
                        return a;
                    }()),
              "abc123");
}

TEST(KeyedSources, RequestsAndTheirSymbols)
{
    const TiingoSource tiingo(keyed());
    const EodhdSource eodhd(keyed());
    struct Case {
        const char* entry;
        const char* inUrl;
        const char* inFileName;
    };
    // In the address the symbol is trimmed, upper-cased and percent-encoded, so "a:b" becomes
    // "A%3AB". The file's symbol is trimmed but keeps the case as typed, and of the special
    // characters here only the colon is replaced; the slash and the question mark are still there
    // at this stage.
    const Case cases[] = {
        {" brk-b ", "BRK-B", "brk-b"}, {"bhp.au", "BHP.AU", "bhp.au"}, // the exchange stays in the file's name
        {"a:b", "A%3AB", "a-b"},       {"a/b?c=d&e", "A%2FB%3FC%3DD%26E", "a/b?c=d&e"},
        {"^GSPC", "%5EGSPC", "^GSPC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyedSource::urlSymbol(c.entry), c.inUrl) << c.entry;
        // One source is asked with a name part and the other without, and both must agree: unlike
        // for Google, the flag makes no difference to these symbols.
        EXPECT_EQ(tiingo.fileSymbol(c.entry, true), c.inFileName) << c.entry;
        EXPECT_EQ(eodhd.fileSymbol(c.entry, false), c.inFileName) << c.entry;
    }
    const DateRange range{{2025, 11, 15}, {2026, 12, 5}};
    // Tiingo's key goes in a field, never in the address; EODHD's only in the address.
    EXPECT_EQ(tiingo.historyUrl("AAPL", range),
              site +
                  "/tiingo/daily/AAPL/prices?startDate=2025-11-15&endDate=2026-12-05&format=json&resampleFreq=daily");
    // The key is percent-encoded in the query, as a bare plus there is commonly read as a blank:
    // "k3y+Secret/42" becomes "k3y%2BSecret%2F42".
    EXPECT_EQ(eodhd.historyUrl("BHP.AU", range),
              site + "/api/eod/BHP.AU?from=2025-11-15&to=2026-12-05&period=d&fmt=json&api_token=k3y%2BSecret%2F42");
}

TEST(KeyedSources, PacingFromTheirSettings)
{
    struct Case {
        const char* perHour;
        const char* pause;
        int tiingoPerHour;
        int eodhdPerHour;
        milliseconds busyPause;
    };
    // Zero is a valid value and switches the limit or the pause off, so it must not be mistaken
    // for a missing setting. Text that is not a whole number, such as "12.5" or "x", falls back to
    // the default just like a number out of range.
    const Case cases[] = {
        {nullptr, nullptr, 50, 1000, 4000ms},  // a free Tiingo key's hourly allowance
        {"10000", "250", 10000, 10000, 250ms}, // a paid one's
        {"0", "0", 0, 0, 0ms},                 // no hourly limit, a 429 taken as it comes
        {"-1", "60001", 50, 1000, 4000ms},     // out of range: the defaults
        {"12.5", "x", 50, 1000, 4000ms},
        {"1000001", "", 50, 1000, 4000ms},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<const char*, const char*>> settings;
        // A null perHour stands for a case without settings: the list stays empty and the sources
        // show their defaults. The null pause of that row is then not used.
        if (c.perHour)
            settings = {{"TiingoRequestsPerHour", c.perHour},
                        {"EodhdRequestsPerHour", c.perHour},
                        {"TiingoBusyPause", c.pause},
                        {"EodhdBusyPause", c.pause}};
        const RequestPacing tiingo = TiingoSource(keyed(settings)).pacing();
        const RequestPacing eodhd = EodhdSource(keyed(settings)).pacing();
        EXPECT_EQ(tiingo.perHour, c.tiingoPerHour) << (c.perHour ? c.perHour : "defaults");
        EXPECT_EQ(eodhd.perHour, c.eodhdPerHour) << (c.perHour ? c.perHour : "defaults");
        // Both sources share the same default pause of four seconds, so one column serves for the
        // two of them.
        EXPECT_EQ(tiingo.busyPause, c.busyPause);
        EXPECT_EQ(eodhd.busyPause, c.busyPause);
        // No fixed gap between requests: the hourly count alone does the spacing.
        EXPECT_EQ(tiingo.minInterval, 0ms);
    }
}

TEST(KeyedSources, NoMessageCarriesTheKey)
{
    // The text holds the key twice, once encoded as in an EODHD address and once plain, and both
    // must be replaced. Replacing only the plain form would leave the address readable.
    EXPECT_EQ(withoutKey("GET /api/eod/X?api_token=k3y%2BSecret%2F42 and k3y+Secret/42", secret),
              "GET /api/eod/X?api_token=*** and ***");
    EXPECT_EQ(withoutKey("Read timed out.", secret), "Read timed out.");
    // Without a key the text must come back unchanged. A plain search and replace would find an
    // empty text at every position.
    EXPECT_EQ(withoutKey("nothing to hide", ""), "nothing to hide");
}

TEST_F(KeyedFetch, TiingoSendsItsKeyInTheAuthorizationFieldOnly)
{
    ListRunHost host({"aapl", "BRK-B"});
    // Two entries must still give just two requests, so the setting adds no lookup for this
    // source.
    settings.addName = true; // no name is asked for
    fetch(TiingoSource(keyed()), host);
    ASSERT_EQ(record->sent.size(), 2u);
    EXPECT_EQ(record->sent[0].kind, "file");
    EXPECT_EQ(record->sent[0].url, site + "/tiingo/daily/AAPL/prices?startDate=2025-11-15&endDate=2026-12-15"
                                          "&format=json&resampleFreq=daily");
    for (const auto& sent : record->sent) {
        EXPECT_EQ(sent.fields.accept, "application/json");
        EXPECT_EQ(sent.fields.userAgent, "Pelmora");
        EXPECT_TRUE(sent.fields.referer.empty());
        EXPECT_EQ(sent.fields.extraHeaders,
                  (std::vector<std::pair<std::string, std::string>>{{"Authorization", "Token " + secret}}));
        // Searching for "Secret" rather than the whole key also catches the percent-encoded form.
        EXPECT_EQ(sent.url.find("Secret"), std::string::npos);
    }
    ASSERT_EQ(record->clients.size(), 1u);
    // A client that does not follow redirects does not carry the Authorization field on to
    // whatever address an answer names.
    EXPECT_FALSE(record->clients[0].followRedirects);
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Grayed, EntryState::Grayed}));
    EXPECT_TRUE(exists("aapl.csv"));
    EXPECT_TRUE(exists("BRK-B.csv"));
}

TEST_F(KeyedFetch, EodhdSendsItsKeyInTheAddressOnly)
{
    ListRunHost host({"BHP.AU"});
    fetch(EodhdSource(keyed()), host);
    ASSERT_EQ(record->sent.size(), 1u);
    EXPECT_EQ(record->sent[0].url,
              site + "/api/eod/BHP.AU?from=2025-11-15&to=2026-12-15&period=d&fmt=json&api_token=k3y%2BSecret%2F42");
    // The key is already in the address, so an Authorization field here would send it a second
    // time.
    EXPECT_TRUE(record->sent[0].fields.extraHeaders.empty());
    EXPECT_EQ(record->sent[0].fields.accept, "application/json");
}

TEST_F(KeyedFetch, ARefusedKeyEndsTheRunAtOnceWithItsReason)
{
    using A = ScriptedClient::Answer;
    struct Case {
        const char* name;
        A answer;
        bool tiingo;
        const char* reason;
    };
    // Each reason is compared in full, with the status line, the place to correct the key and the
    // count of what is left. That count is 3: the refused BAD, MSFT and AAPL. IBM is already
    // loaded and DONE was ticked off beforehand.
    const Case cases[] = {
        {"Tiingo 401", A::Unauthorized, true,
         "Tiingo refused the key (HTTP/1.1 401 Unauthorized): every further request would be refused too. Check "
         "the key: \"TiingoKey\" in the group [Services] of the settings, or PELMORA_TIINGO_KEY. 3 tickers remain."},
        {"Tiingo 403", A::Forbidden, true,
         "Tiingo refused the key (HTTP/1.1 403 Forbidden): every further request would be refused too. Check the "
         "key: \"TiingoKey\" in the group [Services] of the settings, or PELMORA_TIINGO_KEY. 3 tickers remain."},
        {"EODHD 401", A::Unauthorized, false,
         "EODHD refused the key (HTTP/1.1 401 Unauthorized): every further request would be refused too. Check "
         "the key: \"EodhdKey\" in the group [Services] of the settings, or PELMORA_EODHD_KEY. 3 tickers remain."},
        {"EODHD's day used up", A::PaymentRequired, false,
         "EODHD allows the key no more requests (HTTP/1.1 402 Payment Required): its daily quota is used up (a free "
         "key may ask 20 times a day); it renews at midnight GMT. 3 tickers remain."},
    };
    for (const Case& c : cases) {
        // Only BAD gets the special answer; the other tickers get the script's ordinary history,
        // so IBM before it succeeds.
        script->answers = {{"BAD", c.answer}};
        // The record lives as long as the test, so it is emptied for each case; otherwise the
        // count of two requests below would add up over the cases.
        record->sent.clear();
        ListRunHost host({"IBM", "BAD", "MSFT", "DONE", "AAPL"});
        // An entry already Checked is passed over by the loop: it is neither asked for nor counted
        // as remaining, and it keeps its state.
        host.states[3] = EntryState::Checked;
        if (c.tiingo)
            fetch(TiingoSource(keyed()), host);
        else
            fetch(EodhdSource(keyed()), host);
        EXPECT_EQ(host.stops, std::vector<std::string>{c.reason}) << c.name;
        EXPECT_TRUE(host.questions.empty()) << c.name;
        // Nothing after the refused request was asked.
        EXPECT_EQ(record->sent.size(), 2u) << c.name;
        // The refused ticker stays Unchecked like those after it, so a later run takes up all
        // three again, while IBM's Grayed state is kept.
        EXPECT_EQ(host.states,
                  (std::vector<EntryState>{EntryState::Grayed, EntryState::Unchecked, EntryState::Unchecked,
                                           EntryState::Checked, EntryState::Unchecked}))
            << c.name;
        EXPECT_FALSE(exists("BAD.csv")) << c.name;
        // The download made before the refusal still counts: ending the run early must not discard
        // IBM's record.
        EXPECT_TRUE(convert.recorded[0]) << c.name;
        EXPECT_EQ(everythingSaid(host).find("Secret"), std::string::npos) << c.name;
    }
}

TEST_F(KeyedFetch, ToldToWaitOnAndOnItStopsForTheQuota)
{
    // Five tries of BUSY within the waits, then the service is taken at its word.
    script->answers = {{"BUSY", ScriptedClient::Answer::TooMany}};
    ListRunHost host({"IBM", "BUSY", "MSFT"});
    // The pause is cut to one millisecond because the loop really waits between its tries; the
    // default would add seconds for each of them.
    fetch(TiingoSource(keyed({{"TiingoBusyPause", "1"}})), host);
    // IBM takes one request and BUSY five. A 429 is thus tried again, unlike a 401, 402 or 403,
    // which ends the run at its first answer.
    EXPECT_EQ(record->sent.size(), 1u + 5u);
    EXPECT_EQ(host.stops,
              std::vector<std::string>{"Tiingo allows the key no more requests (HTTP/1.1 429 Too Many Requests): its "
                                       "hourly or daily allowance is used up (a free key may ask 50 times an hour and "
                                       "1,000 times a day). 2 tickers remain."});
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Grayed, EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_FALSE(exists("BUSY.csv"));
}

TEST_F(KeyedFetch, AnUnknownTickerFailsAloneAndOtherStatusesAsForAnySource)
{
    // GONE answers as a ticker the service does not know, BROKE as a failing server. Neither says
    // anything about the key, so neither may end the run.
    script->answers = {{"GONE", ScriptedClient::Answer::NotFound}, {"BROKE", ScriptedClient::Answer::ServerError}};
    ListRunHost host({"GONE", "BROKE", "IBM"});
    fetch(TiingoSource(keyed()), host);
    EXPECT_TRUE(host.stops.empty());
    // IBM comes last on purpose: its Grayed state shows that the loop went on past both failures.
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Unchecked, EntryState::Unchecked, EntryState::Grayed}));
    EXPECT_FALSE(exists("GONE.csv"));
    EXPECT_FALSE(convert.recorded[0]);
    EXPECT_FALSE(convert.recorded[1]); // as for any other status: no download kept
    EXPECT_FALSE(exists("BROKE.csv"));
}

TEST_F(KeyedFetch, WithoutAUsableKeyNothingIsAsked)
{
    struct Case {
        const char* key;
        const char* address;
        const char* reason;
    };
    const Case cases[] = {
        {"", "http://127.0.0.1:8642",
         "Tiingo needs a key: \"TiingoKey\" in the group [Services] of the settings, or PELMORA_TIINGO_KEY. 2 tickers "
         "remain."},
        {"a b", "http://127.0.0.1:8642",
         "The Tiingo key holds blanks or characters no key has: \"TiingoKey\" in the group [Services] of the "
         "settings, or PELMORA_TIINGO_KEY. 2 tickers remain."},
        {"abc", "http://api.tiingo.com",
         "Tiingo's address is not https: the key is sent over https only. 2 tickers remain."},
    };
    for (const Case& c : cases) {
        // The case's key is applied after the helper's own and replaces it.
        ServiceAddresses addresses = keyed({{"TiingoKey", c.key}});
        // Set after the helper has put every address on loopback, so the last case really has a
        // plain http address on another host.
        addresses.set("Tiingo", c.address);
        ListRunHost host({"IBM", "MSFT"});
        fetch(TiingoSource(addresses), host);
        // The key is judged before the first request, so not even one goes out, and both tickers
        // are counted as remaining.
        EXPECT_TRUE(record->sent.empty()) << c.key;
        EXPECT_EQ(host.stops, std::vector<std::string>{c.reason});
    }
}

namespace {
// A client whose transport fails with a text that names the address it was given.
class TellingClient : public HttpClient {
public:
    std::string getText(const std::string& url) override { throw TransportError("Could not reach " + url); }
    void getToFile(const std::string& url, std::FILE*) override
    {
        // The ticker is part of the address, so the entry named STATUS selects a failure with an
        // HTTP status, and other entries one of the transport. Both texts carry the full address,
        // key included.
        if (url.find("STATUS") != std::string::npos)
            throw HttpStatusError("HTTP/1.1 418 " + url);
        throw TransportError("Could not reach " + url);
    }
    // Ends in getText's exception, so no form is sent and the file is left alone.
    void postForm(const std::string& url, const FormFields&, std::FILE*) override { getText(url); }
    HttpAnswer getAnswer(const std::string& url) override { throw TransportError("Could not reach " + url); }
    HttpAnswer postAnswer(const std::string& url, const FormFields&) override { return getAnswer(url); }
    void disconnect() override {}
};
} // namespace

TEST_F(KeyedFetch, AFailureThatNamesTheAddressNamesItWithoutTheKey)
{
    struct ReportingHost : ListRunHost {
        using ListRunHost::ListRunHost;
        // Keeps the reason given for each failed request, so that the test can compare these texts
        // as well as the questions.
        void fetchFailed(int, const std::string& reason) override { failures.push_back(reason); }
        std::vector<std::string> failures;
    } host({"IBM", "STATUS"});
    // Calls the loop directly instead of through the fixture's fetch, in order to hand it a
    // factory that makes the failing client.
    fetchLoop(
        EodhdSource(keyed()), host, [](const ClientSettings&) { return std::make_unique<TellingClient>(); }, settings,
        update, convert);
    // The expected address with "***" where the key stood. The "%1" is a placeholder for the
    // ticker, which the lambda below cuts out, two characters long, and replaces.
    const std::string address = site + "/api/eod/%1?from=2025-11-15&to=2026-12-15&period=d&fmt=json&api_token=***";
    auto at = [&](const char* ticker) {
        return address.substr(0, address.find("%1")) + ticker + address.substr(address.find("%1") + 2);
    };
    // Two requests fail but only one question is asked: the transport failure of IBM puts one, the
    // HTTP status of the other entry does not. The assertion also guards the index below.
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Could not reach " + at("IBM"));
    // Both kinds of failure must pass through the removal of the key; a path that skipped it would
    // show the encoded key here.
    EXPECT_EQ(host.failures,
              (std::vector<std::string>{"Could not reach " + at("IBM"), "HTTP/1.1 418 " + at("STATUS")}));
    EXPECT_EQ(everythingSaid(host).find("Secret"), std::string::npos);
    EXPECT_EQ(host.states[1], EntryState::Unchecked);
}
