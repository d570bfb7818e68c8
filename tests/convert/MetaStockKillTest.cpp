// The writer killed at every step of a run, and at random moments: the folder reads back
// whole each time, each security as it was or as the run makes it, and the next run
// ends where an unbroken run ends, byte for byte.
#include "ConvertFixture.h"
#include "MetaStockFixture.h"

#include "MetaStockFolder.h"

#ifndef _WIN32

#include <chrono>
#include <csignal>
#include <random>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::metastock;
namespace fs = std::filesystem;

namespace {

const CivilDate march1{2024, 3, 1};

enum class End { Completed, Killed };

// Runs the writer in a child process that kills itself before its step number killAt
// (0: never), or that the parent kills after delay.
End runChild(const fs::path& folder, const std::vector<History>& histories, int killAt,
             std::chrono::microseconds delay = {})
{
    const pid_t child = fork();
    if (child == 0) {
        int steps = 0;
        WriteOptions options;
        options.durable = false;
        options.beforeStep = [&](const std::string&) {
            if (++steps == killAt)
                raise(SIGKILL);
        };
        try {
            writeFolder(folder.string(), histories, options);
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    if (delay.count() > 0) {
        usleep(useconds_t(delay.count()));
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return End::Killed;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
    return End::Completed;
}

void runToEnd(const fs::path& folder, const std::vector<History>& histories)
{
    WriteOptions options;
    options.durable = false;
    writeFolder(folder.string(), histories, options);
}

void copyFolder(const fs::path& from, const fs::path& to)
{
    fs::remove_all(to);
    fs::copy(from, to);
}

class MetaStockKill : public ConvertTest {
protected:
    // The folder before the run (base), what the run writes, and what it ends as.
    void prepare(const std::vector<History>& existing, std::vector<History> run)
    {
        base = root / "base";
        fs::create_directories(base);
        runToEnd(base, existing);
        histories = std::move(run);
        before = msreader::readFolder(base.string());
        const fs::path finished = root / "finished";
        copyFolder(base, finished);
        runToEnd(finished, histories);
        after = msreader::readFolder(finished.string());
        afterFiles = snapshot(finished);
    }

    // The folder reads back whole: every security as it was or as the run makes it.
    void expectWhole(const fs::path& folder, const std::string& when)
    {
        msreader::Folder now;
        try {
            now = msreader::readFolder(folder.string());
        } catch (const msreader::ReadError& error) {
            ADD_FAILURE() << when << ": " << error.what();
            return;
        }
        const auto recordOf = [](const msreader::Folder& f, const msreader::Security& s, std::size_t row) {
            const std::string file = s.file.ends_with(".MWD") ? "XMASTER" : "MASTER";
            return f.records.at(file).at(row + 1);
        };
        std::set<std::string> newFiles;
        for (std::size_t row = 0; row < after.securities.size(); ++row) {
            const msreader::Security& done = after.securities[row];
            const msreader::Security* was = before.find(done.symbol);
            const msreader::Security* is = now.find(done.symbol);
            if (!was)
                newFiles.insert(done.file);
            if (!is) {
                EXPECT_EQ(was, nullptr) << when << ": " << done.symbol << " is gone";
                continue;
            }
            EXPECT_EQ(is->file, done.file) << when;
            EXPECT_TRUE((was && is->days == was->days) || is->days == done.days)
                << when << ": " << done.symbol << " holds neither its old nor its new days";
        }
        EXPECT_LE(now.securities.size(), after.securities.size()) << when;
        // Index records: the old ones or the new ones, byte for byte.
        for (std::size_t row = 0; row < now.securities.size(); ++row) {
            const msreader::Security& s = now.securities[row];
            const std::string record = recordOf(
                now, s, now.securities[row].file.ends_with(".MWD") ? row - (now.records.at("MASTER").size() - 1) : row);
            bool known = false;
            for (const msreader::Folder* f : {&before, &after})
                for (std::size_t r = 0; r < f->securities.size(); ++r)
                    if (f->securities[r].file == s.file) {
                        const std::size_t at = s.file.ends_with(".MWD") ? r - (f->records.at("MASTER").size() - 1) : r;
                        known = known || recordOf(*f, f->securities[r], at) == record;
                    }
            EXPECT_TRUE(known) << when << ": the record of " << s.file << " is neither old nor new";
        }
        for (const std::string& extra : now.emasterOnly)
            EXPECT_TRUE(newFiles.count(extra)) << when << ": EMASTER names " << extra;
    }

    // The next run ends where an unbroken one does.
    void expectRecovery(const fs::path& folder, const std::string& when)
    {
        runToEnd(folder, histories);
        const auto files = snapshot(folder);
        for (const auto& [name, bytes] : afterFiles)
            EXPECT_TRUE(files.count(name) && files.at(name) == bytes) << when << ": " << name << " differs";
        for (const auto& [name, bytes] : files)
            EXPECT_TRUE(afterFiles.count(name)) << when << ": " << name << " is left";
    }

    fs::path base;
    std::vector<History> histories;
    msreader::Folder before;
    msreader::Folder after;
    std::map<std::string, std::string> afterFiles;
};

} // namespace

TEST_F(MetaStockKill, AtEveryStepOfARunThatCrossesIntoXMaster)
{
    // 253 securities; the run extends two, adds two more .DAT files and the first two
    // .MWD files, so that XMASTER is made.
    std::vector<History> existing;
    for (int i = 0; i < 253; ++i)
        existing.push_back(makeHistory("S" + std::to_string(i), "Security " + std::to_string(i), march1, 3, i % 40));
    prepare(existing,
            {makeHistory("S5", "", plusDays(march1, 2), 4, 41), makeHistory("S100", "", plusDays(march1, 1), 5, 42),
             makeHistory("N1", "New 1", march1, 6, 43), makeHistory("N2", "New 2", march1, 2, 44),
             makeHistory("N3", "New 3", march1, 3, 45), makeHistory("N4", "New 4", march1, 4, 46)});
    ASSERT_EQ(after.securities.size(), 257u);

    const fs::path folder = root / "folder";
    int killed = 0;
    for (int step = 1;; ++step) {
        copyFolder(base, folder);
        if (runChild(folder, histories, step) == End::Completed)
            break;
        ++killed;
        const std::string when = "killed before step " + std::to_string(step);
        expectWhole(folder, when);
        // The next run is killed too, at one of its first steps, where it cleans up.
        if (runChild(folder, histories, step % 7 + 1) == End::Killed)
            expectWhole(folder, when + ", then again at " + std::to_string(step % 7 + 1));
        expectRecovery(folder, when);
        if (HasFailure())
            break;
    }
    // Lock, three backups, the journal, six price files, three index files, each written
    // in two halves and put in place, and the journal's removal.
    EXPECT_GE(killed, 30);
    RecordProperty("kill_points", killed);
    std::printf("killed at %d steps\n", killed);
}

TEST_F(MetaStockKill, AtRandomMoments)
{
    std::vector<History> existing;
    for (int i = 0; i < 20; ++i)
        existing.push_back(makeHistory("S" + std::to_string(i), "Security " + std::to_string(i), march1, 500, i));
    std::vector<History> run;
    for (int i = 0; i < 20; i += 2)
        run.push_back(makeHistory("S" + std::to_string(i), "", plusDays(march1, 400), 1500, 50 + i));
    for (int i = 0; i < 10; ++i)
        run.push_back(makeHistory("N" + std::to_string(i), "New", march1, 2000, 70 + i));
    prepare(existing, run);

    // How long an unbroken run takes here (the quickest of three), to kill within it.
    const fs::path folder = root / "folder";
    auto took = std::chrono::microseconds::max();
    for (int i = 0; i < 3; ++i) {
        copyFolder(base, folder);
        const auto start = std::chrono::steady_clock::now();
        runToEnd(folder, histories);
        took = std::min(
            took, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
    }

    std::mt19937 random(25);
    int killed = 0;
    for (int i = 0; i < 25; ++i) {
        copyFolder(base, folder);
        const std::chrono::microseconds delay(1 + random() % std::uint64_t(took.count() + 1));
        // A run killed after its last step, or not at all, has ended as an unbroken one;
        // a run after it would back up the index it made, not the one before it.
        if (runChild(folder, histories, 0, delay) == End::Completed || snapshot(folder) == afterFiles)
            continue;
        ++killed;
        expectWhole(folder, "killed after " + std::to_string(delay.count()) + " us");
        expectRecovery(folder, "killed after " + std::to_string(delay.count()) + " us");
        if (HasFailure())
            break;
    }
    std::printf("a run took %lld us; %d of 25 runs killed\n", static_cast<long long>(took.count()), killed);
}

#endif // _WIN32
