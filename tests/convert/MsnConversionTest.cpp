/*
 * Checks how convertMsn turns a downloaded price table into quote records, from the rules for a
 * single line up to the three output modes. The shared helper puts raw bytes into the temporary
 * folder and converts them with the fixture's context; the tests then compare the bytes of the
 * result in the save folder, or in the temporary folder for the daily update. Settings put into
 * context last for the rest of a test, so the order of its calls matters. Several tests also list
 * the folders, because a failed conversion must leave no result.
 */
#include "ConvertFixture.h"

#include "MsnConversion.h"

using namespace pelmora;

namespace {

const std::string note = "\"Microsoft Corporation (MSFT)\"";
const std::string msnHeader = "DATE,OPEN,HIGH,LOW,CLOSE,VOLUME";
const std::string csvHeader = "Date,Open,High,Low,Close,Volume";
const std::string msft21 = "6/21/2013,35.1,35.8,34.9,35.5,1200";
const std::string msft20 = "6/20/2013,34.0,35.2,33.9,35.0,900";

} // namespace

class MsnConversion : public ConvertTest {
protected:
    // The save folder is not cleared here, so the result of an earlier call in the same test is
    // still there when this one fails.
    bool convert(const std::string& raw, const std::string& name = "msft.csv")
    {
        writeFile(tempPath(name), raw);
        return convertMsn(tempPath(name), context);
    }
};

TEST_F(MsnConversion, NotesBeforeTheHeaderAreSkippedAndValuesCopied)
{
    ASSERT_TRUE(convert(crlf({note, "", msnHeader, msft21, msft20}), "msft = Microsoft Corp.csv"));
    EXPECT_EQ(readFile(savePath("msft = Microsoft Corp.csv")),
              crlf({csvHeader, "6/21/2013,35.1,35.8,34.9,35.5,1200", "6/20/2013,34.0,35.2,33.9,35.0,900"}));

    // "Save Adj Close" means nothing here; LF alone and German dates work as well.
    context.saveAdjClose = true;
    context.regional = germanSettings();
    ASSERT_TRUE(convert(msnHeader + "\n" + msft21 + "\n"));
    EXPECT_EQ(readFile(savePath("msft.csv")), crlf({csvHeader, "21.06.2013,35.1,35.8,34.9,35.5,1200"}));
}

TEST_F(MsnConversion, ARecordedAnswerWithAZeroOpenAndAnExponentLine)
{
    ASSERT_TRUE(convert(readFile(fixture("msft-4days-msn.csv"))));
    // The 6/18 prices are padded to two decimals (130.50, 120.00), the form given to lines whose
    // open has an exponent; the other records keep the digits they came with.
    EXPECT_EQ(readFile(savePath("msft.csv")),
              crlf({csvHeader, "6/21/2013,35.1,35.8,34.9,35.5,1200", "6/20/2013,34.0,35.2,33.9,35.0,900",
                    "6/18/2013,123.45,130.50,120.00,125.00,800"}));
}

