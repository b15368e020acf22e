#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace Shared { namespace Xml {

// Bump allocation in large blocks for the nodes, attributes and child arrays
// of one loaded tree: the tree costs a few allocations instead of one per
// node, and goes with the arena at once. Nothing is freed on its own; objects
// with a destructor must be destroyed by their owner before the arena goes.
class XmlArena {
public:
    XmlArena() = default;
    ~XmlArena();
    XmlArena(const XmlArena &) = delete;
    XmlArena &operator=(const XmlArena &) = delete;

    // Room for bytes bytes aligned for any pointer or std::string.
    void *allocate(std::size_t bytes);

    template <typename T, typename... Args>
    T *make(Args &&...args) {
        static_assert(alignof(T) <= alignment, "the arena aligns to 8 bytes");
        return new (allocate(sizeof(T))) T(std::forward<Args>(args)...);
    }

    // The bytes taken from the heap so far.
    std::size_t getReservedBytes() const { return reservedBytes; }

private:
    static const std::size_t alignment = 8;
    // Small enough that the unused end of the last block stays a small part
    // of a large tree, large enough that a tree takes few blocks.
    static const std::size_t blockBytes = 64 * 1024;

    struct Block {
        Block *previous;
    };

    void *allocateInNewBlock(std::size_t bytes);

    Block *newestBlock = nullptr;
    char *free = nullptr;
    char *end = nullptr;
    std::size_t reservedBytes = 0;
};

}}  // namespace Shared::Xml
