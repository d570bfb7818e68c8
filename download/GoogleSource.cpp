/*
 * Serves an entry with up to two requests on the same client: a name lookup, when the run wants
 * names, then the history as CSV. Both addresses carry the entry with its exchange prefix, while
 * the symbol without it finds the name in the lookup's answer and goes into the file name. Each
 * request method sets its fields on the client before it sends.
 */
#include "GoogleSource.h"

#include "MonthAbbreviations.h"
#include "TextHelpers.h"

namespace pelmora {

const std::vector<Endpoint> GoogleSource::Endpoints = {
    {"GoogleFinance", "http://www.google.com"},
};

std::string GoogleSource::urlSymbol(const std::string& entry)
{
    return upperAscii(trimControls(entry));
}

std::string GoogleSource::bareSymbol(const std::string& entry)
{
    const std::string_view trimmed = trimControls(entry);
    const std::string symbol =
        trimmed.find(':') == std::string_view::npos ? std::string(trimmed) : textAfter(trimmed, ":");
    return replaceFirst(symbol, ".", "");
}

std::string GoogleSource::fileSymbol(const std::string& entry, bool withName) const
{
    const std::string bare = bareSymbol(entry);
    if (withName)
        return bare;
    // A colon is left here only when the entry had a second one. The pair ":." goes first:
    // X:A.B:.C is bare AB:.C and gives AB-C, where replacing ":" alone would give AB-.C.
    return replaceFirst(replaceFirst(bare, ":.", "-"), ":", "-");
}

std::string GoogleSource::lookupUrl(const std::string& symbol) const
{
    return m_addresses.of("GoogleFinance") + "/finance/match?matchtype=matchall&q=" + symbol;
}

std::string GoogleSource::historyUrl(const std::string& symbol, const DateRange& range) const
{
    // English month names whatever the user's language: the service reads no other.
    auto date = [](const CivilDate& d) {
        // "+" stands for a blank in a query, so 5 March 2013 is sent as Mar+5,+2013.
        return std::string(monthAbbreviation(d.month)) + "+" + std::to_string(d.day) + ",+" + std::to_string(d.year);
    };
    return m_addresses.of("GoogleFinance") + "/finance/historical?q=" + symbol + "&startdate=" + date(range.start) +
           "&enddate=" + date(range.end) + "&histperiod=daily&output=csv";
}

std::string GoogleSource::cutName(const std::string& answer, const std::string& bare)
{
    // The symbol keeps the case it was typed in until here; goog is looked for as
    // {"t":"GOOG","n":" so that the name is taken from this ticker's own record.
    const std::string fragment = "{\"t\":\"" + upperAscii(bare) + "\",\"n\":\"";
    // The case-blind test decides whether there is a name; it is cut at the exact-case
    // fragment, so a fragment found only in another letter case gives none.
    if (findIgnoringCase(answer, fragment) == std::string::npos)
        return {};
    return textBetween(answer, fragment, "\",\"e\":");
}

std::string GoogleSource::cleanName(const std::string& name)
{
    return cleanCompanyName(name, jsonNameSteps());
}

std::string GoogleSource::lookupName(HttpClient& client, const std::string& entry) const
{
    RequestFields& f = client.fields;
    // The client serves every entry of a run, so without the clearing each lookup would add
    // another DNT header.
    f.extraHeaders.clear();
    f.extraHeaders.emplace_back("DNT", "1");
    f.userAgent = BrowserUserAgent;
    f.contentType = "text/html";
    f.accept = "text/html";
    f.acceptLanguage = "en-us,en;q=0.5";
    f.connection = "keepalive";
    f.acceptEncoding.clear();
    // An answer without a match leaves the name empty, and the download is then named by its
    // symbol alone.
    return cleanName(cutName(client.getText(lookupUrl(urlSymbol(entry))), bareSymbol(entry)));
}

void GoogleSource::requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                                  std::FILE* file) const
{
    RequestFields& f = client.fields;
    f.contentType = "text/html";
    f.userAgent = BrowserUserAgent;
    f.accept = "*/*";
    client.getToFile(historyUrl(urlSymbol(entry), range), file);
}

} // namespace pelmora
