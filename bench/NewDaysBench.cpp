// A daily update of 125 tickers whose ten-year CSV histories are on disk up to yesterday,
// the stand-in on loopback holding one new day: the whole run (fetch loop, Yahoo source,
// libcurl client, conversion, data checks) with full downloads beside the same run with
// "Add New Days". Bytes received are counted on the way into the download files.
#include "CurlHttpClient.h"
#include "QuietHost.h"
#include "RunDriver.h"
#include "SourceTable.h"
#include "StandinServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pelmora;

namespace {

constexpr int Tickers = 125;
// Fixed dates keep the work the same on whatever day the benchmark is run. They are a Monday and
// the Tuesday after it, so exactly one weekday lies between the saved files and the update.
const CivilDate Yesterday{2026, 12, 14};
const CivilDate Today{2026, 12, 15};

// Counts the bytes of every answer on their way to the run.
class CountingClient : public HttpClient {
public:
    // Takes over the inner client but only refers to the counter, which belongs to the caller and
    // must outlive this object.
    CountingClient(std::unique_ptr<HttpClient> inner, std::int64_t& bytes) : m_inner(std::move(inner)), m_bytes(bytes)
    {}
    std::string getText(const std::string& url) override
    {
        // The run sets the fields on this wrapper, and the inner client has its own. They are
        // copied before every request, or the inner client would send it with old ones.
        m_inner->fields = fields;
        std::string text = m_inner->getText(url);
        m_bytes += std::int64_t(text.size());
        return text;
    }
    void getToFile(const std::string& url, std::FILE* file) override
    {
        m_inner->fields = fields;
        // The file may already hold something, so only the growth counts: from position 300 to
        // 1300 adds 1000 bytes. A request that throws adds nothing.
        const long before = std::ftell(file);
        m_inner->getToFile(url, file);
        m_bytes += std::ftell(file) - before;
    }
    void postForm(const std::string& url, const FormFields& form, std::FILE* file) override
    {
        m_inner->fields = fields;
        const long before = std::ftell(file);
        m_inner->postForm(url, form, file);
        m_bytes += std::ftell(file) - before;
    }
    HttpAnswer getAnswer(const std::string& url) override
    {
        m_inner->fields = fields;
        HttpAnswer answer = m_inner->getAnswer(url);
        // The body alone is counted, as in the other calls; headers are left out.
        m_bytes += std::int64_t(answer.body.size());
        return answer;
    }
    HttpAnswer postAnswer(const std::string& url, const FormFields& form) override
    {
        m_inner->fields = fields;
        HttpAnswer answer = m_inner->postAnswer(url, form);
        m_bytes += std::int64_t(answer.body.size());
        return answer;
    }
    void disconnect() override { m_inner->disconnect(); }
    TransferFacts lastTransfer() const override { return m_inner->lastTransfer(); }

private:
    std::unique_ptr<HttpClient> m_inner;
    std::int64_t& m_bytes;
};

// The static objects are set up in this order at the first call, so the server is started exactly
// once, before anyone can ask for its address. The port is kept only to give the start a place in
// a static initializer.
standin::StandinServer& server()
{
    static standin::StandinServer s({});
    static const int port = s.start();
    (void)port;
    return s;
}

struct Folders {
    // The other paths are built from root, and members are initialized in the order they are
    // declared, so root has to stay first.
    fs::path root = fs::temp_directory_path() / ("pelmora-newdaysbench-" + std::to_string(::getpid()));
    fs::path saved = root / "saved"; // yesterday's files, never changed
    fs::path save = root / "save";   // the folder each run updates
    fs::path temp = root / "tmp";
    Folders()
    {
        for (const fs::path& folder : {saved, save, temp})
            fs::create_directories(folder);
    }
    ~Folders() { fs::remove_all(root); }
    void restore() const
    {
        // Removing the folder first also takes away files the last run added, which copying over
        // it would leave behind.
        fs::remove_all(save);
        fs::copy(saved, save);
    }
};

// One run of the Yahoo source into folder; the bytes it received.
std::int64_t runOnce(const Folders& folders, const fs::path& into, const CivilDate& today, bool newDays,
                     benchmark::State* state)
{
    const SourceRow& yahoo = *sourceAt(0);
    ServiceAddresses addresses = defaultServiceAddresses();
    // Every service address is pointed at the local server, so the run does not depend on the
    // network or on the real services.
    addresses.replaceAll(server().baseUrl());
    RunRequest request;
    request.fetch.today = today;
    // Counted back from Today even when the run plays Yesterday, so that the saved histories and
    // the later update ask for the same start date. 3650 days are ten years without the leap days.
    request.fetch.pickerDate = dateOfDayNumber(dayNumber(Today) - 3650);
    request.fetch.tempDir = folders.temp.string() + "/";
    request.conversion.saveToDir = into.string();
    request.conversion.tempDir = request.fetch.tempDir;
    request.newDays = newDays;
    // The counting clients add to this variable by reference while runSource works, so it is
    // declared before the factory and read only after the run.
    std::int64_t bytes = 0;
    const ClientFactory curl = curlClientFactory({});
    const ClientFactory counting = [&](const ClientSettings& settings) -> std::unique_ptr<HttpClient> {
        return std::make_unique<CountingClient>(curl(settings), bytes);
    };
    QuietHost host(Tickers);
    WorkList update, convert;
    runSource(yahoo, addresses, host, counting, request, update, convert);
    // A run that saved too little or fell back to whole files would give a misleading time, so it
    // is marked as an error. The run that prepares the files passes no state and has no benchmark
    // to mark.
    if (host.checked() != Tickers && state)
        state->SkipWithError("not every ticker was saved");
    if (host.warned() != 0 && state)
        state->SkipWithError("a ticker was rewritten whole or warned about");
    return bytes;
}

const Folders& yesterdaysFiles()
{
    // Both benchmarks share these files. The folders must exist before the second static fills
    // them with a full download as of Yesterday; the comma only turns that call into a value a
    // static can hold, so it happens once.
    static const Folders folders;
    static const bool made = (runOnce(folders, folders.saved, Yesterday, false, nullptr), true);
    (void)made;
    return folders;
}

void dailyUpdate(benchmark::State& state, bool newDays)
{
    // Fetched before the loop, so the long first download is not part of any measured time.
    const Folders& folders = yesterdaysFiles();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second iteration would find the new day already saved and have nothing
        // left to add.
        folders.restore();
        state.ResumeTiming();
        bytes += runOnce(folders, folders.save, Today, newDays, &state);
    }
    // The mean per iteration: 3 runs that received 600 bytes in all show 200.
    state.counters["received_bytes"] = benchmark::Counter(double(bytes) / double(state.iterations()));
}

void BM_DailyUpdateFullDownloads(benchmark::State& state)
{
    dailyUpdate(state, false);
}

void BM_DailyUpdateAddNewDays(benchmark::State& state)
{
    dailyUpdate(state, true);
}

} // namespace

// Measured by the wall clock, because much of a run is waiting for answers, which processor time
// would not show.
BENCHMARK(BM_DailyUpdateFullDownloads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DailyUpdateAddNewDays)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
