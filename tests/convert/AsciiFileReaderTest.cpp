#include "ConvertFixture.h"

#include "AsciiFileReader.h"
#include "TextFiles.h"

using namespace pelmora;

namespace {

const std::string csvHeader = "Date,Open,High,Low,Close,Volume";
const std::string metaHeader = "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>";
const std::string d21 = "6/21/2013,194.68,195.50,192.50,195.46,8939800";
const std::string d20 = "6/20/2013,198.00,198.36,193.90,194.38,6523500";
const std::string d19 = "6/19/2013,200.71,201.72,200.00,200.41,3710600";

} // namespace

class AsciiRewrite : public ConvertTest {
protected:
    // Writes the file into the save-to folder and rewrites it in the given mode.
    std::string rewrite(const std::string& text, OutputMode mode, const std::string& name = "IBM.asc")
    {
        writeFile(savePath(name), text);
        context.outputMode = mode;
        convertAsciiFile(savePath(name), context);
        EXPECT_TRUE(filesIn(temp).empty()) << "a record file was left behind";
        return readFile(savePath(name));
    }
};

TEST_F(AsciiRewrite, MetaStockHistoryTakesTheDateFormFromTheRecordOrder)
{
    EXPECT_EQ(rewrite(crlf({csvHeader, d21, d20, d19}), OutputMode::MStockFormat),
              crlf({metaHeader, "IBM,D,6/19/2013,200.71,201.72,200,200.41,3710600,0",
                    "IBM,D,6/20/2013,198,198.36,193.9,194.38,6523500,0",
                    "IBM,D,6/21/2013,194.68,195.5,192.5,195.46,8939800,0"}));
    EXPECT_EQ(rewrite(crlf({csvHeader, d19, d20, d21}), OutputMode::MStockFormat),
              crlf({metaHeader, "IBM,D,06/19/13,200.71,201.72,200,200.41,3710600,0",
                    "IBM,D,06/20/13,198,198.36,193.9,194.38,6523500,0",
                    "IBM,D,06/21/13,194.68,195.5,192.5,195.46,8939800,0"}));
    EXPECT_EQ(rewrite(crlf({csvHeader, d21}), OutputMode::MStockFormat),
              crlf({metaHeader, "IBM,D,06/21/13,194.68,195.5,192.5,195.46,8939800,0"}));
    // The symbol keeps all but the last extension; three fields give zero prices.
    EXPECT_EQ(rewrite(crlf({"Date,AdjClose,Volume", "6/21/2013,190.80,123456789", "6/20/2013,0.50,1"}),
                      OutputMode::MStockFormat, "BRK.A.asc"),
              crlf({metaHeader, "BRK.A,D,6/20/2013,0,0,0,.5,1,0", "BRK.A,D,6/21/2013,0,0,0,190.8,123456789,0"}));
}

TEST_F(AsciiRewrite, CsvAndUpdateFilesAreReversedWithNumbersRewritten)
{
    EXPECT_EQ(rewrite(crlf({csvHeader, d21, d20, d19}), OutputMode::Csv, "IBM.csv"),
              crlf({csvHeader, "6/19/2013,200.71,201.72,200,200.41,3710600",
                    "6/20/2013,198,198.36,193.9,194.38,6523500", "6/21/2013,194.68,195.5,192.5,195.46,8939800"}));
    EXPECT_EQ(rewrite(crlf({"Date,AdjClose,Volume", "6/21/2013,92.50,100", "6/20/2013,1234.00,200"}), OutputMode::Csv,
                      "A.csv"),
              crlf({"Date,Close,Volume", "6/20/2013,1234,200", "6/21/2013,92.5,100"}));
    // Oldest first in the CSV mode: nothing to do.
    const std::string ascending = crlf({csvHeader, d19, d20});
    EXPECT_EQ(rewrite(ascending, OutputMode::Csv, "B.csv"), ascending);
    // The update file is reversed whatever its order.
    EXPECT_EQ(
        rewrite(crlf({csvHeader, d19, d20}), OutputMode::MStockUpdate),
        crlf({csvHeader, "6/20/2013,198,198.36,193.9,194.38,6523500", "6/19/2013,200.71,201.72,200,200.41,3710600"}));
}

