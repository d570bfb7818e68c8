/*
 * Runs a small HTTP or SOCKS5 proxy on the loopback address, so that tests can see what a client
 * sends through one. start() opens the listener and a thread that accepts connections; each
 * connection gets its own worker, which reads the request, checks the credentials if a user is
 * set, notes the target, connects to it and relays bytes. The mutex guards the targets and, while
 * connections are being accepted, the lists of sockets and workers. Client sockets are closed only
 * in the destructor, after all threads have ended.
 */
#include "TestProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

bool sendAll(int socket, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has
        // gone into an error result instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

// Exactly count bytes; false when the peer closed first.
bool receiveExactly(int socket, std::string& into, std::size_t count)
{
    into.clear();
    char buffer[512];
    while (into.size() < count) {
        // Never asks for more than is still wanted, so whatever follows stays in the socket for
        // the next read.
        const ssize_t n = ::recv(socket, buffer, std::min(sizeof buffer, count - into.size()), 0);
        if (n <= 0)
            return false;
        into.append(buffer, std::size_t(n));
    }
    return true;
}

int connectTo(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int socket = -1;
    // Tries the addresses in the order found, IPv4 or IPv6, until one connects; -1 means that none
    // did.
    for (addrinfo* a = found; a && socket < 0; a = a->ai_next) {
        socket = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (socket >= 0 && ::connect(socket, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(socket);
            socket = -1;
        }
    }
    ::freeaddrinfo(found);
    return socket;
}

// Passes bytes both ways until one side closes.
void relay(int a, int b)
{
    char buffer[16384];
    for (;;) {
        pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        // Thirty seconds without a byte from either end also finish the relay.
        if (::poll(fds, 2, 30000) <= 0)
            return;
        for (int i = 0; i < 2; ++i) {
            // A hang-up or error is read as well, since recv then reports it and ends the loop.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            // The test of n comes first because a negative n must not become a string length. The
            // peer of entry i is entry 1 - i.
            if (n <= 0 || !sendAll(fds[1 - i].fd, std::string(buffer, std::size_t(n))))
                return;
        }
    }
}

std::string base64(const std::string& text)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        // Three bytes form one 24-bit number, cut into four 6-bit indexes: "a:b" gives 24, 19, 41,
        // 34 and so "YTpi". With "a:" the missing byte counts as zero and its place is padded:
        // "YTo=". The casts keep bytes above 127 from being sign-extended.
        const unsigned n = (unsigned(static_cast<unsigned char>(text[i])) << 16) |
                           (i + 1 < text.size() ? unsigned(static_cast<unsigned char>(text[i + 1])) << 8 : 0) |
                           (i + 2 < text.size() ? unsigned(static_cast<unsigned char>(text[i + 2])) : 0);
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += i + 1 < text.size() ? table[(n >> 6) & 63] : '=';
        out += i + 2 < text.size() ? table[n & 63] : '=';
    }
    return out;
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

} // namespace

TestProxy::TestProxy(Kind kind, std::string user, std::string password)
    : m_kind(kind), m_user(std::move(user)), m_password(std::move(password))
{}

TestProxy::~TestProxy()
{
    m_stopping = true;
    // Wakes the accept call, which then fails and ends the accepting thread.
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    // Joined before the lists are walked, since this thread is the one that adds to them.
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Ends any recv or poll a worker is waiting in on its client.
        for (const int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    // Joined without the lock, because a worker may still need it in noteTarget.
    for (std::thread& worker : m_workers)
        worker.join();
    // Closed only now, so that no descriptor number can be reused while a worker still holds it.
    for (const int socket : m_sockets)
        ::close(socket);
    if (m_listener >= 0)
        ::close(m_listener);
}

int TestProxy::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one, and getsockname reads it back.
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the test proxy cannot listen");
    m_port = ntohs(address.sin_port);
    // Started once the socket listens, so a client may connect as soon as start() returns.
    m_acceptor = std::thread([this] { acceptLoop(); });
    return m_port;
}

std::vector<std::string> TestProxy::targets() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

void TestProxy::noteTarget(const std::string& target)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_targets.push_back(target);
}

void TestProxy::acceptLoop()
{
    while (!m_stopping) {
        const int socket = ::accept(m_listener, nullptr, nullptr);
        if (socket < 0)
            return;
        // Socket and worker are added under one lock; a new worker that reaches noteTarget waits
        // until this is released.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets.push_back(socket);
        m_workers.emplace_back([this, socket] { serve(socket); });
    }
}

void TestProxy::serve(int socket)
{
    if (m_kind == Kind::Http)
        serveHttp(socket);
    else
        serveSocks(socket);
    ::shutdown(socket, SHUT_RDWR);
}

