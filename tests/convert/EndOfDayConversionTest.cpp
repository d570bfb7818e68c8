// The Tiingo and EODHD conversions: every recorded real answer (tests/data/tiingo and
// tests/data/eodhd), in both of the services' forms, against lines read off the
// answers by hand; then the rules they share, on small hand-made answers.
#include "ConvertFixture.h"
#include "TextLines.h"

#include "EndOfDayAnswer.h"
#include "EodhdConversion.h"
#include "TiingoConversion.h"

#include <cstring>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

// Compares whole lines, so a price that differs in one digit, or only in a trailing zero, does not
// count as found. The tests use it for days inside a long history whose position in the output
// they do not fix.
bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counting the date key in the raw answer gives its number of days without going through the
// parser under test, so a day the conversion loses or invents shows up as a difference.
std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // The search resumes one character after the start of the last hit, so overlapping hits count
    // as well: "aa" is found twice in "aaa". The date key cannot overlap itself, so there each hit
    // is one day.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The first line of a saved CSV. With context.saveAdjClose off the result carries the four prices,
// with it on only the adjusted close; the header has to change together with the columns.
const std::string quoteHeader = "Date,Open,High,Low,Close,Volume";
const std::string adjHeader = "Date,AdjClose,Volume";

// GOOGL, 5 to 19 January 2018, newest first (from the CSV form of the answer: date,
// close, high, low, open, volume, adjClose, ... put into open, high, low, close, volume).
const std::vector<std::string> googl2018 = {
    "1/19/2018,1138.03,1143.78,1132.5,1143.5,1418376",  "1/18/2018,1139.35,1140.59,1124.46,1135.97,1333633",
    "1/17/2018,1136.36,1139.32,1123.49,1139.1,1353097", "1/16/2018,1140.31,1148.88,1126.66,1130.7,1783881",
    "1/12/2018,1110.1,1131.3,1108.01,1130.65,1914460",  "1/11/2018,1112.31,1114.85,1106.48,1112.05,1102461",
    "1/10/2018,1107.0,1112.78,1103.98,1110.14,1027781", "1/9/2018,1118.44,1118.44,1108.2,1112.79,1335995",
    "1/8/2018,1111.0,1119.16,1110.0,1114.21,1148958",   "1/5/2018,1103.45,1113.58,1101.8,1110.29,1493389",
};

// Builds the whole expected file, so that one comparison catches a missing, an extra and a
// misplaced line alike.
std::vector<std::string> withHeader(const std::string& header, const std::vector<std::string>& lines)
{
    std::vector<std::string> all = {header};
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

} // namespace

// Runs either conversion through one function pointer type, so the same answer can be given to
// both services' code. The context lives as long as the test: a flag set for one conversion stays
// set for the next, and a test that converts more than once has to reset what it changed.
class EndOfDay : public ConvertTest {
protected:
    using Convert = bool (*)(const std::string&, const ConversionContext&);

    // Copies a recorded answer into the temporary folder as the download name and
    // converts it.
    bool convertFixture(Convert convert, const std::string& fixtureName, const std::string& name)
    {
        // JSON and CSV answers are both stored under a .csv name, so the conversion cannot learn
        // the form from the extension; it has to tell it from the content.
        writeFile(tempPath(name), readFile(fixture(fixtureName)));
        return convert(tempPath(name), context);
    }
    // The default name is also the name of the earlier result that the failure test puts into the
    // save-to folder, so a conversion that wrongly succeeded would overwrite it.
    bool convertBody(Convert convert, const std::string& body, const std::string& name = "IBM.csv")
    {
        writeFile(tempPath(name), body);
        return convert(tempPath(name), context);
    }
    // Looks in the save-to folder only. The "MStock Update" result is written into the temporary
    // folder and has to be read from there.
    std::vector<std::string> saved(const std::string& name) { return linesOf(readFile(savePath(name))); }
};

