#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace standin {

// How the stand-in plays Yahoo's session (pelmora-standin --yahoo-...). Without any of
// these the chart service answers whoever asks, and the cookie address and getcrumb still
// answer as Yahoo's do.
struct YahooSessionMode {
    bool crumbRequired = false; // a chart request without the session's cookie and crumb: 401 "Invalid Crumb"
    bool consent = false;       // the cookie address sends the consent form first; the cookie comes once it is answered
    int crumbBusy = 0;          // getcrumb answers 429 "Too Many Requests" this many times first
    bool busyIn200 = false;     // ... as "200 OK" with those words, as the service also answers
    bool chartFails = false;    // every chart request: 502 Bad Gateway (a query1 that fails)
};

// The session as the stand-in keeps it: one cookie value and its crumb at a time, shared
// by every connection.
class YahooSessionState {
public:
    explicit YahooSessionState(YahooSessionMode mode) : m_mode(mode) {}

    const YahooSessionMode& mode() const { return m_mode; }
    // The cookie the cookie address sets (A3), and the crumb that goes with it.
    std::string cookieValue() const;
    std::string crumb() const;
    // Whether a request's Cookie field holds the session's cookie.
    bool holdsCookie(const std::vector<std::string>& requestLines) const;
    // True while getcrumb is still to answer 429.
    bool takeBusy();
    // The cookie and crumb given so far are refused from now on, as an expired session is.
    void expire();
    // The choices consent forms were answered with ("reject", "agree"), in order.
    void noteChoice(const std::string& choice);
    std::vector<std::string> choices() const;

private:
    YahooSessionMode m_mode;
    mutable std::mutex m_mutex;
    int m_generation = 1;
    int m_busyAnswered = 0;
    std::vector<std::string> m_choices;
};

} // namespace standin
