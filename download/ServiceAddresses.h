#pragma once

#include <string>

namespace pelmora {

// The scheme and host of every service endpoint: settings with these defaults. The
// environment variable PELMORA_SERVICES, when set (for example http://127.0.0.1:8642),
// replaces every one of them, so tests and scripts/run can use the local stand-in.
struct ServiceAddresses {
    std::string yahooLookup = "http://d.yimg.com";
    std::string yahooFinance = "http://finance.yahoo.com";
    std::string yahooHistory = "http://ichart.finance.yahoo.com";

    // Every address replaced by override when it is not empty; trailing "/" dropped.
    void replaceAll(const std::string& override);
};

} // namespace pelmora
