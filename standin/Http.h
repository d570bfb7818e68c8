#pragma once

#include <map>
#include <string>
#include <vector>

namespace standin {

enum class Fault;
class YahooSessionState;

// One request as the stand-in received it.
struct Request {
    std::string method;
    std::string target; // path and query, as sent
    std::string path;
    std::map<std::string, std::string> query; // also the fields of a form post
    std::vector<std::string> lines;           // request line and header lines
    std::string body;
    Fault fault{};                      // the fault its symbol asks for
    std::string symbol;                 // as the route found it
    YahooSessionState* yahoo = nullptr; // the server's Yahoo session
};

struct Response {
    std::string statusLine = "HTTP/1.1 200 OK";
    std::string contentType = "text/plain";
    std::string extraHeaders; // each line ended by CR LF
    std::string body;

    std::string bytes() const;
};

Response notFound();

// The fields of "a=1&b=2": keys and values as they stand, "+" and %XX decoded when decode.
std::map<std::string, std::string> fieldsOf(const std::string& text, bool decode);
// A piece of a path with its %XX decoded ("+" stays).
std::string pathDecoded(const std::string& text);

} // namespace standin
