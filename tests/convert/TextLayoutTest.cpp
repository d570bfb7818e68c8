// The layouts of the per-ticker text output, each against its program's published
// description of what it imports.
#include "ConvertFixture.h"

#include "TextLayout.h"

#include <regex>

using namespace pelmora;

namespace {

// A converted table as the conversions leave it in the temporary folder: United States
// dates, newest day first, a day sent twice (the later line counts).
const std::string Table =
    crlf({"Date,Open,High,Low,Close,Volume", "10/26/2006,1377.50,1377.50,1377.25,1377.25,82",
          "10/24/2006,1377.25,1377.25,1377.25,1377.25,27", "10/23/2006,1377.25,1377.25,1377.25,1377.25,86",
          "10/24/2006,1377.25,1377.75,1377.25,1377.50,30"});

} // namespace

class TextLayoutTest : public ConvertTest {
protected:
    // Writes the table for the download IBM.csv in the layout; the file written.
    std::string write(const TextLayout& layout, const std::string& download = "IBM.csv")
    {
        const std::string table = tempPath("IBM.asc");
        writeFile(table, Table);
        std::string failure;
        EXPECT_TRUE(writeLayoutFile(tempPath(download), table, layout, context, failure)) << failure;
        EXPECT_FALSE(std::filesystem::exists(table)); // the table is gone either way
        return readFile(layoutFilePath(tempPath(download), save.string(), layout));
    }
};

// NinjaTrader's daily bars: "<instrument>.txt", one bar a line, fields separated by ";",
// yyyyMMdd;open price;high price;low price;close price;volume, no header.
TEST_F(TextLayoutTest, NinjaTraderDailyBars)
{
    const std::string text = write(*namedLayout("ninjatrader"), "IBM = International Business Machines Corp.csv");
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.txt"});
    EXPECT_EQ(text, crlf({"20061023;1377.25;1377.25;1377.25;1377.25;86", "20061024;1377.25;1377.75;1377.25;1377.50;30",
                          "20061026;1377.50;1377.50;1377.25;1377.25;82"}));
    // Every line is a bar of the published form.
    const std::regex bar(R"(\d{8};[0-9.]+;[0-9.]+;[0-9.]+;[0-9.]+;\d+\r)");
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_TRUE(std::regex_match(text.substr(at, end - at), bar)) << text.substr(at, end - at);
}

// MetaTrader 5's bar import takes the form its bar export writes: tab-separated under a
// bracketed header, <DATE> as yyyy.MM.dd and <TIME> as HH:mm:ss, then the prices, the
// tick volume, the volume and the spread.
TEST_F(TextLayoutTest, MetaTrader5Bars)
{
    const std::string text = write(*namedLayout("MetaTrader5"));
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.csv"});
    EXPECT_EQ(text, crlf({"<DATE>\t<TIME>\t<OPEN>\t<HIGH>\t<LOW>\t<CLOSE>\t<TICKVOL>\t<VOL>\t<SPREAD>",
                          "2006.10.23\t00:00:00\t1377.25\t1377.25\t1377.25\t1377.25\t86\t86\t0",
                          "2006.10.24\t00:00:00\t1377.25\t1377.75\t1377.25\t1377.50\t30\t30\t0",
                          "2006.10.26\t00:00:00\t1377.50\t1377.50\t1377.25\t1377.25\t82\t82\t0"}));
}

// AmiBroker's ASCII importer reads a file by a format definition file: $FORMAT names
// the columns in order (Date_YMD: year, month, day, separated by "-"), $SEPARATOR the
// separator, $SKIPLINES the header lines, $AUTOADD adds tickers new to the database.
TEST_F(TextLayoutTest, AmiBrokerCsvWithItsFormatFile)
{
    const std::string text = write(*namedLayout("amibroker"));
    EXPECT_EQ(filesIn(save), (std::vector<std::string>{"IBM.csv", "pelmora.format"}));
    EXPECT_EQ(text, crlf({"Ticker,Date,Open,High,Low,Close,Volume", "IBM,2006-10-23,1377.25,1377.25,1377.25,1377.25,86",
                          "IBM,2006-10-24,1377.25,1377.75,1377.25,1377.50,30",
                          "IBM,2006-10-26,1377.50,1377.50,1377.25,1377.25,82"}));
    const std::string format = readFile(savePath("pelmora.format"));
    EXPECT_EQ(format, crlf({"$FORMAT Ticker,Date_YMD,Open,High,Low,Close,Volume", "$SEPARATOR ,", "$SKIPLINES 1",
                            "$AUTOADD 1"}));
    // Every column of the file is named by $FORMAT, in its order, one header line skipped.
    EXPECT_EQ(std::count(text.begin(), text.begin() + long(text.find('\r')), ','), 6);
}

