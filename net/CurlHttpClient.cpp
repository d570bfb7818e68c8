/*
 * Sends HTTP requests through libcurl and turns their outcome into a body, an answer or an
 * exception. The public methods differ in where the body goes and which statuses they accept; all
 * of them fill a Transfer and call perform, which sets up the handle, drives it in a loop and
 * sorts out failures. The callbacks write what they see into that Transfer, and perform reads it
 * afterwards. One easy handle serves all requests of a client, so connections and cookies carry
 * over and requests must run one after another.
 */
#include "CurlHttpClient.h"

#include "CookieFile.h"
#include "PercentEncoding.h"

#include <curl/curl.h>

#include <cstring>
#include <ctime>
#include <optional>
#include <mutex>
#include <stdexcept>

namespace pelmora {

using Clock = std::chrono::steady_clock;

// What one request gathers. It lives in the calling method, and the callbacks reach it through a
// plain pointer, so it must outlast the transfer. The limit starts at 0, which refuses the first
// byte of a kept body, so each caller has to set it.
struct CurlHttpClient::Transfer {
    std::string* text = nullptr; // the body as text, or
    std::FILE* file = nullptr;   // the body into a file
    bool anyStatus = false;      // the body is kept whatever the status
    std::string statusLine;
    std::optional<std::chrono::seconds> retryAfter; // of the last answer
    std::string excerpt;                            // the start of an error body, which may say why
    std::vector<std::string> cookiesSet;            // names
    std::string tls, alpn;                          // from libcurl's notes, when they are asked for
    bool writeFailed = false;
    std::uint64_t limit = 0; // the most body bytes kept
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool connected = false; // the connection stands (new or reused): the read time-out runs
    Clock::time_point lastByte = Clock::now();
    const StopToken* stop = nullptr;

    bool stopAsked() const { return stop && stop->stopRequested(); }

    // Judged by the latest status line, so the answer changes from hop to hop during redirects.
    bool success() const
    {
        const int code = statusCodeOf(statusLine);
        return code >= 200 && code < 300;
    }
};

namespace {
constexpr std::size_t ExcerptBytes = 512;
constexpr std::size_t MostCookieNames = 64;
} // namespace

namespace {

// The header list of one request, freed whatever happens.
struct HeaderList {
    curl_slist* list = nullptr;
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(list); }
    // libcurl copies the text, so a temporary string may be passed.
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// libcurl's global set-up has to come before the handles are made, and call_once keeps it to one
// run even when clients are made on several threads.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A Retry-After value: seconds, or the date to wait until; empty when it is neither.
std::optional<std::chrono::seconds> retryAfterOf(std::string value)
{
    const std::size_t first = value.find_first_not_of(" \t");
    const std::size_t last = value.find_last_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::nullopt;
    value = value.substr(first, last - first + 1);
    if (value.find_first_not_of("0123456789") == std::string::npos) {
        // Ten digits or more may not fit a 32-bit long and would make stol throw, so such a wait
        // is capped at nine nines.
        if (value.size() > 9)
            return std::chrono::seconds(999999999);
        return std::chrono::seconds(std::stol(value));
    }
    // curl_getdate answers -1 for text it can't read as a date.
    const time_t until = curl_getdate(value.c_str(), nullptr);
    if (until < 0)
        return std::nullopt;
    const time_t now = std::time(nullptr);
    // A date already past means no wait, not a negative one.
    return std::chrono::seconds(until > now ? std::int64_t(until - now) : 0);
}

// libcurl calls this once for each header line, those of redirects included. Returning anything
// but the full length would end the transfer.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(user);
    const std::size_t length = size * count;
    transfer->lastByte = Clock::now();
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        std::string line(data, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        transfer->statusLine = line; // one per hop; the last one counts
        // A new status line starts a new answer, so a wait asked for by an earlier hop must not be
        // taken for the last one's.
        transfer->retryAfter.reset();
    } else if (length > 12 && curl_strnequal(data, "Retry-After:", 12)) {
        transfer->retryAfter = retryAfterOf(std::string(data + 12, length - 12));
    } else if (length > 11 && curl_strnequal(data, "Set-Cookie:", 11) &&
               transfer->cookiesSet.size() < MostCookieNames) {
        // The name only: a cookie's value is the session's own.
        const std::string field(data + 11, std::min<std::size_t>(length - 11, 256));
        // Example: " sid=abc" has its first character at 1 and the equals sign at 4; the last
        // non-blank before that is at 3, which gives "sid". A field without a name before the
        // equals sign is skipped.
        const std::size_t first = field.find_first_not_of(" \t");
        const std::size_t equals = field.find('=');
        if (first != std::string::npos && equals != std::string::npos && equals > first)
            transfer->cookiesSet.push_back(field.substr(first, field.find_last_not_of(" \t", equals - 1) - first + 1));
    }
    return length;
}

// libcurl's notes on a transfer: only what TLS agreed on is read. (Request fields, a
// proxy's credentials among them, come as other kinds and are never looked at.)
int onDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user)
{
    if (type != CURLINFO_TEXT)
        return 0;
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(user);
    std::string line(data, std::min<std::size_t>(size, 512));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // These texts are libcurl's wording for people, not a fixed interface. If they change, the two
    // facts stay empty and the transfer itself is unaffected.
    constexpr std::string_view tls = "SSL connection using ";
    if (line.rfind(tls, 0) == 0)
        transfer->tls = line.substr(tls.size());
    // "server accepted " is 16 characters long, so "ALPN: server accepted h2" leaves "h2".
    const std::size_t accepted = line.find("server accepted ");
    if (line.rfind("ALPN", 0) == 0 && accepted != std::string::npos)
        transfer->alpn = line.substr(accepted + 16);
    return 0;
}

