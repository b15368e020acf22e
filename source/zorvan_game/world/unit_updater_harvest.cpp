// The harvest steps of the unit updater: walking to a resource, hitting it
// unit by unit, carrying the load to the nearest store and back, the search
// for another resource cell, and the harvest-return order that sends a loaded
// harvester to a store first.

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "ai/path_finder.h"
#include "game/commander.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "game/stats.h"
#include "network/network_command.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/harvest_command_type.h"
#include "types/harvest_skill_type.h"
#include "types/resource_type.h"
#include "types/move_skill_type.h"
#include "types/skill_type.h"
#include "types/stop_skill_type.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "world/unit_updater.h"
#include "world/unit_updater_steps.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// A harvester starts hitting only from closer than this to its order's cell
// or to the cell it found.
const float nearDistance = 5.0f;
// The widest square around the order's cell that a new search scans.
const int searchRadiusLimit = 9;
// The command state of a harvest order made by the harvest-return order: the
// load goes to a store before anything else.
const int returnFirstStateType = 2;
const int returnFirstStateValue = 1;

// The bound itself is excluded: a distance of exactly 5 cells is not near.
bool isNear(const Vec2i &a, const Vec2i &b) { return Map::cellDistance(a, b) < nearDistance; }

bool isReturnFirst(const Command *command) {
    return command->getStateType() == returnFirstStateType && command->getStateValue() == returnFirstStateValue;
}

// Whether the load goes to a store before the unit walks to its resource.
bool headsForStore(const Unit *unit, const Command *command, const HarvestCommandType *hct,
                   const Resource *commandResource) {
    // An empty unit never heads for a store, not even under a return-first order, so that mark
    // stops having an effect once the load is delivered.
    if (unit->getLoadCount() <= 0) {
        return false;
    }
    // Besides a full load, the store comes first when the load's kind is unknown, when the
    // resource at the order's cell is gone, or when it is of another kind. With a limit of 10, a
    // unit with 4 wood walks on to a tree but takes the wood home before it goes to stone.
    return isReturnFirst(command) || unit->getLoadType() == nullptr || commandResource == nullptr ||
           unit->getLoadCount() >= hct->getMaxLoad() || commandResource->getType() == nullptr ||
           unit->getLoadType() != commandResource->getType();
}

// The harvest order whose loaded skills go with the unit's load: with
// preferOwn this one when it gathers the load, else the type's first order
// that gathers it, else this one.
const HarvestCommandType *commandForLoad(const Unit *unit, const HarvestCommandType *hct, bool preferOwn) {
    const ResourceType *loadType = unit->getLoadType();
    if (preferOwn && hct->canHarvest(loadType)) {
        return hct;
    }
    // A load without a kind skips the search by kind, and the result is then the order itself. The
    // function never returns null as long as it is given an order, so callers use the result
    // directly.
    const CommandType *first =
        loadType != nullptr ? unit->getType()->getFirstHarvestCommand(loadType, unit->getFaction()) : nullptr;
    return first != nullptr ? static_cast<const HarvestCommandType *>(first) : hct;
}

}  // namespace

void UnitUpdater::updateHarvest(Unit *unit, int frameIndex) {
    runGuarded(stepHarvest, unit, frameIndex, &UnitUpdater::harvestStep);
}

void UnitUpdater::updateHarvestEmergencyReturn(Unit *unit, int frameIndex) {
    runGuarded(stepHarvestEmergencyReturn, unit, frameIndex, &UnitUpdater::harvestEmergencyReturnStep);
}

Resource *UnitUpdater::resourceAt(const Vec2i &pos) const {
    // The position is checked against the cell map and, after conversion, against the coarser
    // surface map, which holds the objects. Off the map, no object and an object without a
    // resource all come out as null, so callers need only one test.
    if (map == nullptr || !map->isInside(pos) || !map->isInsideSurface(Map::toSurfCoords(pos))) {
        return nullptr;
    }
    const Object *object = map->getSurfaceCell(Map::toSurfCoords(pos))->getObject();
    return object != nullptr ? object->getResource() : nullptr;
}

// ---- Harvest order ----

