#pragma once

#include "ShownText.h"
#include "StopToken.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pelmora {

// The request fields of a fetch loop's client. They keep their values from one request
// to the next; each request sets only the fields its source names.
// A field that extraHeaders names goes out there, in their order, instead of at its own
// place: a source can so send a whole header set in the order a browser sends it.
struct RequestFields {
    std::string accept = "text/html, */*";
    std::string acceptLanguage;
    // The codings asked for ("gzip, deflate, br, zstd"), and taken off again: the body
    // comes as the service would send it uncompressed, and the size caps hold for that.
    // Codings the client cannot take off are left out. Empty: the header is not sent.
    std::string acceptEncoding;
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
    // excerpt: the start of the answer's body, which may say why (never kept otherwise).
    explicit HttpStatusError(const std::string& statusLine,
                             std::optional<std::chrono::seconds> retryAfter = std::nullopt, std::string excerpt = {});
    int statusCode() const { return m_statusCode; }
    std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }
    const std::string& excerpt() const { return m_excerpt; }

private:
    int m_statusCode;
    std::optional<std::chrono::seconds> m_retryAfter;
    std::string m_excerpt;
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
    // The "Proxy" setting (see ProxySetting.h): empty for the environment's proxies.
    std::string proxy;
    // As a browser keeps a site's session: its cookies last from run to run (where the
    // client keeps them), and HTTP/2 is spoken where TLS offers it.
    bool browserSession = false;
    // Each request's connection is described in full (TLS version and cipher too), for
    // the connection check.
    bool describeConnections = false;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// An answer taken whatever its status: the steps of a service's session read a
// refusal's body too.
struct HttpAnswer {
    std::string statusLine; // of the last hop
    int status = 0;
    std::string url;  // the address that answered, after redirects
    std::string body; // up to the client's cap for text
    std::optional<std::chrono::seconds> retryAfter;
};

// Whether an answer means "429 Too Many Requests" whatever its status: some services
// answer 200 with only those words instead of a crumb or a page.
bool meansTooManyRequests(const HttpAnswer& answer);

// How one request went on its way, as far as the client can tell; the connection check
// prints it. Nothing in it holds a password or a cookie's value.
struct TransferFacts {
    // Where a request that failed on its way failed.
    enum class Stage { None, ProxyLookup, NameLookup, Connect, Proxy, Tls, Answer };

    std::string url;        // asked for
    std::string answeredBy; // the address that answered last, after redirects
    std::string proxy;      // the proxy it went through, its password as ***; empty: directly
    std::string proxyFrom;  // where that proxy (or none) was chosen
    std::string ip;         // the address connected to (a proxy's, through one)
    long port = 0;
    std::chrono::microseconds lookup{0}, connect{0}, tlsDone{0}, total{0}; // from the start
    std::string tls;         // "TLSv1.3 / TLS_AES_256_GCM_SHA384"; empty without TLS
    std::string alpn;        // the protocol TLS agreed on ("h2"), when it says
    std::string httpVersion; // "HTTP/2", "HTTP/1.1", "HTTP/1.0"
    std::string statusLine;  // of the last answer; empty when none came
    bool reused = false;     // an open connection served it
    long redirects = 0;
    std::vector<std::string> cookiesSet; // the names of the cookies its answers set
    Stage failedAt = Stage::None;
    std::string failure; // what the request threw, as it said it
};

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
    // Any status: the answer is returned, its body read up to the client's cap for text.
    virtual HttpAnswer getAnswer(const std::string& url) = 0;
    // A form post as a browser sends one (the values URL-encoded, on the kept-alive
    // connection, in the HTTP version of any request); any status, as getAnswer.
    virtual HttpAnswer postAnswer(const std::string& url, const FormFields& form) = 0;
    // Drops the open connection; the next request opens a new one.
    virtual void disconnect() = 0;
    // How the last request went on its way; empty where the client cannot tell.
    virtual TransferFacts lastTransfer() const { return {}; }

    RequestFields fields;
};

// Makes the HTTP client for one fetch loop.
using ClientFactory = std::function<std::unique_ptr<HttpClient>(const ClientSettings& settings)>;

} // namespace pelmora
