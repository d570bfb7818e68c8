#pragma once

#include <map>
#include <string>
#include <vector>

namespace pelmora {

// One service endpoint of a source: the name of its setting (group "Services") and the
// scheme and host it has unless the setting says otherwise.
struct Endpoint {
    const char* key;
    const char* defaultAddress;
};

// Another setting of a source's service (group "Services"), such as the browser its
// requests claim to come from, and its value unless the setting says otherwise.
struct ServiceSetting {
    const char* key;
    const char* defaultValue;
};

// The key a source's service wants with every request: its setting (group "Services"),
// and the environment variable that takes the setting's place when set (for schedulers).
struct ServiceKey {
    const char* setting;
    const char* environment;
};

// The scheme and host of every service endpoint, by setting name. The environment
// variable PELMORA_SERVICES, when set (for example http://127.0.0.1:8642), replaces
// every one of them, so tests and scripts/run can use the local stand-in.
class ServiceAddresses {
public:
    ServiceAddresses() = default;
    // Every endpoint at its default address.
    explicit ServiceAddresses(const std::vector<Endpoint>& endpoints);

    void set(const std::string& key, std::string address);
    // The address of key, without a trailing "/"; empty when unknown.
    std::string of(const std::string& key) const;
    // Every address replaced by override when it is not empty.
    void replaceAll(const std::string& override);

    // The other service settings, which replaceAll leaves alone. Empty when unknown.
    void setSetting(const std::string& key, std::string value);
    std::string setting(const std::string& key) const;

private:
    std::map<std::string, std::string> m_addresses;
    std::map<std::string, std::string> m_settings;
};

} // namespace pelmora
