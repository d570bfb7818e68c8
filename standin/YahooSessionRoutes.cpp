// Yahoo's session around the chart service: the cookie address (fc.yahoo.com's "/",
// a 404 page that sets the A3 cookie), the EU consent form (consent.yahoo.com's
// collectConsent, then guce.yahoo.com's copyConsent, which sets the cookie), and getcrumb
// (query1's "/v1/test/getcrumb", the crumb that goes with the cookie as text). The chart
// route asks checkChart before it answers.
#include "Routes.h"
#include "YahooSession.h"

#include <cctype>

namespace standin {

namespace {

const char* const SessionId = "3_cc-session_standin";
const char* const CsrfToken = "standinToken";

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value of a cookie in the request's Cookie fields; empty when it carries none.
std::string cookieOf(const std::vector<std::string>& lines, const std::string& name)
{
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lowerCase(lines[i].substr(0, 7)) != "cookie:")
            continue;
        const std::string value = lines[i].substr(7);
        for (std::size_t start = 0; start < value.size();) {
            const std::size_t end = std::min(value.find(';', start), value.size());
            std::string pair = value.substr(start, end - start);
            pair.erase(0, pair.find_first_not_of(' '));
            if (pair.rfind(name + "=", 0) == 0)
                return pair.substr(name.size() + 1);
            start = end + 1;
        }
    }
    return {};
}

std::string lastingCookie(const std::string& name, const std::string& value)
{
    // A year, as the service's; no Secure: the stand-in speaks plain http.
    return "Set-Cookie: " + name + "=" + value + "; Max-Age=31557600; Path=/; SameSite=None; HttpOnly\r\n";
}

Response cookieAddress(const Request& request)
{
    YahooSessionState& session = *request.yahoo;
    if (session.mode().consent && !session.holdsCookie(request.lines))
        return {"HTTP/1.1 302 Found", "text/html",
                std::string("Location: /v2/collectConsent?sessionId=") + SessionId +
                    "\r\nSet-Cookie: GUCS=standin; Path=/\r\n",
                "<html>Moved</html>"};
    // A page not found, and the cookie: as fc.yahoo.com answers.
    Response response{"HTTP/1.1 404 Not Found", "text/html", lastingCookie("A3", session.cookieValue()),
                      "<html><body>Not found</body></html>"};
    return response;
}

Response consentForm(const Request&)
{
    return {
        "HTTP/1.1 200 OK", "text/html;charset=utf-8", "",
        std::string("<!DOCTYPE html><html><head><title>Yahoo is part of the Yahoo family of brands</title></head>"
                    "<body><div class=\"con-wizard\"><form method=\"post\" class=\"consent-form\" action=\"\">"
                    "<h2>We, Yahoo, are part of the Yahoo family of brands</h2>"
                    "<p>Click 'Accept all' to agree, or 'Reject all' to refuse.</p>"
                    "<div class=\"actions couple\">"
                    "<input type=\"hidden\" name=\"csrfToken\" value=\"") +
            CsrfToken +
            "\">"
            "<input type=\"hidden\" name=\"sessionId\" value=\"" +
            SessionId +
            "\">"
            "<input type=\"hidden\" name=\"originalDoneUrl\" value=\"/?guccounter&#x3D;1\">"
            "<input type=\"hidden\" name=\"namespace\" value=\"yahoo\">"
            "<button type=\"submit\" class=\"btn secondary accept-all\" name=\"agree\" value=\"agree\">Accept all</button>"
            "<button type=\"submit\" class=\"btn secondary reject-all\" name=\"reject\" value=\"reject\">Reject all</button>"
            "</div></form></div></body></html>"};
}

