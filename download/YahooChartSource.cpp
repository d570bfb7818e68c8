#include "YahooChartSource.h"

#include "PercentEncoding.h"
#include "TextHelpers.h"
#include "YahooSource.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace pelmora {

const std::vector<Endpoint> YahooChartSource::Endpoints = {
    {"YahooChart", "https://query1.finance.yahoo.com"},
};

const std::vector<ServiceSetting> YahooChartSource::Settings = {
    {"YahooChartUserAgent",
     "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:128.0) Gecko/20100101 Firefox/128.0"},
    {"YahooChartRequestInterval", "500"}, // milliseconds from one request to the next
    {"YahooChartBusyPause", "4000"},      // milliseconds, the first wait after a 429
};

std::chrono::milliseconds YahooChartSource::millisecondsSetting(const char* key, const char* fallback) const
{
    // A whole number of milliseconds up to a minute; anything else keeps the default.
    auto read = [](const std::string& text) -> std::optional<long> {
        long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 60000)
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

std::string YahooChartSource::nameUrl(const std::string& symbol) const
{
    return m_addresses.of("YahooChart") + "/v8/finance/chart/" + percentEncoded(symbol) +
           "?range=1d&interval=1d&includePrePost=false";
}

std::string YahooChartSource::historyUrl(const std::string& symbol, const DateRange& range) const
{
    // Up to the start of the day after the last one wanted.
    const CivilDate after = dateOfDayNumber(dayNumber(range.end) + 1);
    return m_addresses.of("YahooChart") + "/v8/finance/chart/" + percentEncoded(symbol) +
           "?period1=" + std::to_string(unixSeconds(range.start)) + "&period2=" + std::to_string(unixSeconds(after)) +
           "&interval=1d&events=div%7Csplit&includePrePost=false";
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
    RequestFields& f = client.fields;
    f.accept = "application/json";
    // A header value never carries a line break of the settings file into the request.
    f.userAgent.clear();
    for (const char c : m_addresses.setting("YahooChartUserAgent"))
        if (static_cast<unsigned char>(c) >= 32 && c != 127)
            f.userAgent += c;
    f.acceptLanguage.clear();
    f.acceptEncoding.clear();
    f.connection.clear();
    f.contentType.clear();
    f.referer.clear();
    f.extraHeaders.clear();
}

std::string YahooChartSource::lookupName(HttpClient& client, const std::string& entry) const
{
    setFields(client);
    return YahooSource::cleanName(cutName(client.getText(nameUrl(urlSymbol(entry)))));
}

void YahooChartSource::requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                                      std::FILE* file) const
{
    setFields(client);
    client.getToFile(historyUrl(urlSymbol(entry), range), file);
}

} // namespace pelmora
