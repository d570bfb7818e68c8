#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// Appends the non-empty pieces of text between occurrences of delimiter to list.
// Pieces are not trimmed; an empty piece is dropped, so later pieces move up one place.
// The list is not cleared first.
void SplitToList(std::string_view text, std::string_view delimiter, std::vector<std::string>& list);

// The same pieces as views into text, for the hot paths of the conversions.
void splitFields(std::string_view text, char delimiter, std::vector<std::string_view>& fields);

} // namespace pelmora
