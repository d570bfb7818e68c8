#include "RunDriver.h"

#include "MStockUpdate.h"
#include "TextFiles.h"

namespace pelmora {

void runDriver(const FetchSource& source, RunHost& host, const ClientFactory& makeClient,
               const FetchSettings& settings, const RunSteps& steps, WorkList& updateWorkList,
               WorkList& convertWorkList)
{
    fetchLoop(source, host, makeClient, settings, updateWorkList, convertWorkList);

    // Only items that received a download path in this run are used: a slot that still
    // holds a ticker's text is never taken for a file name.
    if (settings.mode == omMStockUpdate) {
        const std::size_t items = updateWorkList.items.size();
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < items; ++i) {
            if (!updateWorkList.recorded[i] || !fileExists(updateWorkList.items[i]))
                continue;
            const bool saved = steps.convert(updateWorkList.items[i]);
            if (saved && int(i) < host.entryCount())
                host.setEntryState(int(i), EntryState::Checked);
            host.entryConverted(int(i), updateWorkList.items[i], saved);
        }
        for (std::size_t i = 0; i < items; ++i)
            if (updateWorkList.recorded[i])
                paths.push_back(updateWorkList.items[i]);
        steps.writeUpdate(paths);
        updateWorkList.clear();
    } else {
        const std::size_t items = convertWorkList.items.size();
        for (std::size_t i = 0; i < items; ++i) {
            if (!convertWorkList.recorded[i])
                continue;
            const bool saved = steps.convert(convertWorkList.items[i]);
            if (saved) {
                if (int(i) < host.entryCount())
                    host.setEntryState(int(i), EntryState::Checked);
                removeFile(convertWorkList.items[i]);
            }
            host.entryConverted(int(i), convertWorkList.items[i], saved);
        }
    }
    host.endFetching();
}

void runSource(const SourceRow& row, const ServiceAddresses& addresses, RunHost& host,
               const ClientFactory& makeClient, const RunRequest& request, WorkList& updateWorkList,
               WorkList& convertWorkList)
{
    const std::unique_ptr<FetchSource> fetch = row.makeFetch(addresses);
    FetchSettings settings = request.fetch;
    settings.requestTimeLimit = requestTimeLimit(addresses);
    RunSteps steps;
    steps.convert = [&](const std::string& path) { return row.convert(path, request.conversion); };
    steps.writeUpdate = [&](std::vector<std::string>& paths) {
        WriteMStockUpdate(paths, request.updateFileName, request.conversion);
    };
    runDriver(*fetch, host, makeClient, settings, steps, updateWorkList, convertWorkList);
}

} // namespace pelmora
