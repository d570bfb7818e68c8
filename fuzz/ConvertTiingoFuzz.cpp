// The Tiingo conversion over any answer, in every output mode.
#include "TiingoConversion.h"

#include "ConversionFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::fuzzConversion(data, size, pelmora::convertTiingo, true);
    return 0;
}
