// "Adjust All Prices" on real answers of the services; the expected values are worked out
// by hand from each answer's open, high, low, close and adjusted close.
#include "ConvertFixture.h"

#include "AdjustedPrices.h"
#include "EodhdConversion.h"
#include "TextFiles.h"
#include "YahooChartConversion.h"
#include "YahooConversion.h"

using namespace pelmora;

class AdjustedPrices : public ConvertTest {
protected:
    AdjustedPrices() { context.adjustAll = true; }

    // The fixture as a download, converted; the saved file's bytes.
    std::string convert(bool (*conversion)(const std::string&, const ConversionContext&), const std::string& file,
                        const std::string& name)
    {
        writeFile(tempPath(name), readFile(fixture(file)));
        EXPECT_TRUE(conversion(tempPath(name), context)) << file;
        const std::string saved = context.outputMode == OutputMode::MStockFormat
                                      ? savePath(name.substr(0, name.rfind('.')) + ".asc")
                                      : savePath(name);
        return readFile(saved);
    }
};

TEST_F(AdjustedPrices, EveryPriceScaledByTheDaysAdjustedCloseOverItsClose)
{
    // Yahoo's table, ORCL in 2000 (two splits): 30.87 x 28.41 / 29.06 = 30.179... The
    // volume stays as sent.
    std::string saved = convert(convertYahoo, "orcl-2000-yahoofinance.csv", "ORCL.csv");
    EXPECT_EQ(saved.rfind("Date,Open,High,Low,Close,Volume\r\n", 0), 0u);
    EXPECT_NE(saved.find("\r\n12/29/2000,30.18,30.61,28.05,28.41,31655500\r\n"), std::string::npos)
        << saved.substr(0, 200);

    // Yahoo Chart, MSFT in 2021 (dividends), single-precision prices, two decimals.
    saved = convert(convertYahooChart, "yahoo-chart/msft-2021-dividends.json", "MSFT.csv");
    EXPECT_NE(saved.find("\r\n2/1/2021,224.13,231.22,221.62,228.50,33314200\r\n"), std::string::npos)
        << saved.substr(0, 200);

    // EODHD's CSV, AAPL: the adjusted close has four decimals, so have the others.
    saved = convert(convertEodhd, "eodhd/aapl_us_2018-01-01_2019-10-02.csv", "AAPL.US.csv");
    EXPECT_NE(saved.find("\r\n1/2/2018,165.6573,167.7406,164.7811,167.7017,25555934\r\n"), std::string::npos)
        << saved.substr(0, 200);
}

TEST_F(AdjustedPrices, MetaStockFilesGetTheAdjustedBars)
{
    context.outputMode = OutputMode::MStockFormat;
    const std::string saved = convert(convertYahoo, "orcl-2000-yahoofinance.csv", "ORCL.csv");
    EXPECT_NE(saved.find("\r\nORCL,D,12/29/2000,30.18,30.61,28.05,28.41,31655500,0\r\n"), std::string::npos)
        << saved.substr(saved.size() - 200);
}

TEST_F(AdjustedPrices, ADayThatCannotBeAdjustedIsLeftOutAndCounted)
{
    int leftOut = 0;
    context.daysLeftOut = &leftOut;
    writeFile(tempPath("X.csv"), crlf({"Date,Open,High,Low,Close,Volume,Adj Close", "2013-06-21,10,11,9,10,100,5",
                                       "2013-06-20,10,11,9,0,100,5", "2013-06-19,10,11,9,10,100,null"}));
    ASSERT_TRUE(convertYahoo(tempPath("X.csv"), context));
    EXPECT_EQ(readFile(savePath("X.csv")),
              crlf({"Date,Open,High,Low,Close,Volume", "6/21/2013,5.00,5.50,4.50,5.00,100"}));
    EXPECT_EQ(leftOut, 2);

    std::string out;
    EXPECT_FALSE(appendAdjustedPrices(out, "1", "1", "1", "-2", "1"));
    EXPECT_TRUE(out.empty());
    // Up to four decimals, as the MetaStock rewrite keeps them.
    EXPECT_TRUE(appendAdjustedPrices(out, "3", "3", "3", "3", "1.123456"));
    EXPECT_EQ(out, ",1.1235,1.1235,1.1235,1.1235");
}
