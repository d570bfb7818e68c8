/*
 * Checks the joining of freshly downloaded days to a saved history, where the result has to equal
 * a full download byte for byte. Generated Yahoo tables go through convertYahoo into separate
 * folders, giving a saved file, a short fresh file that overlaps it and, for comparison, a full
 * file. newestSavedDay first tells how far the saved file reaches, and that day is then passed to
 * addNewDays. An overlap that does not match must be reported and leave the saved bytes alone, and
 * a file not in the form of the current run must yield no newest day.
 */
#include "ConvertFixture.h"

#include "HistoryChecks.h"
#include "MetaStockText.h"
#include "NewDays.h"
#include "TextFiles.h"
#include "YahooConversion.h"

#include <cstdio>
#include <filesystem>

using namespace pelmora;

namespace {

// A Yahoo table of the weekdays from first to last, newest first. Prices end in 0 now
// and then (92.50), so that the rewrites' number forms show; split halves every price
// before that day, as a service re-adjusts its past after a split.
std::string yahooTable(const CivilDate& first, const CivilDate& last, std::int64_t split = 0)
{
    std::string out = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    // Every value in a row depends only on its day number and on split, so two tables made with
    // the same split agree on each day they share. The overlap comparison relies on that.
    for (std::int64_t n = dayNumber(last); n >= dayNumber(first); --n) {
        // This drops day numbers with remainder 0 or 1 on division by 7: 7 gives 12 % 7 = 5 and 8
        // gives 6, but 9 gives 0 and stays. It matches weekends as long as dayNumber counts from a
        // Saturday.
        if ((n + 5) % 7 >= 5)
            continue; // a weekend
        const CivilDate d = dateOfDayNumber(n);
        // The split day itself keeps its full price, and the default of 0 leaves all the tables
        // here unscaled.
        const double scale = n < split ? 0.5 : 1.0;
        // Unscaled closes run from 90.00 to 94.00 in steps of 0.25 and repeat after 17 day
        // numbers.
        const double close = (90.0 + double(n % 17) * 0.25) * scale;
        char line[128];
        std::snprintf(line, sizeof line, "%04d-%02d-%02d,%.2f,%.2f,%.2f,%.2f,%lld,%.2f\n", d.year, d.month, d.day,
                      close - 0.5 * scale, close + 1.0 * scale, close - 1.0 * scale, close, 1000000LL + n % 1000,
                      close * 0.99);
        out += line;
    }
    return out;
}

const CivilDate Start{2026, 10, 1};
const CivilDate Yesterday{2026, 12, 14};
const CivilDate Today{2026, 12, 15};
// All four dates are weekdays. The fresh table therefore holds six saved days, 7 to 11 and 14
// December, plus the new one, the 15th.
const CivilDate OverlapFrom{2026, 12, 7};

} // namespace

class NewDays : public ConvertTest {
protected:
    // The result of converting this table in the context, saved into folder.
    std::string convertInto(const std::filesystem::path& folder, const std::string& table)
    {
        std::filesystem::create_directories(folder);
        // Only this copy gets the other target folder; the test's own context keeps its saveToDir.
        ConversionContext into = context;
        into.saveToDir = folder.string();
        // The download has the same name each time, so results in different folders have equal
        // file names and, in the MetaStock form, equal tickers. Otherwise the byte comparison
        // could not hold.
        writeFile(tempPath("IBM.csv"), table);
        EXPECT_TRUE(convertYahoo(tempPath("IBM.csv"), into));
        return (folder / (context.outputMode == OutputMode::MStockFormat ? "IBM.asc" : "IBM.csv")).string();
    }
    struct Form {
        const char* name;
        OutputMode mode;
        bool ascending;
        bool adjClose;
    };
};

