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
    void entryConverted(int index, const std::string&, bool saved) override
    {
        converted[entries[std::size_t(index)]] = saved;
    }
    bool escDown() const override { return false; }
    void beginFetching(int) override {}
    void showFetching(int, int) override {}
    void scrollList() override {}
    void endFetching() override {}
    bool askTryRemaining(const std::string& problem, bool) override
    {
        questions[entries[current]] = problem;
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

    // A run of the source with the list, in the CSV form, with the client's limits.
    void run(const SourceRow& row, ListHost& host, bool addName,
             const CurlHttpClient::Options& limits = shortLimits())
    {
        ServiceAddresses addresses = defaultServiceAddresses();
        addresses.replaceAll(server.baseUrl());
        if (row.key)
            addresses.setSetting(row.key->setting, "standin-key");
        RunRequest request;
        request.fetch.mode = omCsv;
        request.fetch.addName = addName;
        request.fetch.today = {2013, 6, 21};
        request.fetch.pickerDate = {2013, 5, 21};
        request.fetch.tempDir = tempDir();
        request.conversion.outputMode = omCsv;
        request.conversion.saveToDir = saveDir();
        request.conversion.tempDir = tempDir();
        const ClientFactory factory = [limits](bool follow) {
            CurlHttpClient::Options options = limits;
            options.followRedirects = follow;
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
    std::uintmax_t tempSize(const std::string& name) const { return fs::file_size(root / "tmp" / name); }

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
        ListHost host({"AWAY", "BIGHEADER", "ENDLESS", "IBM", "LOOP", "MANYHEADERS", "NOREASON", "NOREASON404",
                       "RESET", "TRICKLE"});
        run(*row, host, false);
        const bool follows = row->makeFetch(ServiceAddresses())->followRedirects();

        // Transport errors: asked about, answered Yes; the file keeps what came and goes
        // to the conversion pass, which converts what it can of it.
        for (const char* ticker : {"BIGHEADER", "ENDLESS", "MANYHEADERS", "RESET", "TRICKLE"}) {
            EXPECT_TRUE(host.questions.count(ticker)) << ticker;
            EXPECT_TRUE(host.converted.count(ticker)) << ticker;
            EXPECT_EQ(host.stateOf(ticker) == EntryState::Checked, host.converted[ticker]) << ticker;
        }
        EXPECT_EQ(host.questions["ENDLESS"], "The answer is larger than 4194304 bytes.");
        EXPECT_LE(tempSize("ENDLESS.csv"), 4u << 20);
        EXPECT_GT(tempSize("ENDLESS.csv"), 3u << 20);
        EXPECT_EQ(host.questions["TRICKLE"], "Read timed out.");
        EXPECT_EQ(host.questions["MANYHEADERS"].rfind("Too large response headers", 0), 0u);

        // Answers without a reason phrase: a 200 is an answer, a 404 any other status.
        EXPECT_EQ(host.stateOf("NOREASON"), EntryState::Checked);
        EXPECT_EQ(host.stateOf("NOREASON404"), EntryState::Unchecked);
        EXPECT_FALSE(host.questions.count("NOREASON404"));
        EXPECT_EQ(tempSize("NOREASON404.csv"), 0u);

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
                EXPECT_EQ(tempSize(std::string(ticker) + ".csv"), 0u) << ticker;
            }
        }
        EXPECT_EQ(host.stateOf("IBM"), EntryState::Checked);
        EXPECT_TRUE(fs::exists(root / "save" / "IBM.csv"));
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
        // grayed with its download.)
        std::vector<std::string> saved;
        std::vector<std::string> downloads;
        for (const char* ticker : {"IBM", "NAMECTRL", "NAMEDOTS", "NAMESLASH"}) {
            ASSERT_TRUE(host.converted.count(ticker)) << ticker;
            const bool converted = host.converted[ticker];
            EXPECT_EQ(host.stateOf(ticker), converted ? EntryState::Checked : EntryState::Grayed) << ticker;
            (converted ? saved : downloads).push_back(ticker);
        }
        EXPECT_EQ(tickersIn(root / "save"), saved);
        EXPECT_EQ(tickersIn(root / "tmp"), downloads);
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
    // Downloaded whole, not convertible: it stays grayed with its file.
    EXPECT_EQ(host.stateOf("NOLINES"), EntryState::Grayed);
    EXPECT_EQ(tempSize("NOLINES.csv"), 100u << 20);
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
