/*
 * Feeds small downloads to convertGoogle and compares the saved file with the expected text byte
 * for byte. A test sets the output mode, regional settings, order or save-to folder in the shared
 * context first, because the conversion takes them from there when it is called. It then goes
 * through convert(), which writes the raw text into the temporary folder, and reads the result
 * from the save-to folder, or from the temporary folder in update mode. The current date is pinned
 * for the length of each test, since two-digit years are read relative to it.
 */
#include "ConvertFixture.h"

#include "Clock.h"
#include "GoogleConversion.h"
#include "TextFiles.h"

using namespace pelmora;

namespace {

// Serves as the first line of the input and of the expected CSV output, since the conversion
// writes the same column names it reads.
const std::string header = "Date,Open,High,Low,Close,Volume";

} // namespace

class GoogleConversion : public ConvertTest {
protected:
    // The pinned day is static state behind Clock, not part of the fixture object. The destructor
    // therefore has to clear it, or later tests in the same process would still run in December
    // 2026.
    GoogleConversion() { Clock::setToday(std::chrono::year{2026} / 12 / 15); }
    ~GoogleConversion() override { Clock::setToday(std::nullopt); }

    // Writes the raw answer as a download in the temporary folder and converts it.
    bool convert(const std::string& raw, const std::string& name = "goog.csv")
    {
        // The download's name matters as well as its contents: "goog.csv" is saved as "goog.csv"
        // or "goog.asc", and in the MetaStock history the ticker is taken from it.
        writeFile(tempPath(name), raw);
        return convertGoogle(tempPath(name), context);
    }
};

TEST_F(GoogleConversion, AByteOrderMarkBeforeTheHeaderDoesNotMatter)
{
    // "Save Adj Close" has nothing to pick here.
    context.saveAdjClose = true;
    ASSERT_TRUE(convert(readFile(fixture("two-days-bom-google.csv"))));
    EXPECT_EQ(readFile(savePath("goog.csv")),
              crlf({header, "6/21/2013,35.10,35.80,34.90,35.50,1200", "6/20/2013,34.00,35.20,33.90,35.00,900"}));

    // The regional settings change the date alone: 6/21/2013 becomes 21.06.2013, while prices keep
    // their decimal point and their trailing zeros.
    context.regional = germanSettings();
    ASSERT_TRUE(convert(readFile(fixture("two-days-bom-google.csv"))));
    EXPECT_EQ(readFile(savePath("goog.csv")),
              crlf({header, "21.06.2013,35.10,35.80,34.90,35.50,1200", "20.06.2013,34.00,35.20,33.90,35.00,900"}));
}

