// Every source of the source table on the shared fetch loop, for one list entry of any
// text and a lookup answer of any text (a company name of any length, with separators,
// dots, control characters): the lookup's name is cut and cleaned, the symbol forms and
// the requests are built, and the download file is made. Checked: every request goes to
// the service's own host and port, no request field carries a line break, and the only
// file made is one directly in the temporary folder, which is the file recorded; a
// download that failed leaves no file.
#include "FetchLoop.h"
#include "FuzzSupport.h"
#include "SourceTable.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <system_error>

namespace {

using namespace fuzz;

constexpr const char* ServiceHost = "127.0.0.1";
constexpr const char* ServicePort = "9";

// The part of a URL as libcurl reads it; empty when it cannot read the URL (libcurl then
// refuses the request, which the run reports as a transport error).
std::string urlPart(const std::string& url, CURLUPart part, bool& readable)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    readable = curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* text = nullptr;
    if (!readable || curl_url_get(handle.get(), part, &text, 0) != CURLUE_OK)
        return {};
    std::string out(text);
    curl_free(text);
    return out;
}

void requireField(const std::string& value, const char* name)
{
    require(value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos,
            std::string("a line break in the request field ") + name);
}

// Answers every lookup with the fuzzed text and every history request with a small
// table, and checks each request on its way.
class CheckingClient : public pelmora::HttpClient {
public:
    explicit CheckingClient(std::string answer) : m_answer(std::move(answer)) {}

    std::string getText(const std::string& url) override
    {
        check(url);
        return m_answer;
    }
    void getToFile(const std::string& url, std::FILE* file) override
    {
        check(url);
        std::fputs("Date,Open,High,Low,Close,Volume\n", file);
    }
    void postForm(const std::string& url, const pelmora::FormFields& form, std::FILE* file) override
    {
        check(url);
        require(!form.empty(), "a post without a form");
        std::fputs("Date\tOpen\n", file);
    }
    // A session's steps get the fuzzed text too (a page, a form, a crumb).
    pelmora::HttpAnswer getAnswer(const std::string& url) override
    {
        check(url);
        return {"HTTP/1.1 200 OK", 200, url, m_answer, std::nullopt};
    }
    pelmora::HttpAnswer postAnswer(const std::string& url, const pelmora::FormFields& form) override
    {
        check(url);
        require(!form.empty(), "a post without a form");
        return {"HTTP/1.1 200 OK", 200, url, m_answer, std::nullopt};
    }
    void disconnect() override {}

private:
    void check(const std::string& url)
    {
        bool readable = false;
        const std::string host = urlPart(url, CURLUPART_HOST, readable);
        if (readable) {
            require(urlPart(url, CURLUPART_SCHEME, readable) == "http", "a request left plain HTTP: " + url);
            require(host == ServiceHost, "a request went to another host: " + url);
            require(urlPart(url, CURLUPART_PORT, readable) == ServicePort, "a request went to another port: " + url);
        }
        requireField(fields.accept, "Accept");
        requireField(fields.acceptLanguage, "Accept-Language");
        requireField(fields.acceptEncoding, "Accept-Encoding");
        requireField(fields.connection, "Connection");
        requireField(fields.contentType, "Content-Type");
        requireField(fields.referer, "Referer");
        requireField(fields.userAgent, "User-Agent");
        for (const auto& [name, value] : fields.extraHeaders) {
            requireField(name, "name");
            requireField(value, "value");
        }
    }

    std::string m_answer;
};

