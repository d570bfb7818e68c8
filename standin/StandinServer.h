#pragma once

#include "Hostile.h"
#include "Http.h"
#include "YahooSession.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace standin {

// A small HTTP server on 127.0.0.1 that answers like the data services (the routes of
// Routes.h), with fault modes chosen by ticker (Faults.h). Every request it receives is
// kept, request line, headers in order and body, and appended to a log file when one is
// given.
class StandinServer {
public:
    struct Recorded {
        std::vector<std::string> lines; // request line and header lines, CR LF removed
        std::string body;
    };

    struct Options {
        int port = 0; // 0: any free port
        std::string logFile;
        std::chrono::milliseconds stall{60000}; // how long STALL keeps quiet
        std::chrono::milliseconds slowStep{50}; // SLOW: pause between pieces
        bool hostile = false;                   // the answers of Hostile.h, by ticker
        YahooSessionMode yahoo;                 // how Yahoo's session is played
    };

    explicit StandinServer(Options options);
    ~StandinServer();

    // The port listened on; throws std::runtime_error when it cannot listen.
    int start();
    void stop();
    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    std::vector<Recorded> requests() const;
    void clearRequests();
    int connectionsAccepted() const { return m_connections; }
    YahooSessionState& yahooSession() { return m_yahoo; }

private:
    void acceptLoop();
    void serve(int socket);
    // The bytes to send for one request, after its fault; empty to close without answer.
    // hostile: what the hostile mode makes of them instead.
    std::string answer(Request& request, bool& slow, Hostile& hostile);

    Options m_options;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::vector<Recorded> m_requests;
    std::set<std::string> m_tooManyAnswered; // the requests TOOMANY has answered with 429
    YahooSessionState m_yahoo;
    std::vector<std::thread> m_workers;
    std::vector<int> m_sockets;
};

} // namespace standin