// libcurl calls this when a connection is ready and the request is about to go out. Setting
// lastByte here keeps the time spent connecting out of the read time-out. The connected flag isn't
// cleared at a redirect, so the time-out goes on running while the next hop connects.
int onConnected(void* user, char*, char*, int, int)
{
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(user);
    transfer->connected = true;
    transfer->lastByte = Clock::now();
    return CURL_PREREQFUNC_OK;
}

// Takes one piece of the body. Returning less than was given makes libcurl stop with a write
// error; the tooLarge and writeFailed flags tell perform which of the two reasons it was.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(user);
    const std::size_t length = size * count;
    transfer->lastByte = Clock::now();
    if (!transfer->success() && !transfer->anyStatus) {
        // An error body is never kept; its start may say why.
        if (transfer->excerpt.size() < ExcerptBytes)
            transfer->excerpt.append(data, std::min(length, ExcerptBytes - transfer->excerpt.size()));
        return length;
    }
    // Counted after decompression, so a small compressed answer can't unpack beyond the limit. A
    // body of exactly the limit passes; the piece that would cross it isn't stored, but earlier
    // pieces stay where they were put.
    transfer->received += length;
    if (transfer->received > transfer->limit) {
        transfer->tooLarge = true;
        return 0;
    }
    if (transfer->text) {
        transfer->text->append(data, length);
    } else if (transfer->file) {
        if (std::fwrite(data, 1, length, transfer->file) != length) {
            transfer->writeFailed = true;
            return 0;
        }
    }
    return length;
}

// Called by libcurl while it works on the transfer, also while it waits: a non-zero answer
// ends the transfer there.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // libcurl reports this end as CURLE_ABORTED_BY_CALLBACK, which perform looks for when it
    // decides that the run was stopped.
    return static_cast<const CurlHttpClient::Transfer*>(user)->stopAsked() ? 1 : 0;
}

