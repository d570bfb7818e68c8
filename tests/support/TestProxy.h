#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small proxy of the tests' own on 127.0.0.1, to prove that requests go through a
// proxy: an HTTP proxy (plain http addresses in absolute form, one request a
// connection) or a SOCKS5 proxy (RFC 1928, with the user and password login of
// RFC 1929). With a user set, a client that does not log in with it is refused.
class TestProxy {
public:
    enum class Kind { Http, Socks5 };

    TestProxy(Kind kind, std::string user = {}, std::string password = {});
    ~TestProxy();

    // The port listened on; throws std::runtime_error when it cannot listen.
    int start();
    int port() const { return m_port; }

    // Where the clients went through it ("127.0.0.1:8642" or "localhost:8642"), one entry
    // a connection or request passed on.
    std::vector<std::string> targets() const;
    // How many clients it refused for a missing or wrong login.
    int refusals() const { return m_refusals; }

private:
    void acceptLoop();
    void serve(int socket);
    void serveHttp(int socket);
    void serveSocks(int socket);
    void noteTarget(const std::string& target);

    Kind m_kind;
    std::string m_user;
    std::string m_password;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_refusals{0};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    std::vector<std::thread> m_workers;
    std::vector<int> m_sockets;
};