// One entry, unchecked; every question is answered Yes.
class OneEntryHost : public pelmora::RunHost {
public:
    explicit OneEntryHost(std::string entry) : m_entry(std::move(entry)) {}
    int entryCount() const override { return 1; }
    std::string entryText(int) const override { return m_entry; }
    pelmora::EntryState entryState(int) const override { return m_state; }
    void setEntryState(int, pelmora::EntryState state) override { m_state = state; }
    void processMessages() override {}
    void beginFetching(int) override {}
    void showFetching(int, int) override {}
    void fetchingEntry(int) override {}
    void endFetching() override {}
    bool askTryRemaining(const std::string&, bool) override { return true; }
    void runStopped(const std::string&) override {}

private:
    std::string m_entry;
    pelmora::EntryState m_state = pelmora::EntryState::Unchecked;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Sandbox sandbox({"tmp"});
    static const pelmora::ServiceAddresses addresses = [] {
        pelmora::ServiceAddresses a = pelmora::defaultServiceAddresses();
        a.replaceAll(std::string("http://") + ServiceHost + ":" + ServicePort);
        // Pauses between requests spare the real services; here they would only slow
        // every input down. Every numeric service setting is a pause or an hourly
        // allowance, which 0 turns off. The keyed sources get a key, or they ask nothing.
        for (const pelmora::SourceRow& row : pelmora::sourceTable()) {
            if (row.key)
                a.setSetting(row.key->setting, "fuzz-key");
            if (!row.serviceSettings)
                continue;
            for (const pelmora::ServiceSetting& setting : *row.serviceSettings) {
                const std::string_view value = setting.defaultValue;
                if (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos)
                    a.setSetting(setting.key, "0");
            }
        }
        return a;
    }();
    // The entry is the first line, as the list readers give it (no CR, LF or zero byte);
    // the rest is the lookup's answer.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    std::string entry;
    for (char c : input.substr(0, lineEnd))
        if (c != '\r' && c != '\0')
            entry += c;
    const std::string answer(lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1));
    const fs::path temp = sandbox.folder("tmp");

    for (const pelmora::SourceRow& row : pelmora::sourceTable()) {
        if (!row.makeFetch)
            continue;
        const std::unique_ptr<pelmora::FetchSource> source = row.makeFetch(addresses);
        for (const pelmora::OutputMode mode : {pelmora::OutputMode::Csv, pelmora::OutputMode::MStockFormat}) {
            sandbox.reset();
            OneEntryHost host(entry);
            pelmora::FetchSettings settings;
            settings.mode = mode;
            settings.addName = true;
            settings.today = {2013, 6, 21};
            settings.pickerDate = {2013, 1, 2};
            settings.tempDir = temp.string() + "/";
            pelmora::WorkList update;
            pelmora::WorkList convert;
            const std::string what = std::string(row.name) + ", entry \"" + entry + "\"";
            try {
                pelmora::fetchLoop(
                    *source, host,
                    [&answer](const pelmora::ClientSettings&) { return std::make_unique<CheckingClient>(answer); },
                    settings, update, convert);
            } catch (const std::exception& error) {
                fail(what + ": the fetch loop threw: " + error.what());
            }

            const std::vector<std::string> made = namesIn(temp);
            require(made.size() <= 1, what + ": more than one file made");
            const pelmora::WorkList& recordedIn = mode == pelmora::OutputMode::MStockUpdate ? update : convert;
            require(recordedIn.items.size() == 1, what + ": the work list lost its slot");
            if (recordedIn.recorded[0]) {
                // Only a download that ended well is recorded: the file made, directly in
                // the temporary folder.
                const std::string& path = recordedIn.items[0];
                const std::string folder = temp.string() + "/";
                require(path.rfind(folder, 0) == 0 && path.find_first_of("/\\", folder.size()) == std::string::npos,
                        what + ": the slot names a file outside the temporary folder: " + path);
                require(made.size() == 1 && path == folder + made[0], what + ": the slot does not name the file made");
            } else {
                require(recordedIn.items[0] == entry, what + ": an unrecorded slot lost its ticker");
                require(host.entryState(0) == pelmora::EntryState::Unchecked,
                        what + ": an entry without download is not unchecked");
                require(made.empty(), what + ": a download that failed was kept");
            }
            sandbox.requireNothingElse();
        }
    }
    return 0;
}
