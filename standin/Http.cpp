/*
 * Builds the bytes of an answer and decodes the text of a request. Response::bytes joins head and
 * body, while fieldsOf and pathDecoded share hexValue to read %XX and differ in how they treat
 * "+".
 */
#include "Http.h"

namespace standin {

std::string Response::bytes() const
{
    // The length is counted here, so extraHeaders must not bring its own. The last CR LF before
    // the body makes the blank line, which works only if each extra header ends its own line.
    return statusLine + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extraHeaders + "\r\n" + body;
}

Response notFound()
{
    return {"HTTP/1.1 404 Not Found", "text/html", "", "<html>Not found</html>"};
}

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string decoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%26" gives 2 * 16 + 6 = 38, "&". A "%" without two hex digits after it stays as it
            // is.
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

std::map<std::string, std::string> fieldsOf(const std::string& text, bool decode)
{
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            const std::string key = pair.substr(0, eq);
            const std::string value = pair.substr(eq + 1);
            // Decoding comes after the split, so an encoded "&" or "=" stays inside its value.
            // With a repeated key, emplace keeps the first value.
            fields.emplace(decode ? decoded(key) : key, decode ? decoded(value) : value);
        }
        start = end + 1;
    }
    return fields;
}

std::string pathDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace standin