TEST_F(EndOfDay, TiingoRecordedAnswersInBothForms)
{
    // One recorded answer with one setting of the adjusted close; the same recording appears again
    // where both settings are checked.
    struct Case {
        const char* file;
        bool adjClose;
        std::vector<std::string> lines; // newest first
    };
    const Case cases[] = {
        {"tiingo/googl_2015-01-01_2015-01-05.json",
         false,
         {"1/5/2015,527.15,527.9899,517.75,519.46,2059119", "1/2/2015,532.6,535.8,527.88,529.55,1327870"}},
        {"tiingo/googl_2015-01-01_2015-01-05.csv",
         false,
         {"1/5/2015,527.15,527.9899,517.75,519.46,2059119", "1/2/2015,532.6,535.8,527.88,529.55,1327870"}},
        {"tiingo/googl_2015-01-01_2015-01-05.json", true, {"1/5/2015,519.46,2059119", "1/2/2015,529.55,1327870"}},
        {"tiingo/googl_2015-01-01_2015-01-05.csv", true, {"1/5/2015,519.46,2059119", "1/2/2015,529.55,1327870"}},
        {"tiingo/googl_2018-01-05_2018-01-19.json", false, googl2018},
        {"tiingo/googl_2018-01-05_2018-01-19.csv", false, googl2018},
        // Weekly bars: the adjusted close, below the close for the dividends after it,
        // with its ten decimals as sent.
        {"tiingo/aapl_weekly_2018-01-05_2018-01-19.json",
         false,
         {"1/19/2018,177.9,180.1,175.07,179.26,92146251", "1/12/2018,174.35,177.36,173.0,177.09,107548622",
          "1/5/2018,170.16,175.37,169.26,175.0,99095223"}},
        {"tiingo/aapl_weekly_2018-01-05_2018-01-19.json",
         true,
         {"1/19/2018,177.8524229985,92146251", "1/12/2018,175.6994621711,107548622",
          "1/5/2018,173.6258731716,99095223"}},
        // Keys in another order, the date with "+00:00".
        {"tiingo/googl_latest_no_dates.json", false, {"4/12/2018,1031.47,1044.65,1026.05,1037.29,1644794"}},
    };
    // All cases write the same GOOGL.csv. The conversion is asserted, not just expected, because
    // the JSON and CSV recordings of one period have equal lines: after a failed conversion the
    // result left by the case before could pass for this one.
    for (const Case& c : cases) {
        context.saveAdjClose = c.adjClose;
        ASSERT_TRUE(convertFixture(convertTiingo, c.file, "GOOGL.csv")) << c.file;
        EXPECT_EQ(saved("GOOGL.csv"), withHeader(c.adjClose ? adjHeader : quoteHeader, c.lines)) << c.file;
    }
}

TEST_F(EndOfDay, TiingoYearWithItsDividends)
{
    // Read a second time, outside the conversion, only to count its days.
    const std::string raw = readFile(fixture("tiingo/aapl_2019-07-21_2020-07-20_prettified.json"));
    ASSERT_TRUE(convertFixture(convertTiingo, "tiingo/aapl_2019-07-21_2020-07-20_prettified.json", "AAPL.csv"));
    const std::vector<std::string> lines = saved("AAPL.csv");
    // One line per day of the answer, newest first.
    ASSERT_EQ(lines.size(), 1 + occurrences(raw, "\"date\":"));
    // The count above compares the output with the recording, and both would shrink together if
    // the recording were cut. The fixed number notices that; the 1 is the header.
    EXPECT_EQ(lines.size(), 1u + 251u);
    EXPECT_EQ(lines[1], "7/17/2020,387.95,388.59,383.36,385.31,23046800");
    EXPECT_EQ(lines.back(), "7/22/2019,203.65,207.23,203.61,207.22,22277932");
    // Third from the end: the last line is 22 July, the one before it 23 July, this one 24 July.
    // It shows that the order also holds next to the end of the file.
    EXPECT_EQ(lines[lines.size() - 3], "7/24/2019,207.67,209.15,207.17,208.67,14991567");
    EXPECT_TRUE(hasLine(lines, "2/7/2020,322.37,323.4,318.0,320.03,29421012"));

    // The adjusted close: below the close before the last dividend (0.82 on 8 May 2020).
    context.saveAdjClose = true;
    ASSERT_TRUE(convertFixture(convertTiingo, "tiingo/aapl_2019-07-21_2020-07-20_prettified.json", "AAPL.csv"));
    const std::vector<std::string> adjusted = saved("AAPL.csv");
    ASSERT_EQ(adjusted.size(), 1u + 251u);
    EXPECT_EQ(adjusted[0], adjHeader);
    // No dividend follows the newest day, so its adjusted close equals its close, 385.31. Going
    // back, the gap widens: 320.03 becomes 319.186... on 7 February 2020 (about 0.3 percent less)
    // and 207.22 becomes 204.782... on 22 July 2019 (about 1.2 percent less).
    EXPECT_EQ(adjusted[1], "7/17/2020,385.31,23046800");
    EXPECT_EQ(adjusted.back(), "7/22/2019,204.782812658,22277932");
    EXPECT_TRUE(hasLine(adjusted, "2/7/2020,319.1860553144,29421012"));
}

