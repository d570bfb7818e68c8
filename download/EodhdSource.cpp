#include "EodhdSource.h"

#include "PercentEncoding.h"

namespace pelmora {

const std::vector<Endpoint> EodhdSource::Endpoints = {
    {"Eodhd", "https://eodhd.com"},
};

const ServiceKey EodhdSource::Key = {"EodhdKey", "PELMORA_EODHD_KEY"};

const std::vector<ServiceSetting> EodhdSource::Settings = {
    {"EodhdKey", ""},
    // The service takes 1,000 requests a minute of any key; a free key 20 a day, which
    // no pace keeps to.
    {"EodhdRequestsPerHour", "1000"},
    {"EodhdBusyPause", "4000"}, // milliseconds, the first wait after a 429
};

namespace {
const KeyedSource::Service eodhd = {
    "EODHD",
    "Eodhd",
    &EodhdSource::Endpoints,
    EodhdSource::Key,
    "EodhdRequestsPerHour",
    "1000",
    "EodhdBusyPause",
    "its daily quota is used up (a free key may ask 20 times a day); it renews at midnight GMT"};
} // namespace

EodhdSource::EodhdSource(ServiceAddresses addresses) : KeyedSource(std::move(addresses), eodhd) {}

std::string EodhdSource::historyUrl(const std::string& symbol, const DateRange& range) const
{
    return addresses().of("Eodhd") + "/api/eod/" + symbol + "?from=" + isoDate(range.start) +
           "&to=" + isoDate(range.end) + "&period=d&fmt=json&api_token=" + percentEncoded(key());
}

} // namespace pelmora
