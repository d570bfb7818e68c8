/*
 * Both functions pass their text to forEachPiece and differ in what they store: owned strings, or
 * views that last only as long as the text.
 */
#include "SplitToList.h"

namespace pelmora {

void SplitToList(std::string_view text, std::string_view delimiter, std::vector<std::string>& list)
{
    forEachPiece(text, delimiter, [&list](std::string_view piece) { list.emplace_back(piece); });
}

void splitFields(std::string_view text, char delimiter, std::vector<std::string_view>& fields)
{
    forEachPiece(text, std::string_view(&delimiter, 1),
                 [&fields](std::string_view piece) { fields.push_back(piece); });
}

} // namespace pelmora
