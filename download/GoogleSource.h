#pragma once

#include "FetchSource.h"

#include <vector>

namespace pelmora {

// Google: one finance endpoint for the name lookup and the history CSV. An entry may
// carry an exchange prefix (NASDAQ:GOOG): the service gets it whole, the file name and
// the lookup's match use the symbol after it.
class GoogleSource : public FetchSource {
public:
    static const std::vector<Endpoint> Endpoints;

    explicit GoogleSource(ServiceAddresses addresses) : m_addresses(std::move(addresses)) {}

    std::string fileSymbol(const std::string& entry, bool withName) const override;
    std::string lookupName(HttpClient& client, const std::string& entry) const override;
    void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                        std::FILE* file) const override;

    // Upper case, exchange prefix included: NASDAQ:GOOG.
    static std::string urlSymbol(const std::string& entry);
    // After the first ":", without its first ".", case as typed: nyse:brk.a gives brka.
    static std::string bareSymbol(const std::string& entry);
    std::string lookupUrl(const std::string& urlSymbol) const;
    std::string historyUrl(const std::string& urlSymbol, const DateRange& range) const;
    // The name between the match fragment of the bare symbol and the end marker.
    static std::string cutName(const std::string& answer, const std::string& bareSymbol);
    static std::string cleanName(const std::string& name);

private:
    ServiceAddresses m_addresses;
};

} // namespace pelmora
