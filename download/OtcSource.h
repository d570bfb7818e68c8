#pragma once

#include "FetchSource.h"

#include <vector>

namespace pelmora {

// OTC Markets: a name lookup, and the trade-statistics export fetched with a form post.
// It asks from the picker's date in every mode, follows redirects, and lets ESC be
// noticed once more for each entry, where it leads to a question.
class OtcSource : public FetchSource {
public:
    static const std::vector<Endpoint> Endpoints;

    explicit OtcSource(ServiceAddresses addresses) : m_addresses(std::move(addresses)) {}

    bool followRedirects() const override { return true; }
    DateRange dateRange(const FetchSettings& settings) const override;
    std::string fileSymbol(const std::string& entry, bool withName) const override;
    void beforeLookup(RunHost& host) const override;
    std::string lookupName(HttpClient& client, const std::string& entry) const override;
    void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                        std::FILE* file) const override;

    static std::string urlSymbol(const std::string& entry);
    std::string lookupUrl(const std::string& urlSymbol) const;
    std::string historyUrl() const;
    // The six fields of the export's form, in the order they go out.
    static FormFields historyForm(const std::string& urlSymbol, const DateRange& range);
    // The midnight of a calendar day in milliseconds since 1 January 1970: the day alone
    // decides it, never a time of day or a time zone.
    static std::string midnightMilliseconds(const CivilDate& date);
    // The fragment that tells the lookup answer lists the entry: it carries the trimmed
    // entry's length and the URL symbol.
    static std::string matchFragment(const std::string& entry);
    // The first company name of the whole answer, when the answer lists the entry.
    static std::string cutName(const std::string& answer, const std::string& entry);
    static std::string cleanName(const std::string& name);

private:
    ServiceAddresses m_addresses;
};

} // namespace pelmora