TEST_F(NewDays, TheNewDaysAddedAreByteForByteWhatAFullDownloadWrites)
{
    const Form forms[] = {{"CSV as sent", OutputMode::Csv, false, false},
                          {"CSV, Ascending Order", OutputMode::Csv, true, false},
                          {"Adj Close, as sent", OutputMode::Csv, false, true},
                          {"Adj Close, Ascending Order", OutputMode::Csv, true, true},
                          {"MetaStock history file", OutputMode::MStockFormat, false, false}};
    for (const Form& form : forms) {
        context.outputMode = form.mode;
        context.ascending = form.ascending;
        context.saveAdjClose = form.adjClose;
        const std::string saved = convertInto(root / form.name / "saved", yahooTable(Start, Yesterday));
        // This is the reference: the same period plus the new day, converted in one go.
        const std::string full = convertInto(root / form.name / "full", yahooTable(Start, Today));
        const std::string fresh = convertInto(root / form.name / "fresh", yahooTable(OverlapFrom, Today));

        ASSERT_EQ(newestSavedDay(saved, context), std::optional<CivilDate>(Yesterday)) << form.name;
        const std::string before = readFile(saved);
        // Comparing alone leaves the file as it was.
        EXPECT_EQ(addNewDays(saved, fresh, Yesterday, context, false), NewDaysOutcome::Added) << form.name;
        EXPECT_EQ(readFile(saved), before) << form.name;
        std::vector<std::string> checked;
        EXPECT_EQ(addNewDays(saved, fresh, Yesterday, context, true, &checked), NewDaysOutcome::Added) << form.name;
        EXPECT_EQ(readFile(saved), readFile(full)) << form.name;
        // For the data checks: the header, the day added and the saved day next to it, in
        // the file's order.
        const std::string& all = readFile(full);
        // The lines come back without their line ends, which is why the comparisons below add
        // them.
        ASSERT_EQ(checked.size(), 3u) << form.name;
        EXPECT_EQ(checked[0] + "\r\n", all.substr(0, all.find('\n') + 1)) << form.name;
        // Oldest first, the new day is the last of the three lines; newest first, it stands right
        // below the header.
        const std::string& added = form.ascending || form.mode == OutputMode::MStockFormat ? checked[2] : checked[1];
        EXPECT_NE(all.find("\n" + added + "\r\n"), std::string::npos) << form.name;
        EXPECT_EQ(checkHistoryLines(checked, context.regional), std::vector<std::string>{}) << form.name;
        EXPECT_EQ(newestSavedDay(saved, context), std::optional<CivilDate>(Today)) << form.name;

        // Run again the same day: nothing new, nothing written.
        EXPECT_EQ(
            addNewDays(saved, convertInto(root / form.name / "again", yahooTable(OverlapFrom, Today)), Today, context),
            NewDaysOutcome::Added);
        EXPECT_EQ(readFile(saved), readFile(full)) << form.name;
        EXPECT_EQ(filesIn(root / form.name / "saved").size(), 1u) << "no file left beside the result";
    }
}

TEST_F(NewDays, AnOverlapThatDiffersLeavesTheFileForAWholeHistory)
{
    const std::string saved = convertInto(root / "saved", yahooTable(Start, Yesterday));
    const std::string before = readFile(saved);
    struct Case {
        const char* what;
        std::string freshTable;
    };
    // The split leaves the 14th itself equal and halves only the days before it, so comparing just
    // the newest saved day would miss it. The table holding Today alone shares no day with the
    // saved file, so nothing can confirm that the two belong together.
    const Case cases[] = {
        {"a split on the day before the newest saved one", yahooTable(OverlapFrom, Today, dayNumber(Yesterday))},
        {"a correction of one saved day",
         [] {
             std::string table = yahooTable(OverlapFrom, Today);
             const std::size_t at = table.find("2026-12-10,");
             // Flipping the lowest bit of an ASCII digit gives another digit. The opens are
             // multiples of 0.25, so a final 0 becomes 1 and a final 5 becomes 4: a difference of
             // one cent that still reads as a price.
             table[table.find(',', at + 11) - 1] ^= 1; // its open's last digit
             return table;
         }()},
        {"no saved day in the answer (a gap in the service's data)", yahooTable(Today, Today)},
        {"a day missing from the answer", [] {
             std::string table = yahooTable(OverlapFrom, Today);
             const std::size_t at = table.find("2026-12-09,");
             // The whole row goes, line feed included, so the table stays well formed and only the
             // day is missing.
             table.erase(at, table.find('\n', at) + 1 - at);
             return table;
         }()}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string fresh = convertInto(root / ("fresh" + std::to_string(n++)), c.freshTable);
        EXPECT_EQ(addNewDays(saved, fresh, Yesterday, context), NewDaysOutcome::Differs) << c.what;
        EXPECT_EQ(readFile(saved), before) << c.what;
    }
}

TEST_F(NewDays, AFileThatIsNotOfTheRunsFormHasNoNewestDay)
{
    const std::string saved = convertInto(root / "saved", yahooTable(Start, Yesterday));
    const std::string bytes = readFile(saved);
    struct Case {
        const char* what;
        std::string bytes;
        ConversionContext context;
    };
    ConversionContext ascending = context;
    ascending.ascending = true;
    ConversionContext german = context;
    german.regional = germanSettings();
    ConversionContext metaStock = context;
    metaStock.outputMode = OutputMode::MStockFormat;
    // Most cases reuse the valid bytes and change one thing, either the content or the context
    // they are read with. The first swaps the header alone and keeps the rows; cutting ten bytes
    // removes the last line end and the tail of its record.
    const Case cases[] = {
        {"another program's header", "Date,Open,High,Low,Close,Adj Close,Volume" + bytes.substr(bytes.find('\r')),
         context},
        {"a last line cut off", bytes.substr(0, bytes.size() - 10), context},
        {"newest first where the run writes oldest first", bytes, ascending},
        {"dates of another regional form", bytes, german},
        {"a CSV file where a MetaStock file is written", bytes, metaStock},
        {"an empty file", "", context},
        {"a header alone", "Date,Open,High,Low,Close,Volume\r\n", context},
    };
    for (const Case& c : cases) {
        writeFile(savePath("X.csv"), c.bytes);
        EXPECT_EQ(newestSavedDay(savePath("X.csv"), c.context), std::nullopt) << c.what;
    }
    EXPECT_EQ(newestSavedDay(savePath("none.csv"), context), std::nullopt);
}
