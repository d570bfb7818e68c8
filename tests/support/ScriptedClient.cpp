/*
 * Plays an HTTP client from a script, without any network. Every request goes through answer(),
 * which records it, runs the script's hook and looks for a listed ticker in the address and form.
 * Plain failures are thrown there; Normal, Stopped and the midway failures go back to the caller,
 * because a download must first write part of the history. Clients from one factory read the same
 * script and add to the same record.
 */
#include "ScriptedClient.h"

#include <stdexcept>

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

ScriptedClient::Answer ScriptedClient::answer(const std::string& kind, const std::string& url,
                                              const pelmora::FormFields& form)
{
    // Recorded before anything can throw, so failed requests are in the record too.
    m_record->sent.push_back({kind, url, form, fields});
    if (m_script->duringRequest)
        m_script->duringRequest(url);
    // The form is joined on as "&name=value", so that one search covers both address and form.
    std::string values = url;
    for (const auto& [name, value] : form)
        values += "&" + name + "=" + value;
    // The map is sorted by ticker, so a request that carries several listed tickers gets the
    // answer of the first in that order.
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
        case Answer::ResetMidway:
        case Answer::FailsMidway:
        case Answer::Normal:
        case Answer::Stopped:
            return answer;
        }
    }
    return Answer::Normal;
}

std::string ScriptedClient::getText(const std::string& url)
{
    // The other failures have already been thrown inside answer(), so only the stop is left to
    // tell apart.
    if (answer("text", url, {}) == Answer::Stopped)
        throw pelmora::RequestStopped();
    return m_script->lookupAnswer;
}

void ScriptedClient::writeHistory(Answer answer, std::FILE* file)
{
    const std::string& history = m_script->history;
    if (answer == Answer::Normal) {
        std::fputs(history.c_str(), file);
        return;
    }
    // Cut at a line end, so that what came is a shorter history that reads well.
    const std::size_t lineEnd = history.rfind('\n', history.size() / 2);
    // The default history has 65 bytes and its first line ends at index 41, so the search back
    // from 32 finds no line end and nothing is written. A longer history keeps its whole lines up
    // to the middle.
    std::fwrite(history.data(), 1, lineEnd == std::string::npos ? 0 : lineEnd + 1, file);
    if (answer == Answer::Stopped)
        throw pelmora::RequestStopped();
    if (answer == Answer::ResetMidway)
        throw pelmora::TransportError("Recv failure: Connection reset by peer");
    // FailsMidway is what remains here.
    throw std::runtime_error("The answer could not be written to the download file.");
}

void ScriptedClient::getToFile(const std::string& url, std::FILE* file)
{
    // The argument is evaluated first, so an answer that throws leaves the file untouched.
    writeHistory(answer("file", url, {}), file);
}

void ScriptedClient::postForm(const std::string& url, const pelmora::FormFields& form, std::FILE* file)
{
    writeHistory(answer("post", url, form), file);
}

pelmora::HttpAnswer ScriptedClient::getAnswer(const std::string& url)
{
    if (answer("answer", url, {}) == Answer::Stopped)
        throw pelmora::RequestStopped();
    return {"HTTP/1.1 200 OK", 200, url, m_script->answerText, std::nullopt};
}

pelmora::HttpAnswer ScriptedClient::postAnswer(const std::string& url, const pelmora::FormFields& form)
{
    if (answer("post answer", url, form) == Answer::Stopped)
        throw pelmora::RequestStopped();
    return {"HTTP/1.1 200 OK", 200, url, m_script->answerText, std::nullopt};
}

pelmora::ClientFactory scriptedClients(std::shared_ptr<const ScriptedClient::Script> script,
                                       std::shared_ptr<ScriptedClient::Record> record)
{
    // The factory holds both pointers by value, so script and record live at least as long as it
    // does.
    return [script, record](const pelmora::ClientSettings& settings) -> std::unique_ptr<pelmora::HttpClient> {
        record->clients.push_back(settings);
        return std::make_unique<ScriptedClient>(script, record);
    };
}
