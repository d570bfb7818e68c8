#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// A decimal integer: an optional sign and digits, nothing else.
std::optional<std::int64_t> parseInteger(std::string_view text);

// A floating-point number with the given decimal separator: blanks around it, a sign,
// digits with at most one separator, an optional exponent. No grouping, no "nan" or "inf".
std::optional<double> parseFloat(std::string_view text, char decimalSeparator);

// Digits of a whole number.
void appendWhole(std::string& out, std::uint64_t value);

// Prices as the MetaStock rewrite writes them: at most four decimals, no trailing zeros,
// no digit before the point when the whole part is zero (0.50 gives .5), zero as "0".
void appendPrice(std::string& out, float value);
// Volumes rounded to a whole number.
void appendVolume(std::string& out, float value);

} // namespace pelmora