void UnitUpdater::harvestStep(Unit *unit, int frameIndex) {
    Command *command = unit->getCurrCommand();
    if (command == nullptr) {
        throw talvor_runtime_error("command == NULL");
    }
    const HarvestCommandType *hct = dynamic_cast<const HarvestCommandType *>(command->getCommandType());
    if (hct == nullptr) {
        throw talvor_runtime_error("hct == NULL");
    }
    if (frameIndex < 0) {
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateHarvest]");
    }
    const SkillType *skill = unit->getCurrSkill();
    // The current skill tells the phases apart: hitting while the harvest skill is on, walking
    // otherwise. startHitting switches to the first, and hitResource leaves it by setting a stop
    // skill.
    if (skill == nullptr || skill->getClass() == scHarvest) {
        // The worker's pass only prepares paths; hitting changes the map.
        if (frameIndex < 0) {
            hitResource(unit, hct);
        }
        return;
    }
    const Resource *commandResource = resourceAt(command->getPos());
    if (headsForStore(unit, command, hct, commandResource)) {
        harvestToStore(unit, command, hct, frameIndex);
    } else {
        harvestToResource(unit, command, hct, commandResource, frameIndex);
    }
}

void UnitUpdater::harvestToStore(Unit *unit, Command *command, const HarvestCommandType *hct, int frameIndex) {
    // The store is chosen anew at each step for the kind of load carried, so a store that was lost
    // or built during the walk is taken into account.
    Unit *store = world->nearestStore(unit->getPos(), unit->getFactionIndex(), unit->getLoadType());
    if (store == nullptr) {
        // Nowhere to put the load: the unit keeps it.
        if (frameIndex < 0) {
            unit->finishCommand();
        }
        return;
    }
    if (frameIndex < 0) {
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateHarvest #3] unit->getPos() [%s] store->getCenteredPos() [%s]",
                               cellPosText(unit->getPos()).c_str(), cellPosText(store->getCenteredPos()).c_str());
    }
    checkPathFinderType();
    const TravelState state = pathFinder->findPath(unit, store->getCenteredPos(), nullptr, frameIndex);
    if (frameIndex >= 0) {
        return;
    }
    if (state == tsMoving) {
        // The loaded walk should match the goods. The load may belong to a different harvest order
        // than the current one, so the skill is looked up by the load.
        unit->setCurrSkill(commandForLoad(unit, hct, true)->getMoveLoadedSkillType());
    }
    // Being next to the store counts whatever the path search returned. Delivery then sets the
    // stop skill, which replaces a walk begun just above.
    if (map->isNextTo(unit, store)) {
        deliverLoad(unit, command);
    }
}

void UnitUpdater::deliverLoad(Unit *unit, Command *command) {
    Faction *faction = unit->getFaction();
    const int factionIndex = unit->getFactionIndex();
    int64_t amount = unit->getLoadCount();
    // Only computer-controlled factions have their load scaled. At index 8 a load of 10 becomes 10
    // * 13 / 10 = 13, at index 2 it becomes 7; a load of 3 at index 4 becomes 2.
    if (faction->isAnyCpuControlled() && game != nullptr) {
        // Index 5 leaves the load as it is; each step below or above is a
        // tenth less or more, rounded toward zero.
        const int64_t multiplierIndex = game->getGameSettings()->getResourceMultiplierIndex(factionIndex);
        amount = amount * (multiplierIndex + 5) / 10;
    }
    const int delivered = static_cast<int>(Shared::Util::clampInt64(amount, std::numeric_limits<int32_t>::min(),
                                                                    std::numeric_limits<int32_t>::max()));
    // The faction, the statistics and the script come first because they need the load's kind and
    // amount; the load is emptied only afterwards.
    faction->incResourceAmount(unit->getLoadType(), delivered);
    world->getStats()->harvestedResource(factionIndex, delivered);
    if (world->getScriptManager() != nullptr) {
        world->getScriptManager()->onResourceHarvested();
    }
    unit->getPath()->clear();
    unit->setCurrSkill(scStop);
    // The kind is kept and only the count goes to 0. With an empty load the next step no longer
    // heads for a store but walks to the order's cell.
    unit->setLoad(unit->getLoadType(), 0);
    // Hitting and searching move the order to other cells. After a delivery it goes back to the
    // cell it was first given for, so the unit does not wander farther off with every trip.
    command->setPosToOriginalPos();
}

