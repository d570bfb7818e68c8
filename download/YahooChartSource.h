#pragma once

#include "FetchSource.h"
#include "YahooSession.h"

#include <functional>
#include <memory>
#include <vector>

namespace pelmora {

// Yahoo's chart service (JSON): the name from a small chart request, the history from a
// second one. Its requests go out paced and as a browser's, in a session (YahooSession)
// that is renewed when the service refuses a request (401, 403, or a 429 that outlasts
// the waits), once for each request; a request that query1 fails with a 5xx status or a
// connection error, before any of its answer arrived, goes to query2.
class YahooChartSource : public FetchSource {
public:
    static const std::vector<Endpoint> Endpoints;
    static const std::vector<ServiceSetting> Settings;
    // The longest pause a setting may ask for, in milliseconds.
    static constexpr long MaxPause = 60000;

    explicit YahooChartSource(ServiceAddresses addresses);

    bool followRedirects() const override { return true; }
    bool browserSession() const override { return true; }
    RequestPacing pacing() const override;
    std::string fileSymbol(const std::string& entry, bool withName) const override;
    std::string lookupName(HttpClient& client, const std::string& entry) const override;
    void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                        std::FILE* file) const override;

    static std::string urlSymbol(const std::string& entry);
    // The start of a calendar day in UTC, in seconds since 1 January 1970.
    static std::int64_t unixSeconds(const CivilDate& date);
    // The requests' paths and queries, and their addresses at the first host (without a
    // crumb).
    static std::string namePath(const std::string& urlSymbol);
    static std::string historyPath(const std::string& urlSymbol, const DateRange& range);
    std::string nameUrl(const std::string& urlSymbol) const;
    std::string historyUrl(const std::string& urlSymbol, const DateRange& range) const;
    // meta.longName, else meta.shortName, of a chart answer; empty when it has neither.
    static std::string cutName(const std::string& answer);

private:
    // Sends pathAndQuery to the first host (to the second one when the first fails), with
    // the run's crumb, renewing the session when the service refuses. written: how much of
    // an answer the request has written so far (a request that has written some is not
    // sent again).
    void ask(HttpClient& client, const std::string& pathAndQuery, const std::function<void(const std::string&)>& send,
             const std::function<long()>& written) const;
    void setFields(HttpClient& client) const;
    std::chrono::milliseconds millisecondsSetting(const char* key, const char* fallback) const;

    ServiceAddresses m_addresses;
    std::shared_ptr<YahooSession> m_session; // the run's
};

} // namespace pelmora
