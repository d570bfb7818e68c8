#include "ConnectionCheck.h"

#include "Conversion.h"
#include "PacedClient.h"
#include "ProxySetting.h"
#include "TextFiles.h"

#include <cstdio>

namespace pelmora {

namespace {

std::string milliseconds(std::chrono::microseconds time)
{
    return std::to_string((time.count() + 500) / 1000) + " ms";
}

// "query1.finance.yahoo.com" of "https://query1.finance.yahoo.com/v8/...".
std::string hostOf(const std::string& url)
{
    const std::size_t mark = url.find("://");
    const std::size_t start = mark == std::string::npos ? 0 : mark + 3;
    std::string host = url.substr(start, url.find_first_of("/?#", start) - start);
    if (const std::size_t at = host.rfind('@'); at != std::string::npos)
        host.erase(0, at + 1);
    // Without its port; an IPv6 address keeps its brackets.
    if (const std::size_t colon = host.rfind(':');
        colon != std::string::npos && host.find(']', colon) == std::string::npos)
        host.erase(colon);
    return host;
}

// Tells each request of the check as it ends: where it went and how far it got.
class TellingClient : public HttpClient {
public:
    using Say = std::function<void(const std::string&)>;

    TellingClient(std::unique_ptr<HttpClient> client, Say say) : m_client(std::move(client)), m_say(std::move(say))
    {
        fields = m_client->fields;
    }

    std::string getText(const std::string& url) override
    {
        std::string text;
        tell("GET", [&] { text = m_client->getText(url); });
        return text;
    }
    void getToFile(const std::string& url, std::FILE* file) override
    {
        tell("GET", [&] { m_client->getToFile(url, file); });
    }
    void postForm(const std::string& url, const FormFields& form, std::FILE* file) override
    {
        tell("POST", [&] { m_client->postForm(url, form, file); });
    }
    HttpAnswer getAnswer(const std::string& url) override
    {
        HttpAnswer answer;
        tell("GET", [&] { answer = m_client->getAnswer(url); });
        return answer;
    }
    HttpAnswer postAnswer(const std::string& url, const FormFields& form) override
    {
        HttpAnswer answer;
        tell("POST", [&] { answer = m_client->postAnswer(url, form); });
        return answer;
    }
    void disconnect() override { m_client->disconnect(); }
    TransferFacts lastTransfer() const override { return m_client->lastTransfer(); }

    // The last request was answered 429: the next wait is the rate limit's.
    bool lastWasBusy() const { return m_busy; }

private:
    void tell(const char* method, const std::function<void()>& request)
    {
        m_client->fields = fields;
        m_busy = false;
        try {
            request();
        } catch (const RequestStopped&) {
            throw;
        } catch (const std::exception& error) {
            describe(method, error.what());
            throw;
        }
        describe(method, {});
    }

