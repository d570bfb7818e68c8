// Download names made from tickers and company names, on each system the core runs on
// (the same tests pass on Linux and, cross-built, on Windows).
#include "ListRunHost.h"
#include "FetchLoop.h"
#include "RunDriver.h"
#include "YahooConversion.h"
#include "YahooSource.h"

#include "ScriptedClient.h"
#include "TestSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

// Runs the real driver and Yahoo conversion over scripted answers, in a folder of the test's own.
// Downloads go to tmp and converted files to save, so a test can check the final name in one and
// that nothing is left over in the other.
class DownloadNames : public ::testing::Test {
protected:
    DownloadNames()
    {
        // The random number keeps test processes that run at the same time out of each other's
        // folders.
        std::random_device random;
        root = fs::temp_directory_path() / ("pelmora-names-test-" + std::to_string(random()));
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "save");
        // The empty last part makes the string end in a separator, so a file name can be appended
        // to it directly, as the expected paths below are built.
        settings.tempDir = (root / "tmp" / "").string();
        settings.today = {2013, 6, 21};
        settings.pickerDate = {2013, 6, 1};
        context.tempDir = settings.tempDir;
        context.saveToDir = (root / "save").string();
    }
    ~DownloadNames() override
    {
        // With an error_code the removal reports failure instead of throwing; an exception leaving
        // a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    static std::vector<std::string> filesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is walked in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    void run(ListRunHost& host)
    {
        RunSteps steps;
        steps.convert = [&](const std::string& path, std::string&) { return convertYahoo(path, context); };
        steps.writeUpdate = [](std::vector<std::string>&) {};
        runDriver(YahooSource(ServiceAddresses(YahooSource::Endpoints)), host, scriptedClients(script, record),
                  settings, steps, update, convert);
    }

    fs::path root;
    FetchSettings settings;
    ConversionContext context;
    std::shared_ptr<ScriptedClient::Script> script = std::make_shared<ScriptedClient::Script>();
    std::shared_ptr<ScriptedClient::Record> record = std::make_shared<ScriptedClient::Record>();
    WorkList update, convert;
};

} // namespace

TEST_F(DownloadNames, TickersThatNameDevicesStillGiveFiles)
{
    // The mixed case shows that device names are recognized in any case and keep the case they
    // were typed in: on Windows "nul" gives nul_.csv. IBM is the ordinary name that must stay as
    // it is.
    ListRunHost host({"Aux", "CON", "IBM", "nul"});
    run(host);
    // The text after << is evaluated just when the check fails, and then there is a question, so
    // front() does not run on an empty list.
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
    EXPECT_EQ(host.states, std::vector<EntryState>(4, EntryState::Checked));
    EXPECT_EQ(filesIn(root / "save"), onWindows
                                          ? (std::vector<std::string>{"Aux_.csv", "CON_.csv", "IBM.csv", "nul_.csv"})
                                          : (std::vector<std::string>{"Aux.csv", "CON.csv", "IBM.csv", "nul.csv"}));
    EXPECT_TRUE(filesIn(root / "tmp").empty());
}

TEST_F(DownloadNames, CharactersTheFileSystemRefusesMakeFilesThatCannotBeCreated)
{
    const std::string t = settings.tempDir;
    // symbol, name, the file elsewhere (on Windows none can be made)
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"A-B:C", "", "A-B:C.csv"}, // a second ":" stays in Yahoo's file symbol
        {"IBM", "Who? Inc", "IBM = Who? Inc.csv"},
        {"IBM", "Big*Star", "IBM = Big*Star.csv"},
        {"IBM", "The \"Best\" Co", "IBM = The \"Best\" Co.csv"},
        {"IBM", "A<B>C|D", "IBM = A<B>C|D.csv"},
        {"IBM", "Tab\tCorp", "IBM = Tab\tCorp.csv"},
    };
    for (const auto& [symbol, name, file] : cases)
        EXPECT_EQ(downloadPath(t, symbol, name), onWindows ? std::string() : t + file) << symbol << " = " << name;
    // A device name can be mended with an underscore, unlike the characters above, which leave no
    // path at all.
    EXPECT_EQ(downloadPath(t, "CON", ""), t + (onWindows ? "CON_.csv" : "CON.csv"));

    // The first ":" becomes "-" and the second stays, giving A-B:C.csv. Where that name is
    // refused, its entry stays unchecked after one question and the run still goes on to IBM.
    ListRunHost host({"A:B:C", "IBM"});
    run(host);
    if (onWindows) {
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_NE(host.questions[0].find("Invalid file name"), std::string::npos) << host.questions[0];
        EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Unchecked, EntryState::Checked}));
        EXPECT_EQ(filesIn(root / "save"), std::vector<std::string>{"IBM.csv"});
    } else {
        EXPECT_TRUE(host.questions.empty());
        EXPECT_EQ(filesIn(root / "save"), (std::vector<std::string>{"A-B:C.csv", "IBM.csv"}));
    }
    EXPECT_TRUE(filesIn(root / "tmp").empty());
}
