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

private:
    std::map<std::string, std::string> m_addresses;
};

} // namespace pelmora
