/*
 * Checks how convertOtc turns a TAB-separated export into comma-separated quote records, and how
 * the same export comes out in ascending order and in the two MetaStock forms. Each test writes
 * raw text into the temporary folder through one helper, converts it with the fixture's context
 * and compares the bytes of the result. The line rules are a table of small inputs, each paired
 * with the records it must give or with none when the conversion has to fail. Settings made in
 * context carry over to later conversions in the same test.
 */
#include "ConvertFixture.h"

#include "OtcConversion.h"

using namespace pelmora;

namespace {

const std::string tabHeader = "Date\tOpen\tHigh\tLow\tClose\tVolume";
const std::string csvHeader = "Date,Open,High,Low,Close,Volume";

} // namespace

class OtcConversion : public ConvertTest {
protected:
    // Writes the raw export as a download in the temporary folder and converts it.
    bool convert(const std::string& raw, const std::string& name = "MHGU.csv")
    {
        writeFile(tempPath(name), raw);
        return convertOtc(tempPath(name), context);
    }
};

TEST_F(OtcConversion, TheExportBecomesQuoteRecordsInTheSourcesOrder)
{
    // A title above the table, eight columns, a day without trades, grouped volumes and
    // a note below the table.
    ASSERT_TRUE(convert(readFile(fixture("mhgu-otc-tradestats.xls")), "MHGU = Mill Harbour Gold & Uranium Corp.csv"));
    // Prices keep their trailing zeros here because the records stay in the order of the source
    // and are not rewritten. The days with volume 0 remain in the result.
    EXPECT_EQ(readFile(savePath("MHGU = Mill Harbour Gold & Uranium Corp.csv")),
              crlf({csvHeader, "6/21/2013,0.0150,0.0160,0.0140,0.0155,1250000",
                    "6/20/2013,0.0148,0.0148,0.0148,0.0148,0", "6/19/2013,0.0149,0.0150,0.0145,0.0148,310500",
                    "6/18/2013,0.0152,0.0152,0.0147,0.0150,87000", "6/17/2013,0.0140,0.0155,0.0140,0.0152,2004120",
                    "6/14/2013,0.0141,0.0141,0.0141,0.0141,0", "6/13/2013,0.0138,0.0142,0.0135,0.0141,640000"}));

    // "Save Adj Close" means nothing here; German dates come in their own form.
    context.saveAdjClose = true;
    context.regional = germanSettings();
    ASSERT_TRUE(convert(crlf({tabHeader, "6/21/2013\t0.015\t0.016\t0.014\t0.015\t1,250,000"})));
    // Only the date takes the German form; prices keep the decimal point, since a comma would
    // split the field.
    EXPECT_EQ(readFile(savePath("MHGU.csv")), crlf({csvHeader, "21.06.2013,0.015,0.016,0.014,0.015,1250000"}));
}

