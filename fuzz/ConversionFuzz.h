#pragma once

#include "ConversionContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

using Conversion = bool (*)(const std::string& inputPath, const pelmora::ConversionContext& context);

// Runs one raw answer through a source's conversion in every output mode ("Ascending
// Order" and, where the source offers it, "Save Adj Close" among them) and checks what
// is left: the result well formed or absent, yesterday's result intact after a failure,
// the download untouched, no record file or temporary file left anywhere, nothing
// written outside the temporary and save-to folders.
void fuzzConversion(const std::uint8_t* data, std::size_t size, Conversion convert, bool offersAdjClose);

} // namespace fuzz
