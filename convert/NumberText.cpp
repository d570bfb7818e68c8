/*
 * Turns number text into values, and values into the digits written to the output. parseFloat
 * trims blanks, tries the integer arithmetic of parseShortDecimal first and falls back to
 * std::from_chars for longer numbers or an exponent. Both public parsers answer malformed text
 * with an empty optional. The append functions add to the end of the caller's string and work
 * through 64-bit integers until a value is too large for that, where std::to_chars takes over.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace pelmora {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Refuses an empty text, a lone sign and more than 18 digits, leading zeros included. The
    // largest value left, 999999999999999999, is below the 64-bit limit of about 9.22e18, so the
    // loop needs no overflow check.
    if (i == text.size() || text.size() - i > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

namespace {

// Digits with at most one separator and nothing else, up to 15 digits: an exact
// integer divided by an exact power of ten, which is correctly rounded.
std::optional<double> parseShortDecimal(std::string_view text, char decimalSeparator)
{
    // Each of these powers is exact in a double. The index stays within the table because a 16th
    // digit ends the parse before the division.
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    // Reads the first character unchecked, so the text must not be empty; parseFloat has returned
    // by then if it is.
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+')
        ++i;
    std::int64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + (c - '0');
            // Counts the digit as a decimal once the separator has been seen: 12.50 gives mantissa
            // 1250 and decimals 2, and 1250 / 100 is 12.5.
            decimals += point;
            if (++digits > 15)
                return std::nullopt;
        } else if (c == decimalSeparator && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const double value = double(mantissa) / powers[decimals];
    return negative ? -value : value;
}

} // namespace

std::optional<double> parseFloat(std::string_view text, char decimalSeparator)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // Each character of the text puts at most one into normal below, so this limit also keeps its
    // 72 bytes from overflowing.
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    if (const auto quick = parseShortDecimal(text, decimalSeparator))
        return quick;

    // Checked here, then handed to from_chars with "." as the point.
    char normal[72];
    std::size_t n = 0;
    std::size_t i = 0;
    // from_chars accepts a leading minus but no leading plus, so a plus is checked and dropped.
    if (text[i] == '+' || text[i] == '-') {
        if (text[i] == '-')
            normal[n++] = '-';
        ++i;
    }
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            normal[n++] = c;
            ++digits;
        } else if (c == decimalSeparator && !point) {
            normal[n++] = '.';
            point = true;
        } else {
            // Only an exponent may follow the digits; anything else is left unread and refused by
            // the length check after it.
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        normal[n++] = 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            normal[n++] = text[i++];
        std::size_t expDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++expDigits)
            normal[n++] = text[i];
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    double value = 0;
    const auto [end, error] = std::from_chars(normal, normal + n, value);
    // A number beyond the range of a double, such as 1e999, comes back as an error and is refused.
    if (error != std::errc() || end != normal + n || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void appendWhole(std::string& out, std::uint64_t value)
{
    char buffer[24];
    char* p = buffer + sizeof buffer;
    // The digits come out last first, so they fill the buffer from its end; the test at the bottom
    // lets 0 still give one digit.
    do {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value);
    out.append(p, std::size_t(buffer + sizeof buffer - p));
}

void appendPrice(std::string& out, float value)
{
    // A float times 10000 is exact in a double, and rounding it to the nearest even
    // integer is what a correctly rounded four-decimal print does.
    const double scaled = double(value) * 10000.0;
    // Below 9e15 a double holds whole numbers exactly, as 2^53 is about 9.007e15, and the cast
    // fits. NaN fails the comparison and so never reaches the cast.
    if (std::fabs(scaled) < 9e15) {
        const std::int64_t n = std::int64_t(std::nearbyint(scaled));
        // Tested before the sign is written, so -0.00001 gives "0" and not "-0".
        if (n == 0) {
            out += '0';
            return;
        }
        if (n < 0)
            out += '-';
        const std::uint64_t magnitude = std::uint64_t(n < 0 ? -n : n);
        const std::uint64_t whole = magnitude / 10000;
        std::uint64_t fraction = magnitude % 10000;
        if (whole != 0)
            appendWhole(out, whole);
        if (fraction != 0) {
            // For 12.0625 the fraction is 625 with 4 places, and filling from the right gives
            // ".0625" with its leading zero. For 0.5 it is 5000, cut to 5 with 1 place, which
            // gives ".5".
            int places = 4;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --places;
            }
            out += '.';
            char digits[4];
            for (int k = places - 1; k >= 0; --k) {
                digits[k] = char('0' + fraction % 10);
                fraction /= 10;
            }
            out.append(digits, std::size_t(places));
        }
        return;
    }
    // The largest float has 39 digits before the point, so sign, point and four decimals fit
    // easily.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value),
                                      std::chars_format::fixed, 4);
    std::string_view text(buffer, std::size_t(result.ptr - buffer));
    if (text.find('.') != std::string_view::npos) {
        while (text.back() == '0')
            text.remove_suffix(1);
        if (text.back() == '.')
            text.remove_suffix(1);
    }
    const bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.size() > 1 && text[0] == '0' && text[1] == '.')
        text.remove_prefix(1);
    if (text == "0" || text.empty()) {
        out += '0';
        return;
    }
    if (negative)
        out += '-';
    out += text;
}

void appendVolume(std::string& out, float value)
{
    const double rounded = std::nearbyint(double(value));
    if (std::fabs(rounded) < 9e15) {
        // -0.4 rounds to negative zero, which is not below 0, so it is written without a sign.
        if (rounded < 0)
            out += '-';
        appendWhole(out, std::uint64_t(std::fabs(rounded)));
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value),
                                      std::chars_format::fixed, 0);
    std::string_view text(buffer, std::size_t(result.ptr - buffer));
    out += text == "-0" ? std::string_view("0") : text;
}

} // namespace pelmora
