// Whole runs of every source against the stand-in's hostile answers, through the libcurl
// client with short time-outs: each answer ends with the outcome of its failure kind, and
// nothing is written outside the temporary and save-to folders.
#include "CurlHttpClient.h"
#include "RunDriver.h"
#include "SourceTable.h"
#include "StandinServer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <random>

using namespace pelmora;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The list of one run; every question is answered Yes and kept.
class ListHost : public RunHost {
public:
    explicit ListHost(std::vector<std::string> list) : entries(std::move(list)), states(entries.size()) {}
    int entryCount() const override { return int(entries.size()); }
    std::string entryText(int i) const override
    {
        current = std::size_t(i); // the loop reads the entry it is at
        return entries[std::size_t(i)];
    }
    EntryState entryState(int i) const override { return states[std::size_t(i)]; }
    void setEntryState(int i, EntryState s) override { states[std::size_t(i)] = s; }
    void processMessages() override {}
    void entryConverted(int index, const std::string&, bool saved, const std::string&) override
    {
        converted[entries[std::size_t(index)]] = saved;
    }
    void beginFetching(int) override {}
    void showFetching(int, int) override {}
    void fetchingEntry(int) override {}
    void endFetching() override {}
    bool askTryRemaining(const std::string& problem, bool transportFault) override
    {
        questions[entries[current]] = problem;
        transport[entries[current]] = transportFault;
        return true;
    }
    void runStopped(const std::string& reason) override { stops.push_back(reason); }

    EntryState stateOf(const std::string& ticker) const
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == ticker)
                return states[i];
        return EntryState::Checked;
    }

    std::vector<std::string> entries;
    std::vector<EntryState> states;
    std::map<std::string, std::string> questions; // by ticker
    std::map<std::string, bool> transport;        // the question was about a transport fault
    std::map<std::string, bool> converted;        // reached the conversion pass: saved?
    std::vector<std::string> stops;               // what ended the run early
    mutable std::size_t current = 0;
};

class HostileStandin : public ::testing::Test {
protected:
    HostileStandin() : server(serverOptions())
    {
        server.start();
        std::random_device random;
        root = fs::temp_directory_path() / ("pelmora-hostile-test-" + std::to_string(random()));
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "save");
    }
    ~HostileStandin() override { fs::remove_all(root); }

    static standin::StandinServer::Options serverOptions()
    {
        standin::StandinServer::Options options;
        options.hostile = true;
        return options;
    }

    // Short time-outs and small caps, so that every hostile answer ends in a moment.
    static CurlHttpClient::Options shortLimits()
    {
        CurlHttpClient::Options options;
        options.connectTimeout = 2000ms;
        options.readTimeout = 600ms;
        options.maxTextBytes = 64 << 10;
        options.maxFileBytes = 4 << 20;
        return options;
    }

    // A run of the source with the list, in the output form, with the client's limits.
    void run(const SourceRow& row, ListHost& host, bool addName, const CurlHttpClient::Options& limits = shortLimits(),
             OutputMode mode = OutputMode::Csv)
    {
        ServiceAddresses addresses = defaultServiceAddresses();
        addresses.replaceAll(server.baseUrl());
        if (row.key)
            addresses.setSetting(row.key->setting, "standin-key");
        RunRequest request;
        request.fetch.mode = mode;
        request.fetch.addName = addName;
        request.fetch.today = {2013, 6, 21};
        request.fetch.pickerDate = {2013, 5, 21};
        request.fetch.tempDir = tempDir();
        request.conversion.outputMode = mode;
        request.conversion.saveToDir = saveDir();
        request.conversion.tempDir = tempDir();
        request.updateFileName = "Update.txt";
        const ClientFactory factory = [limits](const ClientSettings& settings) {
            CurlHttpClient::Options options = limits;
            options.followRedirects = settings.followRedirects;
            options.stop = settings.stop;
            return std::make_unique<CurlHttpClient>(options);
        };
        WorkList update;
        WorkList convert;
        runSource(row, addresses, host, factory, request, update, convert);
        // Nothing but the two folders in the root.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"save", "tmp"})) << row.name;
    }

    void clearFolders()
    {
        for (const char* folder : {"tmp", "save"}) {
            fs::remove_all(root / folder);
            fs::create_directories(root / folder);
        }
    }
    bool sawHost(const std::string& host) const
    {
        for (const auto& request : server.requests())
            for (const std::string& line : request.lines)
                if (line == "Host: " + host)
                    return true;
        return false;
    }

    // The tickers of the files in a folder, named "TICKER = name.csv" or, without a
    // name, "TICKER.csv"; sorted.
    static std::vector<std::string> tickersIn(const fs::path& folder)
    {
        std::vector<std::string> tickers;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            const std::size_t named = name.find(" = ");
            tickers.push_back(name.substr(0, named != std::string::npos ? named : name.rfind(".csv")));
        }
        std::sort(tickers.begin(), tickers.end());
        return tickers;
    }

    std::string tempDir() const { return (root / "tmp").string() + "/"; }
    std::string saveDir() const { return (root / "save").string(); }
    static std::string readAll(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::vector<const SourceRow*> sources()
    {
        std::vector<const SourceRow*> rows;
        for (const SourceRow& row : sourceTable())
            if (row.makeFetch)
                rows.push_back(&row);
        return rows;
    }

    standin::StandinServer server;
    fs::path root;
};

} // namespace

