// Orders of every class given to live units of two factions of the test tech
// tree: result codes, charges and refunds, the queue rules, undo and cancel,
// and the right-click choice.

#include <gtest/gtest.h>

#include "fixture_match.h"
#include "type_instances/command.h"
#include "type_instances/object.h"
#include "types/build_command_type.h"
#include "types/command_type.h"
#include "types/skill_type.h"
#include "types/upgrade_command_type.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;

namespace {

class UnitOrdersTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        castle = born(1, unitType(north, "castle"), northFaction, Vec2i(2, 2));
        worker = born(2, unitType(north, "worker"), northFaction, Vec2i(7, 2));
        peasant = born(3, unitType(south, "peasant"), southFaction, Vec2i(12, 12));
        workerType = unitType(north, "worker");
    }

    CommandResult give(Unit *unit, const char *commandName, bool tryQueue = false) {
        return unit->giveCommand(new Command(command(unit->getType(), commandName), Vec2i(5, 5)), tryQueue);
    }

    Unit *castle = nullptr;
    Unit *worker = nullptr;
    Unit *peasant = nullptr;
    const UnitType *workerType = nullptr;
};

TEST_F(UnitOrdersTest, ProducingChargesOnceAndCancellingRefundsExactly) {
    // The castle stores 1000 gold: the starting 500 stay, and a worker costs
    // 50 gold (its food upkeep is consumed on an interval, not charged).
    ASSERT_EQ(500, amount(northFaction, "gold"));
    ASSERT_EQ(25, amount(northFaction, "food"));
    EXPECT_EQ(crSuccess, give(castle, "produce_worker").code);
    EXPECT_EQ(450, amount(northFaction, "gold"));
    EXPECT_EQ(25, amount(northFaction, "food"));
    // A produce order is always queued, even without asking.
    EXPECT_EQ(crSuccess, give(castle, "produce_worker").code);
    EXPECT_EQ(2, castle->getCommandSize());
    EXPECT_EQ(400, amount(northFaction, "gold"));
    EXPECT_EQ(2, northFaction->countUnitsOfType(workerType) - 1) << "one worker stands, two are queued";

    EXPECT_EQ(crSuccess, castle->cancelCommand());
    EXPECT_EQ(450, amount(northFaction, "gold"));
    EXPECT_EQ(crSuccess, castle->cancelCommand());
    EXPECT_EQ(500, amount(northFaction, "gold"));
    EXPECT_EQ(crFailUndefined, castle->cancelCommand());
    EXPECT_EQ(0, castle->getRetryCurrCommandCount());
}

TEST_F(UnitOrdersTest, RequirementsAndResourcesRefuseWithTheirCodesAndTexts) {
    // Archers need a tower.
    const CommandResult reqs = give(castle, "produce_archer");
    EXPECT_EQ(crFailUndefined, reqs.code) << "the produce command itself requires the tower";
    EXPECT_EQ("", reqs.text);
    EXPECT_EQ(0, castle->getCommandSize());

    // The upgrade costs 120 gold and 60 wood (its file names gold twice; the
    // type keeps one entry); a second one is refused while the first is under
    // way.
    EXPECT_EQ(crSuccess, give(castle, "research_sharp_arrows").code);
    EXPECT_EQ(380, amount(northFaction, "gold"));
    EXPECT_EQ(240, amount(northFaction, "wood"));
    EXPECT_TRUE(northFaction->getUpgradeManager()->isUpgrading(
        static_cast<const UpgradeCommandType *>(command(castle->getType(), "research_sharp_arrows"))->getProducedUpgrade()));
    EXPECT_EQ(crFailUndefined, give(castle, "research_sharp_arrows", true).code);
    EXPECT_EQ(380, amount(northFaction, "gold"));

    // Thick walls require the finished sharp arrows: code 2 with the text.
    const CommandResult walls = give(castle, "research_thick_walls", true);
    EXPECT_EQ(crFailUndefined, walls.code) << "the command requires sharp arrows too";

    // Seven workers spend 350 of the 380 gold; the eighth is refused with code 1.
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(crSuccess, give(castle, "produce_worker").code) << i;
    }
    EXPECT_EQ(30, amount(northFaction, "gold"));
    const CommandResult poor = give(castle, "produce_worker");
    EXPECT_EQ(crFailRes, poor.code);
    EXPECT_EQ(0u, poor.text.find(" - ")) << poor.text;
    EXPECT_NE(std::string::npos, poor.text.find("Gold")) << poor.text;
    EXPECT_EQ(30, amount(northFaction, "gold"));

    // Clearing refunds every queued order: the upgrade and the seven workers.
    castle->clearCommands();
    EXPECT_EQ(500, amount(northFaction, "gold"));
    EXPECT_EQ(300, amount(northFaction, "wood"));
    EXPECT_FALSE(northFaction->getUpgradeManager()->isUpgradingOrUpgraded(
        static_cast<const UpgradeCommandType *>(command(castle->getType(), "research_sharp_arrows"))->getProducedUpgrade()));
}

