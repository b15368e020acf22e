/*
 * Hands out memory blocks of one size from a linked list of free blocks and takes them back onto
 * the same list. When the list runs dry, take makes grow fetch a larger chunk, and only the
 * destructor returns chunks to the heap. ofSize picks a shared pool by request size. One mutex per
 * pool guards its lists and counts.
 */
#include "type_instances/block_pool.h"

#include <array>
#include <new>

namespace Zorvan { namespace Game {

namespace {

// Rounds up to a multiple of the alignment: 20 at 16 gives 35 / 16 * 16 = 32.
std::size_t roundUp(std::size_t size, std::size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

// 16, 32, ... sizeClassLimit bytes.
constexpr std::size_t sizeClassCount = 11;
static_assert(std::size_t(16) << (sizeClassCount - 1) == BlockPool::sizeClassLimit, "size classes end at the limit");

// Small blocks come many to a chunk; large ones fewer.
std::size_t firstChunkBlocksOf(std::size_t blockSize) { return blockSize <= 256 ? 256 : blockSize <= 2048 ? 32 : 8; }

}  // namespace

BlockPool::BlockPool(std::size_t blockSize, std::size_t alignment, std::size_t firstChunkBlocks)
    : blockSize(roundUp(blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : blockSize,
                        alignment < alignof(FreeBlock) ? alignof(FreeBlock) : alignment)),
      alignment(alignment < alignof(FreeBlock) ? alignof(FreeBlock) : alignment),
      nextChunkBlocks(firstChunkBlocks > 0 ? firstChunkBlocks : 1) {}

BlockPool::~BlockPool() {
    while (chunks != nullptr) {
        // The link lies inside the chunk and must be read before the chunk is freed.
        Chunk *next = chunks->next;
        ::operator delete(static_cast<void *>(chunks), std::align_val_t(alignment));
        chunks = next;
    }
}

void *BlockPool::take() {
    std::lock_guard<std::mutex> guard(lock);
    if (freeBlocks == nullptr) {
        grow();
    }
    FreeBlock *block = freeBlocks;
    freeBlocks = block->next;
    return block;
}

void BlockPool::give(void *block) {
    if (block == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    // The block must come from this pool and not be used afterwards: its first bytes now become
    // the link.
    FreeBlock *freed = static_cast<FreeBlock *>(block);
    freed->next = freeBlocks;
    freeBlocks = freed;
}

std::size_t BlockPool::getBlockCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return blockCount;
}

// Runs with the lock already held by take, so it must not lock again. If the allocation throws, no
// member has changed yet.
void BlockPool::grow() {
    // The chunk's link sits in a block of its own ahead of the blocks.
    const std::size_t header = roundUp(sizeof(Chunk), alignment);
    char *memory = static_cast<char *>(
        ::operator new(header + nextChunkBlocks * blockSize, std::align_val_t(alignment)));
    Chunk *chunk = reinterpret_cast<Chunk *>(memory);
    chunk->next = chunks;
    chunks = chunk;
    // Linked from the last block to the first, so that take hands them out in rising address
    // order.
    for (std::size_t i = nextChunkBlocks; i > 0; --i) {
        FreeBlock *block = reinterpret_cast<FreeBlock *>(memory + header + (i - 1) * blockSize);
        block->next = freeBlocks;
        freeBlocks = block;
    }
    blockCount += nextChunkBlocks;
    // A first chunk of 256 is followed by chunks of 256, 512 and 1024, doubling the total each
    // time.
    nextChunkBlocks = blockCount;
}

BlockPool *BlockPool::ofSize(std::size_t bytes) {
    if (bytes > sizeClassLimit) {
        return nullptr;
    }
    // Made once and never freed: blocks are given back by objects that end
    // after every static object has gone.
    static const std::array<BlockPool *, sizeClassCount> pools = [] {
        std::array<BlockPool *, sizeClassCount> made{};
        for (std::size_t c = 0; c < sizeClassCount; ++c) {
            const std::size_t size = std::size_t(16) << c;
            made[c] = new BlockPool(size, sizeClassAlignment, firstChunkBlocksOf(size));
        }
        return made;
    }();
    std::size_t c = 0;
    // Finds the smallest class that fits: 100 bytes passes 16, 32 and 64 and stops at 128. A
    // request of 0 gets the 16-byte class.
    while ((std::size_t(16) << c) < bytes) {
        ++c;
    }
    return pools[c];
}

}}  // namespace Zorvan::Game
