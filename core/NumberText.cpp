/*
 * Converts between decimal text and numbers; the caller names the separator when reading, and the
 * writers append to a string the caller owns. A floating-point text is first tried as a short
 * exact quotient, and what that refuses is copied into a buffer for from_chars. Scaled values are
 * built digit by digit in an integer, and text that is not plain digits falls back to the
 * floating-point reader. Text that cannot be read gives an empty optional, not a partial value.
 */
#include "NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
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
    // Refuses empty text and a lone sign. Eighteen digits stay below the 64-bit limit of about
    // 9.22e18, so the loop needs no overflow check; leading zeros count towards the eighteen.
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
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    // Reads the first character unchecked, so text must not be empty; parseFloat sees to that
    // before it calls.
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
            // Adds one for each digit after the separator: 12.50 ends with mantissa 1250 and
            // decimals 2, and 1250 / 100 is 12.5.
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
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    // An empty result here does not yet mean bad text: a sixteenth digit or an exponent also ends
    // up in the slower path below.
    if (const auto quick = parseShortDecimal(text, decimalSeparator))
        return quick;

    // Checked here, then handed to from_chars with "." as the point.
    char normal[72];
    // Each character read adds at most one to normal, so the limit of 64 above keeps n inside the
    // buffer.
    std::size_t n = 0;
    std::size_t i = 0;
    // A "+" is skipped, not copied, because from_chars does not accept one in front of the number.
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
    // from_chars ignores the locale, which is why the separator was turned into "." above. A value
    // beyond the range of double comes back as an error.
    const auto [end, error] = std::from_chars(normal, normal + n, value);
    if (error != std::errc() || end != normal + n || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseScaled(std::string_view text, char decimalSeparator, int places)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4};
    if (places < 0 || places > 4)
        return std::nullopt;
    constexpr std::uint64_t limit = std::uint64_t(INT64_MAX);
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative || (!digits.empty() && digits.front() == '+'))
        digits.remove_prefix(1);

    // Plain digits with at most one separator, as the services send prices.
    std::uint64_t scaled = 0;
    // Counts the digits after the separator once one is seen; a second separator then fails the
    // digit test and makes the text not plain.
    int decimals = -1; // none seen: no separator yet
    int count = 0;
    bool roundUp = false;
    bool plain = !digits.empty();
    for (const char c : digits) {
        if (c == decimalSeparator && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!isDigit(c)) {
            plain = false;
            break;
        }
        ++count;
        // Of the digits beyond places, the first alone decides the rounding, but later ones must
        // still be digits. With places 4, 1.23456 keeps 12345, the 6 sets roundUp, and the result
        // is 12346.
        if (decimals >= places) {
            if (decimals++ == places)
                roundUp = c >= '5';
            continue;
        }
        const std::uint64_t digit = std::uint64_t(c - '0');
        // The overflow test is done by division before multiplying, since the product itself could
        // already wrap.
        if (scaled > (limit - digit) / 10)
            return std::nullopt;
        scaled = scaled * 10 + digit;
        if (decimals >= 0)
            ++decimals;
    }
    if (plain && count > 0) {
        // Supplies the missing decimals as zeros: 12.5 with places 4 arrives as 125 with one
        // decimal and is multiplied three times to 125000.
        for (int k = decimals < 0 ? 0 : decimals; k < places; ++k) {
            if (scaled > limit / 10)
                return std::nullopt;
            scaled *= 10;
        }
        // Rounding works on the magnitude, so negative values also round away from zero. The
        // increment can pass the limit by one, which still fits the unsigned type and is refused
        // here.
        if (roundUp && ++scaled > limit)
            return std::nullopt;
        return negative ? -std::int64_t(scaled) : std::int64_t(scaled);
    }

    // Other forms that read as numbers (an exponent, as in 1.2345E+02) go through a double.
    const std::optional<double> value = parseFloat(text, decimalSeparator);
    // 9.2e18 lies just under the largest 64-bit integer, so llround gets a value it can represent.
    // 1.2345E+02 with places 4 becomes 1234500.
    if (!value || !(std::fabs(*value) * powers[places] < 9.2e18))
        return std::nullopt;
    return std::llround(*value * powers[places]);
}

void appendWhole(std::string& out, std::uint64_t value)
{
    // The largest 64-bit value has 20 digits. They are filled in from the end, and the do loop
    // makes zero come out as "0".
    char buffer[24];
    char* p = buffer + sizeof buffer;
    do {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value);
    out.append(p, std::size_t(buffer + sizeof buffer - p));
}

void appendPrice(std::string& out, std::int64_t tenThousandths)
{
    if (tenThousandths == 0) {
        out += '0';
        return;
    }
    if (tenThousandths < 0)
        out += '-';
    // Subtracting in unsigned arithmetic also gives the magnitude of the smallest 64-bit value,
    // whose plain negation would overflow.
    const std::uint64_t magnitude =
        tenThousandths < 0 ? 0 - std::uint64_t(tenThousandths) : std::uint64_t(tenThousandths);
    const std::uint64_t whole = magnitude / 10000;
    std::uint64_t fraction = magnitude % 10000;
    if (whole != 0)
        appendWhole(out, whole);
    if (fraction == 0)
        return;
    // Drops trailing zeros while counting the places left; the loop ends because fraction is not
    // zero here. 50 becomes 5 with three places.
    int places = 4;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    out += '.';
    char digits[4];
    // Filling by place from the right keeps the leading zeros, so 5 with three places is written
    // as .005.
    for (int k = places - 1; k >= 0; --k) {
        digits[k] = char('0' + fraction % 10);
        fraction /= 10;
    }
    out.append(digits, std::size_t(places));
}

void appendVolume(std::string& out, std::int64_t value)
{
    if (value < 0)
        out += '-';
    appendWhole(out, value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value));
}

} // namespace pelmora
