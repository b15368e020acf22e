// One world frame and the unit phase it hands to the factions' workers.

#include <cstdio>
#include <string>

#include "facilities/game_constants.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/core_data.h"
#include "sound/sound_renderer.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "util/checksum.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"
#include "world/frame_performance_report.h"
#include "world/surface_cell.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

const int framesPerSecond = GameConstants::updateFps;
// The speeds of the splash rings and of the slower attack-warning rings.
const float waterSplashSpeed = 1.0f;
const float attackWarningSpeed = 0.25f;

}  // namespace

void World::update() {
    // A dump a computer player asked for runs here, between two frames,
    // where it sees a whole frame and no worker changes what it reads.
    runQueuedWorldDump();
    unitUpdater.boundRangeCellsCache();
    FramePerformanceReport report;
    // The match's update runs the computer players before the frame and the
    // key frame that applies their orders after it.
    ++frameCount;
    timeFlow.update();
    if (scriptManager != nullptr) {
        scriptManager->onDayNightTriggerEvent();
    }
    report.addPoint("Zorvan::Game::World::update", __LINE__);
    waterEffects.update(waterSplashSpeed);
    attackEffects.update(attackWarningSpeed);
    report.addPoint("Zorvan::Game::World::update", __LINE__);
    // Only drawing reads the objects' animation (no peer, script or saved
    // game sees it), and a headless process draws nothing: on a large map
    // the walk over every animated object was a good part of its frame.
    if (!Shared::Util::headlessMode) {
        updateAllTilesetObjects();
    }
    report.addPoint("Zorvan::Game::World::update", __LINE__);
    if (!factions.empty()) {
        updateUnitsOfFrame();
        report.addPoint("Zorvan::Game::World::update", __LINE__);
        underTakeDeadFactionUnits();
        report.addPoint("Zorvan::Game::World::update", __LINE__);
        updateAllFactionConsumableCosts();
        report.addPoint("Zorvan::Game::World::update", __LINE__);
        if (fogOfWarSmoothing && isFogOfWarBlendDue(frameCount, fogOfWarSmoothingFrameSkip)) {
            blendFogOfWarTexture(fogOfWarBlendPhase(frameCount));
            report.addPoint("Zorvan::Game::World::update", __LINE__);
        }
        if (frameCount % framesPerSecond == 0) {
            report.addPoint("Zorvan::Game::World::update", __LINE__);
            ++frameStepCounts.ticks;
            tick();
            report.addPoint("Zorvan::Game::World::update", __LINE__);
        }
    }
    report.printIfSlow();
}

int World::updateUnitsOfFrame() {
    FramePerformanceReport report;
    if (scriptManager != nullptr) {
        scriptManager->onTimerTriggerEvent();
    }
    ++frameStepCounts.unitPhases;
    report.addPoint("Zorvan::Game::World::updateAllFactionUnits", __LINE__);
    // The workers prepare the frame's searches; no unit is updated before
    // every one of them has ended its pass.
    factionWorkerBarrier.runWorkerPass(*this, frameCount);
    report.addPoint("Zorvan::Game::World::updateAllFactionUnits", __LINE__);
    const int factionCount = getFactionCount();
    int completed = 0;
    for (int i = 0; i < factionCount; ++i) {
        Faction *faction = factions[i].get();
        if (faction == nullptr) {
            throw talvor_runtime_error("faction == NULL");
        }
        // The main thread's own searches get an allowance of their own.
        faction->clearUnitsPathfinding();
        // Units the phase brings (produced, built, spawned) wait for the
        // next frame.
        const int unitCount = faction->getUnitCount();
        int updated = 0;
        for (int u = 0; u < unitCount; ++u) {
            Unit *unit = faction->getUnit(u);
            if (unit == nullptr) {
                throw talvor_runtime_error("unit == NULL");
            }
            faction->prefetchUnitAhead(u);
            updated += unitUpdater.updateUnit(unit) ? 1 : 0;
        }
        completed += updated;
        if (report.isEnabled()) {
            char tail[256];
            std::snprintf(tail, sizeof(tail), " faction: %d / %d unitCount = %d unitCountUpdated = %d\n", i + 1,
                          factionCount, unitCount, updated);
            report.addPoint("Zorvan::Game::World::updateAllFactionUnits", __LINE__, tail);
        }
    }
    unitUpdater.updateHeadlessParticles();
    frameStepCounts.lastCompletedCycles = completed;
    if (report.isEnabled()) {
        report.addPoint("Zorvan::Game::World::updateAllFactionUnits", __LINE__,
                        " totalUnitsProcessed = " + std::to_string(completed) + "\n");
    }
    report.printIfSlow();
    return completed;
}

void World::underTakeDeadFactionUnits() {
    const int factionCount = getFactionCount();
    for (int i = 0; i < factionCount; ++i) {
        Faction *faction = factions[i].get();
        if (faction == nullptr) {
            throw talvor_runtime_error("faction == NULL");
        }
        // From the last: a removal moves only the units already visited.
        for (int u = faction->getUnitCount() - 1; u >= 0; --u) {
            Unit *unit = faction->getUnit(u);
            if (unit == nullptr) {
                throw talvor_runtime_error("unit == NULL");
            }
            if (unit->getToBeUndertaken()) {
                unit->undertake();
                delete unit;
            }
        }
    }
}

