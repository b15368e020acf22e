#pragma once

#include <cstddef>
#include <vector>

namespace Zorvan { namespace Game {

class CommandType;
class Unit;

// The per-frame unit updater as the command types reach it. This stand-in
// carries out no step: it records which step ran for which unit and frame, so
// that the command types' forwarding can be checked. The world's updater
// replaces it with the real steps.
class UnitUpdater {
public:
    // One step per command class that has one.
    enum Step {
        stepStop,
        stepMove,
        stepAttack,
        stepAttackStopped,
        stepBuild,
        stepHarvest,
        stepRepair,
        stepProduce,
        stepUpgrade,
        stepMorph,
        stepHarvestEmergencyReturn,
        // The path finder dropped the unit's precomputed path data.
        stepDropPathData,
        // The path finder forgot the unit's precomputed paths (it died or
        // is being removed).
        stepErasePrecache
    };

    struct Call {
        Step step;
        const Unit *unit;
        int frameIndex;
    };
    typedef std::vector<Call> Calls;

    UnitUpdater();
    UnitUpdater(const UnitUpdater &) = delete;
    UnitUpdater &operator=(const UnitUpdater &) = delete;

    // Runs the update of the type of the unit's current command: always for a
    // negative frameIndex (the per-frame update); for a positive one (a
    // faction worker's path pass) only when that type moves the unit, after
    // the unit's precomputed path data was dropped. A unit without a command
    // is left alone.
    void updateUnitCommand(Unit *unit, int frameIndex);
    // The same for a given command type (null: nothing runs).
    void runCommandStep(const CommandType *commandType, Unit *unit, int frameIndex);

    void updateStop(Unit *unit, int frameIndex);
    void updateMove(Unit *unit, int frameIndex);
    void updateAttack(Unit *unit, int frameIndex);
    void updateAttackStopped(Unit *unit, int frameIndex);
    void updateBuild(Unit *unit, int frameIndex);
    void updateHarvest(Unit *unit, int frameIndex);
    void updateRepair(Unit *unit, int frameIndex);
    void updateProduce(Unit *unit, int frameIndex);
    void updateUpgrade(Unit *unit, int frameIndex);
    void updateMorph(Unit *unit, int frameIndex);
    void updateHarvestEmergencyReturn(Unit *unit, int frameIndex);

    // Drops the unit's precomputed paths from the path finder.
    void eraseUnitPrecache(const Unit *unit) { record(stepErasePrecache, unit, -1); }

    // Every alive unit of any faction (the unit itself included) standing
    // in a cell within radius of the unit, each once, in scan order: x
    // outer, y inner, land before air. Fills units, which keeps its room.
    void findUnitsInRange(const Unit *unit, int radius, std::vector<Unit *> &units) const;

    const Calls &getCalls() const { return calls; }
    void clearCalls() { calls.clear(); }

private:
    void record(Step step, const Unit *unit, int frameIndex);

    Calls calls;
};

}}  // namespace Zorvan::Game
