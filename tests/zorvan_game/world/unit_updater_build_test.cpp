#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "runtime_error_text.h"
#include "types/unit_type.h"
#include "updater_match.h"
#include "world/cell.h"
#include "world/map.h"

using namespace Zorvan::Game;
using ZorvanTest::errorOf;

namespace {

// The match as the updater reaches it, noting the console lines it is asked
// to show.
class ConsoleGame : public Game {
public:
    void addConsoleLangLineWithSuffix(const char *languageKey, const std::string &suffix) override {
        lines.push_back(std::string(languageKey) + suffix);
    }
    std::vector<std::string> lines;
};

// Counts the units the script is told of as newly made.
class CreationScript : public ZorvanTest::RecordingScript {
public:
    void onUnitCreated(const Unit *unit) override { created.push_back(unit->getId()); }
    std::vector<int> created;
};

// Northmen workers raise towers (600 hp, time 120: 600 / 121 = 4 hp a
// cycle, from a start of 600 / 20 = 30) on a 16 x 16 cell map; a castle
// stands in the corner, for the tower's requirement.
class UnitUpdaterBuildTest : public ZorvanTest::UpdaterMatch {
protected:
    void SetUp() override {
        UpdaterMatch::SetUp();
        rebind();
    }

    // The updater bound to this test's game and script, in a fresh match.
    void rebind() {
        bindMatch(8);
        console.lines.clear();
        console.setWorld(&match->world);
        match->world.setScriptManager(&creations);
        updater()->init(&console);
        castle = unit(900, northFaction, "castle", Vec2i(13, 13));
    }

    const UnitType *tower() const { return unitType(north, "tower"); }
    Command *buildOrder(const Vec2i &site, const UnitType *type) {
        return new Command(command(unitType(north, "worker"), "build"), site, type, 0);
    }
    void give(Unit *u, Command *c, bool queue = false) {
        const CommandResult result = u->giveCommand(c, queue);
        ASSERT_EQ(crSuccess, result.code) << result.text;
    }
    // A repair order helping the builder of that id raise a tower at site.
    Command *helpOrder(const Vec2i &site, int builderId) {
        Command *c = new Command(command(unitType(north, "worker"), "repair"), site, tower(), 0);
        c->setStateType(1);
        c->setStateValue(builderId);
        return c;
    }
    Unit *landUnitAt(const Vec2i &pos) const { return match->map()->getCell(pos)->getUnit(fLand); }
    static CommandClass frontClass(const Unit *u) {
        return u->hasAnyCommand() ? u->getCurrCommand()->getCommandType()->getClass() : ccCount;
    }
    int wood() const { return amount(northFaction, "wood"); }

