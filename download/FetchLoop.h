#pragma once

#include "FetchSource.h"
#include "RunHost.h"
#include "ShownText.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// The exception that stops an entry when the run's stop is noticed where a source or a
// wait asks whether to go on with the others (a Yes withdraws the stop).
class QuitTransfer : public std::runtime_error {
public:
    QuitTransfer() : std::runtime_error(QT_TRANSLATE_NOOP("Core", "Xfer Stopped")) {}
};

// The service refuses every further request of the run (a key it does not take, an
// allowance used up): the loop ends at once, without a question, and the host is told why
// and how many tickers remain; what was fetched is converted.
class RunRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The run's two work lists: slot i belongs to entry i of the download list. A slot
// holds the entry's text until it receives the path of the entry's download.
struct WorkList {
    std::vector<std::string> items;
    std::vector<bool> recorded; // the slot received a download path in this run

    void fillFrom(const RunHost& host);
    void clear();
};

constexpr int MaxFetchedEntries = 125;

// The temporary file of an entry: the file symbol, then " = " and the name when there
// is one, then ".csv", in the temporary folder. Empty when the file would not be a plain
// file of that folder (a path separator or a character the file system refuses in it, or
// a symbol that is empty, "." or ".."). A name that would be a device gets a "_" (see
// deviceSafeFileName).
std::string downloadPath(const std::string& tempDir, const std::string& fileSymbol, const std::string& name);
// How every download's name ends.
inline constexpr std::string_view DownloadSuffix = ".csv";

// The fetch loop every source shares: every unchecked entry among the first 125 gets
// its history saved in a temporary file, turns grayed, and has the file's path recorded
// in the work list of the run's mode.
void fetchLoop(const FetchSource& source, RunHost& host, const ClientFactory& makeClient, const FetchSettings& settings,
               WorkList& updateWorkList, WorkList& convertWorkList);

} // namespace pelmora
