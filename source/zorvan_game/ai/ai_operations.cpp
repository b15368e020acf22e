// The Ai's queries and orders that its rules share: unit counts and picks,
// building sites, harvesting, base stability and attack detection, blocked
// units, the massive attack, the return to base and the scout patrol.

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/adjacent_units.h"
#include "ai/ai_interface.h"
#include "ai/ai_rule.h"
#include "ai/ai_rule_support.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/command_type.h"
#include "types/produce_command_type.h"
#include "types/build_command_type.h"
#include "types/harvest_command_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "world/cell.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "world/unit_updater.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using namespace AiRuleSupport;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::streflopSqrtf;

namespace {

// A resource more than this many units already work for is not chosen.
const int maxWorkersPerResource = 5;

// Asks what the type can do, not what the unit is doing now; callers that need the present order
// test currentCommandIs as well.
bool hasCommandOfClass(const UnitType *type, CommandClass commandClass) {
    return type->getFirstCommandTypeOfClass(commandClass) != nullptr;
}

// The squares are summed as integers and the root comes from streflop, so that peers get the same
// float: cells (1, 1) and (4, 5) give 9 + 16 = 25, hence 5. The result is the distance handed to
// AdjacentUnits::add.
float cellDistance(const Vec2i &a, const Vec2i &b) {
    const Vec2i d = a - b;
    return streflopSqrtf(static_cast<float>(d.x * d.x + d.y * d.y));
}

// The resource of the map object in the surface cell holding the cell, null
// for none.
const Resource *resourceAt(const Map *map, const Vec2i &cellPos) {
    // The bounds test is made on the surface coordinates because they are what the lookup below
    // uses; a target outside the surface gives null.
    const Vec2i surfacePos = Map::toSurfCoords(cellPos);
    if (!map->isInsideSurface(surfacePos)) {
        return nullptr;
    }
    const Object *object = map->getSurfaceCell(surfacePos)->getObject();
    return object != nullptr ? object->getResource() : nullptr;
}

// The up to eight neighbour cells of a cell that lie on the map, held in
// place: the blocked-unit checks ask for them for every unit of every
// computer player.
class NeighbourCells {
public:
    // begin and end let a range-for walk just the filled part of the array. The pointers lead into
    // this object, so they must not be kept longer than it lives.
    const Vec2i *begin() const { return cells; }
    const Vec2i *end() const { return cells + count; }
    // There is no bounds test: the array has room for a 3 by 3 block without its centre, so a
    // caller may add at most eight cells.
    void add(const Vec2i &cell) { cells[count++] = cell; }

private:
    Vec2i cells[8];
    int count = 0;
};

// Neighbour cells in the order the blocked-unit checks visit them.
NeighbourCells neighbourCells(const Map *map, const Vec2i &pos) {
    // Visits x - 1, x, x + 1 and, within each, y - 1, y, y + 1. Around (5, 5) that is (4,4),
    // (4,5), (4,6), (5,4), (5,6), (6,4), (6,5), (6,6); in the map corner (0, 0) just (0,1), (1,0),
    // (1,1) remain.
    NeighbourCells cells;
    for (int j = -1; j <= 1; ++j) {
        const Vec2i candidates[] = {Vec2i(pos.x + j, pos.y - 1), Vec2i(pos.x + j, pos.y), Vec2i(pos.x + j, pos.y + 1)};
        for (int k = 0; k < 3; ++k) {
            // j = 0 with k = 1 is the cell itself, not a neighbour.
            if (k == 1 && j == 0) {
                continue;
            }
            if (map->isInside(candidates[k])) {
                cells.add(candidates[k]);
            }
        }
    }
    return cells;
}

// Whether the unit is listed at any distance. A listed unit's neighbours
// were all gathered when it was listed.
bool isBlockedCandidate(const Unit *unit) {
    // The null test on the path must come before the return below, which follows that pointer
    // twice.
    if (!unit->isAlive() || !unit->getType()->hasSkillClass(scMove) || unit->getPath() == nullptr) {
        return false;
    }
    // A non-zero block count is enough, even when the path does not report itself blocked at this
    // moment.
    return unit->getPath()->isBlocked() || unit->getPath()->getBlockCount() != 0;
}

}  // namespace

