#include "world/unit_updater.h"

#include "type_instances/command.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/unit_type.h"
#include "util/streflop_math.h"
#include "world/map.h"

namespace Zorvan { namespace Game {

namespace {
// Room for a test's worth of steps, so recording does not allocate per frame.
const std::size_t reservedCalls = 64;
}  // namespace

UnitUpdater::UnitUpdater() { calls.reserve(reservedCalls); }

void UnitUpdater::updateUnitCommand(Unit *unit, int frameIndex) {
    const Command *command = unit->getCurrCommand();
    runCommandStep(command != nullptr ? command->getCommandType() : nullptr, unit, frameIndex);
}

void UnitUpdater::runCommandStep(const CommandType *commandType, Unit *unit, int frameIndex) {
    if (commandType == nullptr) {
        return;
    }
    if (frameIndex >= 0) {
        // The worker thread's path pass prepares only the moves of the frame.
        if (!commandType->movesUnit()) {
            return;
        }
        record(stepDropPathData, unit, frameIndex);
    }
    commandType->update(this, unit, frameIndex);
}

void UnitUpdater::updateStop(Unit *unit, int frameIndex) { record(stepStop, unit, frameIndex); }
void UnitUpdater::updateMove(Unit *unit, int frameIndex) { record(stepMove, unit, frameIndex); }
void UnitUpdater::updateAttack(Unit *unit, int frameIndex) { record(stepAttack, unit, frameIndex); }
void UnitUpdater::updateAttackStopped(Unit *unit, int frameIndex) { record(stepAttackStopped, unit, frameIndex); }
void UnitUpdater::updateBuild(Unit *unit, int frameIndex) { record(stepBuild, unit, frameIndex); }
void UnitUpdater::updateHarvest(Unit *unit, int frameIndex) { record(stepHarvest, unit, frameIndex); }
void UnitUpdater::updateRepair(Unit *unit, int frameIndex) { record(stepRepair, unit, frameIndex); }
void UnitUpdater::updateProduce(Unit *unit, int frameIndex) { record(stepProduce, unit, frameIndex); }
void UnitUpdater::updateUpgrade(Unit *unit, int frameIndex) { record(stepUpgrade, unit, frameIndex); }
void UnitUpdater::updateMorph(Unit *unit, int frameIndex) { record(stepMorph, unit, frameIndex); }
void UnitUpdater::updateHarvestEmergencyReturn(Unit *unit, int frameIndex) {
    record(stepHarvestEmergencyReturn, unit, frameIndex);
}

void UnitUpdater::findUnitsInRange(const Unit *unit, int radius, std::vector<Unit *> &units) const {
    units.clear();
    const Map *map = unit->getMap();
    const Vec2i origin = unit->getPos();
    const int size = unit->getType()->getSize();
    const Shared::Graphics::Vec2f center = unit->getFloatCenteredPos();
    for (int i = origin.x - radius; i < origin.x + radius + size; ++i) {
        for (int j = origin.y - radius; j < origin.y + radius + size; ++j) {
            if (!map->isInside(i, j)) {
                continue;
            }
            const float dx = static_cast<float>(i) - center.x;
            const float dy = static_cast<float>(j) - center.y;
            if (Shared::Util::streflopFloorf(Shared::Util::streflopSqrtf(dx * dx + dy * dy)) >
                static_cast<float>(radius + 1)) {
                continue;
            }
            const Cell *cell = map->getCell(i, j);
            for (int field = fLand; field <= fAir; ++field) {
                Unit *found = cell->getUnit(field);
                if (found == nullptr || !found->isAlive()) {
                    continue;
                }
                bool listed = false;
                for (const Unit *known : units) {
                    listed = listed || known->getId() == found->getId();
                }
                if (!listed) {
                    units.push_back(found);
                }
            }
        }
    }
}

void UnitUpdater::record(Step step, const Unit *unit, int frameIndex) {
    const Call call = {step, unit, frameIndex};
    calls.push_back(call);
}

}}  // namespace Zorvan::Game
