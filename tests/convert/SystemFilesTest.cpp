// How the conversions meet the file system on each system they run on (the same tests
// pass on Linux and, cross-built, on Windows).
#include "ConvertFixture.h"
#include "TestSystem.h"

#include "Clock.h"
#include "Conversion.h"
#include "ExchangeDay.h"
#include "FileNames.h"
#include "MStockUpdate.h"
#include "Platform.h"
#include "TextFiles.h"
#include "YahooChartConversion.h"
#include "YahooConversion.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {
const std::string csvHeader = "Date,Open,High,Low,Close,Volume";
const std::string ibm20 = "2013-06-20,198.00,198.36,193.90,194.38,6523500,194.38";
const std::string ibm21 = "2013-06-21,194.68,195.50,192.50,195.46,8939800,195.46";
const std::string yahooHeader = csvHeader + ",Adj Close";
} // namespace

class SystemFiles : public ConvertTest {};

TEST_F(SystemFiles, ANewResultTakesThePlaceOfTheOldOne)
{
    // Every run after the first finds yesterday's file in the way.
    writeFile(savePath("IBM.csv"), "yesterday\r\n");
    ReplacingFile file(savePath("IBM.csv"));
    ASSERT_TRUE(file.isOpen());
    file.write("today\r\n");
    ASSERT_TRUE(file.commit()) << std::generic_category().message(file.error());
    EXPECT_EQ(readFile(savePath("IBM.csv")), "today\r\n");
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.csv"});

    // The same through a conversion, twice in a row.
    const std::pair<std::string, std::string> days[] = {
        {ibm20, "6/20/2013,198.00,198.36,193.90,194.38,6523500"},
        {ibm21, "6/21/2013,194.68,195.50,192.50,195.46,8939800"},
    };
    for (const auto& [raw, saved] : days) {
        writeFile(tempPath("IBM.csv"), crlf({yahooHeader, raw}));
        ASSERT_TRUE(ConvertYahoo(tempPath("IBM.csv"), context)) << raw;
        EXPECT_EQ(readFile(savePath("IBM.csv")), crlf({csvHeader, saved}));
    }
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.csv"});
}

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

TEST_F(SystemFiles, FilesAreNeverOpenedThroughASymbolicLink)
{
    if (onWindows)
        GTEST_SKIP() << "the user's own temporary folder";
    // What another program put in place of a download or a record file is not followed.
    writeFile(savePath("victim"), crlf({yahooHeader, ibm20}));
    fs::create_symlink(savePath("victim"), tempPath("IBM.csv"));
    errno = 0;
    EXPECT_EQ(FilePtr(platform::openForWriting(tempPath("IBM.csv"))), nullptr);
    EXPECT_EQ(errno, ELOOP);
    errno = 0;
    EXPECT_EQ(FilePtr(platform::openForReading(tempPath("IBM.csv"))), nullptr);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(ConvertYahoo(tempPath("IBM.csv"), context));
    EXPECT_EQ(readFile(savePath("victim")), crlf({yahooHeader, ibm20}));
    fs::create_symlink(fixture("yahoo-chart/aapl-2020-01-02.json"), tempPath("AAPL.csv"));
    EXPECT_FALSE(ConvertYahooChart(tempPath("AAPL.csv"), context));
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"victim"});
}

TEST_F(SystemFiles, ALockIsHeldUntilItsHolderLetsGoWhateverTheFileHolds)
{
    const std::string path = tempPath("run.lock");
    for (const char* left : {"", "garbled\x01", "99999999\n"}) {
        writeFile(path, left); // what an earlier holder may have left
        std::intptr_t first = -1;
        ASSERT_EQ(platform::lockFile(path, first), platform::LockResult::Locked) << left;
        EXPECT_EQ(platform::rewriteLockedFile(first, "1234\n"), 0);
        EXPECT_EQ(readFile(path), "1234\n"); // others may read who holds it

        std::intptr_t second = -1;
        EXPECT_EQ(platform::lockFile(path, second), platform::LockResult::Busy) << left;
        platform::unlockFile(first);
        ASSERT_EQ(platform::lockFile(path, second), platform::LockResult::Locked) << left;
        platform::unlockFile(second);
    }

    // A folder is no lock file: the reason is told, not taken for a holder.
    fs::create_directories(temp / "folder.lock");
    std::intptr_t handle = -1;
    errno = 0;
    EXPECT_EQ(platform::lockFile(tempPath("folder.lock"), handle), platform::LockResult::Failed);
    EXPECT_NE(errno, 0);
    if (!onWindows) {
        fs::create_symlink(path, tempPath("link.lock"));
        errno = 0;
        EXPECT_EQ(platform::lockFile(tempPath("link.lock"), handle), platform::LockResult::Failed);
        EXPECT_EQ(errno, ELOOP);
    }
}

TEST_F(SystemFiles, TodayIsTheLocalDay)
{
    // Fourteen hours ahead of UTC and twelve behind are on different days at every
    // moment, so at least one of them differs from UTC's day whenever this runs.
    using namespace std::chrono;
    for (const auto& [zone, offset] :
         {std::pair{"XXX-14", hours(14)}, std::pair{"XXX+12", hours(-12)}}) {
        const LocalZone local(zone);
        const auto before = year_month_day(floor<days>(system_clock::now() + offset));
        const auto today = Clock::today();
        const auto after = year_month_day(floor<days>(system_clock::now() + offset));
        EXPECT_TRUE(today == before || today == after)
            << zone << ": " << int(today.year()) << "-" << unsigned(today.month()) << "-"
            << unsigned(today.day());
    }
}