    void describe(const char* method, const std::string& failure)
    {
        using Stage = TransferFacts::Stage;
        const TransferFacts f = m_client->lastTransfer();
        ++m_count;
        m_say("Request " + std::to_string(m_count) + ": " + method + " " + f.url);
        const std::string host = hostOf(f.url);
        const bool proxied = !f.proxy.empty();
        const std::string proxy = "the proxy " + f.proxy + " (" + f.proxyFrom + ")";
        switch (f.failedAt) {
        case Stage::ProxyLookup:
            m_say("  Name lookup: the proxy's host " + hostOf(f.proxy) + " could not be found: " + f.failure);
            return;
        case Stage::NameLookup:
            m_say("  Name lookup: " + host + " could not be found: " + f.failure);
            return;
        case Stage::Connect:
            m_say("  Connect: " + host + " could not be reached: " + f.failure);
            return;
        case Stage::Proxy:
            m_say("  Connect: through " + proxy + ", which failed: " + f.failure);
            return;
        default:
            break;
        }
        if (f.url.empty()) {
            // A client that cannot tell how its requests went.
            m_say("  " + (failure.empty() ? std::string("answered") : failure));
            return;
        }
        if (f.reused) {
            m_say("  Connect: the open connection to " + f.ip + " port " + std::to_string(f.port) + " was used again" +
                  (proxied ? ", through " + proxy : std::string()) + ".");
        } else {
            m_say("  Name lookup: " + (proxied ? "the proxy's host " + hostOf(f.proxy) : host) + " found in " +
                  milliseconds(f.lookup) + ".");
            m_say("  Connect: " + f.ip + " port " + std::to_string(f.port) + " in " + milliseconds(f.connect) + ", " +
                  (proxied ? "through " + proxy : "directly (" + f.proxyFrom + ")") + ".");
        }
        if (f.failedAt == Stage::Tls)
            m_say("  TLS: failed: " + f.failure);
        else if (f.url.rfind("https://", 0) != 0)
            m_say("  TLS: none (a plain http address).");
        else if (!f.reused)
            m_say("  TLS: " + (f.tls.empty() ? std::string("done") : f.tls) + " in " + milliseconds(f.tlsDone) +
                  (f.alpn.empty() ? std::string() : ", protocol " + f.alpn + " agreed") + ".");
        if (f.failedAt == Stage::Tls)
            return;
        if (f.failedAt == Stage::Answer || f.statusLine.empty()) {
            m_say("  HTTP: no whole answer: " + (f.failure.empty() ? failure : f.failure));
            return;
        }
        std::string cookies;
        for (const std::string& name : f.cookiesSet)
            cookies += (cookies.empty() ? "" : ", ") + name;
        m_say("  HTTP: " + f.httpVersion + " " + f.statusLine.substr(f.statusLine.find(' ') + 1) +
              (f.redirects > 0 ? ", after " + std::to_string(f.redirects) + " redirect(s) to " + f.answeredBy
                               : std::string()) +
              (cookies.empty() ? std::string() : "; cookies set: " + cookies) + ", in " + milliseconds(f.total) + ".");
        if (statusCodeOf(f.statusLine) == 429) {
            m_busy = true;
            m_say("  Rate limit: the service asks Pelmora to slow down (429 Too Many Requests).");
        }
    }

    std::unique_ptr<HttpClient> m_client;
    Say m_say;
    int m_count = 0;
    bool m_busy = false;
};

class SayingSteps : public StepLog {
public:
    explicit SayingSteps(std::function<void(const std::string&)> say) : m_say(std::move(say)) {}
    void note(const std::string& step, const std::string& what) override { m_say(step + ": " + what); }

private:
    std::function<void(const std::string&)> m_say;
};

// "JSON", "a web page (HTML)" or "text", from the answer's first bytes.
std::string formOf(const std::string& path, long& size)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    size = 0;
    if (!file)
        return "nothing";
    char start[256];
    const std::size_t n = std::fread(start, 1, sizeof start, file.get());
    std::fseek(file.get(), 0, SEEK_END);
    size = std::ftell(file.get());
    std::string text(start, n);
    text.erase(0, text.find_first_not_of(" \t\r\n\xEF\xBB\xBF"));
    if (text.empty())
        return "an empty answer";
    if (text[0] == '{' || text[0] == '[')
        return "JSON";
    if (text[0] == '<')
        return "a web page (HTML)";
    return "text";
}

// The data lines of a CSV file the conversion wrote, and the first field of the first
// and last of them.
int daysIn(const std::string& path, std::string& first, std::string& last)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return 0;
    int days = 0;
    char line[512];
    bool header = true;
    while (std::fgets(line, sizeof line, file.get())) {
        std::string text(line);
        if (header) {
            header = false;
            continue;
        }
        text = text.substr(0, text.find(','));
        if (text.empty() || text == "\r\n" || text == "\n")
            continue;
        if (days == 0)
            first = text;
        last = text;
        ++days;
    }
    return days;
}

} // namespace

