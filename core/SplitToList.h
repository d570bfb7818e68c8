#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// Calls onPiece with each non-empty piece of text between occurrences of delimiter, in
// order. Pieces are not trimmed; an empty piece (two delimiters in a row, a leading or a
// trailing one) is skipped, so later pieces move up one place.
template <class OnPiece>
void forEachPiece(std::string_view text, std::string_view delimiter, OnPiece&& onPiece)
{
    if (delimiter.empty()) {
        if (!text.empty())
            onPiece(text);
        return;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t at = text.find(delimiter, start);
        if (at == std::string_view::npos)
            at = text.size();
        if (at > start)
            onPiece(text.substr(start, at - start));
        start = at + delimiter.size();
    }
}

// text without its leading and trailing characters of code 32 or less.
inline std::string_view trimControls(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

// Appends the pieces of text to list, as views into text; the list is not cleared first.
void splitToList(std::string_view text, std::string_view delimiter, std::vector<std::string_view>& list);

} // namespace pelmora