TEST_F(SystemFiles, ResultPathsUseTheSystemsSeparator)
{
    // What messages show the user: C:\...\CSV\IBM.csv on Windows.
    const std::string download = tempPath("IBM.csv");
    EXPECT_EQ(conversionOutputPath(download, context), savePath("IBM.csv"));
    context.outputMode = omMStockFormat;
    EXPECT_EQ(conversionOutputPath(download, context), savePath("IBM.asc"));
    context.outputMode = omMStockUpdate;
    EXPECT_EQ(conversionOutputPath(download, context), tempPath("IBM.asc"));
    EXPECT_EQ(joinPath(context.saveToDir, "update.txt"), savePath("update.txt"));
}

TEST_F(SystemFiles, ANameWithCharactersOfTheAnsiCodePageIsConverted)
{
    // A right single quote (0x92 in the Windows code page 1252) and an e acute, as a
    // looked-up company name brings them into the download's name.
    const std::string name = "M = Macy\x92s Soci\xe9t\xe9.csv";
    writeFile(tempPath(name), crlf({yahooHeader, ibm21}));
    ASSERT_TRUE(fileExists(tempPath(name)));
    ASSERT_TRUE(ConvertYahoo(tempPath(name), context));
    EXPECT_EQ(readFile(savePath(name)),
              crlf({csvHeader, "6/21/2013,194.68,195.50,192.50,195.46,8939800"}));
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

TEST_F(SystemFiles, AMetaStockFileOfADeviceNamedTickerCarriesTheTicker)
{
    // The download of the ticker CON is CON_.csv on Windows (CON.csv elsewhere).
    const std::string base = onWindows ? "CON_" : "CON";
    writeFile(tempPath(base + ".csv"), crlf({yahooHeader, ibm21, ibm20}));
    context.outputMode = omMStockFormat;
    ASSERT_TRUE(ConvertYahoo(tempPath(base + ".csv"), context));
    EXPECT_EQ(readFile(savePath(base + ".asc")),
              crlf({"<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>",
                    "CON,D,6/20/2013,198,198.36,193.9,194.38,6523500,0",
                    "CON,D,6/21/2013,194.68,195.5,192.5,195.46,8939800,0"}));

    // And the daily update names it CON too.
    context.outputMode = omMStockUpdate;
    ASSERT_TRUE(ConvertYahoo(tempPath(base + ".csv"), context));
    std::vector<std::string> slots = {tempPath(base + ".csv")};
    WriteMStockUpdate(slots, "update.txt", context);
    EXPECT_EQ(readFile(savePath("update.txt")),
              crlf({"<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>",
                    "CON,D,06/20/13,198,198.36,193.9,194.38,6523500,0",
                    "CON,D,06/21/13,194.68,195.5,192.5,195.46,8939800,0"}));
}

TEST_F(SystemFiles, TheUpdateWriterKnowsItsTemporaryFolderAsTheFileSystemDoes)
{
    // The same temporary folder, spelled in upper case and with "/": on Windows it is the
    // temporary folder, elsewhere another folder, whose files are left alone.
    writeFile(tempPath("X.csv"), "raw");
    writeFile(tempPath("X.asc"), crlf({csvHeader, "3/5/2024,1,2,3,4,5"}));
    const fs::path other = root / "TMP";
    if (!onWindows) {
        fs::create_directory(other);
        writeFile((other / "X.csv").string(), "raw");
        writeFile((other / "X.asc").string(), crlf({csvHeader, "3/5/2024,1,2,3,4,5"}));
    }
    std::vector<std::string> slots = {root.string() + "/TMP/X.csv"};
    WriteMStockUpdate(slots, "update.txt", context);
    const std::string header = "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>";
    if (onWindows) {
        EXPECT_EQ(readFile(savePath("update.txt")), crlf({header, "X,D,03/05/24,1,2,3,4,5,0"}));
        EXPECT_TRUE(filesIn(temp).empty());
    } else {
        EXPECT_EQ(readFile(savePath("update.txt")), crlf({header}));
        EXPECT_EQ(filesIn(other), (std::vector<std::string>{"X.asc", "X.csv"}));
        EXPECT_EQ(filesIn(temp), (std::vector<std::string>{"X.asc", "X.csv"}));
    }
}

TEST_F(SystemFiles, UpdateFileNamesWindowsCannotKeep)
{
    // name, what the reason holds on Windows (elsewhere each is a good name)
    const std::pair<const char*, const char*> cases[] = {
        {"NUL", "device"},
        {"con.txt", "device"},
        {"Com1.txt", "device"},
        {"update:stream", "cannot hold"},
        {"what?.txt", "cannot hold"},
        {"a*b", "cannot hold"},
        {"\"quoted\"", "cannot hold"},
        {"a<b>c|d", "cannot hold"},
        {"tab\there", "cannot hold"},
        {"update.", "end with"},
        {"update ", "end with"},
    };
    for (const auto& [name, reasonHolds] : cases) {
        const std::string reason = updateFileNameProblem(context.saveToDir, name);
        if (onWindows)
            EXPECT_NE(reason.find(reasonHolds), std::string::npos) << name << ": " << reason;
        else
            EXPECT_EQ(reason, "") << name;
    }
    EXPECT_EQ(updateFileNameProblem(context.saveToDir, "CON_.txt"), "");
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
        EXPECT_EQ(localDayAt(c.instant, c.zone), std::optional<CivilDate>(c.day))
            << c.zone << " " << c.day.year;
    for (const char* zone :
         {"Mars/Olympus_Mons", "", "../../../../etc/passwd", "America/New_York/"})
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
            EXPECT_EQ(localDayAt(c.instant, c.zone), std::optional<CivilDate>(c.day))
                << c.zone << " " << c.day.year;
    }
}