bool checkConnection(const SourceRow& row, const ServiceAddresses& addresses, const ClientFactory& makeClient,
                     const CheckRequest& request, const std::function<void(const std::string& line)>& tell)
{
    const std::unique_ptr<FetchSource> source = row.makeFetch(addresses);
    FetchSettings settings = request.fetch;
    settings.requestTimeLimit = requestTimeLimit(addresses);
    settings.proxy = addresses.setting("Proxy");
    // An address told may carry the key (EODHD's goes in the query): no line holds it.
    const std::string key = row.key ? keyOf(*row.key, addresses) : std::string();
    const std::function<void(const std::string&)> say = [&](const std::string& line) {
        tell(withoutProxyPassword(withoutKey(line, key), settings.proxy));
    };
    const DateRange range = source->dateRange(settings);
    auto date = [](const CivilDate& d) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
        return std::string(text);
    };
    say("Checking " + std::string(row.name) + " with " + request.ticker + ", the days from " + date(range.start) +
        " to " + date(range.end) + ".");
    const ProxySetting proxy = parseProxySetting(settings.proxy);
    if (proxy.kind == ProxySetting::Kind::Invalid) {
        say("Proxy: the Proxy setting is no proxy address (http://, https://, socks5:// or socks5h://, a host, "
            "an optional :port and user:password@), or none; nothing was asked.");
        return false;
    }

    ClientSettings clientSettings;
    clientSettings.followRedirects = source->followRedirects();
    clientSettings.requestTimeLimit = settings.requestTimeLimit;
    clientSettings.stop = request.stop;
    clientSettings.proxy = settings.proxy;
    clientSettings.browserSession = source->browserSession();
    clientSettings.describeConnections = true;
    auto telling = std::make_unique<TellingClient>(makeClient(clientSettings), say);
    TellingClient* tellingClient = telling.get();
    std::unique_ptr<HttpClient> client = std::move(telling);
    if (const RequestPacing pacing = source->pacing(); pacing.paced())
        client = std::make_unique<PacedClient>(std::move(client), pacing, [&](std::chrono::milliseconds pause) {
            if (tellingClient->lastWasBusy())
                say("Rate limit: Pelmora waits " + std::to_string((pause.count() + 999) / 1000) + " s and asks again.");
            return request.wait(pause);
        });
    SayingSteps steps(say);
    source->setStepLog(&steps);

    const std::string path = downloadPath(settings.tempDir, "check-" + source->fileSymbol(request.ticker, false), {});
    bool arrived = false;
    try {
        FilePtr file(std::fopen(path.c_str(), "wb"));
        if (!file)
            throw std::runtime_error("Cannot create file \"" + path + "\".");
        source->requestHistory(*client, request.ticker, range, file.get());
        if (std::fclose(file.release()) != 0)
            throw std::runtime_error("Cannot write file \"" + path + "\".");
        long size = 0;
        const std::string form = formOf(path, size);
        ConversionContext context;
        context.saveToDir = settings.tempDir;
        context.tempDir = settings.tempDir;
        context.regional.shortDatePattern = "yyyy-MM-dd";
        context.regional.dateSeparator = '-';
        std::string failure;
        context.failure = &failure;
        const bool converted = row.convert(path, context);
        const std::string output = conversionOutputPath(path, context);
        std::string first, last;
        const int days = converted ? daysIn(output, first, last) : 0;
        removeFile(output);
        say("Answer: " + form + ", " + std::to_string(size) + " bytes; " +
            (days > 0 ? std::to_string(days) + (days == 1 ? " day" : " days") + " of history (" + last + " to " +
                            first + ")."
                      : "no history in it" + (failure.empty() ? std::string() : " (" + failure + ")") + "."));
        arrived = days > 0;
    } catch (const RequestStopped&) {
        say("Stopped.");
    } catch (const std::exception& error) {
        say(std::string("Failed: ") + error.what());
    }
    removeFile(path);
    source->setStepLog(nullptr);
    say(arrived ? "Result: a history arrived; " + std::string(row.name) + " answers this computer."
                : "Result: no history arrived.");
    return arrived;
}

} // namespace pelmora