TEST_F(EndOfDay, EodhdRecordedAnswersInBothForms)
{
    // The whole history of BHP in Sydney, JSON.
    const std::string raw = readFile(fixture("eodhd/bhp_au_full_history.json"));
    // The name has two dots. The result keeps it whole, and in the MetaStock modes only the last
    // extension is exchanged, giving BHP.AU.asc.
    ASSERT_TRUE(convertFixture(convertEodhd, "eodhd/bhp_au_full_history.json", "BHP.AU.csv"));
    std::vector<std::string> lines = saved("BHP.AU.csv");
    ASSERT_EQ(lines.size(), 1 + occurrences(raw, "\"date\":"));
    EXPECT_EQ(lines.size(), 1u + 8194u);
    EXPECT_EQ(lines[0], quoteHeader);
    EXPECT_EQ(lines[1], "10/3/2025,41.9,42.2,41.795,42.08,4996434");
    EXPECT_EQ(lines[2], "10/2/2025,41.9,42.335,41.84,41.94,7075579");
    EXPECT_EQ(lines.back(), "4/1/1993,11.4834,11.4834,11.4834,11.4834,4858688");
    EXPECT_TRUE(hasLine(lines, "9/4/2025,41.75,42.11,41.66,41.98,8318138"));

    // Its adjusted close: the dividend that went ex on 4 September 2025 lowers the days
    // before it, thirty years of them down to an eighth of the close.
    context.saveAdjClose = true;
    // The same answer again, now in the adjusted form. It replaces the first result under the same
    // name, so the lines have to be read anew.
    ASSERT_TRUE(convertFixture(convertEodhd, "eodhd/bhp_au_full_history.json", "BHP.AU.csv"));
    lines = saved("BHP.AU.csv");
    ASSERT_EQ(lines.size(), 1u + 8194u);
    EXPECT_EQ(lines[0], adjHeader);
    EXPECT_EQ(lines[1], "10/3/2025,42.08,4996434");
    // On the ex-dividend day itself the adjusted close is still the close, 41.98; the day before,
    // in the next check, is the first one lowered.
    EXPECT_TRUE(hasLine(lines, "9/4/2025,41.98,8318138"));
    EXPECT_TRUE(hasLine(lines, "9/3/2025,41.3707,8236801"));
    EXPECT_EQ(lines.back(), "4/1/1993,1.3897,4858688");

    // AAPL as the old CSV: a whole close written "175", and the byte count that ends it
    // (24835, without a line end) is no day.
    context.saveAdjClose = false;
    ASSERT_TRUE(convertFixture(convertEodhd, "eodhd/aapl_us_2018-01-01_2019-10-02.csv", "AAPL.US.csv"));
    lines = saved("AAPL.US.csv");
    // 441 days and the header. Had the byte count at the end been taken for a line of data, the
    // conversion would have failed on its width or given one line more.
    ASSERT_EQ(lines.size(), 1u + 441u);
    EXPECT_EQ(lines[1], "10/2/2019,223.06,223.58,217.93,218.96,34612300");
    EXPECT_EQ(lines[2], "10/1/2019,225.07,228.22,224.2,224.59,34805800");
    EXPECT_EQ(lines.back(), "1/2/2018,170.16,172.3,169.26,172.26,25555934");
    // The close stays "175", where the Tiingo JSON for the same kind of value gives "175.0":
    // newest-first output keeps the digits as text and does not bring them into a common form.
    EXPECT_TRUE(hasLine(lines, "1/5/2018,173.44,175.37,173.05,175,23660018"));
    context.saveAdjClose = true;
    ASSERT_TRUE(convertFixture(convertEodhd, "eodhd/aapl_us_2018-01-01_2019-10-02.csv", "AAPL.US.csv"));
    lines = saved("AAPL.US.csv");
    ASSERT_EQ(lines.size(), 1u + 441u);
    EXPECT_EQ(lines.back(), "1/2/2018,167.7017,25555934");
    EXPECT_TRUE(hasLine(lines, "1/5/2018,170.3693,23660018"));
}

