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

// A number as parseFloat reads it, times 10 to the power places (0 to 4), rounded half
// away from zero: 10398.10 with places 4 gives 103981000. Decimal text is scaled digit
// by digit, without a binary fraction in between, so it is exact. Empty when the
// result does not fit in 64 bits.
std::optional<std::int64_t> parseScaled(std::string_view text, char decimalSeparator, int places);

// Digits of a whole number.
void appendWhole(std::string& out, std::uint64_t value);

// Prices as the MetaStock rewrite writes them, from ten-thousandths: no trailing zeros,
// no digit before the point when the whole part is zero (0.50 gives .5), zero as "0".
void appendPrice(std::string& out, std::int64_t tenThousandths);
// A whole number, "-" in front when negative.
void appendVolume(std::string& out, std::int64_t value);

} // namespace pelmora
