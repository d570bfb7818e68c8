#include "BrowserFields.h"

namespace pelmora {

RequestFields browserFields(BrowserRequest kind, const std::string& userAgent, const std::string& origin,
                            const std::string& referer)
{
    std::string agent;
    for (const char c : userAgent)
        if (static_cast<unsigned char>(c) >= 32 && c != 127)
            agent += c;
    RequestFields f;
    f.accept.clear();
    auto& h = f.extraHeaders;
    const bool page = kind != BrowserRequest::Fetch;
    h.emplace_back("User-Agent", agent);
    h.emplace_back("Accept", page ? "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8" : "*/*");
    h.emplace_back("Accept-Language", "en-US,en;q=0.5");
    h.emplace_back("Accept-Encoding", "gzip, deflate, br, zstd");
    f.acceptEncoding = "gzip, deflate, br, zstd"; // the client takes these off again
    switch (kind) {
    case BrowserRequest::Page:
        break;
    case BrowserRequest::FormPost:
        h.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        h.emplace_back("Origin", origin);
        break;
    case BrowserRequest::Fetch:
        h.emplace_back("Referer", origin + "/");
        h.emplace_back("Origin", origin);
        break;
    }
    h.emplace_back("Connection", "keep-alive");
    if (kind == BrowserRequest::FormPost)
        h.emplace_back("Referer", referer);
    if (page)
        h.emplace_back("Upgrade-Insecure-Requests", "1");
    h.emplace_back("Sec-Fetch-Dest", page ? "document" : "empty");
    h.emplace_back("Sec-Fetch-Mode", page ? "navigate" : "cors");
    h.emplace_back("Sec-Fetch-Site", kind == BrowserRequest::Page       ? "none"
                                     : kind == BrowserRequest::FormPost ? "same-origin"
                                                                        : "same-site");
    if (page)
        h.emplace_back("Sec-Fetch-User", "?1");
    h.emplace_back("Priority", page ? "u=0, i" : "u=4");
    return f;
}

} // namespace pelmora