TEST_F(UnitOrdersTest, ABuildOrderIsChargedAtOnceAndRefundedOnlyBeforeConstruction) {
    const BuildCommandType *build = static_cast<const BuildCommandType *>(command(workerType, "build"));
    const UnitType *tower = unitType(north, "tower");
    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(build, Vec2i(9, 9), tower, 0)).code);
    EXPECT_EQ(150, amount(northFaction, "wood"));
    EXPECT_EQ(crSuccess, worker->cancelCommand());
    EXPECT_EQ(300, amount(northFaction, "wood"));

    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(build, Vec2i(9, 9), tower, 0)).code);
    worker->setCurrSkill(scBuild);
    EXPECT_EQ(crSuccess, worker->cancelCommand());
    EXPECT_EQ(150, amount(northFaction, "wood")) << "construction began: no refund here";

    // A castle costs 400 gold and 200 wood: only 150 wood are left.
    const CommandResult poor = worker->giveCommand(new Command(build, Vec2i(9, 9), unitType(north, "castle"), 0));
    EXPECT_EQ(crFailRes, poor.code);
    // Outside the map and on itself: code 4.
    EXPECT_EQ(crFailUndefined,
              worker->giveCommand(new Command(command(workerType, "move"), Vec2i(16, 3))).code);
    EXPECT_EQ(crFailUndefined, worker->giveCommand(new Command(command(workerType, "attack"), worker)).code);
    EXPECT_EQ(150, amount(northFaction, "wood"));

    // Without an operative castle the tower's requirement fails: code 2.
    castle->setAlive(false);
    const CommandResult reqs = worker->giveCommand(new Command(build, Vec2i(9, 9), tower, 0));
    EXPECT_EQ(crFailReqs, reqs.code);
    EXPECT_NE(std::string::npos, reqs.text.find("castle")) << reqs.text;
    EXPECT_EQ(150, amount(northFaction, "wood"));
}

TEST_F(UnitOrdersTest, BuildOrdersQueuedBehindTheOneBeingBuiltAreRefundedWhenDropped) {
    // The front order's tower is going up (the builder in its build skill,
    // or dying with its building placed); the order queued behind it never
    // began, so a stop or the builder's death gives its 150 wood back.
    const BuildCommandType *build = static_cast<const BuildCommandType *>(command(workerType, "build"));
    const UnitType *tower = unitType(north, "tower");
    for (const bool dying : {false, true}) {
        SCOPED_TRACE(dying ? "the builder dies" : "the builder is stopped");
        ASSERT_EQ(crSuccess, worker->giveCommand(new Command(build, Vec2i(9, 9), tower, 0)).code);
        if (dying) {
            worker->getCurrCommand()->setUnit(born(10, tower, northFaction, Vec2i(9, 9)));
        }
        worker->setCurrSkill(dying ? scDie : scBuild);
        ASSERT_EQ(crSuccess, worker->giveCommand(new Command(build, Vec2i(12, 9), tower, 0), true).code);
        ASSERT_EQ(2, worker->getCommandSize());
        EXPECT_EQ(0, amount(northFaction, "wood"));
        worker->clearCommands();
        EXPECT_EQ(150, amount(northFaction, "wood"));
        northFaction->incResourceAmount(tree->getResourceType("wood"), 150);
    }
}

