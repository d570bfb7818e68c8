// The Yahoo conversion over any answer, in every output mode.
#include "YahooConversion.h"

#include "ConversionFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::fuzzConversion(data, size, pelmora::convertYahoo, true);
    return 0;
}
