// The unit updater's work in place: producing units, researching upgrades
// and morphing into another unit type, each counted in cycles of the
// order's skill.

#include <memory>
#include <string>

#include "ai/path_finder.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "game/stats.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/morph_command_type.h"
#include "types/morph_skill_type.h"
#include "types/produce_command_type.h"
#include "types/produce_skill_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "types/upgrade_command_type.h"
#include "types/upgrade_skill_type.h"
#include "types/upgrade_type.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/unit_updater.h"
#include "world/unit_updater_steps.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Produced units are looked for a place within this many cells around the
// producer's centre.
const int producedUnitPlaceRadius = 10;

// The front order's type as the command type the step carries out; an
// order of another class reaching the step is a fault of the caller.
template <class CommandTypeOfStep>
const CommandTypeOfStep *commandTypeOfStep(const Command *command, const char *what) {
    const CommandTypeOfStep *commandType = dynamic_cast<const CommandTypeOfStep *>(command->getCommandType());
    if (commandType == nullptr) {
        throw talvor_runtime_error(std::string(what) + " == NULL");
    }
    return commandType;
}

bool inSkillOfClass(const Unit *unit, SkillClass skillClass) {
    return unit->getCurrSkill() != nullptr && unit->getCurrSkill()->getClass() == skillClass;
}

// The cycle that finds the unit outside the order's skill only takes it up;
// the work counts from the next one. True when it took it up.
bool tookUpSkill(Unit *unit, const SkillType *skill) {
    if (skill == nullptr) {
        throw talvor_runtime_error("currSkill == NULL");
    }
    if (inSkillOfClass(unit, skill->getClass())) {
        return false;
    }
    unit->setCurrSkill(skill);
    return true;
}

}  // namespace

void UnitUpdater::updateProduce(Unit *unit, int frameIndex) {
    runGuarded(stepProduce, unit, frameIndex, &UnitUpdater::produceStep);
}

void UnitUpdater::updateUpgrade(Unit *unit, int frameIndex) {
    runGuarded(stepUpgrade, unit, frameIndex, &UnitUpdater::upgradeStep);
}

void UnitUpdater::updateMorph(Unit *unit, int frameIndex) {
    runGuarded(stepMorph, unit, frameIndex, &UnitUpdater::morphStep);
}

// ---- Produce ----

void UnitUpdater::produceStep(Unit *unit, int frameIndex) {
    if (frameIndex < 0) {
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateProduce]");
    }
    const Command *command = commandOfHoldingStep(unit, frameIndex);
    if (command == nullptr) {
        return;
    }
    const ProduceCommandType *produce = commandTypeOfStep<ProduceCommandType>(command, "pct");
    if (tookUpSkill(unit, produce->getProduceSkillType())) {
        return;
    }
    const UnitType *producedType = produce->getProducedUnit();
    if (unit->incProgress2() <= producedType->getProductionTime()) {
        return;
    }
    unit->finishCommand();
    unit->setCurrSkill(scStop);
    checkPathFinderType();
    placeProducedUnit(unit, produce, producedType);
}

