#pragma once

#include "SplitToList.h" // trimControls, shared with the conversions

#include <string>
#include <string_view>

namespace pelmora {

// The part of s before the first delim; all of s when delim does not occur.
std::string TextBefore(std::string_view s, std::string_view delim);
// The part of s after the first delim; empty when delim does not occur.
std::string TextAfter(std::string_view s, std::string_view delim);

// Only a-z become A-Z.
std::string upperAscii(std::string_view s);
std::string replaceFirst(std::string_view s, std::string_view what, std::string_view with);
// Case is ignored for a-z; every occurrence, or the first only.
std::string replaceIgnoringCase(std::string_view s, std::string_view what, std::string_view with,
                                bool everyOccurrence);
std::size_t findIgnoringCase(std::string_view s, std::string_view what);

} // namespace pelmora
