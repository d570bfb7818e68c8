/*
 * Opens a browser-like session with Yahoo's chart service and gets past the HTML consent form that
 * may come first. renew() drives it: it drops the old crumb, has getCookie() visit the cookie
 * address and answer a consent form, then asks the chart host for a crumb and stores it in m_crumb
 * once the answer has passed the checks. consentFormOf() reads the page as plain text with the
 * helpers above it and builds no tree. Both request steps overwrite client.fields, so a caller
 * sets its own fields again after renew().
 */
#include "YahooSession.h"

#include "BrowserFields.h"

#include <algorithm>
#include <map>

namespace pelmora {

namespace {

// These limits bound what one page can cost: forms looked at, attributes or hidden fields kept,
// and bytes of a value read before unescaping.
constexpr std::size_t MostForms = 64;
constexpr std::size_t MostFields = 64;
constexpr std::size_t MostValue = 4096;

char lowerChar(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerChar);
    return out;
}

std::size_t findNoCase(std::string_view text, std::string_view what, std::size_t from)
{
    const auto at = std::search(text.begin() + std::ptrdiff_t(std::min(from, text.size())), text.end(), what.begin(),
                                what.end(), [](char a, char b) { return lowerChar(a) == lowerChar(b); });
    return at == text.end() ? std::string_view::npos : std::size_t(at - text.begin());
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// &amp; &lt; &gt; &quot; &apos; and numbered ASCII characters; anything else as it stands.
std::string unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        // A reference must close within ten characters of its '&'. That leaves at most eight
        // decimal or seven hex digits (99999999 or 0xfffffff), which fit a 32-bit long, so
        // std::stol below cannot go out of range.
        const std::size_t end = text.find(';', i);
        if (end == std::string_view::npos || end - i > 10) {
            out += text[i];
            continue;
        }
        const std::string name = lower(text.substr(i + 1, end - i - 1));
        static const std::map<std::string, char> named = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        long code = -1;
        if (const auto found = named.find(name); found != named.end()) {
            code = found->second;
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string digits = name.substr(hex ? 2 : 1);
            if (!digits.empty() &&
                digits.find_first_not_of(hex ? "0123456789abcdef" : "0123456789") == std::string::npos)
                code = std::stol(digits, nullptr, hex ? 16 : 10);
        }
        // For code 0 and codes from 128 up the '&' is copied and the rest follows as ordinary
        // text.
        if (code > 0 && code < 128) {
            out += char(code);
            // Going on behind the ';' keeps the result from being unescaped again: "&amp;lt;"
            // becomes "&lt;", not "<".
            i = end;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The attributes of a tag ("<input type=hidden name='a' value="b">"), names in lower case,
// values unescaped.
std::map<std::string, std::string> attributesOf(std::string_view tag)
{
    std::map<std::string, std::string> attributes;
    std::size_t i = 1;
    while (i < tag.size() && !isBlank(tag[i]) && tag[i] != '>')
        ++i; // the tag's own name
    while (i < tag.size() && tag[i] != '>' && attributes.size() < MostFields) {
        while (i < tag.size() && (isBlank(tag[i]) || tag[i] == '/'))
            ++i;
        const std::size_t nameStart = i;
        while (i < tag.size() && !isBlank(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/')
            ++i;
        const std::string name = lower(tag.substr(nameStart, i - nameStart));
        while (i < tag.size() && isBlank(tag[i]))
            ++i;
        std::string value;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && isBlank(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                // Without a closing quote the value runs to the end of the tag; i then lies one
                // past the end, which the loop conditions catch before indexing.
                const std::size_t end = std::min(tag.find(quote, i), tag.size());
                // MostValue shortens only what is kept; i still moves past the whole value, so its
                // tail is not read as further attributes.
                value = unescaped(tag.substr(i, std::min(end - i, MostValue)));
                i = end + 1;
            } else {
                const std::size_t start = i;
                while (i < tag.size() && !isBlank(tag[i]) && tag[i] != '>')
                    ++i;
                value = unescaped(tag.substr(start, std::min(i - start, MostValue)));
            }
        }
        // An empty name comes from the end of the tag, as in "/>", or from a stray '='; the
        // attributes read so far stand.
        if (name.empty())
            break;
        // emplace keeps the first of two attributes with the same name, as HTML parsers do. An
        // attribute without '=' gets an empty value.
        attributes.emplace(name, value);
    }
    return attributes;
}

// "https://consent.yahoo.com" of "https://consent.yahoo.com/v2/collectConsent?sessionId=1".
std::string originOf(const std::string& url)
{
    // Without "://" the origin is empty, a case getCookie() tests for. A port stays in the origin,
    // and lower case lets origins be compared with ==.
    const std::size_t mark = url.find("://");
    if (mark == std::string::npos)
        return {};
    const std::size_t end = url.find_first_of("/?#", mark + 3);
    return lower(url.substr(0, end));
}

// Resolves a form's action by its leading characters. On a page at /v2/form?x=1, "post" leads to
// /v2/post, "/post" to /post and "?y=2" to /v2/form?y=2, all at the page's origin; an empty action
// leads back to the page, query included.
std::string resolved(const std::string& action, const std::string& pageUrl)
{
    const std::string lowerAction = lower(action);
    if (action.empty())
        return pageUrl;
    if (lowerAction.rfind("http://", 0) == 0 || lowerAction.rfind("https://", 0) == 0)
        return action;
    if (action.rfind("//", 0) == 0)
        return pageUrl.substr(0, pageUrl.find("://") + 1) + action;
    if (action.front() == '/')
        return originOf(pageUrl) + action;
    const std::string path = pageUrl.substr(0, pageUrl.find_first_of("?#"));
    if (action.front() == '?')
        return path + action;
    return path.substr(0, path.rfind('/') + 1) + action;
}

// A short, printable piece of an answer, to be told.
std::string excerptOf(const std::string& body)
{
    std::string out;
    for (const char c : body.substr(0, 60))
        out += static_cast<unsigned char>(c) < 32 || c == 127 ? ' ' : c;
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return body.size() > 60 ? out + "..." : out;
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string cookiesText(const std::vector<std::string>& names)
{
    if (names.empty())
        return "set no cookie";
    std::string text = names.size() == 1 ? "set the cookie " : "set the cookies ";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

} // namespace

YahooSession::YahooSession(Addresses addresses, std::string userAgent)
    : m_addresses(std::move(addresses)), m_userAgent(std::move(userAgent))
{}

// Blanks, quotes and '<' are not allowed, so an error sentence or an HTML page in place of a crumb
// is turned down.
bool YahooSession::isCrumb(std::string_view text)
{
    if (text.size() < 4 || text.size() > 128)
        return false;
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              std::string_view("./_-+=~").find(c) != std::string_view::npos))
            return false;
    return true;
}

// Walks the forms in page order. For hidden fields csrfToken=a1 and sessionId=b2 and a button
// named reject without a value, the fields sent are csrfToken=a1, sessionId=b2 and reject=reject.
std::optional<YahooSession::ConsentForm> YahooSession::consentFormOf(std::string_view page, const std::string& pageUrl)
{
    std::size_t at = 0;
    for (std::size_t forms = 0; forms < MostForms; ++forms) {
        const std::size_t start = findNoCase(page, "<form", at);
        if (start == std::string_view::npos)
            return std::nullopt;
        // An unclosed form runs to the end of the page. The next search starts at this end, so no
        // form is read twice.
        const std::size_t end = std::min(findNoCase(page, "</form", start), page.size());
        const std::string_view form = page.substr(start, end - start);
        at = end;

        ConsentForm consent;
        const std::size_t formTagEnd = std::min(form.find('>'), form.size());
        const auto formAttributes = attributesOf(form.substr(0, formTagEnd + 1));
        const auto action = formAttributes.find("action");
        consent.action = resolved(action == formAttributes.end() ? std::string() : action->second, pageUrl);
        bool known = false;
        std::optional<std::pair<std::string, std::string>> reject;
        // Each find begins one character further on, so the scan advances after a continue too. It
        // ends with the last '<' or when MostFields hidden fields are held.
        for (std::size_t tag = formTagEnd; consent.fields.size() < MostFields;) {
            tag = form.find('<', tag + 1);
            if (tag == std::string_view::npos)
                break;
            const std::string_view rest = form.substr(tag);
            const bool input = findNoCase(rest.substr(0, 6), "<input", 0) == 0;
            const bool button = findNoCase(rest.substr(0, 7), "<button", 0) == 0;
            if (!input && !button)
                continue;
            const auto attributes = attributesOf(rest.substr(0, std::min(rest.find('>'), rest.size()) + 1));
            const auto name = attributes.find("name");
            if (name == attributes.end() || name->second.empty())
                continue;
            const auto type = attributes.find("type");
            // The defaults are HTML's: a button without a type submits, an input without one is a
            // text field.
            const std::string kind = type == attributes.end() ? (button ? "submit" : "text") : lower(type->second);
            const auto value = attributes.find("value");
            const std::string text = value == attributes.end() ? std::string() : value->second;
            // A browser sends only the button that was pressed, so submit controls other than the
            // reject one are left out. A later reject button replaces an earlier one.
            if (kind == "submit") {
                if (lower(name->second) == "reject")
                    reject.emplace(name->second, text.empty() ? "reject" : text);
            } else if (kind == "hidden") {
                consent.fields.emplace_back(name->second, text);
                known = known || name->second == "csrfToken" || name->second == "sessionId";
            }
        }
        if (!known && !reject)
            continue;
        // The choice is added even when the form shows no reject button, so the answer is a
        // refusal in either case. It comes on top of the MostFields limit.
        consent.fields.push_back(reject.value_or(std::make_pair(std::string("reject"), std::string("reject"))));
        return consent;
    }
    return std::nullopt;
}

void YahooSession::getCookie(HttpClient& client, const Note& note)
{
    client.fields = browserFields(BrowserRequest::Page, m_userAgent);
    const std::string address = m_addresses.cookie + "/";
    HttpAnswer answer;
    try {
        answer = client.getAnswer(address);
    } catch (const TransportError& error) {
        // Some ad-blocking name servers block it; a cookie kept from an earlier run may
        // still serve.
        note("Cookie", address + " could not be reached (" + error.what() +
                           "); an ad-blocking name server may block it. Pelmora goes on with the cookies it has.");
        return;
    }
    std::vector<std::string> cookies = client.lastTransfer().cookiesSet;
    // Any status will do: the cookie address answers "404 Not Found" with its cookie.
    note("Cookie", address + " answered " + answer.statusLine + " and " + cookiesText(cookies) + ".");

    // A form is looked for only in an answer that came from the consent address. The test for an
    // empty origin is needed because two addresses without "://" would otherwise compare equal.
    const std::string consentOrigin = originOf(m_addresses.consent);
    const std::optional<ConsentForm> form = originOf(answer.url) == consentOrigin && !consentOrigin.empty()
                                                ? consentFormOf(answer.body, answer.url)
                                                : std::nullopt;
    if (!form) {
        note("Consent", "not asked for.");
        return;
    }
    const std::string formPage = answer.url.substr(0, answer.url.find_first_of("?#"));
    // The form's hidden tokens are posted to the consent origin alone; an action such as
    // "//other/x" ends the step unanswered.
    if (originOf(form->action) != consentOrigin) {
        note("Consent", "the cookie address sent a consent form (" + formPage + ") that posts to another host, " +
                            originOf(form->action) + "; Pelmora answers a consent form only at " + consentOrigin + ".");
        return;
    }
    // The form is answered once; whatever comes after it, the session goes on to the crumb.
    client.fields = browserFields(BrowserRequest::FormPost, m_userAgent, consentOrigin, answer.url);
    // Unlike the cookie request, this one has no catch: a transport failure leaves through
    // renew(), with the crumb still empty.
    answer = client.postAnswer(form->action, form->fields);
    const std::vector<std::string> after = client.lastTransfer().cookiesSet;
    const bool again = originOf(answer.url) == consentOrigin && consentFormOf(answer.body, answer.url);
    note("Consent", "the cookie address sent the consent form (" + formPage + "); Pelmora answered \"reject\", " +
                        "which refuses every optional use of your data. The answer, " + answer.statusLine + ", " +
                        cookiesText(after) + (again ? "; the form came back, and is not answered twice." : "."));
}

// The crumb goes with the cookie, so the cookie is fetched first. The old crumb is dropped before
// anything can throw: after a failed renewal crumb() is empty instead of returning the refused
// one.
void YahooSession::renew(HttpClient& client, const std::string& chartHost, const Note& note)
{
    m_crumb.clear();
    getCookie(client, note);
    // getCookie() leaves the fields of a page request or a form post behind, so they are set anew
    // here.
    client.fields = browserFields(BrowserRequest::Fetch, m_userAgent, originOf(m_addresses.page));
    const std::string address = chartHost + "/v1/test/getcrumb";
    const HttpAnswer answer = client.getAnswer(address);
    const std::string text = trimmed(answer.body);
    // The service says it in a 200 answer too; the words are never taken for a crumb.
    if (meansTooManyRequests(answer)) {
        note("Crumb", address + " answered " + answer.statusLine + " \"" + excerptOf(text) +
                          "\": the service is busy (a 429); the request is given up for now.");
        // A fixed status line stands in for the answer's own, which may say 200, so that a caller
        // sees a 429 either way.
        throw HttpStatusError("HTTP/1.1 429 Too Many Requests", answer.retryAfter, excerptOf(text));
    }
    if (answer.status < 200 || answer.status > 299) {
        note("Crumb", address + " refused: " + answer.statusLine +
                          (text.empty() ? std::string(".") : " (\"" + excerptOf(text) + "\")."));
        throw HttpStatusError(answer.statusLine, answer.retryAfter, excerptOf(text));
    }
    if (!isCrumb(text)) {
        const std::string what = text.empty() ? "nothing" : "\"" + excerptOf(text) + "\"";
        note("Crumb", address + " answered " + answer.statusLine + " with " + what + ", which is no crumb.");
        throw NoCrumb("Yahoo Chart gave no crumb: " + address + " answered " + what + ".");
    }
    m_crumb = text;
    // Tells the length only, so the token itself stays out of the notes.
    note("Crumb", "received (" + std::to_string(text.size()) + " characters).");
}

} // namespace pelmora
