/*
 * Runs quote answers through convertYahoo and checks the files it leaves, mostly byte for byte.
 * Each test sets the output mode, date pattern and flags in the fixture's context; convert() then
 * stores the answer in the temporary folder and converts it from there. Csv and MStockFormat
 * results appear in the save folder as .csv and .asc, while MStockUpdate puts its .asc beside the
 * download. Settings and files carry over from one conversion to the next inside a test, so the
 * order of the steps matters.
 */
#include "ConvertFixture.h"

#include "TextFiles.h"
#include "YahooConversion.h"

using namespace pelmora;

namespace {

// The sample days run newest first. Close and Adj Close differ (195.46 and 190.80 on 21 June), so
// an expected record shows which of the two was written.
const std::string ibmHeader = "Date,Open,High,Low,Close,Volume,Adj Close";
const std::string ibm21 = "2013-06-21,194.68,195.50,192.50,195.46,8939800,190.80";
const std::string ibm20 = "2013-06-20,198.00,198.36,193.90,194.38,6523500,189.74";
const std::string ibm19 = "2013-06-19,200.71,201.72,200.00,200.41,3710600,195.63";

} // namespace

class YahooConversion : public ConvertTest {
protected:
    // Writes the raw answer as a download in the temporary folder and converts it.
    bool convert(const std::string& raw, const std::string& name = "IBM.csv")
    {
        // The download must exist before the conversion starts. Its name decides the result's
        // name, so the default gives IBM.csv or IBM.asc, and a second call with the same name
        // overwrites the first download.
        writeFile(tempPath(name), raw);
        return convertYahoo(tempPath(name), context);
    }
};

TEST_F(YahooConversion, RecordsKeepTheSourcesOrderAndTextInTheUsersDates)
{
    ASSERT_TRUE(convert(readFile(fixture("ibm-3days-yahoo.csv")), "IBM = International Business Machines Corp.csv"));
    EXPECT_EQ(readFile(savePath("IBM = International Business Machines Corp.csv")),
              crlf({"Date,Open,High,Low,Close,Volume", "6/21/2013,194.68,195.50,192.50,195.46,8939800",
                    "6/20/2013,198.00,198.36,193.90,194.38,6523500", "6/19/2013,200.71,201.72,200.00,200.41,3710600"}));
    // The download itself is left for the run to delete.
    EXPECT_TRUE(std::filesystem::exists(tempPath("IBM = International Business Machines Corp.csv")));

    // LF alone gives the same, and so does a German date pattern in its own form.
    context.regional = germanSettings();
    // Only the date follows the user's settings: 2013-06-21 turns into 21.06.2013, but 194.68
    // keeps its decimal point, since a decimal comma would clash with the field separator.
    ASSERT_TRUE(convert(ibmHeader + "\n" + ibm21 + "\n"));
    EXPECT_EQ(readFile(savePath("IBM.csv")),
              crlf({"Date,Open,High,Low,Close,Volume", "21.06.2013,194.68,195.50,192.50,195.46,8939800"}));
}

TEST_F(YahooConversion, AdjustedCloseFormKeepsDateAdjCloseAndVolume)
{
    context.saveAdjClose = true;
    // The record takes fields one, seven and six in that order, so 190.80 moves in front of
    // 8939800.
    ASSERT_TRUE(convert(crlf({ibmHeader, ibm21, ibm20})));
    EXPECT_EQ(readFile(savePath("IBM.csv")),
              crlf({"Date,AdjClose,Volume", "6/21/2013,190.80,8939800", "6/20/2013,189.74,6523500"}));

    // A six-field line has no adjusted close: the whole conversion fails.
    EXPECT_FALSE(convert(crlf({ibmHeader, ibm21, "2013-06-20,198.00,198.36,193.90,194.38,6523500"}), "X.csv"));
    // The valid line for 21 June came before the bad one, so this also shows that no partial
    // result is left.
    EXPECT_FALSE(std::filesystem::exists(savePath("X.csv")));
}

