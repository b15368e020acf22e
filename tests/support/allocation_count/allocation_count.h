#pragma once

// Counts the allocations that C++ code makes through operator new on the
// thread that asks, while it asks. The GL driver allocates through malloc and
// on threads of its own, so what is counted is the program's own work. The
// hook replaces the global operator new and delete of the program it is
// linked into: link allocation_count.cpp only into programs that count.
#include <cstddef>

namespace ZorvanTest {

class AllocationCount {
public:
    // Counting on this thread starts at zero.
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount &) = delete;
    AllocationCount &operator=(const AllocationCount &) = delete;

    std::size_t getCount() const;
    std::size_t getBytes() const;

    // With ZORVAN_ALLOCATION_TRACE set in the environment, each counted
    // allocation writes its call stack to stderr, to find where it is made.
    static bool tracing();
    // Switches that tracing on or off for the rest of the run: a test that
    // found allocations traces a count once more, so that its log says where.
    // Set only while no other thread counts.
    static void setTracing(bool on);
};

// Counts the allocations through operator new of every thread of the
// process while it lives (one at a time): a match's workers allocate on
// threads of their own. Traced as AllocationCount's are.
class ProcessAllocationCount {
public:
    ProcessAllocationCount();
    ~ProcessAllocationCount();
    ProcessAllocationCount(const ProcessAllocationCount &) = delete;
    ProcessAllocationCount &operator=(const ProcessAllocationCount &) = delete;

    std::size_t getCount() const;
};

}  // namespace ZorvanTest
