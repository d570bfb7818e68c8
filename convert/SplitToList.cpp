#include "SplitToList.h"

namespace pelmora {

void SplitToList(std::string_view text, std::string_view delimiter, std::vector<std::string>& list)
{
    if (delimiter.empty()) {
        if (!text.empty())
            list.emplace_back(text);
        return;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t at = text.find(delimiter, start);
        if (at == std::string_view::npos)
            at = text.size();
        if (at > start)
            list.emplace_back(text.substr(start, at - start));
        start = at + delimiter.size();
    }
}

void splitFields(std::string_view text, char delimiter, std::vector<std::string_view>& fields)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t at = text.find(delimiter, start);
        if (at == std::string_view::npos)
            at = text.size();
        if (at > start)
            fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

} // namespace pelmora
