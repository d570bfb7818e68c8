#pragma once

// The download list as a run sees it, for tests of the fetch loop and the sources: the
// entries and their states, the questions asked, answered from
// answers in turn or Yes when none are left, what ended the run, and ESC held from a given call of
// processMessages on (it sets the run's stop at that call and each one after it).

#include "RunHost.h"

#include <deque>
#include <string>
#include <vector>

class ListRunHost : public pelmora::RunHost {
public:
    explicit ListRunHost(std::vector<std::string> list) : entries(std::move(list)), states(entries.size()) {}

    int entryCount() const override { return int(entries.size()); }
    std::string entryText(int i) const override { return entries[std::size_t(i)]; }
    pelmora::EntryState entryState(int i) const override { return states[std::size_t(i)]; }
    void setEntryState(int i, pelmora::EntryState s) override { states[std::size_t(i)] = s; }
    void processMessages() override
    {
        if (++calls >= escFromCall && escFromCall > 0)
            stopToken().requestStop();
    }
    void beginFetching(int) override {}
    void showFetching(int, int) override {}
    void fetchingEntry(int) override {}
    void endFetching() override {}
    bool askTryRemaining(const std::string& problem, bool transport) override
    {
        questions.push_back(!asWindow ? problem
                                      : (transport ? "We have problem: " : "") + problem + "\n\r" +
                                            "Try remaining Symbols/Tickers?");
        if (answers.empty())
            return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }

    void runStopped(const std::string& reason) override { stops.push_back(reason); }

    std::vector<std::string> entries;
    std::vector<pelmora::EntryState> states;
    std::deque<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> stops; // what runStopped was told
    int calls = 0;                  // of processMessages
    int escFromCall = 0;            // 0: never
    bool asWindow = false;          // questions kept as the window words them, not their problem alone
};