TEST_F(OtcConversion, LineRules)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;   // after the header
        std::vector<std::string> records; // empty: the conversion fails
    };
    // A dash for open, high or low replaces all the prices with the close: open 0.013 with a
    // missing high gives 0.015 four times. Neighbouring TABs count as one separator, so an empty
    // field is lost and 0.016 moves into the open. Separators are taken out before the close is
    // used, so 1,234.50 fills in as 1234.50. Lines of one or two fields are skipped, but with
    // three fields a line is taken for a day, and it then fails the conversion if its date is
    // invalid or its volume is missing.
    const Case cases[] = {
        {"grouped volume",
         {"6/21/2013\t0.015\t0.016\t0.014\t0.015\t1,250,000"},
         {"6/21/2013,0.015,0.016,0.014,0.015,1250000"}},
        {"open missing: the close four times",
         {"6/21/2013\t-\t0.016\t0.014\t0.015\t9"},
         {"6/21/2013,0.015,0.015,0.015,0.015,9"}},
        {"high missing", {"6/21/2013\t0.013\t-\t0.012\t0.015\t9"}, {"6/21/2013,0.015,0.015,0.015,0.015,9"}},
        {"low missing", {"6/21/2013\t0.013\t0.016\t-\t0.015\t9"}, {"6/21/2013,0.015,0.015,0.015,0.015,9"}},
        {"a missing volume or close is copied",
         {"6/21/2013\t0.013\t0.016\t0.012\t-\t-"},
         {"6/21/2013,0.013,0.016,0.012,-,-"}},
        {"a price that only starts with a dash is a price",
         {"6/21/2013\t-0.5\t0.016\t0.012\t0.015\t9"},
         {"6/21/2013,-0.5,0.016,0.012,0.015,9"}},
        // Grouped prices would carry their commas into the record and shift the columns.
        {"grouped prices lose their separators",
         {"6/21/2013\t14,758.21\t14,891.47\t14,682.93\t14,799.40\t213,041,100"},
         {"6/21/2013,14758.21,14891.47,14682.93,14799.40,213041100"}},
        {"a grouped close mends the missing prices",
         {"6/21/2013\t-\t-\t-\t1,234.50\t0"},
         {"6/21/2013,1234.50,1234.50,1234.50,1234.50,0"}},
        {"an empty field moves the later ones left",
         {"6/21/2013\t\t0.016\t0.014\t0.015\t9\t99"},
         {"6/21/2013,0.016,0.014,0.015,9,99"}},
        {"further fields are ignored", {"6/21/2013\t1\t2\t3\t4\t5\t6\t7"}, {"6/21/2013,1,2,3,4,5"}},
        {"the first date repeated is kept",
         {"6/21/2013\t1\t2\t3\t4\t5", "6/21/2013\t1\t2\t3\t4\t5"},
         {"6/21/2013,1,2,3,4,5", "6/21/2013,1,2,3,4,5"}},
        {"blank lines and notes are skipped",
         {"", "6/21/2013\t1\t2\t3\t4\t5", "Note\tbelow", "end"},
         {"6/21/2013,1,2,3,4,5"}},
        {"extra date parts are ignored", {"6/21/2013/x\t1\t2\t3\t4\t5"}, {"6/21/2013,1,2,3,4,5"}},
        {"day first is no date", {"21/6/2013\t1\t2\t3\t4\t5"}, {}},
        {"no such day", {"6/21/2013\t1\t2\t3\t4\t5", "2/30/2013\t1\t2\t3\t4\t5"}, {}},
        {"date part not a number", {"Jun/21/2013\t1\t2\t3\t4\t5"}, {}},
        {"date of two parts", {"6/21\t1\t2\t3\t4\t5"}, {}},
        {"three fields: no volume", {"6/21/2013\t1\t2"}, {}},
        {"five fields: no volume", {"6/21/2013\t1\t2\t3\t4"}, {}},
        {"header only", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> input{tabHeader};
        input.insert(input.end(), c.lines.begin(), c.lines.end());
        const bool converted = convert(crlf(input));
        if (c.records.empty()) {
            EXPECT_FALSE(converted) << c.name;
            // A failing case must not write a result even when its first line was good, as with
            // 2/30/2013 below a valid day.
            EXPECT_FALSE(std::filesystem::exists(savePath("MHGU.csv"))) << c.name;
            continue;
        }
        // This stops the test at the first case that should convert and does not, because reading
        // the missing result would say nothing more.
        ASSERT_TRUE(converted) << c.name;
        std::vector<std::string> expected{csvHeader};
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        EXPECT_EQ(readFile(savePath("MHGU.csv")), crlf(expected)) << c.name;
        // The next failing case checks that this file does not exist, so it must not be left over
        // from this one.
        std::filesystem::remove(savePath("MHGU.csv"));
    }
}

