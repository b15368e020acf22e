#pragma once

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

// One cell a path search reached. Nodes live in a faction's node pool; the
// links point into the same pool.
struct PathNode {
    Vec2i pos;
    // The following node of the finished path; set when the path is built.
    PathNode *next = nullptr;
    // The node this one was reached from; null for the search's first node.
    PathNode *prev = nullptr;
    // Straight-line distance from pos to the search's final position.
    float heuristic = 0.0f;
    // Whether the unit's team had explored the cell when the node was made.
    bool exploredCell = false;
};

}}  // namespace Zorvan::Game
