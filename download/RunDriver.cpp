#include "RunDriver.h"

#include "Conversion.h"
#include "HistoryChecks.h"
#include "MStockUpdate.h"
#include "MetaStockIndex.h"
#include "NewDaysRun.h"
#include "RunLeftovers.h"
#include "TextFiles.h"

#include <optional>

namespace pelmora {

void runDriver(const FetchSource& source, RunHost& host, const ClientFactory& makeClient, const FetchSettings& settings,
               const RunSteps& steps, WorkList& updateWorkList, WorkList& convertWorkList)
{
    fetchLoop(source, host, makeClient, settings, updateWorkList, convertWorkList);

    // Whatever ends the pass (a conversion or the update file failing included), no
    // download of this run outlives it: the run never reads one again.
    struct DownloadsGone {
        std::vector<std::string> paths;
        ~DownloadsGone()
        {
            for (const std::string& path : paths)
                removeFile(path);
        }
    } downloads;
    const WorkList& fetched = settings.mode == OutputMode::MStockUpdate ? updateWorkList : convertWorkList;
    for (std::size_t i = 0; i < fetched.items.size(); ++i)
        if (fetched.recorded[i])
            downloads.paths.push_back(fetched.items[i]);

    // Only items that received a download path in this run are used: a slot that still
    // holds a ticker's text is never taken for a file name. The run never reads a
    // download again: each goes once it is converted or could not be.
    if (settings.mode == OutputMode::MStockUpdate) {
        const std::size_t items = updateWorkList.items.size();
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < items; ++i) {
            if (!updateWorkList.recorded[i] || !fileExists(updateWorkList.items[i]))
                continue;
            std::string failure;
            const bool saved = steps.convert(updateWorkList.items[i], failure);
            if (saved && int(i) < host.entryCount())
                host.setEntryState(int(i), EntryState::Checked);
            if (saved && steps.check)
                host.entryChecked(int(i), steps.check(updateWorkList.items[i]));
            host.entryConverted(int(i), updateWorkList.items[i], saved, failure);
            // The daily-update writer deletes the downloads it used.
            if (saved)
                paths.push_back(updateWorkList.items[i]);
            else
                removeFile(updateWorkList.items[i]);
        }
        steps.writeUpdate(paths);
        updateWorkList.clear();
    } else if (settings.mode == OutputMode::MStockFolder) {
        std::vector<FolderEntry> entries;
        std::vector<int> indexes;
        std::vector<std::vector<std::string>> warnings;
        for (std::size_t i = 0; i < convertWorkList.items.size(); ++i) {
            if (!convertWorkList.recorded[i])
                continue;
            std::string failure;
            if (steps.convert(convertWorkList.items[i], failure)) {
                entries.push_back({convertWorkList.items[i], false, {}, {}});
                indexes.push_back(int(i));
                // The table the folder is written from is what gets checked.
                warnings.push_back(steps.check ? steps.check(convertWorkList.items[i]) : std::vector<std::string>());
            } else {
                host.entryConverted(int(i), convertWorkList.items[i], false, failure);
            }
        }
        const std::string folderFailure = entries.empty() ? std::string() : steps.writeFolder(entries);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (entries[k].saved && indexes[k] < host.entryCount())
                host.setEntryState(indexes[k], EntryState::Checked);
            if (entries[k].saved)
                host.entryChecked(indexes[k], warnings[k]);
            host.entryConverted(indexes[k], entries[k].downloadPath, entries[k].saved, entries[k].failure);
        }
        if (!folderFailure.empty())
            throw metastock::FolderError(folderFailure);
    } else {
        const std::size_t items = convertWorkList.items.size();
        for (std::size_t i = 0; i < items; ++i) {
            if (!convertWorkList.recorded[i])
                continue;
            std::string failure;
            const bool saved = steps.convert(convertWorkList.items[i], failure);
            if (saved && int(i) < host.entryCount())
                host.setEntryState(int(i), EntryState::Checked);
            if (saved && steps.check)
                host.entryChecked(int(i), steps.check(convertWorkList.items[i]));
            removeFile(convertWorkList.items[i]);
            host.entryConverted(int(i), convertWorkList.items[i], saved, failure);
        }
    }
    host.endFetching();
}

void runSource(const SourceRow& row, const ServiceAddresses& addresses, RunHost& host, const ClientFactory& makeClient,
               const RunRequest& request, WorkList& updateWorkList, WorkList& convertWorkList)
{
    const RunLeftovers leftovers(request.fetch.tempDir, request.conversion.saveToDir);
    const std::unique_ptr<FetchSource> fetch = row.makeFetch(addresses);
    FetchSettings settings = request.fetch;
    settings.requestTimeLimit = requestTimeLimit(addresses);
    settings.proxy = addresses.setting("Proxy");
    // New days are added to the files Pelmora writes in its own forms; another program's
    // layout, the MetaStock folder and the daily update are written whole.
    std::optional<NewDaysRun> newDays;
    if (request.newDays && (request.fetch.mode == OutputMode::Csv ? request.layout.isStandard()
                                                                  : request.fetch.mode == OutputMode::MStockFormat)) {
        newDays.emplace(row, request.conversion);
        settings.newDays = &*newDays;
    }
    RunSteps steps;
    int daysLeftOut = 0;                                   // by the conversion just made
    std::optional<std::vector<std::string>> tableWarnings; // of a layout's table
    steps.convert = [&](const std::string& path, std::string& failure) {
        ConversionContext context = request.conversion;
        context.failure = &failure;
        daysLeftOut = 0;
        context.daysLeftOut = &daysLeftOut;
        tableWarnings.reset();
        if (newDays)
            return newDays->convert(path, context);
        if (context.outputMode != OutputMode::Csv || request.layout.isStandard())
            return row.convert(path, context);
        // Another program's layout is written from the days the conversion keeps in the
        // temporary folder, the table the MetaStock folder is written from; the checks read
        // the table before it goes.
        ConversionContext table = context;
        table.outputMode = OutputMode::MStockFolder;
        if (!row.convert(path, table))
            return false;
        tableWarnings = checkSavedHistory(conversionOutputPath(path, table), context.regional, daysLeftOut);
        return writeLayoutFile(path, conversionOutputPath(path, table), request.layout, context, failure);
    };
    steps.check = [&](const std::string& path) {
        if (newDays)
            return newDays->check(path, daysLeftOut);
        if (tableWarnings)
            return *tableWarnings;
        return checkSavedHistory(conversionOutputPath(path, request.conversion), request.conversion.regional,
                                 daysLeftOut);
    };
    steps.writeUpdate = [&](std::vector<std::string>& paths) {
        try {
            writeMStockUpdate(paths, request.updateFileName, request.conversion);
        } catch (...) {
            // Without the update file its ".asc" files are of no use; the driver deletes
            // the downloads.
            for (const std::string& path : paths)
                removeFile(conversionOutputPath(path, request.conversion));
            throw;
        }
    };
    steps.writeFolder = [&](std::vector<FolderEntry>& entries) {
        return writeMetaStockFolder(entries, request.conversion);
    };
    runDriver(*fetch, host, makeClient, settings, steps, updateWorkList, convertWorkList);
}

} // namespace pelmora
