#pragma once

#include <cstddef>

// Counts pthread_mutex_lock calls (every juce::CriticalSection, std::mutex and message post
// goes through it) made on the calling thread while it is alive; other threads' locks are
// not counted. The sanitizers intercept the same function to watch locks themselves, so
// there nothing is counted and isAvailable() says so.
class LockCounter
{
public:
    LockCounter();
    ~LockCounter();

    LockCounter (const LockCounter&) = delete;
    LockCounter& operator= (const LockCounter&) = delete;

    std::size_t count() const;

    static constexpr bool isAvailable()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        return false;
#else
        return true;
#endif
    }

private:
    std::size_t startCount;
};
