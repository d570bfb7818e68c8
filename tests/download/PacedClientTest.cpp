#include "ListRunHost.h"
#include "FetchLoop.h"
#include "PacedClient.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace pelmora;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// An inner client that answers from a queue: nothing (a good answer) or a failure.
class QueuedClient : public HttpClient {
public:
    std::deque<std::function<void()>> answers; // each throws, or returns for a good answer
    std::vector<RequestFields> sent;

    std::string getText(const std::string&) override
    {
        answer();
        return "text";
    }
    void getToFile(const std::string&, std::FILE* file) override
    {
        answer();
        std::fputs("body", file);
    }
    void postForm(const std::string&, const FormFields&, std::FILE*) override { answer(); }
    HttpAnswer getAnswer(const std::string& url) override
    {
        answer();
        return {"HTTP/1.1 200 OK", 200, url, "text", std::nullopt};
    }
    HttpAnswer postAnswer(const std::string& url, const FormFields&) override { return getAnswer(url); }
    void disconnect() override {}

private:
    void answer()
    {
        sent.push_back(fields);
        if (answers.empty())
            return;
        const auto next = answers.front();
        answers.pop_front();
        next();
    }
};

auto busy(std::optional<std::chrono::seconds> retryAfter = std::nullopt)
{
    return [retryAfter] { throw HttpStatusError("HTTP/1.1 429 Too Many Requests", retryAfter); };
}
auto fine()
{
    return [] {};
}

// A paced client on a clock of its own: every wait moves the clock on and is noted.
class Paced : public ::testing::Test {
protected:
    PacedClient& make(RequestPacing pacing)
    {
        auto client = std::make_unique<QueuedClient>();
        inner = client.get();
        paced = std::make_unique<PacedClient>(
            std::move(client), pacing,
            [this](milliseconds pause) {
                waits.push_back(pause);
                now += pause;
                return !stopDuringWait;
            },
            [this] { return now; });
        return *paced;
    }

    PacedClient::Clock::time_point now{};
    std::vector<milliseconds> waits;
    bool stopDuringWait = false; // the run's stop cuts every wait short
    QueuedClient* inner = nullptr;
    std::unique_ptr<PacedClient> paced;
};

} // namespace

TEST_F(Paced, RequestsKeepTheirIntervalAndTheirFields)
{
    PacedClient& client = make({500ms, 0ms});
    client.fields.userAgent = "Agent";
    EXPECT_EQ(client.getText("a"), "text");
    client.getText("b");
    now += 200ms;
    client.getText("c");
    now += 700ms;
    client.getText("d");
    // The first goes at once, the second after 500 ms, the third 300 ms after its wait,
    // the fourth without one.
    EXPECT_EQ(waits, (std::vector<milliseconds>{500ms, 300ms}));
    ASSERT_EQ(inner->sent.size(), 4u);
    EXPECT_EQ(inner->sent[0].userAgent, "Agent");
}

TEST_F(Paced, TooManyRequestsWaitsLongerEachTimeThenStands)
{
    PacedClient& client = make({0ms, 4000ms});
    for (int i = 0; i < 6; ++i)
        inner->answers.push_back(busy());
    try {
        client.getText("a");
        FAIL() << "the 429 did not stand";
    } catch (const HttpStatusError& error) {
        EXPECT_EQ(error.statusCode(), 429);
    }
    // Five tries within a minute.
    EXPECT_EQ(waits, (std::vector<milliseconds>{4000ms, 8000ms, 16000ms, 32000ms}));
    EXPECT_EQ(inner->sent.size(), 5u);

    // Asked again later, it answers: the file gets the good answer only.
    waits.clear();
    inner->answers = {busy(), fine()};
    std::FILE* file = std::tmpfile();
    client.getToFile("b", file);
    EXPECT_EQ(waits, std::vector<milliseconds>{4000ms});
    std::rewind(file);
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 4u);
    EXPECT_STREQ(text, "body");
    std::fclose(file);
}

