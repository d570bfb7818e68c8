#pragma once

#include "HttpClient.h"
#include "ProxySetting.h"

#include <chrono>
#include <cstdint>
#include <functional>

typedef void CURL;
typedef void CURLM;

namespace pelmora {

// The HTTP client of a fetch loop, on libcurl. One connection is kept alive between
// requests, cookies live in memory for the client's life (and in a file from run to run
// for a browser session), only the request fields set go out, and while a request waits
// the pump runs every few milliseconds so the window keeps painting and answering. Every
// request ends within its time limit, and at once when the run's stop is set. It goes
// through the proxy the "Proxy" setting or the environment names (ProxySetting.h).
class CurlHttpClient : public HttpClient {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{20000};
        std::chrono::milliseconds readTimeout{20000}; // between received bytes
        // Far above any real answer: a lookup is a few kilobytes, ten years of history
        // a few hundred. Past them a request is a transport error, so that an endless
        // answer can neither fill the memory nor the disk.
        std::uint64_t maxTextBytes = std::uint64_t(8) << 20;
        std::uint64_t maxFileBytes = std::uint64_t(1) << 30;
        // An answer that keeps sending a byte now and then never meets the read
        // time-out; slower than this for this long, it is a transport error too.
        long slowBytesPerSecond = 64;
        std::chrono::seconds slowFor{60};
        // An answer faster than that may still come for ever (a byte every 10 ms): the
        // whole request, from its start, is a transport error past this.
        std::chrono::seconds requestTimeLimit = DefaultRequestTimeLimit;
        // When set, the request under way ends with RequestStopped.
        const StopToken* stop = nullptr;
        bool followRedirects = false;
        long maxRedirects = 15;
        std::function<void()> pump;
        // The "Proxy" setting; empty: the environment's proxies.
        std::string proxy;
        // HTTP/2 where TLS offers it (HTTP/1.1 otherwise), as a browser asks.
        bool http2 = false;
        // Where cookies are kept from run to run (CookieFile.h); empty: in memory only.
        std::string cookieFile;
        // TLS version, cipher and agreed protocol in lastTransfer(), from libcurl's notes.
        bool describeConnections = false;
    };

    explicit CurlHttpClient(Options options);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::string getText(const std::string& url) override;
    void getToFile(const std::string& url, std::FILE* file) override;
    void postForm(const std::string& url, const FormFields& form, std::FILE* file) override;
    HttpAnswer getAnswer(const std::string& url) override;
    HttpAnswer postAnswer(const std::string& url, const FormFields& form) override;
    void disconnect() override;
    TransferFacts lastTransfer() const override { return m_facts; }

    struct Transfer;
    // How a post goes out: as the old services' forms (HTTP/1.0 on a new connection), or
    // as a browser posts a form.
    enum class Post { None, OldForm, BrowserForm };

private:
    void perform(const std::string& url, Transfer& transfer, const std::string* postBody, Post post);
    void noteFacts(const ProxyRoute& route, const Transfer& transfer, int result);
    void keepCookies();

    Options m_options;
    ProxySetting m_proxy;
    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    bool m_freshConnection = false;
    TransferFacts m_facts;
    std::string m_answeredBy; // the last answer's whole address
};

// Makes a CurlHttpClient for each fetch loop, with the loop's settings; pump runs while a
// request waits. A browser session keeps its cookies in cookieFile from run to run (none
// when it is empty).
ClientFactory curlClientFactory(std::function<void()> pump, std::string cookieFile = {});

} // namespace pelmora
