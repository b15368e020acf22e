// The repair step of the unit updater: the walk to a damaged or unfinished
// unit and its mending, and the links that let several workers raise one
// building together (the first to reach the site takes the build order over).

#include "ai/path_finder.h"
#include "game/commander.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/command_type.h"
#include "types/move_skill_type.h"
#include "types/repair_command_type.h"
#include "types/repair_skill_type.h"
#include "types/field.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/cell.h"
#include "world/map.h"
#include "world/unit_updater.h"
#include "world/unit_updater_steps.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// The command state of a repair order that helps a builder: its state value
// is the builder's id.
const int linkedToBuilderState = 1;

// A null command counts as belonging to no class, so callers can pass getCurrCommand() straight
// in, even for an idle unit.
bool isOfClass(const Command *command, CommandClass commandClass) {
    return command != nullptr && command->getCommandType()->getClass() == commandClass;
}

// The unit standing at pos, or covering it with an empty cell of its cell map.
Unit *unitAt(const Map *map, const Vec2i &pos) {
    // A position off the map yields no unit rather than a cell lookup. The covering unit is asked
    // for first, so it wins over one standing in the gap, and only the land field is searched.
    if (!map->isInside(pos)) {
        return nullptr;
    }
    const Cell *cell = map->getCell(pos);
    Unit *covering = cell->getUnitWithEmptyCellMap(fLand);
    return covering != nullptr ? covering : cell->getUnit(fLand);
}

}  // namespace

void UnitUpdater::updateRepair(Unit *unit, int frameIndex) {
    runGuarded(stepRepair, unit, frameIndex, &UnitUpdater::repairStep);
}

// Works only on a negative frameIndex. From 0 upwards the call merely drops the unit's precached
// path and leaves its order and skill alone. Each working pass first settles what is to be mended,
// then either takes over the build order, mends, starts mending, walks or ends the order.
void UnitUpdater::repairStep(Unit *unit, int frameIndex) {
    if (frameIndex >= 0) {
        if (pathFinder != nullptr) {
            pathFinder->invalidateUnitPrecache(unit);
        }
        return;
    }
    Command *command = unit->getCurrCommand();
    if (command == nullptr) {
        throw talvor_runtime_error("command == NULL");
    }
    // The cast is unchecked, so this step may only run while the unit's current order is a repair
    // order.
    const RepairCommandType *rct = static_cast<const RepairCommandType *>(command->getCommandType());
    UNIT_UPDATER_SYNCH_LOG(unit, "[updateRepair]");

    Unit *repaired = unitAt(map, command->getPos());
    const Unit *builder = findPeerUnitBuilder(unit);
    // The building the linked builder is working on takes precedence over whatever stands at the
    // ordered position. The builder's command needs no null test, because findPeerUnitBuilder
    // returns only units that have one.
    if (builder != nullptr && builder->getCurrCommand()->getUnit() != nullptr) {
        repaired = builder->getCurrCommand()->getUnit();
    }
    bool nextToRepaired = repaired != nullptr && map->isNextTo(unit, repaired);

    // From here on a non-null peer means that the order is linked to a builder and there is
    // nothing to mend yet, which is why the later tests let such a unit carry on without a target.
    Unit *peer = repaired == nullptr ? findPeerUnitBuilder(unit) : nullptr;
    if (peer != nullptr) {
        const Command *peerCommand = peer->getCurrCommand();
        if (peerCommand->getUnit() != nullptr) {
            repaired = peerCommand->getUnit();
            nextToRepaired = map->isNextTo(unit, repaired);
        } else if (peerCommand->getUnitType() != nullptr) {
            // The building is not placed yet: whoever reaches the site first
            // places it.
            if (unit->getPos() == map->findBestBuildApproach(unit, command->getPos(), peerCommand->getUnitType())) {
                // The step must end here, since the takeover may have replaced or deleted command.
                takeOverBuildOrder(unit, command, peer);
                return;
            }
        }
    }

    const SkillType *skill = unit->getCurrSkill();
    // A unit already in its repair skill but neither next to the target nor waiting on a peer
    // falls through to the checks below, which may send it walking again.
    if (skill != nullptr && skill->getClass() == scRepair && (nextToRepaired || peer != nullptr)) {
        if (repaired == nullptr) {
            unit->setTargetPos(command->getPos());
        } else if (!rct->isRepairableUnitType(repaired->getType())) {
            unit->setCurrSkill(scStop);
            unit->finishCommand();
        } else {
            unit->setTarget(repaired);
            // A true result ends the order. If the target was still under construction, this
            // worker also completes it: born() runs first, so the script hears of a unit that is
            // already born.
            if (repaired->repair() && peer == nullptr) {
                unit->setCurrSkill(scStop);
                unit->finishCommand();
                if (repaired->isBeingBuilt()) {
                    repaired->born(rct);
                    if (scriptManager != nullptr) {
                        scriptManager->onUnitCreated(repaired);
                    }
                }
            }
        }
        return;
    }

    // An undamaged or unsuitable target ends the order at once, unless a peer has yet to place the
    // building. Such a helper has no target, so it goes on to walk towards the site.
    const bool startRepairing =
        repaired != nullptr && rct->isRepairableUnitType(repaired->getType()) && repaired->isDamaged();
    if (!startRepairing && peer == nullptr) {
        unit->setCurrSkill(scStop);
        unit->finishCommand();
    } else if (nextToRepaired) {
        unit->setTarget(repaired);
        // This pass only switches the skill; repair() is called from the branch above on a later
        // pass.
        unit->setCurrSkill(rct->getRepairSkillType());
    } else if (rct->getMoveSkillType() == nullptr) {
        if (game != nullptr) {
            game->addConsoleLangLineWithSuffix("InvalidPosition", "");
        }
        unit->setCurrSkill(scStop);
        unit->finishCommand();
    } else {
        walkToRepair(unit, command, frameIndex);
    }
}

