#pragma once

#include "ConversionContext.h"

#include <string>
#include <vector>

namespace pelmora {

// Writes the MetaStock daily-update file fileName in the save-to folder from the ".asc"
// files of the slots of updateWorkList that hold a download path in the temporary
// folder: at most five records per ticker, tickers in list order. Each used ".asc" file
// and its download are deleted; the list is emptied. Throws IoError when the update file
// cannot be written or an ".asc" file cannot be opened.
void WriteMStockUpdate(std::vector<std::string>& updateWorkList, const std::string& fileName,
                       const ConversionContext& context);

} // namespace pelmora