// The codings of a wanted Accept-Encoding that libcurl can take off again, in its order.
std::string decodableCodings(const std::string& wanted)
{
    // Which codings can be decoded depends on how the libcurl in use was built.
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    std::string out;
    std::size_t start = 0;
    while (start <= wanted.size()) {
        // When no comma is left, min turns npos into the text's end. The next start then lies one
        // past the end, and the loop finishes.
        const std::size_t comma = std::min(wanted.find(',', start), wanted.size());
        std::string coding = wanted.substr(start, comma - start);
        start = comma + 1;
        coding.erase(0, coding.find_first_not_of(' '));
        coding.erase(coding.find_last_not_of(' ') + 1);
        // A weight is ignored for the test but kept in the result: with gzip and Brotli built in,
        // "gzip, foo, br;q=0.5" becomes "gzip, br;q=0.5".
        const std::string name = coding.substr(0, coding.find(';'));
        const bool decodable = ((name == "gzip" || name == "deflate") && (info->features & CURL_VERSION_LIBZ)) ||
                               (name == "br" && (info->features & CURL_VERSION_BROTLI)) ||
                               (name == "zstd" && (info->features & CURL_VERSION_ZSTD)) || name == "identity";
        if (decodable)
            out += (out.empty() ? "" : ", ") + coding;
    }
    return out;
}

// The address without its query or fragment, which may carry a key or a token.
std::string withoutQuery(const std::string& url)
{
    return url.substr(0, url.find_first_of("?#"));
}

// Names the step at which a transfer failed. libcurl's code alone is often not enough, so the use
// of a proxy and whether a connection ever stood decide between the candidates.
TransferFacts::Stage stageOf(CURLcode result, bool throughProxy, bool connected)
{
    using Stage = TransferFacts::Stage;
    switch (result) {
    case CURLE_OK:
        return Stage::None;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Stage::ProxyLookup;
    case CURLE_COULDNT_RESOLVE_HOST:
        return Stage::NameLookup;
    case CURLE_COULDNT_CONNECT:
        // With a proxy, the proxy is the host libcurl connects to, so a failed connection is the
        // proxy's.
        return throughProxy ? Stage::Proxy : Stage::Connect;
    case CURLE_PROXY:
    case CURLE_RECV_ERROR:
        // A receive error before the connection stands comes from the talk with the proxy, for
        // example when it refuses the tunnel. Later it concerns the answer.
        return throughProxy && !connected ? Stage::Proxy : Stage::Answer;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return Stage::Tls;
    case CURLE_OPERATION_TIMEDOUT:
        // libcurl uses one code for its connect time-out and for a transfer that is too slow; the
        // flag tells them apart.
        return connected ? Stage::Answer : Stage::Connect;
    default:
        return Stage::Answer;
    }
}

} // namespace

// The proxy is parsed from m_options because the parameter has been moved from by then. This needs
// m_options to be declared before m_proxy in the class.
CurlHttpClient::CurlHttpClient(Options options)
    : m_options(std::move(options)), m_proxy(parseProxySetting(m_options.proxy))
{
    initialiseCurlOnce();
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_easy || !m_multi)
        throw TransportError("The HTTP client could not be started.");
    curl_easy_setopt(m_easy, CURLOPT_COOKIEFILE, ""); // cookies in memory, sent back
    // Cookies kept by an earlier run go in before the first request. Each line is already in the
    // form that CURLOPT_COOKIELIST takes, and expired ones have been left out by read.
    if (!m_options.cookieFile.empty())
        for (const std::string& line : cookiefile::read(m_options.cookieFile, std::time(nullptr)))
            curl_easy_setopt(m_easy, CURLOPT_COOKIELIST, line.c_str());
}

CurlHttpClient::~CurlHttpClient()
{
    curl_multi_cleanup(m_multi);
    curl_easy_cleanup(m_easy);
}

// Returns the body only for a 2xx status; any other ends in an HttpStatusError from perform.
std::string CurlHttpClient::getText(const std::string& url)
{
    std::string body;
    Transfer transfer;
    transfer.text = &body;
    transfer.limit = m_options.maxTextBytes;
    perform(url, transfer, nullptr, Post::None);
    return body;
}

// The file stays the caller's and isn't closed here. After a failure it may hold the first part of
// the body.
void CurlHttpClient::getToFile(const std::string& url, std::FILE* file)
{
    Transfer transfer;
    transfer.file = file;
    transfer.limit = m_options.maxFileBytes;
    perform(url, transfer, nullptr, Post::None);
}

