// The MSN conversion over any answer, in every output mode.
#include "MsnConversion.h"

#include "ConversionFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::fuzzConversion(data, size, pelmora::convertMsn, false);
    return 0;
}