void TestProxy::serveHttp(int client)
{
    // The request's head, then its body by its Content-Length.
    std::string head;
    char c;
    // Reads byte by byte to stop exactly at the blank line and leave the body in the socket.
    while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos) {
        if (::recv(client, &c, 1, 0) != 1)
            return;
        head += c;
    }
    const std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t first = requestLine.find(' ');
    const std::size_t second = requestLine.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return;
    const std::string method = requestLine.substr(0, first);
    const std::string target = requestLine.substr(first + 1, second - first - 1);
    // A plain HTTP request to a proxy names the whole address. Other forms, CONNECT among them,
    // are refused.
    if (target.rfind("http://", 0) != 0) {
        sendAll(client, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    std::string fields;
    std::string authorization;
    std::size_t contentLength = 0;
    for (std::size_t at = lineEnd + 2; at < head.size();) {
        const std::size_t end = head.find("\r\n", at);
        if (end == std::string::npos || end == at)
            break;
        const std::string line = head.substr(at, end - at);
        at = end + 2;
        const std::string name = lower(line.substr(0, line.find(':')));
        const std::string value = line.substr(std::min(line.size(), line.find(':') + 1));
        // For a value of blanks alone the search gives npos, which min turns into the size, so the
        // result is empty.
        const std::string trimmed = value.substr(std::min(value.size(), value.find_first_not_of(' ')));
        if (name == "proxy-authorization")
            authorization = trimmed;
        else if (name == "content-length")
            contentLength = std::size_t(std::atol(trimmed.c_str()));
        // These fields concern only the hop to this proxy; the rest go on to the server unchanged.
        if (name != "proxy-authorization" && name != "proxy-connection" && name != "connection")
            fields += line + "\r\n";
    }
    // With user "a" and password "b" the field must read "Basic YTpi". An empty user turns the
    // check off.
    if (!m_user.empty() && authorization != "Basic " + base64(m_user + ":" + m_password)) {
        ++m_refusals;
        sendAll(client, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                        "Content-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    std::string body;
    if (contentLength > 0 && !receiveExactly(client, body, std::min<std::size_t>(contentLength, 1 << 20)))
        return;

    const std::size_t authorityEnd = target.find('/', 7);
    const std::string authority = target.substr(7, authorityEnd - 7);
    const std::string path = authorityEnd == std::string::npos ? "/" : target.substr(authorityEnd);
    const std::size_t colon = authority.rfind(':');
    const std::string host = authority.substr(0, colon);
    const int port = colon == std::string::npos ? 80 : std::atoi(authority.c_str() + colon + 1);
    // Noted before connecting, so targets() also lists servers that could not be reached.
    noteTarget(authority);
    const int server = connectTo(host, port);
    if (server < 0) {
        sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    // One request a connection: both ends are told the connection closes after it.
    if (sendAll(server, method + " " + path + " HTTP/1.1\r\n" + fields + "Connection: close\r\n\r\n" + body)) {
        std::string answerHead;
        while (answerHead.size() < 65536 && answerHead.find("\r\n\r\n") == std::string::npos) {
            if (::recv(server, &c, 1, 0) != 1)
                break;
            answerHead += c;
        }
        const std::size_t statusEnd = answerHead.find("\r\n");
        // The field goes in right after the status line, past its CR LF.
        if (statusEnd != std::string::npos)
            answerHead.insert(statusEnd + 2, "Connection: close\r\n");
        if (sendAll(client, answerHead))
            relay(client, server);
    }
    ::close(server);
}

void TestProxy::serveSocks(int client)
{
    std::string bytes;
    // The greeting is the version, 5, and the number of methods the client offers, whose bytes
    // follow.
    if (!receiveExactly(client, bytes, 2) || bytes[0] != 5)
        return;
    std::string methods;
    if (!receiveExactly(client, methods, std::size_t(static_cast<unsigned char>(bytes[1]))))
        return;
    // Method 0 is no authentication, method 2 is user name and password.
    const char wanted = m_user.empty() ? 0 : 2;
    if (methods.find(wanted) == std::string::npos) {
        ++m_refusals;
        // 0xff tells the client that none of its methods is accepted.
        sendAll(client, std::string("\x05\xff", 2));
        return;
    }
    // The braces make a string of these two bytes; parentheses would make five copies of wanted.
    sendAll(client, std::string{5, wanted});
    if (wanted == 2) {
        std::string user, password, length;
        // The order matters: each length byte must have arrived before the read that uses it, and
        // && stops at the first failure.
        const bool read = receiveExactly(client, bytes, 2) &&
                          receiveExactly(client, user, std::size_t(static_cast<unsigned char>(bytes[1]))) &&
                          receiveExactly(client, length, 1) &&
                          receiveExactly(client, password, std::size_t(static_cast<unsigned char>(length[0])));
        if (!read)
            return;
        if (user != m_user || password != m_password) {
            ++m_refusals;
            // Any status other than 0 means that the login failed.
            sendAll(client, std::string("\x01\x01", 2));
            return;
        }
        sendAll(client, std::string("\x01\x00", 2));
    }
    // The four bytes are version, command, a reserved one and the address type. Only command 1,
    // CONNECT, is served.
    if (!receiveExactly(client, bytes, 4) || bytes[1] != 1)
        return;
    std::string host;
    // Type 1 is an IPv4 address of four bytes, type 3 a host name after its length byte. Others,
    // such as IPv6, get reply 8, address type not supported.
    if (bytes[3] == 1) {
        std::string ip;
        if (!receiveExactly(client, ip, 4))
            return;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, ip.data(), text, sizeof text);
        host = text;
    } else if (bytes[3] == 3) {
        std::string length;
        if (!receiveExactly(client, length, 1) ||
            !receiveExactly(client, host, std::size_t(static_cast<unsigned char>(length[0]))))
            return;
    } else {
        sendAll(client, std::string("\x05\x08\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        return;
    }
    std::string port;
    if (!receiveExactly(client, port, 2))
        return;
    // The port comes high byte first: 0x1f 0x90 is 31 * 256 + 144 = 8080.
    const int portNumber = (static_cast<unsigned char>(port[0]) << 8) | static_cast<unsigned char>(port[1]);
    // The host is noted as the client sent it, which shows whether it passed on a name or an IPv4
    // address.
    noteTarget(host + ":" + std::to_string(portNumber));
    const int server = connectTo(host, portNumber);
    if (server < 0) {
        sendAll(client, std::string("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        return;
    }
    // Reply 0 means connected; after it the bytes pass through unread. The explicit length is
    // needed because the literal holds zero bytes.
    if (sendAll(client, std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10)))
        relay(client, server);
    ::close(server);
}
