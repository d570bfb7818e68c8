/*
 * Checks how date patterns are widened, how their separator is found and how a day is written with
 * the locale's month name.
 */
#include "RegionalSettings.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using pelmora::RegionalSettings;

TEST(RegionalSettings, TwoDigitYearsAreWidenedAndNothingElse)
{
    // A single y also grows to four, and the closing dot of "yyyy.MM.dd." must survive.
    const std::pair<const char*, const char*> cases[] = {
        {"M/d/yy", "M/d/yyyy"},     {"dd.MM.yy", "dd.MM.yyyy"}, {"M/d/yyyy", "M/d/yyyy"},
        {"yy-MM-dd", "yyyy-MM-dd"}, {"d/M/y", "d/M/yyyy"},      {"yyyy.MM.dd.", "yyyy.MM.dd."},
    };
    for (const auto& [pattern, widened] : cases)
        EXPECT_EQ(pelmora::widenTwoDigitYear(pattern), widened) << pattern;
}

TEST(RegionalSettings, DateSeparatorIsTheFirstNonLetter)
{
    EXPECT_EQ(pelmora::dateSeparatorOf("M/d/yyyy"), '/');
    EXPECT_EQ(pelmora::dateSeparatorOf("dd.MM.yyyy"), '.');
    EXPECT_EQ(pelmora::dateSeparatorOf("yyyy-MM-dd"), '-');
    // A pattern made of letters only has no separator to find, so the slash is the fallback.
    EXPECT_EQ(pelmora::dateSeparatorOf("ddMMyyyy"), '/');
}

TEST(RegionalSettings, DayMonthYearUsesTwoDigitDayAndLocaleMonth)
{
    RegionalSettings english;
    EXPECT_EQ(pelmora::formatDayMonthYear(english, year{2024} / March / day{5}), "05Mar2024");
    EXPECT_EQ(pelmora::formatDayMonthYear(english, year{2026} / December / day{31}), "31Dec2026");

    RegionalSettings german;
    // Month names count from zero, so index 2 is March. The umlaut takes two bytes in UTF-8 and
    // must come through unchanged.
    german.shortMonthNames[2] = "M\xC3\xA4r";
    EXPECT_EQ(pelmora::formatDayMonthYear(german, year{2024} / March / day{5}), "05M\xC3\xA4r2024");
}
