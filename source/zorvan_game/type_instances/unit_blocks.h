#pragma once

#include <cstddef>
#include <mutex>

namespace Zorvan { namespace Game {

// The memory of the units, kept side by side in chunks of a fixed number of
// blocks: the world's walks over the units (their step, sight and life) read
// one unit after another, and units made together lie together. A new chunk
// is one allocation that writes nothing: its blocks are handed out one by one
// as units are made, so that taking one never costs more than a heap
// allocation, inside any step. A block given back serves the next unit. Once
// the last block is given back (the match ended) every chunk goes back to the
// heap, so that nothing of a match stays in the menus or under the next one.
//
// Under the address sanitizer a block not in use (never handed out, or given
// back) is poisoned until it is taken, and a poisoned gap follows each block:
// a unit read through a pointer kept past its deletion, or written past its
// end, is reported as the heap's own blocks would be.
class UnitBlocks {
public:
    // Blocks of at least blockSize bytes at the given alignment (a power of
    // two), chunkBlocks of them a chunk.
    UnitBlocks(std::size_t blockSize, std::size_t alignment, std::size_t chunkBlocks);
    // Frees the chunks: every block must have been given back.
    virtual ~UnitBlocks();
    UnitBlocks(const UnitBlocks &) = delete;
    UnitBlocks &operator=(const UnitBlocks &) = delete;

    // A block; what a new chunk's allocation throws leaves the blocks as
    // they were.
    void *take();
    void give(void *block);

    // A unit's size rounded up to the blocks' alignment.
    std::size_t getBlockSize() const;
    // From one block to the next: the block and the gap after it.
    std::size_t getBlockStride() const { return stride; }
    // The chunks taken from the heap and kept now.
    std::size_t getChunkCount() const;

protected:
    // A chunk's memory at the blocks' alignment, from the heap; it goes back
    // by the aligned operator delete. A test's pool may throw here instead.
    virtual void *allocateChunk(std::size_t bytes);

private:
    struct FreeBlock {
        FreeBlock *next;
    };
    struct Chunk {
        Chunk *next;
    };

    void addChunk();
    void releaseChunks();
    std::size_t chunkBytes() const;

    mutable std::mutex lock;
    // What a unit may use of its block; the rest of the stride stays
    // poisoned under the address sanitizer.
    const std::size_t usableSize;
    const std::size_t alignment;
    const std::size_t stride;
    const std::size_t chunkBlocks;
    std::size_t blocksInUse = 0;
    std::size_t chunkCount = 0;
    // Blocks given back, then the newest chunk's blocks never handed out.
    FreeBlock *freeBlocks = nullptr;
    char *unusedBlocks = nullptr;
    char *unusedEnd = nullptr;
    // Every chunk, so that the memory stays reachable to a leak checker.
    Chunk *chunks = nullptr;
};

}}  // namespace Zorvan::Game