// Tries squares of growing radius around searchPos and takes the first fit. The upper bounds are
// exclusive: r = 0 tests nothing, r = 1 tests the four cells from searchPos - 1 to searchPos on
// each axis, and the largest radius is maxBuildRadius - 1. outPos serves as scratch space, so its
// value means something only when the answer is true.
bool Ai::findBuildingSite(const UnitType *building, const Vec2i &searchPos, Vec2i &outPos) const {
    const int aiBuildSize = building->getAiBuildSize();
    // The free square needs the spacing on both sides: a build size of 3 with a spacing of 1 would
    // ask for 5 by 5 cells, starting one cell before the site.
    const int side = aiBuildSize + 2 * minBuildSpacing;
    for (int r = 0; r < maxBuildRadius; ++r) {
        for (int x = searchPos.x - r; x < searchPos.x + r; ++x) {
            for (int y = searchPos.y - r; y < searchPos.y + r; ++y) {
                outPos = Vec2i(x, y);
                if (aiInterface->isFreeCells(Vec2i(x - minBuildSpacing, y - minBuildSpacing), side, fLand)) {
                    // When the planned size exceeds the real one, the building is centred in the
                    // reserved square. Sizes 6 and 4 shift it by 1; an odd difference such as 3
                    // also gives 1, by integer division.
                    if (aiBuildSize > building->getSize()) {
                        const int offset = (aiBuildSize - building->getSize()) / 2;
                        outPos = outPos + Vec2i(offset, offset);
                    }
                    return true;
                }
            }
        }
    }
    return false;
}

// A type can belong to several classes, which is why butNot exists: it drops units that are also
// of that second class. Null excludes nothing.
int Ai::countUnitsOfClass(UnitClass unitClass, const UnitClass *butNot) const {
    int count = 0;
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const UnitType *type = aiInterface->getMyUnit(i)->getType();
        if (type->isOfClass(unitClass) && (butNot == nullptr || !type->isOfClass(*butNot))) {
            ++count;
        }
    }
    return count;
}

// Types are compared by pointer, so the argument must be the very object the units refer to, not
// an equal copy.
int Ai::countUnitsOfType(const UnitType *unitType) const {
    int count = 0;
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        count += aiInterface->getMyUnit(i)->getType() == unitType ? 1 : 0;
    }
    return count;
}

// With no units the share is 0, which also avoids the division by zero.
float Ai::unitClassShare(UnitClass unitClass, const UnitClass *butNot) const {
    const int unitCount = aiInterface->getMyUnitCount();
    if (unitCount == 0) {
        return 0.0f;
    }
    // Six decimals at most, so that every peer compares the same value.
    const float share = static_cast<float>(countUnitsOfClass(unitClass, butNot)) / static_cast<float>(unitCount);
    // The cast cuts off rather than rounds: 1 unit of 3 becomes 333333 millionths, hence 0.333333,
    // and 2 of 3 becomes 0.666666.
    const int millionths = static_cast<int>(share * 1000000.0f);
    return static_cast<float>(static_cast<double>(millionths) / 1000000.0);
}

// An empty list gives -1 and false without drawing a random number; a filled one costs exactly one
// draw. Which units qualify therefore affects the later draws too, and the candidates must be the
// same, in the same order, on every peer.
bool Ai::pickUnitOf(int *unitIndex, const std::vector<int> &candidates) {
    *unitIndex = -1;
    if (candidates.empty()) {
        return false;
    }
    *unitIndex = candidates[random.randRange(0, static_cast<int>(candidates.size()) - 1)];
    return true;
}

// Idle means having no command at all, or having stop as the current one. The emptiness test comes
// first, so the current command is looked at just for units that have one.
bool Ai::pickAbleUnit(int *unitIndex, CommandClass ability, bool idleOnly) {
    return pickAbleUnitThat(unitIndex, ability, [idleOnly](const Unit *unit) {
        return !idleOnly || !unit->hasAnyCommand(false) || currentCommandIs(unit, ccStop);
    });
}

// The candidates are positions in the getMyUnit list, not unit ids. They are gathered in the
// member pickCandidates, reused from call to call to save allocations, so qualifies must not
// itself call one of the pick methods: that would clear the list being filled.
bool Ai::pickAbleUnitThat(int *unitIndex, CommandClass ability, const std::function<bool(const Unit *)> &qualifies) {
    std::vector<int> &candidates = pickCandidates;
    candidates.clear();
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const Unit *unit = aiInterface->getMyUnit(i);
        if (unit->getType()->isCommandable() && hasCommandOfClass(unit->getType(), ability) && qualifies(unit)) {
            candidates.push_back(i);
        }
    }
    return pickUnitOf(unitIndex, candidates);
}

