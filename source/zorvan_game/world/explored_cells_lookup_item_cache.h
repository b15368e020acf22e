#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

class SurfaceCell;

// What exploring one sight circle revealed: the surface cells of the outer
// (explored) and inner (visible) circle. Units keep their last one so that an
// unchanged position and sight re-apply it without a new search. The cells
// belong to the map and stay valid as long as it does.
struct ExploredCellsLookupItem {
    // The cache's age number of the item when it was stored or last
    // refreshed there; 0 for an item that was never stored.
    int32_t ageNumber = 0;
    // Each a vector of its own of just its length: the cache holds thousands
    // of circles of every size, whose room should be what they hold.
    using CellList = std::vector<SurfaceCell *>;
    CellList exploredCellList;
    CellList visibleCellList;
    // Where the circle lies: its surface cell and radii, on the map whose
    // sight flags begin at sightRunsTable. Every unit marks its circle again
    // each second: from these, each row of it is one run of neighbouring
    // flags, found in a table that all circles of its radii share, where the
    // lists, each a unit's own, jump a map row from cell to cell and wait on
    // memory. Without a table the lists are marked cell by cell.
    int32_t surfaceX = 0;
    int32_t surfaceY = 0;
    int32_t visibleRadius = 0;
    int32_t exploredRadius = 0;
    const void *sightRunsTable = nullptr;
};

// Sight circles already computed, by cell position and sight range. The team
// is not part of the key: one circle serves every team. Every store or
// refresh takes the next age number; once the cache holds its limit of
// circles, each call that needs room drops the entry with the highest age
// number (the one stored or refreshed last), so the circles met first stay.
// The limit counts circles, not positions: a position holds a circle for
// each sight that stood there, and a cache full of positions went on
// taking circles at them all match long.
// The nodes of dropped entries, with the room of their cell lists, are kept
// for the next entries, so that a full cache stores and refreshes without
// allocating.
class ExploredCellsLookupItemCache {
public:
    static constexpr int defaultItemLimit = 9500;

    explicit ExploredCellsLookupItemCache(int itemLimit = defaultItemLimit);

    // A limit of 0 or below turns the cache off.
    bool isEnabled() const { return itemLimit > 0; }
    int getItemLimit() const { return itemLimit; }

    // Drops the newest entry when the cache holds its limit of circles or
    // more; answers whether one was dropped.
    bool makeRoom();
    // The item of that position and sight, null when none.
    const ExploredCellsLookupItem *find(const Vec2i &pos, int sightRange) const;
    // Gives a stored item the next age number (its key now names the team).
    void refresh(const Vec2i &pos, int sightRange, int teamIndex);
    // Stores a copy of the item under the position and sight with the next
    // age number, which is also written into the caller's item.
    void store(const Vec2i &pos, int sightRange, int teamIndex, ExploredCellsLookupItem &item);
    // Empties the cache; the age numbers start again at 0 only when asked.
    void clear(bool resetAge);

    int getPositionCount() const { return static_cast<int>(items.size()); }
    int getItemCount() const { return static_cast<int>(ages.size()); }
    int32_t getNextAge() const { return nextAge; }
    // The age number of the newest entry, -1 when the cache is empty.
    int32_t getNewestAge() const { return ages.empty() ? -1 : ages.rbegin()->first; }
    // "pos [%d] sight [%d] [%d][%d] total KB: %s": positions, items, the
    // lengths of all explored and of all visible lists, and their size.
    std::string getStatsText() const;

private:
    // What an age number names: the entry's position and sight, and the team
    // whose call stored or last refreshed it.
    struct AgeKey {
        int32_t x;
        int32_t y;
        int32_t sightRange;
        int32_t teamIndex;
    };
    using SightItems = std::map<int, ExploredCellsLookupItem>;
    using PositionItems = std::map<Vec2i, SightItems, CellPosLess>;
    using Ages = std::map<int32_t, AgeKey>;

    int32_t takeAge(const Vec2i &pos, int sightRange, int teamIndex);
    void dropAge(int32_t age);
    SightItems &sightsAt(const Vec2i &pos);
    void insertSight(SightItems &sights, int sightRange, const ExploredCellsLookupItem &item);

    int itemLimit;
    PositionItems items;
    Ages ages;
    int32_t nextAge = 0;
    // Nodes of dropped entries, waiting to hold the next ones.
    std::vector<PositionItems::node_type> spareItems;
    std::vector<SightItems::node_type> spareSights;
    std::vector<Ages::node_type> spareAges;
};

}}  // namespace Zorvan::Game
