/*
 * Pins down how text is split into pieces, which days the calendar accepts and how they are
 * numbered, how numbers are read and written, and how short dates follow a regional pattern. The
 * tests do not build on one another. The clock's idea of today is the one setting changed outside
 * a test's own variables: the short date test fixes it for a two-digit year and then releases it.
 */
#include "CalendarDate.h"
#include "Clock.h"
#include "NumberText.h"
#include "RegionalSettings.h"
#include "SplitToList.h"

#include <gtest/gtest.h>

using namespace pelmora;

TEST(SplitToList, NonEmptyPiecesUntrimmedAppended)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a,b,c", {"a", "b", "c"}},  {"a,,b", {"a", "b"}},   {",a,", {"a"}},
        {"", {}},                    {"abc", {"abc"}},       {" a , b ", {" a ", " b "}},
        {",,,", {}},
    };
    for (const auto& [text, pieces] : cases) {
        // The entry put in first shows that pieces are appended and that the list is not cleared.
        std::vector<std::string_view> list{"kept"};
        SplitToList(text, ",", list);
        std::vector<std::string_view> expected{"kept"};
        expected.insert(expected.end(), pieces.begin(), pieces.end());
        EXPECT_EQ(list, expected) << text;
    }
    std::vector<std::string_view> list;
    // Between b and c two separators stand side by side, and the empty piece between them is
    // dropped.
    SplitToList("a::b::::c", "::", list);
    EXPECT_EQ(list, (std::vector<std::string_view>{"a", "b", "c"}));
}

TEST(CalendarDate, RealDaysOnlyAndTheDayNumberEpoch)
{
    EXPECT_TRUE(isValidDate(2024, 2, 29));
    EXPECT_FALSE(isValidDate(2023, 2, 29));
    EXPECT_FALSE(isValidDate(1900, 2, 29));
    EXPECT_TRUE(isValidDate(2000, 2, 29));
    EXPECT_FALSE(isValidDate(2013, 2, 30));
    EXPECT_FALSE(isValidDate(2013, 13, 1));
    EXPECT_FALSE(isValidDate(0, 1, 1));
    EXPECT_FALSE(isValidDate(10000, 1, 1));
    EXPECT_EQ(dayNumber({1899, 12, 30}), 0);
    EXPECT_EQ(dayNumber({1900, 1, 1}), 2);
    EXPECT_EQ(dayNumber({2013, 6, 21}), 41446);
    // The outer values are 1 January of year 1 and 31 December 9999, the ends of the range
    // isValidDate accepts.
    for (std::int64_t n : {-693593, -1, 0, 1, 41446, 2958465})
        EXPECT_EQ(dayNumber(dateOfDayNumber(n)), n);
}

TEST(NumberText, ParseAndWriteNumbers)
{
    EXPECT_EQ(parseInteger("2013"), 2013);
    EXPECT_EQ(parseInteger("-7"), -7);
    for (const char* bad : {"", "+", "1a", " 1", "0x10", "99999999999999999999"})
        EXPECT_FALSE(parseInteger(bad)) << bad;

    EXPECT_EQ(parseFloat("92.50", '.'), 92.5);
    EXPECT_EQ(parseFloat(" -1.5e2 ", '.'), -150.0);
    EXPECT_EQ(parseFloat("1234,5", ','), 1234.5);
    EXPECT_EQ(parseFloat(".5", '.'), 0.5);
    for (const char* bad : {"", ".", "nan", "inf", "1e999", "1.2.3", "1,5", "--1", "1e", "0x1p3"})
        EXPECT_FALSE(parseFloat(bad, '.')) << bad;

    // At most four decimals are written, without trailing zeros or a zero before the point. The
    // float nearest to 1234.5678 is about 1234.567749, hence the 7 at the end.
    const std::pair<float, const char*> prices[] = {
        {92.50f, "92.5"}, {1234.00f, "1234"}, {0.50f, ".5"}, {0.0f, "0"},
        {1234.5678f, "1234.5677"}, {-0.5f, "-.5"}, {-0.00001f, "0"}, {12.3456789f, "12.3457"},
    };
    for (const auto& [value, text] : prices) {
        std::string out;
        appendPrice(out, value);
        EXPECT_EQ(out, text) << value;
    }
    std::string volume;
    // A float this large holds only multiples of 8, so 123456789 is already 123456792 before it is
    // written.
    appendVolume(volume, 123456789.0f);
    EXPECT_EQ(volume, "123456792");
    volume.clear();
    appendVolume(volume, 0.0f);
    EXPECT_EQ(volume, "0");
}

TEST(ShortDateFormat, WritesAndReadsTheUsersPattern)
{
    RegionalSettings us;
    const ShortDateFormat usDates(us);
    EXPECT_EQ(usDates.format({2013, 6, 21}), "6/21/2013");
    EXPECT_EQ(usDates.parse("6/21/2013"), (CivilDate{2013, 6, 21}));
    EXPECT_EQ(usDates.parse("06/21/2013"), (CivilDate{2013, 6, 21}));

    RegionalSettings german;
    german.shortDatePattern = "dd.MM.yyyy";
    german.dateSeparator = '.';
    const ShortDateFormat deDates(german);
    EXPECT_EQ(deDates.format({2013, 6, 1}), "01.06.2013");
    EXPECT_EQ(deDates.parse("21.06.2013"), (CivilDate{2013, 6, 21}));

    RegionalSettings korean;
    korean.shortDatePattern = "yyyy. M. d.";
    korean.dateSeparator = '.';
    const ShortDateFormat koDates(korean);
    EXPECT_EQ(koDates.format({2013, 6, 21}), "2013. 6. 21.");
    EXPECT_EQ(koDates.parse("2013. 6. 21."), (CivilDate{2013, 6, 21}));

    // A fixed today keeps the century chosen for the year 13 from depending on when the test runs.
    Clock::setToday(std::chrono::year{2026} / 12 / 15);
    EXPECT_EQ(usDates.parse("6/21/13"), (CivilDate{2013, 6, 21}));
    Clock::setToday(std::nullopt);

    // 13/1/2013 fails because the pattern puts the month first and the parts are not swapped to
    // fit.
    for (const char* bad : {"2/30/2013", "6/21", "6/21/2013/1", "x/21/2013", "13/1/2013",
                            "6-21-2013", "", "6/+1/2013"})
        EXPECT_FALSE(usDates.parse(bad)) << bad;
}
