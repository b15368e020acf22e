/*
 * Serves fixed-size blocks cut from larger chunks. take() reuses the block given back last, or
 * else cuts the next one from the newest chunk, adding a chunk when that is used up. give() links
 * the block into the free list and, when none is left in use, releases the chunks. Both hold the
 * mutex throughout, so addChunk() and releaseChunks() must not lock it again.
 */
#include "type_instances/unit_blocks.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Zorvan { namespace Game {

namespace {

std::size_t roundUp(std::size_t size, std::size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

std::size_t atLeast(std::size_t value, std::size_t least) { return value < least ? least : value; }

#if defined(__SANITIZE_ADDRESS__)
// Wide enough that an eight-byte write anywhere past a unit's end lands in
// it, beside units of some hundred bytes.
const std::size_t gapAfterBlock = 32;

void poison(const void *memory, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(memory, bytes); }

void unpoison(const void *memory, std::size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(memory, bytes); }
#else
const std::size_t gapAfterBlock = 0;

void poison(const void *, std::size_t) {}

void unpoison(const void *, std::size_t) {}
#endif

}  // namespace

// A free block stores its list link in its own memory, so size and alignment are raised to fit a
// FreeBlock. With 100 bytes at alignment 16 the stride is 112, or 144 with the 32-byte gap.
UnitBlocks::UnitBlocks(std::size_t blockSize, std::size_t alignment, std::size_t chunkBlocks)
    : usableSize(atLeast(blockSize, sizeof(FreeBlock))),
      alignment(atLeast(alignment, alignof(FreeBlock))),
      stride(roundUp(usableSize + gapAfterBlock, this->alignment)),
      chunkBlocks(atLeast(chunkBlocks, 1)) {}

UnitBlocks::~UnitBlocks() { releaseChunks(); }

void *UnitBlocks::take() {
    std::lock_guard<std::mutex> guard(lock);
    void *block = nullptr;
    if (freeBlocks != nullptr) {
        FreeBlock *given = freeBlocks;
        unpoison(given, usableSize);
        // The link lies inside the block, so it can be read only after the unpoisoning above.
        freeBlocks = given->next;
        block = given;
    } else {
        // The block counts only once it is had: a chunk the heap refuses
        // leaves the count that releases the chunks as it was.
        if (unusedBlocks == unusedEnd) {
            // Also taken on the first call and after a release, when both pointers are null.
            addChunk();
        }
        block = unusedBlocks;
        unusedBlocks += stride;
        unpoison(block, usableSize);
    }
    ++blocksInUse;
    return block;
}

void UnitBlocks::give(void *block) {
    if (block == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    FreeBlock *freed = static_cast<FreeBlock *>(block);
    freed->next = freeBlocks;
    freeBlocks = freed;
    // Poisoned last, as the link had to be written first.
    poison(freed, usableSize);
    if (--blocksInUse == 0) {
        releaseChunks();
    }
}

std::size_t UnitBlocks::getBlockSize() const { return roundUp(usableSize, alignment); }

std::size_t UnitBlocks::getChunkCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return chunkCount;
}

void *UnitBlocks::allocateChunk(std::size_t bytes) { return ::operator new(bytes, std::align_val_t(alignment)); }

std::size_t UnitBlocks::chunkBytes() const { return roundUp(sizeof(Chunk), alignment) + chunkBlocks * stride; }

void UnitBlocks::addChunk() {
    // The chunk's link sits in a block of its own ahead of the blocks.
    char *memory = static_cast<char *>(allocateChunk(chunkBytes()));
    Chunk *chunk = reinterpret_cast<Chunk *>(memory);
    chunk->next = chunks;
    chunks = chunk;
    ++chunkCount;
    // Rounding the link's size up keeps the first block aligned.
    unusedBlocks = memory + roundUp(sizeof(Chunk), alignment);
    unusedEnd = unusedBlocks + chunkBlocks * stride;
    poison(unusedBlocks, chunkBlocks * stride);
}

void UnitBlocks::releaseChunks() {
    while (chunks != nullptr) {
        Chunk *next = chunks->next;
        // The whole chunk is unpoisoned before the heap gets it back, gaps included.
        unpoison(chunks, chunkBytes());
        ::operator delete(static_cast<void *>(chunks), std::align_val_t(alignment));
        chunks = next;
    }
    chunkCount = 0;
    // The free list ran through the memory just released, so it must be emptied too.
    freeBlocks = nullptr;
    unusedBlocks = nullptr;
    unusedEnd = nullptr;
}

}}  // namespace Zorvan::Game
