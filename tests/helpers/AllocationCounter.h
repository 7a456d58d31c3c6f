#pragma once

#include <cstddef>

// Counts heap allocations (operator new and, outside sanitizer builds, the C allocator) made on
// the calling thread while it is alive; other threads' allocations are not counted. Used to prove that the audio callback never allocates.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    std::size_t count() const;

private:
    std::size_t startCount;
};
