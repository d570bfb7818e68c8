// The Yahoo Chart conversion over any answer, in every output mode.
#include "YahooChartConversion.h"

#include "ConversionFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::fuzzConversion(data, size, pelmora::convertYahooChart, true);
    return 0;
}