TEST_F(TextLayoutTest, AUserLayoutOfItsOwnSeparatorDateFormFieldsAndHeader)
{
    struct Case {
        char separator;
        const char* dateForm;
        const char* fields;
        bool header;
        const char* fileName;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {';',
         "dd.MM.yyyy",
         "Date,Close,Volume",
         false,
         "IBM.txt",
         {"23.10.2006;1377.25;86", "24.10.2006;1377.50;30", "26.10.2006;1377.25;82"}},
        {',',
         "M/d/yy",
         "ticker, date, open, high, low, close, volume",
         true,
         "IBM.csv",
         {"Ticker,Date,Open,High,Low,Close,Volume", "IBM,10/23/06,1377.25,1377.25,1377.25,1377.25,86",
          "IBM,10/24/06,1377.25,1377.75,1377.25,1377.50,30", "IBM,10/26/06,1377.50,1377.50,1377.25,1377.25,82"}},
        {'\t',
         "yyyyMMdd",
         "Volume,Date",
         true,
         "IBM.txt",
         {"Volume\tDate", "86\t20061023", "30\t20061024", "82\t20061026"}},
    };
    for (const Case& c : cases) {
        std::string problem;
        const auto layout = customLayout(c.separator, c.dateForm, c.fields, c.header, problem);
        ASSERT_TRUE(layout) << problem;
        EXPECT_EQ(write(*layout), crlf(c.lines)) << c.fields;
        EXPECT_TRUE(std::filesystem::exists(savePath(c.fileName))) << c.fileName;
        std::filesystem::remove(savePath(c.fileName));
    }
}

TEST_F(TextLayoutTest, AUserLayoutThatCannotBeReadBackIsRefused)
{
    struct Case {
        char separator;
        const char* dateForm;
        const char* fields;
        const char* problem;
    };
    const Case cases[] = {
        {'.', "yyyyMMdd", "Date,Close", "the separator cannot be a letter"},
        {'1', "yyyyMMdd", "Date,Close", "the separator cannot be a letter"},
        {'\n', "yyyyMMdd", "Date,Close", "a visible character or a tab"},
        {',', "MM/dd", "Date,Close", "the date form needs a year"},
        {'/', "MM/dd/yyyy", "Date,Close", "the date form cannot hold the separator"},
        {',', "yyyyMMdd", "Date,Price", "\"Price\" is no field"},
        {',', "yyyyMMdd", "Date,Close,Close", "the field Close is named twice"},
        {',', "yyyyMMdd", "Open,Close", "the fields need the Date"},
        {',', "yyyyMMdd", "", "\"\" is no field"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(customLayout(c.separator, c.dateForm, c.fields, true, problem)) << c.fields;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    EXPECT_FALSE(namedLayout("excel"));
    EXPECT_FALSE(namedLayout("custom"));
    EXPECT_TRUE(namedLayout("CSV")->isStandard());
}

TEST_F(TextLayoutTest, ATableThatCannotBeReadLeavesYesterdaysFile)
{
    writeFile(savePath("IBM.txt"), "yesterday's");
    const std::string table = tempPath("IBM.asc");
    writeFile(table, crlf({"Date,Open,High,Low,Close,Volume", "10/23/2006,1,2,3"}));
    std::string failure;
    EXPECT_FALSE(writeLayoutFile(tempPath("IBM.csv"), table, *namedLayout("ninjatrader"), context, failure));
    EXPECT_NE(failure.find("cannot be read"), std::string::npos) << failure;
    EXPECT_EQ(readFile(savePath("IBM.txt")), "yesterday's");
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.txt"});
}
