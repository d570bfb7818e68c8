/*
 * Scales a day's prices by adjusted close / close. The text is parsed, checked by
 * adjustmentFactor() and only then written, so a day that fails a check leaves the output
 * unchanged.
 */
#include "AdjustedPrices.h"

#include "NumberText.h"
#include "YahooChartConversion.h"

#include <algorithm>
#include <cmath>

namespace pelmora {

std::optional<double> adjustmentFactor(double close, double adjClose)
{
    // Written as !(x > 0) so that NaN fails as well as zero and negatives.
    if (!(close > 0) || !(adjClose > 0) || !std::isfinite(close) || !std::isfinite(adjClose))
        return std::nullopt;
    return adjClose / close;
}

namespace {

int decimalsOf(std::string_view text)
{
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos)
        return 0;
    std::size_t digits = 0;
    while (point + 1 + digits < text.size() && text[point + 1 + digits] >= '0' && text[point + 1 + digits] <= '9')
        ++digits;
    return int(digits);
}

} // namespace

bool appendAdjustedPrices(std::string& out, std::string_view open, std::string_view high, std::string_view low,
                          std::string_view close, std::string_view adjClose)
{
    const auto o = parseFloat(open, '.'), h = parseFloat(high, '.'), l = parseFloat(low, '.'),
               c = parseFloat(close, '.'), a = parseFloat(adjClose, '.');
    if (!o || !h || !l || !c || !a)
        return false;
    const std::optional<double> factor = adjustmentFactor(*c, *a);
    if (!factor)
        return false;
    // An adjusted close of 50 is written with 2 decimals, 49.875 with 3 and 49.123456 with 4.
    const int places = std::clamp(decimalsOf(adjClose), 2, 4);
    std::string prices;
    for (const double value : {*o, *h, *l}) {
        prices += ',';
        prices += formatDecimals(value * *factor, places);
    }
    prices += ',';
    // Taken as parsed rather than as close times factor, which could round differently.
    prices += formatDecimals(*a, places);
    out += prices;
    return true;
}

} // namespace pelmora