// Heads for the ordered position, not for the repaired unit's own. Any result other than moving or
// a blocked path leaves skill and order as they are.
void UnitUpdater::walkToRepair(Unit *unit, const Command *command, int frameIndex) {
    const RepairCommandType *rct = static_cast<const RepairCommandType *>(command->getCommandType());
    UNIT_UPDATER_SYNCH_LOG(unit, "[updateRepair] unit->getPos() [%s] command->getPos()() [%s] repairPos [%s]",
                           cellPosText(unit->getPos()).c_str(), cellPosText(command->getPos()).c_str(),
                           cellPosText(command->getPos()).c_str());
    checkPathFinderType();
    const TravelState state = pathFinder->findPath(unit, command->getPos(), nullptr, frameIndex);
    if (state == tsMoving) {
        unit->setCurrSkill(rct->getMoveSkillType());
    } else if (state == tsBlocked && unit->getPath()->isBlocked()) {
        if (unit->getRetryCurrCommandCount() > 0) {
            // The count is zeroed before the update is run again, so a second blocked result
            // finishes the order instead of recursing without end.
            unit->setRetryCurrCommandCount(0);
            unit->getPath()->clear();
            updateUnitCommand(unit, -1);
        } else {
            unit->finishCommand();
        }
    }
}

// The peer comes from findPeerUnitBuilder, so its order is either build or repair. A build order
// can be exchanged; if the peer has itself turned to repairing, there is none to take and the unit
// needs a new one.
void UnitUpdater::takeOverBuildOrder(Unit *unit, Command *command, Unit *peer) {
    if (!isOfClass(peer->getCurrCommand(), ccRepair)) {
        SwapActiveCommand(peer, unit);
    } else {
        makeOwnBuildOrder(unit, command);
    }
}

