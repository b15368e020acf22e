#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ai/cell_pos_set.h"
#include "ai/path_node.h"
#include "ai/path_node_queue.h"
#include "util/random_gen.h"
#include "world/cell_pos.h"
#include "world/map.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Unit;
class UnitPathBasic;

// What a path step did for the unit.
enum TravelState {
    tsArrived,
    tsMoving,
    tsBlocked,
    // Only stored in a faction's precache after an invalidation.
    tsImpossible
};

// Moves units across the map one cell per call, along paths found by a
// bounded best-first search: the open list is ordered by the straight-line
// distance to the goal alone, every search takes its nodes from its
// faction's pool of 900, and when the limit cuts a search short the unit
// still heads for the reached cell nearest the goal.
//
// A faction worker (frame index 0 or more) searches ahead and keeps the
// result per unit (the precache); the main thread (frame index -1) then takes
// it instead of searching again. Each faction has its own state and
// generator, so a worker touches only its own faction's; the world's wait for
// the workers keeps them apart from the main thread, hence no lock.
//
// Every choice is drawn from the faction state's generator and every distance
// is the reproducible square root, so all peers find the same paths.
class PathFinder {
public:
    typedef PathNode Node;

    // The node limit of a search when the caller gives none.
    static constexpr int pathFindNodesMax = 2000;
    // The nodes of each faction's pool, and so the most any search can use.
    static constexpr int pathFindNodesAbsoluteMax = 900;
    // One state per player slot.
    static constexpr int factionStateCount = 8;
    // The limit once this many searches in a row were cut short.
    static constexpr int cutSearchNodeLimit = 200;
    static constexpr uint32_t cutSearchesBeforeLowerLimit = 3;
    // A search that tries to get a stuck unit free: its limit, and how far
    // around the goal it looks for a cell to head for instead.
    static constexpr int bailOutNodeLimit = 40;
    static constexpr int bailOutRadius = 20;

    // What a worker's search started from, read and drew: the main thread
    // takes its answer only when its own search would start from the same
    // and read the same, so that the answer is the one it would find itself.
    struct PrecachedSearch {
        // The search's inputs.
        Vec2i unitPos;
        Vec2i target;
        int maxNodeCount = 0;
        uint32_t failedCountBefore = 0;
        int size = 0;
        int field = 0;
        int team = 0;
        bool inBailOut = false;
        int32_t randomBefore = 0;
        // The cells whose state the search read, in two areas (around its
        // nodes and around its goal, which may lie across the map), and
        // their digests: the map's planes with the cells that hold a unit,
        // and those units' states.
        Vec2i areaMin;
        Vec2i areaMax;
        Vec2i goalAreaMin;
        Vec2i goalAreaMax;
        uint64_t layoutDigest = 0;
        uint64_t occupantsDigest = 0;
        // What the search left behind besides its cells.
        int32_t randomAfter = 0;
        bool failedCountSet = false;
        uint32_t failedCountAfter = 0;
        uint32_t whileLoopCount = 0;
    };

    // The search memory and the precache of one faction.
    struct FactionState {
        FactionState();

        // Every cell given a node in the current search.
        CellPosSet openPosList;
        // The nodes still to expand, by heuristic.
        PathNodeQueue openNodesList;
        // Of the expanded nodes only the count and the first of the lowest
        // heuristic matter (a cut search ends there).
        int closedNodeCount = 0;
        Node *nearestClosedNode = nullptr;
        std::vector<Node> nodePool;
        int nodePoolCount = 0;
        Shared::Util::RandomGen random;
        int useMaxNodeCount = 0;
        // Per unit id: the latest worker search's result and all its cells.
        template <typename Value>
        using ByUnitId = std::map<int, Value>;
        using Cells = std::vector<Vec2i>;
        ByUnitId<TravelState> precachedTravelState;
        ByUnitId<Cells> precachedPath;
        ByUnitId<PrecachedSearch> precachedSearch;
        // A worker draws from its own copy of the generator, which starts
        // each pass where the faction's stands: the main thread's draws then
        // follow the worker's only where it takes the worker's answers.
        Shared::Util::RandomGen workerRandom;
        int workerFrame = -1;

        // A zeroed pool node, or null when the pool or the limit is used up.
        Node *newNode(int maxNodeCount);
        // Reclaims every node and empties the search lists.
        void startSearch();
        void endSearch();
        void closeNode(Node *node);
        // The pool index of a node; -1 for null or a node of another pool.
        int indexOf(const Node *node) const;
    };

    PathFinder();
    PathFinder(const PathFinder &) = delete;
    PathFinder &operator=(const PathFinder &) = delete;

    // Gives every faction its node pool and binds the map.
    void init(const Map *map);
    const Map *getMap() const { return map; }

    // One step of the unit toward finalPos. frameIndex is -1 on the main
    // thread, which moves the unit (sets its target cell, or its stop skill
    // when blocked); a faction worker (0 or more) only searches and keeps the
    // result. wasStuck, when given, is set when the unit was stuck and a way
    // out was tried. The unit's faction index must be 0 to 7.
    TravelState findPath(Unit *unit, const Vec2i &finalPos, bool *wasStuck = nullptr, int frameIndex = -1);

