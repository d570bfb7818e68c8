#pragma once

#include "FetchLoop.h"
#include "SourceTable.h"
#include "StopToken.h"

#include <functional>
#include <string>

namespace pelmora {

// What the connection check needs besides the source and its settings.
struct CheckRequest {
    std::string ticker;
    FetchSettings fetch; // today, the start date, the proxy; tempDir: a folder of the check's own
    const StopToken* stop = nullptr;
    // Waits out a pause between requests or after a 429; false when cut short.
    std::function<bool(std::chrono::milliseconds pause)> wait;
};

// One real history request of a source for one ticker, as a run makes it (its pacing,
// its session, its proxy), each step told in plain words through say as it happens: the
// proxy and why, then for every request its name lookup, connection, TLS and HTTP status,
// the session's cookie, consent and crumb, the rate limit's waits, and at the end the
// answer's form and how many days it held. Nothing is saved; the download goes to
// fetch.tempDir and is deleted. True when a history arrived.
bool checkConnection(const SourceRow& row, const ServiceAddresses& addresses, const ClientFactory& makeClient,
                     const CheckRequest& request, const std::function<void(const std::string& line)>& say);

} // namespace pelmora
