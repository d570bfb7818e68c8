#pragma once

#include "Http.h"

#include <atomic>
#include <string>
#include <vector>

namespace standin {

// What the stand-in's hostile mode (--hostile) answers instead, chosen by ticker like the
// faults: answers no real service gives, to show that a run survives them. Off unless
// asked for, so that no ordinary run meets a 100 MB answer by accident.
enum class Hostile {
    None,
    Endless,      // a body that never ends
    NoLineEnds,   // 100 MB without a line end
    BigHeader,    // a header line of 1 MB before the body
    ManyHeaders,  // 1 MB of short header lines before the body
    Trickle,      // the answer, one byte a second
    Drip,         // the answer, 10 bytes every 100 ms: above the slow-answer limit
    Reset,        // half the answer, then the connection reset
    Cut,          // its Content-Length, the lines of half the body, then an orderly close
    ChunkReset,   // chunked, the lines of half the body, then the connection reset
    ChunkCut,     // chunked, the lines of half the body, then an orderly close without the last chunk
    Away,         // a redirect to another host (localhost), which answers normally
    Loop,         // a redirect to the same address, for ever
    NoReason,     // "HTTP/1.1 200" without a reason phrase, then the answer
    NoReason404,  // "HTTP/1.1 404" without a reason phrase
    NameSlashes,  // lookup names with path separators
    NameDots,     // lookup names of dots and separators: "../.."
    NameControls, // lookup names with control characters
    NameLong,     // lookup names of 10,000 characters
};

struct HostileCase {
    const char* ticker;
    Hostile kind;
    const char* what; // listed by pelmora-standin --help
};

const std::vector<HostileCase>& hostileCases();
Hostile hostileOf(const std::string& ticker);

// The company name a lookup of a Name... ticker gives instead of its own; empty for
// the other kinds.
std::string hostileName(Hostile kind);

// Sends the hostile answer for a request on socket. normal is what the stand-in would
// have answered (with the hostile name in it); port is the stand-in's own. The
// connection is closed afterwards.
void sendHostile(int socket, Hostile kind, const Request& request, const std::string& normal, int port,
                 const std::atomic<bool>& running);

} // namespace standin
