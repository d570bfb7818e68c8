#pragma once

#include <string>

namespace pelmora {

enum class EntryState { Unchecked, Checked, Grayed };

// The window as a run sees it: the download list, the progress it shows, the ESC key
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
    virtual bool escDown() const = 0;

    // Hourglass and "Wait..." while fetching; off again at its end.
    virtual void beginFetching(int toFetch) = 0;
    virtual void showFetching(int number, int total) = 0; // label and one progress step
    virtual void scrollList() = 0;
    virtual void endFetching() = 0; // progress hidden, list caption back

    // "<problem>" + "Try remaining Symbols/Tickers?"; true for Yes. A transport fault
    // is introduced as such.
    virtual bool askTryRemaining(const std::string& problem, bool transportFault) = 0;

    // The service refuses every further request: the run ends at once. reason says why
    // and how many tickers remain; the user must see it.
    virtual void runStopped(const std::string& reason) = 0;

    // What became of an entry, for hosts that report it: its fetch failed for reason, or
    // the conversion pass saved its download or could not.
    virtual void fetchFailed(int /*index*/, const std::string& /*reason*/) {}
    virtual void entryConverted(int /*index*/, const std::string& /*downloadPath*/, bool /*saved*/) {}
};

} // namespace pelmora
