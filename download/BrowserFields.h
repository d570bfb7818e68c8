#pragma once

#include "HttpClient.h"

#include <string>

namespace pelmora {

// The browser a browser session claims to be: a current desktop Firefox on Windows. The
// one place its name is written; a setting may name another.
inline constexpr const char* CurrentBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:146.0) Gecko/20100101 Firefox/146.0";

// The kinds of request a browser makes in a session.
enum class BrowserRequest {
    Page,     // a page opened from the address bar
    FormPost, // a form of a page sent to its own host
    Fetch,    // a page's script asking another host of the same site
};

// The fields that browser sends for such a request, all of them, in the order it sends
// them (so they stand in extraHeaders). origin: the page's scheme and host (FormPost and
// Fetch); referer: the page's address (FormPost; a Fetch names only the origin, as the
// browser's referrer policy has it). The user agent loses its control characters: a
// setting's line break never gets into a request.
RequestFields browserFields(BrowserRequest kind, const std::string& userAgent, const std::string& origin = {},
                            const std::string& referer = {});

} // namespace pelmora
