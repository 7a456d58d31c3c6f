#include "helpers/LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local std::size_t locksOnThisThread = 0;
thread_local int activeCounters = 0;
} // namespace

LockCounter::LockCounter()
    : startCount (locksOnThisThread)
{
    ++activeCounters;
}
LockCounter::~LockCounter()
{
    --activeCounters;
}
std::size_t LockCounter::count() const
{
    return locksOnThisThread - startCount;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace
{
using MutexLock = int (*) (pthread_mutex_t*);

// glibc's own function, looked up once; glibc's internal locks do not come through here.
MutexLock realMutexLock()
{
    static const auto real = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    return real;
}

// Looked up before main, while only one thread runs.
[[maybe_unused]] const auto lookedUp = realMutexLock();
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (activeCounters > 0)
        ++locksOnThisThread;
    return realMutexLock() (mutex);
}
#endif
