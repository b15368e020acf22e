#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zorvan { namespace Game {

struct PathNode;

// The open list of a path search: nodes taken out in ascending order of
// their key, nodes of equal key in the order they were put in. The room is
// reserved once, so a search allocates nothing.
class PathNodeQueue {
public:
    void reserve(std::size_t count) { entries.reserve(count); }
    void clear();
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }
    void push(float key, PathNode *node);
    // The first node of the lowest key, removed; the queue must not be empty.
    PathNode *pop();

private:
    struct Entry {
        float key;
        uint64_t order;
        PathNode *node;
    };
    // The heap's order: an entry above another comes out after it.
    static bool later(const Entry &a, const Entry &b) {
        return a.key != b.key ? a.key > b.key : a.order > b.order;
    }

    std::vector<Entry> entries;
    uint64_t nextOrder = 0;
};

}}  // namespace Zorvan::Game