Response consentAnswer(const Request& request)
{
    auto field = [&](const char* name) {
        const auto found = request.query.find(name);
        return found == request.query.end() ? std::string() : found->second;
    };
    if (field("csrfToken") != CsrfToken || field("sessionId") != SessionId || field("namespace") != "yahoo")
        return {"HTTP/1.1 400 Bad Request", "text/html", "", "<html>Bad consent form</html>"};
    const std::string choice = !field("reject").empty() ? "reject" : !field("agree").empty() ? "agree" : "";
    if (choice.empty())
        return {"HTTP/1.1 400 Bad Request", "text/html", "", "<html>No choice</html>"};
    request.yahoo->noteChoice(choice);
    return {"HTTP/1.1 302 Found", "text/html", std::string("Location: /copyConsent?sessionId=") + SessionId + "\r\n",
            "<html>Moved</html>"};
}

Response copyConsent(const Request& request)
{
    // Either choice sets the cookie: "reject" refuses the optional uses of one's data,
    // not the session.
    return {"HTTP/1.1 302 Found", "text/html",
            "Location: /?guccounter=1\r\n" + lastingCookie("A3", request.yahoo->cookieValue()) +
                lastingCookie("GUC", "standin"),
            "<html>Moved</html>"};
}

Response crumb(const Request& request)
{
    YahooSessionState& session = *request.yahoo;
    if (session.takeBusy())
        return {session.mode().busyIn200 ? "HTTP/1.1 200 OK" : "HTTP/1.1 429 Too Many Requests", "text/plain", "",
                "Too Many Requests\r\n"};
    // Without the cookie the service gives an empty answer, no crumb.
    if (!session.holdsCookie(request.lines))
        return {"HTTP/1.1 200 OK", "text/plain", "", ""};
    return {"HTTP/1.1 200 OK", "text/plain", "", session.crumb()};
}

} // namespace

std::string YahooSessionState::cookieValue() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return "d=standin" + std::to_string(m_generation) + "&S=AQAAAstandin";
}

std::string YahooSessionState::crumb() const
{
    // A "/" and a "." in it, as real crumbs have: the client must %XX-encode it.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return "St4nd/1n.Cr" + std::to_string(m_generation);
}

bool YahooSessionState::holdsCookie(const std::vector<std::string>& requestLines) const
{
    return cookieOf(requestLines, "A3") == cookieValue();
}

bool YahooSessionState::takeBusy()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_busyAnswered >= m_mode.crumbBusy)
        return false;
    ++m_busyAnswered;
    return true;
}

void YahooSessionState::expire()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
}

void YahooSessionState::noteChoice(const std::string& choice)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_choices.push_back(choice);
}

std::vector<std::string> YahooSessionState::choices() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_choices;
}

std::optional<Response> checkChart(const Request& request)
{
    const YahooSessionState& session = *request.yahoo;
    if (session.mode().chartFails)
        return Response{"HTTP/1.1 502 Bad Gateway", "text/html", "", "<html>Bad Gateway</html>"};
    if (!session.mode().crumbRequired)
        return std::nullopt;
    const auto crumbField = request.query.find("crumb");
    const std::string given = crumbField == request.query.end() ? std::string() : pathDecoded(crumbField->second);
    const char* why = !session.holdsCookie(request.lines) ? "Invalid Cookie"
                      : given != session.crumb()          ? "Invalid Crumb"
                                                          : nullptr;
    if (!why)
        return std::nullopt;
    return Response{
        "HTTP/1.1 401 Unauthorized", "application/json;charset=utf-8", "",
        std::string("{\"finance\":{\"result\":null,\"error\":{\"code\":\"Unauthorized\",\"description\":\"") + why +
            "\"}}}"};
}

std::vector<Route> yahooSessionRoutes()
{
    // The ticker fields named here are never sent: these requests name no ticker.
    return {
        {"GET", "/", "symbol", cookieAddress},
        {"GET", "/v2/collectConsent", "symbol", consentForm},
        {"POST", "/v2/collectConsent", "symbol", consentAnswer},
        {"GET", "/copyConsent", "symbol", copyConsent},
        {"GET", "/v1/test/getcrumb", "symbol", crumb},
    };
}

} // namespace standin
