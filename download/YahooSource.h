#pragma once

#include "FetchSource.h"

namespace pelmora {

class YahooSource : public FetchSource {
public:
    explicit YahooSource(ServiceAddresses addresses) : m_addresses(std::move(addresses)) {}

    bool followRedirects() const override { return false; }
    std::string fileSymbol(const std::string& entry) const override;
    std::string lookupName(HttpClient& client, const std::string& entry) const override;
    void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                        std::FILE* file) const override;

    static std::string urlSymbol(const std::string& entry);
    std::string lookupUrl(const std::string& urlSymbol) const;
    std::string historyUrl(const std::string& urlSymbol, const DateRange& range) const;
    // The name between the match fragment and the end marker of a lookup answer.
    static std::string cutName(const std::string& answer, const std::string& urlSymbol);
    static std::string cleanName(const std::string& name);

    static constexpr const char* UserAgent =
        "Mozilla/5.0 (Windows NT 5.1; rv:20.0) Gecko/20100101 Firefox/20.0 SeaMonkey/2.9";

private:
    ServiceAddresses m_addresses;
};

} // namespace pelmora
