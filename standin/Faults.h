#pragma once

#include <string>
#include <vector>

namespace standin {

// What the stand-in does instead of answering normally, chosen by the ticker a request
// names. The same ticker gives the same fault at every service of every source.
enum class Fault {
    None,
    NotFound,    // HTTP/1.1 404 Not Found
    NotFoundOld, // HTTP/1.0 404 Not Found
    ServerError, // HTTP/1.1 500 Internal Server Error
    Moved,       // redirects, one hop or the number after MOVED, then the normal answer
    MovedToFile, // a redirect to a local file, which no client may follow
    Close,       // the connection closed without an answer
    Stall,       // nothing for a while, then the answer
    Slow,        // the answer in small pieces
    Broken,      // the source's answer with an impossible date and missing fields
    Lower,       // a lookup that lists the symbol in lower case only
    Huge,        // 50 MB of one character without a line end
    TooMany,     // HTTP/1.1 429 Too Many Requests with Retry-After: 1, once per request
};

struct FaultCase {
    const char* ticker;
    Fault fault;
    const char* what; // listed by pelmora-standin --help
};

const std::vector<FaultCase>& faultCases();
// The fault of a ticker; MOVED followed by a number redirects that many times.
Fault faultOf(const std::string& ticker, int* hops = nullptr);

} // namespace standin
