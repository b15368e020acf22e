/*
 * Replaces global operator new and delete with versions over malloc and free, so that allocations
 * can be counted while a counter object lives. The allocating forms here pass through note, which
 * adds to the calling thread's totals, the process-wide total or both, depending on which switches
 * are on. The counter objects hold no data: their constructors reset the shared totals and turn a
 * switch on, and their destructors turn it off.
 */
#include "allocation_count.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
// Set while a trace is written, so that an allocation inside backtrace leaves note at once instead
// of starting another trace.
thread_local bool inTrace = false;
thread_local std::size_t counted = 0;
thread_local std::size_t countedBytes = 0;

std::atomic<bool> countingProcess{false};
std::atomic<std::size_t> countedInProcess{0};

bool traceRequested = std::getenv("ZORVAN_ALLOCATION_TRACE") != nullptr;

void note(std::size_t size) {
    if (inTrace) return;
    // Relaxed order is enough for a tally: fetch_add loses no increment, and no other data is
    // published through it.
    const bool process = countingProcess.load(std::memory_order_relaxed);
    if (!counting && !process) return;
    if (process) countedInProcess.fetch_add(1, std::memory_order_relaxed);
    if (counting) {
        ++counted;
        countedBytes += size;
    }
    if (!traceRequested) return;
    // backtrace may allocate on its first call: that one is not counted.
    inTrace = true;
    void *frames[24];
    const int depth = backtrace(frames, 24);
    static const char separator[] = "--- counted allocation\n";
    const ssize_t written = write(STDERR_FILENO, separator, sizeof(separator) - 1);
    (void)written;
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    inTrace = false;
}

void *allocate(std::size_t size) {
    note(size);
    // malloc(0) may return null, which the next line would take for exhausted memory, so a request
    // for 0 bytes asks for 1.
    void *memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void *allocateAligned(std::size_t size, std::align_val_t alignment) {
    note(size);
    void *memory = nullptr;
    std::size_t align = static_cast<std::size_t>(alignment);
    // posix_memalign rejects alignments below a pointer's size: with 8-byte pointers, 4 is raised
    // to 8 and 64 stays. Its blocks are released with free, like the plain ones.
    if (align < sizeof(void *)) align = sizeof(void *);
    if (posix_memalign(&memory, align, size == 0 ? 1 : size) != 0) throw std::bad_alloc();
    return memory;
}

}  // namespace

void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    // An exception leaving a noexcept function would end the program, so the bad_alloc becomes the
    // null that nothrow callers check for.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void *operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void *operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete[](void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
void operator delete[](void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
void operator delete(void *memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void *memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void *memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

namespace ZorvanTest {

// The totals belong to the thread, not the object: a second object on the same thread restarts the
// first one's count, and the end of either stops both.
AllocationCount::AllocationCount() {
    counted = 0;
    countedBytes = 0;
    counting = true;
}

AllocationCount::~AllocationCount() { counting = false; }

std::size_t AllocationCount::getCount() const { return counted; }

std::size_t AllocationCount::getBytes() const { return countedBytes; }

bool AllocationCount::tracing() { return traceRequested; }

void AllocationCount::setTracing(bool on) { traceRequested = on; }

ProcessAllocationCount::ProcessAllocationCount() {
    // Cleared before the switch goes on: in the other order, another thread's allocation between
    // the two stores would be counted and then wiped.
    countedInProcess.store(0);
    countingProcess.store(true);
}

ProcessAllocationCount::~ProcessAllocationCount() { countingProcess.store(false); }

std::size_t ProcessAllocationCount::getCount() const { return countedInProcess.load(); }

}  // namespace ZorvanTest
