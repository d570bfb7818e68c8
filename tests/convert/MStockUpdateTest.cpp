/*
 * Calls writeMStockUpdate, which gathers the ".asc" files of the fetched tickers into one
 * MetaStock file in the save-to folder. A slot holds either the path of a download in the
 * temporary folder or a bare ticker that was not fetched. After a success the list of slots is
 * empty and the downloads used are deleted with their ".asc" files. After an IoError the slots,
 * the downloads and any earlier update file must all be as they were, so the tests check both
 * folders as well as the text written.
 */
#include "ConvertFixture.h"
#include "TestSystem.h"

#include "MStockUpdate.h"
#include "TextFiles.h"

using namespace pelmora;

namespace {
const std::string updateHeader = "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>";
// First line of an ".asc" file as the conversion leaves it in update mode. It is replaced by the
// MetaStock header, which the update file carries once, even when there are no records.
const std::string csvHeader = "Date,Open,High,Low,Close,Volume";
} // namespace

class UpdateFile : public ConvertTest {
protected:
    // A fetched ticker: its download and its ".asc" file in the temporary folder.
    std::string fetched(const std::string& base, const std::vector<std::string>& ascLines)
    {
        // The contents are no valid CSV on purpose: the records come from the ".asc" file, and the
        // download matters only through its path and its deletion.
        writeFile(tempPath(base + ".csv"), "raw");
        writeFile(tempPath(base + ".asc"), crlf(ascLines));
        return tempPath(base + ".csv");
    }
    // The slots are taken by value because writeMStockUpdate empties the list it is given. The
    // caller's own list stays as it was.
    std::string write(std::vector<std::string> slots, const std::string& name = "update.txt")
    {
        writeMStockUpdate(slots, name, context);
        EXPECT_TRUE(slots.empty());
        return readFile(savePath(name));
    }
};

TEST_F(UpdateFile, TickersInListOrderAtMostFiveRecordsEach)
{
    std::vector<std::string> many{csvHeader};
    // Eight records with the day as their volume. The first five in file order, 10 to 14 June, are
    // expected and the rest dropped, so the choice of the newest days must already have been made
    // by the conversion.
    for (int day = 10; day <= 17; ++day)
        many.push_back("6/" + std::to_string(day) + "/2013,1,2,3,4," + std::to_string(day));
    const std::vector<std::string> slots = {
        fetched("MSFT", {csvHeader, "6/19/2013,1,2,3,4,5", "6/20/2013,1.5,2,3,4,6", "6/21/2013,1,2,3,4,7"}),
        "GOOG", // not fetched: a bare ticker
        fetched("BRK.A", many),
    };
    // The ticker is cut at the dot, so BRK.A is written as BRK. Each record also gets the period
    // D, a two-digit year and a closing 0.
    EXPECT_EQ(write(slots),
              crlf({updateHeader, "MSFT,D,06/19/13,1,2,3,4,5,0", "MSFT,D,06/20/13,1.5,2,3,4,6,0",
                    "MSFT,D,06/21/13,1,2,3,4,7,0", "BRK,D,06/10/13,1,2,3,4,10,0", "BRK,D,06/11/13,1,2,3,4,11,0",
                    "BRK,D,06/12/13,1,2,3,4,12,0", "BRK,D,06/13/13,1,2,3,4,13,0", "BRK,D,06/14/13,1,2,3,4,14,0"}));
    EXPECT_TRUE(filesIn(temp).empty()); // downloads and ".asc" files are gone
}

TEST_F(UpdateFile, DayFirstDatesAreWrittenMonthFirst)
{
    context.regional = germanSettings();
    EXPECT_EQ(write({fetched("SAP", {csvHeader, "21.06.2013,1,2,3,4,5"})}),
              crlf({updateHeader, "SAP,D,06/21/13,1,2,3,4,5,0"}));
}