void UnitUpdater::placeProducedUnit(Unit *producer, const CommandType *produceCommandType,
                                    const UnitType *producedType) {
    if (world == nullptr) {
        throw talvor_runtime_error("world == NULL");
    }
    Faction *faction = producer->getFaction();
    std::unique_ptr<Unit> produced(
        new Unit(world->getNextUnitId(faction), new UnitPathBasic(), Vec2i(0, 0), producedType, faction, map, 0));
    if (SystemFlags::getFlagsForType(SystemFlags::debugUnitCommands).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugUnitCommands, "In [%s::%s Line: %d] about to place unit for unit [%s]\n",
                                 __FILE__, __FUNCTION__, __LINE__, producer->toString().c_str());
    }
    if (!world->placeUnit(producer->getCenteredPos(), producedUnitPlaceRadius, produced.get(), false, true)) {
        if (SystemFlags::getFlagsForType(SystemFlags::debugUnitCommands).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugUnitCommands,
                                     "In [%s::%s Line: %d] COULD NOT PLACE UNIT for unitID [%d]\n", __FILE__,
                                     __FUNCTION__, __LINE__, produced->getId());
        }
        // The order is over and nothing came of it: what it cost goes back,
        // its housing too, which no unit would ever give back otherwise.
        faction->deApplyCosts(producedType, produceCommandType);
        return;
    }
    Unit *placed = produced.release();
    // The order paid the costs, static ones included.
    placed->create(false);
    placed->born(produceCommandType);
    world->getStats()->produce(faction->getIndex(), producedType->getCountUnitProductionInStats());
    const Vec2i meetingPos = producer->getMeetingPos();
    const CommandType *toMeeting = placed->computeCommandType(meetingPos);
    if (toMeeting != nullptr) {
        placed->giveCommand(new Command(toMeeting, meetingPos));
    }
    if (scriptManager != nullptr) {
        scriptManager->onUnitCreated(placed);
    }
}

// ---- Upgrade ----

void UnitUpdater::upgradeStep(Unit *unit, int frameIndex) {
    if (frameIndex < 0) {
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateUpgrade]");
    }
    const Command *command = commandOfHoldingStep(unit, frameIndex);
    if (command == nullptr) {
        return;
    }
    const UpgradeCommandType *upgrade = commandTypeOfStep<UpgradeCommandType>(command, "uct");
    if (tookUpSkill(unit, upgrade->getUpgradeSkillType())) {
        return;
    }
    const UpgradeType *upgradeType = upgrade->getProducedUpgrade();
    if (upgradeType == nullptr) {
        throw talvor_runtime_error("upgradeType == NULL");
    }
    if (unit->incProgress2() > upgradeType->getProductionTime()) {
        unit->finishCommand();
        unit->setCurrSkill(scStop);
        unit->getFaction()->finishUpgrade(upgradeType);
    }
}

// ---- Morph ----

void UnitUpdater::morphStep(Unit *unit, int frameIndex) {
    if (frameIndex < 0) {
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateMorph]");
    }
    const Command *command = commandOfHoldingStep(unit, frameIndex);
    if (command == nullptr) {
        return;
    }
    const MorphCommandType *morph = commandTypeOfStep<MorphCommandType>(command, "mct");
    const UnitType *targetType = morph->getMorphUnit();
    if (targetType == nullptr) {
        throw talvor_runtime_error("morphUnitType == NULL");
    }
    if (!inSkillOfClass(unit, scMorph)) {
        if (map->canMorph(unit->getPos(), unit, targetType)) {
            unit->setCurrSkill(morph->getMorphSkillType());
            // Occupying again reserves the new type's footprint; the unit
            // stays where it is, so its rally point stays too.
            const Vec2i meetingPos = unit->getMeetingPos();
            map->occupyUnitCells(unit, unit->getPos(), false, true);
            unit->setMeetingPos(meetingPos);
        } else {
            tellLocalPlayerInvalidPosition(unit);
            // The morph is the order being carried out, wherever it stands
            // in the queue; the orders behind it keep theirs.
            unit->cancelCurrCommand();
        }
        return;
    }
    if (unit->incProgress2() <= targetType->getProductionTime()) {
        return;
    }
    checkPathFinderType();
    if (unit->morph(morph, frameIndex)) {
        unit->finishCommand();
        if (game != nullptr) {
            game->onUnitTypeChanged(unit);
        }
        checkPathFinderType();
        if (scriptManager != nullptr) {
            scriptManager->onUnitCreated(unit);
        }
    } else {
        unit->cancelCurrCommand();
        tellLocalPlayerInvalidPosition(unit);
    }
    unit->setCurrSkill(scStop);
}

void UnitUpdater::tellLocalPlayerInvalidPosition(const Unit *unit) const {
    if (game != nullptr && world != nullptr && unit->getFactionIndex() == world->getThisFactionIndex()) {
        game->addConsoleLangLine("InvalidPosition");
    }
}

}}  // namespace Zorvan::Game
