// pelmora-standin: the data services on 127.0.0.1, for tests and for trying Pelmora
// offline. Prints "port N" first, then serves until stopped.
#include "Faults.h"
#include "Hostile.h"
#include "StandinServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {
// A handler may interrupt main anywhere, so it only sets this flag, of the type the language
// allows for that; the stopping itself is done in main.
volatile std::sig_atomic_t stopping = 0;
void onSignal(int)
{
    stopping = 1;
}
} // namespace

int main(int argc, char** argv)
{
    standin::StandinServer::Options options;
    // An option that takes a value matches only if an argument follows it. A final "--port"
    // therefore ends in the usage text with exit code 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc)
            options.port = std::atoi(argv[++i]);
        else if (arg == "--log" && i + 1 < argc)
            options.logFile = argv[++i];
        else if (arg == "--stall-ms" && i + 1 < argc)
            options.stall = std::chrono::milliseconds(std::atol(argv[++i]));
        else if (arg == "--hostile")
            options.hostile = true;
        else if (arg == "--yahoo-crumb")
            options.yahoo.crumbRequired = true;
        else if (arg == "--yahoo-consent")
            options.yahoo.consent = true;
        else if (arg == "--yahoo-crumb-busy" && i + 1 < argc)
            options.yahoo.crumbBusy = std::atoi(argv[++i]);
        else if (arg == "--yahoo-busy-in-200")
            options.yahoo.busyIn200 = true;
        else if (arg == "--yahoo-chart-fails")
            options.yahoo.chartFails = true;
        else {
            // Help that was asked for goes to stdout and returns 0; a wrong argument gets the same
            // text on stderr and returns 2.
            std::FILE* out = arg == "--help" ? stdout : stderr;
            std::fprintf(out, "usage: pelmora-standin [--port N] [--log FILE] [--stall-ms N] [--hostile]\n"
                              "                       [--yahoo-crumb] [--yahoo-consent] [--yahoo-crumb-busy N]\n"
                              "                       [--yahoo-busy-in-200] [--yahoo-chart-fails]\n"
                              "\nTickers that fault at every service:\n");
            for (const standin::FaultCase& c : standin::faultCases())
                std::fprintf(out, "  %-12s %s\n", c.ticker, c.what);
            std::fprintf(out, "\nWith --hostile, also:\n");
            for (const standin::HostileCase& c : standin::hostileCases())
                std::fprintf(out, "  %-12s %s\n", c.ticker, c.what);
            return arg == "--help" ? 0 : 2;
        }
    }
    // Set before the server starts, so a signal sent as soon as the port is printed still leads to
    // an orderly stop.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    standin::StandinServer server(options);
    try {
        std::printf("port %d\n", server.start());
        // Output to a pipe is held in a buffer, and without the flush a program waiting for the
        // port line would not get it while the server runs.
        std::fflush(stdout);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pelmora-standin: %s\n", error.what());
        return 1;
    }
    // The flag is looked at about every 100 ms, so stopping may begin that much after the signal.
    while (!stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
