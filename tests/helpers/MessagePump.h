#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// The build forbids modal loops, so MessageManager::runDispatchLoopUntil does not exist.
// Tests run the message queue through the same dispatch step the framework's own loop uses
// (defined in juce_events for Linux), so asynchronous callbacks arrive as they would in a host.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace messagePump
{
// Dispatches messages until done() holds or the time is up; true when done() held.
inline bool runUntil (const std::function<bool()>& done, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        if (!juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Dispatches what is waiting now, without waiting for more.
inline void dispatchPending()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Dispatches everything that arrives within the given time.
inline void runFor (int milliseconds)
{
    runUntil ([] { return false; }, milliseconds);
}
} // namespace messagePump
