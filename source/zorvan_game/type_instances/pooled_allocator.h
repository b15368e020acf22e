#pragma once

#include <cstddef>
#include <new>

#include "type_instances/block_pool.h"

namespace Zorvan { namespace Game {

// A standard allocator whose blocks come from the shared BlockPools of their
// size: for the lists whose entries come and go with units (their nodes, a
// unit's own cell lists), so that a match that reached its peak fills them
// again without allocating. Larger blocks go to the heap as usual.
template <typename T>
class PooledAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= BlockPool::sizeClassAlignment, "pooled blocks are aligned for ordinary types only");

    PooledAllocator() noexcept = default;
    template <typename U>
    PooledAllocator(const PooledAllocator<U> &) noexcept {}

    T *allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (BlockPool *pool = BlockPool::ofSize(bytes)) {
            return static_cast<T *>(pool->take());
        }
        return static_cast<T *>(::operator new(bytes));
    }

    void deallocate(T *block, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (BlockPool *pool = BlockPool::ofSize(bytes)) {
            pool->give(block);
        } else {
            ::operator delete(block);
        }
    }

    template <typename U>
    bool operator==(const PooledAllocator<U> &) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const PooledAllocator<U> &) const noexcept {
        return false;
    }
};

}}  // namespace Zorvan::Game