TEST_F(GoogleConversion, LineRules)
{
    // One input and its outcome. An empty list of records stands for a conversion that returns
    // false and leaves no file, so a case cannot ask for a file with a header alone.
    struct Case {
        const char* name;
        std::vector<std::string> lines;   // after the header
        std::vector<std::string> records; // empty: the conversion fails
    };
    // A "-" in any one of open, high and low replaces all three by the close, even where the other
    // two are present: 35.10,35.80,-,35.50 gives 35.50 four times. A "-" for the volume becomes 0
    // only on a line whose prices were complete. A line is skipped as flat when its four prices
    // are the same text and its volume is exactly "0", so 35.5 beside 35.50 keeps the line. Lines
    // of up to two fields are skipped, but three to five fail the whole conversion, as does an
    // input that yields no record.
    const Case cases[] = {
        {"open, high and low missing: the close four times",
         {"21-Jun-13,-,-,-,35.50,1200"},
         {"6/21/2013,35.50,35.50,35.50,35.50,1200"}},
        {"then a missing volume stays missing", {"21-Jun-13,-,-,-,35.50,-"}, {"6/21/2013,35.50,35.50,35.50,35.50,-"}},
        {"the open alone missing", {"21-Jun-13,-,35.80,34.90,35.50,1200"}, {"6/21/2013,35.50,35.50,35.50,35.50,1200"}},
        {"the low alone missing", {"21-Jun-13,35.10,35.80,-,35.50,1200"}, {"6/21/2013,35.50,35.50,35.50,35.50,1200"}},
        {"a missing volume is 0", {"21-Jun-13,35.10,35.80,34.90,35.50,-"}, {"6/21/2013,35.10,35.80,34.90,35.50,0"}},
        {"a missing close is not mended",
         {"21-Jun-13,35.10,35.80,34.90,-,1200"},
         {"6/21/2013,35.10,35.80,34.90,-,1200"}},
        {"a flat day without trades is skipped",
         {"21-Jun-13,35.50,35.50,35.50,35.50,0", "20-Jun-13,34.00,35.20,33.90,35.00,900"},
         {"6/20/2013,34.00,35.20,33.90,35.00,900"}},
        {"a flat day with trades is kept",
         {"21-Jun-13,35.50,35.50,35.50,35.50,100"},
         {"6/21/2013,35.50,35.50,35.50,35.50,100"}},
        {"only a volume of exactly 0 is none",
         {"21-Jun-13,35.50,35.50,35.50,35.50,00", "20-Jun-13,35.50,35.50,35.50,35.50,0.0"},
         {"6/21/2013,35.50,35.50,35.50,35.50,00", "6/20/2013,35.50,35.50,35.50,35.50,0.0"}},
        {"prices compared as text", {"21-Jun-13,35.5,35.50,35.50,35.50,0"}, {"6/21/2013,35.5,35.50,35.50,35.50,0"}},
        {"further fields are ignored, short lines skipped",
         {"a,b", "", "21-Jun-13,1,2,3,4,5,6,7"},
         {"6/21/2013,1,2,3,4,5"}},
        {"a day without a leading zero", {"4-Jan-10,1,2,3,4,5"}, {"1/4/2010,1,2,3,4,5"}},
        {"a line of 3 fields", {"21-Jun-13,1,2,3,4,5", "20-Jun-13,1,2"}, {}},
        {"a line of 4 fields", {"21-Jun-13,1,2,3,4,5", "20-Jun-13,1,2,3"}, {}},
        {"a line of 5 fields", {"21-Jun-13,1,2,3,4,5", "20-Jun-13,1,2,3,4"}, {}},
        {"a flat line of 5 fields", {"20-Jun-13,1,1,1,1"}, {}},
        {"no such day", {"21-Jun-13,1,2,3,4,5", "30-Feb-13,1,2,3,4,5"}, {}},
        {"a day that is not a number", {"x-Jun-13,1,2,3,4,5"}, {}},
        {"a four-digit year", {"21-Jun-2013,1,2,3,4,5"}, {}},
        {"a date of two parts", {"21-Jun,1,2,3,4,5"}, {}},
        // The month of an earlier line is never borrowed.
        {"a month in another case", {"21-Jun-13,1,2,3,4,5", "20-jun-13,1,2,3,4,5"}, {}},
        {"a month in another language", {"21-Jun-13,1,2,3,4,5", "20-Mai-13,1,2,3,4,5"}, {}},
        {"a month as a number", {"21-06-13,1,2,3,4,5"}, {}},
        {"header only", {}, {}},
        {"only flat days", {"21-Jun-13,1,1,1,1,0"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> input{header};
        input.insert(input.end(), c.lines.begin(), c.lines.end());
        const bool converted = convert(crlf(input));
        if (c.records.empty()) {
            EXPECT_FALSE(converted) << c.name;
            // Several failing cases start with a good line for 21 June, so a record could already
            // have been written when the bad line is met. Nothing of it may remain under the final
            // name.
            EXPECT_FALSE(std::filesystem::exists(savePath("goog.csv"))) << c.name;
            continue;
        }
        ASSERT_TRUE(converted) << c.name;
        std::vector<std::string> expected{header};
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        EXPECT_EQ(readFile(savePath("goog.csv")), crlf(expected)) << c.name;
        // All cases share one output name. Without this removal the check that a failing case
        // leaves no file would find the file of the case before it.
        std::filesystem::remove(savePath("goog.csv"));
    }
}

TEST_F(GoogleConversion, TwoDigitYearsAreTheLatestSuchYearUpToThisOne)
{
    // Today is 15 December 2026.
    const std::pair<const char*, const char*> years[] = {
        {"26", "6/1/2026"}, {"13", "6/1/2013"}, {"00", "6/1/2000"}, {"19", "6/1/2019"},
        {"20", "6/1/2020"}, {"27", "6/1/1927"}, {"99", "6/1/1999"}, {"7", "6/1/2007"},
    };
    // The candidate is the year in this century unless that lies after today's year: "26" gives
    // 2026, but "27" would be 2027 and so becomes 1927. A single digit is accepted too, "7" being
    // 2007.
    for (const auto& [year, written] : years) {
        ASSERT_TRUE(convert(crlf({header, std::string("1-Jun-") + year + ",1,2,3,4,5"}))) << year;
        EXPECT_EQ(readFile(savePath("goog.csv")), crlf({header, std::string(written) + ",1,2,3,4,5"})) << year;
    }
    // A new year moves the window with it.
    Clock::setToday(std::chrono::year{2027} / 1 / 2);
    // With today in 2027 the same "27" that gave 1927 above now gives 2027. Only the year of today
    // counts, so the change comes with the first days of January.
    ASSERT_TRUE(convert(crlf({header, "1-Jan-27,1,2,3,4,5"})));
    EXPECT_EQ(readFile(savePath("goog.csv")), crlf({header, "1/1/2027,1,2,3,4,5"}));

    // The function is also called directly to test the turn of a century, which the pinned clock
    // does not reach. With 2100 as this year, 0 is 2100 itself, while 1 would be 2101 and falls
    // back to 2001.
    EXPECT_EQ(yearOfTwoDigits(0, 2100), 2100);
    EXPECT_EQ(yearOfTwoDigits(1, 2100), 2001);
    EXPECT_EQ(yearOfTwoDigits(99, 2099), 2099);
}

TEST_F(GoogleConversion, FlatDaysLeaveTheFirstAndLastDatesAlone)
{
    // "Ascending Order" rewrites (and tidies) a file only when its first date is later
    // than its last; a skipped flat day first or last must not make it so.
    context.ascending = true;
    // The trailing zeros show that the file was not rewritten: sorting it would also have turned
    // 35.10 into 35.1, as the last check of this test expects.
    const std::string asWritten =
        crlf({header, "6/19/2013,35.10,35.80,34.90,35.50,1200", "6/20/2013,34.00,35.20,33.90,35.00,900"});
    // In the first input the flat 22 June would be later than the last day, 20 June. In the second
    // the first day, 19 June, would be later than the flat 18 June. Counting either flat day would
    // make an ascending file look newest first and cause a rewrite.
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{"22-Jun-13,35.50,35.50,35.50,35.50,0", "19-Jun-13,35.10,35.80,34.90,35.50,1200",
                                   "20-Jun-13,34.00,35.20,33.90,35.00,900"},
          std::vector<std::string>{"19-Jun-13,35.10,35.80,34.90,35.50,1200", "20-Jun-13,34.00,35.20,33.90,35.00,900",
                                   "18-Jun-13,35.50,35.50,35.50,35.50,0"}}) {
        std::vector<std::string> input{header};
        input.insert(input.end(), lines.begin(), lines.end());
        ASSERT_TRUE(convert(crlf(input)));
        EXPECT_EQ(readFile(savePath("goog.csv")), asWritten);
    }
    // Newest first is rewritten oldest first.
    ASSERT_TRUE(
        convert(crlf({header, "20-Jun-13,34.00,35.20,33.90,35.00,900", "19-Jun-13,35.10,35.80,34.90,35.50,1200"})));
    EXPECT_EQ(readFile(savePath("goog.csv")),
              crlf({header, "6/19/2013,35.1,35.8,34.9,35.5,1200", "6/20/2013,34,35.2,33.9,35,900"}));
}

