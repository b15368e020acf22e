// Factions: resources with their stores and caps, costs checked before they
// are charged, requirements, the upgrade list and the worker's end.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <climits>

#include "fixture_match.h"
#include "type_instances/faction_thread.h"
#include "type_instances/upgrade_manager.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;

namespace {

// Checks a live faction and the upgrade list against the fixture's tech tree. SetUp builds a fresh
// match for each test, so the amounts always start from the same values: 500 gold, 300 wood, 25
// food and 10 energy. The tests call the faction directly instead of running the game loop, and
// each step builds on the amounts left by the one before, so the order of statements within a test
// matters.
class FactionTest : public ZorvanTest::FixtureMatch {};

TEST_F(FactionTest, StartingResourcesStoresAndCaps) {
    EXPECT_EQ(500, amount(northFaction, "gold"));
    EXPECT_EQ(0, amount(northFaction, "stone")) << "not listed: 0";
    EXPECT_EQ(0, northFaction->getStore(resource("gold")));
    // Without a store every charge or gain is capped at once.
    northFaction->incResourceAmount(resource("gold"), 10);
    // The cap applies to the whole amount, not just the gain: 500 + 10 is cut to the store of 0,
    // so the starting gold is lost as well.
    EXPECT_EQ(0, amount(northFaction, "gold"));

    const UnitType *castle = unitType(north, "castle");
    // Only the unit type is passed, so the store grows without a castle standing on the map.
    northFaction->addStore(castle);
    EXPECT_EQ(1000, northFaction->getStore(resource("gold")));
    northFaction->incResourceAmount(resource("gold"), 950);
    EXPECT_EQ(950, amount(northFaction, "gold"));
    northFaction->incResourceAmount(resource("gold"), 70);
    EXPECT_EQ(1000, amount(northFaction, "gold")) << "capped";
    // Static resources are never capped: energy 10 stays above its store 0.
    northFaction->incResourceAmount(resource("energy"), 5);
    EXPECT_EQ(15, amount(northFaction, "energy"));
    // Huge amounts are summed in 64 bits and clamped, never wrapped.
    northFaction->incResourceAmount(resource("energy"), INT_MAX);
    EXPECT_EQ(INT_MAX, amount(northFaction, "energy"));
    // Two steps are needed to reach the lower bound: INT_MAX + INT_MIN is only -1, and the second
    // call then falls below INT_MIN and is clamped there.
    northFaction->incResourceAmount(resource("energy"), INT_MIN);
    northFaction->incResourceAmount(resource("energy"), INT_MIN);
    EXPECT_EQ(INT_MIN, amount(northFaction, "energy"));

    // Losing the store cuts the amount at once, here from 1000 to 0, without waiting for the next
    // gain or charge.
    northFaction->removeStore(castle);
    EXPECT_EQ(0, amount(northFaction, "gold")) << "limited to the remaining store";
}

TEST_F(FactionTest, CostsAreCheckedBeforeAnyIsCharged) {
    const UnitType *castle = unitType(north, "castle");
    // The store has to exist before the first charge. With a store of 0 the gold left over, 500 -
    // 400 = 100, would be cut to 0.
    northFaction->addStore(castle);
    northFaction->addStore(castle);
    // The castle costs 400 gold and 200 wood.
    EXPECT_EQ(1, northFaction->getAmountOfProducible(castle, nullptr));
    // 500 gold and 300 wood pay for one castle but not two, and leave 100 of each.
    EXPECT_TRUE(northFaction->applyCosts(castle, nullptr));
    EXPECT_EQ(100, amount(northFaction, "gold"));
    EXPECT_EQ(100, amount(northFaction, "wood"));
    // Not enough gold: refused, and the wood is not touched either.
    EXPECT_FALSE(northFaction->checkCosts(castle, nullptr));
    // applyCosts has to refuse by itself, even when the caller ignored checkCosts. A partial
    // charge would show up in the two amounts below.
    EXPECT_FALSE(northFaction->applyCosts(castle, nullptr));
    EXPECT_EQ(100, amount(northFaction, "gold"));
    EXPECT_EQ(100, amount(northFaction, "wood"));
    // This gives back the one successful charge, 100 + 400 gold and 100 + 200 wood. The refused
    // attempt left nothing to return.
    northFaction->deApplyCosts(castle, nullptr);
    EXPECT_EQ(500, amount(northFaction, "gold"));
    EXPECT_EQ(300, amount(northFaction, "wood"));

    // A worker's positive food upkeep must be held once but is not charged.
    const UnitType *worker = unitType(north, "worker");
    EXPECT_TRUE(northFaction->applyCosts(worker, nullptr));
    EXPECT_EQ(25, amount(northFaction, "food"));
    // The worker's gold is charged in the same call: 500 - 50.
    EXPECT_EQ(450, amount(northFaction, "gold"));
}

TEST_F(FactionTest, TheUpgradeListKeepsItsPositionsWhenOneIsCancelled) {
    UpgradeManager manager;
    const UpgradeType *sharp = north->getUpgradeType("sharp_arrows");
    const UpgradeType *walls = north->getUpgradeType("thick_walls");
    EXPECT_EQ("UpgradeCount: 0", manager.toString());
    manager.startUpgrade(sharp, 0);
    manager.startUpgrade(walls, 0);
    // The second record is finished while the first is still running, so cancelling the first must
    // move a record whose state differs from the removed one.
    manager.finishUpgrade(walls);
    EXPECT_TRUE(manager.isUpgrading(sharp));
    EXPECT_TRUE(manager.isUpgraded(walls));
    manager.cancelUpgrade(sharp);
    EXPECT_FALSE(manager.isUpgradingOrUpgraded(sharp));
    EXPECT_TRUE(manager.isUpgraded(walls)) << "the later record moved up and is still found";
    // Cancelling also removes a finished upgrade, not just a running one.
    manager.cancelUpgrade(walls);
    EXPECT_FALSE(manager.isUpgraded(walls));
    // An upgrade that is not in the list is an error for both calls, not a silent no-op.
    EXPECT_THROW(manager.cancelUpgrade(walls), Shared::Platform::talvor_runtime_error);
    EXPECT_THROW(manager.finishUpgrade(sharp), Shared::Platform::talvor_runtime_error);

    manager.startUpgrade(sharp, 0);
    manager.finishUpgrade(sharp);
    Shared::Xml::XmlNode root("Faction");
    manager.saveGame(&root);
    UpgradeManager loaded;
    loaded.loadGame(&root, northFaction);
    EXPECT_TRUE(loaded.isUpgraded(sharp));
    // The list holds a single record, so this changes the state of that one in the same tree that
    // was just loaded successfully. Only the state value can therefore cause the failure below.
    root.getChild("UpgradeManager")->getChild("Upgrade")->getAttribute("state")->setValue("7");
    UpgradeManager broken;
    EXPECT_THROW(broken.loadGame(&root, northFaction), std::exception);
}

TEST_F(FactionTest, RequirementsCountOperativeUnitsAndLimits) {
    const UnitType *tower = unitType(north, "tower");
    // reqsOk is overloaded, and the cast picks the check for requirable types over the one for
    // command types.
    EXPECT_FALSE(northFaction->reqsOk(static_cast<const RequirableType *>(tower))) << "needs a castle";
    Unit *castle = born(1, unitType(north, "castle"), northFaction, Vec2i(2, 2));
    EXPECT_TRUE(northFaction->reqsOk(static_cast<const RequirableType *>(tower)));
    // The castle stays in the faction and on the map; only its current skill changes, and that
    // alone stops it from counting.
    castle->setCurrSkill(scBeBuilt);
    EXPECT_FALSE(northFaction->reqsOk(static_cast<const RequirableType *>(tower))) << "a castle being built";
    castle->setCurrSkill(scStop);
    northFaction->setLockedUnit(tower, true);
    EXPECT_FALSE(northFaction->reqsOk(static_cast<const RequirableType *>(tower)));
    northFaction->setLockedUnit(tower, false);
    EXPECT_TRUE(northFaction->reqsOk(static_cast<const RequirableType *>(tower)));
    EXPECT_THROW(northFaction->reqsOk(static_cast<const CommandType *>(nullptr)), Shared::Platform::talvor_runtime_error);

    EXPECT_TRUE(northFaction->isAlly(northFaction));
    EXPECT_FALSE(northFaction->isAlly(southFaction));
    southFaction->setTeam(Faction::observerTeam);
    // The observer relation is one-sided: others see an observer as an ally, while the observer's
    // own faction does not see them as one.
    EXPECT_TRUE(northFaction->isAlly(southFaction));
    EXPECT_FALSE(southFaction->isAlly(northFaction));
}

// An order needs what its own command type requires and what the unit it
// makes requires, and that unit's type must not be locked.
TEST_F(FactionTest, AnOrdersRequirementsAreItsOwnAndThoseOfTheUnitItMakes) {
    const CommandType *produceArcher = command(unitType(north, "castle"), "produce_archer");
    ASSERT_NE(nullptr, produceArcher);
    const UnitType *archer = unitType(north, "archer");
    EXPECT_FALSE(northFaction->reqsOk(produceArcher)) << "needs a tower";
    Unit *tower = born(1, unitType(north, "tower"), northFaction, Vec2i(2, 2));
    // The order's own requirement is now met, so this refusal comes from the unit it makes.
    EXPECT_FALSE(northFaction->reqsOk(produceArcher)) << "the archer needs a castle and sharp arrows";
    born(2, unitType(north, "castle"), northFaction, Vec2i(8, 8));
    northFaction->startUpgrade(north->getUpgradeType("sharp_arrows"));
    northFaction->finishUpgrade(north->getUpgradeType("sharp_arrows"));
    EXPECT_TRUE(northFaction->reqsOk(produceArcher));
    // Castle and upgrade still satisfy the archer, which leaves the order's own need for a tower
    // as the only cause.
    tower->setCurrSkill(scBeBuilt);
    EXPECT_FALSE(northFaction->reqsOk(produceArcher)) << "a tower being built";
    tower->setCurrSkill(scStop);
    northFaction->setLockedUnit(archer, true);
    EXPECT_FALSE(northFaction->reqsOk(produceArcher)) << "the archer is locked";
    northFaction->setLockedUnit(archer, false);
    EXPECT_TRUE(northFaction->reqsOk(produceArcher));
}

TEST_F(FactionTest, EndingStopsTheWorkerBeforeTheUnitsGo) {
    // The last argument starts the worker thread; the fixture's two factions run without one.
    Faction *faction = match->addFaction(north, 0, tree.get(), true, true);
    born(7, unitType(north, "worker"), faction, Vec2i(9, 9));
    ASSERT_NE(nullptr, faction->getWorkerThread());
    faction->signalWorkerThread(3);
    // The wait is bounded at 400 x 5 ms, about two seconds, so a stuck worker fails the check
    // below instead of hanging the test.
    for (int wait = 0; wait < 400 && !faction->isWorkerThreadSignalCompleted(3); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(faction->isWorkerThreadSignalCompleted(3));
    // The worker must have stopped before units are deleted, or it could still be reading one as
    // it is freed.
    faction->end();
    EXPECT_EQ(nullptr, faction->getWorkerThread());
    EXPECT_EQ(nullptr, faction->findUnit(7));
    EXPECT_EQ(0, faction->getUnitCount());
}

TEST_F(FactionTest, UnitsStarveWhenTheirUpkeepRunsOut) {
    ZorvanTest::RecordingScript script;
    // The script reaches the world only through startMatch, so it is set first and the match is
    // rebuilt. That also replaces northFaction, so units must be born afterwards.
    scriptManager = &script;
    startMatch();
    born(1, unitType(north, "castle"), northFaction, Vec2i(2, 2));  // stores 20 food
    std::vector<Unit *> workers;
    for (int i = 0; i < 3; ++i) {
        workers.push_back(born(2 + i, unitType(north, "worker"), northFaction, Vec2i(8 + i, 8)));
    }
    northFaction->incResourceAmount(resource("food"), -20);
    ASSERT_EQ(5, amount(northFaction, "food"));
    // Three workers eat one food each.
    northFaction->applyCostsOnInterval(resource("food"));
    EXPECT_EQ(2, amount(northFaction, "food"));
    for (const Unit *worker : workers) {
        EXPECT_EQ(75, worker->getHp());
    }
    // Short by one: the food is 0 and every eater loses a third of 150 hp.
    northFaction->applyCostsOnInterval(resource("food"));
    EXPECT_EQ(0, amount(northFaction, "food"));
    // Every worker loses 150 / 3 = 50 hp, from 75 to 25, although the 2 food left would have fed
    // two of them.
    for (const Unit *worker : workers) {
        EXPECT_EQ(25, worker->getHp());
        EXPECT_TRUE(worker->isAlive());
    }
    // With the script's consume switch off nobody loses anything.
    script.consumeEnabled = false;
    northFaction->applyCostsOnInterval(resource("food"));
    EXPECT_EQ(25, workers[0]->getHp());
    script.consumeEnabled = true;
    // With no food left, another 50 hp is more than the remaining 25, so all three die in this one
    // call.
    northFaction->applyCostsOnInterval(resource("food"));
    for (const Unit *worker : workers) {
        EXPECT_FALSE(worker->isAlive());
        EXPECT_EQ(Unit::causeStarvation, worker->getCauseOfDeath());
        // Code 0 is how the recording script notes a death, so each worker must be reported
        // exactly once.
        EXPECT_EQ(1, script.count(worker->getId(), 0));
    }
    EXPECT_EQ(3, match->world.getStats()->getDeaths(0));
    // The script is a local of this test, so the fixture must not keep its address for a later
    // startMatch.
    scriptManager = nullptr;
}

}  // namespace
