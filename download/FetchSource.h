#pragma once

#include "CalendarDate.h"
#include "HttpClient.h"
#include "OutputMode.h"
#include "PacedClient.h"
#include "ServiceAddresses.h"
#include "TextHelpers.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

class RunHost;

// The first and last day a run asks for.
struct DateRange {
    CivilDate start;
    CivilDate end;
};

// "Add New Days" as the fetch loop sees it: per download, the day to ask from, and
// whether what came back agrees with the saved file.
class NewDaysPlan {
public:
    virtual ~NewDaysPlan() = default;
    // The first day to ask for the entry whose download goes to downloadPath; empty to
    // ask for the whole range (no saved file of this run's form).
    virtual std::optional<CivilDate> askFrom(const std::string& downloadPath) = 0;
    // After that download: true when it agrees with the saved file; false to fetch the
    // whole range into the download instead.
    virtual bool overlapAgrees(const std::string& downloadPath) = 0;
};

// What a run fixes at its start.
struct FetchSettings {
    OutputMode mode = OutputMode::Csv;
    bool addName = false;
    CivilDate today;
    CivilDate pickerDate;
    std::string tempDir;                                             // ends with a separator
    std::chrono::seconds requestTimeLimit = DefaultRequestTimeLimit; // of each request
    std::string proxy;                                               // the "Proxy" setting (ProxySetting.h)
    NewDaysPlan* newDays = nullptr;                                  // "Add New Days"; null for whole histories
};

// What a source's session met on its way, in plain words, step by step (the connection
// check prints it); step names such as "Cookie", "Consent", "Crumb".
class StepLog {
public:
    virtual ~StepLog() = default;
    virtual void note(const std::string& step, const std::string& what) = 0;
};

// What a data source puts into the shared fetch loop.
class FetchSource {
public:
    virtual ~FetchSource() = default;

    virtual bool followRedirects() const { return false; }
    // Its service is asked as a browser would ask it (ClientSettings::browserSession).
    virtual bool browserSession() const { return false; }
    // How often its service may be asked; by default as often as the loop asks.
    virtual RequestPacing pacing() const { return {}; }
    // The run's first and last day. Most sources reach back 30 days before the picker's
    // date, or one week for the daily update, to today.
    virtual DateRange dateRange(const FetchSettings& settings) const;
    // The name part of the temporary file's name, from the list entry; withName tells
    // whether " = " and a company name follow it.
    virtual std::string fileSymbol(const std::string& entry, bool withName) const = 0;
    // Runs for each entry to be fetched before its lookup, among the steps whose
    // failures the loop handles (a source that lets the run's stop be noticed here throws
    // QuitTransfer).
    virtual void beforeLookup(RunHost& /*host*/) const {}
    // The company name of the entry from the source's lookup service, cleaned; empty
    // when the service does not know it. Throws the client's failures.
    virtual std::string lookupName(HttpClient& client, const std::string& entry) const = 0;
    // The raw history of the entry into file. Throws the client's failures.
    virtual void requestHistory(HttpClient& client, const std::string& entry, const DateRange& range,
                                std::FILE* file) const = 0;

    // Where its session's steps are told; none by default.
    void setStepLog(StepLog* log) { m_stepLog = log; }

protected:
    void note(const std::string& step, const std::string& what) const
    {
        if (m_stepLog)
            m_stepLog->note(step, what);
    }

private:
    StepLog* m_stepLog = nullptr;
};

// The range most sources ask for (see FetchSource::dateRange).
DateRange backdatedRange(const FetchSettings& settings);

// The browser that the requests of Yahoo, MSN, Google and OTC Markets claim to come from
// (Yahoo Chart sends the one its settings name, the keyed services the program's name).
inline constexpr const char* BrowserUserAgent =
    "Mozilla/5.0 (Windows NT 5.1; rv:20.0) Gecko/20100101 Firefox/20.0 SeaMonkey/2.9";

// A looked-up company name after the source's own cleaning steps and the three
// abbreviations every source ends with.
std::string cleanCompanyName(std::string_view name, const std::vector<Replacement>& steps);

// The cleaning steps of a name read from a JSON answer (Google, OTC Markets): "&" and "'"
// come escaped there; "&amp;" is left as it is.
const std::vector<Replacement>& jsonNameSteps();

} // namespace pelmora
