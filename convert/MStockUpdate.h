#pragma once

#include "ConversionContext.h"

#include <string>
#include <vector>

namespace pelmora {

// Why name cannot be the update file's name in the folder saveToDir, as a sentence for
// the user; empty when it can be. An existing file of that name is no problem (it is
// replaced).
std::string updateFileNameProblem(const std::string& saveToDir, const std::string& name);

// Writes the MetaStock daily-update file fileName in the save-to folder from the ".asc"
// files of the slots of updateWorkList that hold a download path in the temporary
// folder: at most five records per ticker, tickers in list order. Each used ".asc" file
// and its download are deleted once the update file is in place; the list is emptied.
// Throws IoError when the name is unusable, the update file cannot be written or an
// ".asc" file cannot be opened; a slot whose records are not in the update file keeps
// its files.
void writeMStockUpdate(std::vector<std::string>& updateWorkList, const std::string& fileName,
                       const ConversionContext& context);

} // namespace pelmora
