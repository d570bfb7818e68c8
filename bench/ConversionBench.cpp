// Throughput of the conversions, in MB of raw input per second.
#include "YahooTable.h"

#include "AsciiFileReader.h"
#include "MStockUpdate.h"
#include "YahooConversion.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pelmora;

namespace {

// The folders all benchmarks here work in, made on construction and removed with everything in
// them on destruction.
struct Workspace {
    fs::path root;
    fs::path temp;
    fs::path save;
    int serial = 0;

    Workspace()
    {
        // The process number keeps two benchmark programs running at once out of each other's
        // files.
        root = fs::temp_directory_path() / ("pelmora-bench-" + std::to_string(::getpid()));
        temp = root / "tmp";
        save = root / "save";
        fs::create_directories(temp);
        fs::create_directories(save);
    }
    ~Workspace()
    {
        // With an error code remove_all reports a failure there instead of throwing, which a
        // destructor must not do.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Each context points at the one serial of this workspace, so it must not outlive the
    // workspace, and conversions under different contexts share the same counter. tempDir is given
    // with a closing slash, saveToDir without.
    ConversionContext context(OutputMode mode)
    {
        ConversionContext c;
        c.outputMode = mode;
        c.saveToDir = save.string();
        c.tempDir = temp.string() + "/";
        c.runSerial = &serial;
        return c;
    }
    // The table of the given size, made once.
    std::string table(int tradingDays)
    {
        // The number of days is part of the name, so each size has a file of its own. The
        // benchmark library may call a function several times while it settles the number of
        // iterations; later calls find the file and skip the writing.
        const std::string path = (root / ("table-" + std::to_string(tradingDays) + ".raw")).string();
        if (!fs::exists(path))
            writeYahooTable(path, tradingDays, 42);
        return path;
    }
};

Workspace& workspace()
{
    // Made at the first call and destroyed at the normal end of the program, which is when the
    // folders go.
    static Workspace w;
    return w;
}

// Ten years of 252 trading days each.
constexpr int TenYears = 2520;
constexpr int About200MB = 4600000;

// Measures one conversion, repeated on the same input. Making the table and copying it happen
// before the loop, so neither is in the time.
void convertTable(benchmark::State& state, OutputMode mode, bool ascending)
{
    Workspace& w = workspace();
    const std::string table = w.table(int(state.range(0)));
    // The download the conversion reads sits in the temporary folder, as in a run.
    const std::string input = (w.temp / "IBM.csv").string();
    // An earlier benchmark leaves its own IBM.csv behind, perhaps of the other size, so the copy
    // has to replace it.
    fs::copy_file(table, input, fs::copy_options::overwrite_existing);
    ConversionContext context = w.context(mode);
    context.ascending = ascending;
    for (auto _ : state) {
        if (!convertYahoo(input, context))
            state.SkipWithError("conversion failed");
    }
    // Iterations times the size of the input, from which the library works out bytes per second:
    // 10 passes over 3 MB count as 30 MB.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(input)));
}

void BM_ConvertYahooCsv(benchmark::State& state)
{
    convertTable(state, OutputMode::Csv, false);
}
void BM_ConvertYahooCsvAscending(benchmark::State& state)
{
    convertTable(state, OutputMode::Csv, true);
}
void BM_ConvertYahooMStockFormat(benchmark::State& state)
{
    convertTable(state, OutputMode::MStockFormat, false);
}

// A whole update run's conversion pass: 125 ten-year downloads, five records each,
// then the update file.
void BM_UpdateRun125Tickers(benchmark::State& state)
{
    Workspace& w = workspace();
    const std::string table = w.table(TenYears);
    const ConversionContext context = w.context(OutputMode::MStockUpdate);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // The clock stands still while the 125 inputs are laid out afresh, so each iteration
        // converts new raw downloads and the copying is not measured.
        state.PauseTiming();
        std::vector<std::string> slots;
        for (int i = 0; i < 125; ++i) {
            const std::string input = (w.temp / ("T" + std::to_string(i) + ".csv")).string();
            fs::copy_file(table, input, fs::copy_options::overwrite_existing);
            slots.push_back(input);
        }
        state.ResumeTiming();
        // All tickers are converted before the update file is written, as writeMStockUpdate takes
        // the whole list of slots at once.
        for (const std::string& slot : slots)
            convertYahoo(slot, context);
        writeMStockUpdate(slots, "update.txt", context);
        // Counted from the table, which the conversions are not given, and not from the slots they
        // work on: the figure stays that of the raw input.
        bytes += 125 * std::int64_t(fs::file_size(table));
    }
    state.SetBytesProcessed(bytes);
}

} // namespace

// The argument reaches convertTable as state.range(0), the number of trading days, so each of
// these three runs once with the small table and once with the large one.
BENCHMARK(BM_ConvertYahooCsv)->Arg(TenYears)->Arg(About200MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertYahooCsvAscending)->Arg(TenYears)->Arg(About200MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertYahooMStockFormat)->Arg(TenYears)->Arg(About200MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateRun125Tickers)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
