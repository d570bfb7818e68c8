/*
 * Keeps one state per ticker for a benchmark run: the run reads the ticker names here and writes
 * states back through setEntryState, and the count of checked tickers is taken from those states
 * afterwards.
 */
#pragma once

#include "RunHost.h"

#include <algorithm>
#include <string>
#include <vector>

// A run's host that shows nothing and goes on after every failure; it counts the tickers
// saved and those the data checks warned about.
class QuietHost : public pelmora::RunHost {
public:
    explicit QuietHost(int count) : m_states(std::size_t(count), pelmora::EntryState::Unchecked) {}
    int entryCount() const override { return int(m_states.size()); }
    // The name comes from the row number alone: row 0 is T1000 and row 124 is T1124, so no two
    // rows share one.
    std::string entryText(int i) const override { return "T" + std::to_string(1000 + i); }
    pelmora::EntryState entryState(int i) const override { return m_states[std::size_t(i)]; }
    void setEntryState(int i, pelmora::EntryState s) override { m_states[std::size_t(i)] = s; }
    void processMessages() override {}
    void beginFetching(int) override {}
    void showFetching(int, int) override {}
    void fetchingEntry(int) override {}
    void endFetching() override {}
    bool askTryRemaining(const std::string&, bool) override { return true; }
    void runStopped(const std::string&) override {}
    // The bool adds 0 or 1, so a ticker with three warnings still counts once.
    void entryChecked(int, const std::vector<std::string>& warnings) override { m_warnings += !warnings.empty(); }
    int checked() const { return int(std::count(m_states.begin(), m_states.end(), pelmora::EntryState::Checked)); }
    int warned() const { return m_warnings; }

private:
    std::vector<pelmora::EntryState> m_states;
    int m_warnings = 0;
};
