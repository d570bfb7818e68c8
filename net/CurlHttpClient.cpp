#include "CurlHttpClient.h"

#include "PercentEncoding.h"

#include <curl/curl.h>

#include <cstring>
#include <ctime>
#include <optional>
#include <mutex>
#include <stdexcept>

namespace pelmora {

using Clock = std::chrono::steady_clock;

struct CurlHttpClient::Transfer {
    std::string* text = nullptr; // the body as text, or
    std::FILE* file = nullptr;   // the body into a file
    std::string statusLine;
    std::optional<std::chrono::seconds> retryAfter; // of the last answer
    bool writeFailed = false;
    std::uint64_t limit = 0; // the most body bytes kept
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool connected = false; // the connection stands (new or reused): the read time-out runs
    Clock::time_point lastByte = Clock::now();
    const StopToken* stop = nullptr;

    bool stopAsked() const { return stop && stop->stopRequested(); }

    bool success() const
    {
        const int code = statusCodeOf(statusLine);
        return code >= 200 && code < 300;
    }
};

namespace {

// The header list of one request, freed whatever happens.
struct HeaderList {
    curl_slist* list = nullptr;
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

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
        if (value.size() > 9)
            return std::chrono::seconds(999999999);
        return std::chrono::seconds(std::stol(value));
    }
    const time_t until = curl_getdate(value.c_str(), nullptr);
    if (until < 0)
        return std::nullopt;
    const time_t now = std::time(nullptr);
    return std::chrono::seconds(until > now ? std::int64_t(until - now) : 0);
}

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
        transfer->retryAfter.reset();
    } else if (length > 12 && curl_strnequal(data, "Retry-After:", 12)) {
        transfer->retryAfter = retryAfterOf(std::string(data + 12, length - 12));
    }
    return length;
}

int onConnected(void* user, char*, char*, int, int)
{
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(user);
    transfer->connected = true;
    transfer->lastByte = Clock::now();
    return CURL_PREREQFUNC_OK;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(user);
    const std::size_t length = size * count;
    transfer->lastByte = Clock::now();
    if (!transfer->success())
        return length; // an error body is never kept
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
    return static_cast<const CurlHttpClient::Transfer*>(user)->stopAsked() ? 1 : 0;
}

} // namespace

CurlHttpClient::CurlHttpClient(Options options) : m_options(std::move(options))
{
    initialiseCurlOnce();
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_easy || !m_multi)
        throw TransportError("The HTTP client could not be started.");
    curl_easy_setopt(m_easy, CURLOPT_COOKIEFILE, ""); // cookies in memory, sent back
}

CurlHttpClient::~CurlHttpClient()
{
    curl_multi_cleanup(m_multi);
    curl_easy_cleanup(m_easy);
}

std::string CurlHttpClient::getText(const std::string& url)
{
    std::string body;
    Transfer transfer;
    transfer.text = &body;
    transfer.limit = m_options.maxTextBytes;
    perform(url, transfer, nullptr);
    return body;
}

void CurlHttpClient::getToFile(const std::string& url, std::FILE* file)
{
    Transfer transfer;
    transfer.file = file;
    transfer.limit = m_options.maxFileBytes;
    perform(url, transfer, nullptr);
}

void CurlHttpClient::postForm(const std::string& url, const FormFields& form, std::FILE* file)
{
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty())
            body += '&';
        body += percentEncoded(name, PercentForm::FormValue) + '=' + percentEncoded(value, PercentForm::FormValue);
    }
    Transfer transfer;
    transfer.file = file;
    transfer.limit = m_options.maxFileBytes;
    perform(url, transfer, &body);
}

void CurlHttpClient::disconnect()
{
    m_freshConnection = true;
}

