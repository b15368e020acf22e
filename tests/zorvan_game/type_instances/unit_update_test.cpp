// Fixed-point skill progress frame by frame, upgrade values in the totals,
// and the same orders giving the same state on every run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_match.h"
#include "type_instances/command.h"
#include "type_instances/unit_path.h"
#include "types/skill_type.h"
#include "types/upgrade_command_type.h"
#include "world/map.h"

using namespace Zorvan::Game;

namespace {

TEST(UnitProgressTest, OneStepOfProgressFollowsSpeedAndBothFactors) {
    struct Case {
        int64_t speed, diagonalFactor, heightFactor, increase;
    } const cases[] = {
        {0, 100000, 100000, 0},        // no minimum step at speed 0
        {1, 100000, 100000, 25},       // 1 x 10^10 / (4 x 10^8)
        {100, 100000, 100000, 2500},   // a cycle in 40 steps: one second
        {100, 71000, 100000, 1775},    // a diagonal move step
        {100, 100000, 100001, 2500},   // a slight slope truncates away
        {120, 100000, 100000, 3000},
        {1, 1000, 100000, 1},          // below one step: the minimum of 1
        {325, 100000, 100000, 8125},   // the speed of an interrupted cycle
    };
    for (const Case &c : cases) {
        EXPECT_EQ(50 + c.increase,
                  Unit::getUpdatedProgress(50, 40, c.speed, c.diagonalFactor, c.heightFactor))
            << c.speed << " " << c.diagonalFactor << " " << c.heightFactor;
    }
}

class UnitUpdateTest : public ZorvanTest::FixtureMatch {};

TEST_F(UnitUpdateTest, AWorkersStopCycleCompletesOnItsThirtyFourthFrame) {
    // Stop skill: speed 120 (3000 a frame), anim-speed 30 (750 a frame).
    Unit *worker = born(1, unitType(north, "worker"), northFaction, Vec2i(4, 4));
    int64_t previousAnim = 0;
    for (int frame = 1; frame <= 140; ++frame) {
        const bool completed = worker->update();
        const int inCycle = (frame - 1) % 34 + 1;
        EXPECT_EQ(inCycle == 34, completed) << frame;
        EXPECT_EQ(inCycle == 34 ? 0 : 3000 * inCycle, worker->getProgress()) << frame;
        const int64_t anim = frame < 134 ? 750 * frame : 750 * (frame - 134);
        EXPECT_EQ(anim, worker->getAnimProgress()) << frame;
        EXPECT_EQ(previousAnim, worker->getLastAnimProgress()) << frame;
        previousAnim = anim;
    }
}

TEST_F(UnitUpdateTest, UpgradeValuesRaiseSkillSpeedAndTheDieSkillCountsDown) {
    const UnitType *archerType = unitType(north, "archer");
    Unit *archer = born(1, archerType, northFaction, Vec2i(4, 4));
    EXPECT_EQ(200, archer->getHp()) << "start value";
    const SkillType *move = archerType->getFirstSkillTypeOfClass(scMove);
    EXPECT_EQ(110, move->getTotalSpeed(archer->getTotalUpgrade()));

    const UpgradeType *sharpArrows = north->getUpgradeType("sharp_arrows");
    northFaction->startUpgrade(sharpArrows);
    northFaction->finishUpgrade(sharpArrows);
    EXPECT_EQ(125, move->getTotalSpeed(archer->getTotalUpgrade())) << "+15 move speed";
    EXPECT_EQ(250, archer->getHp()) << "+20% of 250 max hp";
    // A unit made now takes the finished upgrade into its total at once.
    Unit *later = born(2, archerType, northFaction, Vec2i(8, 8));
    EXPECT_EQ(125, move->getTotalSpeed(later->getTotalUpgrade()));

    archer->setCurrSkill(move);
    archer->setTargetPos(Vec2i(4, 10));
    archer->update();
    EXPECT_EQ(125 * 100000LL * 100000 / 400000000, archer->getProgress());

    // The die skill never completes; the corpse is released after 1000
    // updates counted from the one that completed its cycle.
    archer->setCurrSkill(scDie);
    // The path finder's digests read what they read of the unit standing in
    // its cell (its dead count among it) from the map.
    const unsigned char *states = archer->getMap()->getColumnOccupantStates(4, 4);
    const int field = archer->getCurrField();
    EXPECT_EQ(Map::occupantPresent | Map::occupantNotDead | Map::occupantMoves, states[field]);
    int frame = 0;
    while (archer->getDeadCount() == 0) {
        EXPECT_FALSE(archer->update());
        ++frame;
        ASSERT_LT(frame, 200);
    }
    EXPECT_EQ(Map::occupantPresent | Map::occupantMoves, states[field]) << "its dead count is no longer 0";
    EXPECT_EQ(100000, archer->getProgress());
    for (int i = 1; i < Unit::deadLimit; ++i) {
        EXPECT_FALSE(archer->getToBeUndertaken()) << i;
        EXPECT_FALSE(archer->update());
    }
    EXPECT_TRUE(archer->getToBeUndertaken());
    EXPECT_EQ(Unit::deadLimit, archer->getDeadCount());
}

TEST_F(UnitUpdateTest, AnUpgradeAddsOnlyTheMaximumHpItBrings) {
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(4, 4));
    const UpgradeType *sharpArrows = north->getUpgradeType("sharp_arrows");
    archer->applyUpgrade(sharpArrows);
    EXPECT_EQ(250, archer->getHp());
    // The total now carries +100; the second application brings +50 more,
    // not the whole bonus again.
    archer->applyUpgrade(sharpArrows);
    EXPECT_EQ(100, archer->getTotalUpgrade()->getMaxHp());
    EXPECT_EQ(300, archer->getHp());
    // An upgrade that does not affect the type changes nothing.
    Unit *worker = born(2, unitType(north, "worker"), northFaction, Vec2i(8, 8));
    const int workerHp = worker->getHp();
    worker->applyUpgrade(sharpArrows);
    EXPECT_EQ(workerHp, worker->getHp());
    EXPECT_EQ(0, worker->getTotalUpgrade()->getMaxHp());
}

