#include "TiingoSource.h"

namespace pelmora {

const std::vector<Endpoint> TiingoSource::Endpoints = {
    {"Tiingo", "https://api.tiingo.com"},
};

const ServiceKey TiingoSource::Key = {"TiingoKey", "PELMORA_TIINGO_KEY"};

const std::vector<ServiceSetting> TiingoSource::Settings = {
    {"TiingoKey", ""},
    // A free key may ask 50 times an hour (and 1,000 times a day).
    {"TiingoRequestsPerHour", "50"},
    {"TiingoBusyPause", "4000"}, // milliseconds, the first wait after a 429
};

namespace {
const KeyedSource::Service tiingo = {
    "Tiingo",
    "Tiingo",
    &TiingoSource::Endpoints,
    TiingoSource::Key,
    "TiingoRequestsPerHour",
    "50",
    "TiingoBusyPause",
    "its hourly or daily allowance is used up (a free key may ask 50 times an hour and 1,000 "
    "times a day)"};
} // namespace

TiingoSource::TiingoSource(ServiceAddresses addresses) : KeyedSource(std::move(addresses), tiingo) {}

std::string TiingoSource::historyUrl(const std::string& symbol, const DateRange& range) const
{
    return addresses().of("Tiingo") + "/tiingo/daily/" + symbol + "/prices?startDate=" + isoDate(range.start) +
           "&endDate=" + isoDate(range.end) + "&format=json&resampleFreq=daily";
}

void TiingoSource::setKeyFields(RequestFields& fields) const
{
    fields.extraHeaders = {{"Authorization", "Token " + key()}};
}

} // namespace pelmora