void CurlHttpClient::perform(const std::string& url, Transfer& transfer, const std::string* postBody)
{
    transfer.stop = m_options.stop;
    if (transfer.stopAsked())
        throw RequestStopped();
    CURL* e = m_easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROXY, ""); // never a proxy, whatever the environment says
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, m_options.slowBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(m_options.slowFor.count()));
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, m_options.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, m_options.maxRedirects);
    // A redirect may lead to another web address, never to a file or another protocol.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A form post that was moved (301, 302) is posted again, form and all, to the new
    // address: sent on as a plain GET it would ask for nothing. A 303 still means "get
    // the answer there".
    curl_easy_setopt(e, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // A post goes out as HTTP/1.0 on a connection of its own.
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                     postBody ? long(CURL_HTTP_VERSION_1_0) : long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, (m_freshConnection || postBody) ? 1L : 0L);
    m_freshConnection = false;
    if (postBody) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(postBody->size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, postBody->c_str());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);

    // Only the fields the program sets go out, in this order.
    HeaderList headers;
    auto add = [&headers](const std::string& name, const std::string& value) {
        if (!value.empty())
            headers.add(name + ": " + value);
    };
    const std::string contentType = postBody ? postContentType(fields) : fields.contentType;
    add("Accept", fields.accept);
    add("Accept-Language", fields.acceptLanguage);
    add("Accept-Encoding", fields.acceptEncoding);
    add("Connection", fields.connection);
    add("Content-Type", contentType);
    add("Referer", fields.referer);
    add("User-Agent", fields.userAgent);
    for (const auto& [name, value] : fields.extraHeaders)
        add(name, value);
    headers.add("Expect:");
    if (contentType.empty())
        headers.add("Content-Type:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.list);

    const Clock::time_point started = Clock::now();
    transfer.lastByte = started;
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
        if (done)
            break;
        // The read time-out runs once the connection stands, between received bytes; a
        // kept-alive connection stands at once.
        if (transfer.connected && Clock::now() - transfer.lastByte > m_options.readTimeout) {
            timedOut = true;
            break;
        }
        if (Clock::now() - started > m_options.requestTimeLimit) {
            overTime = true;
            break;
        }
        if (transfer.stopAsked())
            break;
        curl_multi_poll(m_multi, nullptr, 0, 20, nullptr);
        if (m_options.pump)
            m_options.pump();
    }
    curl_multi_remove_handle(m_multi, e);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);

    // A stop ends a transfer under way; one that had just ended keeps its answer, and the
    // run stops before the next one.
    if (transfer.stopAsked() && (!done || result == CURLE_ABORTED_BY_CALLBACK)) {
        m_freshConnection = true;
        throw RequestStopped();
    }
    if (timedOut) {
        m_freshConnection = true;
        throw TransportError("Read timed out.");
    }
    if (overTime) {
        m_freshConnection = true;
        throw TransportError("The request took longer than " + std::to_string(m_options.requestTimeLimit.count()) +
                             " s.");
    }
    if (result == CURLE_GOT_NOTHING)
        throw SilentError();
    if (transfer.tooLarge) {
        m_freshConnection = true;
        throw TransportError("The answer is larger than " + std::to_string(transfer.limit) + " bytes.");
    }
    if (transfer.writeFailed)
        throw std::runtime_error("The answer could not be written to the download file.");
    if (result != CURLE_OK) {
        const std::string text = errorText[0] ? errorText : curl_easy_strerror(result);
        throw TransportError(text);
    }
    if (!transfer.success())
        throw HttpStatusError(transfer.statusLine, transfer.retryAfter);
}

ClientFactory curlClientFactory(std::function<void()> pump)
{
    return [pump = std::move(pump)](const ClientSettings& settings) -> std::unique_ptr<HttpClient> {
        CurlHttpClient::Options options;
        options.followRedirects = settings.followRedirects;
        options.requestTimeLimit = settings.requestTimeLimit;
        options.stop = settings.stop;
        options.pump = pump;
        return std::make_unique<CurlHttpClient>(options);
    };
}

} // namespace pelmora