namespace {
// Names and values are both encoded, so an "&" or "=" inside a value can't be taken for a
// separator. The fields keep the order they have in the form.
std::string formBody(const FormFields& form)
{
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty())
            body += '&';
        body += percentEncoded(name, PercentForm::FormValue) + '=' + percentEncoded(value, PercentForm::FormValue);
    }
    return body;
}
} // namespace

void CurlHttpClient::postForm(const std::string& url, const FormFields& form, std::FILE* file)
{
    const std::string body = formBody(form);
    Transfer transfer;
    transfer.file = file;
    transfer.limit = m_options.maxFileBytes;
    // OldForm makes perform use HTTP/1.0 on a new connection and repeat the post after a 301 or
    // 302.
    perform(url, transfer, &body, Post::OldForm);
}

// An error status comes back as an ordinary answer with its body; exceptions are left for requests
// that were stopped or failed on the way.
HttpAnswer CurlHttpClient::getAnswer(const std::string& url)
{
    HttpAnswer answer;
    Transfer transfer;
    transfer.text = &answer.body;
    transfer.anyStatus = true;
    transfer.limit = m_options.maxTextBytes;
    perform(url, transfer, nullptr, Post::None);
    answer.statusLine = transfer.statusLine;
    answer.status = statusCodeOf(transfer.statusLine);
    // noteFacts stored this during perform. It is the address after redirects, with its query,
    // whereas the one in the facts has the query cut off.
    answer.url = m_answeredBy;
    answer.retryAfter = transfer.retryAfter;
    return answer;
}

HttpAnswer CurlHttpClient::postAnswer(const std::string& url, const FormFields& form)
{
    const std::string body = formBody(form);
    HttpAnswer answer;
    Transfer transfer;
    transfer.text = &answer.body;
    transfer.anyStatus = true;
    transfer.limit = m_options.maxTextBytes;
    // BrowserForm lets a 301 or 302 turn the post into a GET, so the answer may be that of a page
    // fetched afterwards.
    perform(url, transfer, &body, Post::BrowserForm);
    answer.statusLine = transfer.statusLine;
    answer.status = statusCodeOf(transfer.statusLine);
    answer.url = m_answeredBy;
    answer.retryAfter = transfer.retryAfter;
    return answer;
}

// Closes nothing now: the next request opens a new connection, and perform then clears the flag.
void CurlHttpClient::disconnect()
{
    m_freshConnection = true;
}

