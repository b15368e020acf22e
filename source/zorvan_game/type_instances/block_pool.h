#pragma once

#include <cstddef>
#include <mutex>

namespace Zorvan { namespace Game {

// Memory blocks of one size for objects a match makes and drops all along
// (units, their paths, the nodes of the lists that name them), shared by
// every thread: a block given back on one thread serves the next object on
// any other. A pool takes its blocks from the heap in chunks, each as large
// as all before it, so that a match's peak is met after a few chunks, and
// keeps them for the process's life: a match that reached its peak makes and
// drops its units without allocating.
class BlockPool {
public:
    // Blocks of at least blockSize bytes at the given alignment (a power of
    // two); the first chunk holds firstChunkBlocks of them.
    BlockPool(std::size_t blockSize, std::size_t alignment, std::size_t firstChunkBlocks);
    // Frees the chunks: every block must have been given back. The shared
    // pools are never destroyed.
    ~BlockPool();
    BlockPool(const BlockPool &) = delete;
    BlockPool &operator=(const BlockPool &) = delete;

    void *take();
    void give(void *block);

    std::size_t getBlockSize() const { return blockSize; }
    // The blocks taken from the heap so far, in use or free.
    std::size_t getBlockCount() const;

    // The pool of blocks for allocations of up to sizeClassLimit bytes at
    // the size (its power of two, from 16 bytes on); null above.
    static BlockPool *ofSize(std::size_t bytes);
    static constexpr std::size_t sizeClassLimit = 16384;
    static constexpr std::size_t sizeClassAlignment = 16;

private:
    struct FreeBlock {
        FreeBlock *next;
    };
    struct Chunk {
        Chunk *next;
    };

    void grow();

    mutable std::mutex lock;
    const std::size_t blockSize;
    const std::size_t alignment;
    std::size_t blockCount = 0;
    std::size_t nextChunkBlocks;
    FreeBlock *freeBlocks = nullptr;
    // Every chunk, so that the memory stays reachable to a leak checker.
    Chunk *chunks = nullptr;
};

}}  // namespace Zorvan::Game
