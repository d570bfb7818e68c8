#include "TiingoConversion.h"

#include "EndOfDayAnswer.h"

namespace pelmora {

bool convertTiingo(const std::string& inputPath, const ConversionContext& context)
{
    // The volume adjusted for splits goes with the close adjusted for them.
    static constexpr EndOfDayColumns columns{"date", "open", "high", "low", "close", "volume", "adjClose", "adjVolume"};
    return convertEndOfDay(inputPath, context, columns);
}

} // namespace pelmora
