#pragma once

#include "FetchSource.h"

#include <string>
#include <vector>

namespace pelmora {

// What keeps a source from asking its service for anything.
enum class KeyProblem {
    None,
    Missing,    // no key set
    NotAKey,    // blanks, control or other characters no key has
    NotPrivate, // an address neither https nor this computer: the key would travel readable
};

// The key as set, without the blanks around it.
std::string keyOf(const ServiceKey& key, const ServiceAddresses& addresses);
KeyProblem keyProblem(const ServiceKey& key, const std::vector<Endpoint>& endpoints, const ServiceAddresses& addresses);
// text with every occurrence of key, as it stands or %XX-encoded, replaced by "***".
std::string withoutKey(std::string text, const std::string& key);

// A service that wants a key with every request (Tiingo, EODHD). It asks nothing without
// a usable key, never follows a redirect (the key goes to the service's own address only),
// keeps to its hourly allowance, and names no company (a name would cost each ticker a
// second request of the key's allowance). A refused key, and a quota used up, end the run
// (RunRefused); no message it gives carries the key.
class KeyedSource : public FetchSource {
public:
    struct Service {
        const char* name;     // as messages name it
        const char* endpoint; // its address setting
        const std::vector<Endpoint>* endpoints;
        ServiceKey key;
        const char* perHourSetting; // requests in any hour, 0 to 1,000,000 (0: no limit)
        const char* perHourDefault;
        const char* busyPauseSetting; // milliseconds, the first wait after a 429
        const char* quotaNote;        // what a quota used up means for the key
    };

    KeyedSource(ServiceAddresses addresses, const Service& service);

    bool followRedirects() const override { return false; }
    RequestPacing pacing() const override;
    std::string fileSymbol(const std::string& entry, bool withName) const override;
    std::string lookupName(HttpClient& client, const std::string& entry) const override;
    void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                        std::FILE* file) const final;

    // The ticker as the address carries it: upper case, %XX-encoded.
    static std::string urlSymbol(const std::string& entry);
    static std::string isoDate(const CivilDate& date);
    // The address of the history; where the key goes in the address, it is in it.
    virtual std::string historyUrl(const std::string& urlSymbol, const DateRange& range) const = 0;

protected:
    // Where the key goes in a request field, it is set here.
    virtual void setKeyFields(RequestFields& fields) const;
    const ServiceAddresses& addresses() const { return m_addresses; }
    std::string key() const { return keyOf(m_service.key, m_addresses); }

private:
    int settingNumber(const char* key, const char* fallback, int most) const;

    ServiceAddresses m_addresses;
    const Service& m_service;
};

} // namespace pelmora