// Both conditions matter: the unit must be able to do ability and must at present be busy with
// currentClass, which may be a different class. It shares pickCandidates with pickAbleUnitThat.
bool Ai::pickUnitDoing(int *unitIndex, CommandClass ability, CommandClass currentClass) {
    std::vector<int> &candidates = pickCandidates;
    candidates.clear();
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const Unit *unit = aiInterface->getMyUnit(i);
        if (unit->getType()->isCommandable() && hasCommandOfClass(unit->getType(), ability) &&
            unit->hasAnyCommand(false) && currentCommandIs(unit, currentClass)) {
            candidates.push_back(i);
        }
    }
    return pickUnitOf(unitIndex, candidates);
}

// Each unit is judged by the first of harvest, produce and build that its type has a command for.
// A unit that can harvest but is now building is thus not counted, even if the building would
// yield the resource.
int Ai::countUnitsWorkingForResource(const ResourceType *resourceType) const {
    int working = 0;
    const Map *map = aiInterface->getMap();
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const Unit *unit = aiInterface->getMyUnit(i);
        const UnitType *type = unit->getType();
        if (!type->isCommandable()) {
            continue;
        }
        const CommandType *current = currentCommandType(unit);
        bool works = false;
        if (hasCommandOfClass(type, ccHarvest)) {
            // What a harvester works for is read from the map at its target position; if no
            // resource lies there, it counts for none.
            const Resource *resource =
                current != nullptr && current->getClass() == ccHarvest ? resourceAt(map, unit->getTargetPos()) : nullptr;
            works = resource != nullptr && resource->getType() == resourceType;
        } else if (hasCommandOfClass(type, ccProduce)) {
            works = current != nullptr && current->getClass() == ccProduce &&
                    yieldsResource(madeUnitType(current), resourceType);
        } else if (hasCommandOfClass(type, ccBuild)) {
            // The cast gives null both for a missing command and for one of another kind, and the
            // loop then makes no pass. Any building the command offers can make the unit count,
            // not just the one being raised.
            const auto *build = dynamic_cast<const BuildCommandType *>(current);
            for (int b = 0; build != nullptr && b < build->getBuildingCount() && !works; ++b) {
                works = yieldsResource(build->getBuilding(b), resourceType);
            }
        }
        if (works) {
            ++working;
        }
    }
    return working;
}

// Picks the resource with the lowest stock among those that are wanted, not crowded, harvestable
// by this unit and known near home. The comparison is strict, so a tie goes to the earlier type:
// stocks of 300, 120 and 120 choose the second. Null means that nothing qualified.
const ResourceType *Ai::chooseResourceToHarvest(int unitIndex) const {
    const TechTree *techTree = aiInterface->getTechTree();
    const Unit *unit = aiInterface->getMyUnit(unitIndex);
    // The largest 32-bit int, so the first type that passes the other tests beats it whatever its
    // stock.
    int best = 2147483647;
    const ResourceType *chosen = nullptr;
    char text[512];
    for (int i = 0; i < techTree->getResourceTypeCount(); ++i) {
        const ResourceType *resourceType = techTree->getResourceType(i);
        if (resourceType->getClass() == rcStatic || resourceType->getClass() == rcConsumable) {
            continue;
        }
        // A resource the faction keeps no record of is passed over: there is
        // no stock to compare.
        const Resource *stock = aiInterface->getMyResource(resourceType);
        if (stock == nullptr) {
            continue;
        }
        if (aiInterface->isLoggingAt(3)) {
            std::snprintf(text, sizeof(text), "Examining resource [%s] amount [%d] (previous amount [%d]",
                          resourceType->getName(false).c_str(), stock->getAmount(), best);
            aiInterface->writeLog(3, text);
        }
        // The cheap stock comparison stands first because the worker count walks all units. With
        // five workers a resource is still accepted and can gain a sixth; with six it is passed
        // over.
        if (stock->getAmount() < best &&
            countUnitsWorkingForResource(resourceType) <= maxWorkersPerResource &&
            unit->getType()->getFirstHarvestCommand(resourceType, unit->getFaction()) != nullptr &&
            aiInterface->knowsResource(resourceType, aiInterface->getHomePosition())) {
            best = stock->getAmount();
            chosen = resourceType;
        }
    }
    if (aiInterface->isLoggingAt(3)) {
        std::snprintf(text, sizeof(text), "Unit [%d - %s] looking for resources (not static or consumable)",
                      unit->getId(), unit->getType()->getName(false).c_str());
        aiInterface->writeLog(3, text);
        std::snprintf(text, sizeof(text), "[resource type count %d] Needed resource [%s].",
                      techTree->getResourceTypeCount(), chosen != nullptr ? chosen->getName(false).c_str() : "<none>");
        aiInterface->writeLog(3, text);
    }
    return chosen;
}