void UnitUpdater::harvestToResource(Unit *unit, Command *command, const HarvestCommandType *hct,
                                    const Resource *commandResource, int frameIndex) {
    if (map == nullptr || !map->isInside(command->getPos())) {
        return;
    }
    // The order's cell no longer holds something this order can gather. The unit stops, and either
    // the order is moved to a cell close by or it ends.
    if (commandResource == nullptr || !hct->canHarvest(commandResource->getType())) {
        if (frameIndex < 0) {
            unit->setCurrSkill(scStop);
            searchResourceOrFinish(unit, hct);
        }
        return;
    }
    checkPathFinderType();
    Vec2i target(-1, -1);
    // The order of these tests matters: isResourceNear fills in target, isNear reads it, and
    // startHitting, which changes unit and order, runs only after both have passed.
    if (map->isResourceNear(frameIndex, unit->getPos(), commandResource->getType(), target,
                            unit->getType()->getSize(), unit, false) &&
        (isNear(unit->getPos(), command->getPos()) || isNear(unit->getPos(), target)) &&
        startHitting(unit, command, hct, commandResource, target, frameIndex)) {
        return;
    }
    if (frameIndex < 0) {
        // The cell found, or (-1, -1) if there was none, is noted on the unit when it could not
        // start hitting there.
        unit->setLastHarvestResourceTarget(&target);
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateHarvest] unit->getPos() [%s] command->getPos() [%s]",
                               cellPosText(unit->getPos()).c_str(), cellPosText(command->getPos()).c_str());
    }
    bool stuck = false;
    checkPathFinderType();
    const TravelState state = pathFinder->findPath(unit, command->getPos(), &stuck, frameIndex);
    if (state == tsMoving && frameIndex < 0) {
        unit->setCurrSkill(hct->getMoveSkillType());
    }
    // This runs in both kinds of pass, so that the second search in harvestBlocked can be prepared
    // as well; its changes are guarded there by the frame index.
    if ((stuck || state == tsBlocked) && unit->isAlive()) {
        harvestBlocked(unit, command, hct, commandResource, stuck, frameIndex);
    }
}

void UnitUpdater::harvestBlocked(Unit *unit, Command *command, const HarvestCommandType *hct,
                                 const Resource *commandResource, bool stuck, int frameIndex) {
    // Another cell of the resource, or one a harvester of the faction works on.
    checkPathFinderType();
    Vec2i target(-1, -1);
    if (map->isResourceNear(frameIndex, unit->getPos(), commandResource->getType(), target,
                            unit->getType()->getSize(), unit, true) &&
        (isNear(unit->getPos(), command->getPos()) || isNear(unit->getPos(), target)) &&
        startHitting(unit, command, hct, commandResource, target, frameIndex)) {
        return;
    }
    if (frameIndex < 0) {
        unit->setLastHarvestResourceTarget(&target);
    }
    // The target starts at (-1, -1), so a coordinate of 0 or more shows that a cell was found.
    if (target.x >= 0) {
        if (frameIndex < 0) {
            UNIT_UPDATER_SYNCH_LOG(unit, "[updateHarvest #2] unit->getPos() [%s] command->getPos() [%s] targetPos [%s]",
                                   cellPosText(unit->getPos()).c_str(), cellPosText(command->getPos()).c_str(),
                                   cellPosText(target).c_str());
        }
        // The flag is cleared so that the failure of the first path does not count against the
        // second. If the way to the other cell is not stuck either, the order stays alive.
        stuck = false;
        checkPathFinderType();
        const TravelState state = pathFinder->findPath(unit, target, &stuck, frameIndex);
        if (state == tsMoving && frameIndex < 0) {
            unit->setCurrSkill(hct->getMoveSkillType());
            // The order moves to the new cell together with the walk. Otherwise the next step
            // would head for the blocked cell again.
            command->setPos(target);
        }
    }
    // Either there was no other cell and the first way was stuck, or the way to the other cell is
    // stuck too. If the unit is merely blocked, nothing changes and it tries again.
    if (stuck && frameIndex < 0) {
        unit->setCurrSkill(scStop);
        searchResourceOrFinish(unit, hct);
    }
}

