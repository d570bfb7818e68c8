#include "ScriptedClient.h"

namespace {

// The values of an address or form: the pieces between ? & = / and :.
bool carries(const std::string& text, const std::string& ticker)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("?&=/:", start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (text.compare(start, stop - start, ticker) == 0 && stop - start == ticker.size())
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace

void ScriptedClient::answer(const std::string& kind, const std::string& url,
                            const pelmora::FormFields& form)
{
    m_record->sent.push_back({kind, url, form, fields});
    if (m_script->duringRequest)
        m_script->duringRequest(url);
    std::string values = url;
    for (const auto& [name, value] : form)
        values += "&" + name + "=" + value;
    for (const auto& [ticker, answer] : m_script->answers) {
        if (!carries(values, ticker))
            continue;
        switch (answer) {
        case Answer::Silent:
            throw pelmora::SilentError();
        case Answer::NotFound:
            throw pelmora::HttpStatusError("HTTP/1.1 404 Not Found");
        case Answer::NotFoundOld:
            throw pelmora::HttpStatusError("HTTP/1.0 404 Not Found");
        case Answer::ServerError:
            throw pelmora::HttpStatusError("HTTP/1.1 500 Internal Server Error");
        case Answer::Redirect:
            throw pelmora::HttpStatusError("HTTP/1.1 302 Found");
        case Answer::Transport:
            throw pelmora::TransportError("Read timed out.");
        case Answer::TooMany:
            throw pelmora::HttpStatusError("HTTP/1.1 429 Too Many Requests");
        case Answer::Unauthorized:
            throw pelmora::HttpStatusError("HTTP/1.1 401 Unauthorized");
        case Answer::Forbidden:
            throw pelmora::HttpStatusError("HTTP/1.1 403 Forbidden");
        case Answer::PaymentRequired:
            throw pelmora::HttpStatusError("HTTP/1.1 402 Payment Required");
        case Answer::Normal:
            return;
        }
    }
}

std::string ScriptedClient::getText(const std::string& url)
{
    answer("text", url, {});
    return m_script->lookupAnswer;
}

void ScriptedClient::getToFile(const std::string& url, std::FILE* file)
{
    answer("file", url, {});
    std::fputs(m_script->history.c_str(), file);
}

void ScriptedClient::postForm(const std::string& url, const pelmora::FormFields& form, std::FILE* file)
{
    answer("post", url, form);
    std::fputs(m_script->history.c_str(), file);
}

pelmora::ClientFactory scriptedClients(std::shared_ptr<const ScriptedClient::Script> script,
                                       std::shared_ptr<ScriptedClient::Record> record)
{
    return [script, record](bool followRedirects) -> std::unique_ptr<pelmora::HttpClient> {
        record->followRedirects.push_back(followRedirects);
        return std::make_unique<ScriptedClient>(script, record);
    };
}
