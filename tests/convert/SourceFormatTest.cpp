// The conversion skeleton with a source of the tests' own: TAB-separated, month/day/year
// dates, flat days dropped before the date is read, a zero open dropped after it,
// "-" prices mended, grouped volumes ungrouped.
#include "ConvertFixture.h"

#include "Conversion.h"
#include "NumberText.h"
#include "SplitToList.h"
#include "TextFiles.h"

using namespace pelmora;

namespace {

class TabbedFormat : public SourceFormat {
public:
    bool ctrlZEnds = false;
    // WholeConversion turns a failure to create the result or write its header into a false
    // return. With DataLines the same failure leaves the conversion as an IoError.
    ErrorScope scope = ErrorScope::WholeConversion;

    bool ctrlZEndsInput() const override { return ctrlZEnds; }
    std::string_view headerMarker() const override { return "Date"; }
    std::string headerLine(const ConversionContext&) const override { return "Date,Open,High,Low,Close,Volume"; }
    std::string_view separator() const override { return "\t"; }
    ErrorScope errorScope() const override { return scope; }

    // Fields count from 1 with the date first, so the loop compares open with high, high with low
    // and low with close. They are compared as text: 0.015 and 0.0150 would count as different.
    // The loop stops at the first difference, so a short line is noticed here only when the prices
    // before the gap are equal.
    bool skipBeforeDate(const Fields& fields) const override
    {
        for (std::size_t number = 2; number < 5; ++number)
            if (fieldAt(fields, number) != fieldAt(fields, number + 1))
                return false;
        return fieldAt(fields, 6) == "0";
    }

    CivilDate readDate(std::string_view field) const override
    {
        std::vector<std::string_view> parts;
        splitToList(field, "/", parts);
        if (parts.size() < 3)
            throw BadLine("date without three parts");
        const auto month = parseInteger(parts[0]);
        const auto day = parseInteger(parts[1]);
        const auto year = parseInteger(parts[2]);
        const auto date =
            month && day && year && *year < 10000 ? makeDate(int(*year), int(*month), int(*day)) : std::nullopt;
        // Text that is no number, a year of 10000 or more and a day such as 2/30/2013 all end
        // here, because each leaves date empty.
        if (!date)
            throw BadLine("no such day");
        return *date;
    }

    // Appends the part of the record after the date, so it starts with a comma. Returning false
    // drops the line, and that happens before anything is added to out.
    bool recordFields(const Fields& fields, const CivilDate&, const LineState&, const ConversionContext&,
                      std::string& out) const override
    {
        if (fieldAt(fields, 2) == "0")
            return false;
        std::string volume(fieldAt(fields, 6));
        // The output is separated by commas, so a grouped volume would spread over several
        // columns: 1,250,000 becomes 1250000. A volume of "-" passes unchanged.
        std::erase(volume, ',');
        // One missing open, high or low replaces all four prices with the close, even those that
        // were given: -, 0.016, 0.014, 0.013 becomes 0.013 four times. A "-" in the close itself
        // does not set mend.
        const bool mend = fieldAt(fields, 2) == "-" || fieldAt(fields, 3) == "-" || fieldAt(fields, 4) == "-";
        for (std::size_t number = 2; number <= 5; ++number) {
            out += ',';
            out += fieldAt(fields, mend ? 5 : number);
        }
        out += ',';
        out += volume;
        return true;
    }
};

const std::string tabHeader = "Date\tOpen\tHigh\tLow\tClose\tVolume";
const std::string csvHeader = "Date,Open,High,Low,Close,Volume";

} // namespace

class SkeletonHooks : public ConvertTest {
protected:
    // Puts raw in the temporary folder as the download and converts it with the current format and
    // context, so a test changes those before it calls.
    bool convert(const std::string& raw, const std::string& name = "OTC.csv")
    {
        writeFile(tempPath(name), raw);
        return convertWith(format, tempPath(name), context);
    }
    TabbedFormat format;
};

TEST_F(SkeletonHooks, RecordsAreMendedBySourceRules)
{
    ASSERT_TRUE(
        convert(crlf({"\xEF\xBB\xBF"
                      "Date\tOpen\tHigh\tLow\tClose\tVolume", // marker after other bytes
                      "6/21/2013\t0.015\t0.016\t0.014\t0.015\t1,250,000", "6/20/2013\t-\t0.016\t0.014\t0.013\t-",
                      "6/19/2013\t0.015\t0.015\t0.015\t0.015\t0", // flat: dropped
                      "6/18/2013\t0\t0.016\t0.014\t0.013\t5",     // zero open: dropped
                      "a note\tbelow"})));
    EXPECT_EQ(readFile(savePath("OTC.csv")),
              crlf({csvHeader, "6/21/2013,0.015,0.016,0.014,0.015,1250000", "6/20/2013,0.013,0.013,0.013,0.013,-"}));
}

