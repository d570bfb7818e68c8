#pragma once

#include "ConversionContext.h"

#include <string>

namespace pelmora {

// Tiingo's end-of-day prices (JSON, or its CSV form) into the Yahoo table's records,
// newest first; "Save Adj Close" takes its adjClose with its adjVolume.
bool convertTiingo(const std::string& inputPath, const ConversionContext& context);

} // namespace pelmora