TEST_F(YahooConversion, LineRules)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;   // after the header
        std::vector<std::string> records; // empty: the conversion fails
    };
    // Repeats are compared with the first record's date alone: of 21, 20, 21, 20 June the third
    // line goes and the fourth stays. A line of two fields such as "a,b" is skipped, but a dated
    // line of four fields fails the conversion. With Open empty, the other values close the gap,
    // so 195.50 lands under Open and the adjusted close 190.80 under Volume.
    const Case cases[] = {
        {"first date repeated is dropped, other repeats kept",
         {ibm21, ibm20, ibm21, ibm20},
         {"6/21/2013,194.68,195.50,192.50,195.46,8939800", "6/20/2013,198.00,198.36,193.90,194.38,6523500",
          "6/20/2013,198.00,198.36,193.90,194.38,6523500"}},
        {"blank and short lines are skipped",
         {"", ibm21, "a,b", "   ", "trailer"},
         {"6/21/2013,194.68,195.50,192.50,195.46,8939800"}},
        {"an empty field moves the later ones left",
         {"2013-06-21,,195.50,192.50,195.46,8939800,190.80"},
         {"6/21/2013,195.50,192.50,195.46,8939800,190.80"}},
        {"extra date parts are ignored", {"2013-06-21-x,1,2,3,4,5,6"}, {"6/21/2013,1,2,3,4,5"}},
        {"no such day", {ibm21, "2013-02-30,1,2,3,4,5,6"}, {}},
        {"date part not a number", {"2013-Jun-21,1,2,3,4,5,6"}, {}},
        {"date of two parts", {"2013-06,1,2,3,4,5,6"}, {}},
        {"too few fields for the record", {"2013-06-21,1,2,3"}, {}},
        {"header only", {}, {}},
        {"header repeated in the data", {ibm21, ibmHeader}, {}},
        {"a huge date", {"99999999-1-1,1,2,3,4,5,6"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> input{ibmHeader};
        input.insert(input.end(), c.lines.begin(), c.lines.end());
        const bool converted = convert(crlf(input));
        // An empty record list stands for an expected failure, so a case cannot ask for a
        // successful result with a header and no records.
        if (c.records.empty()) {
            EXPECT_FALSE(converted) << c.name;
            EXPECT_FALSE(std::filesystem::exists(savePath("IBM.csv"))) << c.name;
            continue;
        }
        ASSERT_TRUE(converted) << c.name;
        std::vector<std::string> expected{"Date,Open,High,Low,Close,Volume"};
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        EXPECT_EQ(readFile(savePath("IBM.csv")), crlf(expected)) << c.name;
        // A failed conversion leaves an earlier IBM.csv in place, so without this removal the next
        // failing case would find the old file and its absence check would break.
        std::filesystem::remove(savePath("IBM.csv"));
    }
}

TEST_F(YahooConversion, NothingToConvert)
{
    EXPECT_FALSE(convertYahoo(tempPath("missing.csv"), context));
    // The data line is valid by itself; without a recognised header before it, nothing is
    // converted.
    EXPECT_FALSE(convert("<html>Not found</html>\r\n" + ibm21 + "\r\n"));
    EXPECT_FALSE(convert(""));
    EXPECT_TRUE(filesIn(save).empty());
}

TEST_F(YahooConversion, AFailedConversionKeepsTheEarlierResult)
{
    ASSERT_TRUE(convert(crlf({ibmHeader, ibm21})));
    const std::string good = readFile(savePath("IBM.csv"));
    EXPECT_FALSE(convert("no header at all\r\n"));
    // This input fails only on its last line, after a good record has been read, so the earlier
    // file survives only if output does not go straight into it.
    EXPECT_FALSE(convert(crlf({ibmHeader, ibm21, "2013-02-30,1,2,3,4,5,6"})));
    EXPECT_EQ(readFile(savePath("IBM.csv")), good);
    // The exact listing also catches a partly written file left under another name.
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.csv"});

    // The same for a MetaStock history file.
    context.outputMode = OutputMode::MStockFormat;
    ASSERT_TRUE(convert(crlf({ibmHeader, ibm21})));
    const std::string history = readFile(savePath("IBM.asc"));
    // Three fields are already enough for a line to count as a record, so it fails for missing
    // values and is not skipped like a two-field line.
    EXPECT_FALSE(convert(crlf({ibmHeader, "2013-06-21,1,2"})));
    EXPECT_EQ(readFile(savePath("IBM.asc")), history);
}

TEST_F(YahooConversion, AResultThatCannotBeWrittenTellsTheSystemsCause)
{
    std::string failure;
    // The context holds a pointer to this local string, so the string has to outlive the
    // conversions below. It is cleared before each check so that an old message cannot pass for a
    // new one.
    context.failure = &failure;
    const std::string answer = crlf({ibmHeader, ibm21, ibm20, ibm19});
    const std::string saveTo = context.saveToDir;
    const std::string missing = (root / "missing").string();
    struct Form {
        OutputMode mode;
        bool ascending;
        std::string result;
    };
    // The three forms cover the plain copy, the ascending rewrite and the MetaStock rewrite, which
    // must all report the same cause and name the final file, not a working file.
    for (const Form& form : {Form{OutputMode::Csv, false, "IBM.csv"}, Form{OutputMode::Csv, true, "IBM.csv"},
                             Form{OutputMode::MStockFormat, false, "IBM.asc"}}) {
        SCOPED_TRACE(form.result + (form.ascending ? " ascending" : ""));
        context.outputMode = form.mode;
        context.ascending = form.ascending;

        // The save folder is gone.
        failure.clear();
        context.saveToDir = missing;
        EXPECT_FALSE(convert(answer));
        EXPECT_EQ(failure, "Cannot create file \"" + joinPath(missing, form.result) + "\". No such file or directory");
        // The next steps look for their result under savePath, so the real folder has to be back
        // before they run.
        context.saveToDir = saveTo;

        // The disk takes no more.
        if (FileSizeLimit::works()) {
            failure.clear();
            // The download is written before the limit starts, because the answer itself is longer
            // than 64 bytes. Calling convert() inside the block would run into the limit while
            // preparing the input.
            writeFile(tempPath("IBM.csv"), answer);
            {
                const FileSizeLimit full(64);
                EXPECT_FALSE(convertYahoo(tempPath("IBM.csv"), context));
            }
            EXPECT_EQ(failure, "Cannot write file \"" + savePath(form.result) + "\". File too large");
        }

        // An answer without a history is no failure of the system's.
        failure.clear();
        // 30 February is a fault in the data, so the conversion returns false but the message
        // stays empty; callers can tell the two kinds of failure apart this way.
        EXPECT_FALSE(convert(crlf({ibmHeader, "2013-02-30,1,2,3,4,5,6"})));
        EXPECT_EQ(failure, "");
        EXPECT_TRUE(filesIn(save).empty());
    }

    // The MetaStock rewrite cannot make its record file in the temporary folder.
    failure.clear();
    context.outputMode = OutputMode::MStockFormat;
    // Only the context's folder changes. convert() still stores the download in the fixture's own
    // temporary folder, so the input is readable and the failure comes from the record file.
    context.tempDir = missing;
    EXPECT_FALSE(convert(answer));
    // rfind with position 0 matches only at the start of the text. The part of the name between
    // "~TEM" and ".~TP" is left open, so the two checks together pin down the rest of the message.
    EXPECT_EQ(failure.rfind("Cannot create file \"" + joinPath(missing, "~TEM"), 0), 0u) << failure;
    EXPECT_NE(failure.find(".~TP\". No such file or directory"), std::string::npos) << failure;
}

TEST_F(YahooConversion, CtrlZEndsTheInput)
{
    // The line for 20 June after the 0x1A byte is valid, so its absence from the result shows that
    // reading stopped at that byte.
    ASSERT_TRUE(convert(crlf({ibmHeader, ibm21}) + "\x1a" + crlf({ibm20})));
    EXPECT_EQ(readFile(savePath("IBM.csv")),
              crlf({"Date,Open,High,Low,Close,Volume", "6/21/2013,194.68,195.50,192.50,195.46,8939800"}));
}

TEST_F(YahooConversion, AscendingOrderRewritesNewestFirstFilesOnly)
{
    context.ascending = true;
    ASSERT_TRUE(convert(crlf({ibmHeader, ibm21, ibm20, ibm19})));
    // Rewritten prices lose their trailing zeros: 200.00 becomes 200 and 193.90 becomes 193.9.
    EXPECT_EQ(readFile(savePath("IBM.csv")),
              crlf({"Date,Open,High,Low,Close,Volume", "6/19/2013,200.71,201.72,200,200.41,3710600",
                    "6/20/2013,198,198.36,193.9,194.38,6523500", "6/21/2013,194.68,195.5,192.5,195.46,8939800"}));

    // Oldest first, or one line only: written as it came.
    ASSERT_TRUE(convert(crlf({ibmHeader, ibm19, ibm20})));
    // The kept zeros in 200.00 and 198.00 show that the lines were copied and not rewritten.
    EXPECT_EQ(readFile(savePath("IBM.csv")),
              crlf({"Date,Open,High,Low,Close,Volume", "6/19/2013,200.71,201.72,200.00,200.41,3710600",
                    "6/20/2013,198.00,198.36,193.90,194.38,6523500"}));
    ASSERT_TRUE(convert(crlf({ibmHeader, ibm21})));
    EXPECT_EQ(readFile(savePath("IBM.csv")),
              crlf({"Date,Open,High,Low,Close,Volume", "6/21/2013,194.68,195.50,192.50,195.46,8939800"}));
    EXPECT_EQ(filesIn(temp), std::vector<std::string>{"IBM.csv"}); // no record file left
}

TEST_F(YahooConversion, UpdateModeKeepsFiveRecordsReversedBesideTheDownload)
{
    context.outputMode = OutputMode::MStockUpdate;
    std::vector<std::string> lines{ibmHeader};
    // Twenty days, newest first, with the day repeated as the opening price. The first five, 28
    // down to 24, are kept and come out as 24 up to 28.
    for (int day = 28; day >= 9; --day)
        lines.push_back("2013-06-" + std::to_string(day) + "," + std::to_string(day) + ",2,3,4,500");
    lines.push_back("2013-02-30,garbage that would fail,1,2,3,4,5"); // never read
    ASSERT_TRUE(convert(crlf(lines)));
    EXPECT_EQ(readFile(tempPath("IBM.asc")),
              crlf({"Date,Open,High,Low,Close,Volume", "6/24/2013,24,2,3,4,500", "6/25/2013,25,2,3,4,500",
                    "6/26/2013,26,2,3,4,500", "6/27/2013,27,2,3,4,500", "6/28/2013,28,2,3,4,500"}));
    EXPECT_TRUE(filesIn(save).empty());
}

TEST_F(YahooConversion, HistoryModeWritesTheMetaStockFileInTheSaveFolder)
{
    context.outputMode = OutputMode::MStockFormat;
    ASSERT_TRUE(convert(readFile(fixture("ibm-3days-yahoo.csv"))));
    // The ticker comes from the download's name, and the days run oldest first although this test
    // does not set ascending.
    EXPECT_EQ(readFile(savePath("IBM.asc")), crlf({"<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>",
                                                   "IBM,D,6/19/2013,200.71,201.72,200,200.41,3710600,0",
                                                   "IBM,D,6/20/2013,198,198.36,193.9,194.38,6523500,0",
                                                   "IBM,D,6/21/2013,194.68,195.5,192.5,195.46,8939800,0"}));
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.asc"});
}

TEST_F(YahooConversion, AMetaStockHistoryIsReplacedOnlyByACompleteRewrite)
{
    context.outputMode = OutputMode::MStockFormat;
    // Only the last extension is replaced, so the dot in BRK.A stays in both the file name and the
    // ticker column.
    ASSERT_TRUE(convert(crlf({ibmHeader, ibm21, ibm20}), "BRK.A.csv"));
    const std::string history = readFile(savePath("BRK.A.asc"));
    EXPECT_EQ(history, crlf({"<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>",
                             "BRK.A,D,6/20/2013,198,198.36,193.9,194.38,6523500,0",
                             "BRK.A,D,6/21/2013,194.68,195.5,192.5,195.46,8939800,0"}));

    // A day the service sent without prices is copied by the conversion, but the
    // rewrite cannot read it and gives up: yesterday's history stays, the entry is not done.
    EXPECT_FALSE(convert(crlf({ibmHeader, ibm21, "2013-06-20,null,null,null,null,null,null"}), "BRK.A.csv"));
    EXPECT_EQ(readFile(savePath("BRK.A.asc")), history);
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"BRK.A.asc"});
    EXPECT_EQ(filesIn(temp), std::vector<std::string>{"BRK.A.csv"}); // the download waits for the next run

    // Days before 1900 are never handed to the rewrite: no history file either.
    EXPECT_FALSE(convert(crlf({ibmHeader, "1899-12-30,1,2,3,4,5,6"}), "BRK.A.csv"));
    EXPECT_EQ(readFile(savePath("BRK.A.asc")), history);
}

