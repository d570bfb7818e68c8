#include "OtcSource.h"

#include "FetchLoop.h"
#include "RunHost.h"
#include "TextHelpers.h"

namespace pelmora {

const std::vector<Endpoint> OtcSource::Endpoints = {
    {"OtcMarkets", "http://www.otcmarkets.com"},
};

std::string OtcSource::urlSymbol(const std::string& entry)
{
    return upperAscii(trimControls(entry));
}

DateRange OtcSource::dateRange(const FetchSettings& settings) const
{
    return {settings.pickerDate, settings.today};
}

std::string OtcSource::fileSymbol(const std::string& entry, bool withName) const
{
    const std::string symbol(trimControls(entry));
    if (withName)
        return symbol;
    return replaceFirst(replaceFirst(symbol, ":.", "-"), ":", "-");
}

void OtcSource::beforeLookup(RunHost& host) const
{
    // The run's stop (ESC) is looked at once more for each entry fetched; noticed here,
    // it asks whether to go on with the rest instead of stopping outright.
    host.processMessages();
    if (host.stopRequested())
        throw QuitTransfer();
}

std::string OtcSource::lookupUrl(const std::string& symbol) const
{
    return m_addresses.of("OtcMarkets") + "/solr/core3/select/?q=" + symbol;
}

std::string OtcSource::historyUrl() const
{
    return m_addresses.of("OtcMarkets") + "/edgar/ajax/GetTradeStatsExcel.xls";
}

std::string OtcSource::midnightMilliseconds(const CivilDate& date)
{
    static const std::int64_t unixEpoch = dayNumber({1970, 1, 1});
    return std::to_string((dayNumber(date) - unixEpoch) * std::int64_t(86400000));
}

FormFields OtcSource::historyForm(const std::string& symbol, const DateRange& range)
{
    return {{"symbol", symbol},
            {"startDate", midnightMilliseconds(range.start)},
            {"endDate", midnightMilliseconds(range.end)},
            {"pageSize", "10"},
            {"sortOn", "date"},
            {"sortDir", "DESC"}};
}

std::string OtcSource::matchFragment(const std::string& entry)
{
    return "[{\"symLen\":" + std::to_string(trimControls(entry).size()) + ",\"symbol\":\"" + urlSymbol(entry) + "\",";
}

std::string OtcSource::cutName(const std::string& answer, const std::string& entry)
{
    if (findIgnoringCase(answer, matchFragment(entry)) == std::string::npos)
        return {};
    // From the start of the answer, not from the fragment: when several securities are
    // listed, the first one's name is taken.
    return textBetween(answer, "\",\"companyname\":\"", "\",\"companynameEdgyTight\":");
}

std::string OtcSource::cleanName(const std::string& name)
{
    return cleanCompanyName(name, jsonNameSteps());
}

std::string OtcSource::lookupName(HttpClient& client, const std::string& entry) const
{
    RequestFields& f = client.fields;
    f.extraHeaders.clear();
    f.userAgent = BrowserUserAgent;
    f.contentType = "text/html";
    f.accept = "text/html";
    f.referer = m_addresses.of("OtcMarkets") + "/home";
    f.acceptLanguage = "en-us,en;q=0.5";
    f.acceptEncoding.clear();
    f.connection = "keepalive";
    return cleanName(cutName(client.getText(lookupUrl(urlSymbol(entry))), entry));
}

void OtcSource::requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                               std::FILE* file) const
{
    const std::string symbol = urlSymbol(entry);
    RequestFields& f = client.fields;
    f.contentType = "text/html"; // the post sends its form type instead
    f.userAgent = BrowserUserAgent;
    f.accept = "*/*";
    f.referer = m_addresses.of("OtcMarkets") + "/stock/" + symbol + "/chart";
    f.connection = "keepalive";
    // The form lives only for this post, while the entry's download file is open.
    client.postForm(historyUrl(), historyForm(symbol, range), file);
}

} // namespace pelmora
