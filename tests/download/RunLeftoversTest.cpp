// What a run killed part way leaves, and the next run's removal of it: only names of
// the program's own making go.
#include "RunLeftovers.h"

#include "AsciiFileReader.h"
#include "TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

class RunLeftoversTest : public ::testing::Test {
protected:
    RunLeftoversTest()
    {
        std::random_device random;
        root = fs::temp_directory_path() / ("pelmora-leftovers-test-" + std::to_string(random()));
        for (const char* folder : {"tmp", "save", "other-save"})
            fs::create_directories(root / folder);
    }
    ~RunLeftoversTest() override { fs::remove_all(root); }

    void touch(const fs::path& path, const std::string& bytes = "x") const
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::vector<std::string> namesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string tempDir() const { return (root / "tmp").string() + "/"; }

    fs::path root;
};

} // namespace

TEST(LeftoverNames, OnlyTheProgramsOwnForms)
{
    const std::pair<const char*, bool> replacing[] = {
        {"IBM.csv.tmp-0123abcd", true},
        {"IBM.csv.tmp-0123abcd.tmp-fedcba98", true},
        {"Update from YAHOO 05Mar2024.txt.tmp-00000000", true},
        {"x.tmp-0123ABCD", false}, // the program writes small letters
        {"x.tmp-0123abc", false},
        {"x.tmp-0123abcde", false},
        {".tmp-0123abcd", false},
        {"notes.tmp-later", false},
        {"IBM.csv", false},
    };
    for (const auto& [name, ours] : replacing)
        EXPECT_EQ(isReplacingFileName(name), ours) << name;

    const std::pair<const char*, bool> records[] = {
        {"~TEM1A2F.~TP", true},     {"~TEM0001.~TP", true},  {"~TEM10000.~TP", true},
        {"~TEMFFFFFFFF.~TP", true}, {"~TEM1a2f.~TP", false}, {"~TEM12.~TP", false},
        {"~TEM1A2F.TP", false},     {"TEM1A2F.~TP", false},  {"~TEM1A2G.~TP", false},
    };
    for (const auto& [name, ours] : records)
        EXPECT_EQ(isRecordFileName(name), ours) << name;

    const std::pair<const char*, bool> temporary[] = {
        {"IBM.csv", true},
        {"IBM = International Business Machines Corp.csv", true},
        {"IBM.asc", true},
        {"IBM.csv.table", true},
        {"IBM.csv.table.tmp-0123abcd", true},
        {"IBM.csv.series-close", true},
        {"IBM = Corp.csv.series-timestamp", true},
        {"~TEM1A2F.~TP", true},
        {"pelmora-run.lock", false},
        {"pelmora-save-folders", false},
        {"notes.txt", false},
        {"csv", false},
    };
    for (const auto& [name, ours] : temporary)
        EXPECT_EQ(isTemporaryFolderLeftover(name), ours) << name;
}

TEST_F(RunLeftoversTest, ARunRemovesWhatKilledRunsLeftAndNothingElse)
{
    // A killed run left downloads, an update's files, a chart table, a record file and
    // results half-written, here and in the save folder it was saving into, which it
    // had noted.
    for (const char* name :
         {"IBM.csv", "MSFT = Microsoft Corp.csv", "IBM.asc", "IBM.asc.tmp-89abcdef", "IBM.csv.table",
          "IBM.csv.table.tmp-0123abcd", "~TEM1A2F.~TP", "pelmora-run.lock", "notes.txt", "IBM.csv.tmp-XYZ"})
        touch(root / "tmp" / name);
    fs::create_directories(root / "tmp" / "folder.csv");
    std::error_code noLinks; // where links cannot be made, there is none to take
    fs::create_symlink(root / "save" / "IBM.csv", root / "tmp" / "LINK.csv", noLinks);
    for (const char* name : {"IBM.csv", "IBM.csv.tmp-0123abcd", "IBM.csv.tmp-0123abcd.tmp-fedcba98",
                             "Update.txt.tmp-00000000", "MSFT.csv.tmp-0123ABCD", "data.csv", "my.tmp-notes"})
        touch(root / "save" / name);
    for (const char* name : {"MSFT.asc", "MSFT.asc.tmp-76543210"})
        touch(root / "other-save" / name);
    touch(root / "tmp" / "pelmora-save-folders", (root / "other-save").string() + std::string(1, '\0'));

    {
        const RunLeftovers leftovers(tempDir(), (root / "save").string());
        EXPECT_EQ(namesIn(root / "tmp"), (std::vector<std::string>{"IBM.csv.tmp-XYZ", "folder.csv", "notes.txt",
                                                                   "pelmora-run.lock", "pelmora-save-folders"}));
        EXPECT_EQ(namesIn(root / "save"),
                  (std::vector<std::string>{"IBM.csv", "MSFT.csv.tmp-0123ABCD", "data.csv", "my.tmp-notes"}));
        EXPECT_EQ(namesIn(root / "other-save"), std::vector<std::string>{"MSFT.asc"});
        // The run notes its own save folder while it lasts.
        std::ifstream note(root / "tmp" / "pelmora-save-folders", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(note)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, (root / "save").string() + std::string(1, '\0'));
    }
    // It ended: nothing is noted any more.
    EXPECT_EQ(namesIn(root / "tmp"),
              (std::vector<std::string>{"IBM.csv.tmp-XYZ", "folder.csv", "notes.txt", "pelmora-run.lock"}));
    EXPECT_TRUE(fs::exists(root / "save" / "IBM.csv")); // the link went, not what it named
}

TEST_F(RunLeftoversTest, ANoteThatIsNoFolderListTouchesNothing)
{
    touch(root / "other-save" / "MSFT.asc.tmp-76543210");
    // Cut short before its end mark, as no note of a run is: no folder in it.
    touch(root / "tmp" / "pelmora-save-folders", (root / "other-save").string());
    const RunLeftovers leftovers(tempDir(), (root / "save").string());
    EXPECT_EQ(namesIn(root / "other-save"), std::vector<std::string>{"MSFT.asc.tmp-76543210"});
}
