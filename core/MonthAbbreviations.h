#pragma once

#include <string_view>

namespace pelmora {

// The English month abbreviations Google writes and reads dates with, whatever the
// user's language: "Jan" to "Dec".
std::string_view monthAbbreviation(int month); // month 1 to 12
// 1 to 12 for an exact match (this capitalisation); 0 for anything else.
int monthOfAbbreviation(std::string_view text);

} // namespace pelmora
