#pragma once

#include "FetchSource.h"

#include <vector>

namespace pelmora {

// MSN: an autosuggest lookup for the name, and the chart server's download file in one
// GET. Redirects are followed, and the ticker goes out as typed.
class MsnSource : public FetchSource {
public:
    static const std::vector<Endpoint> Endpoints;

    explicit MsnSource(ServiceAddresses addresses) : m_addresses(std::move(addresses)) {}

    bool followRedirects() const override { return true; }
    std::string fileSymbol(const std::string& entry, bool withName) const override;
    std::string lookupName(HttpClient& client, const std::string& entry) const override;
    void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                        std::FILE* file) const override;

    static std::string urlSymbol(const std::string& entry);
    std::string lookupUrl(const std::string& urlSymbol) const;
    std::string historyUrl(const std::string& urlSymbol, const DateRange& range) const;
    std::string historyReferer(const std::string& urlSymbol, const DateRange& range) const;
    // The first name the answer lists, when it is a good answer that lists the symbol.
    static std::string cutName(const std::string& answer, const std::string& urlSymbol);
    static std::string cleanName(const std::string& name);

private:
    ServiceAddresses m_addresses;
};

} // namespace pelmora