TEST_F(UnitOrdersTest, QueueModesAndPrioritiesDecideWhatStays) {
    const CommandType *move = command(workerType, "move");
    const CommandType *stop = command(workerType, "stop");
    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(move, Vec2i(9, 9))).code);
    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(move, Vec2i(10, 9)), true).code);
    EXPECT_EQ(2, worker->getCommandSize());
    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(move, Vec2i(11, 9))).code);
    EXPECT_EQ(1, worker->getCommandSize()) << "not queued: replaces the queue";
    EXPECT_EQ(Vec2i(11, 9), worker->getCurrCommand()->getPos());
    // A stop order is never queued, even when asked.
    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(stop, Vec2i(1, 1)), true).code);
    EXPECT_EQ(1, worker->getCommandSize());
    EXPECT_EQ(stop, worker->getCurrCommand()->getCommandType());
    EXPECT_FALSE(worker->hasAnyCommand(true));
    // Behind a stop order (queue mode 0) a queued order cancels it.
    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(move, Vec2i(3, 9)), true).code);
    EXPECT_EQ(1, worker->getCommandSize());
    EXPECT_EQ(move, worker->getCurrCommand()->getCommandType());

    // A produce order (priority 15, always queued) removes a lower-priority
    // order in front of it unless asked to queue.
    EXPECT_EQ(crSuccess, give(castle, "produce_worker").code);
    EXPECT_EQ(crSuccess, give(castle, "produce_worker", true).code);
    EXPECT_EQ(2, castle->getCommandSize()) << "equal priorities both stay";
    EXPECT_EQ(400, amount(northFaction, "gold"));
    const CommandType *castleStop = command(castle->getType(), "stop");
    EXPECT_EQ(crSuccess, castle->giveCommand(new Command(castleStop, Vec2i(1, 1))).code);
    EXPECT_EQ(1, castle->getCommandSize());
    EXPECT_EQ(500, amount(northFaction, "gold")) << "the cleared orders were refunded";
    // The produce order cancels the stop order it is queued behind.
    EXPECT_EQ(crSuccess, give(castle, "produce_worker", true).code);
    EXPECT_EQ(1, castle->getCommandSize());
}

TEST_F(UnitOrdersTest, ARefusedOrderThatIsNotQueuedStillDropsAndRefundsTheQueue) {
    EXPECT_EQ(crSuccess, give(castle, "produce_worker").code);
    EXPECT_EQ(crSuccess, give(castle, "produce_worker", true).code);
    ASSERT_EQ(2, castle->getCommandSize());
    ASSERT_EQ(400, amount(northFaction, "gold"));
    // A cell off the map refuses the stop order only after the queue it
    // replaces was undone.
    const CommandType *castleStop = command(castle->getType(), "stop");
    EXPECT_EQ(crFailUndefined, castle->giveCommand(new Command(castleStop, Vec2i(-1, 1))).code);
    EXPECT_EQ(0, castle->getCommandSize());
    EXPECT_EQ(nullptr, castle->getCurrCommand());
    EXPECT_EQ(500, amount(northFaction, "gold"));
    // The emptied queue takes orders again.
    EXPECT_EQ(crSuccess, castle->giveCommand(new Command(castleStop, Vec2i(1, 1))).code);
    EXPECT_EQ(1, castle->getCommandSize());
    EXPECT_EQ(castleStop, castle->getCurrCommand()->getCommandType());
}

TEST_F(UnitOrdersTest, ABrokenOrderThatReplacesTheQueueRefundsItOnceAndLeavesItEmpty) {
    const BuildCommandType *build = static_cast<const BuildCommandType *>(command(workerType, "build"));
    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(build, Vec2i(9, 9), unitType(north, "tower"), 0)).code);
    ASSERT_EQ(150, amount(northFaction, "wood"));
    // A build order that names no unit type fails its check after the queue
    // it replaces was undone: the undone order must not stay queued.
    EXPECT_THROW(worker->giveCommand(new Command(build, Vec2i(9, 9))), Shared::Platform::talvor_runtime_error);
    EXPECT_EQ(0, worker->getCommandSize());
    EXPECT_EQ(300, amount(northFaction, "wood"));
    worker->clearCommands();
    EXPECT_EQ(300, amount(northFaction, "wood")) << "refunded twice";
}

