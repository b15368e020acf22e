#include "type_instances/unit_blocks.h"

#include <new>

namespace Zorvan { namespace Game {

namespace {

std::size_t roundUp(std::size_t size, std::size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

std::size_t atLeast(std::size_t value, std::size_t least) { return value < least ? least : value; }

}  // namespace

UnitBlocks::UnitBlocks(std::size_t blockSize, std::size_t alignment, std::size_t chunkBlocks)
    : blockSize(roundUp(atLeast(blockSize, sizeof(FreeBlock)), atLeast(alignment, alignof(FreeBlock)))),
      alignment(atLeast(alignment, alignof(FreeBlock))),
      chunkBlocks(atLeast(chunkBlocks, 1)) {}

UnitBlocks::~UnitBlocks() { releaseChunks(); }

void *UnitBlocks::take() {
    std::lock_guard<std::mutex> guard(lock);
    ++blocksInUse;
    if (freeBlocks != nullptr) {
        FreeBlock *block = freeBlocks;
        freeBlocks = block->next;
        return block;
    }
    if (unusedBlocks == unusedEnd) {
        addChunk();
    }
    void *block = unusedBlocks;
    unusedBlocks += blockSize;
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
    if (--blocksInUse == 0) {
        releaseChunks();
    }
}

std::size_t UnitBlocks::getChunkCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return chunkCount;
}

void UnitBlocks::addChunk() {
    // The chunk's link sits in a block of its own ahead of the blocks.
    const std::size_t header = roundUp(sizeof(Chunk), alignment);
    char *memory = static_cast<char *>(::operator new(header + chunkBlocks * blockSize, std::align_val_t(alignment)));
    Chunk *chunk = reinterpret_cast<Chunk *>(memory);
    chunk->next = chunks;
    chunks = chunk;
    ++chunkCount;
    unusedBlocks = memory + header;
    unusedEnd = unusedBlocks + chunkBlocks * blockSize;
}

void UnitBlocks::releaseChunks() {
    while (chunks != nullptr) {
        Chunk *next = chunks->next;
        ::operator delete(static_cast<void *>(chunks), std::align_val_t(alignment));
        chunks = next;
    }
    chunkCount = 0;
    freeBlocks = nullptr;
    unusedBlocks = nullptr;
    unusedEnd = nullptr;
}

}}  // namespace Zorvan::Game
