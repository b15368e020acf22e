#pragma once

// The rules that decide what a computer player builds and researches and
// where its buildings go: one farm, the build and upgrade tasks at the front
// of the queue, and stores at resource deposits far from the base.

#include <vector>

#include "ai/ai_rule.h"
#include "graphics/vec.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec2i;

class BuildTask;
class CommandType;
class UnitType;
class UpgradeTask;
class UpgradeType;

// Makes sure the faction has a building that produces a unit supplying a
// consumable resource.
class AiRuleBuildOneFarm : public AiRule {
public:
    explicit AiRuleBuildOneFarm(Ai *ai) : AiRule(ai) {}
    int getIntervalMs() const override { return 10000; }
    std::string getName() const override { return "No farms => Build one"; }
    bool test() override;
    void execute() override;

private:
    const UnitType *farmType = nullptr;
};

// Carries out the build task at the front of the queue: a generic task is
// resolved into a task for one building type, a task for one type becomes a
// build order to a worker at a free site away from enemies.
class AiRuleBuild : public AiRule {
public:
    // Enemies this many cells around a site make the builder look elsewhere.
    static const int threatMargin = 18;
    // The side of the area searched on each side for a safer site.
    static const int safeSiteSearch = 25;

    explicit AiRuleBuild(Ai *ai) : AiRule(ai) {}
    int getIntervalMs() const override { return 2000; }
    std::string getName() const override { return "Performing build task"; }
    bool test() override;
    void execute() override;

    static bool isDefensive(const UnitType *building);
    static bool isWarriorProducer(const UnitType *building);
    static bool isResourceProducer(const UnitType *building);

private:
    typedef std::vector<const UnitType *> UnitTypes;

    void buildSpecific(const BuildTask *task);
    void buildGeneric(const BuildTask *task);
    void buildBestBuilding(const UnitTypes &buildings);
    // The base position moved to the first cell of the area around it
    // without enemy attackers near a building of that type; unchanged when
    // every cell fails.
    Vec2i awayFromEnemies(const Vec2i &basePos, const UnitType *building) const;
    bool hasEnemiesNear(const Vec2i &pos, int size) const;

    BuildTask *buildTask = nullptr;
};

// Carries out the upgrade task at the front of the queue.
class AiRuleUpgrade : public AiRule {
public:
    explicit AiRuleUpgrade(Ai *ai) : AiRule(ai) {}
    int getIntervalMs() const override { return 2000; }
    std::string getName() const override { return "Performing upgrade task"; }
    bool test() override;
    void execute() override;

private:
    void upgradeSpecific(const UpgradeTask *task);
    void upgradeGeneric(const UpgradeTask *task);

    UpgradeTask *upgradeTask = nullptr;
    // The upgrades offered, kept with its room from one run to the next.
    std::vector<const UpgradeType *> offeredUpgrades;
};

// Finds a known deposit of a tech resource far from every own store and
// queues a store building there.
class AiRuleExpand : public AiRule {
public:
    // A deposit farther than this from the nearest own store is worth a new one.
    static const int expandDistance = 30;

    explicit AiRuleExpand(Ai *ai);
    int getIntervalMs() const override { return 30000; }
    std::string getName() const override { return "Expanding"; }
    bool test() override;
    void execute() override;

private:
    Vec2i expansionPosition;
    const UnitType *storeUnitType = nullptr;
};

}}  // namespace Zorvan::Game
