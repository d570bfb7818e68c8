#pragma once

#include "FetchSource.h"
#include "OutputMode.h"
#include "RunHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelmora {

// The exception that stops a fetch loop while ESC is held.
class EQuitXfer : public std::runtime_error {
public:
    EQuitXfer() : std::runtime_error("Xfer Stopped") {}
};

// The run's two work lists: slot i belongs to entry i of the download list. A slot
// holds the entry's text until it receives the path of the entry's download.
struct WorkList {
    std::vector<std::string> items;
    std::vector<bool> recorded; // the slot received a download path in this run

    void fillFrom(const RunHost& host);
    void clear();
};

struct FetchSettings {
    TOutputMode mode = omCsv;
    bool addName = false;
    CivilDate today;
    CivilDate pickerDate;
    std::string tempDir; // ends with a separator
};

// Makes the HTTP client for one fetch loop.
using ClientFactory = std::function<std::unique_ptr<HttpClient>(bool followRedirects)>;

constexpr int MaxFetchedEntries = 125;

// The run's first and last day, by output mode.
DateRange runDateRange(const FetchSettings& settings, bool otcMarkets = false);

// The temporary file of an entry: the file symbol, " = " and the name in the CSV mode
// when there is one, ".csv", in the temporary folder. Empty when the name would leave
// the folder (a path separator in it).
std::string downloadPath(const FetchSettings& settings, const std::string& fileSymbol,
                         const std::string& name);

// The fetch loop every source shares: every unchecked entry among the first 125 gets
// its history saved in a temporary file, turns grayed, and has the file's path recorded
// in the work list of the run's mode.
void fetchLoop(const FetchSource& source, RunHost& host, const ClientFactory& makeClient,
               const FetchSettings& settings, WorkList& updateWorkList, WorkList& convertWorkList);

} // namespace pelmora