TEST_F(HostileStandin, HistoryAnswersEndAsTheirFailureKindsDo)
{
    for (const SourceRow* row : sources()) {
        SCOPED_TRACE(row->name);
        clearFolders();
        ListHost host({"AWAY", "BIGHEADER", "ENDLESS", "IBM", "LOOP", "MANYHEADERS", "NOREASON", "NOREASON404", "RESET",
                       "TRICKLE"});
        run(*row, host, false);
        const bool follows = row->makeFetch(ServiceAddresses())->followRedirects();

        // Transport errors: asked about, answered Yes; what came of the answer is no
        // history and never reaches the conversion pass.
        for (const char* ticker : {"BIGHEADER", "ENDLESS", "MANYHEADERS", "RESET", "TRICKLE"}) {
            EXPECT_TRUE(host.questions.count(ticker)) << ticker;
            EXPECT_FALSE(host.converted.count(ticker)) << ticker;
            EXPECT_EQ(host.stateOf(ticker), EntryState::Unchecked) << ticker;
            EXPECT_FALSE(fs::exists(root / "tmp" / (std::string(ticker) + ".csv"))) << ticker;
        }
        EXPECT_EQ(host.questions["ENDLESS"], "The answer is larger than 4194304 bytes.");
        EXPECT_EQ(host.questions["TRICKLE"], "Read timed out.");
        EXPECT_EQ(host.questions["MANYHEADERS"].rfind("Too large response headers", 0), 0u);

        // Answers without a reason phrase: a 200 is an answer, a 404 is not found.
        EXPECT_EQ(host.stateOf("NOREASON"), EntryState::Checked);
        EXPECT_EQ(host.stateOf("NOREASON404"), EntryState::Unchecked);
        EXPECT_FALSE(host.questions.count("NOREASON404"));
        EXPECT_FALSE(fs::exists(root / "tmp" / "NOREASON404.csv"));

        // Redirects not followed are a status; followed, one to another host is fetched
        // from there (which saw the request), and a loop ends after 15 as a transport error.
        if (follows) {
            EXPECT_EQ(host.stateOf("AWAY"), EntryState::Checked);
            EXPECT_TRUE(sawHost("localhost:" + std::to_string(server.port())));
            EXPECT_EQ(host.questions["LOOP"], "Maximum (15) redirects followed");
            EXPECT_EQ(host.stateOf("LOOP"), EntryState::Unchecked);
        } else {
            for (const char* ticker : {"AWAY", "LOOP"}) {
                EXPECT_EQ(host.stateOf(ticker), EntryState::Unchecked) << ticker;
                EXPECT_FALSE(host.questions.count(ticker)) << ticker;
                EXPECT_FALSE(fs::exists(root / "tmp" / (std::string(ticker) + ".csv"))) << ticker;
            }
        }
        EXPECT_EQ(host.stateOf("IBM"), EntryState::Checked);
        EXPECT_TRUE(fs::exists(root / "save" / "IBM.csv"));
        EXPECT_TRUE(fs::is_empty(root / "tmp"));
    }
}

