#pragma once

#include "FetchSource.h"

#include <vector>

namespace pelmora {

// Yahoo: a name lookup, and the history table in one GET.
class YahooSource : public FetchSource {
public:
    static const std::vector<Endpoint> Endpoints;

    explicit YahooSource(ServiceAddresses addresses) : m_addresses(std::move(addresses)) {}

    std::string fileSymbol(const std::string& entry, bool withName) const override;
    std::string lookupName(HttpClient& client, const std::string& entry) const override;
    void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                        std::FILE* file) const override;

    static std::string urlSymbol(const std::string& entry);
    std::string lookupUrl(const std::string& urlSymbol) const;
    std::string historyUrl(const std::string& urlSymbol, const DateRange& range) const;
    // The name between the match fragment and the end marker of a lookup answer.
    static std::string cutName(const std::string& answer, const std::string& urlSymbol);
    static std::string cleanName(const std::string& name);

private:
    ServiceAddresses m_addresses;
};

} // namespace pelmora
