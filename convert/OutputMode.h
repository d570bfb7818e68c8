#pragma once

#include <cstdint>

namespace pelmora {

// What a run saves: one CSV file per ticker, one MetaStock daily-update file for all,
// or one MetaStock-ready history file per ticker.
enum TOutputMode : std::uint8_t { omCsv = 0, omMStockUpdate = 1, omMStockFormat = 2 };

} // namespace pelmora
