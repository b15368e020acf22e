#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace Zorvan { namespace Game {

// Memory blocks of one size, kept for reuse on the thread that gave them
// back, for objects made and dropped all match long (a class's operator new
// and delete take and give here). Blocks of another size (a derived class's)
// go to the heap as usual. Each thread keeps at most keptLimit blocks; the
// rest, and those kept when the thread ends, go back to the heap.
template <std::size_t blockSize, std::size_t keptLimit = 1024>
class RecycledBlocks {
public:
    static void *take(std::size_t size) {
        if (size == blockSize) {
            std::vector<void *> &blocks = kept().blocks;
            if (!blocks.empty()) {
                void *block = blocks.back();
                blocks.pop_back();
                return block;
            }
        }
        return ::operator new(size);
    }

    static void give(void *block, std::size_t size) {
        if (block == nullptr) {
            return;
        }
        if (size == blockSize) {
            std::vector<void *> &blocks = kept().blocks;
            if (blocks.size() < keptLimit) {
                blocks.push_back(block);
                return;
            }
        }
        ::operator delete(block);
    }

private:
    struct Kept {
        // Its room is reserved at once, so that giving back never allocates.
        Kept() { blocks.reserve(keptLimit); }
        ~Kept() {
            for (void *block : blocks) {
                ::operator delete(block);
            }
        }
        std::vector<void *> blocks;
    };
    static Kept &kept() {
        thread_local Kept blocks;
        return blocks;
    }
};

}}  // namespace Zorvan::Game
