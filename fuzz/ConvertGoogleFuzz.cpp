// The Google conversion over any answer, in every output mode.
#include "GoogleConversion.h"

#include "ConversionFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::fuzzConversion(data, size, pelmora::convertGoogle, false);
    return 0;
}
