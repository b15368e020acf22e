#pragma once

// The rules that manage the units a computer player already has: idle
// workers to harvest, harvesters to the resource most needed, scouting,
// unblocking, idle units back to base, the massive attack and repairs.

#include "ai/ai_rule.h"
#include "graphics/vec.h"
#include "types/field.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec2i;

class Unit;

// Sends a random idle unit that can harvest to the resource the Ai needs most.
class AiRuleWorkerHarvest : public AiRule {
public:
    explicit AiRuleWorkerHarvest(Ai *ai);
    int getIntervalMs() const override { return 2000; }
    std::string getName() const override { return "Worker stopped => Order worker to harvest"; }
    bool test() override;
    void execute() override;

private:
    int idleWorkerIndex = -1;
};

// Sends a random harvesting unit to harvest again, so that it moves to the
// resource that is now the most needed one.
class AiRuleRefreshHarvester : public AiRule {
public:
    explicit AiRuleRefreshHarvester(Ai *ai);
    int getIntervalMs() const override { return 20000; }
    std::string getName() const override { return "Worker reassigned to needed resource"; }
    bool test() override;
    void execute() override;

private:
    int harvesterIndex = -1;
};

// Sends a scout once the base has more pure warriors than it needs.
class AiRuleScoutPatrol : public AiRule {
public:
    explicit AiRuleScoutPatrol(Ai *ai) : AiRule(ai) {}
    int getIntervalMs() const override { return 10000; }
    std::string getName() const override { return "Base is stable => Send scout patrol"; }
    bool test() override;
    void execute() override;
};

// Moves the units around a unit that cannot step anywhere.
class AiRuleUnBlock : public AiRule {
public:
    explicit AiRuleUnBlock(Ai *ai) : AiRule(ai) {}
    int getIntervalMs() const override { return 3000; }
    std::string getName() const override { return "Blocked Units => Move surrounding units"; }
    bool test() override;
    void execute() override;
};

// Sends a random idle unit that can move near the base.
class AiRuleReturnBase : public AiRule {
public:
    explicit AiRuleReturnBase(Ai *ai);
    int getIntervalMs() const override { return 5000; }
    std::string getName() const override { return "Stopped unit => Order return base"; }
    bool test() override;
    void execute() override;

private:
    int idleUnitIndex = -1;
};

// Attacks a seen enemy with everything suitable: a stable base reacts to an
// enemy anywhere, an unstable one only near home but then with every unit
// that can fight.
class AiRuleMassiveAttack : public AiRule {
public:
    // An unstable base reacts to enemies nearer home than this, in cells.
    static const int baseRadius = 25;

    explicit AiRuleMassiveAttack(Ai *ai);
    int getIntervalMs() const override { return 1000; }
    std::string getName() const override { return "Unit under attack => Order massive attack"; }
    bool test() override;
    void execute() override;

private:
    Vec2i attackPosition;
    Field attackField = fLand;
    bool ultraAttack = false;
};

// Orders idle repairers (and, for badly damaged units, busy ones) to a
// damaged unit; a damaged store that makes workers gets several at once.
class AiRuleRepair : public AiRule {
public:
    explicit AiRuleRepair(Ai *ai);
    int getIntervalMs() const override { return 10000; }
    std::string getName() const override { return "Building Damaged => Repair"; }
    bool test() override;
    void execute() override;

    // The most repairers the Ai puts on one unit with that many workers.
    static int maxRepairers(int workerCount);

private:
    bool testWorkerBases();
    bool testDamagedUnits();
    // The own units whose current order is a repair able to mend the unit.
    int countRepairsInProgress(const Unit *damaged) const;

    int damagedIndex = 0;
    bool damagedIsWorkerBase = false;
};

}}  // namespace Zorvan::Game