TEST_F(GoogleConversion, CtrlZIsPartOfItsLineAndReadingGoesOn)
{
    // The literal is split after \x1a because a hex escape takes in every hex digit that follows,
    // so the two zeros would become part of it. The character itself marks the end of a file in
    // Windows text mode. Here it has to stay inside the volume, and the line after it must still
    // be converted.
    ASSERT_TRUE(convert(crlf({header,
                              "21-Jun-13,35.10,35.80,34.90,35.50,12\x1a"
                              "00",
                              "20-Jun-13,34.00,35.20,33.90,35.00,900"})));
    EXPECT_EQ(readFile(savePath("goog.csv")), crlf({header,
                                                    "6/21/2013,35.10,35.80,34.90,35.50,12\x1a"
                                                    "00",
                                                    "6/20/2013,34.00,35.20,33.90,35.00,900"}));
}

TEST_F(GoogleConversion, FailuresBeforeTheFirstDataLineLeaveTheConversion)
{
    const std::string raw = readFile(fixture("two-days-bom-google.csv"));
    const std::string saveTo = context.saveToDir;
    // This folder is not created, so opening the output fails before any data line is read. That
    // failure has to reach the caller as an IoError and not as a plain false.
    context.saveToDir = (root / "missing").string();
    for (const OutputMode mode : {OutputMode::Csv, OutputMode::MStockFormat}) {
        context.outputMode = mode;
        try {
            convert(raw);
            // Reached only when convert() returned normally. Its result does not matter, as either
            // value would mean that the error was swallowed.
            ADD_FAILURE() << "no error for mode " << int(mode);
        } catch (const IoError& error) {
            // The message names the file it could not create.
            EXPECT_NE(std::string(error.what()).find(context.saveToDir), std::string::npos) << error.what();
        }
    }
    // The daily update writes beside the download, so the save-to folder does not matter here.
    context.outputMode = OutputMode::MStockUpdate;
    EXPECT_TRUE(convert(raw));
    EXPECT_TRUE(std::filesystem::exists(tempPath("goog.asc")));
    EXPECT_TRUE(std::filesystem::exists(tempPath("goog.csv"))); // the download is the run's

    // From the first data line on, a failure is the conversion's own false.
    context.saveToDir = saveTo;
    context.outputMode = OutputMode::Csv;
    // Each of the next three calls fails in its own way: a date that does not exist, an answer
    // without the expected table, and a download that is not there. All give false without an
    // exception, and the save-to folder must still be empty afterwards.
    EXPECT_FALSE(convert(crlf({header, "30-Feb-13,1,2,3,4,5"})));
    EXPECT_FALSE(convert("<html>no table</html>\r\n"));
    EXPECT_FALSE(convertGoogle(tempPath("missing.csv"), context));
    EXPECT_TRUE(filesIn(save).empty());
}

