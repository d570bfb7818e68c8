// Whole runs of the Yahoo source with its real conversions, in every output form: a
// download that did not end well never reaches a result, and no download outlives the run.
#include "FetchFixture.h"
#include "ListRunHost.h"
#include "RunDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps each \r\n as it was written. A file that cannot be opened reads as empty text,
// so comparing with the earlier history also fails when the result was deleted.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so the file is closed and its bytes written out when the statement
// ends, before a run starts.
void writeAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class FailedDownload : public FetchFixture {
protected:
    FailedDownload() : FetchFixture("failed-download", {2013, 6, 21}, {2013, 5, 21})
    {
        // Results go beside temp and not into it, so that the tests can ask for temp to be wholly
        // empty after a run.
        save = temp.parent_path() / (temp.filename().string() + "-save");
        fs::create_directories(save);
        // Ten days, newest first: half of it is still a history of five days.
        script->history = "Date,Open,High,Low,Close,Volume,Adj Close\n";
        // Days 21 down to 12 make the ten rows.
        for (int day = 21; day > 11; --day)
            script->history += "2013-06-" + std::to_string(day) + ",10.5,11.5,9.5,10.25,1000,10.25\n";
    }
    ~FailedDownload() override { fs::remove_all(save); }

    void run(ListRunHost& host, OutputMode mode, bool ascending)
    {
        RunRequest request;
        request.fetch = settings;
        // Fetching and conversion each carry their own mode, and both must be given the same one,
        // or downloads made for one form would be converted for another.
        request.fetch.mode = mode;
        request.conversion.outputMode = mode;
        request.conversion.saveToDir = save.string();
        request.conversion.tempDir = settings.tempDir;
        request.conversion.ascending = ascending;
        request.updateFileName = "Update.txt";
        runSource(*sourceAt(0), ServiceAddresses(), host, scriptedClients(script, record), request, update, convert);
    }

    fs::path save;
};

} // namespace

TEST_F(FailedDownload, NeverReplacesAResultInAnyOutputForm)
{
    using A = ScriptedClient::Answer;
    // IBM is left out here, so it gets the scripted history and shows that the run goes on after
    // failures on both sides of it.
    script->answers = {{"RESET", A::ResetMidway},
                       {"CUT", A::FailsMidway},
                       {"SLOW", A::Transport},
                       {"BROKE", A::ServerError},
                       {"SILENT", A::Silent}};
    struct Form {
        OutputMode mode;
        bool ascending;
        const char* extension; // of the result per ticker; none for the update file
    };
    const Form forms[] = {{OutputMode::Csv, false, ".csv"},
                          {OutputMode::Csv, true, ".csv"},
                          {OutputMode::MStockFormat, false, ".asc"},
                          {OutputMode::MStockUpdate, false, nullptr}};
    const std::vector<std::string> failing = {"RESET", "CUT", "SLOW", "BROKE", "SILENT"};
    const std::string earlier = "yesterday's complete history\r\n";
    for (const Form& form : forms) {
        SCOPED_TRACE(std::to_string(int(form.mode)) + (form.ascending ? " ascending" : ""));
        // Each form starts with a new folder, or the IBM.csv of the first form would satisfy the
        // check of the second.
        fs::remove_all(save);
        fs::create_directories(save);
        for (const std::string& ticker : failing)
            writeAll(save / (ticker + (form.extension ? form.extension : ".csv")), earlier);
        writeAll(save / "Update.txt", earlier);

        // RESET, CUT and SLOW are the three that ask; BROKE and SILENT fail without a question.
        ListRunHost host({"RESET", "CUT", "IBM", "SLOW", "BROKE", "SILENT"});
        run(host, form.mode, form.ascending);

        // Every question answered Yes: the others were fetched and saved.
        EXPECT_EQ(host.questions.size(), 3u);
        EXPECT_EQ(host.states[2], EntryState::Checked);
        for (const std::string& ticker : failing) {
            const fs::path result = save / (ticker + (form.extension ? form.extension : ".csv"));
            EXPECT_EQ(readAll(result), earlier) << ticker;
        }
        const std::string update = readAll(save / "Update.txt");
        // With one result per ticker the update file must stay as it was; in update mode it is
        // itself the result.
        if (form.extension) {
            EXPECT_EQ(update, earlier);
            EXPECT_TRUE(fs::exists(save / (std::string("IBM") + form.extension)));
        } else {
            // The update file holds IBM's days, and none of a failed download.
            EXPECT_NE(update.find("\r\nIBM,D,"), std::string::npos) << update;
            // The line break before the ticker and the comma after it pin the match to the first
            // field of a row.
            for (const std::string& ticker : failing)
                EXPECT_EQ(update.find("\r\n" + ticker + ","), std::string::npos) << ticker;
        }
        // No download, ".asc" or record file is left.
        EXPECT_TRUE(fs::is_empty(temp)) << fs::directory_iterator(temp)->path();
    }
}

TEST_F(FailedDownload, NoAfterACutOffAnswerConvertsWhatCameBeforeIt)
{
    script->answers = {{"RESET", ScriptedClient::Answer::ResetMidway}};
    writeAll(save / "RESET.csv", "yesterday's complete history\r\n");
    ListRunHost host({"IBM", "RESET", "MSFT"});
    // The one question comes at RESET, and No there leaves MSFT unfetched.
    host.answers = {false};
    run(host, OutputMode::Csv, false);
    // No ends the fetching but not the run: IBM, fetched before it, is still converted and so
    // becomes Checked.
    EXPECT_EQ(host.states,
              (std::vector<EntryState>{EntryState::Checked, EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_EQ(readAll(save / "RESET.csv"), "yesterday's complete history\r\n");
    EXPECT_TRUE(fs::exists(save / "IBM.csv"));
    EXPECT_FALSE(fs::exists(save / "MSFT.csv"));
    EXPECT_TRUE(fs::is_empty(temp));
}
