#pragma once

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

class Map;
class Unit;

// What a path step did for the unit.
enum TravelState {
    tsArrived,
    tsMoving,
    tsBlocked,
    // Only stored in a faction's precache after an invalidation.
    tsImpossible
};

// Moves units across the map one cell per call. For now the step goes to the
// free neighbour cell nearest the goal in a straight line, with no search and
// no precache; the bounded search with its per-faction state replaces it
// behind the same operations.
class PathFinder {
public:
    PathFinder() = default;
    PathFinder(const PathFinder &) = delete;
    PathFinder &operator=(const PathFinder &) = delete;

    void init(const Map *map) { this->map = map; }
    const Map *getMap() const { return map; }

    // One step of the unit toward finalPos. frameIndex is -1 on the main
    // thread, which moves the unit (sets its target cell, or its stop skill
    // when blocked); a faction worker (0 or more) changes nothing. wasStuck,
    // when given, tells whether the unit was stuck.
    TravelState findPath(Unit *unit, const Vec2i &finalPos, bool *wasStuck = nullptr, int frameIndex = -1);

    void invalidateUnitPrecache(const Unit *) {}
    void eraseUnitPrecache(const Unit *) {}
    void clearAllUnitPrecaches() {}

private:
    const Map *map = nullptr;
};

}}  // namespace Zorvan::Game