TEST_F(Paced, RetryAfterNamesThePauseWithinAMinute)
{
    struct Case {
        const char* name;
        std::vector<std::function<void()>> answers;
        std::vector<milliseconds> waits;
        bool answered;
    };
    const Case cases[] = {
        {"its own pause", {busy(7s), fine()}, {7000ms}, true},
        {"no pause at all", {busy(0s), fine()}, {0ms}, true},
        {"then the growing one", {busy(1s), busy(), fine()}, {1000ms, 8000ms}, true},
        {"longer than a minute", {busy(120s), fine()}, {}, false},
        {"a minute in all at most", {busy(30s), busy(31s), fine()}, {30000ms}, false},
        {"exactly a minute", {busy(30s), busy(30s), fine()}, {30000ms, 30000ms}, true},
    };
    for (const Case& c : cases) {
        PacedClient& client = make({0ms, 4000ms});
        waits.clear();
        inner->answers.assign(c.answers.begin(), c.answers.end());
        bool answered = true;
        try {
            client.getText("a");
        } catch (const HttpStatusError&) {
            answered = false;
        }
        EXPECT_EQ(answered, c.answered) << c.name;
        EXPECT_EQ(waits, c.waits) << c.name;
    }
}

TEST_F(Paced, OnlyA429IsAskedAgainAndTheRunsStopCutsEveryWaitShort)
{
    PacedClient& client = make({0ms, 4000ms});
    inner->answers = {[] { throw HttpStatusError("HTTP/1.1 500 Internal Server Error"); }};
    EXPECT_THROW(client.getText("a"), HttpStatusError);
    inner->answers = {[] { throw TransportError("Read timed out."); }};
    EXPECT_THROW(client.getText("a"), TransportError);
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(inner->sent.size(), 2u);

    // The wait after a 429 asks whether to go on (QuitTransfer); the one before a request
    // ends the entry as a request under way ends, and nothing is sent.
    stopDuringWait = true;
    inner->answers = {busy(), fine()};
    EXPECT_THROW(client.getText("a"), QuitTransfer);
    EXPECT_EQ(inner->sent.size(), 3u);
    PacedClient& spaced = make({500ms, 4000ms});
    stopDuringWait = false;
    spaced.getText("a");
    stopDuringWait = true;
    EXPECT_THROW(spaced.getText("b"), RequestStopped);
    EXPECT_EQ(inner->sent.size(), 1u);

    // Without a pause for it, a 429 is an answer like any other.
    PacedClient& unpaced = make({500ms, 0ms});
    inner->answers = {busy(1s), fine()};
    EXPECT_THROW(unpaced.getText("a"), HttpStatusError);
}

TEST_F(Paced, AnHourlyAllowanceWaitsUntilTheEarliestRequestIsAnHourOld)
{
    using namespace std::chrono;
    PacedClient& client = make({0ms, 1000ms, 3});
    client.getText("a");
    now += minutes(10);
    client.getText("b");
    now += minutes(10);
    client.getText("c");
    EXPECT_TRUE(waits.empty());
    // The fourth waits until the first is an hour old, the fifth until the second is.
    client.getText("d");
    client.getText("e");
    EXPECT_EQ(waits, (std::vector<milliseconds>{minutes(40), minutes(10)}));

    // A try again after a 429 is a request as well: f takes two of the hour's three.
    waits.clear();
    now += hours(2);
    inner->answers = {busy(), fine()};
    client.getText("f");
    client.getText("g");
    EXPECT_EQ(waits, std::vector<milliseconds>{1000ms});
    client.getText("h");
    EXPECT_EQ(waits, (std::vector<milliseconds>{1000ms, milliseconds(hours(1)) - 1000ms}));

    // The run's stop during the wait stops the entry before its request.
    stopDuringWait = true;
    const std::size_t sent = inner->sent.size();
    EXPECT_THROW(client.getText("h"), QuitTransfer);
    EXPECT_EQ(inner->sent.size(), sent);
}

TEST(WaitAnswering, TheWindowAnswersWhileItWaitsAndTheRunsStopEndsIt)
{
    ListRunHost host({});
    EXPECT_TRUE(waitAnswering(host, 30ms));
    EXPECT_GE(host.calls, 2); // at the start, and again every few milliseconds

    host.calls = 0;
    host.escFromCall = 3;
    EXPECT_FALSE(waitAnswering(host, 60000ms));
    EXPECT_EQ(host.calls, 3);
}
