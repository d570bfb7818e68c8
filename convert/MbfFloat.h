#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pelmora {

// A value in the 4-byte Microsoft Binary Format that MetaStock's price files and MASTER
// hold, in file order: three bytes of mantissa (lowest first; the top bit of the third
// is the sign), then the exponent. The value is 0.1mmm... (binary, the leading 1 not
// stored) times 2^(exponent - 128); an exponent of 0 is zero. The mantissa has 24
// significant bits, as an IEEE single has: integers up to 2^24 (16,777,216) are exact,
// larger ones round to the nearest value it can hold (to even on a tie), and a price
// keeps about seven significant digits.
using MbfBytes = std::array<std::uint8_t, 4>;

// The nearest value the format holds, rounded to even on a tie; values too small for it
// become zero. Nothing when value is not finite or too large (about 1.7e38 and more).
std::optional<MbfBytes> toMbf(double value);

// The exact value of the bytes.
double fromMbf(const MbfBytes& bytes);
double fromMbf(const std::uint8_t* bytes);

} // namespace pelmora
