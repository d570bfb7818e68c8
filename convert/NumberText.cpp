#include "NumberText.h"

#include <charconv>
#include <cmath>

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

std::optional<double> parseFloat(std::string_view text, char decimalSeparator)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty() || text.size() > 64)
        return std::nullopt;

    // Checked here, then handed to from_chars with "." as the point.
    char normal[72];
    std::size_t n = 0;
    std::size_t i = 0;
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
    const auto [end, error] = std::from_chars(normal, normal + n, value);
    if (error != std::errc() || end != normal + n || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void appendPrice(std::string& out, float value)
{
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
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value),
                                      std::chars_format::fixed, 0);
    std::string_view text(buffer, std::size_t(result.ptr - buffer));
    out += text == "-0" ? std::string_view("0") : text;
}

} // namespace pelmora
