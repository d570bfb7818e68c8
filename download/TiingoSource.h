#pragma once

#include "KeyedSource.h"

namespace pelmora {

// Tiingo's end-of-day prices (US stocks, ETFs and funds), JSON; the key goes in the
// Authorization field, never in the address.
class TiingoSource : public KeyedSource {
public:
    static const std::vector<Endpoint> Endpoints;
    static const std::vector<ServiceSetting> Settings;
    static const ServiceKey Key;

    explicit TiingoSource(ServiceAddresses addresses);

    std::string historyUrl(const std::string& urlSymbol, const DateRange& range) const override;

protected:
    void setKeyFields(RequestFields& fields) const override;
};

} // namespace pelmora
