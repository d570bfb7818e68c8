#include "ServiceAddresses.h"

namespace pelmora {

namespace {
std::string withoutTrailingSlash(std::string address)
{
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}
} // namespace

ServiceAddresses::ServiceAddresses(const std::vector<Endpoint>& endpoints)
{
    for (const Endpoint& endpoint : endpoints)
        set(endpoint.key, endpoint.defaultAddress);
}

void ServiceAddresses::set(const std::string& key, std::string address)
{
    m_addresses[key] = withoutTrailingSlash(std::move(address));
}

std::string ServiceAddresses::of(const std::string& key) const
{
    const auto found = m_addresses.find(key);
    return found == m_addresses.end() ? std::string() : found->second;
}

void ServiceAddresses::replaceAll(const std::string& override)
{
    const std::string base = withoutTrailingSlash(override);
    if (base.empty())
        return;
    for (auto& [key, address] : m_addresses)
        address = base;
}

void ServiceAddresses::setSetting(const std::string& key, std::string value)
{
    m_settings[key] = std::move(value);
}

std::string ServiceAddresses::setting(const std::string& key) const
{
    const auto found = m_settings.find(key);
    return found == m_settings.end() ? std::string() : found->second;
}

} // namespace pelmora
