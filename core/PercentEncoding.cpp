#include "PercentEncoding.h"

namespace pelmora {

std::string percentEncoded(std::string_view text, PercentForm form)
{
    static const char hex[] = "0123456789ABCDEF";
    const std::string_view kept = form == PercentForm::UrlPart ? "-._~" : "-._*";
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            kept.find(char(c)) != std::string_view::npos) {
            out += char(c);
        } else if (c == ' ' && form == PercentForm::FormValue) {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace pelmora
