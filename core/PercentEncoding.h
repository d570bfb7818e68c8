#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// How a text goes into a request.
enum class PercentForm {
    // A part of an address (a path segment, a query value): everything but letters,
    // digits and "-._~" as %XX, so ^GSPC goes as %5EGSPC.
    UrlPart,
    // A name or value of a form post: blanks as "+", everything else but letters, digits
    // and "-._*" as %XX.
    FormValue,
};

std::string percentEncoded(std::string_view text, PercentForm form = PercentForm::UrlPart);

// %XX back to its byte; a "%" without two hex digits after it stays as it is.
std::string percentDecoded(std::string_view text);

} // namespace pelmora