// Does nothing, and draws no random number, when no resource is chosen, the unit has no command
// for it, or none is found on the map.
void Ai::sendToHarvest(int unitIndex) {
    const ResourceType *resourceType = chooseResourceToHarvest(unitIndex);
    if (resourceType == nullptr) {
        return;
    }
    const Unit *unit = aiInterface->getMyUnit(unitIndex);
    const CommandType *harvest = unit->getType()->getFirstHarvestCommand(resourceType, unit->getFaction());
    if (harvest == nullptr) {
        return;
    }
    Vec2i pos;
    // The search starts at the home position, not at the unit, so harvesting stays close to the
    // base.
    if (aiInterface->findNearestResource(resourceType, aiInterface->getHomePosition(), &pos, false)) {
        // The order goes to a cell up to two away from the resource on each axis. The draws are
        // separate statements because C++ leaves the evaluation order of function arguments open,
        // and peers must draw dy before dx.
        const int dy = random.randRange(-2, 2);
        const int dx = random.randRange(-2, 2);
        aiInterface->giveCommand(unitIndex, harvest, pos + Vec2i(dx, dy), -1);
    }
}

// Units that are warriors and workers at once do not count as defenders. The test is strict: with
// minWarriors at 7, seven warriors are not enough and eight are. The threshold moves with each
// massive attack, through raiseMinWarriors.
bool Ai::isBaseStable() const {
    const UnitClass butWorker = ucWorker;
    const int warriors = countUnitsOfClass(ucWarrior, &butWorker);
    const bool stable = warriors > minWarriors;
    if (aiInterface->isLoggingAt(4)) {
        char text[256];
        std::snprintf(text, sizeof(text), "Base is %s [minWarriors = %d found = %d]", stable ? "stable" : "NOT stable",
                      minWarriors, warriors);
        aiInterface->writeLog(4, text);
    }
    return stable;
}

// Any enemy that the interface finds within radius of home counts as an attack, whether or not it
// is fighting.
bool Ai::isUnderAttack(Vec2i *pos, Field *field, int radius) const {
    return aiInterface->findEnemyNearHome(pos, field, radius) != nullptr;
}

// Stricter than the test in unblockUnits: here every neighbour cell on the map must be closed to
// the unit, while there one closed side is enough. The first enclosed unit settles the answer.
bool Ai::haveBlockedUnits() const {
    const Map *map = aiInterface->getMap();
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const Unit *unit = aiInterface->getMyUnit(i);
        if (!isBlockedCandidate(unit)) {
            continue;
        }
        const Map::Stepper stepper(unit);
        const Vec2i pos = stepper.pos;
        bool allClosed = true;
        for (const Vec2i &neighbour : neighbourCells(map, pos)) {
            // Once one side is open, the short circuit spares the remaining move tests for this
            // unit.
            allClosed = allClosed && !map->canMoveForTeam(stepper, pos, neighbour);
        }
        if (allClosed) {
            return true;
        }
    }
    return false;
}

