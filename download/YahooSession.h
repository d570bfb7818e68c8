#pragma once

#include "FetchSource.h"
#include "HttpClient.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// A browser's session at Yahoo's chart service: the cookie its cookie address sets (in
// the EU only once its consent form is answered), and the crumb, a token that goes with
// the cookie in every chart request (&crumb=). One crumb serves a whole run; it is asked
// for again only when the service refuses a request.
class YahooSession {
public:
    struct Addresses {
        std::string cookie;  // where the cookie is set (https://fc.yahoo.com)
        std::string consent; // where the consent form stands (https://consent.yahoo.com)
        std::string page;    // the page the chart requests come from (https://finance.yahoo.com)
    };
    using Note = std::function<void(const std::string& step, const std::string& what)>;

    YahooSession(Addresses addresses, std::string userAgent);

    // The crumb of this run; empty until the first renewal.
    const std::string& crumb() const { return m_crumb; }

    // Gets the cookie (through the consent form, answered "reject", when the cookie address
    // sends one; the form is answered once) and a crumb from chartHost. Throws the
    // client's failures, an HttpStatusError when getcrumb refuses (a 429 after the client's
    // waits; its "Too Many Requests" in a 200 answer is such a 429 too), and NoCrumb when
    // its answer is no crumb.
    void renew(HttpClient& client, const std::string& chartHost, const Note& note);

    // Whether text can be a crumb: 4 to 128 letters, digits and "./_-+=~".
    static bool isCrumb(std::string_view text);

    // A consent form: where it goes and what it sends, the choice "reject" among it.
    struct ConsentForm {
        std::string action;
        FormFields fields;
    };
    // The page's consent form (the first form that holds a csrfToken, a sessionId or a
    // "reject" button), its action resolved against pageUrl; nullopt when it has none.
    static std::optional<ConsentForm> consentFormOf(std::string_view page, const std::string& pageUrl);

private:
    void getCookie(HttpClient& client, const Note& note);

    Addresses m_addresses;
    std::string m_userAgent;
    std::string m_crumb;
};

// The chart service gave no crumb: the session cannot go on.
class NoCrumb : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace pelmora
