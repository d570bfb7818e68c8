#pragma once

#include "ConversionContext.h"

#include <string>
#include <string_view>

namespace pelmora {

// A price of the chart service with the given number of decimals, rounded half away
// from zero. The service keeps its prices as single-precision numbers and sends them
// as such (75.0875015258789 for 75.0875), so a value that is one is rounded from its
// shortest decimal form: 75.0875 gives 75.09, and 1.005 gives 1.01, not 1.00.
std::string formatDecimals(double value, int places);

// Yahoo's chart service (JSON): every day that has all its values becomes one record of
// the Yahoo table's form, newest first, dated by its trading day at the exchange, prices
// with the decimals the answer asks for, volumes whole; then it goes the way of a Yahoo
// table. False for an answer without days, and for a body that is not a chart answer.
bool convertYahooChart(const std::string& inputPath, const ConversionContext& context);

} // namespace pelmora
