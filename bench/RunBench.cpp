// A whole CSV run of 125 tickers with ten years of history each, through the real run
// code (fetch loop, Yahoo source, libcurl client, conversion), against the stand-in on
// loopback; beside it the floor: the same 125 history requests made by the curl tool in
// one process over one connection, each answer copied into a file.
#include "CurlHttpClient.h"
#include "QuietHost.h"
#include "RunDriver.h"
#include "StandinServer.h"
#include "YahooConversion.h"
#include "YahooSource.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pelmora;

namespace {

constexpr int Tickers = 125;
// A fixed day keeps the requested date ranges the same whenever the benchmark is run.
const CivilDate Today{2026, 12, 15};

struct Folders {
    // The process id keeps two benchmark processes running at once out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("pelmora-runbench-" + std::to_string(::getpid()));
    Folders()
    {
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "save");
    }
    ~Folders() { fs::remove_all(root); }
};

standin::StandinServer& server()
{
    // Both statics are set up on the first call, s before port, so the server is started once and
    // later calls only hand it out.
    static standin::StandinServer s({});
    static const int port = s.start();
    (void)port;
    return s;
}

void BM_CsvRun125TenYearTickers(benchmark::State& state)
{
    Folders folders;
    ServiceAddresses addresses(YahooSource::Endpoints);
    addresses.replaceAll(server().baseUrl());
    const YahooSource yahoo(addresses);
    FetchSettings settings;
    settings.today = Today;
    // 3650 days before 2026-12-15 is 2016-12-17, two days short of ten calendar years because of
    // the leap days of 2020 and 2024.
    settings.pickerDate = dateOfDayNumber(dayNumber(Today) - 3650);
    settings.tempDir = (folders.root / "tmp").string() + "/";
    ConversionContext context;
    context.saveToDir = (folders.root / "save").string();
    context.tempDir = settings.tempDir;
    RunSteps steps;
    // The lambda holds context by reference, so context has to outlive the timed loop.
    steps.convert = [&context](const std::string& path, std::string&) { return convertYahoo(path, context); };
    steps.writeUpdate = [](std::vector<std::string>&) {};
    const ClientFactory makeClient = curlClientFactory({});
    for (auto _ : state) {
        // Each pass needs a new host with its states Unchecked; a reused one would still hold
        // Checked from the pass before and hide a failure.
        QuietHost host(Tickers);
        WorkList update, convert;
        runDriver(yahoo, host, makeClient, settings, steps, update, convert);
        if (host.checked() != Tickers)
            state.SkipWithError("not every ticker was converted");
    }
}

void BM_CurlToolFloor125Requests(benchmark::State& state)
{
    Folders folders;
    const DateRange range{dateOfDayNumber(dayNumber(Today) - 3650 - 30), Today};
    const YahooSource yahoo([] {
        ServiceAddresses a(YahooSource::Endpoints);
        a.replaceAll(server().baseUrl());
        return a;
    }());
    const fs::path config = folders.root / "curl.config";
    {
        // The stream lives only in this inner block, so the file is flushed and closed before curl
        // reads it.
        std::ofstream out(config);
        for (int i = 0; i < Tickers; ++i) {
            out << "url = \"" << yahoo.historyUrl("T" + std::to_string(1000 + i), range) << "\"\n";
            out << "output = \"" << (folders.root / "tmp" / ("T" + std::to_string(i) + ".csv")).string() << "\"\n";
        }
    }
    // -g makes curl take brackets and braces in the addresses literally; -K reads the url and
    // output pairs written above.
    const std::string command = "curl -s -g -K '" + config.string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
    }
}

} // namespace

BENCHMARK(BM_CsvRun125TenYearTickers)->Unit(benchmark::kMillisecond)->UseRealTime();
// The requests are made in a child process, so wall time is what counts; this process's own CPU
// time would miss them.
BENCHMARK(BM_CurlToolFloor125Requests)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