TEST_F(UpdateFile, ABadLineEndsItsFileButBothFilesGo)
{
    // Records before the bad line are kept and those after it are lost: A has an empty high on 20
    // June, so only 19 June is written and the good 21 June is not. In D the repeated header ends
    // the file after one record. A bad file does not stop the tickers that follow it.
    const std::vector<std::string> slots = {
        fetched("A", {csvHeader, "6/19/2013,1,2,3,4,5", "6/20/2013,1,,3,4,5", "6/21/2013,1,2,3,4,5"}),
        fetched("B", {"Date,AdjClose,Volume", "6/21/2013,1,5"}), // three fields: no record
        fetched("C", {"", "6/21/2013,1,2,3,4,5"}),               // a blank line ends it at once
        fetched("D", {csvHeader, "6/21/2013,9,9,9,9,9", csvHeader}),
    };
    EXPECT_EQ(write(slots), crlf({updateHeader, "A,D,06/19/13,1,2,3,4,5,0", "D,D,06/21/13,9,9,9,9,9,0"}));
    EXPECT_TRUE(filesIn(temp).empty());
}

TEST_F(UpdateFile, OnlyDownloadsInTheTemporaryFolderAreTouched)
{
    // A slot without its ".asc" file keeps its download; a bare ticker or a path
    // elsewhere is never read or deleted.
    writeFile(tempPath("NOASC.csv"), "raw");
    // A complete pair of files in the save-to folder, which would give a record if the bare ticker
    // or either path to it were followed.
    writeFile(savePath("IBM.asc"), crlf({csvHeader, "6/21/2013,1,2,3,4,5"}));
    writeFile(savePath("IBM.csv"), "raw");
    const std::string outside = savePath("IBM.csv");
    // The last slot begins with the temporary folder's path but climbs out of it again, so
    // comparing the start of the path is not enough to decide what may be deleted.
    EXPECT_EQ(write({tempPath("NOASC.csv"), "IBM", outside, context.tempDir + "../save/IBM.csv"}),
              crlf({updateHeader}));
    EXPECT_EQ(filesIn(temp), std::vector<std::string>{"NOASC.csv"});
    EXPECT_TRUE(std::filesystem::exists(savePath("IBM.asc")));
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(UpdateFile, ATickerListedTwiceIsCopiedOnce)
{
    // Both entries were fetched into one download. A name in another letter case is
    // another file on Linux (here without an ".asc" file) and the same file on Windows.
    const std::string x = fetched("X", {csvHeader, "3/5/2024,1,2,3,4,5"});
    // The repeated slot adds no second set of records, and X keeps the place of its first entry,
    // ahead of Y.
    EXPECT_EQ(write({x, fetched("Y", {csvHeader, "3/5/2024,6,7,8,9,10"}), x, tempPath("x.csv")}),
              crlf({updateHeader, "X,D,03/05/24,1,2,3,4,5,0", "Y,D,03/05/24,6,7,8,9,10,0"}));
    EXPECT_TRUE(filesIn(temp).empty());
}

TEST_F(UpdateFile, ReplacesAnEarlierFileAndKeepsTheNameAsTyped)
{
    writeFile(savePath("Update from YAHOO 05Mar2024"), "old contents\r\n");
    // The name has spaces and no extension. The helper reads back exactly this name, so an added
    // ".txt" would leave it with the old contents.
    EXPECT_EQ(write({fetched("X", {csvHeader, "3/5/2024,1,2,3,4,5"})}, "Update from YAHOO 05Mar2024"),
              crlf({updateHeader, "X,D,03/05/24,1,2,3,4,5,0"}));
}

TEST_F(UpdateFile, AnUpdateFileThatCannotBeCreatedIsAnErrorAndKeepsTheSlots)
{
    std::vector<std::string> slots = {fetched("X", {csvHeader, "3/5/2024,1,2,3,4,5"})};
    context.saveToDir = (root / "missing").string();
    EXPECT_THROW(writeMStockUpdate(slots, "update.txt", context), IoError);
    EXPECT_EQ(slots.size(), 1u);
    // The ".asc" file has to survive along with the download, or a second try under a usable
    // folder would have nothing to copy.
    EXPECT_EQ(filesIn(temp), (std::vector<std::string>{"X.asc", "X.csv"}));
}

TEST_F(UpdateFile, AnUnusableNameKeepsEveryDownload)
{
    // A folder that already has the name makes "weekly" unusable although the name itself is well
    // formed.
    std::filesystem::create_directory(save / "weekly");
    for (const std::string name : {"", ".", "..", "weekly", "a/b", "a\\b"}) {
        std::vector<std::string> slots = {fetched("X", {csvHeader, "3/5/2024,1,2,3,4,5"})};
        EXPECT_THROW(writeMStockUpdate(slots, name, context), IoError) << '"' << name << '"';
        EXPECT_EQ(slots.size(), 1u) << name;
        EXPECT_EQ(filesIn(temp), (std::vector<std::string>{"X.asc", "X.csv"})) << name;
        // The folder made above is the only entry allowed, so a refused name must not leave a
        // partly written file behind either.
        EXPECT_EQ(filesIn(save), std::vector<std::string>{"weekly"}) << name;
    }
}

TEST_F(UpdateFile, AFailureAtTheLastStepKeepsEveryDownload)
{
    if (!FileSizeLimit::works())
        GTEST_SKIP() << "no way to fill the disk for one process here";
    std::vector<std::string> slots = {fetched("X", {csvHeader, "3/5/2024,1,2,3,4,5", "3/6/2024,1,2,3,4,5"}),
                                      fetched("Y", {csvHeader, "3/5/2024,1,2,3,4,5"})};
    writeFile(savePath("update.txt"), "yesterday\r\n");
    {
        // The header takes 63 bytes with its line end and each record 26. One record brings the
        // file to 89, and the second would bring it to 115, past the limit. The block ends the
        // limit before the checks below.
        const FileSizeLimit full(100); // the header and one record fit, not all of them
        EXPECT_THROW(writeMStockUpdate(slots, "update.txt", context), IoError);
    }
    EXPECT_EQ(slots.size(), 2u);
    EXPECT_EQ(filesIn(temp), (std::vector<std::string>{"X.asc", "X.csv", "Y.asc", "Y.csv"}));
    // No second file may remain here, so whatever was written before the failure has to be cleaned
    // up while yesterday's file keeps its name and contents.
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"update.txt"});
    EXPECT_EQ(readFile(savePath("update.txt")), "yesterday\r\n");
}

