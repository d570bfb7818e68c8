/*
 * Calls the core text, number and date helpers directly and compares them with results written out
 * by hand. Most tests walk a table that pairs an input with its expected output and print the
 * input on failure, so a new rule is usually a new row. Text that must be refused has tables of
 * its own. The tests share nothing but the date of today held by Clock, which the date test sets
 * and then clears.
 */
#include "CalendarDate.h"
#include "Clock.h"
#include "MonthAbbreviations.h"
#include "NumberText.h"
#include "PercentEncoding.h"
#include "RegionalSettings.h"
#include "SplitToList.h"
#include "TextHelpers.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace pelmora;

TEST(splitToList, NonEmptyPiecesUntrimmedAppended)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a,b,c", {"a", "b", "c"}}, {"a,,b", {"a", "b"}},        {",a,", {"a"}}, {"", {}},
        {"abc", {"abc"}},           {" a , b ", {" a ", " b "}}, {",,,", {}},
    };
    for (const auto& [text, pieces] : cases) {
        // The entry put in beforehand shows that splitToList adds to its output, since clearing
        // the list would lose it. The expected views point into the strings of cases, which
        // outlive the loop.
        std::vector<std::string_view> list{"kept"};
        splitToList(text, ",", list);
        std::vector<std::string_view> expected{"kept"};
        expected.insert(expected.end(), pieces.begin(), pieces.end());
        EXPECT_EQ(list, expected) << text;
    }
    std::vector<std::string_view> list;
    splitToList("a::b::::c", "::", list);
    EXPECT_EQ(list, (std::vector<std::string_view>{"a", "b", "c"}));
}

TEST(CalendarDate, RealDaysOnlyAndTheDayNumberEpoch)
{
    EXPECT_TRUE(isValidDate(2024, 2, 29));
    EXPECT_FALSE(isValidDate(2023, 2, 29));
    // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
    EXPECT_FALSE(isValidDate(1900, 2, 29));
    EXPECT_TRUE(isValidDate(2000, 2, 29));
    EXPECT_FALSE(isValidDate(2013, 2, 30));
    EXPECT_FALSE(isValidDate(2013, 13, 1));
    EXPECT_FALSE(isValidDate(0, 1, 1));
    EXPECT_FALSE(isValidDate(10000, 1, 1));
    // Day 0 is 30 December 1899, so 31 December is 1 and 1 January 1900 is 2.
    EXPECT_EQ(dayNumber({1899, 12, 30}), 0);
    EXPECT_EQ(dayNumber({1900, 1, 1}), 2);
    EXPECT_EQ(dayNumber({2013, 6, 21}), 41446);
    // The round trip reaches from 1 January of year 1 to 31 December 9999, the years isValidDate
    // accepts, and crosses zero into negative numbers.
    for (std::int64_t n : {-693593, -1, 0, 1, 41446, 2958465})
        EXPECT_EQ(dayNumber(dateOfDayNumber(n)), n);
}