void UnitUpdater::SwapActiveCommand(Unit *fromUnit, Unit *toUnit) {
    Command *toCommand = toUnit->getCurrCommand();
    Command *fromCommand = fromUnit->getCurrCommand();
    // Read before the exchange, because afterwards toUnit holds the build order and its link state
    // would be that of another command.
    const int stateType = toCommand != nullptr ? toCommand->getStateType() : 0;
    if (toCommand != nullptr && fromCommand != nullptr) {
        // Both commands stay alive and merely change owners, so neither is deleted.
        toUnit->replaceCurrCommand(fromCommand);
        fromUnit->replaceCurrCommand(toCommand);
    }
    const Command *taken = toUnit->getCurrCommand();
    // Example: builder 12 has helpers 15 and 18, and 15 arrives first. Unit 15 gets the build
    // order and 12 gets 15's repair order, still linked to 12. Changing 12 to 15 in the links
    // makes both 12 and 18 helpers of 15.
    SwapActiveCommandState(toUnit, stateType, taken != nullptr ? taken->getCommandType() : nullptr,
                           fromUnit->getId(), toUnit->getId());
    fromUnit->getPath()->clear();
    // Gives the former builder one fresh attempt in walkToRepair if its way is blocked.
    fromUnit->setRetryCurrCommandCount(1);
    // The build order taken over places the building at once.
    updateUnitCommand(toUnit, -1);
}

void UnitUpdater::makeOwnBuildOrder(Unit *unit, Command *command) {
    const CommandType *buildType = unit->getType()->getFirstCommandTypeOfClass(ccBuild);
    Command *own = nullptr;
    if (buildType != nullptr && command->getUnitType() != nullptr && game != nullptr) {
        // The order takes the road of a player's, with the commander's checks.
        const NetworkCommand record(world, nctGiveCommand, unit->getId(), buildType->getId(), command->getPos(),
                                    command->getUnitType()->getId(), -1, 0, true, command->getStateType(),
                                    command->getStateValue(), -1);
        own = game->getCommander()->buildCommand(&record);
    }
    // The check comes before applyCommand, so a refused order is deleted without having been
    // applied. With no order made, the short circuit skips the check and the delete does nothing.
    if (own == nullptr || unit->checkCommand(own, false).code != crSuccess) {
        delete own;
        unit->setCurrSkill(scStop);
        unit->finishCommand();
        return;
    }
    // The builder's order was given up and paid back, so the new order pays
    // for the building: its refund on a blocked site gives back only that.
    unit->applyCommand(own);
    unit->replaceCurrCommand(own);
    // The replaced repair order is no longer held by the unit and has to be freed here; callers
    // must not touch it afterwards.
    delete command;
}

// Returns the linked builder while it has a build or repair order, otherwise null, even if it
// exists but is idle. The asking unit is never its own peer, as its order is a repair.
Unit *UnitUpdater::findPeerUnitBuilder(Unit *unit) const {
    const Command *command = unit->getCurrCommand();
    if (!isOfClass(command, ccRepair) || command->getStateType() != linkedToBuilderState) {
        return nullptr;
    }
    const int builderId = command->getStateValue();
    const Faction *faction = unit->getFaction();
    Unit *found = nullptr;
    for (int i = 0; i < faction->getUnitCount(); ++i) {
        Unit *peer = faction->getUnit(i);
        const Command *peerCommand = peer->getCurrCommand();
        if (peerCommand == nullptr || peer->getId() != builderId) {
            continue;
        }
        if (isOfClass(peerCommand, ccBuild)) {
            return peer;
        }
        if (isOfClass(peerCommand, ccRepair) && peer != unit && found == nullptr) {
            found = peer;
        }
    }
    return found;
}

void UnitUpdater::SwapActiveCommandState(Unit *unit, int stateType, const CommandType *commandType,
                                         int oldStateValue, int newStateValue) {
    // Links move only when the order taken over is a build order and the unit taking it was itself
    // a linked helper.
    if (stateType != linkedToBuilderState || commandType == nullptr || commandType->getClass() != ccBuild) {
        return;
    }
    const Faction *faction = unit->getFaction();
    for (int i = 0; i < faction->getUnitCount(); ++i) {
        Command *peerCommand = faction->getUnit(i)->getCurrCommand();
        // Both state type and value must match, since the value is a builder's id only under the
        // linked state.
        if (peerCommand != nullptr && peerCommand->getStateType() == linkedToBuilderState &&
            peerCommand->getStateValue() == oldStateValue) {
            peerCommand->setStateValue(newStateValue);
        }
    }
}

}}  // namespace Zorvan::Game
