#pragma once

#include "StopToken.h"

#include <string>
#include <vector>

namespace pelmora {

enum class EntryState { Unchecked, Checked, Grayed };

// The window as a run sees it: the download list, the progress it shows, the run's stop
// and the one question a run asks.
class RunHost {
public:
    virtual ~RunHost() = default;

    virtual int entryCount() const = 0;
    virtual std::string entryText(int index) const = 0;
    virtual EntryState entryState(int index) const = 0;
    virtual void setEntryState(int index, EntryState state) = 0;

    // Lets the window handle what is waiting: paint, buttons, keys.
    virtual void processMessages() = 0;
    // Set by whatever stops the run (ESC, Done, a close, an interrupt); the host's own.
    StopToken& stopToken() { return m_stop; }
    bool stopRequested() const { return m_stop.stopRequested(); }

    // Hourglass and "Wait..." while fetching; off again at its end.
    virtual void beginFetching(int toFetch) = 0;
    virtual void showFetching(int number, int total) = 0; // label and one progress step
    // The entry at index is fetched now: the window shows which, and keeps it in view.
    virtual void fetchingEntry(int index) = 0;
    virtual void endFetching() = 0; // progress hidden, list caption back

    // "<problem>" + "Try remaining Symbols/Tickers?"; true for Yes. A transport fault
    // is introduced as such.
    virtual bool askTryRemaining(const std::string& problem, bool transportFault) = 0;

    // The service refuses every further request: the run ends at once. reason says why
    // and how many tickers remain; the user must see it.
    virtual void runStopped(const std::string& reason) = 0;

    // What became of an entry, for hosts that report it: its fetch failed for reason, or
    // the conversion pass saved its download or could not; failure: the system's cause
    // when a file could not be opened, made or written, else empty.
    virtual void fetchFailed(int /*index*/, const std::string& /*reason*/) {}
    // The data checks' warnings on the history saved for an entry, told before
    // entryConverted; none when nothing looked wrong.
    virtual void entryChecked(int /*index*/, const std::vector<std::string>& /*warnings*/) {}
    virtual void entryConverted(int /*index*/, const std::string& /*downloadPath*/, bool /*saved*/,
                                const std::string& /*failure*/)
    {}

private:
    StopToken m_stop;
};

} // namespace pelmora