    // The bounded search from the unit's cell toward the free position
    // nearest target: tsMoving with the unit's path (main thread) or its
    // precached path (worker) filled, or tsBlocked. A negative maxNodeCount
    // takes the faction's default. searchLoopCount, when given, receives the
    // passes of the search loop.
    TravelState aStar(Unit *unit, const Vec2i &target, bool inBailOut, int frameIndex, int maxNodeCount = -1,
                      uint32_t *searchLoopCount = nullptr);

    // Where the unit could stand instead of finalPos: finalPos when it is
    // free as far as the unit's team knows, else the free position within
    // 10 cells of it nearest to it (and then nearest the unit) that is nearer
    // than the unit itself, else the unit's own position. readRadius, when
    // given, receives how far from finalPos the positions it tested lie
    // (the largest of their x and y distances): it read no cell beyond
    // their footprints.
    Vec2i computeNearestFreePos(const Unit *unit, const Vec2i &finalPos, int *readRadius = nullptr) const;

    // Marks the unit's precache stale (tsImpossible, no cells); ignores a
    // null unit and a faction index outside 0 to 7.
    void invalidateUnitPrecache(const Unit *unit);
    // Forgets the unit's precache (a dead unit); same checks.
    void eraseUnitPrecache(const Unit *unit);
    void clearAllUnitPrecaches();

    // The "PathFinder" child of parent ("UnitUpdater"): the two limits and
    // per faction its node pool, node count and generator state.
    void saveGame(Shared::Xml::XmlNode *parent) const;
    // Restores the faction states from it. Refuses, with talvor_runtime_error
    // and no state changed, more than 8 factions, node links at or beyond the
    // pool, a node count outside the pool and generator values outside
    // 0..714024; surplus nodes beyond the pool are ignored.
    void loadGame(const Shared::Xml::XmlNode *parent);

    // The state of faction factionIndex; raises outside 0 to 7.
    const FactionState &getFactionState(int factionIndex) const;

private:
    // The variables of one search.
    struct Search {
        int maxNodeCount = 0;
        Vec2i finalPos;
        // How far from the goal the nearest free position's test read.
        int goalReadRadius = 0;
        Node *firstNode = nullptr;
        Node *lastNode = nullptr;
        bool nodeLimitReached = false;
        bool pathFound = true;
        uint32_t whileLoopCount = 0;
        // Whether the search counted itself in the unit's run of cut
        // searches, and the count it left.
        bool failedCountSet = false;
        uint32_t failedCountAfter = 0;
    };

    FactionState &factionStateOf(const Unit *unit);
    TravelState findPathStep(Unit *unit, const Vec2i &finalPos, bool *wasStuck, int frameIndex);
    TravelState stepOntoFoundPath(Unit *unit, UnitPathBasic *path, FactionState &faction, int frameIndex);
    TravelState bailOut(Unit *unit, const Vec2i &finalPos, bool *wasStuck, int frameIndex);
    TravelState aStarSearch(Unit *unit, const Vec2i &target, bool inBailOut, int frameIndex, int maxNodeCount,
                            uint32_t *searchLoopCount);
    // Main thread: the worker's result for the unit when the search it
    // answers is the one about to be made, on the same cells.
    bool takePrecachedResult(Unit *unit, const Vec2i &target, bool inBailOut, int maxNodeCount, UnitPathBasic *path,
                             FactionState &faction, TravelState &result);
    bool precacheAnswers(const Unit *unit, const Vec2i &target, bool inBailOut, int maxNodeCount,
                         const FactionState &faction, const PrecachedSearch &search) const;
    bool areasUnchanged(const Unit *unit, const PrecachedSearch &search) const;
    // Worker: what the main thread needs to know the search again.
    void recordPrecachedSearch(const Search &search, const Unit *unit, const Vec2i &target, bool inBailOut,
                               uint32_t failedCountBefore, int32_t randomBefore, FactionState &faction);
    // A digest of every cell state a search reads in two parts: what the
    // map's planes tell over the area, the cells that hold a unit among it
    // (added to occupied as packedCell), read from bits alone; then the
    // states of those cells' units, read only when the first part holds.
    uint64_t digestAreaLayout(const Unit *unit, const Vec2i &areaMin, const Vec2i &areaMax,
                              std::vector<std::size_t> &occupied) const;
    uint64_t digestLayouts(const Unit *unit, const PrecachedSearch &search, std::vector<std::size_t> &occupied) const;
    uint64_t digestOccupants(const Unit *unit, const std::vector<std::size_t> &occupied) const;
    // The stepper of the searching unit stands for it in the step tests.
    bool isStartOrGoalWalledIn(const Map::Stepper &stepper, const Vec2i &finalPos) const;
    void doAStarPathSearch(Search &search, const Map::Stepper &stepper, FactionState &faction,
                           Shared::Util::RandomGen &random);
    bool processNode(const Map::Stepper &stepper, FactionState &faction, Node *node, const Vec2i &finalPos, int i,
                     int j, bool &nodeLimitReached, int maxNodeCount);
    void storeFoundPath(const Search &search, Unit *unit, UnitPathBasic *path, FactionState &faction,
                        int frameIndex);
    // An offset of the square around a goal that the nearest free position
    // is looked for in, and its distance from the goal.
    struct NearOffset {
        Vec2i offset;
        float dist;
    };
    // The square's offsets in ascending distance, equals in the square's
    // order.
    static const std::vector<NearOffset> &nearOffsets();
    void checkPathPos(const Vec2i &pos, std::size_t index) const;

    std::vector<FactionState> factions;
    const Map *map = nullptr;
};

}}  // namespace Zorvan::Game
