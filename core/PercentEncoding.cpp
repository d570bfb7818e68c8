/*
 * Escapes bytes as "%" and two hex digits and reads them back, working on single bytes without
 * regard to the text's character encoding.
 */
#include "PercentEncoding.h"

namespace pelmora {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Decoded bytes are not looked at again, so %2541 gives %41. A "+" stays a "+", so a blank
        // written in the FormValue form is not restored.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string percentEncoded(std::string_view text, PercentForm form)
{
    static const char hex[] = "0123456789ABCDEF";
    const std::string_view kept = form == PercentForm::UrlPart ? "-._~" : "-._*";
    std::string out;
    out.reserve(text.size());
    // Unsigned, because a negative char would index outside hex; the byte 0xE9 gives %E9.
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
