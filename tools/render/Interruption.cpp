/*
 * Sets up one thread that waits for SIGINT, SIGTERM and SIGHUP, which the constructor has blocked,
 * and records the first one in the shared static received. The destructor wakes that thread and
 * joins it. signalName turns whatever received holds into text.
 */
#include "Interruption.h"

#include <csignal>
#include <pthread.h>

namespace
{
sigset_t endingSignals()
{
    sigset_t signals;
    sigemptyset (&signals);
    for (const auto signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset (&signals, signal);
    return signals;
}
} // namespace

Interruption::Interruption()
{
    const auto signals = endingSignals();
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);

    waiter = std::thread (
        [this, signals]
        {
            for (;;)
            {
                auto signal = 0;
                // The thread ends when sigwait fails or once stopping is set, so the destructor's
                // own SIGHUP is never recorded as a request.
                if (sigwait (&signals, &signal) != 0 || stopping.load())
                    return;
                auto none = 0;
                received.compare_exchange_strong (none, signal); // a second Ctrl+C changes nothing
            }
        });
}

Interruption::~Interruption()
{
    // Wakes the waiting thread with a signal only it can take.
    stopping = true;
    pthread_kill (waiter.native_handle(), SIGHUP);
    waiter.join();
}

const char* Interruption::signalName() noexcept
{
    switch (signal())
    {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}
