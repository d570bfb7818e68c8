#include "MbfFloat.h"

#include <cmath>

namespace pelmora {

std::optional<MbfBytes> toMbf(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return MbfBytes{0, 0, 0, 0};
    const bool negative = value < 0;
    // frexp gives the format's own shape: a fraction in [0.5, 1) and a power of two.
    int power = 0;
    const double fraction = std::frexp(std::fabs(value), &power);
    // 24 bits of mantissa, rounded to nearest, ties to even (the default rounding mode).
    auto mantissa = static_cast<std::uint32_t>(std::nearbyint(std::ldexp(fraction, 24)));
    if (mantissa == (1u << 24)) { // rounded up into the next power of two
        mantissa >>= 1;
        ++power;
    }
    const int exponent = power + 128;
    if (exponent > 255)
        return std::nullopt;
    if (exponent < 1)
        return MbfBytes{0, 0, 0, 0};
    return MbfBytes{std::uint8_t(mantissa & 0xFF), std::uint8_t((mantissa >> 8) & 0xFF),
                    std::uint8_t(((mantissa >> 16) & 0x7F) | (negative ? 0x80 : 0)), std::uint8_t(exponent)};
}

double fromMbf(const std::uint8_t* bytes)
{
    const int exponent = bytes[3];
    if (exponent == 0)
        return 0;
    const std::uint32_t mantissa =
        0x800000u | (std::uint32_t(bytes[2] & 0x7F) << 16) | (std::uint32_t(bytes[1]) << 8) | bytes[0];
    const double magnitude = std::ldexp(double(mantissa), exponent - 128 - 24);
    return (bytes[2] & 0x80) ? -magnitude : magnitude;
}

double fromMbf(const MbfBytes& bytes)
{
    return fromMbf(bytes.data());
}

} // namespace pelmora