TEST_F(MsnConversion, LineRules)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;   // after the header
        std::vector<std::string> records; // empty: the conversion fails
    };
    // A line is skipped, or it fails the whole conversion. Two fields ("a,b") are skipped, while a
    // dated line without its volume fails, and so does an impossible date after a good line. The
    // zero test compares text and runs first, so "0,x" leaves the day out before the missing
    // fields matter. A lower-case exponent in the open switches all four prices to two decimals:
    // 9.999999e+03 is 9999.999 and becomes 10000.00. With a plain open of 35, a high of 1.2345e+02
    // stays text. A run that yields no record fails too.
    const Case cases[] = {
        {"a zero open, high or low leaves the day out",
         {"6/21/2013,0,35.8,34.9,35.5,1200", msft20, "6/19/2013,34.5,0,34.1,34.6,700", "6/18/2013,34.5,35,0,34.6,700"},
         {"6/20/2013,34.0,35.2,33.9,35.0,900"}},
        {"only the text 0 is zero; close and volume are not tested",
         {"6/21/2013,0.00,0.0,00,0,0"},
         {"6/21/2013,0.00,0.0,00,0,0"}},
        {"a zero open ends the test before a missing field",
         {"6/21/2013,0,x", msft20},
         {"6/20/2013,34.0,35.2,33.9,35.0,900"}},
        {"exponent form: four prices with two decimals, the volume as it is",
         {"6/21/2013,1.2345e+02,130.5,1.2e+02,125,1.5e+03"},
         {"6/21/2013,123.45,130.50,120.00,125.00,1.5e+03"}},
        {"exponent form rounds",
         {"6/21/2013,1.00125e+04,9.999999e+03,-2.5e+00,0.005,7"},
         {"6/21/2013,10012.50,10000.00,-2.50,0.01,7"}},
        {"an upper-case E is copied as text",
         {"6/21/2013,1.2345E+02,130.5,1.2e+02,125,100"},
         {"6/21/2013,1.2345E+02,130.5,1.2e+02,125,100"}},
        {"only the open decides", {"6/21/2013,35,1.2345e+02,30,31,100"}, {"6/21/2013,35,1.2345e+02,30,31,100"}},
        {"further fields are ignored", {msft21 + ",x,y"}, {"6/21/2013,35.1,35.8,34.9,35.5,1200"}},
        {"extra date parts are ignored", {"6/21/2013/7,1,2,3,4,5"}, {"6/21/2013,1,2,3,4,5"}},
        {"blank and short lines are skipped", {"", msft21, "a,b", "trailer"}, {"6/21/2013,35.1,35.8,34.9,35.5,1200"}},
        {"no line repeating the first date is dropped",
         {msft21, msft21},
         {"6/21/2013,35.1,35.8,34.9,35.5,1200", "6/21/2013,35.1,35.8,34.9,35.5,1200"}},
        {"day first", {"13/01/2013,1,2,3,4,5"}, {}},
        {"no such day", {msft21, "2/29/2013,1,2,3,4,5"}, {}},
        {"a date of two parts", {"6/21,1,2,3,4,5"}, {}},
        {"a year-month-day date", {"2013-06-21,1,2,3,4,5"}, {}},
        {"no volume", {"6/21/2013,1,2,3,4"}, {}},
        {"exponent form with a price that is no number", {"6/21/2013,1.2e+02,n/a,1,2,3"}, {}},
        {"exponent form with a missing close", {"6/21/2013,1.2e+02,1,2"}, {}},
        {"exponent form that does not end as a number", {"6/21/2013,1.2e+02x,1,2,3,4"}, {}},
        {"header only", {}, {}},
        {"only days without an open", {"6/21/2013,0,1,2,3,4"}, {}},
    };
    for (const Case& c : cases) {
        // The note stands above the header in every case, so each one also passes through the
        // search for the header.
        std::vector<std::string> input{note, msnHeader};
        input.insert(input.end(), c.lines.begin(), c.lines.end());
        const bool converted = convert(crlf(input));
        if (c.records.empty()) {
            EXPECT_FALSE(converted) << c.name;
            // The entire folder has to be empty, not just free of msft.csv, so a partial result
            // under another name would show up as well.
            EXPECT_TRUE(filesIn(save).empty()) << c.name;
            continue;
        }
        ASSERT_TRUE(converted) << c.name;
        std::vector<std::string> expected{csvHeader};
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        EXPECT_EQ(readFile(savePath("msft.csv")), crlf(expected)) << c.name;
        // Without this the next failing case would find the old result and its check for an empty
        // folder would fail.
        std::filesystem::remove(savePath("msft.csv"));
    }
}

TEST_F(MsnConversion, TheHeaderIsUpperCaseDateWithItsComma)
{
    // The first and third differ in case; the second has DATE in capitals but no comma right after
    // it.
    for (const char* header : {"Date,Open,High,Low,Close,Volume", "DATE OPEN HIGH", "date,open"}) {
        EXPECT_FALSE(convert(crlf({header, msft21}))) << header;
        EXPECT_TRUE(filesIn(save).empty()) << header;
    }
    // Anywhere in a line; what stands before it is no data.
    ASSERT_TRUE(convert(crlf({msft20, "\"Chart\",DATE,OPEN", msft21})));
    // The 6/20 line is well formed but stands above the header, so it must not appear. The header
    // names only two columns, yet all six fields of the line below it are read by position.
    EXPECT_EQ(readFile(savePath("msft.csv")), crlf({csvHeader, "6/21/2013,35.1,35.8,34.9,35.5,1200"}));
    EXPECT_FALSE(convertMsn(tempPath("missing.csv"), context));
}

