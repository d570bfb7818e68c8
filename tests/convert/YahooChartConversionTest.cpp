#include "ConvertFixture.h"
#include "TextLines.h"

#include "YahooChartConversion.h"

#include <cstring>
#include <fstream>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

// A recorded answer of the chart service, or a hand-made one (tests/data/yahoo-chart).
std::string answer(const std::string& name)
{
    return readFile(fixture("yahoo-chart/" + name));
}

// The line that follows the one starting with day, or "" when there is none.
std::string lineAfter(const std::vector<std::string>& lines, const std::string& day)
{
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(day + ",", 0) == 0)
            return lines[i + 1];
    return {};
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

class YahooChartConversion : public ConvertTest {
protected:
    // Writes the answer as a download in the temporary folder and converts it.
    bool convert(const std::string& body, const std::string& name = "IBM.csv")
    {
        writeFile(tempPath(name), body);
        return convertYahooChart(tempPath(name), context);
    }
    std::vector<std::string> saved(const std::string& name) { return linesOf(readFile(savePath(name))); }
};

TEST(ChartPrices, DecimalsTheServiceAsksFor)
{
    struct Case {
        double value;
        int places;
        const char* text;
    };
    const Case cases[] = {
        {75.0875015258789, 2, "75.09"}, // single precision 75.0875, rounded up
        {double(1.005f), 2, "1.01"},    // 1.00499999523... as sent, 1.005 as meant
        {1259.5, 2, "1259.50"},         // the decimals asked for, trailing zeros kept
        {1.1220825910568237, 4, "1.1221"},
        {99.995, 2, "100.00"}, // the carry runs into the whole part
        {9.5, 0, "10"},
        {0.0, 2, "0.00"},
        {-37.63000106811523, 2, "-37.63"}, // oil futures went below zero once
        {-0.001, 2, "0.00"},               // no "-0.00"
        {123456789.0, 2, "123456789.00"},  // no single-precision number: taken as it is
        {double(1e-7f), 4, "0.0000"},
        {72.27154541015625, 2, "72.27"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDecimals(c.value, c.places), c.text) << c.value << " " << c.places;
}

TEST_F(YahooChartConversion, RecordedAnswersDayByDay)
{
    struct Case {
        const char* file;
        std::vector<std::string> lines; // after the header, newest first
    };
    const Case cases[] = {
        {"aapl-2020-01-02.json", {"1/2/2020,74.06,75.15,73.80,75.09,135480400"}},
        // A crypto pair trades every day, its bars at midnight UTC.
        {"btc-usd-2020-01.json",
         {"1/3/2020,6984.43,7413.72,6915.00,7344.88,28111481032",
          "1/2/2020,7202.55,7212.16,6935.27,6985.47,20802083465",
          "1/1/2020,7194.89,7254.33,7174.94,7200.17,18565664997"}},
        // A currency: four decimals as its priceHint asks, no volume, bars at London's
        // midnight although the answer's gmtoffset is of a summer day.
        {"eurusd-2020-01.json",
         {"1/3/2020,1.1171,1.1181,1.1126,1.1171,0", "1/2/2020,1.1219,1.1227,1.1167,1.1221,0",
          "1/1/2020,1.1221,1.1228,1.1159,1.1221,0"}},
        // A London stock, quoted in pence (GBp), as the service quotes it.
        {"ocdo-l-2020-01.json", {"1/2/2020,1279.50,1286.57,1258.00,1259.50,728520"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(convert(answer(c.file), "X.csv")) << c.file;
        std::vector<std::string> expected = {"Date,Open,High,Low,Close,Volume"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(saved("X.csv"), expected) << c.file;
    }
}

TEST_F(YahooChartConversion, AYearAcrossBothSummerTimeChangesWithItsDividends)
{
    ASSERT_TRUE(convert(answer("msft-2021-dividends.json"), "MSFT = Microsoft Corp.csv"));
    const std::vector<std::string> lines = saved("MSFT = Microsoft Corp.csv");
    ASSERT_EQ(lines.size(), 1u + 252u);
    EXPECT_EQ(lines[1], "1/28/2022,300.23,308.48,294.45,308.26,49743700");
    EXPECT_EQ(lines.back(), "2/1/2021,235.06,242.50,232.43,239.65,33314200");
    // New York's clocks went forward on 14 March and back on 7 November: the bars are
    // stamped an hour apart in UTC, the days follow one another all the same.
    EXPECT_EQ(lineAfter(lines, "3/15/2021"), "3/12/2021,234.01,235.82,233.23,235.75,22653700");
    EXPECT_EQ(lineAfter(lines, "11/8/2021"), "11/5/2021,338.51,338.79,334.42,336.06,22570100");

    // The adjusted close takes out the dividends paid after the day (0.56 from 17 February).
    context.saveAdjClose = true;
    ASSERT_TRUE(convert(answer("msft-2021-dividends.json"), "MSFT.csv"));
    const std::vector<std::string> adjusted = saved("MSFT.csv");
    ASSERT_EQ(adjusted.size(), 1u + 252u);
    EXPECT_EQ(adjusted[0], "Date,AdjClose,Volume");
    EXPECT_EQ(lineAfter(adjusted, "2/17/2021"), "2/16/2021,232.37,26728500");
    EXPECT_TRUE(hasLine(adjusted, "2/17/2021,233.38,21653500"));
    EXPECT_EQ(adjusted[1], "1/28/2022,296.39,49743700");
}

TEST_F(YahooChartConversion, ASplitYearComesSplitAdjustedThroughout)
{
    ASSERT_TRUE(convert(answer("nvda-2021-split.json"), "NVDA.csv"));
    const std::vector<std::string> lines = saved("NVDA.csv");
    ASSERT_EQ(lines.size(), 1u + 252u);
    // The 4:1 split of 20 July 2021 makes no jump: the service's prices are adjusted.
    EXPECT_EQ(lineAfter(lines, "7/20/2021"), "7/19/2021,17.92,19.04,17.87,18.78,749060000");
    EXPECT_TRUE(hasLine(lines, "7/20/2021,18.73,18.84,18.16,18.61,434687000"));
    EXPECT_EQ(lines.back(), "2/1/2021,13.05,13.27,12.90,13.24,217204000");
}

TEST_F(YahooChartConversion, TradingDaysAtTheExchangeNotInUtcNorAtTodaysOffset)
{
    // A currency in summer, recorded in winter (gmtoffset 0): London's midnight is 23:00
    // UTC the day before.
    ASSERT_TRUE(convert(answer("handmade-eurusd-summer.json"), "EURUSD=X.csv"));
    EXPECT_EQ(
        saved("EURUSD=X.csv"),
        (std::vector<std::string>{"Date,Open,High,Low,Close,Volume", "7/3/2020,1.1238,1.1302,1.1217,1.1241,0",
                                  "7/2/2020,1.1251,1.1297,1.1212,1.1249,0", "7/1/2020,1.1234,1.1286,1.1198,1.1235,0"}));

    // Sydney opens at 10:00: in its summer that is the day before in UTC. Easter Monday
    // comes without values and is left out.
    ASSERT_TRUE(convert(answer("handmade-axjo-summer-ends.json"), "^AXJO.csv"));
    EXPECT_EQ(saved("^AXJO.csv"), (std::vector<std::string>{"Date,Open,High,Low,Close,Volume",
                                                            "4/6/2021,6828.40,6888.20,6822.90,6883.60,587654300",
                                                            "4/1/2021,6790.70,6833.60,6769.10,6828.70,612345600"}));
}

TEST_F(YahooChartConversion, DaysWithoutValuesAreLeftOutAndADayTwiceKeepsItsLaterBar)
{
    // No priceHint: two decimals. 24 December has no volume, 25 December nothing; 28
    // December comes twice (the day still trading), the later bar counts.
    ASSERT_TRUE(convert(answer("handmade-ibm-gaps.json")));
    EXPECT_EQ(saved("IBM.csv"), (std::vector<std::string>{"Date,Open,High,Low,Close,Volume",
                                                          "12/28/2020,125.10,126.39,124.38,126.15,5219800",
                                                          "12/23/2020,123.70,124.62,123.08,124.40,3780400"}));
    // 23 December has no adjusted close: only "Save Adj Close" misses it.
    context.saveAdjClose = true;
    ASSERT_TRUE(convert(answer("handmade-ibm-gaps.json")));
    EXPECT_EQ(saved("IBM.csv"), (std::vector<std::string>{"Date,AdjClose,Volume", "12/28/2020,116.11,5219800"}));
}

TEST_F(YahooChartConversion, EveryOutputFormFromTheSameAnswer)
{
    // "Ascending Order": oldest day first, through the MetaStock rewrite's number forms.
    context.ascending = true;
    ASSERT_TRUE(convert(answer("msft-2021-dividends.json"), "MSFT.csv"));
    std::vector<std::string> lines = saved("MSFT.csv");
    ASSERT_EQ(lines.size(), 1u + 252u);
    EXPECT_EQ(lines[1], "2/1/2021,235.06,242.5,232.43,239.65,33314200");
    EXPECT_EQ(lines.back(), "1/28/2022,300.23,308.48,294.45,308.26,49743700");

    // "MStock Format": a MetaStock history file in the save folder, no CSV file.
    context.outputMode = OutputMode::MStockFormat;
    ASSERT_TRUE(convert(answer("msft-2021-dividends.json"), "MSFT.csv"));
    lines = saved("MSFT.asc");
    ASSERT_EQ(lines.size(), 1u + 252u);
    EXPECT_EQ(lines[0], "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>");
    EXPECT_EQ(lines[1], "MSFT,D,2/1/2021,235.06,242.5,232.43,239.65,33314200,0");
    EXPECT_EQ(lines.back(), "MSFT,D,1/28/2022,300.23,308.48,294.45,308.26,49743700,0");

    // "MStock Update": the last five days, beside the download, for the update file.
    context.outputMode = OutputMode::MStockUpdate;
    ASSERT_TRUE(convert(answer("msft-2021-dividends.json"), "MSFT.csv"));
    lines = linesOf(readFile(tempPath("MSFT.asc")));
    ASSERT_EQ(lines.size(), 1u + 5u);
    EXPECT_EQ(lines[1], "1/24/2022,292.2,297.11,276.05,296.37,85731500");
    EXPECT_EQ(lines[5], "1/28/2022,300.23,308.48,294.45,308.26,49743700");
    // Only the download and its .asc remain: the table in between is gone.
    EXPECT_EQ(filesIn(temp), (std::vector<std::string>{"MSFT.asc", "MSFT.csv"}));
}

TEST_F(YahooChartConversion, AnswersWithoutDaysOrNotAChartFailAndKeepAnEarlierResult)
{
    const std::string good = answer("aapl-2020-01-02.json");
    auto replaced = [&](const char* what, const char* with) {
        std::string body = good;
        const std::size_t at = body.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return at == std::string::npos ? body : body.replace(at, std::strlen(what), with);
    };
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"unknown symbol (404)", answer("wskt-jk-not-found.json")},
        {"empty range", answer("lucyw-empty-range.json")},
        {"no timestamps at all", replaced("\"timestamp\":[1577975400],", "")},
        {"empty timestamps", replaced("[1577975400]", "[]")},
        {"not JSON", "<html>Will be right back</html>"},
        {"empty body", ""},
        {"cut off", good.substr(0, good.size() / 2)},
        {"no result", "{\"chart\":{\"result\":[],\"error\":null}}"},
        {"a timestamp as text", replaced("[1577975400]", "[\"1577975400\"]")},
        {"a price as text", replaced("\"close\":[75.0875015258789]", "\"close\":[\"75.09\"]")},
        {"a series too short", replaced("\"volume\":[135480400]", "\"volume\":[]")},
        {"a series missing", replaced("\"volume\":[135480400],", "")},
        {"no exchange time zone", replaced("\"exchangeTimezoneName\":\"America/New_York\",", "")},
        {"a time zone nobody knows", replaced("America/New_York", "Mars/Olympus_Mons")},
        {"a year beyond the calendar", replaced("[1577975400]", "[99999999999999]")},
        {"a negative volume", replaced("[135480400]", "[-5]")},
    };
    writeFile(savePath("IBM.csv"), "yesterday\r\n");
    for (const Case& c : cases) {
        EXPECT_FALSE(convert(c.body)) << c.name;
        EXPECT_EQ(readFile(savePath("IBM.csv")), "yesterday\r\n") << c.name;
        EXPECT_EQ(filesIn(temp), std::vector<std::string>{"IBM.csv"}) << c.name;
        EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.csv"}) << c.name;
    }
    // No download at all: false, nothing made.
    EXPECT_FALSE(convertYahooChart(tempPath("missing.csv"), context));
    EXPECT_FALSE(fs::exists(savePath("missing.csv")));
}

TEST_F(YahooChartConversion, ANameGivenTwiceCountsWithItsLastValue)
{
    // As a parsed document has it: a later value of a name replaces the earlier one.
    const std::string good = answer("aapl-2020-01-02.json");
    auto inserted = [&](const char* before, const char* text) {
        std::string body = good;
        const std::size_t at = body.find(before);
        EXPECT_NE(at, std::string::npos) << before;
        return at == std::string::npos ? body : body.insert(at, text);
    };
    struct Case {
        const char* name;
        std::string body;
        bool converts;
    };
    const Case cases[] = {
        {"a bad series, then the good one", inserted("\"close\":[75", "\"close\":[\"x\"],"), true},
        {"the good series, then a bad one", inserted("\"high\":", "\"close\":null,"), false},
        {"a short series, then the whole one", inserted("\"timestamp\":", "\"timestamp\":[1,2],"), true},
        {"meta without a time zone after the good one", inserted("\"timestamp\":", "\"meta\":{},"), false},
        {"an unknown zone, then the exchange's",
         inserted("\"exchangeTimezoneName\"", "\"exchangeTimezoneName\":\"Mars/X\","), true},
        {"a chart without days after the good one", good.substr(0, good.size() - 1) + ",\"chart\":{}}", false},
        {"priceHint 4, then the answer's 2", inserted("\"priceHint\"", "\"priceHint\":4,"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert(c.body), c.converts) << c.name;
        if (c.converts) {
            EXPECT_EQ(saved("IBM.csv"), (std::vector<std::string>{"Date,Open,High,Low,Close,Volume",
                                                                  "1/2/2020,74.06,75.15,73.80,75.09,135480400"}))
                << c.name;
        }
        fs::remove(savePath("IBM.csv"));
        EXPECT_EQ(filesIn(temp), std::vector<std::string>{"IBM.csv"}) << c.name;
    }
}

namespace {

// A chart answer of count bars a minute apart from 3 January 2000, 09:30 in New York, as
// an intraday answer comes: every price 75.0875015258789, the volume the bar's number.
// before: text put in front of "timestamp" in the result.
std::string minuteBars(std::size_t count, const std::string& before = "")
{
    std::string body = "{\"chart\":{\"result\":[{\"meta\":{\"exchangeTimezoneName\":\"America/New_York\"},";
    body += before;
    body += "\"timestamp\":[";
    for (std::size_t i = 0; i < count; ++i) {
        body += i ? "," : "";
        body += std::to_string(946909800 + 60 * i);
    }
    body += "],\"indicators\":{\"quote\":[{";
    for (const char* price : {"open", "high", "low", "close"}) {
        body += '"';
        body += price;
        body += "\":[";
        for (std::size_t i = 0; i < count; ++i)
            body += i ? ",75.0875015258789" : "75.0875015258789";
        body += "],";
    }
    body += "\"volume\":[";
    for (std::size_t i = 0; i < count; ++i) {
        body += i ? "," : "";
        body += std::to_string(i);
    }
    body += "]}]}}],\"error\":null}}";
    return body;
}

} // namespace

TEST_F(YahooChartConversion, AnAnswerOfAnySizeIsReadInBoundedMemory)
{
    if (!canLimitMemoryGrowth())
        GTEST_SKIP() << "no memory limit for a process here";
    // Each answer is converted in a child process whose memory may grow by 32 MiB: far less
    // than holding a long answer would take (twenty times its size), or a single value of
    // 24 MiB, but plenty for reading it as it comes.
    struct Case {
        const char* name;
        std::string body;   // its "@", if any, stands for filler
        std::size_t filler; // bytes of fill
        char fill;
        int converted; // the child's exit code: 0 converted, 1 not
    };
    const Case cases[] = {
        // 17 MB: 200,000 bars, of 140 days; each day keeps its last bar.
        {"200,000 bars", minuteBars(200000), 0, ' ', 0},
        // Far beyond any real answer: refused, and in bounded memory too.
        {"a name of 24 MiB", minuteBars(10, "\"longName\":\"@\","), 24 << 20, 'x', 1},
        {"24 MiB of blanks", minuteBars(10, "\"x\":@1,"), 24 << 20, ' ', 1},
    };
    for (const Case& c : cases) {
        {
            std::ofstream file(tempPath("IBM.csv"), std::ios::binary);
            const std::size_t at = c.filler ? c.body.find('@') : c.body.size();
            file << c.body.substr(0, at);
            const std::string block(1 << 20, c.fill);
            for (std::size_t left = c.filler; left > 0; left -= std::min(left, block.size()))
                file.write(block.data(), std::streamsize(std::min(left, block.size())));
            if (at < c.body.size())
                file << c.body.substr(at + 1);
        }
        EXPECT_EXIT(
            {
                limitMemoryGrowth(32 << 20);
                std::exit(convertYahooChart(tempPath("IBM.csv"), context) ? 0 : 1);
            },
            ::testing::ExitedWithCode(c.converted), "")
            << c.name;
        // Only the download stays in the temporary folder: the series that outgrew memory
        // went to files beside it, and they are gone.
        EXPECT_EQ(filesIn(temp), std::vector<std::string>{"IBM.csv"}) << c.name;
    }
    const std::vector<std::string> lines = linesOf(readFile(savePath("IBM.csv")));
    ASSERT_EQ(lines.size(), 1u + 140u);
    EXPECT_EQ(lines[1], "5/21/2000,75.09,75.09,75.09,75.09,199999");
    EXPECT_EQ(lines.back(), "1/3/2000,75.09,75.09,75.09,75.09,869"); // 23:59 in New York
}
