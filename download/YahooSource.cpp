/*
 * Fetches a company name and a daily price table from Yahoo with plain GET requests. Both
 * lookupName() and requestHistory() turn the entry into a symbol with urlSymbol(), fill in
 * client.fields and then send the address built for it. A lookup answer is searched as text, not
 * parsed as JSON; the history goes straight into the caller's file.
 */
#include "YahooSource.h"

#include "TextHelpers.h"

namespace pelmora {

std::string YahooSource::urlSymbol(const std::string& entry)
{
    return upperAscii(trimControls(entry));
}

const std::vector<Endpoint> YahooSource::Endpoints = {
    {"YahooLookup", "http://d.yimg.com"},
    {"YahooFinance", "http://finance.yahoo.com"},
    {"YahooHistory", "http://ichart.finance.yahoo.com"},
};

// The first ':' becomes '-' before the text is cut at the '.', so "LON:ABC.L" gives "LON-ABC".
std::string YahooSource::fileSymbol(const std::string& entry, bool /*withName*/) const
{
    return textBefore(replaceFirst(trimControls(entry), ":", "-"), ".");
}

std::string YahooSource::lookupUrl(const std::string& symbol) const
{
    return m_addresses.of("YahooLookup") + "/aq/autoc?query=" + symbol +
           "&region=US&lang=en-US&callback=YAHOO.util.ScriptNodeDataSource.callbacks";
}

// Months are sent counted from zero: an end of 5 March 2010 becomes d=2, e=5, f=2010. The letters
// d, e, f carry the end of the range and a, b, c its start.
std::string YahooSource::historyUrl(const std::string& symbol, const DateRange& range) const
{
    auto n = [](int value) { return std::to_string(value); };
    return m_addresses.of("YahooHistory") + "/table.csv?s=" + symbol + "&d=" + n(range.end.month - 1) +
           "&e=" + n(range.end.day) + "&f=" + n(range.end.year) + "&g=d&a=" + n(range.start.month - 1) +
           "&b=" + n(range.start.day) + "&c=" + n(range.start.year) + "&ignore=.csv";
}

// The symbol must be spelled as in the answer, so lookupName() passes the same upper-case one it
// asked with. The blank after "name": is part of the match.
std::string YahooSource::cutName(const std::string& answer, const std::string& symbol)
{
    const std::string fragment = "{\"symbol\":\"" + symbol + "\",\"name\": \"";
    // The case-blind test decides whether there is a name; it is cut at the exact-case
    // fragment, so a fragment found only in another letter case gives none.
    if (findIgnoringCase(answer, fragment) == std::string::npos)
        return {};
    return textBetween(answer, fragment, "\",\"exch\":");
}

std::string YahooSource::cleanName(const std::string& name)
{
    return cleanCompanyName(name, {{",", "", true, true},
                                   {".", "", true, true},
                                   {"\\", "-", true, true},
                                   {"/", "-", true, true},
                                   {"=", "-", true, true},
                                   {"&amp;", "&", true, true}});
}

std::string YahooSource::lookupName(HttpClient& client, const std::string& entry) const
{
    RequestFields& f = client.fields;
    // A reference, so the fields stay set on the client after the call. Clearing the extra headers
    // first keeps DNT from piling up over repeated lookups.
    f.extraHeaders.clear();
    f.extraHeaders.emplace_back("DNT", "1");
    f.userAgent = BrowserUserAgent;
    f.contentType = "text/html";
    f.accept = "text/html";
    f.referer = m_addresses.of("YahooFinance");
    f.acceptLanguage = "en-us,en;q=0.5";
    f.connection = "keepalive";
    f.acceptEncoding.clear();
    const std::string symbol = urlSymbol(entry);
    return cleanName(cutName(client.getText(lookupUrl(symbol)), symbol));
}

void YahooSource::requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                                 std::FILE* file) const
{
    const std::string symbol = urlSymbol(entry);
    // Only the referer, content type and user agent are set; the other fields stay as an earlier
    // request on this client left them.
    RequestFields& f = client.fields;
    f.referer = m_addresses.of("YahooFinance") + "/q/hp?s=" + symbol + "+Historical+Prices";
    f.contentType = "text/html";
    f.userAgent = BrowserUserAgent;
    client.getToFile(historyUrl(symbol, range), file);
}

} // namespace pelmora