TEST_F(EndOfDay, EveryOutputFormFromARecordedAnswer)
{
    // "Ascending Order": oldest first, through the MetaStock rewrite's number forms.
    context.ascending = true;
    // The flag set above remains on for the MetaStock conversions further down as well.
    ASSERT_TRUE(convertFixture(convertTiingo, "tiingo/googl_2018-01-05_2018-01-19.json", "GOOGL.csv"));
    std::vector<std::string> lines = saved("GOOGL.csv");
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[1], "1/5/2018,1103.45,1113.58,1101.8,1110.29,1493389");
    // The answer has 1111.0 and 1110.0 here, as the newest-first lines in googl2018 show.
    // Reversing the file rewrites its numbers and drops the trailing zeros, so those lines cannot
    // simply be reused in the opposite order.
    EXPECT_EQ(lines[2], "1/8/2018,1111,1119.16,1110,1114.21,1148958");
    EXPECT_EQ(lines[10], "1/19/2018,1138.03,1143.78,1132.5,1143.5,1418376");

    context.outputMode = OutputMode::MStockFormat;
    ASSERT_TRUE(convertFixture(convertTiingo, "tiingo/googl_2018-01-05_2018-01-19.json", "GOOGL.csv"));
    lines = saved("GOOGL.asc");
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>");
    // The ticker comes from the file name without its extension, and the last field, the open
    // interest, is 0 because the answers have none.
    EXPECT_EQ(lines[1], "GOOGL,D,1/5/2018,1103.45,1113.58,1101.8,1110.29,1493389,0");
    EXPECT_EQ(lines[10], "GOOGL,D,1/19/2018,1138.03,1143.78,1132.5,1143.5,1418376,0");

    // "MStock Update": the five newest days, beside the download.
    context.outputMode = OutputMode::MStockUpdate;
    ASSERT_TRUE(convertFixture(convertEodhd, "eodhd/bhp_au_full_history.json", "BHP.AU.csv"));
    lines = linesOf(readFile(tempPath("BHP.AU.asc")));
    // The header and five days out of 8194, oldest first: 29 September up to 3 October.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "9/29/2025,41.8,41.99,41.51,41.91,9744918");
    EXPECT_EQ(lines[5], "10/3/2025,41.9,42.2,41.795,42.08,4996434");
    // The two downloads are still there and the update file is the only addition, so none of the
    // conversions in this test left a work file behind.
    EXPECT_EQ(filesIn(temp), (std::vector<std::string>{"BHP.AU.asc", "BHP.AU.csv", "GOOGL.csv"}));
}

