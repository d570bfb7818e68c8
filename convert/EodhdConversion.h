#pragma once

#include "ConversionContext.h"

#include <string>

namespace pelmora {

// EODHD's end-of-day prices (JSON, or its CSV form) into the Yahoo table's records,
// newest first; "Save Adj Close" takes its adjusted_close with the volume.
bool convertEodhd(const std::string& inputPath, const ConversionContext& context);

} // namespace pelmora
