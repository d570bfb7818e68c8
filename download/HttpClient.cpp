#include "HttpClient.h"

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
    return blank == std::string::npos ? 0 : std::atoi(statusLine.c_str() + blank + 1);
}

HttpStatusError::HttpStatusError(const std::string& statusLine, std::optional<std::chrono::seconds> retryAfter,
                                 std::string excerpt)
    : HttpFailure(statusLine), m_statusCode(statusCodeOf(statusLine)), m_retryAfter(retryAfter),
      m_excerpt(std::move(excerpt))
{
}

} // namespace pelmora
