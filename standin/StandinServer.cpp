/*
 * Listens on the loopback address and answers each connection on a thread of its own. The accept
 * thread starts a worker per socket; the worker reads a request, records it, has answer() turn it
 * into bytes and sends them, possibly for several requests in turn. answer() finds the route and
 * ticker first, then lets hostile mode or the ticker's fault replace or delay the route's own
 * answer. m_mutex guards the records, sockets, workers and the set of 429 answers, while m_running
 * tells the loops to end. start() must come before port() or baseUrl() is of use, and stop() joins
 * every thread.
 */
#include "StandinServer.h"

#include "Faults.h"
#include "Market.h"
#include "Routes.h"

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
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "/hop/3/table.csv?s=MOVED3": the hops still to go and the request's own target.
bool splitHop(const std::string& target, int& hops, std::string& rest)
{
    if (target.rfind("/hop/", 0) != 0)
        return false;
    // The search starts at 5, just past "/hop/". The example above yields 3 hops and
    // "/table.csv?s=MOVED3", with its leading slash kept. When the function returns false, neither
    // output has been touched.
    const std::size_t slash = target.find('/', 5);
    if (slash == std::string::npos)
        return false;
    hops = std::atoi(target.substr(5, slash - 5).c_str());
    rest = target.substr(slash);
    return true;
}

// The Host field of a request, lower case; empty when it has none.
std::string hostOf(const Request& request)
{
    // Starts at 1 to pass over the request line. The value keeps its port if one was sent, so
    // callers compare its beginning.
    for (std::size_t i = 1; i < request.lines.size(); ++i) {
        const std::string lower = lowerCase(request.lines[i]);
        if (lower.rfind("host:", 0) == 0) {
            const std::size_t start = lower.find_first_not_of(' ', 5);
            return start == std::string::npos ? std::string() : lower.substr(start);
        }
    }
    return {};
}

} // namespace

// m_yahoo reads from m_options, not from the parameter, which has been moved from by then. This
// relies on m_options being declared before m_yahoo.
StandinServer::StandinServer(Options options) : m_options(std::move(options)), m_yahoo(m_options.yahoo) {}

// A thread still joinable when destroyed would terminate the process, so the destructor stops the
// server; after an earlier stop() this does nothing.
StandinServer::~StandinServer()
{
    stop();
}

int StandinServer::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        throw std::runtime_error("no socket");
    // Lets a restarted server bind a fixed port while old connections on it are still in
    // TIME_WAIT.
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
    // With port 0 the system chooses the port, so the real number is read back from the socket.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Must be set before the thread starts, or acceptLoop could see false and end at once.
    m_running = true;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return m_port;
}

void StandinServer::stop()
{
    // The exchange lets just one caller go on, and returns early if the server was never started.
    if (!m_running.exchange(false))
        return;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    // The accept thread is joined first; after that nothing can add a socket or worker to the
    // lists below.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Shutting a socket down wakes a worker blocked in recv; the worker closes the socket
        // itself.
        for (int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
        // The threads are moved out so that they can be joined without the lock. Each worker takes
        // m_mutex before it ends, so joining under the lock would deadlock.
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers)
        worker.join();
}

