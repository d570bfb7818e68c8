#include "ServiceAddresses.h"

namespace pelmora {

void ServiceAddresses::replaceAll(const std::string& override)
{
    std::string base = override;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    if (base.empty())
        return;
    for (std::string* address : {&yahooLookup, &yahooFinance, &yahooHistory})
        *address = base;
}

} // namespace pelmora