TEST(NumberText, ParseAndWriteNumbers)
{
    EXPECT_EQ(parseInteger("2013"), 2013);
    EXPECT_EQ(parseInteger("-7"), -7);
    // A leading blank fails here though parseFloat takes one, and the last text is too large for
    // 64 bits.
    for (const char* bad : {"", "+", "1a", " 1", "0x10", "99999999999999999999"})
        EXPECT_FALSE(parseInteger(bad)) << bad;

    EXPECT_EQ(parseFloat("92.50", '.'), 92.5);
    EXPECT_EQ(parseFloat(" -1.5e2 ", '.'), -150.0);
    EXPECT_EQ(parseFloat("1234,5", ','), 1234.5);
    EXPECT_EQ(parseFloat(".5", '.'), 0.5);
    for (const char* bad : {"", ".", "nan", "inf", "1e999", "1.2.3", "1,5", "--1", "1e", "0x1p3"})
        EXPECT_FALSE(parseFloat(bad, '.')) << bad;

    // Prices keep at most four decimals, volumes none; both exactly as the text says.
    const std::pair<const char*, const char*> prices[] = {
        {"92.50", "92.5"},
        {"1234.00", "1234"},
        {"0.50", ".5"},
        {"0", "0"},
        {"1234.5678", "1234.5678"},
        {"-0.5", "-.5"},
        {"-0.00001", "0"},
        {"12.3456789", "12.3457"},
        {"0.00005", ".0001"},
        {"-0.00005", "-.0001"},
        {"0.99995", "1"},
        {"10398.10", "10398.1"},
        {"1.2345e+02", "123.45"},
        {"1.2345E+02", "123.45"},
        {" 7 ", "7"},
        {"+.25", ".25"},
        {"922337203685477.5807", "922337203685477.5807"},
    };
    for (const auto& [text, written] : prices) {
        // The value is a whole count of ten-thousandths: 92.50 becomes 925000 and is written
        // without its trailing zero. Halves round away from zero, so -0.00005 becomes -1 unit,
        // written -.0001, while -0.00001 becomes 0 and must lose its sign.
        const auto value = parseScaled(text, '.', 4);
        ASSERT_TRUE(value) << text;
        std::string out;
        appendPrice(out, *value);
        EXPECT_EQ(out, written) << text;
    }
    const std::pair<const char*, const char*> volumes[] = {
        {"123456789", "123456789"},
        {"4294967296", "4294967296"},
        {"9223372036854775807", "9223372036854775807"},
        {"1000.5", "1001"},
        {"1000.49", "1000"},
        {"-0.4", "0"},
        {"0", "0"},
        {"-12", "-12"},
    };
    for (const auto& [text, written] : volumes) {
        // With no decimals the unit is one. The largest volume has more digits than a double
        // keeps, so a way through floating point would change it.
        const auto value = parseScaled(text, '.', 0);
        ASSERT_TRUE(value) << text;
        std::string out;
        appendVolume(out, *value);
        EXPECT_EQ(out, written) << text;
    }
    EXPECT_EQ(parseScaled("1234,5", ',', 4), 12345000);
    // The last text is one unit beyond the largest signed 64-bit count and must fail instead of
    // wrapping.
    for (const char* bad : {"", ".", "-", "nan", "1e39", "1.2.3", "1,5", "x", "922337203685477.5808"})
        EXPECT_FALSE(parseScaled(bad, '.', 4)) << bad;
    EXPECT_FALSE(parseScaled("9223372036854775808", '.', 0));
}

namespace {
std::string written(const ShortDateFormat& dates, const CivilDate& date)
{
    std::string out = "kept ";
    dates.append(out, date);
    return out;
}
} // namespace

TEST(ShortDateFormat, WritesAndReadsTheUsersPattern)
{
    RegionalSettings us;
    const ShortDateFormat usDates(us);
    EXPECT_EQ(written(usDates, {2013, 6, 21}), "kept 6/21/2013");
    EXPECT_EQ(usDates.parse("6/21/2013"), (CivilDate{2013, 6, 21}));
    EXPECT_EQ(usDates.parse("06/21/2013"), (CivilDate{2013, 6, 21}));

    RegionalSettings german;
    german.shortDatePattern = "dd.MM.yyyy";
    german.dateSeparator = '.';
    const ShortDateFormat deDates(german);
    EXPECT_EQ(written(deDates, {2013, 6, 1}), "kept 01.06.2013");
    EXPECT_EQ(deDates.parse("21.06.2013"), (CivilDate{2013, 6, 21}));

    RegionalSettings korean;
    korean.shortDatePattern = "yyyy. M. d.";
    korean.dateSeparator = '.';
    const ShortDateFormat koDates(korean);
    EXPECT_EQ(written(koDates, {2013, 6, 21}), "kept 2013. 6. 21.");
    EXPECT_EQ(koDates.parse("2013. 6. 21."), (CivilDate{2013, 6, 21}));

    // A two-digit year is read against today, so today is fixed first: in 2026, 13 means 2013.
    // Clock must be cleared afterwards, or later tests would run with this date.
    Clock::setToday(std::chrono::year{2026} / 12 / 15);
    EXPECT_EQ(usDates.parse("6/21/13"), (CivilDate{2013, 6, 21}));
    Clock::setToday(std::nullopt);

    for (const char* bad : {"2/30/2013", "6/21", "6/21/2013/1", "x/21/2013", "13/1/2013", "6-21-2013", "", "6/+1/2013"})
        EXPECT_FALSE(usDates.parse(bad)) << bad;
}

