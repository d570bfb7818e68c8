// The system's files, names, days and locks, as the core meets them on Linux and on
// Windows.
#include "FolderFixture.h"
#include "TestSystem.h"

#include "CalendarDate.h"
#include "Clock.h"
#include "ExchangeDay.h"
#include "FileNames.h"
#include "Platform.h"
#include "TextFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

using namespace pelmora;
namespace fs = std::filesystem;

class SystemFiles : public FolderTest {};

TEST_F(SystemFiles, ANewFileIsNeverMadeOverAnExistingOne)
{
    const std::string path = savePath("IBM.csv.tmp-00000001");
    writeFile(path, "someone else's\r\n");
    errno = 0;
    std::FILE* file = platform::createNewFile(path);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(errno, EEXIST);
    if (file)
        std::fclose(file);
    EXPECT_EQ(readFile(path), "someone else's\r\n");

    FilePtr fresh(platform::createNewFile(savePath("new")));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(std::fputs("made\n", fresh.get()) >= 0, true);
    ASSERT_TRUE(closeFile(fresh));
    EXPECT_EQ(readFile(savePath("new")), "made\n"); // binary: no CR put in
}

TEST_F(SystemFiles, ALockIsHeldUntilItsHolderLetsGoWhateverTheFileHolds)
{
    using Result = platform::FileLock::Result;
    const std::string path = tempPath("run.lock");
    for (const char* left : {"", "garbled\x01", "99999999\n"}) {
        writeFile(path, left); // what an earlier holder may have left
        platform::FileLock first;
        ASSERT_EQ(first.tryLock(path), Result::Locked) << left;
        EXPECT_EQ(first.rewrite("1234\n"), 0);
        EXPECT_EQ(readFile(path), "1234\n"); // others may read who holds it

        platform::FileLock second;
        EXPECT_EQ(second.tryLock(path), Result::Busy) << left;
        EXPECT_FALSE(second.isLocked());
        first.release();
        ASSERT_EQ(second.tryLock(path), Result::Locked) << left;
        {
            platform::FileLock third;
            EXPECT_EQ(third.tryLock(path), Result::Busy) << left;
        }
        EXPECT_TRUE(second.isLocked()); // a refused lock leaves the holder's in place
    }
    {
        platform::FileLock scoped;
        ASSERT_EQ(scoped.tryLock(path), Result::Locked);
    }
    platform::FileLock after; // the one that went out of scope let go
    EXPECT_EQ(after.tryLock(path), Result::Locked);

    // A folder is no lock file: the reason is told, not taken for a holder.
    fs::create_directories(temp / "folder.lock");
    platform::FileLock lock;
    EXPECT_EQ(lock.tryLock(tempPath("folder.lock")), Result::Failed);
    EXPECT_NE(lock.error(), 0);
    if (!onWindows) {
        fs::create_symlink(path, tempPath("link.lock"));
        EXPECT_EQ(lock.tryLock(tempPath("link.lock")), Result::Failed);
        EXPECT_EQ(lock.error(), ELOOP);
    }
}

TEST_F(SystemFiles, TodayIsTheLocalDay)
{
    // Fourteen hours ahead of UTC and twelve behind are on different days at every
    // moment, so at least one of them differs from UTC's day whenever this runs.
    using namespace std::chrono;
    for (const auto& [zone, offset] : {std::pair{"XXX-14", hours(14)}, std::pair{"XXX+12", hours(-12)}}) {
        const LocalZone local(zone);
        const auto before = year_month_day(floor<days>(system_clock::now() + offset));
        const auto today = Clock::today();
        const auto after = year_month_day(floor<days>(system_clock::now() + offset));
        EXPECT_TRUE(today == before || today == after)
            << zone << ": " << int(today.year()) << "-" << unsigned(today.month()) << "-" << unsigned(today.day());
    }
}

