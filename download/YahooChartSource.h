#pragma once

#include "FetchSource.h"

#include <vector>

namespace pelmora {

// Yahoo's chart service (JSON): the name from a small chart request, the history from a
// second one. Its requests go out paced, as the service expects of a client.
class YahooChartSource : public FetchSource {
public:
    static const std::vector<Endpoint> Endpoints;
    static const std::vector<ServiceSetting> Settings;

    explicit YahooChartSource(ServiceAddresses addresses) : m_addresses(std::move(addresses)) {}

    bool followRedirects() const override { return true; }
    RequestPacing pacing() const override;
    std::string fileSymbol(const std::string& entry, bool withName) const override;
    std::string lookupName(HttpClient& client, const std::string& entry) const override;
    void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                        std::FILE* file) const override;

    static std::string urlSymbol(const std::string& entry);
    // The start of a calendar day in UTC, in seconds since 1 January 1970.
    static std::int64_t unixSeconds(const CivilDate& date);
    std::string nameUrl(const std::string& urlSymbol) const;
    std::string historyUrl(const std::string& urlSymbol, const DateRange& range) const;
    // meta.longName, else meta.shortName, of a chart answer; empty when it has neither.
    static std::string cutName(const std::string& answer);

private:
    void setFields(HttpClient& client) const;
    std::chrono::milliseconds millisecondsSetting(const char* key, const char* fallback) const;

    ServiceAddresses m_addresses;
};

} // namespace pelmora