bool UnitUpdater::startHitting(Unit *unit, Command *command, const HarvestCommandType *hct,
                               const Resource *commandResource, const Vec2i &target, int frameIndex) {
    // The note of the last target is cleared even if the cell turns out to be empty below; the
    // caller then writes it again.
    if (frameIndex < 0) {
        unit->setLastHarvestResourceTarget(nullptr);
    }
    const Resource *found = resourceAt(target);
    if (found == nullptr || found->getType() == nullptr) {
        return false;
    }
    // The worker's pass reports success without changing anything, so the caller skips a path
    // search that the main pass will not need either.
    if (frameIndex >= 0) {
        return true;
    }
    UNIT_UPDATER_SYNCH_LOG(unit, "[updateHarvest] targetPos [%s]", cellPosText(target).c_str());
    unit->setCurrSkill(hct->getHarvestSkillType());
    unit->setTargetPos(target);
    command->setPos(target);
    UNIT_UPDATER_SYNCH_LOG(unit, "[updateHarvest]");
    const ResourceType *resourceType = commandResource->getType();
    // A load of another kind is not mixed with this one.
    const int kept = unit->getLoadType() != nullptr && unit->getLoadType() == resourceType ? unit->getLoadCount() : 0;
    unit->getFaction()->addResourceTargetToCache(target, true);
    checkPathFinderType();
    // A load of the same kind is carried on: 4 wood stay 4 when the unit turns to wood again, but
    // start from 0 when it turns to stone. The kind is set even for an empty load, because
    // hitResource needs it to go on.
    unit->setLoad(resourceType, kept);
    return true;
}

void UnitUpdater::hitResource(Unit *unit, const HarvestCommandType *hct) {
    const Vec2i targetPos = unit->getTargetPos();
    Resource *resource = resourceAt(targetPos);
    // Another harvester may have used up the cell in the meantime. The stop skill takes the unit
    // out of hitting, and the next step decides between the store and another cell.
    if (resource == nullptr) {
        unit->setCurrSkill(hct->getStopLoadedSkillType());
        return;
    }
    const ResourceType *loadType = unit->getLoadType();
    if (loadType == nullptr) {
        // Hitting without knowing what is carried (a unit set up by hand or
        // by an old saved game): start over from a search.
        unit->setCurrSkill(scStop);
        unit->getPath()->clear();
        searchResourceOrFinish(unit, hct);
        return;
    }
    // Kinds are compared by name here, not by pointer. On a mismatch the unit stops with the skill
    // that fits what it carries, so the load is neither mixed nor lost.
    if (!hct->canHarvest(resource->getType()) || resource->getType()->getName(false) != loadType->getName(false)) {
        unit->setCurrSkill(commandForLoad(unit, hct, false)->getStopLoadedSkillType());
        unit->getPath()->clear();
        return;
    }
    unit->setLastHarvestedResourcePos(targetPos);
    // Each pass adds one hit, and nothing is gathered until the counter reaches the hits needed
    // for one unit of the resource.
    if (unit->incProgress2() < hct->getHitsPerUnit()) {
        return;
    }
    if (unit->getLoadCount() < hct->getMaxLoad()) {
        // The counter starts over, so the next unit of the resource costs the full number of hits
        // again.
        unit->setProgress2(0);
        SurfaceCell *surfaceCell = map->getSurfaceCell(Map::toSurfCoords(targetPos));
        // A patch that holds nothing any more gives nothing: it only goes.
        bool usedUp = resource->getAmount() <= 0;
        if (!usedUp) {
            unit->setLoad(loadType, unit->getLoadCount() + 1);
            usedUp = surfaceCell->decAmount(1);
        }
        if (usedUp) {
            // The resource is deleted and then dropped from the target cache, so that no harvester
            // is sent to the empty cell. The resource pointer read above must not be used after
            // this.
            surfaceCell->deleteResource();
            world->removeResourceTargetFromCache(targetPos);
            unit->setCurrSkill(hct->getStopLoadedSkillType());
        }
    }
    // This is tested after the gathering, so the unit that fills the load stops in the same step.
    // The path is cleared because the way now leads to a store.
    if (unit->getLoadCount() >= hct->getMaxLoad()) {
        unit->setCurrSkill(hct->getStopLoadedSkillType());
        unit->getPath()->clear();
    }
}