std::vector<StandinServer::Recorded> StandinServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void StandinServer::clearRequests()
{
    // Clears the records only; the requests already answered with 429 stay remembered.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void StandinServer::acceptLoop()
{
    while (m_running) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 100 ms limit makes the loop look at m_running regularly even when nobody connects.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int socket = ::accept(m_listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        ++m_connections;
        // Held until the worker is started, so the socket is listed before serve can remove it.
        // Finished threads stay in m_workers until stop() joins them.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets.push_back(socket);
        m_workers.emplace_back([this, socket] { serve(socket); });
    }
}

void StandinServer::serve(int socket)
{
    // Lives across requests: bytes read beyond one request are the start of the next.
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
        Request request;
        for (std::size_t start = 0; start < headEnd;) {
            std::size_t end = buffer.find("\r\n", start);
            if (end == std::string::npos || end > headEnd)
                end = headEnd;
            request.lines.push_back(buffer.substr(start, end - start));
            start = end + 2;
        }
        std::size_t bodyLength = 0;
        // HTTP/1.0 closes after the answer by default, later versions stay open. A Connection
        // field overrides either, so 1.0 with keep-alive stays open.
        bool closeAfter = request.lines.empty() || request.lines[0].find("HTTP/1.0") != std::string::npos;
        for (const std::string& line : request.lines) {
            const std::string lower = lowerCase(line);
            // 15 is the length of "content-length:". Without the field the length stays 0 and no
            // body is awaited.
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
        request.body = buffer.substr(headEnd + 4, bodyLength);
        // Removes just this request, the 4 being the blank line's CR LF CR LF. The minimum covers
        // a client that closed before sending its whole body.
        buffer.erase(0, std::min(buffer.size(), headEnd + 4 + bodyLength));
        {
            // Recorded before answering, so a client that has its answer can already find the
            // request in requests(). Writing the log under the same lock keeps entries from
            // mixing.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back({request.lines, request.body});
            if (!m_options.logFile.empty()) {
                std::ofstream log(m_options.logFile, std::ios::app | std::ios::binary);
                for (const std::string& line : request.lines)
                    log << line << "\n";
                if (!request.body.empty())
                    log << request.body << "\n";
                log << "\n";
            }
        }

        bool slow = false;
        Hostile hostile = Hostile::None;
        const std::string bytes = answer(request, slow, hostile);
        if (hostile != Hostile::None) {
            sendHostile(socket, hostile, request, bytes, m_port, m_running);
            break;
        }
        if (bytes.empty())
            break; // closed without an answer
        if (slow) {
            // Sends 512 bytes at a time with a pause after each: 2000 bytes take four pieces,
            // about 200 ms at the default step. Checking m_running lets stop() cut this short.
            for (std::size_t at = 0; at < bytes.size() && m_running; at += 512) {
                if (!sendAll(socket, bytes.substr(at, 512)))
                    break;
                std::this_thread::sleep_for(m_options.slowStep);
            }
        } else if (!sendAll(socket, bytes)) {
            break;
        }
        if (closeAfter)
            break;
    }
    ::close(socket);
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase(m_sockets, socket);
}

std::string StandinServer::answer(Request& request, bool& slow, Hostile& hostile)
{
    // The request line: method, target, version.
    const std::string& requestLine = request.lines.empty() ? std::string() : request.lines[0];
    const std::size_t firstBlank = requestLine.find(' ');
    const std::size_t secondBlank = requestLine.find(' ', firstBlank + 1);
    if (firstBlank == std::string::npos)
        return notFound().bytes();
    request.yahoo = &m_yahoo;
    request.method = requestLine.substr(0, firstBlank);
    // Without a version the second blank is not found, and the length becomes so large that substr
    // takes the rest of the line.
    request.target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);

    // A redirect chain counts its hops down in the path; at the end the target answers
    // as if it had been asked for directly.
    int hopsLeft = -1;
    std::string target = request.target;
    std::string rest;
    if (splitHop(target, hopsLeft, rest))
        target = rest;
    request.path = target.substr(0, target.find('?'));
    const std::size_t mark = target.find('?');
    request.query =
        mark == std::string::npos ? std::map<std::string, std::string>() : fieldsOf(target.substr(mark + 1), false);
    // merge keeps keys that are already there, so a field in the query string wins over one of the
    // same name in the form.
    if (request.method == "POST")
        request.query.merge(fieldsOf(request.body, true));

    const Route* route = nullptr;
    std::size_t tickerLength = 0;
    for (const Route& r : routes()) {
        const bool tickerInPath = r.symbolField == nullptr;
        const std::size_t length = std::strlen(r.path);
        const std::size_t endLength = r.pathEnd ? std::strlen(r.pathEnd) : 0;
        // A ticker in the path must have at least one character, hence the strict comparison.
        // "/tiingo/daily/ONVO/prices" is 25 long; less 14 before and 7 after, the ticker's length
        // is 4. The loop does not stop at a match, so the last matching route wins.
        if (request.method == r.method &&
            (tickerInPath
                 ? request.path.size() > length + endLength && request.path.compare(0, length, r.path) == 0 &&
                       request.path.compare(request.path.size() - endLength, endLength, r.pathEnd ? r.pathEnd : "") == 0
                 : request.path == r.path)) {
            route = &r;
            tickerLength = request.path.size() - length - endLength;
        }
    }
    if (!route)
        return notFound().bytes();
    if (route->symbolField) {
        const auto field = request.query.find(route->symbolField);
        request.symbol = field == request.query.end() ? std::string() : field->second;
    } else {
        request.symbol = pathDecoded(request.path.substr(std::strlen(route->path), tickerLength));
    }
    int hops = 1;
    request.fault = faultOf(request.symbol, &hops);
    // Hostile mode is asked before the faults. Tickers it leaves at None go on to the switch
    // below.
    if (m_options.hostile) {
        hostile = hostileOf(request.symbol);
        // The other host a redirect sent the client to answers normally.
        if (hostile == Hostile::Away && hostOf(request).rfind("localhost", 0) == 0)
            hostile = Hostile::None;
        if (const std::string name = hostileName(hostile); !name.empty()) {
            Response response = route->answer(request);
            const std::string own = companyName(request.symbol);
            // Moving on by the length of the new name passes over the text just inserted;
            // otherwise a name containing the old one would be replaced without end.
            for (std::size_t at = 0; (at = response.body.find(own, at)) != std::string::npos; at += name.size())
                response.body.replace(at, own.size(), name);
            return response.bytes();
        }
        if (hostile != Hostile::None)
            return route->answer(request).bytes();
    }

    switch (request.fault) {
    case Fault::NotFound:
        return notFound().bytes();
    case Fault::NotFoundOld:
        return Response{"HTTP/1.0 404 Not Found", "text/html", "", "<html>Not found</html>"}.bytes();
    case Fault::ServerError:
        return Response{"HTTP/1.1 500 Internal Server Error", "text/html", "", "<html>Oops</html>"}.bytes();
    case Fault::Moved:
        // A negative count means the request did not come through "/hop/", so the chain starts
        // with the ticker's own number. With 3, the redirects lead to /hop/2, /hop/1 and /hop/0,
        // and the last is answered. target has lost its old prefix, so prefixes do not pile up.
        if (hopsLeft < 0)
            hopsLeft = hops;
        if (hopsLeft > 0)
            return Response{"HTTP/1.1 302 Found", "text/html",
                            "Location: /hop/" + std::to_string(hopsLeft - 1) + target + "\r\n", "<html>Moved</html>"}
                .bytes();
        break;
    case Fault::MovedToFile:
        return Response{"HTTP/1.1 302 Found", "text/html", "Location: file:///etc/passwd\r\n", "<html>Moved</html>"}
            .bytes();
    case Fault::Close:
        return {};
    case Fault::Stall: {
        const auto until = std::chrono::steady_clock::now() + m_options.stall;
        // Sleeping in short slices lets stop() end the wait early. Once the time is up the request
        // is answered as usual.
        while (m_running && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        break;
    }
    case Fault::Slow:
        slow = true;
        break;
    case Fault::TooMany: {
        // Once for each request: asked again, it answers.
        const std::lock_guard<std::mutex> lock(m_mutex);
        // insert reports true only the first time. The key is the whole target, so the same path
        // with another query gets a 429 of its own.
        if (m_tooManyAnswered.insert(request.target).second)
            return Response{"HTTP/1.1 429 Too Many Requests", "text/html", "Retry-After: 1\r\n",
                            "<html>Too Many Requests</html>"}
                .bytes();
        break;
    }
    case Fault::Huge:
        return Response{"HTTP/1.1 200 OK", "text/plain", "", std::string(50 << 20, 'x')}.bytes();
    // Faults without a case here, such as Broken and Lower, reach the route, whose answer reads
    // request.fault itself.
    default:
        break;
    }
    return route->answer(request).bytes();
}

} // namespace standin
