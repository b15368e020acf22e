// Work in place under the unit updater: a castle produces units beside it
// and researches upgrades, an archer morphs into a knight on the footprint it
// reserved, each counted in completed cycles of the order's skill.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "runtime_error_text.h"
#include "type_instances/upgrade_manager.h"
#include "types/unit_type.h"
#include "types/upgrade_type.h"
#include "updater_match.h"
#include "world/cell.h"
#include "world/map.h"

using namespace Zorvan::Game;

namespace {

// The match as the updater reaches it, keeping the console lines it shows.
class ConsoleGame : public Game {
public:
    void addConsoleLangLine(const char *languageKey) override { lines.push_back(languageKey); }
    std::vector<std::string> lines;
};

class UnitUpdaterProduceTest : public ZorvanTest::UpdaterMatch {
protected:
    void SetUp() override {
        UpdaterMatch::SetUp();
        console.setWorld(&match->world);
        updater()->init(&console);
    }

    // The archer pays for its morph, so that a refused one has to refund;
    // the castle has no courtyard, so that what it makes stands outside.
    void patchUnitType(const std::string &fileName, std::string &text) override {
        if (fileName == "castle.xml") {
            replaceAll(text, "<row value=\"101\" />", "<row value=\"111\" />");
        }
        if (fileName == "archer.xml") {
            replaceAll(text, "<ignore-resource-requirements value=\"true\" />",
                       "<ignore-resource-requirements value=\"false\" />");
        }
    }

    // Completed cycles of the unit, driven alone, until done holds.
    template <class Done>
    int cyclesUntil(Unit *u, Done done, int frameLimit = 20000) {
        int cycles = 0;
        for (int frame = 0; frame < frameLimit && !done(); ++frame) {
            cycles += updater()->updateUnit(u) ? 1 : 0;
        }
        return cycles;
    }

    static Unit *firstUnitOfType(const Faction *faction, const UnitType *type) {
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            if (faction->getUnit(i)->getType() == type) {
                return faction->getUnit(i);
            }
        }
        return nullptr;
    }

    static CommandClass frontClass(const Unit *u) {
        return u->hasAnyCommand() ? u->getCurrCommand()->getCommandType()->getClass() : ccCount;
    }

    // Every free land cell of the map taken by a worker of the faction.
    void fillFreeCells(Faction *faction, int firstId) {
        int id = firstId;
        for (int x = 0; x < match->map()->getW(); ++x) {
            for (int y = 0; y < match->map()->getH(); ++y) {
                if (match->map()->isFreeCells(Vec2i(x, y), 1, fLand)) {
                    match->place(id++, unitType(faction->getType(), "worker"), faction, Vec2i(x, y));
                }
            }
        }
    }

    // The upgrade archers need.
    void researchSharpArrows(Faction *faction) {
        faction->startUpgrade(north->getUpgradeType("sharp_arrows"));
        faction->finishUpgrade(north->getUpgradeType("sharp_arrows"));
    }

    ConsoleGame console;
};

