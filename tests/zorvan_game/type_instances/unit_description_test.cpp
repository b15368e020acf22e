// The selected unit as the panel shows it, the queued orders, the full name,
// the selection filters, the production percentage, the build preview and
// the picking and synchronisation texts, for units of the test tree with the
// shipped English texts.

#include <gtest/gtest.h>

#include <string>

#include "fixture_match.h"
#include "runtime_error_text.h"
#include "type_instances/command.h"
#include "types/resource_type.h"

using namespace Zorvan::Game;

namespace {

// Checks the texts and small queries that a unit offers to the interface, by placing units of the
// fixture's tech tree on a map and comparing whole strings or single lines. Most tests follow one
// path: a unit is born, orders are queued or hit points, load and kills changed, and the
// description is read again after each change. The queue persists between calls within a test, so
// the counts expected later include orders given earlier. Other tests change flags of the running
// match, which decide what is logged and whether names are translated.
class UnitDescriptionTest : public ZorvanTest::FixtureMatch {
protected:
    // Appends count orders behind those already queued; the target cycles through y = 9, 8, 7, 6,
    // so neighbouring orders of one call differ. A failed ASSERT here leaves only this helper, and
    // the calling test goes on.
    void queue(Unit *unit, const char *commandName, int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(crSuccess,
                      unit->giveCommand(new Command(command(unit->getType(), commandName), Vec2i(9, 9 - i % 4)), true)
                          .code);
        }
    }
};

TEST_F(UnitDescriptionTest, TheArchersPanelNamesItsPointsArmourSightAndNextLevel) {
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(2, 2));
    // 250 hp regenerating 2, 40 ep regenerating 2, armour 1 of the light
    // kind, sight 8, the veteran level at 3 kills; gold, wood and energy are
    // no consumables, and it stores nothing.
    const std::string stats = "\n\nHp: 200/250 (Regeneration: 2)\nEp: 10/40 (Regeneration: 2)\nArmor: 1 (light)"
                              "\nSight: 8\nKills: 0 (veteran: 3)";
    EXPECT_EQ(stats, archer->getDesc(false));

    archer->setLoad(resource("gold"), 0);
    EXPECT_EQ(stats, archer->getDesc(false)) << "no load line for an empty load";
    archer->setLoad(resource("gold"), 7);
    EXPECT_EQ(stats + "\nLoad: 7  gold", archer->getDesc(false));
    // Clearing the load removes its line again, so the order lines below follow directly on the
    // base text.
    archer->setLoad(nullptr, 0);

    queue(archer, "move", 1);
    EXPECT_EQ(stats + "\nmove", archer->getDesc(false)) << "one order: its name, no orders line";
    // Two more orders join the first, and the orders line counts all three, including the one
    // already named above it.
    queue(archer, "move", 2);
    EXPECT_EQ(stats + "\nmove\nOrders on queue: 3", archer->getDesc(false));
}

TEST_F(UnitDescriptionTest, ACastleShowsItsCountAndStoresAWorkerWhatItConsumes) {
    Unit *castle = born(1, unitType(north, "castle"), northFaction, Vec2i(4, 4));
    // A value below the maximum of 2000 tells current and maximum hit points apart in the text.
    castle->setHp(1500);
    // The stores in the type's order, which follows the tech tree's resources.
    EXPECT_EQ("\nMax unit count: 1/2\nHp: 1500/2000\nArmor: 10 (stone)\nSight: 12"
              "\nStore: 20 food\nStore: 1000 gold\nStore: 800 wood",
              castle->getDesc(false));
    queue(castle, "produce_worker", 3);
    const std::string desc = castle->getDesc(false);
    EXPECT_EQ(std::string::npos, desc.find("Store")) << "queued orders take the place of the stores";
    EXPECT_NE(std::string::npos, desc.find("\nproduce_worker\nOrders on queue: 3")) << desc;

    Unit *worker = born(2, unitType(north, "worker"), northFaction, Vec2i(10, 2));
    const std::string workerDesc = worker->getDesc(false);
    // Only the consumption line is looked for, so the worker's other values may change without
    // breaking this test.
    EXPECT_NE(std::string::npos, workerDesc.find("\nConsume: 1 food")) << workerDesc;
}

TEST_F(UnitDescriptionTest, TheQueuedOrdersListStopsAtTheDisplayCount) {
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(2, 2));
    EXPECT_EQ("\n", archer->getQueuedCommandsDesc(false));
    queue(archer, "move", 1);
    EXPECT_EQ("\n", archer->getQueuedCommandsDesc(false)) << "a single order is no queue";
    // With the first order this makes 20 in the queue, but the list ends at #15.
    queue(archer, "move", 19);
    std::string expected = "\n\nOrders on queue: ";
    for (int n = 1; n <= 15; ++n) {
        expected += "\n#" + std::to_string(n) + " move";
    }
    EXPECT_EQ(expected, archer->getQueuedCommandsDesc(false));
}

TEST_F(UnitDescriptionTest, TheFullNameCarriesTheLevel) {
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(2, 2));
    EXPECT_EQ("archer", archer->getFullName(false));
    // The veteran level is reached at the third kill. The panel then names the next level, elite
    // at 8, while the pick name stays plain "archer" without the level.
    for (int i = 0; i < 3; ++i) {
        archer->incKills(1);
    }
    EXPECT_EQ("veteran archer", archer->getFullName(false));
    EXPECT_NE(std::string::npos, archer->getDesc(false).find("\nKills: 3 (elite: 8)"));
    EXPECT_EQ("1 - archer : x [2] y [2]", archer->getPickName());
}

