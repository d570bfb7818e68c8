#include "EodhdConversion.h"

#include "EndOfDayAnswer.h"

namespace pelmora {

bool convertEodhd(const std::string& inputPath, const ConversionContext& context)
{
    // The service has one volume only.
    static constexpr EndOfDayColumns columns{"date", "open", "high", "low", "close", "volume", "adjusted_close", {}};
    return convertEndOfDay(inputPath, context, columns);
}

} // namespace pelmora
