// The unit updater's range searches with their cell cache, the choice of
// the one enemy to act on, and the local player's attack warnings.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "global/control_type.h"
#include "global/core_data.h"
#include "platform/sdl/mutex.h"
#include "platform/sdl/thread.h"
#include "sound/sound_renderer.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/attack_skill_type.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/streflop_math.h"
#include "world/cell.h"
#include "world/map.h"
#include "world/unit_presence_grid.h"
#include "world/unit_updater.h"
#include "world/unit_updater_steps.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Util::streflopFloorf;
using Shared::Util::streflopSqrtf;

namespace Zorvan { namespace Game {

namespace {

// Room that enemy lists keep, so that searches allocate nothing once warm.
const std::size_t reservedEnemies = 100;
// Frames after which a warning is forgotten.
const int attackWarningLifetime = 200;

float centredDistance(const Vec2i &pa, const Vec2i &pb) {
    const float dx = static_cast<float>(pa.x - pb.x);
    const float dy = static_cast<float>(pa.y - pb.y);
    return streflopSqrtf(dx * dx + dy * dy);
}

float centredDistance(const Unit *a, const Unit *b) { return centredDistance(a->getCenteredPos(), b->getCenteredPos()); }

// Below this square of a distance in cells the float distance keeps the
// order of the squares exactly (the sum is exact and the square roots of two
// such whole numbers lie more than a float step apart), so comparing squares
// picks the same enemy without a square root each.
const int64_t exactlyOrderedSquares = int64_t(1) << 22;

// The offset of an enemy's centre from the searcher's, for comparing
// distances as centredDistance() does.
struct CentredOffset {
    Vec2i from;
    Vec2i to;
    int64_t square;