TEST_F(OtcConversion, AnswersThatAreNoExport)
{
    // Commas instead of TABs: one field a line, nothing written.
    EXPECT_FALSE(convert(crlf({"Date,Open,High,Low,Close,Volume", "6/21/2013,0.015,0.016,0.014,0.015,1250000"})));
    // "Date" in another case is no header.
    EXPECT_FALSE(convert(crlf({"DATE\tOPEN\tHIGH\tLOW\tCLOSE\tVOLUME", "6/21/2013\t1\t2\t3\t4\t5"})));
    // A page of HTML has no header line, so it fails like a table without one.
    EXPECT_FALSE(convert("<html><body>Service unavailable</body></html>\r\n"));
    EXPECT_FALSE(convert(""));
    EXPECT_FALSE(convertOtc(tempPath("missing.csv"), context));
    // One check covers all the calls above, since none of them may leave a file in the save
    // folder.
    EXPECT_TRUE(filesIn(save).empty());
}

TEST_F(OtcConversion, CtrlZEndsTheInputAndLfAloneWorks)
{
    // The literal is split after \x1a because a hex escape takes in all the hex digits that
    // follow: written together, the 6 of the next date would become part of it.
    ASSERT_TRUE(convert(tabHeader + "\n6/21/2013\t1\t2\t3\t4\t5\n\x1a"
                                    "6/20/2013\t1\t2\t3\t4\t5\n"));
    // The input has bare line feeds, but the result is written with CR LF.
    EXPECT_EQ(readFile(savePath("MHGU.csv")), crlf({csvHeader, "6/21/2013,1,2,3,4,5"}));
}

TEST_F(OtcConversion, AscendingOrderAndTheMetaStockForms)
{
    const std::string raw = readFile(fixture("mhgu-otc-tradestats.xls"));
    context.ascending = true;
    ASSERT_TRUE(convert(raw));
    // The source is newest first, so this order needs the rewrite, which also changes the number
    // form: 0.0140 becomes .014, without the leading and trailing zeros.
    EXPECT_EQ(readFile(savePath("MHGU.csv")),
              crlf({csvHeader, "6/13/2013,.0138,.0142,.0135,.0141,640000", "6/14/2013,.0141,.0141,.0141,.0141,0",
                    "6/17/2013,.014,.0155,.014,.0152,2004120", "6/18/2013,.0152,.0152,.0147,.015,87000",
                    "6/19/2013,.0149,.015,.0145,.0148,310500", "6/20/2013,.0148,.0148,.0148,.0148,0",
                    "6/21/2013,.015,.016,.014,.0155,1250000"}));

    context.outputMode = OutputMode::MStockFormat;
    ASSERT_TRUE(convert(raw));
    const std::string history = readFile(savePath("MHGU.asc"));
    // The header is 61 characters long and its line end takes two more, so the first record starts
    // at 63. A search from 70 therefore finds the end of that record, and the substring holds
    // exactly the first two lines.
    EXPECT_EQ(history.substr(0, history.find("\r\n", 70) + 2),
              crlf({"<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>",
                    "MHGU,D,6/13/2013,.0138,.0142,.0135,.0141,640000,0"}));
    // The line end in front ties the match to the start of a line, so the newest day must be a
    // complete record of its own.
    EXPECT_NE(history.find("\r\nMHGU,D,6/21/2013,.015,.016,.014,.0155,1250000,0\r\n"), std::string::npos);

    // The daily update keeps the five newest days, oldest first, beside the download.
    context.outputMode = OutputMode::MStockUpdate;
    ASSERT_TRUE(convert(raw));
    // Of the seven days in the export, 6/13 and 6/14 drop out. The file is named .asc but has the
    // plain CSV header and no ticker column.
    EXPECT_EQ(readFile(tempPath("MHGU.asc")),
              crlf({csvHeader, "6/17/2013,.014,.0155,.014,.0152,2004120", "6/18/2013,.0152,.0152,.0147,.015,87000",
                    "6/19/2013,.0149,.015,.0145,.0148,310500", "6/20/2013,.0148,.0148,.0148,.0148,0",
                    "6/21/2013,.015,.016,.014,.0155,1250000"}));
}
