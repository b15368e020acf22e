#include "xml/xml_arena.h"

#include <cstdint>

namespace Shared { namespace Xml {

namespace {

std::size_t roundedUp(std::size_t bytes, std::size_t to) { return (bytes + to - 1) / to * to; }

}  // namespace

XmlArena::~XmlArena() {
    while (newestBlock != nullptr) {
        Block *previous = newestBlock->previous;
        ::operator delete(newestBlock);
        newestBlock = previous;
    }
}

void *XmlArena::allocate(std::size_t bytes) {
    bytes = roundedUp(bytes == 0 ? 1 : bytes, alignment);
    if (static_cast<std::size_t>(end - free) >= bytes) {
        void *room = free;
        free += bytes;
        return room;
    }
    return allocateInNewBlock(bytes);
}

void *XmlArena::allocateInNewBlock(std::size_t bytes) {
    const std::size_t header = roundedUp(sizeof(Block), alignment);
    // A request larger than a block gets a block of its own, so that the room
    // left in the current block is not lost.
    const bool ownBlock = bytes > blockBytes / 4;
    const std::size_t size = header + (ownBlock ? bytes : blockBytes);
    char *memory = static_cast<char *>(::operator new(size));
    reservedBytes += size;
    Block *block = reinterpret_cast<Block *>(memory);
    if (ownBlock && newestBlock != nullptr) {
        // Behind the newest block, which keeps serving small requests.
        block->previous = newestBlock->previous;
        newestBlock->previous = block;
        return memory + header;
    }
    block->previous = newestBlock;
    newestBlock = block;
    free = memory + header + bytes;
    end = memory + size;
    return memory + header;
}

}}  // namespace Shared::Xml