TEST_F(UnitUpdaterProduceTest, ACastleProducesUnitsBesideItAndSendsThemToTheMeetingPoint) {
    Unit *castle = unit(1, northFaction, "castle", Vec2i(6, 6));
    castle->setMeetingPos(Vec2i(12, 3));
    unit(2, northFaction, "tower", Vec2i(13, 13));
    researchSharpArrows(northFaction);
    const UnitType *workerType = unitType(north, "worker");
    const UnitType *archerType = unitType(north, "archer");
    const int energy = amount(northFaction, "energy");
    order(castle, "produce_worker", Vec2i(0, 0));
    order(castle, "produce_archer", Vec2i(0, 0), true);
    ASSERT_EQ(500 - 50 - 80, amount(northFaction, "gold"));
    ASSERT_EQ(energy - 5, amount(northFaction, "energy"));

    // A worker's evaluation pass changes nothing of the order or the skill.
    updater()->updateProduce(castle, 1);
    EXPECT_EQ(scStop, castle->getCurrSkill()->getClass());
    EXPECT_EQ(0, castle->getProgress2());

    const int cycles = cyclesUntil(castle, [&] { return firstUnitOfType(northFaction, workerType) != nullptr; });
    // One stop cycle takes up the produce skill; a production time of N then
    // completes on the produce skill's cycle N + 1.
    EXPECT_EQ(1 + workerType->getProductionTime() + 1, cycles);
    const Unit *worker = firstUnitOfType(northFaction, workerType);
    ASSERT_NE(nullptr, worker);
    EXPECT_EQ(500 - 50 - 80, amount(northFaction, "gold")) << "paid once, when ordered";
    EXPECT_EQ(0, match->world.getStats()->getUnitsProduced(northFaction->getIndex()))
        << "workers do not count their production";
    EXPECT_EQ(std::vector<int>{worker->getId()}, script.createdUnitIds);

    // Beside the castle: the squares around its centre (7, 7) grow until one
    // holds a free cell, the first of them in x then y order.
    EXPECT_EQ(Vec2i(5, 5), worker->getPos());
    EXPECT_EQ(worker, match->map()->getCell(Vec2i(5, 5))->getUnit(fLand));
    EXPECT_EQ(scStop, worker->getCurrSkill()->getClass());
    ASSERT_EQ(ccMove, frontClass(worker));
    EXPECT_EQ(Vec2i(12, 3), worker->getCurrCommand()->getPos());
    EXPECT_EQ(scStop, castle->getCurrSkill()->getClass()) << "back to stop between two productions";
    ASSERT_EQ(ccProduce, frontClass(castle));

    // The queued archer next, in the next free cell; archers count.
    cyclesUntil(castle, [&] { return firstUnitOfType(northFaction, archerType) != nullptr; });
    const Unit *archer = firstUnitOfType(northFaction, archerType);
    ASSERT_NE(nullptr, archer);
    EXPECT_EQ(Vec2i(5, 6), archer->getPos());
    EXPECT_EQ(1, match->world.getStats()->getUnitsProduced(northFaction->getIndex()));
    EXPECT_EQ((std::vector<int>{worker->getId(), archer->getId()}), script.createdUnitIds);
    EXPECT_EQ(energy - 5, amount(northFaction, "energy")) << "the archer's housing is taken once";
    EXPECT_EQ(scStop, castle->getCurrSkill()->getClass());
    ASSERT_TRUE(castle->hasAnyCommand());
    EXPECT_NE(ccProduce, frontClass(castle));
    // A step given an order of another class says so instead of misreading it.
    EXPECT_EQ("pct == NULL", ZorvanTest::errorOf([&] { updater()->updateProduce(castle, -1); }));
}

TEST_F(UnitUpdaterProduceTest, ASurroundedProducerLosesTheUnitButNotItsCostsAndGoesOnWithItsQueue) {
    Unit *castle = unit(1, northFaction, "castle", Vec2i(0, 0));
    // The tower the archers need, in a corner of its own.
    unit(2, northFaction, "tower", Vec2i(14, 14));
    researchSharpArrows(northFaction);
    fillFreeCells(westFaction, 100);
    const int gold = amount(northFaction, "gold");
    const int wood = amount(northFaction, "wood");
    const int energy = amount(northFaction, "energy");
    order(castle, "produce_archer", Vec2i(0, 0));
    order(castle, "produce_worker", Vec2i(0, 0), true);
    ASSERT_EQ(gold - 80 - 50, amount(northFaction, "gold"));
    ASSERT_EQ(energy - 5, amount(northFaction, "energy"));
    const int units = northFaction->getUnitCount();

    cyclesUntil(castle, [&] { return frontClass(castle) == ccProduce && castle->getCommandSize() == 1; });
    EXPECT_EQ(units, northFaction->getUnitCount()) << "no archer: no cell within reach is free";
    EXPECT_TRUE(script.createdUnitIds.empty());
    EXPECT_EQ(0, match->world.getStats()->getUnitsProduced(northFaction->getIndex()));
    // The archer's cost and its housing are back; the worker's stays paid.
    EXPECT_EQ(gold - 50, amount(northFaction, "gold"));
    EXPECT_EQ(wood, amount(northFaction, "wood"));
    EXPECT_EQ(energy, amount(northFaction, "energy"));
    ASSERT_EQ(1, castle->getCommandSize());
    EXPECT_EQ("produce_worker", castle->getCurrCommand()->getCommandType()->getName(false));
}

