// How the conversions meet the file system on each system they run on (the same tests
// pass on Linux and, cross-built, on Windows).
#include "ConvertFixture.h"
#include "TestSystem.h"

#include "Conversion.h"
#include "FileNames.h"
#include "MStockUpdate.h"
#include "Platform.h"
#include "TextFiles.h"
#include "YahooChartConversion.h"
#include "YahooConversion.h"

#include <cerrno>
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
        ASSERT_TRUE(convertYahoo(tempPath("IBM.csv"), context)) << raw;
        EXPECT_EQ(readFile(savePath("IBM.csv")), crlf({csvHeader, saved}));
    }
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.csv"});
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
    EXPECT_FALSE(convertYahoo(tempPath("IBM.csv"), context));
    EXPECT_EQ(readFile(savePath("victim")), crlf({yahooHeader, ibm20}));
    fs::create_symlink(fixture("yahoo-chart/aapl-2020-01-02.json"), tempPath("AAPL.csv"));
    EXPECT_FALSE(convertYahooChart(tempPath("AAPL.csv"), context));
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"victim"});
}

TEST_F(SystemFiles, ResultPathsUseTheSystemsSeparator)
{
    // What messages show the user: C:\...\CSV\IBM.csv on Windows.
    const std::string download = tempPath("IBM.csv");
    EXPECT_EQ(conversionOutputPath(download, context), savePath("IBM.csv"));
    context.outputMode = OutputMode::MStockFormat;
    EXPECT_EQ(conversionOutputPath(download, context), savePath("IBM.asc"));
    context.outputMode = OutputMode::MStockUpdate;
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
    ASSERT_TRUE(convertYahoo(tempPath(name), context));
    EXPECT_EQ(readFile(savePath(name)), crlf({csvHeader, "6/21/2013,194.68,195.50,192.50,195.46,8939800"}));
}

TEST_F(SystemFiles, AMetaStockFileOfADeviceNamedTickerCarriesTheTicker)
{
    // The download of the ticker CON is CON_.csv on Windows (CON.csv elsewhere).
    const std::string base = onWindows ? "CON_" : "CON";
    writeFile(tempPath(base + ".csv"), crlf({yahooHeader, ibm21, ibm20}));
    context.outputMode = OutputMode::MStockFormat;
    ASSERT_TRUE(convertYahoo(tempPath(base + ".csv"), context));
    EXPECT_EQ(readFile(savePath(base + ".asc")), crlf({"<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>",
                                                       "CON,D,6/20/2013,198,198.36,193.9,194.38,6523500,0",
                                                       "CON,D,6/21/2013,194.68,195.5,192.5,195.46,8939800,0"}));

    // And the daily update names it CON too.
    context.outputMode = OutputMode::MStockUpdate;
    ASSERT_TRUE(convertYahoo(tempPath(base + ".csv"), context));
    std::vector<std::string> slots = {tempPath(base + ".csv")};
    writeMStockUpdate(slots, "update.txt", context);
    EXPECT_EQ(readFile(savePath("update.txt")), crlf({"<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>",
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
    writeMStockUpdate(slots, "update.txt", context);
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
