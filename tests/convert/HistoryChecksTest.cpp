/*
 * Saves small history files and compares the warnings of checkSavedHistory with the expected list,
 * including wording, counts, order and the first date named. The helper check() passes on the
 * regional settings in force at the call, so a test for another locale changes the context first.
 * It also confirms that the file is unchanged afterwards. A file in a form the checks cannot read
 * gives a single "not checked" message in place of the findings.
 */
#include "ConvertFixture.h"

#include "HistoryChecks.h"
#include "TextFiles.h"

using namespace pelmora;

class HistoryChecks : public ConvertTest {
protected:
    // The number of days left out is handed in by the caller, since days that were dropped before
    // saving leave no trace in the file.
    std::vector<std::string> check(const std::string& bytes, int leftOut = 0)
    {
        writeFile(savePath("IBM.csv"), bytes);
        const std::vector<std::string> warnings = checkSavedHistory(savePath("IBM.csv"), context.regional, leftOut);
        EXPECT_EQ(readFile(savePath("IBM.csv")), bytes) << "the checks never change the file";
        return warnings;
    }
};

const std::string Quotes = "Date,Open,High,Low,Close,Volume";

// One small file per check, each in the form a run saves it in.
TEST_F(HistoryChecks, EachCheckOnItsOwnFixture)
{
    // An empty expected list means that no warning at all may appear. The whole list is compared,
    // so each case also proves that its fault does not set off a second check.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> expected;
    };
    // "First" means first in the file, which in a newest-first file is the latest day. An open or
    // close equal to the high or low is within the range, as on 19 June with 9,11,9,11. From 24
    // June to 3 July six weekdays lie between, 25 to 28 June and 1 to 2 July, which is a gap; from
    // 14 to 24 June there are five, which is none. For changes, 10 to 15 is 50 % up and 10 to 5.9
    // is 41 % down, and both count.
    const Case cases[] = {
        {"a clean week, newest first",
         {Quotes, "6/21/2013,10,11,9,10.5,100", "6/20/2013,10,11,9,10,100", "6/19/2013,10,11,9,10,100"},
         {}},
        {"a clean week, oldest first (Ascending Order)",
         {Quotes, "6/19/2013,10,11,9,10,100", "6/20/2013,10,11,9,10,100", "6/21/2013,10,11,9,10.5,100"},
         {}},
        {"a day against the file's order",
         {Quotes, "6/21/2013,10,11,9,10,1", "6/20/2013,10,11,9,10,1", "6/24/2013,10,11,9,10,1",
          "6/19/2013,10,11,9,10,1"},
         {"1 day out of order (first 2013-06-24)"}},
        {"a day twice",
         {Quotes, "6/21/2013,10,11,9,10,1", "6/20/2013,10,11,9,10,1", "6/20/2013,10,11,9,10,1"},
         {"1 day twice (first 2013-06-20)"}},
        {"the high below the low",
         {Quotes, "6/21/2013,10,9,11,10,1", "6/20/2013,10,11,9,10,1"},
         {"1 day with the high below the low (first 2013-06-21)"}},
        {"an open above the high, a close below the low",
         {Quotes, "6/21/2013,12,11,9,10,1", "6/20/2013,10,11,9,8.5,1", "6/19/2013,9,11,9,11,1"},
         {"2 days with the open or close outside the day's range (first 2013-06-21)"}},
        {"prices of 0 and below",
         {Quotes, "6/21/2013,0,0,0,0,1", "6/20/2013,-1,11,-1,10,1"},
         {"2 days with a price of 0 or below (first 2013-06-21)"}},
        {"six weekdays missing is a gap; five (a Friday, then the second Monday after) is none",
         {Quotes, "7/3/2013,10,11,9,10,1", "6/24/2013,10,11,9,10,1", "6/14/2013,10,11,9,10,1"},
         {"1 gap of more than a week of weekdays (first before 2013-07-03)"}},
        {"a close 50 % up, one 40 % down exactly, one 41 % down",
         {Quotes, "6/24/2013,10,11,5,5.9,1", "6/21/2013,10,11,9,10,1", "6/20/2013,15,16,14,15,1",
          "6/19/2013,10,11,9,10,1"},
         {"2 changes of over 40 % from one day to the next (first 2013-06-24)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check(crlf(c.lines)), c.expected) << c.what;
    }
}

TEST_F(HistoryChecks, TheAdjustedCloseFormAndTheMetaStockFileAreCheckedToo)
{
    // The close alone: the order, the prices and the changes; there is no range.
    EXPECT_EQ(check(crlf({"Date,AdjClose,Volume", "6/21/2013,5,1", "6/20/2013,10,1"})),
              std::vector<std::string>{"1 change of over 40 % from one day to the next (first 2013-06-21)"});
    // A close falling from 10 to 0 is reported as a bad price only, not as a change of over 40 %
    // as well.
    EXPECT_EQ(check(crlf({"Date,Close,Volume", "6/19/2013,10,1", "6/20/2013,0,1"})),
              std::vector<std::string>{"1 day with a price of 0 or below (first 2013-06-20)"});

    // A MetaStock file in both of its date forms; a two-digit year is this century's.
    EXPECT_EQ(check("<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\n"
                    "IBM,D,6/19/2013,10,11,9,10,1,0\r\nIBM,D,6/20/2013,10,9,11,10,1,0\r\n"),
              std::vector<std::string>{"1 day with the high below the low (first 2013-06-20)"});
    // The year 13 is read as 2013, and the warning gives the date in its long form whatever form
    // the file uses.
    EXPECT_EQ(check("<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\n"
                    "IBM,D,06/19/13,10,11,9,10,1,0\r\nIBM,D,06/19/13,10,11,9,10,1,0\r\n"),
              std::vector<std::string>{"1 day twice (first 2013-06-19)"});
}

TEST_F(HistoryChecks, DaysLeftOutAreCountedAndEveryKindIsToldOnceInOneField)
{
    const std::vector<std::string> warnings =
        check(crlf({Quotes, "6/21/2013,10,9,11,10,1", "6/20/2013,10,9,11,10,1", "6/20/2013,10,11,9,10,1"}), 3);
    // The warnings are grouped by kind and not by place in the file: the day listed twice comes
    // first although 21 June stands above it. The days left out close the list.
    EXPECT_EQ(warnings, (std::vector<std::string>{"1 day twice (first 2013-06-20)",
                                                  "2 days with the high below the low (first 2013-06-21)",
                                                  "3 days with a missing value left out"}));
    EXPECT_EQ(joinWarnings(warnings), "1 day twice (first 2013-06-20); 2 days with the high below the low "
                                      "(first 2013-06-21); 3 days with a missing value left out");

    // German dates, as a run under that locale saves them.
    context.regional = germanSettings();
    // The same dates would be unreadable under the default settings, as the next test shows, so an
    // empty list here proves that the regional settings are used.
    EXPECT_EQ(check(crlf({Quotes, "21.06.2013,10,11,9,10,1", "20.06.2013,10,11,9,10,1"})), std::vector<std::string>{});
}

TEST_F(HistoryChecks, AFileOfAnotherFormIsNotCheckedAndLeftAlone)
{
    // One line that cannot be read is enough to give up the whole file. An empty file counts as
    // one that cannot be read, not as a history without days.
    const std::pair<std::string, std::string> cases[] = {
        {"Date,Open,High,Low,Close,Volume,Adj Close\r\n2013-06-21,1,1,1,1,1,1\r\n",
         "not checked: not a history file Pelmora writes"},
        {crlf({Quotes, "6/21/2013,10,11,9,10"}), "not checked: a line has another number of fields"},
        {crlf({Quotes, "21.06.2013,10,11,9,10,1"}), "not checked: a date cannot be read"},
        {crlf({Quotes, "6/21/2013,10,11,9,null,1"}), "not checked: a price is not a number"},
        {"", "not checked: the file cannot be read"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(check(bytes), std::vector<std::string>{expected}) << bytes;
}
