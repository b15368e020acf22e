#pragma once

// Replaces the global operator new and delete of the program that includes this
// header (include it in exactly one source file of a program) with ones that
// count the bytes asked for, so that a test or benchmark sees the heap bytes an
// operation takes at its peak. Each block carries its size in a header in front
// of it (16 bytes keep the alignment of new). Over-aligned allocations keep the
// library's operators and are not counted.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace ZorvanXmlTest {

class HeapCounter {
public:
    static int64_t liveBytes() { return live().load(); }
    static int64_t peakBytes() { return peak().load(); }
    // Starts a new peak from the bytes held now.
    static void resetPeak() { peak() = live().load(); }

    static void *allocate(std::size_t size) {
        void *block = std::malloc(size + headerSize);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        *static_cast<std::size_t *>(block) = size;
        const int64_t now = live() += static_cast<int64_t>(size);
        int64_t seen = peak().load();
        while (now > seen && !peak().compare_exchange_weak(seen, now)) {
        }
        return static_cast<char *>(block) + headerSize;
    }

    static void release(void *pointer) noexcept {
        if (pointer == nullptr) {
            return;
        }
        void *block = static_cast<char *>(pointer) - headerSize;
        live() -= static_cast<int64_t>(*static_cast<std::size_t *>(block));
        std::free(block);
    }

private:
    static const std::size_t headerSize = 16;
    // Function-local, so that allocations made during static initialisation
    // find the counters ready.
    static std::atomic<int64_t> &live() {
        static std::atomic<int64_t> bytes{0};
        return bytes;
    }
    static std::atomic<int64_t> &peak() {
        static std::atomic<int64_t> bytes{0};
        return bytes;
    }
};

}  // namespace ZorvanXmlTest

void *operator new(std::size_t size) { return ZorvanXmlTest::HeapCounter::allocate(size); }
void *operator new[](std::size_t size) { return ZorvanXmlTest::HeapCounter::allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    try {
        return ZorvanXmlTest::HeapCounter::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
void operator delete(void *pointer) noexcept { ZorvanXmlTest::HeapCounter::release(pointer); }
void operator delete[](void *pointer) noexcept { ZorvanXmlTest::HeapCounter::release(pointer); }
void operator delete(void *pointer, std::size_t) noexcept { ZorvanXmlTest::HeapCounter::release(pointer); }
void operator delete[](void *pointer, std::size_t) noexcept { ZorvanXmlTest::HeapCounter::release(pointer); }
void operator delete(void *pointer, const std::nothrow_t &) noexcept { ZorvanXmlTest::HeapCounter::release(pointer); }
void operator delete[](void *pointer, const std::nothrow_t &) noexcept {
    ZorvanXmlTest::HeapCounter::release(pointer);
}