TEST_F(UpdateFile, NamesThatCannotBeTheUpdateFileAreRefusedWithAReason)
{
    std::filesystem::create_directory(save / "weekly");
    writeFile(savePath("Update from YAHOO 05Mar2024"), "yesterday\r\n");
    const std::string folder = context.saveToDir;
    struct Case {
        std::string folder;
        std::string name;
        // Only a part of the message is compared, enough to show that the right reason was given
        // without fixing its wording.
        std::string reasonHolds; // empty: the name is fine
    };
    // The name with a zero byte is built with its length, 7, because a plain literal would end at
    // "up" and be a usable name. A slash is refused even at the end, as in "weekly/", and a
    // backslash on every platform. The folder is tested too: a missing one is named in the reason,
    // and an empty one is refused although the file name is fine.
    const Case cases[] = {
        {folder, "update.txt", ""},
        {folder, "Update from YAHOO 05Mar2024", ""},  // replaced after the user said yes
        {folder, "...", onWindows ? "end with" : ""}, // Windows drops the dots: the folder itself
        {folder, "name with spaces & signs!", ""},
        {folder + "/", "update.txt", ""},
        {folder, "", "empty"},
        {folder, ".", "\".\""},
        {folder, "..", "\"..\""},
        {folder, "weekly", "folder"},
        {folder, "weekly/", "\"/\""},
        {folder, "sub/update.txt", "\"/\""},
        {folder, "..\\update.txt", "\"\\\""},
        {folder, std::string("up\0date", 7), "\"/\""},
        {folder + "/missing", "update.txt", "missing"},
        {"", "update.txt", "folder"},
    };
    for (const Case& c : cases) {
        const std::string reason = updateFileNameProblem(c.folder, c.name);
        // A usable name must give exactly an empty string, since that is how the function says
        // there is no problem.
        if (c.reasonHolds.empty())
            EXPECT_EQ(reason, "") << c.name;
        else
            EXPECT_NE(reason.find(c.reasonHolds), std::string::npos) << c.name << ": " << reason;
    }
}