TEST(DeviceNames, AFileNamedAfterADeviceGetsAnUnderscore)
{
    // name, its file on Windows (elsewhere the name itself)
    const std::pair<const char*, const char*> cases[] = {
        {"CON.csv", "CON_.csv"},
        {"con.asc", "con_.asc"},
        {"Nul.csv", "Nul_.csv"},
        {"PRN.csv", "PRN_.csv"},
        {"AUX.B.csv", "AUX_.B.csv"}, // the text before the first "." counts
        {"AUX .csv", "AUX _.csv"},   // blanks after it are ignored by Windows
        {"COM1.csv", "COM1_.csv"},
        {"com9.csv", "com9_.csv"},
        {"LPT1.csv", "LPT1_.csv"},
        {"LPT\xb9.csv", "LPT\xb9_.csv"}, // LPT with a superscript one
        {"CONIN$.csv", "CONIN$_.csv"},
        {"CON_.csv", "CON__.csv"}, // so that no two tickers share a file
        {"CON = Consolidated Inc.csv", "CON = Consolidated Inc.csv"},
        {"CONSOLE.csv", "CONSOLE.csv"},
        {"COM10.csv", "COM10.csv"},
        {"LPT.csv", "LPT.csv"},
        {"XCON.csv", "XCON.csv"},
        {"IBM.csv", "IBM.csv"},
        {"_.csv", "_.csv"},
    };
    for (const auto& [name, onWindowsName] : cases) {
        const std::string expected = onWindows ? onWindowsName : name;
        EXPECT_EQ(deviceSafeFileName(name), expected) << name;
        // The ticker comes back from the file's name.
        EXPECT_EQ(tickerOfFileName(expected), name) << name;
        EXPECT_FALSE(namesDevice(expected)) << expected;
    }
    EXPECT_EQ(namesDevice("NUL.txt"), onWindows);
    EXPECT_EQ(namesDevice("update.txt"), false);
}

TEST(ExchangeDays, TheDayAtAPlaceFollowsItsRulesOfThatDay)
{
    // The instant of a UTC day and time, in seconds since 1 January 1970.
    const auto at = [](int year, int month, int day, int hour, int minute) {
        return (dayNumber({year, month, day}) - 25569) * 86400 + hour * 3600 + minute * 60;
    };
    struct Case {
        const char* zone;
        std::int64_t instant;
        CivilDate day;
    };
    const Case listed[] = {
        {"America/New_York", at(2013, 7, 4, 3, 30), {2013, 7, 3}}, // summer: UTC-4
        {"America/New_York", at(2013, 1, 4, 4, 30), {2013, 1, 3}}, // winter: UTC-5
        {"America/New_York", at(1950, 7, 4, 3, 30), {1950, 7, 3}},
        {"Australia/Sydney", at(2013, 1, 15, 13, 30), {2013, 1, 16}}, // its summer: UTC+11
        {"Australia/Sydney", at(2013, 7, 15, 13, 30), {2013, 7, 15}}, // its winter: UTC+10
        {"Asia/Kolkata", at(2013, 7, 15, 18, 29), {2013, 7, 15}},
        {"Asia/Kolkata", at(2013, 7, 15, 18, 30), {2013, 7, 16}},
        {"Etc/GMT+5", at(2013, 7, 4, 4, 0), {2013, 7, 3}},
    };
    for (const Case& c : listed)
        EXPECT_EQ(localDayAt(c.instant, c.zone), std::optional<CivilDate>(c.day)) << c.zone << " " << c.day.year;
    for (const char* zone : {"Mars/Olympus_Mons", "", "../../../../etc/passwd", "America/New_York/"})
        EXPECT_EQ(localDayAt(at(2013, 7, 4, 3, 30), zone), std::nullopt) << zone;

    // After a zone's last listed change (2037) its standing rule: Windows reads it from the
    // zone file; Linux goes through the date library, which keeps the last listed offset.
    if (onWindows) {
        const Case ruled[] = {
            {"America/New_York", at(2150, 7, 4, 4, 30), {2150, 7, 4}},
            {"America/New_York", at(2150, 1, 4, 4, 30), {2150, 1, 3}},
            {"Australia/Sydney", at(2100, 1, 15, 13, 30), {2100, 1, 16}},
            {"Australia/Sydney", at(2100, 7, 15, 13, 30), {2100, 7, 15}},
        };
        for (const Case& c : ruled)
            EXPECT_EQ(localDayAt(c.instant, c.zone), std::optional<CivilDate>(c.day)) << c.zone << " " << c.day.year;
    }
}
