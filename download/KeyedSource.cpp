/*
 * Fetches histories from services that want a key, while keeping that key off unencrypted
 * connections and out of messages. requestHistory leads: keyProblem judges the key and the
 * addresses before anything is sent, then the client's fields are reset and filled, and the
 * derived class's historyUrl gives the address. The text of a failure passes through withoutKey
 * before it is thrown on.
 */
#include "KeyedSource.h"

#include "FetchLoop.h"
#include "PercentEncoding.h"
#include "TextHelpers.h"

#include <charconv>

namespace pelmora {

std::string keyOf(const ServiceKey& key, const ServiceAddresses& addresses)
{
    return std::string(trimControls(addresses.setting(key.setting)));
}

namespace {

// https, or plain http to this computer (the local stand-in).
bool keepsKeysPrivate(const std::string& address)
{
    std::string lower = address;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (lower.rfind("https://", 0) == 0)
        return true;
    if (lower.rfind("http://", 0) != 0)
        return false;
    const std::string authority = lower.substr(7, lower.find_first_of("/?#", 7) - 7);
    if (authority.find('@') != std::string::npos)
        return false; // a user name before the host
    // The IPv6 loopback holds colons itself, so it is matched whole; a cut at the first colon
    // would leave "[" as the host.
    const std::string host = authority.rfind("[::1]", 0) == 0 ? "[::1]" : authority.substr(0, authority.find(':'));
    const std::string port = authority.substr(host.size());
    if (!port.empty() && (port[0] != ':' || port.find_first_not_of("0123456789", 1) != std::string::npos))
        return false;
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.x.y.z
    int parts = 0;
    // start may equal the size, so that a dot at the end still yields an empty part and is
    // refused. After the last part it is one past the size, which ends the loop.
    for (std::size_t start = 0; start <= host.size(); ++parts) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string part = host.substr(start, dot - start);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        start = dot + 1;
    }
    return parts == 4 && host.rfind("127.", 0) == 0;
}

} // namespace

KeyProblem keyProblem(const ServiceKey& key, const std::vector<Endpoint>& endpoints, const ServiceAddresses& addresses)
{
    const std::string text = keyOf(key, addresses);
    if (text.empty())
        return KeyProblem::Missing;
    // Keys are short runs of visible ASCII; anything else would break the request.
    if (text.size() > 256)
        return KeyProblem::NotAKey;
    // Bytes above 127 are refused whether char is signed or not: they fall below '!' or above '~'.
    for (const char c : text)
        if (c < '!' || c > '~')
            return KeyProblem::NotAKey;
    for (const Endpoint& endpoint : endpoints)
        if (!keepsKeysPrivate(addresses.of(endpoint.key)))
            return KeyProblem::NotPrivate;
    return KeyProblem::None;
}

std::string withoutKey(std::string text, const std::string& key)
{
    // An empty text is found at position 0 every time, so without this return the loop would
    // insert "***" for ever.
    if (key.empty())
        return text;
    for (const std::string& form : {key, percentEncoded(key)})
        for (std::size_t at; (at = text.find(form)) != std::string::npos;)
            text.replace(at, form.size(), "***");
    return text;
}

// The service description is kept as a reference and has to outlive the source.
KeyedSource::KeyedSource(ServiceAddresses addresses, const Service& service)
    : m_addresses(std::move(addresses)), m_service(service)
{}

int KeyedSource::settingNumber(const char* name, const char* fallback, int most) const
{
    // The whole text must be the number: "4000" gives 4000, while "4000ms", an empty text or a
    // value above most gives nothing.
    auto read = [most](const std::string& text) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > most)
            return std::nullopt;
        return value;
    };
    // value_or's argument is worked out even when the setting is good, so fallback itself has to
    // be a whole number from 0 to most; dereferencing an empty result is undefined.
    return read(m_addresses.setting(name)).value_or(*read(fallback));
}

RequestPacing KeyedSource::pacing() const
{
    RequestPacing pacing;
    pacing.busyPause = std::chrono::milliseconds(settingNumber(m_service.busyPauseSetting, "4000", 60000));
    pacing.perHour = settingNumber(m_service.perHourSetting, m_service.perHourDefault, 1000000);
    return pacing;
}

std::string KeyedSource::fileSymbol(const std::string& entry, bool /*withName*/) const
{
    // The exchange suffix stays: BHP.AU and BHP.US are different securities.
    return replaceFirst(trimControls(entry), ":", "-");
}

std::string KeyedSource::lookupName(HttpClient& /*client*/, const std::string& /*entry*/) const
{
    return {};
}

std::string KeyedSource::urlSymbol(const std::string& entry)
{
    return percentEncoded(upperAscii(trimControls(entry)));
}

std::string KeyedSource::isoDate(const CivilDate& date)
{
    char text[16];
    // Zeros pad the parts: 5 March 2024 gives 2024-03-05.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

void KeyedSource::setKeyFields(RequestFields& /*fields*/) const {}

void KeyedSource::requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                                 std::FILE* file) const
{
    const std::string name = m_service.name;
    const std::string where = std::string("\"") + m_service.key.setting +
                              "\" in the group [Services] of the settings, or " + m_service.key.environment;
    switch (keyProblem(m_service.key, *m_service.endpoints, m_addresses)) {
    case KeyProblem::None:
        break;
    case KeyProblem::Missing:
        throw RunRefused(name + " needs a key: " + where + ".");
    case KeyProblem::NotAKey:
        throw RunRefused("The " + name + " key holds blanks or characters no key has: " + where + ".");
    case KeyProblem::NotPrivate:
        throw RunRefused(name + "'s address is not https: the key is sent over https only.");
    }

    RequestFields& f = client.fields;
    // Fields last from one request to the next, so they go back to their defaults here.
    // setKeyFields has to come after this, or the reset would wipe out a key it had set.
    f = RequestFields();
    f.accept = "application/json";
    f.userAgent = "Pelmora";
    setKeyFields(f);
    const std::string secret = key();
    try {
        client.getToFile(historyUrl(urlSymbol(entry), range), file);
    } catch (const HttpStatusError& error) {
        const std::string status = withoutKey(error.what(), secret);
        // A refused key or a used-up allowance would meet the next entry too, so these end the
        // run; other statuses keep their type.
        switch (error.statusCode()) {
        case 401:
        case 403:
            throw RunRefused(name + " refused the key (" + status +
                             "): every further request would be refused too. "
                             "Check the key: " +
                             where + ".");
        case 402:
        case 429:
            // A 429 gets here when the waits after it did not help.
            throw RunRefused(name + " allows the key no more requests (" + status + "): " + m_service.quotaNote + ".");
        default:
            // The server's wait is passed on, but the excerpt is not, so body text that withoutKey
            // has not gone over stays behind.
            throw HttpStatusError(status, error.retryAfter());
        }
    } catch (const TransportError& error) {
        throw TransportError(withoutKey(error.what(), secret));
    }
}

} // namespace pelmora
