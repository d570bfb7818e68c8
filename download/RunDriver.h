#pragma once

#include "ConversionContext.h"
#include "FetchLoop.h"

#include <functional>

namespace pelmora {

// What a driver needs besides the fetch loop: the source's conversion and, for the
// daily update, the update file's name.
struct RunSteps {
    std::function<bool(const std::string& path)> convert;
    std::function<void(std::vector<std::string>& updateSlots)> writeUpdate;
};

// One source's driver: the fetch loop, then the conversion pass. A converted entry turns
// checked; in the CSV and history modes its download is deleted (the daily-update
// writer deletes its own).
void runDriver(const FetchSource& source, RunHost& host, const ClientFactory& makeClient,
               const FetchSettings& settings, const RunSteps& steps, WorkList& updateWorkList,
               WorkList& convertWorkList);

} // namespace pelmora
