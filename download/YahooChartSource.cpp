#include "YahooChartSource.h"

#include "BrowserFields.h"
#include "PercentEncoding.h"
#include "TextHelpers.h"
#include "YahooSource.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace pelmora {

const std::vector<Endpoint> YahooChartSource::Endpoints = {
    {"YahooChart", "https://query1.finance.yahoo.com"},
    {"YahooChart2", "https://query2.finance.yahoo.com"}, // when the first fails
    {"YahooChartPage", "https://finance.yahoo.com"},     // the page the requests come from
    {"YahooChartCookie", "https://fc.yahoo.com"},        // where the session's cookie is set
    {"YahooChartConsent", "https://consent.yahoo.com"},  // the only host whose consent form is answered
};

const std::vector<ServiceSetting> YahooChartSource::Settings = {
    {"YahooChartUserAgent", CurrentBrowserUserAgent},
    {"YahooChartRequestInterval", "500"}, // milliseconds from one request to the next
    {"YahooChartBusyPause", "4000"},      // milliseconds, the first wait after a 429
};

YahooChartSource::YahooChartSource(ServiceAddresses addresses)
    : m_addresses(std::move(addresses)),
      m_session(std::make_shared<YahooSession>(YahooSession::Addresses{m_addresses.of("YahooChartCookie"),
                                                                       m_addresses.of("YahooChartConsent"),
                                                                       m_addresses.of("YahooChartPage")},
                                               m_addresses.setting("YahooChartUserAgent")))
{}

std::chrono::milliseconds YahooChartSource::millisecondsSetting(const char* key, const char* fallback) const
{
    // A whole number of milliseconds up to a minute; anything else keeps the default.
    auto read = [](const std::string& text) -> std::optional<long> {
        long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > MaxPause)
            return std::nullopt;
        return value;
    };
    return std::chrono::milliseconds(read(m_addresses.setting(key)).value_or(*read(fallback)));
}

RequestPacing YahooChartSource::pacing() const
{
    return {millisecondsSetting("YahooChartRequestInterval", "500"),
            millisecondsSetting("YahooChartBusyPause", "4000")};
}

std::string YahooChartSource::urlSymbol(const std::string& entry)
{
    return upperAscii(trimControls(entry));
}

std::string YahooChartSource::fileSymbol(const std::string& entry, bool /*withName*/) const
{
    // The exchange suffix stays: BP.L and BP are different securities.
    return replaceFirst(trimControls(entry), ":", "-");
}

std::int64_t YahooChartSource::unixSeconds(const CivilDate& date)
{
    static const std::int64_t unixEpoch = dayNumber({1970, 1, 1});
    return (dayNumber(date) - unixEpoch) * 86400;
}

std::string YahooChartSource::namePath(const std::string& symbol)
{
    return "/v8/finance/chart/" + percentEncoded(symbol) + "?range=1d&interval=1d&includePrePost=false";
}

std::string YahooChartSource::historyPath(const std::string& symbol, const DateRange& range)
{
    // Up to the start of the day after the last one wanted.
    const CivilDate after = dateOfDayNumber(dayNumber(range.end) + 1);
    return "/v8/finance/chart/" + percentEncoded(symbol) + "?period1=" + std::to_string(unixSeconds(range.start)) +
           "&period2=" + std::to_string(unixSeconds(after)) + "&interval=1d&events=div%7Csplit&includePrePost=false";
}

std::string YahooChartSource::nameUrl(const std::string& symbol) const
{
    return m_addresses.of("YahooChart") + namePath(symbol);
}

std::string YahooChartSource::historyUrl(const std::string& symbol, const DateRange& range) const
{
    return m_addresses.of("YahooChart") + historyPath(symbol, range);
}

std::string YahooChartSource::cutName(const std::string& answer)
{
    const nlohmann::json root = nlohmann::json::parse(answer, nullptr, false);
    const nlohmann::json::json_pointer metaAt("/chart/result/0/meta");
    if (root.is_discarded() || !root.contains(metaAt))
        return {};
    const nlohmann::json& meta = root.at(metaAt);
    for (const char* key : {"longName", "shortName"}) {
        if (!meta.is_object())
            break;
        const auto name = meta.find(key);
        if (name != meta.end() && name->is_string() && !name->get<std::string>().empty())
            return name->get<std::string>();
    }
    return {};
}

void YahooChartSource::setFields(HttpClient& client) const
{
    // As the service's own page asks it, from a browser.
    std::string page = m_addresses.of("YahooChartPage");
    client.fields = browserFields(BrowserRequest::Fetch, m_addresses.setting("YahooChartUserAgent"),
                                  page.substr(0, page.find('/', page.find("://") + 3)));
}

void YahooChartSource::ask(HttpClient& client, const std::string& pathAndQuery,
                           const std::function<void(const std::string&)>& send,
                           const std::function<long()>& written) const
{
    std::vector<std::string> hosts = {m_addresses.of("YahooChart")};
    if (const std::string second = m_addresses.of("YahooChart2"); !second.empty() && second != hosts.front())
        hosts.push_back(second);
    const auto noteStep = [this](const std::string& step, const std::string& what) { note(step, what); };
    std::size_t host = 0;
    bool renewed = false;
    for (;;) {
        const std::string crumb = m_session->crumb();
        const std::string url = hosts[host] + pathAndQuery + (crumb.empty() ? "" : "&crumb=" + percentEncoded(crumb));
        const long before = written();
        const bool another = host + 1 < hosts.size();
        try {
            setFields(client);
            send(url);
            return;
        } catch (const HttpStatusError& error) {
            const int code = error.statusCode();
            if ((code == 401 || code == 403 || code == 429) && !renewed) {
                note("Session", hosts[host] + " refused the request (" + std::string(error.what()) +
                                    (error.excerpt().empty() ? "" : ": " + error.excerpt()) +
                                    "); Pelmora gets a cookie and a crumb and asks again.");
                renewed = true;
                m_session->renew(client, hosts[host], noteStep);
                continue;
            }
            if (code >= 500 && code <= 599 && another) {
                note("Second host",
                     hosts[host] + " answered " + error.what() + "; Pelmora asks " + hosts[host + 1] + ".");
                ++host;
                continue;
            }
            throw;
        } catch (const TransportError& error) {
            // Part of an answer in the file cannot be taken back: that request fails.
            if (another && written() == before) {
                note("Second host", hosts[host] + " could not be reached (" + error.what() + "); Pelmora asks " +
                                        hosts[host + 1] + ".");
                ++host;
                continue;
            }
            throw;
        }
    }
}

std::string YahooChartSource::lookupName(HttpClient& client, const std::string& entry) const
{
    std::string text;
    ask(
        client, namePath(urlSymbol(entry)), [&](const std::string& url) { text = client.getText(url); },
        [] { return 0L; });
    return YahooSource::cleanName(cutName(text));
}

void YahooChartSource::requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                                      std::FILE* file) const
{
    ask(
        client, historyPath(urlSymbol(entry), range), [&](const std::string& url) { client.getToFile(url, file); },
        [file] { return std::ftell(file); });
}

} // namespace pelmora