TEST_F(UnitDescriptionTest, SelectionFiltersPickIdleHarvestersBuildingsProducersDamagedAndStores) {
    Unit *worker = born(1, unitType(north, "worker"), northFaction, Vec2i(2, 2));
    Unit *castle = born(2, unitType(north, "castle"), northFaction, Vec2i(6, 6));
    Unit *archer = born(3, unitType(north, "archer"), northFaction, Vec2i(12, 2));
    EXPECT_FALSE(worker->isInteresting(Unit::iutIdleHarvester)) << "an empty queue is not idle";
    // A harvester counts as idle only when a stop order is at the front of its queue, so the
    // filter turns true with this order.
    queue(worker, "stop", 1);
    EXPECT_TRUE(worker->isInteresting(Unit::iutIdleHarvester));
    EXPECT_FALSE(archer->isInteresting(Unit::iutIdleHarvester));

    EXPECT_TRUE(castle->isInteresting(Unit::iutBuiltBuilding));
    EXPECT_FALSE(archer->isInteresting(Unit::iutBuiltBuilding));
    EXPECT_TRUE(castle->isInteresting(Unit::iutProducer));
    EXPECT_FALSE(worker->isInteresting(Unit::iutProducer));
    EXPECT_TRUE(castle->isInteresting(Unit::iutStore));
    EXPECT_FALSE(archer->isInteresting(Unit::iutStore));

    // 250 is the archer's maximum, so the pair of checks sits on the boundary: a single missing
    // hit point counts as damaged.
    archer->setHp(250);
    EXPECT_FALSE(archer->isInteresting(Unit::iutDamaged));
    archer->setHp(249);
    EXPECT_TRUE(archer->isInteresting(Unit::iutDamaged));
    // No filter has the value 9; the query answers false for it instead of failing.
    EXPECT_FALSE(archer->isInteresting(static_cast<Unit::InterestingUnitType>(9)));
}

TEST_F(UnitDescriptionTest, ProductionPercentAndTheBuildPreviewFollowTheFrontOrder) {
    Unit *castle = born(1, unitType(north, "castle"), northFaction, Vec2i(4, 4));
    // -1 means that nothing is being produced, which keeps it apart from 0, a production that has
    // just begun.
    EXPECT_EQ(-1, castle->getProductionPercent());
    queue(castle, "produce_worker", 1);
    // The worker takes 30 production steps.
    const struct {
        // The percentage is rounded down and capped: 1 of 30 steps is 3.33, shown as 3, and 45 of
        // 30 would be 150 but stays at 100. The steps must be listed in rising order, since the
        // loop below only ever advances the progress.
        int steps, percent;
    } cases[] = {{0, 0}, {1, 3}, {15, 50}, {30, 100}, {45, 100}};
    for (const auto &c : cases) {
        while (castle->getProgress2() < c.steps) castle->incProgress2();
        EXPECT_EQ(c.percent, castle->getProductionPercent()) << c.steps;
    }

    Unit *worker = born(2, unitType(north, "worker"), northFaction, Vec2i(12, 2));
    // Without a build order the preview has a null unit, which is how a caller tells that there is
    // nothing to show.
    EXPECT_EQ(nullptr, worker->getBuildCommandPendingInfo().unit);
    const UnitType *tower = unitType(north, "tower");
    ASSERT_EQ(crSuccess, worker->giveCommand(new Command(command(worker->getType(), "build"), Vec2i(12, 12), tower, 2))
                             .code);
    // All four fields come from the order just given: the worker itself, the facing 2, the target
    // cell and the tower.
    const Unit::BuildCommandPendingInfo info = worker->getBuildCommandPendingInfo();
    EXPECT_EQ(worker, info.unit);
    EXPECT_EQ(2, info.buildFacing);
    EXPECT_EQ(Vec2i(12, 12), info.pos);
    EXPECT_EQ(tower, info.buildUnit);
}

TEST_F(UnitDescriptionTest, SynchronisationTextsJoinTheirEntries) {
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(2, 2));
    EXPECT_EQ("", archer->getNetworkCRCDecHpText());
    EXPECT_EQ("", archer->getParticleInfo());
    archer->logParticleInfo("ignored: no synchronisation check");
    // Logging starts only with this flag. The text logged before it must therefore be missing from
    // the result at the end.
    match->game.setFlagTypes1(Game::flagSynchCheck);
    archer->decHp(4);
    archer->decHp(1);
    archer->logParticleInfo("a");
    archer->logParticleInfo("b");
    // Each entry records the hit points before the loss, so the second begins at 200 - 4 = 196.
    // The separator follows every entry, the last included, hence the trailing space here and the
    // final bar below.
    EXPECT_EQ("this->hp = 200, decrementValue = 4 this->hp = 196, decrementValue = 1 ",
              archer->getNetworkCRCDecHpText());
    EXPECT_EQ("a|b|", archer->getParticleInfo());
}

TEST_F(UnitDescriptionTest, NamesAreTranslatedOutsideAMatchAndAsTheMatchAllows) {
    EXPECT_TRUE(Unit::showTranslatedTechTree());
    match->game.setAllowNativeLanguageTechtree(false);
    EXPECT_FALSE(Unit::showTranslatedTechTree());
    // The match still forbids translation at this point; without a current match its setting is
    // not consulted, and the answer is true again.
    Game::setInstance(nullptr);
    EXPECT_TRUE(Unit::showTranslatedTechTree());
    // The fixture's match is made current again, so that whatever runs after the test body finds
    // it in place.
    Game::setInstance(&match->game);
}

}  // namespace
