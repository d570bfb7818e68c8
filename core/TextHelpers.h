#pragma once

#include "SplitToList.h" // trimControls, shared with the conversions

#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// The part of s before the first delim; all of s when delim does not occur.
std::string textBefore(std::string_view s, std::string_view delim);
// The part of s after the first delim; empty when delim does not occur.
std::string textAfter(std::string_view s, std::string_view delim);

// The text after the first exact start, up to the first end that follows it (to the
// end of s when there is none); empty when start does not occur.
std::string textBetween(std::string_view s, std::string_view start, std::string_view end);

// Only a-z become A-Z.
std::string upperAscii(std::string_view s);
std::string replaceFirst(std::string_view s, std::string_view what, std::string_view with);
// Every occurrence, case as given.
std::string replaceAll(std::string_view s, std::string_view what, std::string_view with);
// Case is ignored for a-z; every occurrence, or the first only.
std::string replaceIgnoringCase(std::string_view s, std::string_view what, std::string_view with, bool everyOccurrence);
std::size_t findIgnoringCase(std::string_view s, std::string_view what);

// One literal replacement of a name-cleaning sequence.
struct Replacement {
    std::string_view what;
    std::string_view with;
    bool everyOccurrence;
    bool ignoreCase;
};
// Each step works on the result of the one before.
std::string applyReplacements(std::string_view s, const std::vector<Replacement>& steps);

} // namespace pelmora