// Spreads from unit to touching unit, so a whole crowd is gathered from one member. The recursion
// goes on only where add reports a new entry; without that, two neighbours would call each other
// forever. The recorded distance is measured from the unit whose search found the entry, not from
// the one the gathering began with.
void Ai::collectAdjacentUnits(AdjacentUnits &found, const Unit *unit) const {
    const Map *map = aiInterface->getMap();
    const Vec2i pos = unit->getPos();
    for (int x = pos.x - 1; x <= pos.x + 1; ++x) {
        for (int y = pos.y - 1; y <= pos.y + 1; ++y) {
            const Vec2i cellPos(x, y);
            if (cellPos == pos || !map->isInside(cellPos)) {
                continue;
            }
            // The field picks the layer of the cell read below, so a value past fAir is stopped
            // with an error before it is used.
            if (unit->getCurrField() > fAir) {
                throw talvor_runtime_error("Invalid field value" + std::to_string(unit->getCurrField()));
            }
            // Looks just in the unit's own field, so a ground unit does not gather aircraft above
            // it. Units of other factions and units that cannot move are left out, since ordering
            // them aside is impossible.
            const Unit *adjacent = map->getCell(cellPos)->getUnit(unit->getCurrField());
            if (adjacent == nullptr || adjacent->getFaction() != unit->getFaction() ||
                !adjacent->getType()->hasSkillClass(scMove) || adjacent->getPath() == nullptr) {
                continue;
            }
            if (found.add(cellDistance(adjacent->getPos(), pos), adjacent->getId(), adjacent)) {
                collectAdjacentUnits(found, adjacent);
            }
        }
    }
}

// Works in two passes: first the groups around blocked units are gathered into found, then the
// units listed there are sent to random cells nearby. No order is given while the gathering still
// reads positions and move tests.
void Ai::unblockUnits() {
    const Map *map = aiInterface->getMap();
    AdjacentUnits found;
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const Unit *unit = aiInterface->getMyUnit(i);
        // A unit of a group gathered already would add no one: its
        // neighbours were gathered when it was listed.
        if (!isBlockedCandidate(unit) || found.lists(unit->getId(), unit)) {
            continue;
        }
        const Map::Stepper stepper(unit);
        const Vec2i pos = stepper.pos;
        for (const Vec2i &neighbour : neighbourCells(map, pos)) {
            // The first closed side gathers the unit's whole group; a gathering
            // again from the same unit would find each of them listed already,
            // and the move test changes nothing.
            if (!map->canMoveForTeam(stepper, pos, neighbour)) {
                collectAdjacentUnits(found, unit);
                break;
            }
        }
    }
    int commandGroupId = -1;
    // An order that goes over the network changes nothing before it is
    // applied, after the step.
    const bool ordersWait = aiInterface->ordersGoOverNetwork();
    for (const AdjacentUnits::Entry &entry : found.inOrderOfOrders()) {
        const Unit *adjacent = entry.unit;
        const CommandType *move = adjacent->getType()->getFirstCommandTypeOfClass(ccMove);
        if (move == nullptr) {
            continue;
        }
        // Giving an order moves no unit; given at once (off the network
        // road) it can change whether the unit harvests, so the unit's
        // step values are read again after each one given so.
        Map::Stepper stepper(adjacent);
        const Vec2i from = stepper.pos;
        // The loop does not end at the first open target: each one that passes gets an order.
        // Every listed unit with a move command therefore costs the same 2 * villageRadius draws,
        // whatever the map looks like.
        for (int attempt = 0; attempt < villageRadius; ++attempt) {
            const int dy = random.randRange(-2 * villageRadius, 2 * villageRadius);
            const int dx = random.randRange(-2 * villageRadius, 2 * villageRadius);
            const Vec2i target = from + Vec2i(dx, dy);
            if (map->canMoveForTeam(stepper, from, target)) {
                // The group id is fetched at the first order and shared by all that follow, so a
                // call that orders nobody uses up no id.
                if (commandGroupId == -1) {
                    commandGroupId = aiInterface->getNextCommandGroupId();
                }
                aiInterface->giveCommand(adjacent, move, target, commandGroupId);
                if (!ordersWait) {
                    stepper = Map::Stepper(adjacent);
                }
            }
        }
    }
}