TEST_F(HostileStandin, AnAnswerCutOffNeverReplacesAResult)
{
    // Whatever way an answer breaks off, the client tells it as a transport fault and
    // the run keeps yesterday's result, in every output form of every source.
    const std::vector<std::string> cutOff = {"CHUNKCUT", "CHUNKRESET", "CUT", "RESET"};
    const std::string earlier = "yesterday's complete history\r\n";
    const std::pair<OutputMode, const char*> forms[] = {
        {OutputMode::Csv, ".csv"}, {OutputMode::MStockFormat, ".asc"}, {OutputMode::MStockUpdate, nullptr}};
    for (const SourceRow* row : sources()) {
        for (const auto& [mode, extension] : forms) {
            SCOPED_TRACE(std::string(row->name) + " " + std::to_string(int(mode)));
            clearFolders();
            for (const std::string& ticker : cutOff)
                std::ofstream(root / "save" / (ticker + (extension ? extension : ".csv")), std::ios::binary) << earlier;
            std::ofstream(root / "save" / "Update.txt", std::ios::binary) << earlier;
            std::vector<std::string> list = cutOff;
            list.push_back("IBM");
            ListHost host(list);
            run(*row, host, false, shortLimits(), mode);

            for (const std::string& ticker : cutOff) {
                EXPECT_TRUE(host.transport[ticker]) << ticker << ": " << host.questions[ticker];
                EXPECT_FALSE(host.converted.count(ticker)) << ticker;
                EXPECT_EQ(host.stateOf(ticker), EntryState::Unchecked) << ticker;
                EXPECT_EQ(readAll(root / "save" / (ticker + (extension ? extension : ".csv"))), earlier) << ticker;
            }
            EXPECT_EQ(host.stateOf("IBM"), EntryState::Checked);
            const std::string update = readAll(root / "save" / "Update.txt");
            if (extension) {
                EXPECT_EQ(update, earlier);
            } else {
                EXPECT_NE(update.find("\r\nIBM,D,"), std::string::npos) << update;
                for (const std::string& ticker : cutOff)
                    EXPECT_EQ(update.find("\r\n" + ticker + ","), std::string::npos) << ticker;
            }
            EXPECT_TRUE(fs::is_empty(root / "tmp")) << fs::directory_iterator(root / "tmp")->path();
        }
    }
}

TEST_F(HostileStandin, LookupNamesStayFileNamesInTheTemporaryFolder)
{
    for (const SourceRow* row : sources()) {
        if (row->key)
            continue; // the sources with a key ask for no name
        SCOPED_TRACE(row->name);
        clearFolders();
        ListHost host({"ENDLESS", "IBM", "NAMECTRL", "NAMEDOTS", "NAMELONG", "NAMESLASH"});
        run(*row, host, true);

        // An endless lookup is cut at the cap: a transport error before any file.
        EXPECT_EQ(host.questions["ENDLESS"], "The answer is larger than 65536 bytes.");
        EXPECT_FALSE(host.converted.count("ENDLESS"));
        // A name too long for a file name: the file cannot be made, which is asked about.
        const std::string& tooLong = host.questions["NAMELONG"];
        EXPECT_EQ(tooLong.rfind("Cannot create file \"" + tempDir() + "NAMELONG = ", 0), 0u);
        EXPECT_NE(tooLong.find("\". File name too long"), std::string::npos);
        EXPECT_FALSE(host.converted["NAMELONG"]);
        // Separators, dots and control characters end up in a file name in the folders:
        // the download in the temporary folder, and its result in the save-to folder once
        // converted. (A source that reads its answers as JSON finds no name in them, and a
        // history that carries the name too, unescaped, cannot be converted: it stays
        // grayed, its download seen by the conversion pass and deleted.)
        std::vector<std::string> saved;
        for (const char* ticker : {"IBM", "NAMECTRL", "NAMEDOTS", "NAMESLASH"}) {
            ASSERT_TRUE(host.converted.count(ticker)) << ticker;
            const bool converted = host.converted[ticker];
            EXPECT_EQ(host.stateOf(ticker), converted ? EntryState::Checked : EntryState::Grayed) << ticker;
            if (converted)
                saved.push_back(ticker);
        }
        EXPECT_EQ(tickersIn(root / "save"), saved);
        EXPECT_TRUE(fs::is_empty(root / "tmp"));
        EXPECT_TRUE(host.converted["IBM"]);
        EXPECT_TRUE(host.converted["NAMEDOTS"]);
    }
}

