/*
 * Replaces the global operator new and delete family and, outside sanitizer builds, malloc,
 * calloc, realloc and free. Each allocation is counted on the thread that makes it while at least
 * one AllocationCounter on that thread is alive. A counter records the thread's running total when
 * it is built and reports the difference, so nested counters each see what was allocated since
 * they started. The memory itself comes from glibc's internal entry points, or from the C library
 * under the sanitizers.
 */
#include "helpers/AllocationCounter.h"

#include <cstdlib>
#include <new>

// glibc's own allocator entry points: the replacements below count, then forward to them.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' own allocator must see every block to check it.
void* rawAllocate (std::size_t size) { return std::malloc (size); }
void* rawAllocateAligned (std::size_t alignment, std::size_t size)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // alignment 64 and size 100 give 128.
    return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
}
void rawFree (void* p) { std::free (p); }
#else
// Calling glibc directly, not the replaced malloc below, keeps one operator new from being counted
// twice.
void* rawAllocate (std::size_t size) { return __libc_malloc (size); }
void* rawAllocateAligned (std::size_t alignment, std::size_t size) { return __libc_memalign (alignment, size); }
void rawFree (void* p) { __libc_free (p); }
#endif

thread_local std::size_t allocationsOnThisThread = 0;
// The number of live counters on this thread; the total only grows while it is above zero.
thread_local int activeCounters = 0;

void countAllocation() noexcept
{
    if (activeCounters > 0)
        ++allocationsOnThisThread;
}

void* allocate (std::size_t size)
{
    countAllocation();
    // A zero-byte request still needs a distinct non-null pointer, so one byte is asked for.
    if (void* p = rawAllocate (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    if (void* p = rawAllocateAligned (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

AllocationCounter::AllocationCounter() : startCount (allocationsOnThisThread) { ++activeCounters; }
AllocationCounter::~AllocationCounter() { --activeCounters; }
// For example, a total of 10 at construction and 13 now gives 3.
std::size_t AllocationCounter::count() const { return allocationsOnThisThread - startCount; }

// The C allocator is counted as well: JUCE's HeapBlock and other C-style buffers use it.
// The sanitizers replace it themselves, so there only operator new is counted.
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
extern "C" void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    countAllocation();
    // Counted as one allocation whether the call grows, shrinks or starts from null.
    return __libc_realloc (p, size);
}

extern "C" void free (void* p)
{
    __libc_free (p);
}
#endif

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn allocate's bad_alloc into a null return.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every delete form ends in rawFree, which matches the allocator the blocks came from in each
// build.
void operator delete (void* p) noexcept { rawFree (p); }
void operator delete[] (void* p) noexcept { rawFree (p); }
void operator delete (void* p, std::size_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::size_t) noexcept { rawFree (p); }
void operator delete (void* p, std::align_val_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { rawFree (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { rawFree (p); }