// Goes through the units once. At the ultra and mega levels a unit with an enemy in range is
// turned on that enemy first; the others able to hit field are sent to pos, apart from builders,
// some harvesters and, unless ultraAttack is set, non-warriors. Units already attacking are left
// alone.
void Ai::launchMassiveAttack(const Vec2i &pos, Field field, bool ultraAttack) {
    // A draw that nothing reads: it keeps the order of the later draws the
    // same as every peer's.
    random.randRange(1, 11);
    const ControlType level = static_cast<ControlType>(aiInterface->getControlType());
    const bool defends = isCpuUltraLevel(level) || isCpuMegaLevel(level);
    UnitUpdater *unitUpdater = aiInterface->getWorld()->getUnitUpdater();
    // Counts the harvesters kept at work. The defence branch and the attack branch share it, so
    // the reserve is one for the whole call.
    int held = 0;
    int commandGroupId = -1;
    auto order = [&](int unitIndex, const CommandType *commandType, const Vec2i &target) {
        if (commandGroupId == -1) {
            commandGroupId = aiInterface->getNextCommandGroupId();
        }
        aiInterface->giveCommand(unitIndex, commandType, target, commandGroupId);
    };
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const Unit *unit = aiInterface->getMyUnit(i);
        const UnitType *type = unit->getType();
        const CommandType *attack = type->getFirstAttackCommand(field);
        // Warrior here means a type with neither a harvest nor a produce command, whatever its
        // unit class; harvester looks at the skill instead.
        const bool isWarrior = !hasCommandOfClass(type, ccHarvest) && !hasCommandOfClass(type, ccProduce);
        const bool harvester = type->hasSkillClass(scHarvest);
        if (currentSkillIs(unit, scAttack)) {
            continue;
        }
        bool ordered = false;
        if (defends && type->hasSkillClass(scAttack)) {
            const std::pair<bool, Unit *> enemy = unitUpdater->findEnemyInAttackRange(unit);
            if (enemy.first && enemy.second != nullptr) {
                const Field enemyField = static_cast<Field>(enemy.second->getCurrField());
                const CommandType *defence = type->getFirstAttackCommand(enemyField);
                Vec2i target = enemy.second->getPos();
                // A type without a normal attack on that field falls back to its stopped attack,
                // which is aimed at the enemy's centred position instead of its plain one.
                if (defence == nullptr) {
                    defence = type->getFirstAttackStoppedCommand(enemyField);
                    target = enemy.second->getCenteredPos();
                }
                if (defence != nullptr) {
                    // Because of <=, one more than the limit is held: with a limit of 3, held
                    // passes through 0, 1, 2 and 3 and four harvesters stay.
                    if (harvester && held <= minWorkerAttackersHarvesting) {
                        ++held;
                    } else {
                        order(i, defence, target);
                    }
                    // Set for a held harvester as well, so that the code below neither counts it
                    // twice nor sends it to pos.
                    ordered = true;
                }
            }
        }
        if (ordered || attack == nullptr || !(ultraAttack || isWarrior)) {
            continue;
        }
        // A builder stays at its building, which would otherwise stand half
        // built for good at the levels that send no repairers to it.
        if (currentCommandIs(unit, ccBuild)) {
            continue;
        }
        if (harvester && held <= minWorkerAttackersHarvesting) {
            ++held;
            continue;
        }
        // At the mega level non-warriors stay behind even in an ultra attack. The test comes after
        // the harvester reserve, so harvesters fill that first.
        if (isCpuMegaLevel(level) && !isWarrior) {
            continue;
        }
        order(i, attack, pos);
    }
    // Raised even when no unit was ordered, so each call makes the next isBaseStable harder to
    // satisfy, except where the cap or the mega level's random draw decides otherwise.
    raiseMinWarriors(level);
    char text[128];
    std::snprintf(text, sizeof(text), "Massive attack to pos: %d, %d\n", pos.x, pos.y);
    aiInterface->writeLog(2, text);
}

// Easy grows without a cap. Normal and ultra grow while below maxMinWarriors, and the last step
// may pass it: 19 plus 3 under a cap of 20 gives 22, which then stays.
void Ai::raiseMinWarriors(ControlType level) {
    if (isCpuEasyLevel(level)) {
        minWarriors += minMinWarriorsExpandCpuEasy;
    } else if (isCpuMegaLevel(level)) {
        minWarriors += minMinWarriorsExpandCpuMega;
        // Once the cap has been reached the flag stays set, and every later call draws a new
        // threshold in place of the sum. A cap of 20 would give 10 to 40, so the value can also
        // fall.
        if (minWarriors >= maxMinWarriors || randomMinWarriorsReached) {
            randomMinWarriorsReached = true;
            minWarriors = random.randRange(maxMinWarriors - 10, maxMinWarriors * 2);
        }
    } else if (minWarriors < maxMinWarriors) {
        minWarriors += isCpuUltraLevel(level) ? minMinWarriorsExpandCpuUltra : minMinWarriorsExpandCpuNormal;
    }
}

