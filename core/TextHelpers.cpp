#include "TextHelpers.h"

namespace pelmora {

namespace {
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
} // namespace

std::string textBefore(std::string_view s, std::string_view delim)
{
    const std::size_t at = s.find(delim);
    return std::string(at == std::string_view::npos ? s : s.substr(0, at));
}

std::string textAfter(std::string_view s, std::string_view delim)
{
    const std::size_t at = s.find(delim);
    return at == std::string_view::npos ? std::string() : std::string(s.substr(at + delim.size()));
}

std::string textBetween(std::string_view s, std::string_view start, std::string_view end)
{
    const std::size_t at = s.find(start);
    if (at == std::string_view::npos)
        return {};
    return textBefore(s.substr(at + start.size()), end);
}

std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

std::string replaceFirst(std::string_view s, std::string_view what, std::string_view with)
{
    const std::size_t at = s.find(what);
    if (at == std::string_view::npos || what.empty())
        return std::string(s);
    std::string out(s.substr(0, at));
    out += with;
    out += s.substr(at + what.size());
    return out;
}

std::string replaceAll(std::string_view s, std::string_view what, std::string_view with)
{
    if (what.empty())
        return std::string(s);
    std::string out;
    for (std::size_t at; (at = s.find(what)) != std::string_view::npos;) {
        out += s.substr(0, at);
        out += with;
        s.remove_prefix(at + what.size());
    }
    out += s;
    return out;
}

std::size_t findIgnoringCase(std::string_view s, std::string_view what)
{
    if (what.empty())
        return 0;
    for (std::size_t i = 0; i + what.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && lower(s[i + k]) == lower(what[k]))
            ++k;
        if (k == what.size())
            return i;
    }
    return std::string_view::npos;
}

std::string replaceIgnoringCase(std::string_view s, std::string_view what, std::string_view with, bool everyOccurrence)
{
    std::string out;
    while (!what.empty()) {
        const std::size_t at = findIgnoringCase(s, what);
        if (at == std::string_view::npos)
            break;
        out += s.substr(0, at);
        out += with;
        s.remove_prefix(at + what.size());
        if (!everyOccurrence)
            break;
    }
    out += s;
    return out;
}

std::string applyReplacements(std::string_view s, const std::vector<Replacement>& steps)
{
    std::string out(s);
    for (const Replacement& step : steps) {
        if (step.ignoreCase)
            out = replaceIgnoringCase(out, step.what, step.with, step.everyOccurrence);
        else if (step.everyOccurrence)
            out = replaceAll(out, step.what, step.with);
        else
            out = replaceFirst(out, step.what, step.with);
    }
    return out;
}

} // namespace pelmora
