#pragma once

#include "ConversionContext.h"
#include "FetchLoop.h"
#include "MetaStockFolderOutput.h"
#include "SourceTable.h"
#include "TextLayout.h"

#include <functional>

namespace pelmora {

// What a driver needs besides the fetch loop: the source's conversion and the writers
// of the outputs made of every ticker, the daily update and the MetaStock folder.
struct RunSteps {
    // True when the download at path was saved; false otherwise, with the system's cause
    // in failure when a file could not be opened, made or written.
    std::function<bool(const std::string& path, std::string& failure)> convert;
    std::function<void(std::vector<std::string>& updateSlots)> writeUpdate;
    // The data checks' warnings on what the conversion of the download at path saved;
    // may be empty (no checks).
    std::function<std::vector<std::string>(const std::string& path)> check;
    // Returns why the folder as a whole was not written, else empty.
    std::function<std::string(std::vector<FolderEntry>& entries)> writeFolder;
};

// One source's driver: the fetch loop, then the conversion pass. A converted entry turns
// checked; in the CSV and history modes its download is deleted (the daily-update
// writer deletes its own). In the folder mode an entry turns checked once the folder
// holds it; a folder that could not be written ends the run with a FolderError.
void runDriver(const FetchSource& source, RunHost& host, const ClientFactory& makeClient, const FetchSettings& settings,
               const RunSteps& steps, WorkList& updateWorkList, WorkList& convertWorkList);

// What a run fixes at its start, whoever starts it.
struct RunRequest {
    FetchSettings fetch;
    ConversionContext conversion;
    std::string updateFileName; // the daily-update file, in the save-to folder
    TextLayout layout;          // of the per-ticker text output (the CSV mode)
    // "Add New Days": saved results get only the days after their newest one (CSV and
    // MetaStock history files; the daily update is made as always).
    bool newDays = false;
};

// The run of one source of the table: its fetch loop and its conversion pass. The caller
// holds the run lock, so what earlier runs left goes first (RunLeftovers).
void runSource(const SourceRow& row, const ServiceAddresses& addresses, RunHost& host, const ClientFactory& makeClient,
               const RunRequest& request, WorkList& updateWorkList, WorkList& convertWorkList);

} // namespace pelmora
