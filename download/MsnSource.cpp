/*
 * Asks MSN for a ticker's company name and for its history, each with one GET dressed in
 * browser-like fields. For the name, lookupName builds the address, cutName finds the name by
 * plain text search in the answer, and cleanName tidies it. requestHistory sends the download
 * address with a chart page as referer, both built from the same symbol and months. The two share
 * the client's fields, which keep their values between requests.
 */
#include "MsnSource.h"

#include "TextHelpers.h"

namespace pelmora {

// The first text of each pair is what the methods below hand to m_addresses.of, so both have to
// change together. The addresses end without a slash because the paths added to them begin with
// one.
const std::vector<Endpoint> MsnSource::Endpoints = {
    {"MsnAutosuggest", "http://autosuggest.money.msn.com"},
    {"MsnMoney", "http://money.msn.com"},
    {"MsnChartData", "http://data.moneycentral.msn.com"},
    {"MsnChartPage", "http://investor.msn.com"},
};

std::string MsnSource::urlSymbol(const std::string& entry)
{
    // Case stays as typed; cutName copes with that by searching without regard to case.
    return std::string(trimControls(entry));
}

std::string MsnSource::fileSymbol(const std::string& entry, bool /*withName*/) const
{
    // "US:BRK/B" becomes "US-BRK B"; a slash left in would read as a folder in a path.
    return replaceFirst(replaceFirst(trimControls(entry), ":", "-"), "/", " ");
}

std::string MsnSource::lookupUrl(const std::string& symbol) const
{
    return m_addresses.of("MsnAutosuggest") + "/autosuggest?pattern=" + symbol + "&callback=jsonp1371708008695";
}

namespace {

// The months and years of the range, months from 1; the days are not sent.
std::string monthsOf(const DateRange& range)
{
    auto n = [](int value) { return std::to_string(value); };
    // March 2020 to November 2021 gives "&C5=3&C6=2020&C7=11&C8=2021", without leading zeros.
    return "&C5=" + n(range.start.month) + "&C6=" + n(range.start.year) + "&C7=" + n(range.end.month) +
           "&C8=" + n(range.end.year);
}

} // namespace

std::string MsnSource::historyUrl(const std::string& symbol, const DateRange& range) const
{
    return m_addresses.of("MsnChartData") + "/scripts/chrtsrv.dll?Symbol=" + symbol +
           "&FileDownload=1&C1=2&C2=" + monthsOf(range) + "&C9=0&CE=0&CF=0&D3=0&D4=1&D5=1";
}

std::string MsnSource::historyReferer(const std::string& symbol, const DateRange& range) const
{
    return m_addresses.of("MsnChartPage") + "/investor/charts/chartdl.asp?Symbol=" + symbol + "&PT=7&CP=2" +
           monthsOf(range) + "&C9=0&CE=0&CompSyms=&D4=1&D5=1&D7=&D6=&D3=0&ShowTablBt=Show+Table";
}

std::string MsnSource::cutName(const std::string& answer, const std::string& symbol)
{
    // Both marks have to be there, or the name is empty. The quote right after the symbol keeps
    // "MSF" from matching an answer that lists "MSFT".
    if (findIgnoringCase(answer, "{\"status\":200,") == std::string::npos ||
        findIgnoringCase(answer, "{\"Ticker\":\"" + symbol + "\",\"Item\"") == std::string::npos)
        return {};
    // The first name of the whole answer, which is not always the symbol's own when the
    // service lists several tickers.
    return textBetween(answer, "\",\"Name\":\"", "\",\"LocalLongName\"");
}

std::string MsnSource::cleanName(const std::string& name)
{
    // The escaped ampersand and apostrophe go before the other backslashes become "-".
    return cleanCompanyName(name, {{",", "", true, false},
                                   {"\\u0026", "&", true, false},
                                   {"\\u0027", "", true, false},
                                   {"\\", "-", true, false},
                                   {"/", "-", true, false},
                                   {"&amp;", "&", true, false}});
}

std::string MsnSource::lookupName(HttpClient& client, const std::string& entry) const
{
    RequestFields& f = client.fields;
    // Without the clearing, each lookup on the same client would add another DNT header.
    f.extraHeaders.clear();
    f.extraHeaders.emplace_back("DNT", "1");
    f.referer = m_addresses.of("MsnMoney") + "/";
    f.userAgent = BrowserUserAgent;
    f.accept = "*/*";
    f.acceptLanguage = "en-us,en;q=0.5";
    f.connection = "keep-alive";
    f.contentType = "text/html";
    f.acceptEncoding.clear();
    const std::string symbol = urlSymbol(entry);
    return cleanName(cutName(client.getText(lookupUrl(symbol)), symbol));
}

void MsnSource::requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                               std::FILE* file) const
{
    const std::string symbol = urlSymbol(entry);
    // accept, acceptEncoding, connection and extraHeaders are not set here, so whatever an earlier
    // lookupName put into this client still holds.
    RequestFields& f = client.fields;
    f.referer = historyReferer(symbol, range);
    f.contentType = "text/html";
    f.userAgent = BrowserUserAgent;
    f.acceptLanguage = "en-us,en;q=0.5";
    client.getToFile(historyUrl(symbol, range), file);
}

} // namespace pelmora
