/*
 * Wraps another HTTP client and puts every request through send, which waits for the hourly
 * allowance and the minimum interval, notes the start and then calls the wrapped client. A 429
 * reaches send as an HttpStatusError and leads to a pause and another turn of the loop. The start
 * times belong to the object, so the pacing spans successive requests.
 */
#include "PacedClient.h"

#include "FetchLoop.h"
#include "RunHost.h"

#include <algorithm>
#include <thread>

namespace pelmora {

using std::chrono::milliseconds;

PacedClient::PacedClient(std::unique_ptr<HttpClient> client, RequestPacing pacing, Wait wait,
                         std::function<Clock::time_point()> now)
    : m_client(std::move(client)), m_pacing(pacing), m_wait(std::move(wait)), m_now(std::move(now))
{
    fields = m_client->fields;
}

void PacedClient::send(const std::function<void()>& request)
{
    milliseconds waited{0};
    for (int retry = 0;; ++retry) {
        if (m_pacing.perHour > 0 && m_hourStarts.size() >= std::size_t(m_pacing.perHour)) {
            // The deque holds at most perHour starts, so its front is the one that must age. With
            // perHour 3 and starts at minutes 0, 10 and 20, the fourth request waits until minute
            // 60.
            const auto due = m_hourStarts.front() + std::chrono::hours(1);
            const auto now = m_now();
            if (now < due && !m_wait(std::chrono::ceil<milliseconds>(due - now)))
                throw QuitTransfer();
        }
        if (m_lastStart) {
            const auto due = *m_lastStart + m_pacing.minInterval;
            const auto now = m_now();
            // Rounded up, since a wait cut to whole milliseconds could end just before the request
            // is due.
            if (now < due && !m_wait(std::chrono::ceil<milliseconds>(due - now)))
                throw RequestStopped();
        }
        // Noted before the request goes out, so failed tries and repeats count against the
        // interval and the allowance too.
        m_lastStart = m_now();
        if (m_pacing.perHour > 0) {
            m_hourStarts.push_back(*m_lastStart);
            while (m_hourStarts.size() > std::size_t(m_pacing.perHour))
                m_hourStarts.pop_front();
        }
        // Copied before each try, because callers set the fields on this object while the wrapped
        // client sends them.
        m_client->fields = fields;
        try {
            request();
            return;
        } catch (const HttpStatusError& error) {
            if (error.statusCode() != 429 || m_pacing.busyPause.count() <= 0 || retry == MostRetries)
                throw;
            // A busyPause of 5 seconds gives pauses of 5, 10 and 20; the fourth, 40, would make 75
            // and pass MostWaiting, so the 429 is thrown on.
            const milliseconds pause =
                error.retryAfter() ? milliseconds(*error.retryAfter()) : m_pacing.busyPause * (1 << retry);
            // Waiting longer than that would hold up the whole list: the 429 stands.
            if (waited + pause > MostWaiting)
                throw;
            if (!m_wait(pause))
                throw QuitTransfer();
            waited += pause;
        }
    }
}

std::string PacedClient::getText(const std::string& url)
{
    std::string text;
    send([&] { text = m_client->getText(url); });
    return text;
}

void PacedClient::getToFile(const std::string& url, std::FILE* file)
{
    // A 429 answer writes nothing into the file, so the next try starts on it afresh.
    send([&] { m_client->getToFile(url, file); });
}

void PacedClient::postForm(const std::string& url, const FormFields& form, std::FILE* file)
{
    send([&] { m_client->postForm(url, form, file); });
}

// Turns a returned 429 into the exception send repeats on, and hands back the last answer once
// send gives up.
HttpAnswer PacedClient::answer(const std::function<HttpAnswer()>& request)
{
    HttpAnswer last;
    try {
        send([&] {
            last = request();
            if (meansTooManyRequests(last))
                throw HttpStatusError("HTTP/1.1 429 Too Many Requests", last.retryAfter);
        });
    } catch (const HttpStatusError&) {
        if (!meansTooManyRequests(last))
            throw;
    }
    return last;
}

HttpAnswer PacedClient::getAnswer(const std::string& url)
{
    return answer([&] { return m_client->getAnswer(url); });
}

HttpAnswer PacedClient::postAnswer(const std::string& url, const FormFields& form)
{
    return answer([&] { return m_client->postAnswer(url, form); });
}

void PacedClient::disconnect()
{
    m_client->disconnect();
}

bool waitAnswering(RunHost& host, milliseconds pause)
{
    const auto until = PacedClient::Clock::now() + pause;
    for (;;) {
        host.processMessages();
        // Checked before the time left, so a stop asked for during the last sleep still returns
        // false.
        if (host.stopRequested())
            return false;
        const auto left = until - PacedClient::Clock::now();
        if (left <= PacedClient::Clock::duration::zero())
            return true;
        std::this_thread::sleep_for(std::min<PacedClient::Clock::duration>(left, milliseconds(10)));
    }
}

} // namespace pelmora
