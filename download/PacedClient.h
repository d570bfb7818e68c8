#pragma once

#include "HttpClient.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace pelmora {

class RunHost;

// How a source's service wants to be asked.
struct RequestPacing {
    // At least this long from the start of one request to the start of the next.
    std::chrono::milliseconds minInterval{0};
    // The first pause after "429 Too Many Requests"; each further one is twice as long,
    // unless the answer's Retry-After names its own. Zero: a 429 is an answer like any
    // other.
    std::chrono::milliseconds busyPause{0};
    // At most this many requests start within any hour (a key's hourly allowance); the
    // next one waits until the earliest of them is an hour old. Zero: no such limit.
    int perHour = 0;

    bool paced() const { return minInterval.count() > 0 || busyPause.count() > 0 || perHour > 0; }
};

// An HTTP client that keeps a source's pacing: it waits between requests as long as
// the pacing asks, and asks again after a 429 answer, a few times within about a minute,
// before it lets the 429 stand. Waiting goes through wait, which keeps the window
// answering. The run's stop cuts a wait short: before a request it ends the entry as a
// request under way ends (RequestStopped); after a 429 or for the hourly allowance it stops the entry with QuitTransfer,
// which asks whether to go on with the others.
class PacedClient : public HttpClient {
public:
    using Clock = std::chrono::steady_clock;
    // Waits for pause; false when the run's stop cut it short.
    using Wait = std::function<bool(std::chrono::milliseconds pause)>;

    static constexpr int MostRetries = 4;
    static constexpr std::chrono::milliseconds MostWaiting{60000}; // after 429s, per request

    PacedClient(std::unique_ptr<HttpClient> client, RequestPacing pacing, Wait wait,
                std::function<Clock::time_point()> now = Clock::now);

    std::string getText(const std::string& url) override;
    void getToFile(const std::string& url, std::FILE* file) override;
    void postForm(const std::string& url, const FormFields& form, std::FILE* file) override;
    // A 429 answer (or one that means it, meansTooManyRequests) is waited out and asked
    // again as any 429; when it stands, it is the answer.
    HttpAnswer getAnswer(const std::string& url) override;
    HttpAnswer postAnswer(const std::string& url, const FormFields& form) override;
    void disconnect() override;
    TransferFacts lastTransfer() const override { return m_client->lastTransfer(); }

private:
    HttpAnswer answer(const std::function<HttpAnswer()>& request);
    void send(const std::function<void()>& request);

    std::unique_ptr<HttpClient> m_client;
    RequestPacing m_pacing;
    Wait m_wait;
    std::function<Clock::time_point()> m_now;
    std::optional<Clock::time_point> m_lastStart;
    std::deque<Clock::time_point> m_hourStarts; // the starts counted against perHour
};

// Waits for pause while the host keeps handling the window's messages; false as soon as
// the run's stop is asked for.
bool waitAnswering(RunHost& host, std::chrono::milliseconds pause);

} // namespace pelmora
