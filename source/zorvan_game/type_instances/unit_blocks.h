#pragma once

#include <cstddef>
#include <mutex>

namespace Zorvan { namespace Game {

// The memory of a match's units, kept side by side in chunks of a fixed
// number of blocks: the world's walks over the units (their step, sight and
// life) read one unit after another, and units made together lie together.
// A new chunk is one allocation that writes nothing: its blocks are handed
// out one by one as units are made, so that taking one never costs more
// than a heap allocation, inside any step. A block given back serves the
// next unit. Once the last block is given back (the match ended) every
// chunk goes back to the heap, so that nothing of a match stays in the
// menus or under the next one.
class UnitBlocks {
public:
    // Blocks of at least blockSize bytes at the given alignment (a power of
    // two), chunkBlocks of them a chunk.
    UnitBlocks(std::size_t blockSize, std::size_t alignment, std::size_t chunkBlocks);
    // Frees the chunks: every block must have been given back.
    ~UnitBlocks();
    UnitBlocks(const UnitBlocks &) = delete;
    UnitBlocks &operator=(const UnitBlocks &) = delete;

    void *take();
    void give(void *block);

    std::size_t getBlockSize() const { return blockSize; }
    // The chunks taken from the heap and kept now.
    std::size_t getChunkCount() const;

private:
    struct FreeBlock {
        FreeBlock *next;
    };
    struct Chunk {
        Chunk *next;
    };

    void addChunk();
    void releaseChunks();

    mutable std::mutex lock;
    const std::size_t blockSize;
    const std::size_t alignment;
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