TEST_F(UnitUpdaterProduceTest, AnUpgradeTakesEffectOnItsLastCycleOnly) {
    Unit *castle = unit(1, northFaction, "castle", Vec2i(2, 2));
    Unit *archer = unit(2, northFaction, "archer", Vec2i(10, 10));
    const UpgradeType *sharpArrows = north->getUpgradeType("sharp_arrows");
    const int maxHp = archer->getType()->getTotalMaxHp(archer->getTotalUpgrade());
    order(castle, "research_sharp_arrows", Vec2i(0, 0));
    const UpgradeManager *upgrades = northFaction->getUpgradeManager();
    ASSERT_TRUE(upgrades->isUpgrading(sharpArrows));

    // Up to the cycle before the last the faction is still researching.
    const int lastCycle = 1 + sharpArrows->getProductionTime() + 1;
    EXPECT_EQ(lastCycle - 1, cyclesUntil(castle, [&] { return castle->getProgress2() == sharpArrows->getProductionTime(); }));
    EXPECT_TRUE(upgrades->isUpgrading(sharpArrows));
    EXPECT_EQ(maxHp, archer->getType()->getTotalMaxHp(archer->getTotalUpgrade()));

    EXPECT_EQ(1, cyclesUntil(castle, [&] { return upgrades->isUpgraded(sharpArrows); }));
    // Sharp arrows: 20 % more hit points for archers.
    EXPECT_EQ(maxHp + maxHp * 20 / 100, archer->getType()->getTotalMaxHp(archer->getTotalUpgrade()));
    EXPECT_EQ(scStop, castle->getCurrSkill()->getClass());
    EXPECT_NE(ccUpgrade, frontClass(castle));
}