TEST_F(SkeletonHooks, LinesSkippedBeforeTheDateLeaveTheFirstAndLastDatesAlone)
{
    // "Ascending Order" rewrites a file only when its first date is later than its last.
    context.ascending = true;
    const std::string d21 = "6/21/2013\t1\t2\t1\t2\t10";
    const std::string d20 = "6/20/2013\t1\t2\t1\t2\t20";
    const std::string oldest = crlf({csvHeader, "6/20/2013,1,2,1,2,20", "6/21/2013,1,2,1,2,10"});
    const std::string asWritten = crlf({csvHeader, "6/21/2013,1,2,1,2,10", "6/20/2013,1,2,1,2,20"});
    // A flat day is gone before its date is read, so with 6/18 in front the first date is still
    // 6/21, later than 6/20, and the file is turned round. A zero open is dropped after its date
    // has counted: 6/18 in front is not later than 6/20, and 6/21 is not later than 6/22 at the
    // end, so the order stays as written.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::string result;
    } cases[] = {
        {"nothing skipped", {d21, d20}, oldest},
        {"flat day first", {"6/18/2013\t3\t3\t3\t3\t0", d21, d20}, oldest},
        {"flat day last", {d21, d20, "6/22/2013\t3\t3\t3\t3\t0"}, oldest},
        {"zero open first", {"6/18/2013\t0\t3\t3\t3\t9", d21, d20}, asWritten},
        {"zero open last", {d21, d20, "6/22/2013\t0\t3\t3\t3\t9"}, asWritten},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines{tabHeader};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        ASSERT_TRUE(convert(crlf(lines))) << c.name;
        EXPECT_EQ(readFile(savePath("OTC.csv")), c.result) << c.name;
    }
}

TEST_F(SkeletonHooks, ABadLineFoundBeforeTheDateFailsTheConversion)
{
    // The flat-day test reaches a field the line does not have.
    EXPECT_FALSE(convert(crlf({tabHeader, "6/21/2013\t1\t2\t1\t2\t10", "6/20/2013\t1\t1\t1"})));
    // The good line before the bad one leaves no partial result behind.
    EXPECT_TRUE(filesIn(save).empty());
}

TEST_F(SkeletonHooks, CtrlZIsAnOrdinaryCharacterForSomeSources)
{
    // The literals are split after \x1a because a hexadecimal escape takes every hex digit that
    // follows, so the 5 would become part of it.
    const std::string raw = crlf({tabHeader,
                                  "6/21/2013\t1\x1a"
                                  "5\t2\t1\t2\t10",
                                  "6/20/2013\t1\t2\t1\t2\t20"});
    ASSERT_TRUE(convert(raw));
    EXPECT_EQ(readFile(savePath("OTC.csv")), crlf({csvHeader,
                                                   "6/21/2013,1\x1a"
                                                   "5,2,1,2,10",
                                                   "6/20/2013,1,2,1,2,20"}));

    // The same bytes now end after 6/21/2013, a tab and 1. The first comparison in skipBeforeDate
    // already fails, since field 3 is missing.
    format.ctrlZEnds = true;
    ASSERT_FALSE(convert(raw)); // the input ends inside the first data line, which has too few fields
}

TEST_F(SkeletonHooks, FailuresBeforeTheFirstDataLineAreTheCallersWhereTheSourceSaysSo)
{
    const std::string good = crlf({tabHeader, "6/21/2013\t1\t2\t1\t2\t10"});
    writeFile(savePath("OTC.csv"), "yesterday\r\n");
    const std::string saveTo = context.saveToDir;
    for (const ErrorScope scope : {ErrorScope::WholeConversion, ErrorScope::DataLines}) {
        format.scope = scope;
        const bool caller = scope == ErrorScope::DataLines;
        SCOPED_TRACE(caller ? "data lines" : "whole conversion");

        // The result cannot be created.
        context.saveToDir = (root / "missing").string();
        if (caller)
            EXPECT_THROW(convert(good), IoError);
        else
            EXPECT_FALSE(convert(good));
        // Without this the checks below would fail for the missing folder and not for their own
        // reason.
        context.saveToDir = saveTo;

        // The header cannot be written: the disk is full.
        if (FileSizeLimit::works()) {
            const FileSizeLimit full(8);
            if (caller)
                EXPECT_THROW(convert(good), IoError);
            else
                EXPECT_FALSE(convert(good));
        }
        // From the first data line on, failures are the conversion's own.
        EXPECT_FALSE(convert(crlf({tabHeader, "2/30/2013\t1\t2\t1\t2\t10"})));
        // Never finding the header gives false in both scopes, unlike failing to write one.
        EXPECT_FALSE(convert(crlf({"no header here"})));

        EXPECT_EQ(filesIn(save), std::vector<std::string>{"OTC.csv"});
        EXPECT_EQ(readFile(savePath("OTC.csv")), "yesterday\r\n");
    }
}
