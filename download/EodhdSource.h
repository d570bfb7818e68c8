#pragma once

#include "KeyedSource.h"

namespace pelmora {

// EODHD's end-of-day prices (70 and more exchanges, tickers such as AAPL.US and BHP.AU),
// JSON; the service takes the key only in the address (api_token=), so its address is
// never shown.
class EodhdSource : public KeyedSource {
public:
    static const std::vector<Endpoint> Endpoints;
    static const std::vector<ServiceSetting> Settings;
    static const ServiceKey Key;

    explicit EodhdSource(ServiceAddresses addresses);

    std::string historyUrl(const std::string& urlSymbol, const DateRange& range) const override;
};

} // namespace pelmora