// The base is picked between the two draws, and dy comes before dx. Keep that order: changing it
// would give the offsets other random values than on the peers.
void Ai::returnBase(int unitIndex) {
    const int dy = random.randRange(-villageRadius, villageRadius);
    const Vec2i base = pickBasePosition();
    const int dx = random.randRange(-villageRadius, villageRadius);
    aiInterface->giveCommand(unitIndex, ccMove, base + Vec2i(dx, dy));
}

// Ultra looks for a resource one time in three, mega one time in two, and the other levels do not
// look and draw nothing. target is written only on success, so the caller can go on to its other
// choices.
bool Ai::findScoutResource(Vec2i &target) {
    const ControlType level = static_cast<ControlType>(aiInterface->getControlType());
    bool look = false;
    if (isCpuUltraLevel(level)) {
        look = random.randRange(0, 2) == 1;
    } else if (isCpuMegaLevel(level)) {
        look = random.randRange(0, 1) == 1;
    }
    const TechTree *techTree = aiInterface->getTechTree();
    if (!look || techTree->getResourceTypeCount() == 0) {
        return false;
    }
    // Prefers the first tech resource; type 0 is the fallback when the tree has none, which is why
    // an empty tree returned above.
    const ResourceType *resourceType = techTree->getResourceType(0);
    for (int i = 0; i < techTree->getResourceTypeCount(); ++i) {
        if (techTree->getResourceType(i)->getClass() == rcTech) {
            resourceType = techTree->getResourceType(i);
            break;
        }
    }
    const Map *map = aiInterface->getMap();
    // Up to three random spots are tried, y drawn before x, and the first with the resource within
    // scoutResourceRange wins. Both draws stay two cells or more from the low map edges.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int y = random.randRange(2, map->getH() - 2);
        const int x = random.randRange(2, map->getW() - 2);
        Vec2i found;
        if (map->isInside(x, y) &&
            aiInterface->findResourceNear(Vec2i(x, y), resourceType, &found, scoutResourceRange)) {
            target = found;
            return true;
        }
    }
    return false;
}

// Chooses a target from three sources in turn: a resource found by chance, the oldest listed enemy
// alert, then the next start location. A unit is picked last, and just when the target is not
// home.
void Ai::sendScoutPatrol() {
    Vec2i target;
    bool haveTarget = findScoutResource(target);
    if (!haveTarget) {
        const std::vector<Vec2i> &alerts = aiInterface->getEnemyAlertPositions();
        if (!alerts.empty()) {
            // Copied because removeEnemyAlertPosition may change the list that alerts refers to.
            // On the losing draw the alert is dropped and the patrol falls through to a start
            // location.
            const Vec2i firstAlert = alerts.front();
            if (random.randRange(0, 1) == 1) {
                target = firstAlert;
                haveTarget = true;
            } else {
                aiInterface->removeEnemyAlertPosition(firstAlert);
            }
        }
    }
    if (!haveTarget) {
        // A map without start locations has none to visit (and nothing to
        // divide the cursor by).
        if (aiInterface->getMaxPlayers() <= 0) {
            return;
        }
        // Visits the start locations in a circle: with four players, 3 is followed by 0. The
        // cursor moves on even if no unit is sent afterwards, so a location equal to home does not
        // hold up the round.
        startLoc = (startLoc + 1) % aiInterface->getMaxPlayers();
        target = aiInterface->getStartLocation(startLoc);
    }
    // Never a unit raising a building: at the levels that send no repairers
    // to an unfinished building it would stand half built for good.
    int unitIndex = -1;
    if (target != aiInterface->getHomePosition() &&
        pickAbleUnitThat(&unitIndex, ccAttack, [](const Unit *unit) { return !currentCommandIs(unit, ccBuild); })) {
        aiInterface->giveCommand(unitIndex, ccAttack, target);
        char text[128];
        std::snprintf(text, sizeof(text), "Scout patrol sent to: %d,%d\n", target.x, target.y);
        aiInterface->writeLog(2, text);
    }
}

}}  // namespace Zorvan::Game