    ConsoleGame console;
    CreationScript creations;
    Unit *castle = nullptr;
};

TEST_F(UnitUpdaterBuildTest, AWorkerWalksToTheSitePlacesTheBuildingPaidOnceAndRaisesItCycleByCycleToBirth) {
    Unit *worker = unit(1, northFaction, "worker", Vec2i(1, 1));
    give(worker, buildOrder(Vec2i(6, 6), tower()));
    EXPECT_EQ(150, wood());

    const Command *order = worker->getCurrCommand();
    EXPECT_LT(runUntil([&] { return order->getUnit() != nullptr; }, 3000), 3000);
    Unit *building = order->getUnit();
    ASSERT_NE(nullptr, building);
    EXPECT_EQ(tower(), building->getType());
    EXPECT_EQ(Vec2i(6, 6), building->getPos());
    EXPECT_TRUE(building->isBeingBuilt());
    EXPECT_EQ(30, building->getHp());
    for (const Vec2i &cellPos : {Vec2i(6, 6), Vec2i(7, 6), Vec2i(6, 7), Vec2i(7, 7)}) {
        EXPECT_EQ(building, landUnitAt(cellPos));
    }
    EXPECT_EQ(scBuild, worker->getCurrSkill()->getClass());
    EXPECT_EQ(building, worker->getTarget());
    // The worker stands beside the site, on the cell nearest its start.
    EXPECT_EQ(Vec2i(5, 5), worker->getPos());
    EXPECT_EQ(150, wood()) << "placing the building takes nothing more";
    EXPECT_TRUE(creations.created.empty());

    updater()->updateBuild(worker, 3);
    EXPECT_EQ(30, building->getHp()) << "a worker thread's pass raises nothing";
    int cycles = 0;
    while (worker->hasAnyCommand() && cycles < 1000) {
        updater()->updateBuild(worker, -1);
        ++cycles;
        if (cycles == 1) {
            EXPECT_EQ(34, building->getHp());
        }
        if (worker->hasAnyCommand()) {
            ASSERT_TRUE(building->isBeingBuilt());
            ASSERT_EQ(30 + 4 * cycles, building->getHp());
        }
    }
    // 30 + 4 x 142 = 598 is not yet over the 600; the next cycle is.
    EXPECT_EQ(143, cycles);
    EXPECT_TRUE(building->isBuilt());
    EXPECT_EQ(600, building->getHp());
    EXPECT_EQ(scStop, worker->getCurrSkill()->getClass());
    EXPECT_EQ(std::vector<int>{building->getId()}, creations.created);
    EXPECT_EQ(150, wood());
}

struct SiteCase {
    const char *what;
    Vec2i site;
    // Puts what stands on or near the site; the worker waits beside it.
    std::function<void()> setUp;
    bool placed;
};

TEST_F(UnitUpdaterBuildTest, ASiteIsRefusedOnlyForBuildingsOrTheMapEdgeAndARefusalGivesThePaymentBack) {
    const SiteCase cases[] = {
        {"a free site", Vec2i(6, 6), nullptr, true},
        {"a knight standing on it", Vec2i(6, 6), [this] { unit(50, northFaction, "knight", Vec2i(6, 6)); }, true},
        {"a peasant of the enemy on it", Vec2i(6, 6), [this] { unit(50, southFaction, "peasant", Vec2i(7, 7)); },
         true},
        {"a tower on one of its cells", Vec2i(6, 6), [this] { unit(50, northFaction, "tower", Vec2i(7, 7)); }, false},
        {"an enemy hut being built on it", Vec2i(6, 6),
         [this] { match->place(50, unitType(south, "hut"), southFaction, Vec2i(5, 7))->setCurrSkill(scBeBuilt); },
         false},
        {"a site over the map's edge", Vec2i(15, 6), nullptr, false},
    };
    for (const SiteCase &row : cases) {
        SCOPED_TRACE(row.what);
        rebind();
        if (row.setUp) {
            row.setUp();
        }
        const Vec2i waitAt = row.site.x == 15 ? Vec2i(14, 6) : Vec2i(5, 6);
        Unit *worker = unit(1, northFaction, "worker", waitAt);
        give(worker, buildOrder(row.site, tower()));
        updater()->updateBuild(worker, -1);
        if (row.placed) {
            const Unit *building = landUnitAt(row.site);
            ASSERT_NE(nullptr, building);
            EXPECT_EQ(tower(), building->getType());
            EXPECT_TRUE(building->isBeingBuilt());
            EXPECT_EQ(150, wood());
            EXPECT_EQ(scBuild, worker->getCurrSkill()->getClass());
            EXPECT_TRUE(console.lines.empty());
        } else {
            EXPECT_FALSE(worker->hasAnyCommand());
            EXPECT_EQ(scStop, worker->getCurrSkill()->getClass());
            EXPECT_EQ(300, wood()) << "the refused order is paid back";
            EXPECT_EQ(std::vector<std::string>{"BuildingNoPlace"}, console.lines);
        }
    }
}

TEST_F(UnitUpdaterBuildTest, ARefusedSiteDropsTheFrontOrderWithItsRefundAndKeepsTheQueuedOnesAndTheirPayment) {
    unit(50, northFaction, "tower", Vec2i(7, 7));
    Unit *worker = unit(1, northFaction, "worker", Vec2i(5, 6));
    give(worker, buildOrder(Vec2i(6, 6), tower()));
    give(worker, buildOrder(Vec2i(2, 9), tower()), true);
    ASSERT_EQ(0, wood());
    updater()->updateBuild(worker, -1);
    ASSERT_EQ(1, worker->getCommandSize());
    EXPECT_EQ(Vec2i(2, 9), worker->getCurrCommand()->getPos());
    EXPECT_EQ(150, wood());

    // Another faction's refusal is not told to the local player.
    unit(901, westFaction, "castle", Vec2i(0, 13));
    Unit *west = unit(2, westFaction, "worker", Vec2i(8, 6));
    console.lines.clear();
    give(west, new Command(command(unitType(north, "worker"), "build"), Vec2i(6, 6), tower(), 0));
    updater()->updateBuild(west, -1);
    EXPECT_FALSE(west->hasAnyCommand());
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(UnitUpdaterBuildTest, ABuildingTypeThatCannotBeBuiltIsRefusedBeforeItExistsAndPaidBack) {
    // The worker type has no be_built skill.
    Unit *worker = unit(1, northFaction, "worker", Vec2i(5, 6));
    const int gold = amount(northFaction, "gold");
    const int units = northFaction->getUnitCount();
    give(worker, buildOrder(Vec2i(6, 6), unitType(north, "worker")));
    ASSERT_EQ(gold - 50, amount(northFaction, "gold"));
    EXPECT_THAT(errorOf([&] { updater()->updateBuild(worker, -1); }),
                testing::HasSubstr("Unit [worker] has no be_built skill, producer was [1 - worker]."));
    EXPECT_EQ(units, northFaction->getUnitCount());
    EXPECT_EQ(nullptr, landUnitAt(Vec2i(6, 6)));
    EXPECT_EQ(gold, amount(northFaction, "gold"));
    EXPECT_FALSE(worker->hasAnyCommand());
    EXPECT_EQ(scStop, worker->getCurrSkill()->getClass());
}

TEST_F(UnitUpdaterBuildTest, AHelperFirstAtTheSiteTakesTheBuildOrderOverAndTwoWorkersRaiseTheBuildingOnce) {
    Unit *builder = unit(1, northFaction, "worker", Vec2i(1, 12));
    Unit *helper = unit(2, northFaction, "worker", Vec2i(5, 6));
    Unit *other = unit(3, northFaction, "worker", Vec2i(1, 1));
    give(builder, buildOrder(Vec2i(6, 6), tower()));
    give(helper, helpOrder(Vec2i(6, 6), 1));
    give(other, helpOrder(Vec2i(6, 6), 1));
    ASSERT_EQ(150, wood());
    EXPECT_EQ(builder, updater()->findPeerUnitBuilder(helper));

    updater()->updateRepair(helper, -1);
    ASSERT_EQ(ccBuild, frontClass(helper));
    Unit *building = helper->getCurrCommand()->getUnit();
    ASSERT_NE(nullptr, building) << "the building is placed at once";
    EXPECT_EQ(building, landUnitAt(Vec2i(6, 6)));
    ASSERT_EQ(ccRepair, frontClass(builder));
    EXPECT_EQ(2, builder->getCurrCommand()->getStateValue());
    EXPECT_EQ(2, other->getCurrCommand()->getStateValue());
    EXPECT_EQ(1, builder->getRetryCurrCommandCount());
    EXPECT_EQ(150, wood());

    // The former builder walks over and mends beside the new one.
    EXPECT_LT(runUntil([&] { return builder->getCurrSkill()->getClass() == scRepair; }, 3000), 3000);
    EXPECT_TRUE(match->map()->isNextTo(builder, building));
    const int startHp = building->getHp();
    int steps = 0;
    while (building->isBeingBuilt() && steps < 1000) {
        updater()->updateBuild(helper, -1);
        if (building->isBeingBuilt()) {
            updater()->updateRepair(builder, -1);
        }
        ++steps;
        if (steps == 1) {
            EXPECT_EQ(startHp + 8, building->getHp()) << "two workers, two cycles";
        }
    }
    EXPECT_EQ((600 - startHp) / 8 + 1, steps);
    EXPECT_EQ(600, building->getHp());
    EXPECT_FALSE(helper->hasAnyCommand());
    // The helper goes on with its order until it finds the building done.
    ASSERT_EQ(ccRepair, frontClass(builder));
    updater()->updateRepair(builder, -1);
    EXPECT_FALSE(builder->hasAnyCommand());
    EXPECT_EQ(scStop, builder->getCurrSkill()->getClass());
    EXPECT_EQ(std::vector<int>{building->getId()}, creations.created) << "born once";
}

TEST_F(UnitUpdaterBuildTest, AHelperWhoseBuilderGaveUpMakesAndPaysItsOwnBuildOrder) {
    Unit *peer = unit(1, northFaction, "worker", Vec2i(1, 12));
    Unit *helper = unit(2, northFaction, "worker", Vec2i(5, 6));
    give(peer, helpOrder(Vec2i(6, 6), 1));
    give(helper, helpOrder(Vec2i(6, 6), 1));
    ASSERT_EQ(300, wood());
    EXPECT_EQ(peer, updater()->findPeerUnitBuilder(helper));
    EXPECT_EQ(nullptr, updater()->findPeerUnitBuilder(peer)) << "a unit is never its own peer";

    updater()->updateRepair(helper, -1);
    ASSERT_EQ(ccBuild, frontClass(helper));
    EXPECT_EQ(tower(), helper->getCurrCommand()->getUnitType());
    EXPECT_EQ(Vec2i(6, 6), helper->getCurrCommand()->getPos());
    EXPECT_EQ(1, helper->getCurrCommand()->getStateType());
    EXPECT_EQ(1, helper->getCurrCommand()->getStateValue());
    EXPECT_EQ(-1, helper->getCurrCommand()->getUnitCommandGroupId()) << "made as a record of no group";
    EXPECT_EQ(150, wood());
    // Its next step places the building; a blocked site would give back only
    // what the order took.
    updater()->updateBuild(helper, -1);
    EXPECT_NE(nullptr, landUnitAt(Vec2i(6, 6)));

    // Without the means for the building the helper gives up.
    rebind();
    peer = unit(1, northFaction, "worker", Vec2i(1, 12));
    helper = unit(2, northFaction, "worker", Vec2i(5, 6));
    give(peer, helpOrder(Vec2i(6, 6), 1));
    give(helper, helpOrder(Vec2i(6, 6), 1));
    northFaction->incResourceAmount(tree->getResourceType("wood"), -wood());
    updater()->updateRepair(helper, -1);
    EXPECT_FALSE(helper->hasAnyCommand());
    EXPECT_EQ(scStop, helper->getCurrSkill()->getClass());
    EXPECT_EQ(0, wood());
}

TEST_F(UnitUpdaterBuildTest, AWorkerMeetingAnotherUnfinishedBuildingOrAHelperAwayFromAnUnplacedSiteWaitsWithItsOrder) {
    Unit *worker = unit(1, northFaction, "worker", Vec2i(5, 6));
    give(worker, buildOrder(Vec2i(6, 6), tower()));
    updater()->updateBuild(worker, -1);
    Unit *building = worker->getCurrCommand()->getUnit();
    ASSERT_NE(nullptr, building);
    Unit *stranger = match->place(60, tower(), northFaction, Vec2i(2, 9));
    stranger->setCurrSkill(scBeBuilt);
    worker->setTargetPos(Vec2i(2, 9));
    updater()->updateBuild(worker, -1);
    EXPECT_EQ(scStop, worker->getCurrSkill()->getClass());
    ASSERT_EQ(ccBuild, frontClass(worker)) << "the order stays";
    EXPECT_EQ(building, worker->getCurrCommand()->getUnit());
    EXPECT_EQ(30, stranger->getHp());
    EXPECT_EQ(30, building->getHp());

    // A helper in its repair skill whose builder has not placed the building
    // yet only turns toward the site.
    Unit *builder = unit(2, northFaction, "worker", Vec2i(1, 1));
    Unit *helper = unit(3, northFaction, "worker", Vec2i(10, 2));
    give(builder, buildOrder(Vec2i(9, 6), tower()));
    give(helper, helpOrder(Vec2i(9, 6), 2));
    helper->setCurrSkill(skill(helper, "repair_skill"));
    updater()->updateRepair(helper, -1);
    EXPECT_EQ(scRepair, helper->getCurrSkill()->getClass());
    EXPECT_EQ(Vec2i(9, 6), helper->getTargetPos());
    EXPECT_EQ(Vec2i(10, 2), helper->getPos());
    EXPECT_EQ(ccRepair, frontClass(helper));
    EXPECT_EQ(ccBuild, frontClass(builder));
}

TEST_F(UnitUpdaterBuildTest, ARepairerMendsADamagedBuildingAndStopsAtFullHitPoints) {
    // The castle: 2000 hp, time 200, so 2000 / 201 = 9 hp a cycle.
    castle->setHp(1990);
    Unit *worker = unit(1, northFaction, "worker", Vec2i(12, 13));
    give(worker, new Command(command(worker->getType(), "repair"), castle));
    updater()->updateRepair(worker, -1);
    EXPECT_EQ(scRepair, worker->getCurrSkill()->getClass());
    EXPECT_EQ(castle, worker->getTarget());
    EXPECT_EQ(1990, castle->getHp());
    updater()->updateRepair(worker, -1);
    EXPECT_EQ(1999, castle->getHp());
    EXPECT_TRUE(worker->hasAnyCommand());
    updater()->updateRepair(worker, -1);
    EXPECT_EQ(2000, castle->getHp());
    EXPECT_FALSE(worker->hasAnyCommand());
    EXPECT_EQ(scStop, worker->getCurrSkill()->getClass());
    EXPECT_TRUE(creations.created.empty()) << "a mended building is not born again";

    // An order on a unit with full hit points ends at its first step.
    give(worker, new Command(command(worker->getType(), "repair"), castle));
    updater()->updateRepair(worker, -1);
    EXPECT_FALSE(worker->hasAnyCommand());
    EXPECT_EQ(2000, castle->getHp());
}

TEST_F(UnitUpdaterBuildTest, ARepairerWalksToADistantDamagedUnitFirst) {
    castle->setHp(1000);
    Unit *worker = unit(1, northFaction, "worker", Vec2i(2, 2));
    give(worker, new Command(command(worker->getType(), "repair"), castle));
    EXPECT_LT(runUntil([&] { return worker->getCurrSkill()->getClass() == scRepair; }, 3000), 3000);
    EXPECT_TRUE(match->map()->isNextTo(worker, castle));
    EXPECT_EQ(1000, castle->getHp());
}

// Archers wall the worker into the corner cell (0, 0).
TEST_F(UnitUpdaterBuildTest, AWalledInBuilderLosesItsBuildOrderWithItsRefundOnceThePathReportsItselfBlocked) {
    Unit *worker = unit(1, northFaction, "worker", Vec2i(0, 0));
    int id = 10;
    for (const Vec2i &pos : {Vec2i(1, 0), Vec2i(0, 1), Vec2i(1, 1)}) {
        unit(id++, northFaction, "archer", pos);
    }
    give(worker, buildOrder(Vec2i(6, 6), tower()));
    give(worker, new Command(command(worker->getType(), "move"), Vec2i(3, 3)), true);
    ASSERT_EQ(150, wood());
    int steps = 0;
    while (frontClass(worker) == ccBuild && steps < 500) {
        updater()->updateBuild(worker, -1);
        ++steps;
    }
    EXPECT_LT(steps, 500);
    EXPECT_GT(steps, 1) << "one failed search does not block the path";
    EXPECT_EQ(ccMove, frontClass(worker)) << "the order behind stays";
    EXPECT_EQ(300, wood());
}

TEST_F(UnitUpdaterBuildTest, AWalledInRepairerStartsOverOncePerGrantedRetryThenGivesUp) {
    castle->setHp(1000);
    int id = 10;
    for (const Vec2i &pos : {Vec2i(1, 0), Vec2i(0, 1), Vec2i(1, 1)}) {
        unit(id++, northFaction, "archer", pos);
    }
    Unit *worker = unit(1, northFaction, "worker", Vec2i(0, 0));
    auto stepsToGiveUp = [&](int retries) {
        give(worker, new Command(command(worker->getType(), "repair"), castle));
        worker->setRetryCurrCommandCount(retries);
        int steps = 0;
        while (worker->hasAnyCommand() && steps < 500) {
            updater()->updateRepair(worker, -1);
            ++steps;
        }
        return steps;
    };
    const int once = stepsToGiveUp(0);
    ASSERT_GT(once, 1);
    ASSERT_LT(once, 500);
    // The retry clears the path and walks again in the same step, which
    // counts as the new path's first failure.
    EXPECT_EQ(2 * once - 1, stepsToGiveUp(1));
    EXPECT_EQ(0, worker->getRetryCurrCommandCount());
}

TEST_F(UnitUpdaterBuildTest, EnemiesNearASiteAreListedOncePerCellTheyCover) {
    unit(50, southFaction, "peasant", Vec2i(4, 4));
    unit(51, westFaction, "knight", Vec2i(8, 8));
    unit(52, northFaction, "knight", Vec2i(4, 6));
    struct Case {
        Vec2i pos;
        int size;
        int radius;
        bool attackersOnly;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {Vec2i(4, 4), 1, 0, false, {50}},  // exactly the one cell
        {Vec2i(5, 4), 1, 0, false, {}},
        {Vec2i(4, 4), 1, 0, true, {}},     // the peasant cannot attack
        {Vec2i(4, 5), 1, 1, false, {50}},  // the own knight is no enemy
        {Vec2i(8, 8), 2, 0, true, {51, 51, 51}},
    };
    for (const Case &row : cases) {
        std::vector<Unit *> found;
        updater()->findEnemiesNearArea(row.pos, row.size, row.radius, northFaction, found, row.attackersOnly);
        std::vector<int> ids;
        for (const Unit *u : found) {
            ids.push_back(u->getId());
        }
        EXPECT_EQ(row.ids, ids) << row.pos.x << "," << row.pos.y;
    }
}

}  // namespace
