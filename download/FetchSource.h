#pragma once

#include "CalendarDate.h"
#include "HttpClient.h"
#include "ServiceAddresses.h"

#include <cstdio>
#include <string>

namespace pelmora {

// The first and last day a run asks for.
struct DateRange {
    CivilDate start;
    CivilDate end;
};

// What a data source puts into the shared fetch loop.
class FetchSource {
public:
    virtual ~FetchSource() = default;
    virtual bool followRedirects() const = 0;
    // The name part of the temporary file's name, from the list entry.
    virtual std::string fileSymbol(const std::string& entry) const = 0;
    // The company name of the entry from the source's lookup service, cleaned; empty
    // when the service does not know it. Throws the client's failures.
    virtual std::string lookupName(HttpClient& client, const std::string& entry) const = 0;
    // The raw history of the entry into file. Throws the client's failures.
    virtual void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                                std::FILE* file) const = 0;
};

} // namespace pelmora
