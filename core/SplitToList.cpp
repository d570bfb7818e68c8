#include "SplitToList.h"

namespace pelmora {

void splitToList(std::string_view text, std::string_view delimiter, std::vector<std::string_view>& list)
{
    forEachPiece(text, delimiter, [&list](std::string_view piece) { list.push_back(piece); });
}

} // namespace pelmora
