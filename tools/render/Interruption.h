#pragma once

#include <atomic>
#include <thread>

// Ctrl+C (SIGINT), SIGTERM and SIGHUP end a run between two blocks: the workers stop, the
// files in flight are removed, and the tool exits with 128 + the signal's number. No signal
// handler runs: the three are blocked in every thread and taken by one thread of its own
// (sigwait), which only notes which signal came.
class Interruption
{
public:
    // Blocks the signals in the calling thread and so in every thread started after it: one
    // instance, constructed first thing in main, before anything starts a thread.
    Interruption();
    ~Interruption();

    Interruption (const Interruption&) = delete;
    Interruption& operator= (const Interruption&) = delete;

    // The first of the signals that came, or 0; any thread.
    static int signal() noexcept { return received.load(); }
    static bool requested() noexcept { return signal() != 0; }

    // What a shell reports for a process that the signal ended.
    static int exitStatus() noexcept { return 128 + signal(); }

    // "SIGINT", "SIGTERM" or "SIGHUP".
    static const char* signalName() noexcept;

private:
    static inline std::atomic<int> received{0};
    std::atomic<bool> stopping{false};
    std::thread waiter;
};
