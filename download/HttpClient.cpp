/*
 * Reads what a service's answer means, from its status line or its body, and picks the content
 * type of a POST.
 */
#include "HttpClient.h"

#include <cctype>
#include <cstdlib>

namespace pelmora {

std::string postContentType(const RequestFields& fields)
{
    if (fields.contentType.empty() || fields.contentType == "text/html")
        return "application/x-www-form-urlencoded";
    return fields.contentType;
}

int statusCodeOf(const std::string& statusLine)
{
    const std::size_t blank = statusLine.find(' ');
    // "HTTP/1.1 404 Not Found" gives 404; a line with no blank, or no number after it, gives 0.
    return blank == std::string::npos ? 0 : std::atoi(statusLine.c_str() + blank + 1);
}

HttpStatusError::HttpStatusError(const std::string& statusLine, std::optional<std::chrono::seconds> retryAfter,
                                 std::string excerpt)
    : HttpFailure(statusLine), m_statusCode(statusCodeOf(statusLine)), m_retryAfter(retryAfter),
      m_excerpt(std::move(excerpt))
{}

bool meansTooManyRequests(const HttpAnswer& answer)
{
    if (answer.status == 429)
        return true;
    // The whole trimmed body must be the phrase, so a longer text that merely contains it does not
    // count. The 64 characters run from the first non-blank one and include trailing blanks.
    const std::size_t first = answer.body.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || answer.body.size() - first > 64)
        return false;
    std::string words = answer.body.substr(first, answer.body.find_last_not_of(" \t\r\n") - first + 1);
    for (char& c : words)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return words == "too many requests";
}

} // namespace pelmora
