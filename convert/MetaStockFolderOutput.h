#pragma once

#include "ConversionContext.h"

#include <string>
#include <vector>

namespace pelmora {

// One ticker of a run, on its way into the MetaStock folder.
struct FolderEntry {
    std::string downloadPath; // its download; the table beside it is the conversion's
    bool saved = false;
    std::string fileName; // its price file, F12.DAT
    std::string failure;  // why it was not saved
};

// Why the save folder cannot be written as a MetaStock data folder (its index cannot be
// read), as a sentence for the user; empty when it can, also when it does not exist yet.
std::string metaStockFolderProblem(const std::string& saveToDir);

// Writes the converted tables of the entries (conversionOutputPath of each download)
// into the save-to folder as a MetaStock data folder, in one go: a ticker new to the
// folder becomes a security named after the company its download's name carries, an
// existing one gets its days replaced and extended. Each entry tells what became of it.
// The tables are removed. When the folder as a whole is refused or cannot be written,
// every entry not yet saved fails with the reason, which is returned; else empty.
std::string writeMetaStockFolder(std::vector<FolderEntry>& entries, const ConversionContext& context);

} // namespace pelmora
