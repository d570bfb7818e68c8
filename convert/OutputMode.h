#pragma once

#include <cstdint>

namespace pelmora {

// What a run saves: one CSV file per ticker, one MetaStock daily-update file for all,
// one MetaStock-ready history file per ticker, or every ticker as a security of a
// MetaStock data folder.
enum class OutputMode : std::uint8_t { Csv = 0, MStockUpdate = 1, MStockFormat = 2, MStockFolder = 3 };

} // namespace pelmora