TEST_F(MsnConversion, ADayLeftOutStillDecidesTheOrder)
{
    context.ascending = true;
    // Newest first: rewritten oldest first, the numbers tidied.
    ASSERT_TRUE(convert(crlf({msnHeader, msft21, msft20})));
    // The rewrite formats the numbers anew, so 34.0 becomes 34 and 35.0 becomes 35. The checks
    // below use this as a sign of whether a rewrite took place.
    EXPECT_EQ(readFile(savePath("msft.csv")),
              crlf({csvHeader, "6/20/2013,34,35.2,33.9,35,900", "6/21/2013,35.1,35.8,34.9,35.5,1200"}));

    // A later day without an open at the end makes the file count as oldest first.
    ASSERT_TRUE(convert(crlf({msnHeader, msft21, msft20, "6/22/2013,0,1,1,1,10"})));
    // The first date is 6/21 and the last one read is 6/22, so the file passes for ascending and
    // is copied as it stands: 6/21 stays above 6/20 and 34.0 keeps its zero.
    EXPECT_EQ(readFile(savePath("msft.csv")),
              crlf({csvHeader, "6/21/2013,35.1,35.8,34.9,35.5,1200", "6/20/2013,34.0,35.2,33.9,35.0,900"}));

    // A newer day without an open before a single record makes it count as newest first.
    ASSERT_TRUE(convert(crlf({msnHeader, "6/21/2013,0,1,1,1,10", msft20})));
    // Only one record is left to sort, but 34 instead of 34.0 shows that the rewrite ran, because
    // the dates went from 6/21 down to 6/20.
    EXPECT_EQ(readFile(savePath("msft.csv")), crlf({csvHeader, "6/20/2013,34,35.2,33.9,35,900"}));
    // With a single date there is no descending order to turn round, so the text is copied and
    // 34.0 stays.
    ASSERT_TRUE(convert(crlf({msnHeader, msft20})));
    EXPECT_EQ(readFile(savePath("msft.csv")), crlf({csvHeader, "6/20/2013,34.0,35.2,33.9,35.0,900"}));
    EXPECT_EQ(filesIn(temp), std::vector<std::string>{"msft.csv"}); // no record file left
}

TEST_F(MsnConversion, WithACommaForDecimalsAnExponentLineFailsAndNothingElseChanges)
{
    context.regional = germanSettings();
    ASSERT_TRUE(convert(crlf({note, msnHeader, msft21, msft20})));
    const std::string good = readFile(savePath("msft.csv"));
    EXPECT_EQ(good, crlf({csvHeader, "21.06.2013,35.1,35.8,34.9,35.5,1200", "20.06.2013,34.0,35.2,33.9,35.0,900"}));

    // The failure comes on the last line, after a good record has been read, so the result in the
    // save folder must not be replaced before the whole input has been accepted.
    EXPECT_FALSE(convert(crlf({note, msnHeader, msft21, "6/20/2013,1.2345e+02,130.5,1.2e+02,125,800"})));
    EXPECT_EQ(readFile(savePath("msft.csv")), good); // the earlier result stays

    // A price without a decimal point is read; it is written with "." like every other
    // price, never with a "," that would split it in two fields.
    ASSERT_TRUE(convert(crlf({msnHeader, "6/21/2013,1e+02,101,99,1e+02,800"})));
    EXPECT_EQ(readFile(savePath("msft.csv")), crlf({csvHeader, "21.06.2013,100.00,101.00,99.00,100.00,800"}));

    // The MetaStock modes read the German dates back.
    context.outputMode = OutputMode::MStockFormat;
    ASSERT_TRUE(convert(crlf({msnHeader, msft21, msft20})));
    // The context still holds the German settings, yet this form has month-first dates and decimal
    // points, and runs oldest first although ascending is not set.
    EXPECT_EQ(readFile(savePath("msft.asc")),
              crlf({"<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>",
                    "msft,D,6/20/2013,34,35.2,33.9,35,900,0", "msft,D,6/21/2013,35.1,35.8,34.9,35.5,1200,0"}));
}