TEST(TextHelpers, BeforeAndAfterTheFirstDelimiter)
{
    EXPECT_EQ(textBefore("BRK.B.X", "."), "BRK");
    // Without the delimiter textBefore gives the whole text and textAfter nothing. Likewise
    // textBetween gives the rest when the end is missing and nothing when the start is.
    EXPECT_EQ(textBefore("IBM", "."), "IBM");
    EXPECT_EQ(textAfter("LON:BP:X", ":"), "BP:X");
    EXPECT_EQ(textAfter("IBM", ":"), "");
    EXPECT_EQ(textAfter("a::b", "::"), "b");
    EXPECT_EQ(textBefore("aXb", "x"), "aXb"); // case counts
    EXPECT_EQ(textBetween("a[x]b[y]", "[", "]"), "x");
    EXPECT_EQ(textBetween("a[x", "[", "]"), "x");
    EXPECT_EQ(textBetween("a(x)", "[", "]"), "");
}

TEST(TextHelpers, ReplacementsKeepOrIgnoreCase)
{
    EXPECT_EQ(replaceAll("a.b.A.", ".", ""), "abA");
    EXPECT_EQ(replaceAll("AT&amp;T &AMP;", "&amp;", "&"), "AT&T &AMP;");
    EXPECT_EQ(replaceIgnoringCase("AT&amp;T &AMP;", "&amp;", "&", true), "AT&T &");
}

TEST(MonthAbbreviations, EnglishWhateverTheLanguage)
{
    const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(monthAbbreviation(month), names[month - 1]);
        EXPECT_EQ(monthOfAbbreviation(names[month - 1]), month);
    }
    // Case and length must match exactly; 0, which is no month, means not found.
    for (const char* other : {"", "JUN", "jun", "June", "Ju", "Mai", " Jun"})
        EXPECT_EQ(monthOfAbbreviation(other), 0) << other;
    EXPECT_EQ(monthAbbreviation(0), "");
    EXPECT_EQ(monthAbbreviation(13), "");
}

// The forms differ in three places: a blank is %20 or +, and ~ and * swap which one is escaped.
// The text with a zero byte is built with its length, since a plain literal would end at that
// byte.
TEST(PercentEncoding, AddressPartsAndFormValues)
{
    // text, as a part of an address, as a form value
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"IBM", "IBM", "IBM"},
        {"^GSPC", "%5EGSPC", "%5EGSPC"},
        {"EURUSD=X", "EURUSD%3DX", "EURUSD%3DX"},
        {"a b&c", "a%20b%26c", "a+b%26c"},
        {"-._~*", "-._~%2A", "-._%7E*"},
        {"SOCI\xC9T\xC9", "SOCI%C9T%C9", "SOCI%C9T%C9"},
        {std::string("a\0b", 3), "a%00b", "a%00b"},
        {"", "", ""},
    };
    for (const auto& [text, inAddress, inForm] : cases) {
        EXPECT_EQ(percentEncoded(text), inAddress) << text;
        EXPECT_EQ(percentEncoded(text, PercentForm::FormValue), inForm) << text;
    }
}

TEST(PercentEncoding, DecodingTakesBackAnAddressPartAndLeavesBrokenEscapesAsTheyAre)
{
    for (const std::string text : {"IBM", "^GSPC", "p@ss:w%rd", "a b&c", "SOCI\xC9T\xC9"})
        EXPECT_EQ(percentDecoded(percentEncoded(text)), text) << text;
    // text, decoded
    const std::pair<std::string, std::string> cases[] = {
        {"%", "%"}, {"100%", "100%"}, {"%4", "%4"}, {"%zz", "%zz"}, {"%4g1", "%4g1"}, {"%41%42", "AB"}, {"%7e", "~"},
    };
    // A percent sign without two hex digits behind it stays; the digits count in either case.
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(percentDecoded(text), decoded) << text;
}