// Runs one request from set-up to verdict. It returns normally only when the transfer succeeded
// and the status is acceptable; otherwise it throws. Facts are gathered before the verdict, so
// they describe failed requests as well.
void CurlHttpClient::perform(const std::string& url, Transfer& transfer, const std::string* postBody, Post post)
{
    transfer.stop = m_options.stop;
    // Facts and address are emptied first, so a request that fails early can't show those of the
    // one before.
    m_facts = TransferFacts();
    m_facts.url = withoutQuery(url);
    m_answeredBy.clear();
    if (transfer.stopAsked())
        throw RequestStopped();
    const ProxyRoute route = proxyRoute(m_proxy, url);
    m_facts.proxy = maskedProxy(route.url);
    m_facts.proxyFrom = route.from;
    // A bad proxy setting ends the request before anything is sent, instead of going out directly
    // without the proxy.
    if (route.invalid) {
        m_facts.failedAt = TransferFacts::Stage::Proxy;
        m_facts.failure = "The Proxy setting is no proxy address: it takes http://, https://, socks5:// or socks5h:// "
                          "and a host (with :port and user:password@ where needed), or none.";
        throw TransportError(m_facts.failure);
    }
    // Options stay on the handle from one request to the next, so whatever may differ is set again
    // each time, including the values that switch something off.
    CURL* e = m_easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its time-outs, which would not suit a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The proxy chosen here, or none: libcurl's own reading of the environment is never
    // left to run beside it. A redirect keeps it, but for the hosts the environment's
    // no-proxy list names.
    curl_easy_setopt(e, CURLOPT_PROXY, route.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, route.noProxy.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.connectTimeout.count()));
    // A transfer that stays below this speed for slowFor is ended by libcurl itself. libcurl takes
    // the time in seconds, so slowFor must count seconds.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, m_options.slowBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(m_options.slowFor.count()));
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, m_options.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, m_options.maxRedirects);
    // A redirect may lead to another web address, never to a file or another protocol.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A form post that was moved (301, 302) is posted again, form and all, to the new
    // address: sent on as a plain GET it would ask for nothing. A 303 still means "get
    // the answer there". A browser's form goes on as a GET, as browsers send it.
    curl_easy_setopt(e, CURLOPT_POSTREDIR,
                     post == Post::BrowserForm ? 0L : long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    // The progress callback, and with it the stop during a transfer, runs only when progress
    // reports are switched on.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // Without these notes onDebug isn't called, and the tls and alpn facts stay empty.
    curl_easy_setopt(e, CURLOPT_VERBOSE, m_options.describeConnections ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &transfer);
    // The old services' posts go out as HTTP/1.0 on a connection of their own.
    const long version = post == Post::OldForm ? long(CURL_HTTP_VERSION_1_0)
                         : m_options.http2     ? long(CURL_HTTP_VERSION_2TLS)
                                               : long(CURL_HTTP_VERSION_1_1);
    // CURL_HTTP_VERSION_2TLS tries HTTP/2 on https addresses only; plain http stays with HTTP/1.1.
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, version);
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, (m_freshConnection || post == Post::OldForm) ? 1L : 0L);
    // The wish for a new connection counts for one request; failures further down set it again.
    m_freshConnection = false;
    if (postBody) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The size must be set before the fields: CURLOPT_COPYPOSTFIELDS copies that many bytes at
        // once.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(postBody->size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, postBody->c_str());
    } else {
        // Takes the handle back to GET after an earlier post.
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    // Compressed answers are taken off as they come: the caps and the parsers see the
    // body as the service would send it plain.
    const std::string codings = fields.acceptEncoding.empty() ? std::string() : decodableCodings(fields.acceptEncoding);
    // Null switches decoding off, so a compressed body sent unasked would arrive as it is.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, codings.empty() ? nullptr : codings.c_str());
    char errorText[CURL_ERROR_SIZE] = {};
    // libcurl writes into this local array, so it is detached again after the loop.
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);

    // Only the fields the program sets go out, in this order; a field the extra ones
    // name goes out there instead.
    HeaderList headers;
    // Header names are compared without regard to case, as HTTP treats them.
    auto named = [this](const std::string& name) {
        for (const auto& extra : fields.extraHeaders)
            if (curl_strequal(extra.first.c_str(), name.c_str()))
                return true;
        return false;
    };
    // An empty value means that the field isn't sent by this step.
    auto add = [&headers, &named](const std::string& name, const std::string& value) {
        if (!value.empty() && !named(name))
            headers.add(name + ": " + value);
    };
    const std::string contentType = postBody ? postContentType(fields) : fields.contentType;
    add("Accept", fields.accept);
    add("Accept-Language", fields.acceptLanguage);
    add("Accept-Encoding", codings);
    add("Connection", fields.connection);
    add("Content-Type", contentType);
    add("Referer", fields.referer);
    add("User-Agent", fields.userAgent);
    for (const auto& [name, value] : fields.extraHeaders) {
        // An extra Accept-Encoding decides only the place and the spelling of the name. The value
        // is the filtered list, so no coding is announced that libcurl can't take off.
        if (curl_strequal(name.c_str(), "Accept-Encoding")) {
            if (!codings.empty())
                headers.add(name + ": " + codings);
        } else if (!value.empty()) {
            headers.add(name + ": " + value);
        }
    }
    // A name with nothing after the colon removes the header libcurl would add. Without Expect, a
    // larger post doesn't wait for the server's go-ahead.
    headers.add("Expect:");
    // libcurl would otherwise give a post a form content type of its own.
    if (contentType.empty() && !named("Content-Type"))
        headers.add("Content-Type:");
    // libcurl keeps only the pointer, so the list must live until the transfer is over. The option
    // is cleared after the loop, before HeaderList frees it.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.list);

    const Clock::time_point started = Clock::now();
    transfer.lastByte = started;
    // The multi interface is used for a single transfer because its calls return quickly, which
    // leaves room for the time limits, the stop and the pump between steps.
    curl_multi_add_handle(m_multi, e);
    CURLcode result = CURLE_OK;
    bool done = false;
    bool timedOut = false;
    bool overTime = false;
    while (!done) {
        int running = 0;
        curl_multi_perform(m_multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        // Tested before the time limits, so a transfer that has just finished keeps its result
        // even when it ran over.
        if (done)
            break;
        // The read time-out runs once the connection stands, between received bytes; a
        // kept-alive connection stands at once.
        if (transfer.connected && Clock::now() - transfer.lastByte > m_options.readTimeout) {
            timedOut = true;
            break;
        }
        // Counts from the start of the request, with connecting and redirects included.
        if (Clock::now() - started > m_options.requestTimeLimit) {
            overTime = true;
            break;
        }
        if (transfer.stopAsked())
            break;
        // Waits up to 20 ms for network activity, which bounds the delay before a stop or time
        // limit is noticed. The pump must not start another request on this client, whose handle
        // is still in use.
        curl_multi_poll(m_multi, nullptr, 0, 20, nullptr);
        if (m_options.pump)
            m_options.pump();
    }
    // Also ends a transfer that the loop left before it was done.
    curl_multi_remove_handle(m_multi, e);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);
    // After a break out of the loop the result is still CURLE_OK, so the stage noted here is None.
    noteFacts(route, transfer, result);
    // Done before the failure checks, so cookies that came with an error status are kept too.
    if (!transfer.cookiesSet.empty())
        keepCookies();

    // The stage derived from libcurl's code wins; the one given here fills in only where that is
    // None, as after a time-out found by the loop.
    auto fail = [this](TransferFacts::Stage stage, const std::string& text) {
        if (m_facts.failedAt == TransferFacts::Stage::None)
            m_facts.failedAt = stage;
        m_facts.failure = text;
        return TransportError(text);
    };
    // A stop ends a transfer under way; one that had just ended keeps its answer, and the
    // run stops before the next one.
    if (transfer.stopAsked() && (!done || result == CURLE_ABORTED_BY_CALLBACK)) {
        // The exchange was cut off in the middle, so the next request starts on a new connection.
        // The time-outs and the size limit below do the same.
        m_freshConnection = true;
        m_facts.failure = "The run was stopped.";
        throw RequestStopped();
    }
    if (timedOut) {
        m_freshConnection = true;
        throw fail(TransferFacts::Stage::Answer, "Read timed out.");
    }
    if (overTime) {
        m_freshConnection = true;
        throw fail(TransferFacts::Stage::Answer,
                   "The request took longer than " + std::to_string(m_options.requestTimeLimit.count()) + " s.");
    }
    // A server that closes without sending anything gets an exception type of its own, so a caller
    // can tell it from other transport failures.
    if (result == CURLE_GOT_NOTHING) {
        m_facts.failedAt = TransferFacts::Stage::Answer;
        m_facts.failure = SilentError().what();
        throw SilentError();
    }
    // This and the next check must come before the general one: libcurl reports both as a write
    // error, which would hide the real reason.
    if (transfer.tooLarge) {
        m_freshConnection = true;
        throw fail(TransferFacts::Stage::Answer,
                   "The answer is larger than " + std::to_string(transfer.limit) + " bytes.");
    }
    if (transfer.writeFailed) {
        m_facts.failure = "The answer could not be written to the download file.";
        // Not a TransportError, since the fault lies with the local file and not with the network.
        throw std::runtime_error(m_facts.failure);
    }
    if (result != CURLE_OK) {
        // No message of the client holds the proxy's password.
        throw fail(m_facts.failedAt,
                   withoutProxyPassword(errorText[0] ? errorText : curl_easy_strerror(result), route.url));
    }
    // The transfer itself worked, so failure stays empty and the status line in the facts tells
    // what happened.
    if (!transfer.success() && !transfer.anyStatus)
        throw HttpStatusError(transfer.statusLine, transfer.retryAfter, transfer.excerpt);
}

