// The build step of the unit updater: the walk to the site, the placing of
// the building and its raising one build cycle at a time; and the search for
// enemies around a planned site.

#include <string>

#include "ai/path_finder.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "sound/random_sound_set.h"
#include "sound/sound_renderer.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/build_command_type.h"
#include "types/build_skill_type.h"
#include "types/command_type.h"
#include "types/move_skill_type.h"
#include "types/field.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/cell.h"
#include "world/map.h"
#include "world/unit_updater.h"
#include "world/unit_updater_steps.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

void UnitUpdater::updateBuild(Unit *unit, int frameIndex) {
    runGuarded(stepBuild, unit, frameIndex, &UnitUpdater::buildStep);
}

void UnitUpdater::buildStep(Unit *unit, int frameIndex) {
    Command *command = unit->getCurrCommand();
    if (command == nullptr) {
        throw talvor_runtime_error("command == NULL");
    }
    const BuildCommandType *bct = static_cast<const BuildCommandType *>(command->getCommandType());
    // Log lines are written only in the pass with the negative index, here as in the rest of the
    // build step.
    if (frameIndex < 0) {
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateBuild]");
    }
    const SkillType *skill = unit->getCurrSkill();
    // The current skill tells the two phases apart: with any skill other than a build skill the
    // unit is still on its way, and placeBuilding sets the build skill on arrival. Raising changes
    // the building and the order, so it is kept out of the passes that only prepare paths.
    if (skill != nullptr && skill->getClass() != scBuild) {
        walkToBuildSite(unit, command, bct, frameIndex);
    } else if (frameIndex < 0) {
        raiseBuilding(unit, command, bct);
    }
}

void UnitUpdater::walkToBuildSite(Unit *unit, Command *command, const BuildCommandType *bct, int frameIndex) {
    checkPathFinderType();
    // The approach cell is worked out again at each step from where the unit now stands, so the
    // walk adapts when the surroundings of the site change.
    const Vec2i approach = map->findBestBuildApproach(unit, command->getPos(), command->getUnitType());
    if (frameIndex < 0) {
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateBuild] unit->getPos() [%s] command->getPos() [%s] buildPos [%s]",
                               cellPosText(unit->getPos()).c_str(), cellPosText(command->getPos()).c_str(),
                               cellPosText(approach).c_str());
    }
    const TravelState state = pathFinder->findPath(unit, approach, nullptr, frameIndex);
    // The path search above is all that the other passes contribute; what follows changes skills
    // and orders.
    if (frameIndex >= 0) {
        return;
    }
    UNIT_UPDATER_SYNCH_LOG(unit, "[updateBuild] tsValue: %d", static_cast<int>(state));
    // A blocked state without a blocked path changes nothing, so the unit tries again at the next
    // step. Arrival leads straight on to placing the building within the same step.
    if (state == tsMoving) {
        unit->setCurrSkill(bct->getMoveSkillType());
    } else if (state == tsBlocked) {
        // The order that cannot reach its site is the one being carried out;
        // orders queued behind it keep their places and payments.
        if (unit->getPath()->isBlocked()) {
            unit->cancelCurrCommand();
        }
    } else if (state == tsArrived) {
        placeBuilding(unit, command, bct);
    }
}

void UnitUpdater::placeBuilding(Unit *unit, Command *command, const BuildCommandType *bct) {
    const UnitType *ut = command->getUnitType();
    if (ut == nullptr) {
        throw talvor_runtime_error("ut == NULL");
    }
    // Units merely walking over the site do not keep a building off it.
    if (!map->isFreeCells(command->getPos(), ut->getSize(), fLand, true)) {
        unit->cancelCurrCommand();
        unit->setCurrSkill(scStop);
        // The message goes only to the player whose faction gave the order, and it has no effect
        // on the match, so peers may differ here.
        if (world != nullptr && unit->getFactionIndex() == world->getThisFactionIndex() && game != nullptr) {
            game->addConsoleLangLineWithSuffix("BuildingNoPlace", "");
        }
        return;
    }
    const SkillType *beBuilt = ut->getFirstSkillTypeOfClass(scBeBuilt);
    if (beBuilt == nullptr) {
        // Refused before the building exists, so that no half-made unit is
        // left in the faction and the map, and the order's payment comes back.
        const std::string message = "Unit [" + ut->getName(false) + "] has no be_built skill, producer was [" +
                                    std::to_string(unit->getId()) + " - " + unit->getType()->getName(false) + "].";
        unit->cancelCurrCommand();
        unit->setCurrSkill(scStop);
        throw talvor_runtime_error(message);
    }
    checkPathFinderType();
    Unit *building = new Unit(world->getNextUnitId(unit->getFaction()), new UnitPathBasic(), command->getPos(), ut,
                              unit->getFaction(), map, command->getFacing());
    // The building is created and given its be-built skill before the builder or the order refers
    // to it, so neither ever points to a building without a skill.
    building->create(false);
    building->setCurrSkill(beBuilt);
    unit->setCurrSkill(bct->getBuildSkillType());
    // raiseBuilding finds the building through the builder's target position, so this target has
    // to be set along with the build skill.
    unit->setTarget(building);
    map->prepareTerrain(building);
    // The order remembers which building is its own. raiseBuilding compares against this pointer,
    // and without it the builder would take the new building for a stranger and only wait.
    command->setUnit(building);
    playBuilderSound(unit, bct->getStartSounds());
}