TEST_F(AsciiRewrite, ValuesComeOutAsTheServiceSentThem)
{
    // An index, a penny stock, volumes beyond what a 32-bit float holds exactly: only
    // the order of the lines and the number forms change.
    const std::vector<std::string> newestFirst = {
        csvHeader,
        "6/21/2013,10398.10,10412.35,10350.00,10398.10,123456789",
        "6/20/2013,0.0125,0.0130,0.0120,0.0125,4294967296",
        "6/19/2013,1234.5678,99999.9999,0.0001,16777217.50,987654321012345",
        "6/18/2013,-3.25,12345678901.2345,0.00,7,16777217",
    };
    const std::vector<std::string> values = {
        "1234.5678,99999.9999,.0001,16777217.5,987654321012345",
        ".0125,.013,.012,.0125,4294967296",
        "10398.1,10412.35,10350,10398.1,123456789",
    };
    EXPECT_EQ(rewrite(crlf(newestFirst), OutputMode::Csv, "A.csv"),
              crlf({csvHeader, "6/18/2013,-3.25,12345678901.2345,0,7,16777217", "6/19/2013," + values[0],
                    "6/20/2013," + values[1], "6/21/2013," + values[2]}));
    EXPECT_EQ(rewrite(crlf(newestFirst), OutputMode::MStockFormat),
              crlf({metaHeader, "IBM,D,6/18/2013,-3.25,12345678901.2345,0,7,16777217,0",
                    "IBM,D,6/19/2013," + values[0] + ",0", "IBM,D,6/20/2013," + values[1] + ",0",
                    "IBM,D,6/21/2013," + values[2] + ",0"}));
    EXPECT_EQ(rewrite(crlf({"Date,AdjClose,Volume", "6/21/2013,10398.10,123456789", "6/20/2013,0.0125,4294967297"}),
                      OutputMode::Csv, "B.csv"),
              crlf({"Date,Close,Volume", "6/20/2013,.0125,4294967297", "6/21/2013,10398.1,123456789"}));
}

TEST_F(AsciiRewrite, NumberDatesFollowTheYearRules)
{
    const std::pair<const char*, const char*> cases[] = {
        {"080621", "06/21/08"}, {"090621", "06/21/09"},   {"130621", "06/21/13"},
        {"990621", "06/21/99"}, {"20130621", "06/21/13"},
    };
    for (const auto& [number, date] : cases) {
        const std::string out =
            rewrite(crlf({csvHeader, std::string(number) + ",1,2,3,4,5"}), OutputMode::MStockFormat);
        EXPECT_EQ(out, crlf({metaHeader, std::string("IBM,D,") + date + ",1,2,3,4,5,0"})) << number;
    }
    // The year parts 08 and 13 fall in different centuries: 2008 is later than 1913.
    EXPECT_EQ(rewrite(crlf({csvHeader, "080621,1,2,3,4,5", "130621,1,2,3,4,5"}), OutputMode::MStockFormat),
              crlf({metaHeader, "IBM,D,6/21/1913,1,2,3,4,5,0", "IBM,D,6/21/2008,1,2,3,4,5,0"}));
}