// Copies what libcurl knows about the last transfer into m_facts and m_answeredBy. It must run
// before the handle is used again, as the strings libcurl hands out belong to the handle.
void CurlHttpClient::noteFacts(const ProxyRoute& route, const Transfer& transfer, int code)
{
    CURL* e = m_easy;
    const auto result = CURLcode(code);
    const char* answered = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &answered) == CURLE_OK && answered)
        m_answeredBy = answered;
    m_facts.answeredBy = withoutQuery(m_answeredBy);
    const char* ip = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip)
        m_facts.ip = ip;
    curl_easy_getinfo(e, CURLINFO_PRIMARY_PORT, &m_facts.port);
    // The times run from the start of the request and aren't lengths of steps: a lookup of 20 ms
    // and a connect of 50 ms mean 30 ms for connecting. The TLS time stays 0 without TLS.
    curl_off_t lookup = 0, connect = 0, tls = 0, total = 0;
    curl_easy_getinfo(e, CURLINFO_NAMELOOKUP_TIME_T, &lookup);
    curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connect);
    curl_easy_getinfo(e, CURLINFO_APPCONNECT_TIME_T, &tls);
    curl_easy_getinfo(e, CURLINFO_TOTAL_TIME_T, &total);
    m_facts.lookup = std::chrono::microseconds(lookup);
    m_facts.connect = std::chrono::microseconds(connect);
    m_facts.tlsDone = std::chrono::microseconds(tls);
    m_facts.total = std::chrono::microseconds(total);
    long version = 0;
    curl_easy_getinfo(e, CURLINFO_HTTP_VERSION, &version);
    m_facts.httpVersion = version == CURL_HTTP_VERSION_1_0   ? "HTTP/1.0"
                          : version == CURL_HTTP_VERSION_1_1 ? "HTTP/1.1"
                          : version == CURL_HTTP_VERSION_2_0 ? "HTTP/2"
                          : version == CURL_HTTP_VERSION_3   ? "HTTP/3"
                                                             : "";
    long connects = 0;
    curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &connects);
    // No new connection is also counted when the request failed before it had one, so connected is
    // needed to call it reused.
    m_facts.reused = connects == 0 && transfer.connected;
    curl_easy_getinfo(e, CURLINFO_REDIRECT_COUNT, &m_facts.redirects);
    m_facts.statusLine = transfer.statusLine;
    m_facts.tls = transfer.tls;
    m_facts.alpn = transfer.alpn;
    m_facts.cookiesSet = transfer.cookiesSet;
    m_facts.failedAt = stageOf(result, !route.url.empty(), transfer.connected);
}