void UnitUpdater::raiseBuilding(Unit *unit, const Command *command, const BuildCommandType *bct) {
    const Vec2i targetPos = unit->getTargetPos();
    // A target outside the map gives no cell and thus no building, which ends the order below
    // instead of reading past the map.
    const Cell *cell = map->isInside(targetPos) ? map->getCell(targetPos) : nullptr;
    Unit *building = cell != nullptr ? cell->getUnit(fLand) : nullptr;
    if (building == nullptr && cell != nullptr) {
        // The second lookup covers a building whose cell map leaves the target cell empty: an
        // ordinary lookup finds nobody there although the cell belongs to it.
        building = cell->getUnitWithEmptyCellMap(fLand);
    }
    // The building may have been destroyed, or another builder may have completed it. In both
    // cases there is nothing left to raise and the order counts as finished, not cancelled.
    if (building == nullptr || building->isBuilt()) {
        unit->finishCommand();
        unit->setCurrSkill(scStop);
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateBuild]");
        return;
    }
    if (building != command->getUnit()) {
        // Another unit took the site's cell; the order waits for its own.
        unit->setCurrSkill(scStop);
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateBuild]");
        return;
    }
    // Each call raises the building by one cycle. As long as repair returns false the order and
    // the build skill stay as they are, and the next cycle comes back here.
    if (!building->repair()) {
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateBuild]");
        return;
    }
    unit->finishCommand();
    unit->setCurrSkill(scStop);
    // The birth follows the release of the builder and comes before the script event, so a handler
    // finds an idle builder and a completed building.
    building->born(bct);
    if (scriptManager != nullptr) {
        scriptManager->onUnitCreated(building);
    }
    playBuilderSound(unit, bct->getBuiltSounds());
    UNIT_UPDATER_SYNCH_LOG(unit, "[updateBuild]");
}

void UnitUpdater::playBuilderSound(const Unit *unit, RandomSoundSet &sounds) const {
    // Sounds are heard for the local player's own builders, or for anybody's when the whole map is
    // shown to the local team.
    if (world == nullptr ||
        (unit->getFactionIndex() != world->getThisFactionIndex() && !world->isWholeMapShownTo(localTeam()))) {
        return;
    }
    // The pick only varies what is heard, never the match.
    Shared::Sound::StaticSound *sound = sounds.getRandomSound();
    if (sound != nullptr) {
        SoundRenderer::getInstance().playFx(sound, unit->getCurrMidHeightVector(), cameraPosition());
    }
}

void UnitUpdater::findEnemiesNearArea(const Vec2i &pos, int size, int radius, const Faction *faction,
                                      std::vector<Unit *> &units, bool attackersOnly) const {
    for (const int field : {static_cast<int>(fLand), static_cast<int>(fAir)}) {
        // The square reaches radius cells beyond the site on each side. For a site at x = 10 with
        // size 2 and radius 3, x runs from 7 to 14, which is eight columns.
        for (int x = pos.x - radius; x < pos.x + size + radius; ++x) {
            for (int y = pos.y - radius; y < pos.y + size + radius; ++y) {
                const Vec2i cellPos(x, y);
                if (!map->isInside(cellPos)) {
                    continue;
                }
                Unit *found = map->getCell(cellPos)->getUnit(field);
                // The comparison is by team, so allied factions are passed over like the own one.
                if (found == nullptr || !found->isAlive() || found->getFaction()->getTeam() == faction->getTeam()) {
                    continue;
                }
                const UnitType *type = found->getType();
                // With attackersOnly, a unit counts if its type has either an attack or a
                // hold-position order; workers and plain buildings drop out.
                if (attackersOnly && type->getFirstCommandTypeOfClass(ccAttack) == nullptr &&
                    type->getFirstCommandTypeOfClass(ccAttackStopped) == nullptr) {
                    continue;
                }
                // Entries are appended to what the caller's list already holds. The search goes by
                // cells, so a unit that is found in several cells is listed once for each.
                units.push_back(found);
            }
        }
    }
}

}}  // namespace Zorvan::Game
