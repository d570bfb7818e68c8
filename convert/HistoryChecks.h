#pragma once

#include "CalendarDate.h"
#include "RegionalSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelmora {

// What can look wrong in a saved history. The data are never changed for it: each kind
// is told once per ticker, with how many days it concerns and the first of them.
enum class WarningKind {
    OutOfOrder,   // a day against the file's order
    Twice,        // a day right after itself
    HighBelowLow, // the high under the low
    OutsideRange, // the open or the close outside [low, high]
    NotPositive,  // a price of 0 or below
    LeftOut,      // days the service sent with a value missing (null), not saved
    Gap,          // more than a week of weekdays without a day
    BigChange,    // a close more than 40 % from the day before's: an unadjusted split?
};

// One day as a saved file holds it; a file of the close alone has no open, high or low.
struct CheckedDay {
    CivilDate date;
    bool hasRange = false;
    double open = 0, high = 0, low = 0, close = 0;
};

// The checks, a day at a time in the file's order, in constant memory.
class HistoryChecker {
public:
    void add(const CheckedDay& day);
    // Days a conversion left out; they have no date in the file.
    void addLeftOut(int count) { m_leftOut += count; }
    // One text per kind found, in the order of WarningKind: "2 days out of order (first
    // 2024-03-05)".
    std::vector<std::string> warnings() const;

private:
    struct Found {
        int count = 0;
        CivilDate first;
    };
    void note(WarningKind kind, const CivilDate& date);

    Found m_found[8];
    int m_leftOut = 0;
    bool m_havePrevious = false;
    CheckedDay m_previous;
    int m_order = 0; // +1 oldest first, -1 newest first, 0 not known yet
};

// The checks over a result a run saved (a CSV quote file in either order, its adjusted
// close form, or a MetaStock ASCII history file), read a line at a time and never
// written. CSV dates are read in the regional form they were written in. A file that
// cannot be read as one of these gets no warning but "not checked".
std::vector<std::string> checkSavedHistory(const std::string& path, const RegionalSettings& regional,
                                           int daysLeftOut = 0);

// The same over lines of such a file held in memory, its header first: the days a run
// added to a saved history, with the saved day next to them.
std::vector<std::string> checkHistoryLines(const std::vector<std::string>& lines, const RegionalSettings& regional,
                                           int daysLeftOut = 0);

// The warnings of a ticker in one field, as the report writes them.
std::string joinWarnings(const std::vector<std::string>& warnings);

} // namespace pelmora