// Writes the whole cookie store of the handle, not just the cookies of the last answer, because
// the file is replaced each time.
void CurlHttpClient::keepCookies()
{
    if (m_options.cookieFile.empty())
        return;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(m_easy, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return;
    std::vector<std::string> lines;
    // Session cookies and expired ones are in this list as well; cookiefile::write leaves them
    // out.
    for (const curl_slist* item = list; item; item = item->next)
        lines.emplace_back(item->data);
    // The list belongs to the caller, and its texts have been copied into lines by now.
    curl_slist_free_all(list);
    // A session that cannot be kept is only asked for again in the next run.
    cookiefile::write(m_options.cookieFile, lines, std::time(nullptr));
}

// The returned function keeps its own copies of the pump and the file name, so it can make clients
// long after this call.
ClientFactory curlClientFactory(std::function<void()> pump, std::string cookieFile)
{
    return [pump = std::move(pump),
            cookieFile = std::move(cookieFile)](const ClientSettings& settings) -> std::unique_ptr<HttpClient> {
        CurlHttpClient::Options options;
        options.followRedirects = settings.followRedirects;
        options.requestTimeLimit = settings.requestTimeLimit;
        options.stop = settings.stop;
        options.pump = pump;
        options.proxy = settings.proxy;
        options.http2 = settings.browserSession;
        // Only browser sessions read and write the cookie file. Other clients get an empty name,
        // which keeps their cookies in memory until they are destroyed.
        options.cookieFile = settings.browserSession ? cookieFile : std::string();
        options.describeConnections = settings.describeConnections;
        return std::make_unique<CurlHttpClient>(options);
    };
}

} // namespace pelmora