void UnitUpdater::searchResourceOrFinish(Unit *unit, const HarvestCommandType *hct) {
    if (!searchForResource(unit, hct)) {
        unit->finishCommand();
    }
}

bool UnitUpdater::searchForResource(Unit *unit, const HarvestCommandType *hct) {
    Command *command = unit->getCurrCommand();
    if (command == nullptr) {
        throw talvor_runtime_error("command == NULL");
    }
    // The search is centred on the order's cell, not on the unit, so a harvester stays around the
    // place it was sent to.
    const Vec2i center = command->getPos();
    for (int r = 0; r <= searchRadiusLimit; ++r) {
        for (int x = center.x - r; x <= center.x + r; ++x) {
            for (int y = center.y - r; y <= center.y + r; ++y) {
                // The inner square held nothing to take at the smaller radius.
                if (std::abs(x - center.x) < r && std::abs(y - center.y) < r) {
                    continue;
                }
                const Vec2i pos(x, y);
                const Resource *resource = resourceAt(pos);
                if (resource == nullptr || !hct->canHarvest(resource->getType()) ||
                    unit->isBadHarvestTarget(pos, true)) {
                    continue;
                }
                // Only the order is moved; the unit itself starts walking at its next step.
                command->setPos(pos);
                return true;
            }
        }
    }
    return false;
}

// ---- Harvest-return order ----

void UnitUpdater::harvestEmergencyReturnStep(Unit *unit, int frameIndex) {
    if (frameIndex >= 0 || map == nullptr) {
        return;
    }
    UNIT_UPDATER_SYNCH_LOG(unit, "[updateHarvestEmergencyReturn]");
    Command *command = unit->getCurrCommand();
    if (command == nullptr || !map->isInside(command->getPos())) {
        return;
    }
    const Unit *store = map->getCell(command->getPos())->getUnit(unit->getCurrField());
    const ResourceType *loadType = unit->getLoadType();
    // The cell must hold a working store of the unit's own faction with room for this kind of
    // load. Otherwise the order is left untouched, and the same checks are made again at the next
    // step.
    if (store == nullptr || store->getFactionIndex() != unit->getFactionIndex() || !store->isOperative() ||
        loadType == nullptr || store->getType()->getStore(loadType) <= 0) {
        return;
    }
    const CommandType *harvest = unit->getType()->getFirstHarvestCommand(loadType, unit->getFaction());
    if (harvest == nullptr || game == nullptr) {
        return;
    }
    // The new order points to the cell last harvested, so after the delivery the unit returns to
    // where it was working.
    const NetworkCommand record(world, nctGiveCommand, unit->getId(), harvest->getId(),
                                unit->getLastHarvestedResourcePos(), -1, -1, -1, false, 0, -1, -1);
    std::unique_ptr<Command> replacement(game->getCommander()->buildCommand(&record));
    // These two values are what isReturnFirst looks for. They send the unit to a store even with a
    // small load of the right kind, where a plain harvest order would first fill up.
    replacement->setStateType(returnFirstStateType);
    replacement->setStateValue(returnFirstStateValue);
    if (unit->checkCommand(replacement.get(), false).code == crSuccess) {
        // The old order is taken into ownership here and destroyed at the end of this block, after
        // the unit has received the new one. It must not be used past that point.
        std::unique_ptr<Command> replaced(command);
        unit->replaceCurrCommand(replacement.release());
        // Any skill but a harvest skill would make the next harvest step choose a way; this one
        // also shows the unit loaded while it stands.
        unit->setCurrSkill(static_cast<const HarvestCommandType *>(harvest)->getStopLoadedSkillType());
    } else {
        // The refused replacement is destroyed by its unique_ptr. The unit stops and its current
        // order ends, so it does not ask for the same thing at each step.
        unit->setCurrSkill(scStop);
        unit->finishCommand();
    }
}

}}  // namespace Zorvan::Game
