#pragma once

#include "ShownText.h"
#include "StopToken.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pelmora {

// The request fields of a fetch loop's client. They keep their values from one request
// to the next; each request sets only the fields its source names.
struct RequestFields {
    std::string accept = "text/html, */*";
    std::string acceptLanguage;
    std::string acceptEncoding; // empty: the header is not sent, bodies come uncompressed
    std::string connection;
    std::string contentType;
    std::string referer;
    std::string userAgent;
    std::vector<std::pair<std::string, std::string>> extraHeaders;
};

// The Content-Type a form post goes out with: a form type unless the source set
// another one of its own.
std::string postContentType(const RequestFields& fields);

// "HTTP/1.1 404 Not Found" gives 404; 0 when the line has no number.
int statusCodeOf(const std::string& statusLine);

// The four kinds of failure a request can end with. Anything else thrown during an
// entry is the fourth kind.
class HttpFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The server closed the connection in an orderly way before any answer.
class SilentError : public HttpFailure {
public:
    SilentError() : HttpFailure(QT_TRANSLATE_NOOP("Core", "Connection closed gracefully.")) {}
};
// An answer that is no success; the message is the whole status line.
class HttpStatusError : public HttpFailure {
public:
    // retryAfter: how long the server asked the client to wait (its Retry-After header).
    explicit HttpStatusError(const std::string& statusLine,
                             std::optional<std::chrono::seconds> retryAfter = std::nullopt);
    int statusCode() const { return m_statusCode; }
    std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }

private:
    int m_statusCode;
    std::optional<std::chrono::seconds> m_retryAfter;
};
// Time-outs, refused connections, bad addresses and every other transport fault.
class TransportError : public HttpFailure {
public:
    using HttpFailure::HttpFailure;
};

// Not a failure of the request: the run's stop ended it under way. What it had written
// is no answer.
class RequestStopped : public std::runtime_error {
public:
    RequestStopped() : std::runtime_error(QT_TRANSLATE_NOOP("Core", "The run was stopped.")) {}
};

// Far longer than a real answer takes, even on a slow line; see ClientSettings.
inline constexpr std::chrono::seconds DefaultRequestTimeLimit{300};

// What a fetch loop asks of the client it makes.
struct ClientSettings {
    bool followRedirects = false;
    // Every request ends by then, whatever the server sends (a transport error).
    std::chrono::seconds requestTimeLimit = DefaultRequestTimeLimit;
    // When it is set, the request under way ends with RequestStopped.
    const StopToken* stop = nullptr;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// What a fetch loop needs of an HTTP client; one client lives for one fetch loop.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::string getText(const std::string& url) = 0;
    // The body goes into file; on an error status nothing is written.
    virtual void getToFile(const std::string& url, std::FILE* file) = 0;
    // An HTTP/1.0 form post on a fresh connection, the values URL-encoded, the body into
    // file; Content-Type as postContentType gives it.
    virtual void postForm(const std::string& url, const FormFields& form, std::FILE* file) = 0;
    // Drops the open connection; the next request opens a new one.
    virtual void disconnect() = 0;

    RequestFields fields;
};

} // namespace pelmora
