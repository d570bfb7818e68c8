#include "YahooSource.h"

#include "TextHelpers.h"

namespace pelmora {

std::string YahooSource::urlSymbol(const std::string& entry)
{
    return upperAscii(trimControls(entry));
}

std::string YahooSource::fileSymbol(const std::string& entry) const
{
    return TextBefore(replaceFirst(trimControls(entry), ":", "-"), ".");
}

std::string YahooSource::lookupUrl(const std::string& symbol) const
{
    return m_addresses.yahooLookup + "/aq/autoc?query=" + symbol +
           "&region=US&lang=en-US&callback=YAHOO.util.ScriptNodeDataSource.callbacks";
}

std::string YahooSource::historyUrl(const std::string& symbol, const DateRange& range) const
{
    auto n = [](int value) { return std::to_string(value); };
    return m_addresses.yahooHistory + "/table.csv?s=" + symbol + "&d=" + n(range.end.month - 1) +
           "&e=" + n(range.end.day) + "&f=" + n(range.end.year) + "&g=d&a=" +
           n(range.start.month - 1) + "&b=" + n(range.start.day) + "&c=" + n(range.start.year) +
           "&ignore=.csv";
}

std::string YahooSource::cutName(const std::string& answer, const std::string& symbol)
{
    const std::string fragment = "{\"symbol\":\"" + symbol + "\",\"name\": \"";
    if (findIgnoringCase(answer, fragment) == std::string::npos)
        return {};
    const std::size_t at = answer.find(fragment);
    if (at == std::string::npos)
        return {}; // only in another letter case
    return TextBefore(std::string_view(answer).substr(at + fragment.size()), "\",\"exch\":");
}

std::string YahooSource::cleanName(const std::string& name)
{
    std::string s = name;
    for (const auto& [what, with] : {std::pair{",", ""}, {".", ""}, {"\\", "-"}, {"/", "-"},
                                      {"=", "-"}, {"&amp;", "&"}})
        s = replaceIgnoringCase(s, what, with, true);
    for (const auto& [what, with] :
         {std::pair{"Corporation", "Corp"}, {"Incorporated", "Inc"}, {"Limited", "Ltd"}})
        s = replaceIgnoringCase(s, what, with, false);
    return s;
}

std::string YahooSource::lookupName(HttpClient& client, const std::string& entry) const
{
    RequestFields& f = client.fields;
    f.extraHeaders.clear();
    f.extraHeaders.emplace_back("DNT", "1");
    f.userAgent = UserAgent;
    f.contentType = "text/html";
    f.accept = "text/html";
    f.referer = m_addresses.yahooFinance;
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
    RequestFields& f = client.fields;
    f.referer = m_addresses.yahooFinance + "/q/hp?s=" + symbol + "+Historical+Prices";
    f.contentType = "text/html";
    f.userAgent = UserAgent;
    client.getToFile(historyUrl(symbol, range), file);
}

} // namespace pelmora