void World::updateAllTilesetObjects() {
    if (!animatedObjectCellsCached) {
        animatedObjectCellsCached = true;
        animatedObjectCells.clear();
        const int surfaceW = map.getSurfaceW();
        const int surfaceH = map.getSurfaceH();
        // Row by row, as the map keeps its surface cells and made their
        // objects: the walk below then reads both in the order they lie in
        // memory. The objects' animations are each their own, so the order
        // in which they advance changes nothing.
        for (int y = 0; y < surfaceH; ++y) {
            for (int x = 0; x < surfaceW; ++x) {
                const int arrayIndex = x + y * surfaceW;
                if (arrayIndex >= map.getSurfaceCellArraySize()) {
                    throw talvor_runtime_error(
                        "arrayIndex >= getSurfaceCellArraySize(), arrayIndex = " + std::to_string(arrayIndex) +
                        " surfaceW = " + std::to_string(surfaceW) + " surfaceH = " + std::to_string(surfaceH) +
                        " sx: " + std::to_string(x) + " sy: " + std::to_string(y));
                }
                const Object *object = map.getSurfaceCell(x, y)->getObject();
                if (object != nullptr && object->isAnimated()) {
                    animatedObjectCells.push_back(arrayIndex);
                }
            }
        }
    }
    // The cells' object slots lie side by side in the map's plane, the
    // objects themselves far apart: the walk asks for the objects some
    // entries ahead, so that their reads overlap instead of each waiting for
    // the one before.
    Object *const *objects = map.getObjectPlane();
    const std::size_t lookAhead = 8;
    const std::size_t count = animatedObjectCells.size();
    const std::size_t surfaceSize = static_cast<std::size_t>(map.getSurfaceCellArraySize());
    for (std::size_t i = 0; i < count; ++i) {
        if (i + lookAhead < count && animatedObjectCells[i + lookAhead] < surfaceSize) {
            if (const Object *ahead = objects[animatedObjectCells[i + lookAhead]]) {
                ahead->prefetchAnimationState();
            }
        }
        // An object gone since the list was made is passed over, and so is
        // a cell of a map made anew since.
        Object *object = animatedObjectCells[i] < surfaceSize ? objects[animatedObjectCells[i]] : nullptr;
        if (object != nullptr && object->isAnimated()) {
            object->updateAnimation();
        }
    }
}

bool World::isConsumableDue(int intervalSeconds, int frame) {
    // An interval of 0 would divide by zero, a negative one charge backwards.
    if (intervalSeconds <= 0) {
        return false;
    }
    const int64_t period = static_cast<int64_t>(intervalSeconds) * framesPerSecond;
    return frame % period == 0;
}

bool World::updateAllFactionConsumableCosts() {
    if (techTree == nullptr) {
        return false;
    }
    bool alert = false;
    const int resourceTypeCount = techTree->getResourceTypeCount();
    const int factionCount = getFactionCount();
    for (int i = 0; i < resourceTypeCount; ++i) {
        const ResourceType *resourceType = techTree->getResourceType(i);
        if (resourceType->getClass() != rcConsumable || !isConsumableDue(resourceType->getInterval(), frameCount)) {
            continue;
        }
        for (int f = 0; f < factionCount; ++f) {
            Faction *faction = factions[f].get();
            if (faction == nullptr) {
                throw talvor_runtime_error("faction == NULL");
            }
            alert = faction->applyCostsOnInterval(resourceType) || alert;
        }
    }
    if (alert) {
        ++frameStepCounts.alerts;
        Shared::Sound::StaticSound *sound = CoreData::getInstance().getHighlightSound();
        if (sound != nullptr) {
            SoundRenderer::getInstance().playFx(sound);
        }
    }
    return alert;
}

bool World::isFogOfWarBlendDue(int frame, int frameSkip) {
    const int64_t period = static_cast<int64_t>(frameSkip < 0 ? 0 : frameSkip) + 1;
    return (static_cast<int64_t>(frame) + 1) % period == 0;
}

float World::fogOfWarBlendPhase(int frame) {
    const float phase = static_cast<float>(frame % framesPerSecond) / static_cast<float>(framesPerSecond);
    return phase < 0.0f ? 0.0f : (phase > 1.0f ? 1.0f : phase);
}

void World::blendFogOfWarTexture(float phase) {
    ++frameStepCounts.fogOfWarBlends;
    frameStepCounts.lastFogOfWarBlendPhase = phase;
    minimap.updateFowTex(phase);
}

uint32_t World::getFactionFrameCRC(int factionIndex) const {
    const Faction *faction = getFaction(factionIndex);
    if (faction == nullptr) {
        throw talvor_runtime_error("Invalid faction index " + std::to_string(factionIndex) + " for the frame checksum of " +
                                   std::to_string(getFactionCount()) + " factions");
    }
    return faction->getCRC().getSum();
}

uint32_t World::getFrameCRC() const {
    Shared::Util::Checksum crc;
    for (int i = 0; i < getFactionCount(); ++i) {
        const uint32_t sum = getFactionFrameCRC(i);
        crc.addBytes(&sum, sizeof(sum));
    }
    return crc.getSum();
}

std::vector<std::string> World::validateFactionTypes() const {
    return techTree != nullptr ? techTree->validateFactionTypes() : std::vector<std::string>();
}

std::vector<std::string> World::validateResourceTypes() const {
    if (techTree == nullptr) {
        return std::vector<std::string>();
    }
    std::vector<std::string> results = techTree->validateResourceTypes();
    for (int i = 0; i < techTree->getResourceTypeCount(); ++i) {
        const ResourceType *resourceType = techTree->getResourceType(i);
        if (resourceType->getClass() == rcConsumable && resourceType->getInterval() <= 0) {
            results.push_back("The consumable Resource type [" + resourceType->getName() + "] has an interval of " +
                              std::to_string(resourceType->getInterval()) +
                              " seconds: it is never charged (the interval must be 1 or more)");
        }
    }
    return results;
}

}}  // namespace Zorvan::Game