TEST_F(AsciiRewrite, DayFirstDatesWithDots)
{
    context.regional = germanSettings();
    EXPECT_EQ(rewrite(crlf({csvHeader, "21.06.2013,1.5,2,3,4,1000", "20.06.2013,1,2,3,4,5"}), OutputMode::Csv, "A.csv"),
              crlf({csvHeader, "20.06.2013,1,2,3,4,5", "21.06.2013,1.5,2,3,4,1000"}));
    // In the three-field form the volume is read with the user's own separator, so a
    // volume with a "." does not read under German settings.
    EXPECT_EQ(
        rewrite(crlf({"Date,AdjClose,Volume", "21.06.2013,1.5,1000", "20.06.2013,1,5"}), OutputMode::Csv, "B.csv"),
        crlf({"Date,Close,Volume", "20.06.2013,1,5", "21.06.2013,1.5,1000"}));
    const std::string pointVolume = crlf({"Date,AdjClose,Volume", "21.06.2013,1.5,1000.5", "20.06.2013,1,5"});
    EXPECT_EQ(rewrite(pointVolume, OutputMode::Csv, "C.csv"), pointVolume);
}

TEST_F(AsciiRewrite, FilesThatCannotBeRewrittenStayAsTheyWere)
{
    const std::vector<std::string> unchanged[] = {
        {csvHeader, d21, csvHeader, d20},                            // header repeated in the data
        {csvHeader, d21, "6/20/2013,198.00,,193.90,194.38,6523500"}, // empty field
        {csvHeader, d21, "2/30/2013,1,2,3,4,5"},                     // no such day
        {csvHeader, d21, "6/20/2013,1,2,3,4,nan"},                   // not a number
        {csvHeader, d21, "6/20/2013,1,2,3,4,1e39"},                  // too large to keep
        {csvHeader},                                                 // header only
        {"Date,Open,Close,Volume", "6/21/2013,1,2,3"},               // four fields: no form for it
        {"just text", "more text"},
    };
    for (const auto& lines : unchanged)
        for (OutputMode mode : {OutputMode::Csv, OutputMode::MStockFormat, OutputMode::MStockUpdate})
            EXPECT_EQ(rewrite(crlf(lines), mode), crlf(lines)) << lines.back() << " mode " << int(mode);

    // Dates separated by none of "/", "-", ".": no data line is found.
    context.regional.shortDatePattern = "yyyy MM dd";
    context.regional.dateSeparator = ' ';
    const std::string spaced = crlf({csvHeader, "2013 06 21,1,2,3,4,5", "2013 06 20,1,2,3,4,5"});
    EXPECT_EQ(rewrite(spaced, OutputMode::MStockFormat), spaced);
}

TEST_F(AsciiRewrite, RecordFileIsNamedFromTheRunSerialInTheTemporaryFolder)
{
    // The record file of serial 1A2F takes the place of a stale file of that name and
    // is gone afterwards; the file of another serial is not touched.
    writeFile(savePath("IBM.asc"), crlf({csvHeader, d21}));
    writeFile(tempPath("~TEM1A2F.~TP"), "stale");
    writeFile(tempPath("~TEM1A2E.~TP"), "another reader's");
    runSerial = 0x1A2E;
    AsciiFileReader reader(context.regional, context.tempDir, &runSerial);
    reader.m_fileName = savePath("IBM.asc");
    reader.m_mode = OutputMode::MStockFormat;
    EXPECT_TRUE(reader.execute());
    EXPECT_EQ(runSerial, 0x1A2F);
    EXPECT_EQ(filesIn(temp), std::vector<std::string>{"~TEM1A2E.~TP"});
    EXPECT_EQ(readFile(savePath("IBM.asc")), crlf({metaHeader, "IBM,D,06/21/13,194.68,195.5,192.5,195.46,8939800,0"}));

    // At least four hexadecimal digits.
    writeFile(savePath("IBM.asc"), crlf({csvHeader, d21}));
    writeFile(tempPath("~TEM0006.~TP"), "stale");
    runSerial = 5;
    EXPECT_TRUE(reader.execute());
    EXPECT_EQ(filesIn(temp), std::vector<std::string>{"~TEM1A2E.~TP"});

    // A file that cannot be opened is an error for the caller.
    reader.m_fileName = savePath("missing.asc");
    EXPECT_THROW(reader.execute(), IoError);
    EXPECT_EQ(filesIn(temp), std::vector<std::string>{"~TEM1A2E.~TP"});
}