    CentredOffset(const Vec2i &fromPos, const Vec2i &toPos) : from(fromPos), to(toPos) {
        const int64_t dx = static_cast<int64_t>(fromPos.x) - toPos.x;
        const int64_t dy = static_cast<int64_t>(fromPos.y) - toPos.y;
        square = dx * dx + dy * dy;
    }
    // Whether this offset's float distance is less than the other's.
    bool isNearerThan(const CentredOffset &other) const {
        if (square < exactlyOrderedSquares && other.square < exactlyOrderedSquares) {
            return square < other.square;
        }
        return centredDistance(from, to) < centredDistance(other.from, other.to);
    }
};

bool isUltra(ControlType control) { return control == ctCpuUltra || control == ctNetworkCpuUltra; }
bool isMega(ControlType control) { return control == ctCpuMega || control == ctNetworkCpuMega; }

struct PosSizeLess {
    bool operator()(const std::pair<Vec2i, int> &a, const std::pair<Vec2i, int> &b) const {
        if (a.first != b.first) {
            return CellPosLess()(a.first, b.first);
        }
        return a.second < b.second;
    }
};

std::string withThousandsSeparators(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
        digits.insert(static_cast<std::size_t>(i), ",");
    }
    return value < 0 ? "-" + digits : digits;
}

// Per thread, as the workers search at the same time as each other.
std::vector<Unit *> &enemyScratch() {
    thread_local std::vector<Unit *> enemies;
    if (enemies.capacity() < reservedEnemies) {
        enemies.reserve(reservedEnemies);
    }
    enemies.clear();
    return enemies;
}

// Whether a cell's presence slot tells its unit is of a team, and that team
// is the searcher's own or the observers' (an ally, never an enemy).
bool slotTellsTeam(int slot) { return slot < UnitPresenceGrid::noTeamSlot; }
bool slotTellsAlly(int slot, int team) {
    return slotTellsTeam(slot) && (slot == team || slot == Faction::observerTeam);
}

// The largest unit side for which the nearest enemy is sought column by
// column: with the tabled ranges every square the search compares stays far
// below exactlyOrderedSquares.
const int largestSoughtUnitSize = 256;

// Ranges whose offsets are kept; searches beyond it walk their square.
const int maxTabledRange = 64;

// The offsets within range of a unit of one cell centred on it, in the scan's
// order (x outer, y inner), per thread.
const std::vector<Vec2i> &rangeOffsets(int range) {
    thread_local std::map<int, std::vector<Vec2i>> tables;
    const auto found = tables.find(range);
    if (found != tables.end()) {
        return found->second;
    }
    std::vector<Vec2i> &offsets = tables[range];
    const float limit = static_cast<float>(range + 1);
    for (int i = -range; i < range + 1; ++i) {
        for (int j = -range; j < range + 1; ++j) {
            const float dx = static_cast<float>(i);
            const float dy = static_cast<float>(j);
            if (streflopFloorf(streflopSqrtf(dx * dx + dy * dy)) <= limit) {
                offsets.push_back(Vec2i(i, j));
            }
        }
    }
    return offsets;
}

// Whether the cells within range of a unit are those of the offsets table.
bool isTabled(const Vec2i &pos, int size, int range, const Shared::Graphics::Vec2f &center) {
    return size == 1 && range >= 0 && range <= maxTabledRange && center.x == static_cast<float>(pos.x) &&
           center.y == static_cast<float>(pos.y);
}

// The offsets of rangeOffsets(range) as columns: for each x offset from
// -range to range, the greatest y offset (the column runs from its negative
// to it), per thread. A circle's column is one run of cells.
const std::vector<int> &rangeColumns(int range) {
    thread_local std::vector<std::vector<int>> tables(maxTabledRange + 1);
    std::vector<int> &columns = tables[static_cast<std::size_t>(range)];
    if (columns.empty()) {
        columns.assign(static_cast<std::size_t>(2 * range + 1), 0);
        for (const Vec2i &offset : rangeOffsets(range)) {
            int &greatest = columns[static_cast<std::size_t>(offset.x + range)];
            greatest = std::max(greatest, offset.y);
        }
    }
    return columns;
}

// Visits the cells of UnitUpdater::scanRangeCells in its order: visit(x, y).
template <typename Visit>
void visitRangeCells(const Map *map, const Vec2i &pos, int size, int range, const Shared::Graphics::Vec2f &center,
                     Visit visit) {
    const float limit = static_cast<float>(range + 1);
    // A unit of one cell is centred on its cell: its square's distances are
    // those of the offsets alone, measured once per range.
    if (isTabled(pos, size, range, center)) {
        for (const Vec2i &offset : rangeOffsets(range)) {
            const int i = pos.x + offset.x;
            const int j = pos.y + offset.y;
            if (map->isInside(i, j)) {
                visit(i, j);
            }
        }
        return;
    }
    for (int i = pos.x - range; i < pos.x + range + size; ++i) {
        for (int j = pos.y - range; j < pos.y + range + size; ++j) {
            if (!map->isInside(i, j)) {
                continue;
            }
            const float dx = static_cast<float>(i) - center.x;
            const float dy = static_cast<float>(j) - center.y;
            if (streflopFloorf(streflopSqrtf(dx * dx + dy * dy)) <= limit) {
                visit(i, j);
            }
        }
    }
}

}  // namespace

// ---- Cells within range ----

void UnitUpdater::scanRangeCells(const Map *map, const Vec2i &pos, int size, int range,
                                 const Shared::Graphics::Vec2f &center, RangeCells &cells) {
    cells.clear();
    visitRangeCells(map, pos, size, range, center,
                    [map, &cells](int x, int y) { cells.push_back(map->getInsideCell(x, y)); });
}

CellPointerPool::Span UnitUpdater::rangeCells(const Vec2i &pos, int size, int range,
                                              const Shared::Graphics::Vec2f &center, RangeCells &scratch) {
    CellPointerPool::Span scanned;
    if (!rangeCacheEnabled) {
        scanRangeCells(map, pos, size, range, center, scratch);
        scanned.first = scratch.data();
        scanned.count = scratch.size();
        return scanned;
    }
    {
        MutexLocker locker(mutexUnitRangeCellsLookupItemCache.get(), CODE_AT_LINE);
        const auto found = unitRangeCellsLookupItemCache.find(RangeCellsKey{pos, size, range});
        if (found != unitRangeCellsLookupItemCache.end()) {
            ++rangeCacheHits;
            // Entries are never changed or removed once stored.
            return found->second;
        }
        ++rangeCacheMisses;
    }
    scanRangeCells(map, pos, size, range, center, scratch);
    if (scratch.empty()) {
        return scanned;
    }
    MutexLocker locker(mutexUnitRangeCellsLookupItemCache.get(), CODE_AT_LINE);
    // Another thread may have stored the same cells meanwhile: keep those.
    const auto found = unitRangeCellsLookupItemCache.find(RangeCellsKey{pos, size, range});
    if (found != unitRangeCellsLookupItemCache.end()) {
        return found->second;
    }
    const CellPointerPool::Span stored = rangeCellsPool.store(scratch);
    unitRangeCellsLookupItemCache.emplace(RangeCellsKey{pos, size, range}, stored);
    rangeCacheCellPointers += static_cast<int64_t>(stored.size());
    return stored;
}

std::size_t UnitUpdater::RangeCellsKeyHash::operator()(const RangeCellsKey &key) const {
    uint64_t mixed = static_cast<uint32_t>(key.pos.x);
    mixed = mixed * 0x9e3779b97f4a7c15ull + static_cast<uint32_t>(key.pos.y);
    mixed = mixed * 0x9e3779b97f4a7c15ull + static_cast<uint32_t>(key.size);
    mixed = mixed * 0x9e3779b97f4a7c15ull + static_cast<uint32_t>(key.range);
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
}

template <typename Visit>
void UnitUpdater::forEachOccupiedRangeCell(const Vec2i &pos, int size, int range,
                                           const Shared::Graphics::Vec2f &center, int othersOfTeam, Visit visit) {
    if (isTabled(pos, size, range, center)) {
        // The circle's columns from the occupied bits kept by column, in the
        // scan's order: x outer, y inner, rows off the map left out.
        const std::vector<int> &columns = rangeColumns(range);
        const bool othersOnly = Map::holdsOthersPlanes(othersOfTeam);
        const int lastX = std::min(pos.x + range, map->getW() - 1);
        for (int x = std::max(pos.x - range, 0); x <= lastX; ++x) {
            const int reach = columns[static_cast<std::size_t>(x - pos.x + range)];
            const int y0 = std::max(pos.y - reach, 0);
            const int y1 = std::min(pos.y + reach, map->getH() - 1);
            if (y0 > y1) {
                continue;
            }
            const auto visitCell = [&](int y) { visit(map->getColumnUnits(x, y), map->getColumnPresenceSlots(x, y)); };
            if (othersOnly) {
                map->forEachHoldingOthersInColumn(othersOfTeam, x, y0, y1, visitCell);
            } else {
                map->forEachOccupiedInColumn(x, y0, y1, visitCell);
            }
        }
        return;
    }
    thread_local RangeCells scratch;
    for (const Cell *cell : rangeCells(pos, size, range, center, scratch)) {
        if (map->isCellOccupied(cell)) {
            Unit *const units[fieldCount] = {cell->getUnit(fLand), cell->getUnit(fAir)};
            const unsigned char slots[fieldCount] = {cell->getPresenceSlot(fLand), cell->getPresenceSlot(fAir)};
            visit(units, slots);
        }
    }
}

void UnitUpdater::collectEnemies(const Unit *unit, int range, const AttackSkillType *ast, bool commandTarget,
                                 std::vector<Unit *> &enemies) {
    const Unit *target = nullptr;
    if (commandTarget) {
        const Command *command = unit->getCurrCommand();
        target = command != nullptr ? command->getUnit() : nullptr;
        if (target != nullptr && !target->isAlive()) {
            target = nullptr;
        }
    }
    const Vec2i pos = unit->getPos();
    const int size = unit->getType()->getSize();
    // Without a target only units that are no allies are kept: a square
    // around the range that holds none of them needs no visit of its cells,
    // nor their list. Asked first: every idle unit searches its sight on
    // the same frame after a match starts, and building (and keeping) the
    // cells of each one's circle made that frame many times a usual one.
    if (target == nullptr && unit->getFaction() != nullptr &&
        !map->mayHoldUnitsOtherThan(pos.x - range, pos.y - range, pos.x + range + size - 1, pos.y + range + size - 1,
                                    unit->getFaction()->getTeam())) {
        return;
    }
    const bool attacked[2] = {ast == nullptr || ast->getAttackField(fLand), ast == nullptr || ast->getAttackField(fAir)};
    const bool slotsTell = unit->getFaction() != nullptr;
    const int team = slotsTell ? unit->getFaction()->getTeam() : -1;
    // A battle's sight holds hundreds of units, each far from the others in
    // memory: a unit is read only where the cell cannot tell the answer.
    // With a target only the target counts (and it is alive); without one,
    // a cell's presence slot tells a unit of a team from the searcher's
    // allies (its own team and the observers), and only an enemy's life is
    // read.
    // The enemies are gathered first and asked for, their lives read after.
    // A battle's sight holds hundreds of them: the list grows by hand, so
    // that adding one is a store, not a call.
    thread_local std::vector<std::pair<Unit *, bool>> candidates;
    std::size_t candidateCount = 0;
    // Room for a usual sight from the first search on: a warm match grows
    // it no more.
    if (candidates.size() < reservedEnemies) {
        candidates.resize(reservedEnemies);
    }
    const auto visitOccupied = [&](Unit *const *units, const unsigned char *slots) {
        for (int field = fLand; field <= fAir; ++field) {
            if (!attacked[field]) {
                continue;
            }
            if (target != nullptr) {
                if (units[field] == target) {
                    enemies.push_back(units[field]);
                }
                continue;
            }
            // The slot first: an ally's needs no read of the unit's place.
            const int slot = slots[field];
            const bool teamKnown = slotsTell && slotTellsTeam(slot);
            if (slotsTell && slotTellsAlly(slot, team)) {
                continue;
            }
            Unit *found = units[field];
            if (found != nullptr) {
                found->prefetchState();
                if (candidateCount == candidates.size()) {
                    candidates.resize(2 * candidateCount + reservedEnemies);
                }
                candidates[candidateCount++] = std::make_pair(found, teamKnown);
            }
        }
    };
    // Without a target a cell whose units are all allies by their slots
    // adds nothing: the walk leaves such cells out where the map can.
    const int othersOfTeam = target == nullptr && slotsTell ? team : -1;
    forEachOccupiedRangeCell(pos, size, range, unit->getFloatCenteredPos(), othersOfTeam, visitOccupied);
    for (std::size_t i = 0; i < candidateCount; ++i) {
        const std::pair<Unit *, bool> &candidate = candidates[i];
        if (candidate.first->isAlive() && (candidate.second || !unit->isAlly(candidate.first))) {
            enemies.push_back(candidate.first);
        }
    }
}

// ---- The nearest enemy ----

namespace {

// How far (in cells along x or y) the centre cell of a unit of the type lies
// from the nearest cell of its footprint in any facing: 0 for a type that
// fills its square, and for one whose footprint holds no cell (such a unit
// stands in no cell a search reads).
int centreSlackOf(const UnitType *unitType) {
    const int side = unitType->getSize();
    if (!unitType->hasCellMap() || side <= 0) {
        return 0;
    }
    const int centre = side / 2;
    int slack = 0;
    for (int facing = 0; facing < 4; ++facing) {
        int nearest = -1;
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                const int away = std::max(std::abs(i - centre), std::abs(j - centre));
                if (unitType->getCellMapCell(i, j, facing) && (nearest < 0 || away < nearest)) {
                    nearest = away;
                }
            }
        }
        slack = std::max(slack, nearest);
    }
    return slack;
}

}  // namespace

