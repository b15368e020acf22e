/*
 * A binary heap kept in a vector, where a rising counter settles ties between equal keys.
 */
#include "ai/path_node_queue.h"

#include <algorithm>

namespace Zorvan { namespace Game {

void PathNodeQueue::clear() {
    entries.clear();
    nextOrder = 0;
}

void PathNodeQueue::push(float key, PathNode *node) {
    entries.push_back(Entry{key, nextOrder++, node});
    std::push_heap(entries.begin(), entries.end(), later);
}

// pop_heap moves the first entry to the back, where it is read before removal.
PathNode *PathNodeQueue::pop() {
    std::pop_heap(entries.begin(), entries.end(), later);
    PathNode *node = entries.back().node;
    entries.pop_back();
    return node;
}

}}  // namespace Zorvan::Game