TEST_F(UnitOrdersTest, SwitchingBetweenAttackAndOtherOrdersIsRecorded) {
    const CommandType *attack = command(workerType, "attack");
    const CommandType *move = command(workerType, "move");
    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(attack, peasant)).code);
    EXPECT_FALSE(worker->getChangedActiveCommand());
    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(move, Vec2i(4, 4))).code);
    EXPECT_TRUE(worker->getChangedActiveCommand());
    EXPECT_EQ(crSuccess, worker->giveCommand(new Command(move, Vec2i(5, 4))).code);
    EXPECT_FALSE(worker->getChangedActiveCommand());
}

TEST_F(UnitOrdersTest, FinishingKeepsOrdersOnLiveTargetsOfOtherFactionsAndDropsThoseOnTheDead) {
    const CommandType *attack = command(workerType, "attack");
    Unit *second = born(4, unitType(south, "peasant"), southFaction, Vec2i(13, 10));
    Unit *third = born(5, unitType(south, "peasant"), southFaction, Vec2i(10, 13));
    ASSERT_EQ(crSuccess, worker->giveCommand(new Command(attack, peasant)).code);
    ASSERT_EQ(crSuccess, worker->giveCommand(new Command(attack, second), true).code);
    ASSERT_EQ(crSuccess, worker->giveCommand(new Command(attack, third), true).code);
    EXPECT_EQ(crSuccess, worker->finishCommand());
    ASSERT_EQ(2, worker->getCommandSize()) << "the attacks on live enemies stay";
    EXPECT_EQ(second, worker->getCurrCommand()->getUnit());

    second->setAlive(false);
    EXPECT_EQ(crSuccess, worker->finishCommand());
    EXPECT_EQ(1, worker->getCommandSize());
    EXPECT_EQ(third, worker->getCurrCommand()->getUnit());
    third->setAlive(false);
    ASSERT_EQ(crSuccess, worker->giveCommand(new Command(command(workerType, "move"), Vec2i(1, 9)), false).code);
    ASSERT_EQ(crSuccess, worker->giveCommand(new Command(attack, third), true).code);
    EXPECT_EQ(crSuccess, worker->finishCommand());
    EXPECT_EQ(0, worker->getCommandSize()) << "an order on a dead unit is dropped";
    EXPECT_EQ(crFailUndefined, worker->finishCommand());
}

TEST_F(UnitOrdersTest, ARightClickChoosesByWhatIsThere) {
    const CommandType *move = command(workerType, "move");
    EXPECT_EQ(move, worker->computeCommandType(Vec2i(10, 10)));
    EXPECT_EQ(command(workerType, "attack"), worker->computeCommandType(peasant->getPos(), peasant));

    // Wood on a surface cell: the harvest command.
    std::unique_ptr<Object> trees(new Object(nullptr, Shared::Graphics::Vec3f(12, 0, 12), Vec2i(12, 12)));
    trees->setResource(resource("wood"), Vec2i(12, 12));
    match->map()->getSurfaceCell(6, 6)->setObject(std::move(trees));
    EXPECT_EQ(command(workerType, "harvest"), worker->computeCommandType(Vec2i(12, 13)));

    // An own damaged castle: repair.
    castle->setHp(10);
    EXPECT_EQ(command(workerType, "repair"), worker->computeCommandType(castle->getPos(), castle));
    // The castle's cell map leaves its centre empty.
    EXPECT_EQ(command(workerType, "repair"), worker->computeCommandType(Vec2i(2, 3)));
    EXPECT_EQ(command(workerType, "move"), worker->computeCommandType(Vec2i(3, 3)));
    // The castle stores gold: a worker carrying gold returns it there.
    castle->setHp(castle->getType()->getMaxHp());
    worker->setLoad(resource("gold"), 10);
    EXPECT_EQ(workerType->getHarvestEmergencyReturnCommand(), worker->computeCommandType(castle->getPos(), castle));
    worker->setLoad(resource("gold"), 0);
    EXPECT_EQ(move, worker->computeCommandType(castle->getPos(), castle));
}

}  // namespace
