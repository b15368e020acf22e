// The world's side of moving units: their cells, new places, new ids and
// the frame loop over all units.

#include <cstdint>
#include <string>

#include "game/script/script_manager.h"
#include "platform/sdl/mutex.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/field.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/cell.h"
#include "world/free_square_table.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// Ids of one faction stay below the next faction's first.
const int unitIdsPerFaction = 100000;
const int splashesPerWaterStep = 3;
// Placement searches that go past this many squares count the cells of the
// whole searched area first.
const int firstTabledPlacementRing = 8;

// The height as the water tests compare it: cut to six decimals.
float sixDecimals(float value) {
    return static_cast<float>(static_cast<int64_t>(value * 1000000.0f)) / 1000000.0f;
}

}  // namespace

void World::moveUnitCells(Unit *unit, bool threaded) {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    const Vec2i from = unit->getPos();
    const Vec2i to = unit->getTargetPos();
    if (from != to) {
        map.releaseUnitCells(unit, from, false);
        map.occupyUnitCells(unit, to, false, threaded);
        if (unit->getPos() != to) {
            // The cells were taken since the step was chosen: stay put.
            map.occupyUnitCells(unit, from, false, threaded);
        }
    }
    unit->getFaction()->addCloseResourceTargetsToCache(to);
    if (tileset.getWaterEffects() && unit->getCurrField() == fLand) {
        const Vec2i last = unit->getLastPos();
        const Cell *cell = map.getCell(last);
        if (map.getWaterLevel() > sixDecimals(cell->getHeight())) {
            // Checked before the first draw: the generator must not move on
            // another thread, or the peers' sequences part.
            checkMainThreadForRandom();
            const float half = static_cast<float>(unit->getType()->getSize()) * 0.5f;
            for (int i = 0; i < splashesPerWaterStep; ++i) {
                const float a = random.randRange(-0.9f, -0.1f);
                const float b = random.randRange(-0.9f, -0.1f);
                waterEffects.addWaterSplash(static_cast<float>(last.x) + half + b,
                                            static_cast<float>(last.y) + a + half, unit->getType()->getSize());
            }
        }
    }
    if (scriptManager != nullptr) {
        scriptManager->onCellTriggerEvent(unit);
    }
}

bool World::placeUnit(const Vec2i &center, int radius, Unit *unit, bool spaced, bool threaded) {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    const int size = unit->getType()->getSize();
    const int field = unit->getCurrField();
    // A spaced unit keeps two free cells all round its footprint.
    const int margin = spaced ? 2 : 0;
    const int side = size + 2 * margin;
    // Square r holds square r - 1, all of whose candidates failed on the same
    // cells: only its rim is new. A far search answers its rims from a table
    // of the whole searched area, counted once (per thread, as workers place
    // produced units); the candidates and their order stay those of the
    // whole squares.
    thread_local FreeSquareTable table;
    bool tableCounted = false;
    for (int r = 1; r < radius; ++r) {
        if (r == firstTabledPlacementRing) {
            const int searched = 2 * radius - 3 + side;
            table.count(map, center - Vec2i(radius - 1 + margin, radius - 1 + margin), searched, searched, field);
            tableCounted = true;
        }
        for (int i = -r; i < r; ++i) {
            const int step = (i == -r || i == r - 1) ? 1 : 2 * r - 1;
            for (int j = -r; j < r; j += step) {
                const Vec2i pos = center + Vec2i(i, j);
                const Vec2i from = pos - Vec2i(margin, margin);
                const bool free = tableCounted ? table.isFree(from, side) : map.isFreeCells(from, side, field);
                if (free) {
                    unit->setPos(pos, false, threaded);
                    unit->setMeetingPos(pos - Vec2i(1, 1));
                    return true;
                }
            }
        }
    }
    return false;
}

int World::getNextUnitId(const Faction *faction) {
    if (faction == nullptr) {
        throw talvor_runtime_error("faction == NULL");
    }
    const int index = faction->getIndex();
    MutexLocker locker(mutexFactionNextUnitId.get(), CODE_AT_LINE);
    auto found = nextUnitIds.find(index);
    if (found == nextUnitIds.end()) {
        found = nextUnitIds.emplace(index, index * unitIdsPerFaction).first;
    }
    // Units placed by scripts or tests may already hold an id of the range.
    const int64_t rangeEnd = (static_cast<int64_t>(index) + 1) * unitIdsPerFaction;
    while (found->second < rangeEnd && findUnitById(found->second) != nullptr) {
        ++found->second;
    }
    if (found->second >= rangeEnd) {
        throw talvor_runtime_error("Faction #" + std::to_string(index) + " has used all its " +
                                   std::to_string(unitIdsPerFaction) + " unit ids: the next id " +
                                   std::to_string(rangeEnd) + " belongs to faction #" + std::to_string(index + 1));
    }
    return found->second++;
}

int World::peekNextUnitId(int factionIndex) const {
    MutexLocker locker(mutexFactionNextUnitId.get(), CODE_AT_LINE);
    const auto found = nextUnitIds.find(factionIndex);
    return found != nextUnitIds.end() ? found->second : factionIndex * unitIdsPerFaction;
}

int World::updateAllFactionUnits() {
    const int completed = updateUnitsOfFrame();
    ++frameCount;
    return completed;
}

void World::addAttackEffects(const Unit *unit) {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    ++attackEffectCount;
    const Vec2i pos = unit->getPos();
    attackEffects.addWaterSplash(static_cast<float>(pos.x), static_cast<float>(pos.y), 1);
}

}}  // namespace Zorvan::Game
