/*
 * Answers one request with a deliberately bad HTTP response, written straight to the socket.
 * hostileOf turns a ticker into a kind by way of one fixed table, and that kind selects the branch
 * of sendHostile that writes the bytes. Many branches cut, pad or slow down the finished normal
 * answer; the Name... kinds send it unchanged, since the name from hostileName must already be in
 * it. Nothing here closes the socket: the caller does that after sendHostile returns, and the
 * reset kinds take effect only at that close. The repeating and slow sends watch running, so that
 * a stopping server can end them.
 */
#include "Hostile.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <thread>

namespace standin {

namespace {

// Loops because send may take only part of the data. False means that the client is gone or the
// send failed, and the caller should stop writing.
bool sendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE
        // and by default end the whole process.
        const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool sendText(int socket, const std::string& text)
{
    return sendAll(socket, text.data(), text.size());
}

// The same block again and again, count bytes in all (for ever when count is 0), while
// the server runs and the client reads.
void sendRepeated(int socket, const std::string& block, unsigned long long count, const std::atomic<bool>& running)
{
    unsigned long long sent = 0;
    while (running && (count == 0 || sent < count)) {
        // The last block is shortened so that exactly count bytes go out: a block of 64 and a
        // count of 100 give 64, then 36.
        const std::size_t size =
            count == 0 ? block.size() : std::size_t(std::min<unsigned long long>(block.size(), count - sent));
        if (!sendAll(socket, block.data(), size))
            return;
        sent += size;
    }
}

// The lines of the first half of a body, so that what came before a cut-off looks like
// a shorter answer; half of it when it has no line end there.
std::string firstHalfLines(const std::string& body)
{
    // Searches backwards from the middle, so the cut falls just after a line end: "a\nb\nc\n" has
    // 6 bytes and gives "a\nb\n", while "abcdef" gives "abc".
    const std::size_t lineEnd = body.rfind('\n', body.size() / 2);
    return body.substr(0, lineEnd == std::string::npos ? body.size() / 2 : lineEnd + 1);
}

// The answer's head with "Transfer-Encoding: chunked" for its Content-Length.
std::string chunkedHead(const std::string& head)
{
    std::string out;
    std::size_t at = 0;
    // Every line of head, the last one too, must end with CR LF. Then find always succeeds, and at
    // finally lands on head.size(), which ends the loop.
    while (at < head.size()) {
        const std::size_t end = head.find("\r\n", at);
        const std::string line = head.substr(at, end - at);
        out += line.rfind("Content-Length:", 0) == 0 ? "Transfer-Encoding: chunked" : line;
        out += "\r\n";
        at = end + 2;
    }
    return out;
}

void resetOnClose(int socket)
{
    // Lingering on with a time of zero makes the later close drop unsent data and send a reset
    // instead of the orderly end. It does nothing until the socket is closed.
    const linger reset{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

// The request's own address on this stand-in, without the scheme and host.
std::string sameTarget(const Request& request)
{
    return request.target.empty() ? "/" : request.target;
}

} // namespace

const std::vector<HostileCase>& hostileCases()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<HostileCase> cases = {
        {"ENDLESS", Hostile::Endless, "a body that never ends"},
        {"NOLINES", Hostile::NoLineEnds, "100 MB without a line end"},
        {"BIGHEADER", Hostile::BigHeader, "one header line of 1 MB, then the answer"},
        {"MANYHEADERS", Hostile::ManyHeaders, "1 MB of short header lines, then the answer"},
        {"TRICKLE", Hostile::Trickle, "the answer, one byte a second"},
        {"DRIP", Hostile::Drip, "the answer, 10 bytes every 100 ms (100 bytes a second, minutes for a year's table)"},
        {"RESET", Hostile::Reset, "half the answer, then the connection reset"},
        {"CUT", Hostile::Cut,
         "the whole Content-Length promised, the lines of half the body sent, then an orderly close"},
        {"CHUNKRESET", Hostile::ChunkReset, "a chunked answer: the lines of half the body, then the connection reset"},
        {"CHUNKCUT", Hostile::ChunkCut,
         "a chunked answer: the lines of half the body, then an orderly close without the last chunk"},
        {"AWAY", Hostile::Away, "HTTP/1.1 302 Found to another host (localhost), which answers normally"},
        {"LOOP", Hostile::Loop, "HTTP/1.1 302 Found to the same address, for ever"},
        {"NOREASON", Hostile::NoReason, "\"HTTP/1.1 200\" without a reason phrase, then the answer"},
        {"NOREASON404", Hostile::NoReason404, "\"HTTP/1.1 404\" without a reason phrase"},
        {"NAMESLASH", Hostile::NameSlashes, "a lookup name with \"/\" and \"\\\""},
        {"NAMEDOTS", Hostile::NameDots, "a lookup name \"../..\""},
        {"NAMECTRL", Hostile::NameControls, "a lookup name with control characters"},
        {"NAMELONG", Hostile::NameLong, "a lookup name of 10,000 characters"},
    };
    return cases;
}

Hostile hostileOf(const std::string& ticker)
{
    // The match is exact, upper case included: "reset" is an ordinary ticker and gives None.
    for (const HostileCase& c : hostileCases())
        if (ticker == c.ticker)
            return c.kind;
    return Hostile::None;
}

std::string hostileName(Hostile kind)
{
    switch (kind) {
    case Hostile::NameSlashes:
        return "Acme/Widgets\\Holdings/../../etc";
    case Hostile::NameDots:
        return "../..";
    case Hostile::NameControls:
        return std::string("Acme\x01\x07\x1b[2J\x7f") + "Holdings\tInc";
    case Hostile::NameLong: {
        std::string name;
        // The piece has 14 characters, so 715 copies make 10,010 and the resize cuts them to
        // 10,000.
        while (name.size() < 10000)
            name += "Acme Holdings ";
        name.resize(10000);
        return name;
    }
    default:
        return {};
    }
}

// normal must be a complete answer with a status line and a blank line after its headers: the
// branches that take it apart use the positions they find without checking them.
void sendHostile(int socket, Hostile kind, const Request& request, const std::string& normal, int port,
                 const std::atomic<bool>& running)
{
    // Leaves out the blank line, so that each user can add its own headers before ending the head.
    const std::string okHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    switch (kind) {
    case Hostile::Endless:
        // No length and no end: the body goes on while the client reads.
        if (sendText(socket, okHead + "Connection: close\r\n\r\n"))
            sendRepeated(socket, std::string(4095, '7') + "\n", 0, running);
        break;
    case Hostile::NoLineEnds: {
        // 104,857,600 bytes, used both for the promised length and for the amount sent, so this
        // answer is complete and only its missing line ends are odd.
        const unsigned long long size = 100ULL << 20;
        if (sendText(socket, okHead + "Content-Length: " + std::to_string(size) + "\r\n\r\n"))
            sendRepeated(socket, std::string(1 << 16, 'x'), size, running);
        break;
    }
    case Hostile::BigHeader:
    case Hostile::ManyHeaders: {
        // The normal answer with 1 MB of header text after its status line.
        const std::size_t lineEnd = normal.find("\r\n");
        std::string filler;
        if (kind == Hostile::BigHeader) {
            filler = "X-Filler: " + std::string(1 << 20, 'h') + "\r\n";
        } else {
            // Each line is 10 + 1000 + 2 = 1012 bytes, so 1037 of them are needed to pass
            // 1,048,576.
            const std::string line = "X-Filler: " + std::string(1000, 'h') + "\r\n";
            while (filler.size() < (1u << 20))
                filler += line;
        }
        // The status line has to stay first. The filler goes in as whole header lines, so the body
        // and its Content-Length still agree.
        sendText(socket, normal.substr(0, lineEnd + 2) + filler + normal.substr(lineEnd + 2));
        break;
    }
    case Hostile::Trickle:
    case Hostile::Drip: {
        const std::size_t piece = kind == Hostile::Trickle ? 1 : 10;
        const auto pause = kind == Hostile::Trickle ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(100);
        for (std::size_t at = 0; at < normal.size() && running; at += piece) {
            // The last piece may be shorter: 25 bytes go out as 10, 10 and 5 when dripping.
            if (!sendAll(socket, normal.data() + at, std::min(piece, normal.size() - at)))
                break;
            // Waits in steps of 20 ms rather than one long sleep, so that a stop is noticed
            // quickly even within the one-second pause.
            const auto until = std::chrono::steady_clock::now() + pause;
            while (running && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        break;
    }
    case Hostile::Reset: {
        // Half of it, then a reset instead of an orderly close.
        const std::size_t bodyStart = normal.find("\r\n\r\n") + 4;
        // The head goes out whole and only the body is halved: a head of 200 bytes and a body of
        // 1000 send 700. Content-Length still names 1000.
        sendAll(socket, normal.data(), bodyStart + (normal.size() - bodyStart) / 2);
        resetOnClose(socket);
        break;
    }
    case Hostile::Cut: {
        const std::size_t bodyStart = normal.find("\r\n\r\n") + 4;
        // The head is left as it was, so its Content-Length is the only sign that the body is
        // short.
        sendText(socket, normal.substr(0, bodyStart) + firstHalfLines(normal.substr(bodyStart)));
        break;
    }
    case Hostile::ChunkReset:
    case Hostile::ChunkCut: {
        // Keeps the CR LF of the last header line, which chunkedHead needs, but not the blank
        // line. That is added again below, and the body starts two bytes further on.
        const std::size_t headEnd = normal.find("\r\n\r\n") + 2;
        const std::string half = firstHalfLines(normal.substr(headEnd + 2));
        char size[32];
        // A chunk's size is written in hexadecimal: 255 bytes give "ff". The closing chunk of size
        // 0 is never sent, which is how a client can tell that the answer was cut.
        std::snprintf(size, sizeof size, "%zx\r\n", half.size());
        if (!sendText(socket, chunkedHead(normal.substr(0, headEnd)) + "\r\n" + size + half + "\r\n"))
            break;
        if (kind == Hostile::ChunkReset) {
            // Let the client read what came before the reset throws it away.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            resetOnClose(socket);
        }
        break;
    }
    case Hostile::Away:
        sendText(socket, Response{"HTTP/1.1 302 Found", "text/html",
                                  "Location: http://localhost:" + std::to_string(port) + sameTarget(request) +
                                      "\r\nConnection: close\r\n",
                                  "<html>Moved away</html>"}
                             .bytes());
        break;
    case Hostile::Loop:
        // The Location has no host, so the client resolves it against the one it just asked and
        // sends the same request again.
        sendText(socket,
                 Response{"HTTP/1.1 302 Found", "text/html",
                          "Location: " + sameTarget(request) + "\r\nConnection: close\r\n", "<html>Moved here</html>"}
                     .bytes());
        break;
    case Hostile::NoReason:
        // Everything from the first CR LF on is kept, so the status becomes 200 whatever normal
        // had.
        sendText(socket, "HTTP/1.1 200" + normal.substr(normal.find("\r\n")));
        break;
    case Hostile::NoReason404:
        sendText(socket, Response{"HTTP/1.1 404", "text/html", "Connection: close\r\n", "<html>Gone</html>"}.bytes());
        break;
    case Hostile::NameSlashes:
    case Hostile::NameDots:
    case Hostile::NameControls:
    case Hostile::NameLong:
    case Hostile::None:
        sendText(socket, normal);
        break;
    }
}

} // namespace standin
