/*
 * Brings saved histories up to date by adding the days they lack instead of rewriting them. For
 * one download path the order is askFrom, then overlapAgrees once the answer is there, then
 * convert, then check; the path's Entry in m_entries carries the state between them. A short
 * answer is converted into a folder of its own, and convert adds from that file only if the
 * overlap agreed; otherwise the download is converted as usual.
 */
#include "NewDaysRun.h"

#include "Conversion.h"
#include "HistoryChecks.h"
#include "NewDays.h"
#include "TextFiles.h"

#include <filesystem>
#include <system_error>

namespace pelmora {

NewDaysRun::NewDaysRun(const SourceRow& row, const ConversionContext& context)
    : m_row(row), m_run(context), m_fresh(context), m_freshDir(joinPath(context.tempDir, NewDaysFolder) + "/")
{
    // The run holds the run lock: what a killed run left there is nobody's.
    clearFreshFolder();
    std::error_code error;
    // Makes one level only, so the temporary folder itself has to exist already.
    std::filesystem::create_directory(std::filesystem::path(m_freshDir), error);
    // Both copies lose their links to the run's failure and counters, so trial conversions report
    // nothing there; convert gets a context that still has them.
    m_run.failure = nullptr;
    m_run.daysLeftOut = nullptr;
    m_fresh.failure = nullptr;
    m_fresh.daysLeftOut = nullptr;
    m_fresh.saveToDir = m_freshDir;
}

NewDaysRun::~NewDaysRun()
{
    clearFreshFolder();
}

void NewDaysRun::clearFreshFolder() const
{
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(m_freshDir), error);
}

std::string NewDaysRun::freshPath(const std::string& downloadPath) const
{
    return conversionOutputPath(downloadPath, m_fresh);
}

std::optional<CivilDate> NewDaysRun::askFrom(const std::string& downloadPath)
{
    Entry& entry = m_entries[downloadPath];
    // A path asked about again starts afresh, without the state, added days or converted file of
    // the time before.
    entry = Entry();
    removeFile(freshPath(downloadPath));
    const std::string result = conversionOutputPath(downloadPath, m_run);
    // No date means the whole history is asked for. Here the state stays Whole, so check adds no
    // remark of its own.
    if (!fileExists(result))
        return std::nullopt;
    const std::optional<CivilDate> newest = newestSavedDay(result, m_run);
    if (!newest) {
        entry.state = State::Foreign;
        return std::nullopt;
    }
    entry.newest = *newest;
    // Starting from Differs, convert cannot add to the saved file unless overlapAgrees has said
    // yes.
    entry.state = State::Differs; // until the overlap is seen
    // With 4 March 2024 as the newest day, the answer is asked from 26 February.
    return dateOfDayNumber(dayNumber(*newest) - OverlapDays);
}

bool NewDaysRun::overlapAgrees(const std::string& downloadPath)
{
    Entry& entry = m_entries[downloadPath];
    const std::string fresh = freshPath(downloadPath);
    bool agrees = false;
    try {
        // A conversion that returns false skips the comparison. The false at the end makes this
        // the comparing pass; convert passes true to add the days.
        agrees = m_row.convert(downloadPath, m_fresh) &&
                 addNewDays(conversionOutputPath(downloadPath, m_run), fresh, entry.newest, m_run, false) ==
                     NewDaysOutcome::Added;
    } catch (const std::exception&) {
        agrees = false; // an answer that does not convert is fetched whole and judged as usual
    }
    if (!agrees)
        removeFile(fresh);
    // On agreement the converted file stays in the folder, because convert reads the new days from
    // it.
    entry.state = agrees ? State::Agrees : State::Differs;
    return agrees;
}

bool NewDaysRun::convert(const std::string& downloadPath, const ConversionContext& context)
{
    const auto found = m_entries.find(downloadPath);
    if (found == m_entries.end() || found->second.state != State::Agrees)
        return m_row.convert(downloadPath, context);
    const std::string fresh = freshPath(downloadPath);
    // The saved file is compared again while adding, and the lines added are kept in the entry for
    // check.
    const NewDaysOutcome outcome = addNewDays(conversionOutputPath(downloadPath, context), fresh, found->second.newest,
                                              context, true, &found->second.added);
    removeFile(fresh);
    // Changed since the overlap was compared (by someone else): nothing is guessed.
    if (outcome == NewDaysOutcome::Differs)
        context.noteFailure("The saved file \"" + conversionOutputPath(downloadPath, context) +
                            "\" changed during the run; it was left as it was.");
    return outcome == NewDaysOutcome::Added;
}

std::vector<std::string> NewDaysRun::check(const std::string& downloadPath, int daysLeftOut) const
{
    const std::string result = conversionOutputPath(downloadPath, m_run);
    // Looked up with find, as this method is const and must not create an entry; an unknown path
    // counts as Whole.
    const auto found = m_entries.find(downloadPath);
    const State state = found == m_entries.end() ? State::Whole : found->second.state;
    if (state == State::Agrees) {
        if (found->second.added.empty())
            return {}; // nothing new was saved
        return checkHistoryLines(found->second.added, m_run.regional, daysLeftOut);
    }
    std::vector<std::string> warnings;
    if (state == State::Differs)
        warnings.push_back("rewritten whole: the saved days before the new ones differ from the service's (a split, "
                           "a dividend or a correction)");
    else if (state == State::Foreign)
        warnings.push_back("fetched whole: the saved file is not one this run writes");
    // The checks' own warnings follow the remark on what the run did.
    for (std::string& warning : checkSavedHistory(result, m_run.regional, daysLeftOut))
        warnings.push_back(std::move(warning));
    return warnings;
}

} // namespace pelmora
