/*
 * Applies the user's regional date settings: it adjusts and inspects date patterns, and writes and
 * reads dates by them. The ShortDateFormat constructor splits the pattern once into tokens for
 * writing and a list of fields for reading. append walks the tokens, while parse cuts the text at
 * the separator and assigns the parts by the field list. Both depend on the separator and month
 * names copied from the settings at construction.
 */
#include "RegionalSettings.h"

#include "Clock.h"
#include "NumberText.h"

#include <cstdio>

namespace pelmora {

std::string widenTwoDigitYear(const std::string& pattern)
{
    std::string out;
    out.reserve(pattern.size() + 2);
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != 'y') {
            out += pattern[i++];
            continue;
        }
        std::size_t run = 0;
        while (i + run < pattern.size() && pattern[i + run] == 'y')
            ++run;
        // One or two letters become four and longer runs keep their length: d.M.yy gives d.M.yyyy.
        out.append(run <= 2 ? 4 : run, 'y');
        i += run;
    }
    return out;
}

char dateSeparatorOf(const std::string& pattern)
{
    // The first character that is neither a field letter nor a blank is taken, so dd.MM.yyyy gives
    // "."; a pattern without one gives "/".
    for (char c : pattern) {
        if (c != 'd' && c != 'M' && c != 'y' && c != ' ')
            return c;
    }
    return '/';
}

std::string formatDayMonthYear(const RegionalSettings& settings, std::chrono::year_month_day date)
{
    char day[3];
    // The remainder keeps the number at two digits, which with the terminator just fills the
    // buffer.
    std::snprintf(day, sizeof day, "%02u", unsigned(date.day()) % 100);
    char year[12];
    std::snprintf(year, sizeof year, "%04d", int(date.year()));
    unsigned month = unsigned(date.month());
    // A month out of range gives an empty name instead of an index outside the array. The
    // conditional yields a temporary string, which the reference keeps alive to the end of the
    // function.
    const std::string& name = (month >= 1 && month <= 12) ? settings.shortMonthNames[month - 1] : std::string();
    return std::string(day) + name + year;
}

ShortDateFormat::ShortDateFormat(const RegionalSettings& settings)
    : m_separator(settings.dateSeparator), m_monthNames(settings.shortMonthNames)
{
    const std::string& p = settings.shortDatePattern;
    // A run of one letter makes one field, and its length picks the form. dd.MM.yyyy gives the
    // tokens Day2, ".", Month2, "." and Year4, and m_order gets the three fields without the
    // literals.
    for (std::size_t i = 0; i < p.size();) {
        const char c = p[i];
        std::size_t run = 1;
        while (i + run < p.size() && p[i + run] == c)
            ++run;
        Part part = Part::Literal;
        if (c == 'd')
            part = run >= 2 ? Part::Day2 : Part::Day;
        else if (c == 'M')
            part = run >= 3 ? Part::MonthName : run == 2 ? Part::Month2 : Part::Month;
        else if (c == 'y')
            part = run <= 2 ? Part::Year2 : Part::Year4;
        if (part == Part::Literal) {
            // Quote marks are dropped, but letters between them are still read as fields when they
            // are d, M or y.
            if (c != '\'')
                m_tokens.push_back({Part::Literal, std::string(1, c)});
            i += 1;
            continue;
        }
        m_tokens.push_back({part, {}});
        m_order.push_back(part);
        i += run;
    }
}

namespace {

void appendNumber(std::string& out, int value, int width)
{
    if (value < 0) {
        out += '-';
        value = -value;
    }
    if (width == 2 && value < 10)
        out += '0';
    else if (width == 4)
        for (int limit = 1000; limit > 1 && value < limit; limit /= 10)
            out += '0';
    appendWhole(out, std::uint64_t(value));
}

std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Ignores case for A to Z only; other bytes, such as those of accented letters, must match
// exactly.
bool sameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

void ShortDateFormat::append(std::string& out, const CivilDate& date) const
{
    for (const Token& token : m_tokens) {
        switch (token.part) {
        case Part::Literal:
            out += token.text;
            break;
        case Part::Day:
            appendNumber(out, date.day, 1);
            break;
        case Part::Day2:
            appendNumber(out, date.day, 2);
            break;
        case Part::Month:
            appendNumber(out, date.month, 1);
            break;
        case Part::Month2:
            appendNumber(out, date.month, 2);
            break;
        case Part::MonthName:
            // The month is used as an index unchecked, so date must hold a month from 1 to 12.
            out += m_monthNames[std::size_t(date.month - 1)];
            break;
        case Part::Year2:
            appendNumber(out, date.year % 100, 2);
            break;
        case Part::Year4:
            appendNumber(out, date.year, 4);
            break;
        }
    }
}

std::optional<CivilDate> ShortDateFormat::parse(std::string_view text) const
{
    // Exactly three fields are needed, since each of the three parts below takes its meaning from
    // the field at the same position.
    if (m_order.size() != 3)
        return std::nullopt;
    std::string_view parts[4];
    std::size_t count = 0;
    std::size_t start = 0;
    // The "<=" lets a separator at the very end yield one more, empty part: 1.2.2024. gives four,
    // and the last is dropped below. After the final part start is past the size, which ends the
    // loop.
    while (start <= text.size()) {
        std::size_t at = text.find(m_separator, start);
        if (at == std::string_view::npos)
            at = text.size();
        if (count == 4)
            return std::nullopt;
        parts[count++] = trimmedBlanks(text.substr(start, at - start));
        start = at + 1;
    }
    if (count == 4 && parts[3].empty())
        count = 3; // a pattern may end with its separator
    if (count != 3)
        return std::nullopt;

    int day = 0, month = 0, year = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view part = parts[i];
        if (part.empty())
            return std::nullopt;
        if (m_order[i] == Part::MonthName) {
            int found = 0;
            for (int m = 0; m < 12 && !found; ++m)
                if (sameLetters(part, m_monthNames[std::size_t(m)]))
                    found = m + 1;
            if (!found)
                return std::nullopt;
            month = found;
            continue;
        }
        // parseInteger would accept a sign, so it is refused beforehand.
        if (part.front() == '+' || part.front() == '-')
            return std::nullopt;
        const std::optional<std::int64_t> number = parseInteger(part);
        // The bound also keeps the conversions to int below in range.
        if (!number || *number > 9999)
            return std::nullopt;
        switch (m_order[i]) {
        case Part::Day:
        case Part::Day2:
            day = int(*number);
            break;
        case Part::Month:
        case Part::Month2:
            month = int(*number);
            break;
        default:
            year = int(*number);
            // The number of characters decides, not the value: in a year from 2000 to 2099, 24 is
            // read as 2024, while 0024 stays the year 24.
            if (part.size() <= 2)
                year += int(Clock::today().year()) / 100 * 100;
            break;
        }
    }
    // Day and month have not been checked against each other here; 31 and 2 reach makeDate as they
    // are.
    return makeDate(year, month, day);
}

} // namespace pelmora
