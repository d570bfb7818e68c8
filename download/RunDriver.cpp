#include "RunDriver.h"

#include "TextFiles.h"

namespace pelmora {

void runDriver(const FetchSource& source, RunHost& host, const ClientFactory& makeClient,
               const FetchSettings& settings, const RunSteps& steps, WorkList& updateWorkList,
               WorkList& convertWorkList)
{
    fetchLoop(source, host, makeClient, settings, updateWorkList, convertWorkList);

    // Only slots that received a download path in this run are used: a slot that still
    // holds a ticker's text is never taken for a file name.
    if (settings.mode == omMStockUpdate) {
        const std::size_t slots = updateWorkList.slots.size();
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < slots; ++i) {
            if (!updateWorkList.recorded[i] || !fileExists(updateWorkList.slots[i]))
                continue;
            if (steps.convert(updateWorkList.slots[i]) && int(i) < host.entryCount())
                host.setEntryState(int(i), EntryState::Checked);
        }
        for (std::size_t i = 0; i < slots; ++i)
            if (updateWorkList.recorded[i])
                paths.push_back(updateWorkList.slots[i]);
        steps.writeUpdate(paths);
        updateWorkList.clear();
    } else {
        const std::size_t slots = convertWorkList.slots.size();
        for (std::size_t i = 0; i < slots; ++i) {
            if (!convertWorkList.recorded[i])
                continue;
            if (steps.convert(convertWorkList.slots[i])) {
                if (int(i) < host.entryCount())
                    host.setEntryState(int(i), EntryState::Checked);
                removeFile(convertWorkList.slots[i]);
            }
        }
    }
    host.endFetching();
}

} // namespace pelmora
