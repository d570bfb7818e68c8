// Answers the fuzz targets found to break a rule, kept as they were found
// (tests/data/fuzz), each with what it must give now.
#include "ConvertFixture.h"

#include "OtcConversion.h"
#include "YahooConversion.h"

using namespace pelmora;

namespace {
const std::string metaHeader = "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>";
} // namespace

class FuzzFindings : public ConvertTest {
protected:
    std::string metaStockOf(const std::string& fixtureName,
                            bool (*convert)(const std::string&, const ConversionContext&))
    {
        writeFile(tempPath("IBM.csv"), readFile(fixture("fuzz/" + fixtureName)));
        context.outputMode = OutputMode::MStockFormat;
        EXPECT_TRUE(convert(tempPath("IBM.csv"), context));
        return readFile(savePath("IBM.asc"));
    }
};

TEST_F(FuzzFindings, YearsBeforeAThousandKeepFourDigitsInTheMetaStockFile)
{
    // A year of two or three digits in the long date form read back as this century's.
    EXPECT_EQ(metaStockOf("otc-year-21.xls", convertOtc),
              crlf({metaHeader, "IBM,D,6/1/0021,60,.1,0,0,0,0", "IBM,D,6/2/2013,0,0,0,0,0,0"}));
    // Found with dates written year first by the user's settings.
    context.regional.shortDatePattern = "yyyy-MM-dd";
    context.regional.dateSeparator = '-';
    EXPECT_EQ(metaStockOf("yahoo-year-20.csv", convertYahoo),
              crlf({metaHeader, "IBM,D,3/15/0020,9441.66,944166,8227.63,8605.8,8605,0",
                    "IBM,D,6/20/2011,9383.24,9421.8,9346.76,9354.32,121800,0"}));
}

TEST_F(FuzzFindings, AnOtcValueOfThousandsSeparatorsAloneFailsTheConversion)
{
    // Without its separators the high would be an empty field, and every later column
    // would move one place to the left for the programs that read the file.
    writeFile(tempPath("MHGU.csv"), readFile(fixture("fuzz/otc-value-of-commas.xls")));
    writeFile(savePath("MHGU.csv"), "yesterday");
    for (const OutputMode mode : {OutputMode::Csv, OutputMode::MStockFormat, OutputMode::MStockUpdate}) {
        context.outputMode = mode;
        EXPECT_FALSE(convertOtc(tempPath("MHGU.csv"), context)) << int(mode);
    }
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"MHGU.csv"});
    EXPECT_EQ(readFile(savePath("MHGU.csv")), "yesterday");
    EXPECT_EQ(filesIn(temp), std::vector<std::string>{"MHGU.csv"});
}
