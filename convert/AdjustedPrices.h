#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// "Adjust All Prices": a day's open, high, low and close scaled by its adjusted close /
// close, so that the whole bar moves with the splits and dividends the adjusted close
// takes in; the volume stays as the service gives it.

// The day's factor; empty when the close or the adjusted close is no positive number.
std::optional<double> adjustmentFactor(double close, double adjClose);

// Appends ",open,high,low,close" of a day whose values are text as the service wrote
// them ("." as point), each scaled by the factor and written with as many decimals as
// the adjusted close has, 2 to 4 (the close thus becomes the adjusted close). False,
// with nothing appended, for a day that cannot be adjusted.
bool appendAdjustedPrices(std::string& out, std::string_view open, std::string_view high, std::string_view low,
                          std::string_view close, std::string_view adjClose);

} // namespace pelmora
