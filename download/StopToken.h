#pragma once

#include <atomic>

namespace pelmora {

// The one way to stop a run under way: ESC, Done, closing the window and an interrupt
// (Ctrl+C, SIGTERM) all set it. The fetch loop stops at its next entry, and the HTTP
// client ends a request under way within moments. Setting it is safe from any thread and
// from a signal handler: it is a lock-free flag and nothing more.
class StopToken {
public:
    void requestStop() noexcept { m_stop.store(true, std::memory_order_relaxed); }
    bool stopRequested() const noexcept { return m_stop.load(std::memory_order_relaxed); }
    // The run goes on after all: a new run starts, or the user chose to go on.
    void withdraw() noexcept { m_stop.store(false, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> m_stop{false};
};

} // namespace pelmora
