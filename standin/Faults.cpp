/*
 * Maps a ticker to the misbehaviour it asks for. faultOf looks for an exact name in the table
 * first and only then reads MOVED with a number, so the named cases take precedence over the
 * pattern. A ticker that matches neither gets Fault::None.
 */
#include "Faults.h"

#include <cctype>

namespace standin {

const std::vector<FaultCase>& faultCases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<FaultCase> cases = {
        {"FAIL404", Fault::NotFound, "HTTP/1.1 404 Not Found"},
        {"FAIL404OLD", Fault::NotFoundOld, "HTTP/1.0 404 Not Found"},
        {"FAIL500", Fault::ServerError, "HTTP/1.1 500 Internal Server Error"},
        {"MOVED", Fault::Moved, "HTTP/1.1 302 Found, to an address that answers normally"},
        {"MOVEDn", Fault::Moved, "n redirects in a row (MOVED3, MOVED16), then the normal answer"},
        {"MOVEDFILE", Fault::MovedToFile, "HTTP/1.1 302 Found to file:///etc/passwd"},
        {"CLOSE", Fault::Close, "the connection is closed without an answer"},
        {"STALL", Fault::Stall, "nothing for --stall-ms (60 s by default), then the answer"},
        {"SLOW", Fault::Slow, "the answer in 512-byte pieces, 50 ms apart"},
        {"BROKEN", Fault::Broken, "a table with an impossible date and missing fields"},
        {"LOWER", Fault::Lower, "a lookup that lists the symbol only in lower case"},
        {"HUGE", Fault::Huge, "50 MB of one character, without a line end"},
        {"TOOMANY", Fault::TooMany,
         "HTTP/1.1 429 Too Many Requests with Retry-After: 1 the first time a request is made; asked again, the normal answer"},
    };
    return cases;
}

Fault faultOf(const std::string& ticker, int* hops)
{
    // Set before any return, so the caller's variable is filled in each case; plain MOVED relies
    // on this for its single hop.
    if (hops)
        *hops = 1;
    for (const FaultCase& c : faultCases())
        if (ticker == c.ticker)
            return c.fault;
    // MOVED3: three hops.
    if (ticker.size() > 5 && ticker.compare(0, 5, "MOVED") == 0 && ticker.size() <= 8) {
        // The length check leaves one to three digits, so n cannot exceed 999. For MOVED16 it goes
        // from 1 to 1 * 10 + 6 = 16.
        int n = 0;
        for (std::size_t i = 5; i < ticker.size(); ++i) {
            // One character that is no digit makes the whole ticker an ordinary one, as with
            // MOVED3X.
            if (!std::isdigit(static_cast<unsigned char>(ticker[i])))
                return Fault::None;
            n = n * 10 + (ticker[i] - '0');
        }
        if (hops)
            *hops = n;
        return Fault::Moved;
    }
    return Fault::None;
}

} // namespace standin
