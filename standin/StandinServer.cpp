#include "StandinServer.h"

#include "Market.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

namespace standin {

namespace {

bool sendAll(int socket, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

std::map<std::string, std::string> queryOf(const std::string& target)
{
    std::map<std::string, std::string> query;
    const std::size_t mark = target.find('?');
    if (mark == std::string::npos)
        return query;
    std::size_t start = mark + 1;
    while (start <= target.size()) {
        std::size_t end = target.find('&', start);
        if (end == std::string::npos)
            end = target.size();
        const std::string pair = target.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos)
            query.emplace(pair.substr(0, eq), pair.substr(eq + 1));
        start = end + 1;
    }
    return query;
}

int number(const std::map<std::string, std::string>& query, const char* key)
{
    const auto found = query.find(key);
    return found == query.end() ? -1 : std::atoi(found->second.c_str());
}

std::string response(const std::string& statusLine, const std::string& body,
                     const std::string& contentType = "text/plain",
                     const std::string& extraHeaders = "")
{
    return statusLine + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

} // namespace

StandinServer::StandinServer(Options options) : m_options(std::move(options)) {}

StandinServer::~StandinServer()
{
    stop();
}

int StandinServer::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        throw std::runtime_error("no socket");
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(m_options.port));
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0) {
        ::close(m_listener);
        m_listener = -1;
        throw std::runtime_error("cannot listen on port " + std::to_string(m_options.port));
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_running = true;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return m_port;
}

void StandinServer::stop()
{
    if (!m_running.exchange(false))
        return;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers)
        worker.join();
}

std::vector<std::vector<std::string>> StandinServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void StandinServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void StandinServer::acceptLoop()
{
    while (m_running) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int socket = ::accept(m_listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        ++m_connections;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets.push_back(socket);
        m_workers.emplace_back([this, socket] { serve(socket); });
    }
}

void StandinServer::serve(int socket)
{
    std::string buffer;
    char chunk[4096];
    bool open = true;
    while (open && m_running) {
        // One request: the head up to the blank line, then a body of Content-Length.
        std::size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
            if (n <= 0) {
                open = false;
                break;
            }
            buffer.append(chunk, std::size_t(n));
        }
        if (!open)
            break;
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < headEnd;) {
            std::size_t end = buffer.find("\r\n", start);
            if (end == std::string::npos || end > headEnd)
                end = headEnd;
            lines.push_back(buffer.substr(start, end - start));
            start = end + 2;
        }
        std::size_t bodyLength = 0;
        bool closeAfter = lines.empty() || lines[0].find("HTTP/1.0") != std::string::npos;
        for (const std::string& line : lines) {
            const std::string lower = [&] {
                std::string l = line;
                for (char& c : l)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                return l;
            }();
            if (lower.rfind("content-length:", 0) == 0)
                bodyLength = std::size_t(std::atol(line.c_str() + 15));
            if (lower.rfind("connection:", 0) == 0)
                closeAfter = lower.find("close") != std::string::npos;
        }
        while (buffer.size() < headEnd + 4 + bodyLength) {
            const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, std::size_t(n));
        }
        const std::string body = buffer.substr(headEnd + 4, bodyLength);
        buffer.erase(0, std::min(buffer.size(), headEnd + 4 + bodyLength));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(lines);
            if (!m_options.logFile.empty()) {
                std::ofstream log(m_options.logFile, std::ios::app | std::ios::binary);
                for (const std::string& line : lines)
                    log << line << "\n";
                if (!body.empty())
                    log << body << "\n";
                log << "\n";
            }
        }

        // The request line: method, target, version.
        const std::string& requestLine = lines.empty() ? std::string() : lines[0];
        const std::size_t firstBlank = requestLine.find(' ');
        const std::size_t secondBlank = requestLine.find(' ', firstBlank + 1);
        const std::string target = firstBlank == std::string::npos
                                       ? std::string()
                                       : requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
        const std::string path = target.substr(0, target.find('?'));
        const auto query = queryOf(target);
        std::string symbol;
        if (query.count("s"))
            symbol = query.at("s");
        else if (query.count("query"))
            symbol = query.at("query");

        // Fault modes, by ticker.
        if (symbol == "CLOSE")
            break;
        if (symbol == "STALL") {
            const auto until = std::chrono::steady_clock::now() + m_options.stall;
            while (m_running && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::string answer;
        if (symbol == "FAIL404") {
            answer = response("HTTP/1.1 404 Not Found", "<html>Not found</html>", "text/html");
        } else if (symbol == "FAIL404OLD") {
            answer = response("HTTP/1.0 404 Not Found", "<html>Not found</html>", "text/html");
        } else if (symbol == "FAIL500") {
            answer = response("HTTP/1.1 500 Internal Server Error", "<html>Oops</html>", "text/html");
        } else if (symbol == "MOVED") {
            answer = response("HTTP/1.1 302 Found", "<html>Moved</html>", "text/html",
                              "Location: /moved-away\r\n");
        } else if (symbol == "HUGE") {
            answer = response("HTTP/1.1 200 OK", std::string(50 << 20, 'x'), "text/plain");
        } else if (path == "/aq/autoc") {
            const std::string listed = symbol == "LOWER" ? "lower" : symbol;
            const std::string json = "YAHOO.util.ScriptNodeDataSource.callbacks({\"ResultSet\":{\"Query\":\"" +
                                     symbol + "\",\"Result\":[{\"symbol\":\"" + listed +
                                     "\",\"name\": \"" + companyName(symbol) +
                                     "\",\"exch\":\"NYQ\",\"type\":\"S\",\"exchDisp\":\"NYSE\","
                                     "\"typeDisp\":\"Equity\"}]}})";
            // A cookie, as the real service set one, to be sent back by the client.
            answer = response("HTTP/1.1 200 OK", json, "text/javascript; charset=utf-8",
                              "Set-Cookie: B=standin; path=/\r\n");
        } else if (path == "/table.csv") {
            const auto start = pelmora::makeDate(number(query, "c"), number(query, "a") + 1, number(query, "b"));
            const auto end = pelmora::makeDate(number(query, "f"), number(query, "d") + 1, number(query, "e"));
            if (!start || !end) {
                answer = response("HTTP/1.1 404 Not Found", "<html>Bad dates</html>", "text/html");
            } else if (symbol == "BROKEN") {
                answer = response("HTTP/1.1 200 OK",
                                  "Date,Open,High,Low,Close,Volume,Adj Close\n2013-02-30,x,y\n",
                                  "text/csv");
            } else {
                answer = response("HTTP/1.1 200 OK", yahooTable(symbol, *start, *end), "text/csv");
            }
        } else {
            answer = response("HTTP/1.1 404 Not Found", "<html>Not found</html>", "text/html");
        }

        if (symbol == "SLOW") {
            for (std::size_t at = 0; at < answer.size() && m_running; at += 512) {
                if (!sendAll(socket, answer.substr(at, 512)))
                    break;
                std::this_thread::sleep_for(m_options.slowStep);
            }
        } else if (!sendAll(socket, answer)) {
            break;
        }
        if (closeAfter)
            break;
    }
    ::close(socket);
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase(m_sockets, socket);
}

} // namespace standin