TEST_F(YahooConversion, WhenTheRewriteGivesUpCsvAndUpdateFilesStayAsWritten)
{
    const std::vector<std::string> written = {"Date,Open,High,Low,Close,Volume",
                                              "6/21/2013,194.68,195.50,192.50,195.46,8939800",
                                              "6/20/2013,null,null,null,null,null"};
    // The same null line makes a MStockFormat conversion fail; in the other two modes the file
    // already copied is a usable result, so they return true and keep it newest first.
    const std::string raw = crlf({ibmHeader, ibm21, "2013-06-20,null,null,null,null,null,null"});
    context.ascending = true;
    ASSERT_TRUE(convert(raw));
    EXPECT_EQ(readFile(savePath("IBM.csv")), crlf(written));

    context.outputMode = OutputMode::MStockUpdate;
    ASSERT_TRUE(convert(raw));
    EXPECT_EQ(readFile(tempPath("IBM.asc")), crlf(written));
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"IBM.csv"});
    EXPECT_EQ(filesIn(temp), (std::vector<std::string>{"IBM.asc", "IBM.csv"}));
}

TEST_F(YahooConversion, RealAnswers)
{
    // The Nikkei table: a volume written "000" and a blank last line.
    ASSERT_TRUE(convert(readFile(fixture("nikkei-2011-yahoofinance.csv")), "^N225.csv"));
    const std::string nikkei = readFile(savePath("^N225.csv"));
    EXPECT_NE(nikkei.find("\r\n2/15/2011,10738.81,10760.99,10712.49,10746.67,000\r\n"), std::string::npos);
    // 245 line ends are one header and 244 records; the blank last line adds none.
    EXPECT_EQ(std::count(nikkei.begin(), nikkei.end(), '\n'), 245);

    context.saveAdjClose = true;
    context.ascending = true;
    ASSERT_TRUE(convert(readFile(fixture("orcl-2000-yahoofinance.csv")), "ORCL.csv"));
    const std::string orcl = readFile(savePath("ORCL.csv"));
    // With ascending set as well, the price column is headed Close, where the plain copy writes
    // AdjClose.
    EXPECT_EQ(orcl.substr(0, orcl.find("\r\n")), "Date,Close,Volume");
    EXPECT_NE(orcl.find("\r\n12/29/2000,28.41,31655500\r\n"), std::string::npos);
    EXPECT_EQ(orcl.substr(orcl.size() - 2), "\r\n");
    // A missing January day would fail too, since find then returns npos, the largest value.
    EXPECT_LT(orcl.find("1/3/2000,"), orcl.find("12/29/2000,")); // oldest first
}