TEST_F(HostileStandin, AHundredMegabytesWithoutLineEndsInBoundedMemory)
{
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    ListHost host({"IBM", "NOLINES"});
    run(*sourceAt(0), host, false, CurlHttpClient::Options());
    // Downloaded whole, not convertible: it stays grayed, and its download goes.
    EXPECT_EQ(host.stateOf("NOLINES"), EntryState::Grayed);
    EXPECT_FALSE(fs::exists(root / "tmp" / "NOLINES.csv"));
    EXPECT_EQ(host.stateOf("IBM"), EntryState::Checked);
    // Neither the download nor the conversion held it in memory.
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kilobytes";
}

TEST_F(HostileStandin, AnAnswerTrickledByteByByteEndsAsTooSlow)
{
    // A byte a second always beats the read time-out between bytes; the slowness itself
    // ends the request (the client's rate, here over 2 s instead of a minute).
    CurlHttpClient::Options limits;
    limits.slowFor = 2s;
    ListHost host({"IBM", "TRICKLE"});
    run(*sourceAt(0), host, false, limits);
    EXPECT_EQ(host.questions["TRICKLE"].rfind("Operation too slow", 0), 0u) << host.questions["TRICKLE"];
    EXPECT_EQ(host.stateOf("IBM"), EntryState::Checked);
}

// DRIP's year of history takes minutes at 100 bytes a second: far faster than the
// slow-answer limit, far slower than these tests may wait.
const char* const DripTarget = "/table.csv?s=DRIP&d=5&e=21&f=2013&g=d&a=5&b=21&c=2012";

TEST_F(HostileStandin, TheRunsStopEndsARequestUnderWay)
{
    // The long time limit is there so that a stop that failed fails the test instead of
    // holding it up.
    const std::string drip = server.baseUrl() + DripTarget;
    StopToken stop;
    std::FILE* file = std::tmpfile();
    int pumpsAfterStop = 0;
    CurlHttpClient::Options options;
    options.requestTimeLimit = 60s;
    options.stop = &stop;
    options.pump = [&] {
        // Once the body has begun to come, as ESC, Done or an interrupt would.
        if (stop.stopRequested())
            ++pumpsAfterStop;
        else if (std::ftell(file) >= 50)
            stop.requestStop();
    };
    CurlHttpClient client(options);
    EXPECT_THROW(client.getToFile(drip, file), RequestStopped);
    EXPECT_EQ(pumpsAfterStop, 0); // ended without another wait
    EXPECT_GE(std::ftell(file), 50);
    EXPECT_LT(std::ftell(file), 200);
    // While the stop stands, nothing more is asked for.
    const std::size_t requests = server.requests().size();
    EXPECT_THROW(client.getText(server.baseUrl() + "/aq/autoc?query=IBM"), RequestStopped);
    EXPECT_EQ(server.requests().size(), requests);
    std::fclose(file);
}

TEST_F(HostileStandin, TheTimeLimitEndsARequestHoweverSteadilyItsAnswerComes)
{
    CurlHttpClient::Options options;
    options.requestTimeLimit = 1s;
    CurlHttpClient limited(options);
    std::FILE* file = std::tmpfile();
    try {
        limited.getToFile(server.baseUrl() + DripTarget, file);
        ADD_FAILURE() << "the dripping answer came whole";
    } catch (const TransportError& error) {
        EXPECT_STREQ(error.what(), "The request took longer than 1 s.");
    }
    std::fclose(file);
}