TEST_F(UnitUpdaterProduceTest, AnArcherMorphsIntoAKnightOnTheFootprintItReserved) {
    // The castle keeps the faction's gold.
    unit(2, northFaction, "castle", Vec2i(0, 0));
    Unit *archer = unit(1, northFaction, "archer", Vec2i(6, 6));
    archer->setMeetingPos(Vec2i(12, 3));
    const UnitType *knightType = unitType(north, "knight");
    const int gold = amount(northFaction, "gold");
    order(archer, "become_knight", Vec2i(6, 6));
    ASSERT_EQ(gold - 150, amount(northFaction, "gold"));

    cyclesUntil(archer, [&] { return archer->getCurrSkill()->getClass() == scMorph; });
    // The knight's footprint (three cells of its 2 x 2 square) is held while
    // the archer morphs.
    for (const Vec2i &cell : {Vec2i(6, 6), Vec2i(7, 6), Vec2i(6, 7)}) {
        EXPECT_EQ(archer, match->map()->getCell(cell)->getUnit(fLand)) << cellPosText(cell);
    }
    EXPECT_EQ(Vec2i(12, 3), archer->getMeetingPos()) << "starting to morph moves nothing";

    const int cycles = cyclesUntil(archer, [&] { return archer->getType() == knightType; });
    EXPECT_EQ(knightType->getProductionTime() + 1, cycles);
    EXPECT_EQ("archer", archer->getPreMorphType()->getName(false));
    EXPECT_EQ(Vec2i(6, 6), archer->getPos());
    EXPECT_EQ(archer, match->map()->getCell(Vec2i(7, 6))->getUnit(fLand));
    EXPECT_EQ(scStop, archer->getCurrSkill()->getClass());
    EXPECT_EQ("stop_skill", archer->getCurrSkill()->getName());
    EXPECT_NE(ccMorph, frontClass(archer));
    // The morph's discount of 25 % comes back once it is done.
    EXPECT_EQ(gold - 150 + 150 * 25 / 100, amount(northFaction, "gold"));
    EXPECT_EQ(std::vector<int>{archer->getId()}, script.createdUnitIds);
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(UnitUpdaterProduceTest, AMorphIntoAFootprintThatIsNotFreeIsRefusedAndRefunded) {
    for (const bool local : {true, false}) {
        SCOPED_TRACE(local ? "the local player's archer" : "another player's archer");
        bindMatch(8);
        console.setWorld(&match->world);
        updater()->init(&console);
        console.lines.clear();
        Faction *faction = local ? northFaction : westFaction;
        unit(3, faction, "castle", Vec2i(0, 0));
        Unit *archer = unit(1, faction, "archer", Vec2i(6, 6));
        // A peasant where the knight's footprint would reach.
        unit(2, southFaction, "peasant", Vec2i(7, 6));
        const int gold = amount(faction, "gold");
        order(archer, "become_knight", Vec2i(6, 6));
        ASSERT_EQ(gold - 150, amount(faction, "gold"));

        cyclesUntil(archer, [&] { return frontClass(archer) != ccMorph; });
        EXPECT_EQ("archer", archer->getType()->getName(false));
        EXPECT_EQ(gold, amount(faction, "gold")) << "refunded";
        EXPECT_NE(scMorph, archer->getCurrSkill()->getClass());
        EXPECT_EQ(nullptr, match->map()->getCell(Vec2i(6, 7))->getUnit(fLand)) << "nothing reserved";
        EXPECT_EQ(archer, match->map()->getCell(Vec2i(6, 6))->getUnit(fLand));
        EXPECT_EQ(local ? std::vector<std::string>{"InvalidPosition"} : std::vector<std::string>{}, console.lines);
    }
}

TEST_F(UnitUpdaterProduceTest, AMorphWhoseFootprintWasTakenMeanwhileIsRefusedAtItsEndAndRefunded) {
    unit(3, northFaction, "castle", Vec2i(0, 0));
    Unit *archer = unit(1, northFaction, "archer", Vec2i(6, 6));
    Unit *peasant = unit(2, southFaction, "peasant", Vec2i(12, 12));
    const int gold = amount(northFaction, "gold");
    order(archer, "become_knight", Vec2i(6, 6));
    cyclesUntil(archer, [&] { return archer->getCurrSkill()->getClass() == scMorph; });
    // Something (a scenario, say) puts the peasant on a reserved cell.
    match->map()->releaseUnitCells(peasant, peasant->getPos(), false);
    match->map()->setCellUnit(Vec2i(7, 6), fLand, peasant);

    cyclesUntil(archer, [&] { return frontClass(archer) != ccMorph; });
    EXPECT_EQ("archer", archer->getType()->getName(false));
    EXPECT_EQ(gold, amount(northFaction, "gold")) << "refunded";
    EXPECT_EQ(scStop, archer->getCurrSkill()->getClass());
    EXPECT_EQ(archer, match->map()->getCell(Vec2i(6, 6))->getUnit(fLand)) << "back in its own cells";
    EXPECT_EQ(nullptr, match->map()->getCell(Vec2i(6, 7))->getUnit(fLand)) << "the reservation is gone";
    EXPECT_EQ(peasant, match->map()->getCell(Vec2i(7, 6))->getUnit(fLand));
    EXPECT_EQ(std::vector<std::string>{"InvalidPosition"}, console.lines);
    EXPECT_TRUE(script.createdUnitIds.empty());
}

}  // namespace
