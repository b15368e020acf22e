// What a computer player asks of the world and the orders it gives: the
// commander's road to the next key frame, group ids in faction order, the
// searches near home and the failures of a bad order.

#include <gtest/gtest.h>

#include <string>

#include "computer_player_fixture.h"
#include "game/commander.h"
#include "runtime_error_text.h"
#include "type_instances/command.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "world/world.h"

using namespace Zorvan::Game;
using ZorvanTest::errorOf;

namespace {

class AiInterfaceTest : public ZorvanTest::ComputerPlayerMatch {
protected:
    void SetUp() override {
        ComputerPlayerMatch::SetUp();
        worker = born(1, unitType(north, "worker"), northFaction, Vec2i(3, 3));
        peasant = born(100001, unitType(south, "peasant"), southFaction, Vec2i(10, 10));
    }

    Commander *commander() { return match->game.getCommander(); }

    // The unit's current command, null for none.
    static const Command *current(const Unit *unit) {
        return unit->getCommandSize() > 0 ? unit->getCurrCommand() : nullptr;
    }

    Unit *worker = nullptr;
    Unit *peasant = nullptr;
};

TEST_F(AiInterfaceTest, OrdersWaitForTheKeyFrameAndTheirGroupsTakeWorldIdsInFactionOrder) {
    AiInterface *northPlayer = computerPlayer(0);
    AiInterface *southPlayer = computerPlayer(1);
    ASSERT_TRUE(northPlayer->ordersGoOverNetwork());
    const CommandType *peasantMove = command(peasant->getType(), "move");
    const CommandType *workerMove = command(worker->getType(), "move");

    // The south orders first, as a faster thread would.
    const int southGroup = southPlayer->getNextCommandGroupId();
    EXPECT_EQ(crSuccess, southPlayer->giveCommand(0, peasantMove, Vec2i(12, 12), southGroup).code);
    const int northGroup = northPlayer->getNextCommandGroupId();
    EXPECT_EQ(crSuccess, northPlayer->giveCommand(worker, workerMove, Vec2i(5, 5), northGroup).code);
    EXPECT_EQ(2, commander()->getPendingCommandCount());
    EXPECT_EQ(nullptr, current(worker)) << "an order waits for the key frame";

    commander()->updateNetwork();
    EXPECT_EQ(0, commander()->getPendingCommandCount());
    ASSERT_NE(nullptr, current(worker));
    ASSERT_NE(nullptr, current(peasant));
    EXPECT_EQ(workerMove, current(worker)->getCommandType());
    EXPECT_EQ(Vec2i(5, 5), current(worker)->getPos());
    EXPECT_EQ(1, current(worker)->getUnitCommandGroupId()) << "faction 0 draws first";
    EXPECT_EQ(2, current(peasant)->getUnitCommandGroupId());
    EXPECT_EQ(2u, match->world.getLastCommandGroupId());

    // The orders of one group share one id; an order without a group has none.
    const int group = northPlayer->getNextCommandGroupId();
    northPlayer->giveCommand(0, workerMove, Vec2i(6, 6), group);
    southPlayer->giveCommand(0, peasantMove, Vec2i(9, 9));
    commander()->updateNetwork();
    EXPECT_EQ(3, current(worker)->getUnitCommandGroupId());
    EXPECT_EQ(-1, current(peasant)->getUnitCommandGroupId());
}

TEST_F(AiInterfaceTest, AnOrderWhoseUnitIsGoneByItsKeyFrameIsDropped) {
    AiInterface *southPlayer = computerPlayer(1);
    EXPECT_EQ(crSuccess, southPlayer->giveCommand(0, command(peasant->getType(), "move"), Vec2i(12, 12)).code);
    peasant->decHp(100000);
    peasant->kill();
    peasant->undertake();
    delete peasant;
    peasant = nullptr;
    EXPECT_EQ("", errorOf([&] { commander()->updateNetwork(); }));
    EXPECT_EQ(0, commander()->getPendingCommandCount());
}

TEST_F(AiInterfaceTest, BadOrdersFailAsTheirFaultSays) {
    AiInterface *northPlayer = computerPlayer(0);
    born(2, unitType(north, "knight"), northFaction, Vec2i(5, 3));
    // A knight has three commands: none with the id of the worker's repair.
    const CommandType *repair = command(worker->getType(), "repair");
    const std::string wrongType = errorOf([&] { northPlayer->giveCommand(1, repair, Vec2i(4, 4)); });
    EXPECT_NE(std::string::npos, wrongType.find("Can not find AI command type for:\nunit = 2\n[knight]")) << wrongType;
    EXPECT_NE(std::string::npos, wrongType.find("actual local factionIndex = 0.\nGame out of synch.")) << wrongType;
    // An index at the unit count.
    EXPECT_NE(std::string::npos,
              errorOf([&] { northPlayer->giveCommand(2, ccMove, Vec2i(4, 4)); })
                  .find("unitIndex = 2, world->getFaction(factionIndex)->getUnitCount() = 2"));
    EXPECT_NE(std::string::npos,
              errorOf([&] { northPlayer->giveCommand(worker, nullptr, Vec2i(4, 4)); }).find("commandType == NULL"));
    // A class the unit type has no command of: a failure with a text.
    const CommandResult noProduce = northPlayer->giveCommand(0, ccProduce, Vec2i(4, 4));
    EXPECT_EQ(crFailUndefined, noProduce.code);
    EXPECT_NE(std::string::npos, noProduce.text.find("has no command of class 7")) << noProduce.text;
    EXPECT_EQ(0, commander()->getPendingCommandCount());
    // The class form of a class it has takes the commander's road.
    EXPECT_EQ(crSuccess, northPlayer->giveCommand(0, ccMove, Vec2i(4, 4)).code);
    EXPECT_EQ(1, commander()->getPendingCommandCount());
}

TEST_F(AiInterfaceTest, TheEnemyNearHomeIsTheFirstSeenInRangeAndSixMakeAnAlert) {
    AiInterface *northPlayer = computerPlayer(0);  // home (2, 2)
    Map *map = match->map();
    const auto see = [&](const Vec2i &pos) { map->getSurfaceCell(Map::toSurfCoords(pos))->setVisible(0, true); };
    Vec2i pos;
    Field field = fAir;
    // The peasant at (10, 10) is unseen: no enemy.
    EXPECT_EQ(nullptr, northPlayer->findEnemyNearHome(&pos, &field, 20));
    see(peasant->getPos());
    // Seen at a distance of exactly sqrt(128) from home: not below a radius
    // of 11, below 12.
    EXPECT_EQ(nullptr, northPlayer->findEnemyNearHome(&pos, &field, 11));
    EXPECT_EQ(peasant->getPos(), pos) << "the out values hold the enemy out of range";
    EXPECT_EQ(fLand, field);
    EXPECT_EQ(peasant, northPlayer->findEnemyNearHome(&pos, &field, 12));
    EXPECT_TRUE(northPlayer->getEnemyAlertPositions().empty());

    // Five more peasants around it make six: the place becomes an alert
    // position, once.
    for (int i = 0; i < 5; ++i) {
        const Vec2i at(6 + i, 13);
        born(100002 + i, unitType(south, "peasant"), southFaction, at);
        see(at);
    }
    EXPECT_EQ(peasant, northPlayer->findEnemyNearHome(&pos, &field, 12));
    EXPECT_EQ(peasant, northPlayer->findEnemyNearHome(&pos, &field, 12));
    ASSERT_EQ(1u, northPlayer->getEnemyAlertPositions().size());
    EXPECT_EQ(Vec2i(10, 10), northPlayer->getEnemyAlertPositions()[0]);
    northPlayer->removeEnemyAlertPosition(Vec2i(1, 1));
    EXPECT_EQ(1u, northPlayer->getEnemyAlertPositions().size());
    northPlayer->removeEnemyAlertPosition(Vec2i(10, 10));
    EXPECT_TRUE(northPlayer->getEnemyAlertPositions().empty());
}

}  // namespace