TEST_F(YahooConversion, AnyBytesGiveAResultOrAFailureAndLeaveNoStrayFile)
{
    // The explicit length of 30 keeps the three zero bytes after the 27 visible and line-end
    // characters; without it the string would end at the first zero.
    const std::string garbage[] = {
        std::string("Adj\r\n2013-06-21,1,2,3,4,5,6\0\0\0", 30),
        "Adj\r\n2013-06-21," + std::string(100000, '9') + ",2,3,4,5,6\r\n",
        "Adj\r\n2013-06-21,1,2,3,4,5,6\r\n2013-06-2",
        "Adj\r\nnan,1e999,-1,x,y,z,w\r\n",
        std::string(5000, '\n') + "Adj",
        "\xff\xfe"
        "A\0d\0j\0",
    };
    for (const OutputMode mode : {OutputMode::Csv, OutputMode::MStockUpdate, OutputMode::MStockFormat}) {
        context.outputMode = mode;
        context.ascending = true;
        for (const std::string& bytes : garbage) {
            // The return value is ignored on purpose: either outcome is fine as long as the call
            // returns and leaves no working file. Both names are accepted in both folders because
            // files from earlier rounds remain.
            convert(bytes);
            for (const auto& folder : {temp, save})
                for (const std::string& name : filesIn(folder))
                    EXPECT_TRUE(name == "IBM.csv" || name == "IBM.asc") << name;
        }
    }
}

TEST_F(YahooConversion, OnlyTheFirstMebibyteOfALineIsRead)
{
    // A line without end is read past, not held: the day after it still converts, and a
    // header marker beyond the first mebibyte of its line is not seen.
    const std::string endless(3 << 20, 'x');
    // The 3 MiB line has no commas, so it is dropped like any short line and reading resumes after
    // its line end.
    ASSERT_TRUE(convert(ibmHeader + "\n" + endless + "\n" + ibm21 + "\n"));
    EXPECT_EQ(readFile(savePath("IBM.csv")),
              crlf({"Date,Open,High,Low,Close,Volume", "6/21/2013,194.68,195.50,192.50,195.46,8939800"}));
    // The filler is exactly 1 MiB long, so the header text begins at the first byte that is no
    // longer looked at.
    EXPECT_FALSE(convert(std::string(1 << 20, 'x') + ibmHeader + "\n" + ibm21 + "\n", "LATE.csv"));
    EXPECT_FALSE(std::filesystem::exists(savePath("LATE.csv")));
}
