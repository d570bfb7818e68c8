#pragma once

#include "ConversionContext.h"
#include "FetchSource.h"
#include "SourceTable.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// The folder in the temporary folder where the overlaps are converted.
inline constexpr std::string_view NewDaysFolder = "new-days";

// "Add New Days" in one run: for each entry whose result exists in the run's form, the
// service is asked from a few days before the result's newest day; that answer is
// converted beside the run (in the temporary folder's "new-days" folder) and compared
// with the result. The conversion pass then adds the new days, or converts a whole
// history as usual where the overlap differed (fetched whole again) or the file was not
// one of the run's form.
class NewDaysRun : public NewDaysPlan {
public:
    // Calendar days asked before the newest saved day: a week, so a few trading days.
    static constexpr int OverlapDays = 7;

    NewDaysRun(const SourceRow& row, const ConversionContext& context);
    ~NewDaysRun() override;
    NewDaysRun(const NewDaysRun&) = delete;
    NewDaysRun& operator=(const NewDaysRun&) = delete;

    std::optional<CivilDate> askFrom(const std::string& downloadPath) override;
    bool overlapAgrees(const std::string& downloadPath) override;

    // The conversion of a download of this run: the new days added, or the whole history
    // converted. context is the run's, with its failure and counters.
    bool convert(const std::string& downloadPath, const ConversionContext& context);
    // The data checks' warnings for the entry, after what the run did differently for it:
    // a file that got new days has those days checked, with the saved day next to them
    // (the rest was checked when it was saved); any other, its whole history.
    std::vector<std::string> check(const std::string& downloadPath, int daysLeftOut) const;

private:
    enum class State { Whole, Foreign, Agrees, Differs };
    struct Entry {
        State state = State::Whole;
        CivilDate newest;
        std::vector<std::string> added; // the days added, for the checks (checkHistoryLines)
    };
    std::string freshPath(const std::string& downloadPath) const;
    void clearFreshFolder() const;

    const SourceRow& m_row;
    ConversionContext m_run;                // the run's conversion, into the save folder
    ConversionContext m_fresh;              // the same into the "new-days" folder
    std::string m_freshDir;                 // ends with a separator
    std::map<std::string, Entry> m_entries; // by download path
};

} // namespace pelmora
