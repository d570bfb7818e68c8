#pragma once

#include <cstdint>

namespace pelmora {

// What a run saves: one CSV file per ticker, one MetaStock daily-update file for all,
// one MetaStock-ready history file per ticker, or every ticker as a security of a
// MetaStock data folder.
enum TOutputMode : std::uint8_t { omCsv = 0, omMStockUpdate = 1, omMStockFormat = 2, omMStockFolder = 3 };

} // namespace pelmora