TEST_F(UnitUpdateTest, TurningTakesTheShorterWayInTheFirstHalfOfTheCycle) {
    Unit *worker = born(1, unitType(north, "worker"), northFaction, Vec2i(4, 4));
    worker->setCurrSkill(scMove);
    worker->setTargetPos(Vec2i(5, 4));
    EXPECT_FLOAT_EQ(90.000008f, worker->getTargetRotation());
    worker->setTargetPos(Vec2i(4, 9));
    EXPECT_EQ(0.0f, worker->getTargetRotation());
}

// Runs a fixed set of orders over 120 frames and records the state of every
// unit and the factions' resources after each frame.
std::vector<std::string> runOrders(ZorvanTest::FixtureMatch &fixture, ZorvanTest::LiveMatch &match,
                                   Faction *north, Faction *south, const FactionType *northType,
                                   const FactionType *southType) {
    Unit *castle = match.place(1, northType->getUnitType("castle"), north, Vec2i(2, 2));
    castle->born(nullptr);
    Unit *worker = match.place(2, northType->getUnitType("worker"), north, Vec2i(8, 2));
    worker->born(nullptr);
    Unit *peasant = match.place(3, southType->getUnitType("peasant"), south, Vec2i(12, 12));
    peasant->born(nullptr);
    const UnitType *workerType = worker->getType();
    (void)fixture;
    std::vector<std::string> states;
    for (int frame = 0; frame < 120; ++frame) {
        match.world.setFrameCount(frame);
        if (frame == 3) {
            castle->giveCommand(new Command(ZorvanTest::FixtureMatch::command(castle->getType(), "produce_worker"),
                                            Vec2i(5, 5)));
        }
        if (frame == 10) {
            worker->giveCommand(new Command(ZorvanTest::FixtureMatch::command(workerType, "attack"), peasant));
            worker->setTarget(peasant);
            worker->setCurrSkill(scAttack);
        }
        if (frame == 50) {
            worker->giveCommand(new Command(ZorvanTest::FixtureMatch::command(workerType, "move"), Vec2i(9, 9)));
            worker->setCurrSkill(scMove);
        }
        if (frame == 70) {
            castle->cancelCommand();
        }
        std::string state;
        for (Faction *faction : {north, south}) {
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                Unit *unit = faction->getUnit(i);
                if (unit->update() && unit->getCurrSkill()->getClass() == scMove) {
                    const Vec2i next(unit->getPos().x + 1, unit->getPos().y + 1);
                    match.map()->releaseUnitCells(unit, unit->getPos(), false);
                    match.map()->occupyUnitCells(unit, next, false, false);
                }
                state += unit->toString() + "\n";
            }
            for (int r = 0; r < faction->getResourceCount(); ++r) {
                state += std::to_string(faction->getResource(r)->getAmount()) + " ";
            }
            state += "\n";
        }
        states.push_back(state);
    }
    return states;
}

TEST_F(UnitUpdateTest, TheSameOrdersGiveTheSameStateAtEveryFrame) {
    const std::vector<std::string> first = runOrders(*this, *match, northFaction, southFaction, north, south);
    startMatch();
    const std::vector<std::string> second = runOrders(*this, *match, northFaction, southFaction, north, south);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t frame = 0; frame < first.size(); ++frame) {
        ASSERT_EQ(first[frame], second[frame]) << "frame " << frame;
    }
    EXPECT_NE(first.front(), first.back()) << "the orders changed something";
}

}  // namespace