// Needs no folder or context, hence a plain TEST. The number is handled as text: an exponent moves
// the decimal point (2.5E+3 gives 2500), and a result may have up to 40 characters. So 1e40, a 1
// with 40 zeros, is refused, while a number of 40 digits comes back digit for digit, which a
// double could not do.
TEST(EndOfDayNumbers, AsTheServiceWroteThemWithoutExponents)
{
    struct Case {
        const char* text;
        const char* plain; // null: no number
    };
    const Case cases[] = {
        {"529.55", "529.55"},
        {"1110.0", "1110.0"}, // as sent: the rewrite tidies it when asked
        {"175", "175"},
        {"-37.63", "-37.63"},
        {"0", "0"},
        {"1e-05", "0.00001"},
        {"2.5E+3", "2500"},
        {"1.23e2", "123"},
        {"", nullptr},
        {"-", nullptr},
        {"+5", nullptr},
        {".5", nullptr},
        {"5.", nullptr},
        {"1e", nullptr},
        {"1,5", nullptr},
        {"NaN", nullptr},
        {"null", nullptr},
        {" 5", nullptr},
        {"1e400", nullptr}, // beyond a double
        {"1e40", nullptr},  // 41 digits: no price
        {"1.5e16", "15000000000000000"},
        {"12345678901234567890123456789012345678901", nullptr}, // 41 characters
        {"1234567890123456789012345678901234567890", "1234567890123456789012345678901234567890"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> plain = plainNumber(c.text);
        // The null pointer has to be tested first: building a std::string from it would be
        // undefined behaviour.
        if (c.plain)
            EXPECT_EQ(plain, std::optional<std::string>(c.plain)) << c.text;
        else
            EXPECT_FALSE(plain) << c.text;
    }
}

TEST_F(EndOfDay, DaysWithoutAValueAreLeftOutAndADayTwiceKeepsItsLaterLine)
{
    // 3 January has a null open, 4 January a close as text, 5 January no volume; 6
    // January comes twice. Members the output does not use (nested ones among them) are
    // passed over; an exponent is written out.
    const std::string body =
        R"([{"date":"2021-01-02","open":1.5,"high":2,"low":1,"close":1.75,"volume":100,"adjClose":1.7,"adjVolume":200,)"
        R"("extra":{"a":[1,2,{"b":null}]},"tags":["x"]},)"
        R"({"date":"2021-01-03","open":null,"high":2,"low":1,"close":1.8,"volume":100,"adjClose":1.6,"adjVolume":200},)"
        R"({"date":"2021-01-04","open":1.5,"high":2,"low":1,"close":"1.8","volume":100,"adjClose":1.6,"adjVolume":200},)"
        R"({"date":"2021-01-05","open":1.5,"high":2,"low":1,"close":1.8,"adjClose":1.6,"adjVolume":200},)"
        R"({"date":"2021-01-06","open":9,"high":9,"low":9,"close":9,"volume":9,"adjClose":9,"adjVolume":9},)"
        R"({"date":"2021-01-06T00:00:00.000Z","open":1e-05,"high":2,"low":1,"close":1.9,"volume":300,"adjClose":1.85,"adjVolume":600}])";
    ASSERT_TRUE(convertBody(convertTiingo, body));
    // The two entries for 6 January write their date differently, one with a time, yet count as
    // one day, so days are matched by date and not by text. The nines of the first entry are gone
    // entirely; the lines are not merged.
    EXPECT_EQ(saved("IBM.csv"), withHeader(quoteHeader, {"1/6/2021,0.00001,2,1,1.9,300", "1/2/2021,1.5,2,1,1.75,100"}));
    // The adjusted form needs only the adjusted close and its volume.
    context.saveAdjClose = true;
    ASSERT_TRUE(convertBody(convertTiingo, body));
    // All five days return, since each has adjClose and adjVolume. The volume is the adjusted one:
    // 200 and not 100 for 2 January, 600 and not 300 for 6 January.
    EXPECT_EQ(saved("IBM.csv"), withHeader(adjHeader, {"1/6/2021,1.85,600", "1/5/2021,1.6,200", "1/4/2021,1.6,200",
                                                       "1/3/2021,1.6,200", "1/2/2021,1.7,200"}));
}

TEST_F(EndOfDay, CsvWithBlankLinesAByteOrderMarkAndColumnsInAnyOrder)
{
    // The byte order mark stands directly before "Volume" and would become part of that column's
    // name if it were not removed. Column names are matched without regard to case or surrounding
    // blanks, and the lone 123 at the end is passed over like EODHD's byte count.
    const std::string body = "\xEF\xBB\xBF"
                             "Volume , DATE,Adjusted_Close,close,LOW,High,Open\r\n"
                             "\r\n"
                             "500,2020-03-02,1.1,1.2,1.0,1.3,1.05\r\n"
                             "600,2020-03-03,,1.4,1.1,1.5,1.2\r\n"
                             "\r\n"
                             "123\n";
    ASSERT_TRUE(convertBody(convertEodhd, body));
    // The answer runs oldest first and is turned round. 3 March appears although its adjusted
    // close is empty, because this form does not use that column.
    EXPECT_EQ(saved("IBM.csv"),
              withHeader(quoteHeader, {"3/3/2020,1.2,1.5,1.1,1.4,600", "3/2/2020,1.05,1.3,1.0,1.2,500"}));
    // The day without its adjusted close is left out of the adjusted form.
    context.saveAdjClose = true;
    ASSERT_TRUE(convertBody(convertEodhd, body));
    EXPECT_EQ(saved("IBM.csv"), withHeader(adjHeader, {"3/2/2020,1.1,500"}));
}

TEST_F(EndOfDay, AnswersThatAreNoHistoryFailAndKeepAnEarlierResult)
{
    const std::string good = readFile(fixture("tiingo/googl_2015-01-01_2015-01-05.json"));
    const std::string goodCsv = readFile(fixture("tiingo/googl_2015-01-01_2015-01-05.csv"));
    // Changes the first occurrence only. If the text is not in the recording, the check reports it
    // and the body is returned unchanged, as replace() would throw std::out_of_range for npos.
    // Without the check a case could silently test the unaltered answer.
    auto replaced = [](std::string body, const char* what, const char* with) {
        const std::size_t at = body.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return at == std::string::npos ? body : body.replace(at, std::strlen(what), with);
    };
    // Left open on purpose: each use adds a member and then closes the object and the array. It
    // carries the adjusted fields of both services, so that both conversions have all they need in
    // both forms and only the added member can be the cause of a failure.
    const std::string day = R"([{"date":"2015-01-05","open":1,"high":1,"low":1,"close":1,"volume":1,"adjClose":1,)"
                            R"("adjVolume":1,"adjusted_close":1)";
    std::string manyDays = "[";
    // 60001 consecutive days, from 1 January 1900 into April 2064. All are real and different, so
    // none can be refused as a date or merged with another; only their number is unusual. Inside
    // the loop, day is this offset and hides the string above.
    for (int day = 0; day <= 60000; ++day) {
        const CivilDate date = dateOfDayNumber(dayNumber({1900, 1, 1}) + day);
        // An entry takes at most 69 characters including the comma before it, so the buffer has
        // room. A longer entry would be cut short by snprintf, and the body would then fail as
        // broken JSON instead of for its length.
        char text[120];
        std::snprintf(text, sizeof text,
                      "%s{\"date\":\"%04d-%02d-%02d\",\"open\":1,\"high\":1,\"low\":1,\"close\":1,\"volume\":1}",
                      day ? "," : "", date.year, date.month, date.day);
        manyDays += text;
    }
    manyDays += "]";
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"unknown ticker (Tiingo's 404)", readFile(fixture("tiingo/error_404_unknown_ticker.json"))},
        {"no permission (Tiingo's 403)", readFile(fixture("tiingo/error_403_no_permission_news.json"))},
        {"a refused key (EODHD's 401)", readFile(fixture("eodhd/error_401_unauthenticated.txt"))},
        {"the allowance used up, as text",
         "You have run over your 500 symbol look up for this month. Please upgrade at https://api.tiingo.com/pricing "
         "to have your limits increased."},
        {"no days", "[]"},
        {"no days, CSV", "date,open,high,low,close,volume\n"},
        {"empty body", ""},
        {"blanks only", " \r\n\t"},
        {"a web page", "<html>Will be right back</html>"},
        {"cut off", good.substr(0, good.size() / 2)},
        {"cut off in a value", good.substr(0, good.find("535.8") + 3)},
        {"something after the days", good + "]"},
        {"a day that is no object", "[1,2]"},
        {"days in an array", "[[" + good.substr(1, good.size() - 2) + "]]"},
        {"a date that is no day", replaced(good, "2015-01-05", "2015-02-30")},
        {"a date in another form", replaced(good, "2015-01-05", "01/05/2015")},
        {"a date as a number", replaced(good, "\"2015-01-05T00:00:00.000Z\"", "20150105")},
        {"a day without date", replaced(good, "\"date\":\"2015-01-05T00:00:00.000Z\",", "")},
        {"a CSV date that is no day", replaced(goodCsv, "2015-01-05", "2015-13-05")},
        {"a CSV line of another width", replaced(goodCsv, "2015-01-05,", "2015-01-05,,")},
        {"a CSV without its date column", replaced(goodCsv, "date,", "day,")},
        // A day that would do but for a member the parser is not let hold.
        {"nested too deep", day + ",\"x\":" + std::string(100, '[') + std::string(100, ']') + "}]"},
        {"a string too long to hold", day + ",\"note\":\"" + std::string(70000, 'x') + "\"}]"},
        {"a number too long to hold", day + ",\"x\":0." + std::string(70000, '1') + "}]"},
        {"more days than any history", manyDays},
    };
    // Written once, before all cases: since no failed conversion may touch it, it has to survive
    // the whole loop.
    writeFile(savePath("IBM.csv"), "yesterday\r\n");
    for (const Case& c : cases) {
        for (const Convert convert : {convertTiingo, convertEodhd}) {
            // Each body is tried four times, with both services and both forms, because the two
            // forms need different fields and could fail at different places.
            for (const bool adjClose : {false, true}) {
                context.saveAdjClose = adjClose;
                EXPECT_FALSE(convertBody(convert, c.body)) << c.name;
                EXPECT_EQ(readFile(savePath("IBM.csv")), "yesterday\r\n") << c.name;
                // Only the download may be in the temporary folder: a conversion that gives up
                // halfway has to remove what it had begun. The next check asks the same of the
                // save-to folder.
                EXPECT_EQ(filesIn(temp), std::vector<std::string>{"IBM.csv"}) << c.name;
                EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.csv"}) << c.name;
            }
        }
    }
    // The same day with members the parser may hold converts.
    context.saveAdjClose = false;
    for (const Convert convert : {convertTiingo, convertEodhd}) {
        // The counterpart to the refused members: three levels of nesting and a string of 1000
        // characters are accepted, so the cases above fail for their size and not because the
        // member is unknown.
        ASSERT_TRUE(convertBody(convert, day + ",\"x\":[[[1]]],\"note\":\"" + std::string(1000, 'x') + "\"}]"));
        EXPECT_EQ(saved("IBM.csv"), withHeader(quoteHeader, {"1/5/2015,1,1,1,1,1"}));
    }
    // The answer read with EODHD's names is no Tiingo answer (adjClose vs adjusted_close).
    context.saveAdjClose = true;
    // The flag matters here: the adjusted form looks for a column that this answer has under
    // another name.
    EXPECT_FALSE(convertBody(convertTiingo, readFile(fixture("eodhd/aapl_us_2018-01-01_2019-10-02.csv"))));
    // No download at all: false, nothing made.
    EXPECT_FALSE(convertTiingo(tempPath("missing.csv"), context));
    EXPECT_FALSE(convertEodhd(tempPath("missing.csv"), context));
    EXPECT_FALSE(fs::exists(savePath("missing.csv")));
}