TEST_F(GoogleConversion, UpdateModeKeepsFiveRecordsAndHistoryModeWritesMetaStock)
{
    context.outputMode = OutputMode::MStockUpdate;
    std::vector<std::string> lines{header};
    // Nineteen days, newest first, each with its day number as the open, so a wrong choice of
    // records shows at once. The five newest, 28 to 24 June, are kept and written oldest first.
    for (int day = 28; day >= 10; --day)
        lines.push_back(std::to_string(day) + "-Jun-13," + std::to_string(day) + ",2,3,4,500");
    lines.push_back("9-Foo-13,never read");
    ASSERT_TRUE(convert(crlf(lines)));
    // The ".asc" file of update mode still has the CSV header and dates in the regional form. It
    // is an intermediate file, which writeMStockUpdate later turns into MetaStock lines.
    EXPECT_EQ(readFile(tempPath("goog.asc")),
              crlf({header, "6/24/2013,24,2,3,4,500", "6/25/2013,25,2,3,4,500", "6/26/2013,26,2,3,4,500",
                    "6/27/2013,27,2,3,4,500", "6/28/2013,28,2,3,4,500"}));

    context.outputMode = OutputMode::MStockFormat;
    ASSERT_TRUE(convert(readFile(fixture("two-days-bom-google.csv")), "GOOG.csv"));
    // The history form turns the newest-first download oldest first, shortens 34.00 to 34 and ends
    // each record with a 0 for the open interest column.
    EXPECT_EQ(readFile(savePath("GOOG.asc")),
              crlf({"<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>",
                    "GOOG,D,6/20/2013,34,35.2,33.9,35,900,0", "GOOG,D,6/21/2013,35.1,35.8,34.9,35.5,1200,0"}));
}

TEST_F(GoogleConversion, RealAnswers)
{
    ASSERT_TRUE(convert(readFile(fixture("orcl-2010-googlefinance.csv")), "ORCL.csv"));
    const std::string orcl = readFile(savePath("ORCL.csv"));
    EXPECT_EQ(std::count(orcl.begin(), orcl.end(), '\n'), 253); // header and 252 days
    // The search for a line end starts behind the header and its two line-end characters, so the
    // substring holds exactly the header and the first record.
    EXPECT_EQ(orcl.substr(0, orcl.find("\r\n", header.size() + 2) + 2),
              crlf({header, "12/31/2010,31.22,31.33,30.93,31.30,11716389"}));
    // The line end in front ties the match to the start of a record. Without it, "1/4/2010," would
    // also be found inside "11/4/2010,".
    EXPECT_NE(orcl.find("\r\n1/4/2010,"), std::string::npos);

    // The same year with a missing open on 30 December: that day is the close four times.
    ASSERT_TRUE(convert(readFile(fixture("orcl-2010-googlefinance-malformed.csv")), "ORCL.csv"));
    const std::string mended = readFile(savePath("ORCL.csv"));
    std::string expected = orcl;
    const std::string original = "\r\n12/30/2010,31.45,31.58,31.21,31.29,12989495\r\n";
    // Stops the test if the record is not found, because replace() throws when it is given npos as
    // a position.
    ASSERT_NE(expected.find(original), std::string::npos);
    expected.replace(expected.find(original), original.size(), "\r\n12/30/2010,31.29,31.29,31.29,31.29,12989495\r\n");
    EXPECT_EQ(mended, expected);
}