int UnitUpdater::enemyCentreSlack() {
    const TechTree *techTree = world != nullptr ? world->getTechTree() : nullptr;
    if (Shared::Platform::isMainThread() && techTree != slackTechTree) {
        // The largest side bounds the squares compared.
        int largest = 0;
        int largestSlack = 0;
        for (int f = 0; techTree != nullptr && f < techTree->getTypeCount(); ++f) {
            const FactionType *factionType = techTree->getType(f);
            for (int u = 0; u < factionType->getUnitTypeCount(); ++u) {
                const UnitType *unitType = factionType->getUnitType(u);
                largest = std::max(largest, unitType->getSize());
                largestSlack = std::max(largestSlack, centreSlackOf(unitType));
            }
        }
        const int slack = largest <= 0 || largest > largestSoughtUnitSize ? -1 : largestSlack;
        slackTechTree = techTree;
        centreSlackPlusOne.store(slack + 1, std::memory_order_release);
    }
    return centreSlackPlusOne.load(std::memory_order_acquire) - 1;
}

namespace {

// The whole square root of a square below exactlyOrderedSquares, rounded
// down, in whole numbers only.
int64_t wholeRootOf(int64_t square) {
    int64_t low = 0;
    int64_t high = 2048;
    while (low < high) {
        const int64_t middle = (low + high + 1) / 2;
        if (middle * middle <= square) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

// A unit met in the search and where: the scan order of collectEnemies
// (x outer, y inner, land before air) breaks ties as its list's order did.
struct MetEnemy {
    Unit *unit = nullptr;
    int x = 0;
    int y = 0;
    int field = 0;
    // Its presence slot tells it is no ally.
    bool teamKnown = false;
    int64_t square = 0;

    bool scansBefore(const MetEnemy &other) const {
        if (x != other.x) {
            return x < other.x;
        }
        if (y != other.y) {
            return y < other.y;
        }
        return field < other.field;
    }
};

// The enemy as met at its first cell in the search's order (x outer, y
// inner) within the map and the circle that holds it in its field: where
// the full search listed it.
MetEnemy firstScannedCell(const Map *map, const MetEnemy &enemy, const Vec2i &pos, int range) {
    const std::vector<int> &columns = rangeColumns(range);
    const Vec2i corner = enemy.unit->getPos();
    const int side = enemy.unit->getType()->getSize();
    MetEnemy first = enemy;
    for (int x = std::max(corner.x, pos.x - range); x < corner.x + side && x <= pos.x + range; ++x) {
        if (x < 0 || x >= map->getW()) {
            continue;
        }
        const int reach = columns[static_cast<std::size_t>(x - pos.x + range)];
        for (int y = std::max(corner.y, pos.y - reach); y < corner.y + side && y <= pos.y + reach; ++y) {
            if (y >= 0 && y < map->getH() && map->getColumnUnits(x, y)[enemy.field] == enemy.unit) {
                first.x = x;
                first.y = y;
                return first;
            }
        }
    }
    return first;
}

}  // namespace

bool UnitUpdater::findNearestEnemy(const Unit *unit, int range, const AttackSkillType *ast, bool evalMode,
                                   Unit *&choice) {
    const Faction *faction = unit->getFaction();
    if (map == nullptr || faction == nullptr || !Map::holdsOthersPlanes(faction->getTeam())) {
        return false;
    }
    if (!evalMode && (isMega(faction->getControlType()) || isUltra(faction->getControlType()))) {
        return false;
    }
    const Command *command = unit->getCurrCommand();
    const Unit *target = command != nullptr ? command->getUnit() : nullptr;
    const Vec2i pos = unit->getPos();
    const int size = unit->getType()->getSize();
    const int slack = enemyCentreSlack();
    if ((target != nullptr && target->isAlive()) || !isTabled(pos, size, range, unit->getFloatCenteredPos()) ||
        slack < 0) {
        return false;
    }
    const int team = faction->getTeam();
    choice = nullptr;
    if (!map->mayHoldUnitsOtherThan(pos.x - range, pos.y - range, pos.x + range, pos.y + range, team)) {
        return true;
    }
    const bool attacked[2] = {ast == nullptr || ast->getAttackField(fLand), ast == nullptr || ast->getAttackField(fAir)};
    const std::vector<int> &columns = rangeColumns(range);
    // The nearest enemy that attacks decides; without one, the first enemy
    // in scan order does. An enemy's centre cell is its own, or lies at most
    // slack cells along x and y from one of its cells: cells further than
    // slack beyond the nearest distance found are left out, as no nearer
    // enemy, nor one as near, is met only there (but one whose centre lies
    // outside the circle, and then nothing is left out). Where two as near
    // tie, their first cells in scan order decide, as in the full list.
    MetEnemy nearest;
    MetEnemy first;
    int64_t reach = -1;
    thread_local std::vector<MetEnemy> met;
    for (int step = 0; step <= range; ++step) {
        if (reach >= 0 && step > reach) {
            break;
        }
        for (int side = 0; side < (step == 0 ? 1 : 2); ++side) {
            const int x = side == 0 ? pos.x - step : pos.x + step;
            if (x < 0 || x >= map->getW()) {
                continue;
            }
            int yReach = columns[static_cast<std::size_t>(x - pos.x + range)];
            if (reach >= 0 && reach < yReach) {
                yReach = static_cast<int>(reach);
            }
            const int y0 = std::max(pos.y - yReach, 0);
            const int y1 = std::min(pos.y + yReach, map->getH() - 1);
            if (y0 > y1) {
                continue;
            }
            // The column's candidates first, their state fetched, then read.
            met.clear();
            map->forEachHoldingOthersInColumn(team, x, y0, y1, [&](int y) {
                Unit *const *units = map->getColumnUnits(x, y);
                const unsigned char *slots = map->getColumnPresenceSlots(x, y);
                for (int field = fLand; field <= fAir; ++field) {
                    if (!attacked[field] || slotTellsAlly(slots[field], team)) {
                        continue;
                    }
                    if (Unit *found = units[field]) {
                        found->prefetchState();
                        met.push_back(MetEnemy{found, x, y, field, slotTellsTeam(slots[field]), 0});
                    }
                }
            });
            for (MetEnemy &entry : met) {
                if (!entry.unit->isAlive() || (!entry.teamKnown && unit->isAlly(entry.unit))) {
                    continue;
                }
                if (first.unit == nullptr || entry.scansBefore(first)) {
                    first = entry;
                }
                const UnitType *enemyType = entry.unit->getType();
                if (!enemyType->hasSkillClass(scAttack)) {
                    continue;
                }
                const int half = enemyType->getSize() / 2;
                entry.square = CentredOffset(pos, entry.unit->getPos() + Vec2i(half, half)).square;
                if (nearest.unit == nullptr || entry.square < nearest.square ||
                    (entry.square == nearest.square && entry.unit != nearest.unit &&
                     firstScannedCell(map, entry, pos, range).scansBefore(firstScannedCell(map, nearest, pos, range)))) {
                    nearest = entry;
                    const int64_t root = wholeRootOf(nearest.square);
                    // An enemy's cells beside a centre near the circle's
                    // edge may lie outside it, and the enemy be listed by
                    // a farther cell: near the edge nothing is left out.
                    reach = slack > 0 && root + 2 * slack + 1 > range ? range : root + slack;
                }
            }
        }
    }
    choice = nearest.unit != nullptr ? nearest.unit : first.unit;
    return true;
}

// ---- Searches ----

bool UnitUpdater::unitOnRange(Unit *unit, int range, Unit **rangedPtr, const AttackSkillType *ast, bool evalMode) {
    try {
        Unit *choice = nullptr;
        if (!findNearestEnemy(unit, range, ast, evalMode, choice)) {
            std::vector<Unit *> &enemies = enemyScratch();
            collectEnemies(unit, range, ast, true, enemies);
            choice = chooseEnemy(unit, enemies, evalMode);
        }
        if (choice == nullptr) {
            return false;
        }
        *rangedPtr = choice;
        if (!evalMode) {
            warnOfAttack(unit, choice);
        }
        return true;
    }
    UNIT_UPDATER_RETHROW
}

namespace {

// The caller tag of a draw among the enemies: a generator records it only with
// the synch diagnostics on, so otherwise no text is made (a draw per choice).
std::string enemyCountTag(const Shared::Util::RandomGen &random, std::size_t enemyCount) {
    if (random.getDisableLastCallerTracking()) {
        return std::string();
    }
    return "enemies.size() = " + std::to_string(enemyCount);
}

}  // namespace

Unit *UnitUpdater::chooseEnemy(Unit *unit, const std::vector<Unit *> &enemies, bool evalMode) {
    Unit *choice = nullptr;
    const Vec2i centre = unit->getCenteredPos();
    CentredOffset nearest(centre, centre);
    bool measured = false;
    Unit *nearestAttacking = nullptr;
    CentredOffset nearestAttackingOffset(centre, centre);
    Unit *lastAttacked = nullptr;
    thread_local std::vector<Unit *> ranged;
    thread_local std::vector<Unit *> rangedWhileHurt;
    ranged.clear();
    rangedWhileHurt.clear();
    // Only the mega computer player's rule picks among the ranged enemies.
    // A battle's enemies share a few skills, and the searcher's upgrades and
    // life do not change during the choice: each is measured once.
    const bool listsRanged = !evalMode && unit->getFaction() != nullptr && isMega(unit->getFaction()->getControlType());
    const TotalUpgrade *upgrade = unit->getTotalUpgrade();
    const SkillType *measuredSkill = nullptr;
    bool measuredSkillRanged = false;
    int hurt = -1;
    for (Unit *enemy : enemies) {
        if (enemy == nullptr || !enemy->isAlive()) {
            continue;
        }
        if (choice == nullptr) {
            choice = enemy;
        }
        const UnitType *enemyType = enemy->getType();
        if (!enemyType->hasSkillClass(scAttack)) {
            continue;
        }
        // Unit::getCenteredPos of a unit whose type was just read.
        const int half = enemyType->getSize() / 2;
        const CentredOffset offset(centre, enemy->getPos() + Vec2i(half, half));
        if (!measured || offset.isNearerThan(nearest)) {
            measured = true;
            nearest = offset;
            choice = enemy;
        }
        const SkillType *enemySkill = enemy->getCurrSkill();
        if (enemySkill == nullptr || enemySkill->getClass() != scAttack) {
            continue;
        }
        if (nearestAttacking == nullptr || offset.isNearerThan(nearestAttackingOffset)) {
            nearestAttacking = enemy;
            nearestAttackingOffset = offset;
        }
        if (enemy->getId() == unit->getLastAttackedUnitId()) {
            lastAttacked = enemy;
        }
        if (!listsRanged) {
            continue;
        }
        // Measured with the searcher's own upgrades, as the choice was made.
        if (enemySkill != measuredSkill) {
            measuredSkill = enemySkill;
            measuredSkillRanged = static_cast<const AttackSkillType *>(enemySkill)->getTotalAttackRange(upgrade) > 1;
        }
        if (measuredSkillRanged) {
            ranged.push_back(enemy);
            if (hurt < 0) {
                hurt = unit->getHpRatio() < 0.9f ? 1 : 0;
            }
            if (hurt == 1) {
                rangedWhileHurt.push_back(enemy);
            }
        }
    }
    if (choice == nullptr || evalMode) {
        return choice;
    }
    const ControlType control = unit->getFaction()->getControlType();
    bool ultraRule = isUltra(control);
    if (isMega(control)) {
        if (lastAttacked != nullptr) {
            return lastAttacked;
        }
        const std::string tag = enemyCountTag(*unit->getRandom(), enemies.size());
        const int r = unit->getRandom()->randRange(0, 2, tag);
        if (ranged.empty() || r == 2) {
            ultraRule = true;
        } else {
            const std::vector<Unit *> &pool = rangedWhileHurt.empty() ? ranged : rangedWhileHurt;
            const int k = unit->getRandom()->randRange(1, static_cast<int>(pool.size()), tag);
            choice = pool[static_cast<std::size_t>(k - 1)];
        }
    }
    if (ultraRule) {
        const std::string tag = enemyCountTag(*unit->getRandom(), enemies.size());
        const int r = unit->getRandom()->randRange(0, 2, tag);
        if (nearestAttacking != nullptr && r != 2) {
            choice = nearestAttacking;
        }
    }
    return choice;
}

void UnitUpdater::enemyUnitsOnRange(const Unit *unit, const AttackSkillType *ast, std::vector<Unit *> &enemies) {
    try {
        enemies.clear();
        if (enemies.capacity() < reservedEnemies) {
            enemies.reserve(reservedEnemies);
        }
        const int range = ast != nullptr ? ast->getTotalAttackRange(unit->getTotalUpgrade())
                                         : unit->getType()->getTotalSight(unit->getTotalUpgrade());
        collectEnemies(unit, range, ast, false, enemies);
    }
    UNIT_UPDATER_RETHROW
}

void UnitUpdater::findEnemyInAttackRange(std::pair<bool, Unit *> &result, const Unit *unit,
                                         const AttackSkillType *ast, float *distance) {
    if (ast == nullptr) {
        return;
    }
    thread_local std::vector<Unit *> enemies;
    enemyUnitsOnRange(unit, ast, enemies);
    float best = *distance;
    for (Unit *enemy : enemies) {
        const float d = centredDistance(unit, enemy);
        if (best >= 0.0f && !(d < best)) {
            continue;
        }
        best = d;
        if (best <= static_cast<float>(ast->getAttackRange())) {
            result = std::make_pair(true, enemy);
            break;
        }
    }
    *distance = best;
}

std::pair<bool, Unit *> UnitUpdater::findEnemyInAttackRange(const Unit *unit) {
    std::pair<bool, Unit *> result(false, nullptr);
    float distance = -1.0f;
    const UnitType *type = unit->getType();
    for (int i = 0; i < type->getSkillTypeCount(); ++i) {
        const SkillType *skill = type->getSkillType(i);
        if (skill != nullptr && skill->getClass() == scAttack) {
            findEnemyInAttackRange(result, unit, static_cast<const AttackSkillType *>(skill), &distance);
        }
    }
    return result;
}

void UnitUpdater::findUnitsInRange(const Unit *unit, int radius, std::vector<Unit *> &units) const {
    units.clear();
    // The ids of units, side by side: every giver of a boost asks each frame,
    // and the test for a unit already listed reads only them.
    thread_local std::vector<int> listedIds;
    std::vector<int> &ids = listedIds;
    ids.clear();
    // The units standing in the cells, in scan order, land before air.
    thread_local std::vector<Unit *> standingUnits;
    std::vector<Unit *> &standing = standingUnits;
    standing.clear();
    // The unit's own map: boosts may ask before the updater is bound to a
    // match. Only the occupied cells are read, and their units are gathered
    // first with their state fetched ahead: the tests below wait for it.
    const Map *unitMap = unit->getMap();
    const auto gather = [unitMap, &standing](int x, int y) {
        if (!unitMap->isCellOccupied(x, y)) {
            return;
        }
        const Cell *cell = unitMap->getInsideCell(x, y);
        for (int field = fLand; field <= fAir; ++field) {
            Unit *found = cell->getUnit(field);
            if (found != nullptr) {
                found->prefetchState();
                standing.push_back(found);
            }
        }
    };
    visitRangeCells(unitMap, unit->getPos(), unit->getType()->getSize(), radius, unit->getFloatCenteredPos(), gather);
    for (Unit *found : standing) {
        if (!found->isAlive()) {
            continue;
        }
        const int id = found->getId();
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
            units.push_back(found);
        }
    }
}

void UnitUpdater::clearRangeCellsCache() {
    MutexLocker locker(mutexUnitRangeCellsLookupItemCache.get(), CODE_AT_LINE);
    unitRangeCellsLookupItemCache.clear();
    rangeCellsPool.reset();
    rangeCacheCellPointers = 0;
}

void UnitUpdater::boundRangeCellsCache() {
    if (rangeCacheCellPointers > maxRangeCacheCellPointers) {
        clearRangeCellsCache();
    }
}

std::string UnitUpdater::getUnitRangeCellsLookupItemCacheStats() const {
    MutexLocker locker(mutexUnitRangeCellsLookupItemCache.get(), CODE_AT_LINE);
    // Counted as the nesting by position, then size, then range would hold
    // them.
    std::set<Vec2i, CellPosLess> positions;
    std::set<std::pair<Vec2i, int>, PosSizeLess> sizes;
    const int ranges = static_cast<int>(unitRangeCellsLookupItemCache.size());
    int64_t cellPointers = 0;
    for (const auto &entry : unitRangeCellsLookupItemCache) {
        positions.insert(entry.first.pos);
        sizes.insert(std::make_pair(entry.first.pos, entry.first.size));
        cellPointers += static_cast<int64_t>(entry.second.size());
    }
    char text[256];
    std::snprintf(text, sizeof(text), "pos [%d] size [%d] range [%d][%d] total KB: %s",
                  static_cast<int>(positions.size()), static_cast<int>(sizes.size()), ranges,
                  static_cast<int>(cellPointers), withThousandsSeparators(cellPointers * 8 / 1000).c_str());
    return text;
}

// ---- Attack warnings ----

int UnitUpdater::getAttackWarningCount() const {
    MutexLocker locker(mutexAttackWarnings.get(), CODE_AT_LINE);
    return static_cast<int>(attackWarnings.size());
}

void UnitUpdater::warnOfAttack(const Unit *unit, const Unit *enemy) {
    if (world == nullptr) {
        return;
    }
    const int team = world->getThisTeamIndex();
    const Unit *subject = nullptr;
    if (unit->getFaction()->getTeam() == team) {
        subject = enemy;
    } else if (enemy->getFaction()->getTeam() == team) {
        subject = unit;
    }
    if (subject == nullptr || subject->getFaction()->getTeam() == team) {
        return;
    }
    MutexLocker locker(mutexAttackWarnings.get(), CODE_AT_LINE);
    const Shared::Graphics::Vec2f p = subject->getFloatCenteredPos();
    const int frame = world->getFrameCount();
    AttackWarning *nearestWarning = nullptr;
    float nearestDistance = 0.0f;
    for (int i = static_cast<int>(attackWarnings.size()) - 1; i >= 0; --i) {
        AttackWarning *warning = &attackWarnings[static_cast<std::size_t>(i)];
        if (frame - warning->lastFrameCount > attackWarningLifetime) {
            attackWarnings.erase(attackWarnings.begin() + i);
            continue;
        }
        const float dx = warning->x - p.x;
        const float dy = warning->y - p.y;
        const float distance = streflopFloorf(streflopSqrtf(dx * dx + dy * dy));
        if (nearestWarning == nullptr || distance < nearestDistance) {
            nearestWarning = warning;
            nearestDistance = distance;
        }
    }
    if (nearestWarning != nullptr && nearestDistance < attackWarnRange) {
        nearestWarning->x = p.x;
        nearestWarning->y = p.y;
        nearestWarning->lastFrameCount = frame;
        return;
    }
    if (attackWarnings.size() >= attackWarningRoom) {
        attackWarnings.erase(attackWarnings.begin());
    }
    AttackWarning warning;
    warning.x = p.x;
    warning.y = p.y;
    warning.lastFrameCount = frame;
    attackWarnings.push_back(warning);
    ++attackWarningsRaised;
    if (!world->getDisableAttackEffects()) {
        Shared::Sound::StaticSound *sound = CoreData::getInstance().getAttentionSound();
        if (sound != nullptr) {
            SoundRenderer::getInstance().playFx(sound, true);
        }
        world->addAttackEffects(subject);
    }
}

}}  // namespace Zorvan::Game