TEST_F(MsnConversion, UpdateModeCountsFiveWrittenRecords)
{
    context.outputMode = OutputMode::MStockUpdate;
    std::vector<std::string> lines{note, msnHeader};
    for (int day = 28; day >= 10; --day) {
        // The open repeats the day number, which makes each record easy to recognise. A zero open
        // leaves out the 27th and the 25th.
        const std::string open = day == 27 || day == 25 ? "0" : std::to_string(day);
        lines.push_back("6/" + std::to_string(day) + "/2013," + open + ",2,3,4,500");
    }
    // This date does not exist and would fail the conversion if it were reached, so success proves
    // that reading stops once five records are written.
    lines.push_back("2/30/2013,never read,1,2,3,4");
    ASSERT_TRUE(convert(crlf(lines)));
    // The records written are the 28th, 26th, 24th, 23rd and 22nd. If the two days left out
    // counted towards the five, the list would end at the 24th.
    EXPECT_EQ(readFile(tempPath("msft.asc")),
              crlf({csvHeader, "6/22/2013,22,2,3,4,500", "6/23/2013,23,2,3,4,500", "6/24/2013,24,2,3,4,500",
                    "6/26/2013,26,2,3,4,500", "6/28/2013,28,2,3,4,500"}));
    EXPECT_TRUE(filesIn(save).empty());
}

TEST_F(MsnConversion, HistoryModeWritesTheMetaStockFile)
{
    context.outputMode = OutputMode::MStockFormat;
    ASSERT_TRUE(convert(readFile(fixture("msft-4days-msn.csv")), "$US-INDU.csv"));
    // The ticker is the file name without its extension, with "$" and "-" kept. Numbers are tidied
    // here as well, so 130.50 is written as 130.5 and 120.00 as 120.
    EXPECT_EQ(readFile(savePath("$US-INDU.asc")),
              crlf({"<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>",
                    "$US-INDU,D,6/18/2013,123.45,130.5,120,125,800,0", "$US-INDU,D,6/20/2013,34,35.2,33.9,35,900,0",
                    "$US-INDU,D,6/21/2013,35.1,35.8,34.9,35.5,1200,0"}));
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"$US-INDU.asc"});
}

TEST_F(MsnConversion, CtrlZEndsTheInput)
{
    // The 6/20 line after the control character is a valid record, so its absence from the result
    // shows that reading stopped there.
    ASSERT_TRUE(convert(crlf({msnHeader, msft21}) + "\x1a" + crlf({msft20})));
    EXPECT_EQ(readFile(savePath("msft.csv")), crlf({csvHeader, "6/21/2013,35.1,35.8,34.9,35.5,1200"}));
}

TEST_F(MsnConversion, AnyBytesGiveAResultOrAFailureAndLeaveNoStrayFile)
{
    // The explicit length 30 keeps the NUL bytes in the first string: 26 characters, the three
    // written NULs and the literal's own terminator. Among the others, 1e+308 needs 309 digits
    // before the point when written with two decimals, and 1e+999 is beyond the range of a double.
    const std::string garbage[] = {
        std::string("DATE,\r\n6/21/2013,1,2,3,4,5\0\0\0", 30),
        "DATE,\r\n6/21/2013,1e+" + std::string(100000, '9') + ",2,3,4,5\r\n",
        "DATE,\r\n6/21/2013,1e+308,1e+308,-1e+308,1e+308,5\r\n",
        "DATE,\r\n6/21/2013,1e+999,2,3,4,5\r\n",
        "DATE,\r\n6/21/2013,e+,2,3,4,5\r\n",
        "DATE,\r\n6/21/2013," + std::string(100000, '9') + "e+2,2,3,4,5\r\n",
        "DATE,\r\n6/21/2013,1,2,3,4,5\r\n6/2",
        std::string(5000, '\n') + "DATE,",
        "\xff\xfe"
        "D\0A\0T\0E\0,\0",
    };
    for (const OutputMode mode : {OutputMode::Csv, OutputMode::MStockUpdate, OutputMode::MStockFormat}) {
        context.outputMode = mode;
        context.ascending = true;
        for (const std::string& bytes : garbage) {
            // The return value is ignored on purpose: either outcome is allowed, and only the
            // names of the files left behind are checked.
            convert(bytes);
            for (const auto& folder : {temp, save})
                for (const std::string& name : filesIn(folder))
                    EXPECT_TRUE(name == "msft.csv" || name == "msft.asc") << name;
        }
    }
}
