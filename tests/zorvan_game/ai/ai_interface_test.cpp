// What a computer player asks of the world and the orders it gives: the
// commander's road to the next key frame, group ids in faction order, the
// searches near home and the failures of a bad order.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "computer_player_fixture.h"
#include "game/commander.h"
#include "runtime_error_text.h"
#include "type_instances/command.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/switch_team_vote.h"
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
    EXPECT_EQ(2, commander()->getWaitingComputerPlayerCommandCount());
    EXPECT_EQ(nullptr, current(worker)) << "an order waits for the key frame";

    commander()->updateNetwork(&match->game);
    EXPECT_EQ(0, commander()->getWaitingComputerPlayerCommandCount());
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
    commander()->updateNetwork(&match->game);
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
    EXPECT_EQ("", errorOf([&] { commander()->updateNetwork(&match->game); }));
    EXPECT_EQ(0, commander()->getWaitingComputerPlayerCommandCount());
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
    EXPECT_EQ(0, commander()->getWaitingComputerPlayerCommandCount());
    // The class form of a class it has takes the commander's road.
    EXPECT_EQ(crSuccess, northPlayer->giveCommand(0, ccMove, Vec2i(4, 4)).code);
    EXPECT_EQ(1, commander()->getWaitingComputerPlayerCommandCount());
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

namespace {

TEST_F(AiInterfaceTest, TheLogWritesLinesUpToItsLevelAndTheConsoleGetsThemWhenRedirected) {
    gameConfig().setString("UserData_Root", root.path(), true);
    gameConfig().setString("AiLog", "3", true);
    gameConfig().setString("AiRedir", "true", true);
    AiInterface *southPlayer = computerPlayer(1);
    const std::string path = southPlayer->getLogFilePath();
    EXPECT_EQ("ai1.log", path.substr(path.size() - 7));
    southPlayer->writeLog(2, "Being attacked at pos 4,5\n");
    southPlayer->writeLog(4, "too fine a line");
    players.clear();  // closes the file
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ("Talvor AI log file for Tech [] Faction [southmen] #1\n\n(1) Being attacked at pos 4,5\n\n", text.str());
    const Console *console = match->game.getConsole();
    ASSERT_EQ(1, console->getLineCount());
    EXPECT_EQ("(1) Being attacked at pos 4,5\n", console->getLineItem(0).text);
    EXPECT_EQ(-1, console->getLineItem(0).playerIndex);

    // Level 0: no file at all, and nothing for the console either.
    std::remove(path.c_str());
    gameConfig().setString("AiLog", "0", true);
    computerPlayer(1)->writeLog(2, "a line of level 2");
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_EQ(1, console->getLineCount());
}

}  // namespace

namespace {

class AiResourceSearchTest : public AiInterfaceTest {
protected:
    // A patch on the surface cell: its four cells hold the resource.
    void putResource(const Vec2i &surfacePos, const char *resourceName, bool explored) {
        const Vec2i cellPos = Map::toUnitCoords(surfacePos);
        std::unique_ptr<Object> object(new Object(nullptr, Shared::Graphics::Vec3f(cellPos.x, 0, cellPos.y), cellPos));
        object->setResource(resource(resourceName), cellPos);
        object->getResource()->setAmount(100);
        SurfaceCell *cell = match->map()->getSurfaceCell(surfacePos);
        cell->setObject(std::move(object));
        cell->setExplored(0, explored);
    }
};

TEST_F(AiResourceSearchTest, TheNearestResourceIsNextToTheStartOrTheFirstNearestExploredOne) {
    AiInterface *northPlayer = computerPlayer(0);
    Vec2i found;
    // Next to the start (unexplored) is found; two cells away is not.
    putResource(Vec2i(1, 1), "gold", false);
    EXPECT_TRUE(northPlayer->findNearestResource(resource("gold"), Vec2i(4, 3), &found));
    EXPECT_EQ(Vec2i(3, 2), found);
    EXPECT_FALSE(northPlayer->findNearestResource(resource("gold"), Vec2i(5, 3), &found));
    EXPECT_EQ(Vec2i(-1, -1), found);
    // Two explored patches three cells from (8, 12), one above, one to the
    // left: the smaller x wins.
    putResource(Vec2i(4, 4), "wood", true);
    putResource(Vec2i(2, 6), "wood", true);
    EXPECT_TRUE(northPlayer->findNearestResource(resource("wood"), Vec2i(8, 12), &found, true));
    EXPECT_EQ(Vec2i(5, 12), found);
    // Three cells from (7, 7) both: (10, 7) on the start's own row of
    // patches and (7, 10) two rows of patches below, the nearest cell of its
    // patch; the smaller x wins all the same.
    putResource(Vec2i(5, 3), "gold", true);
    putResource(Vec2i(3, 5), "gold", true);
    EXPECT_TRUE(northPlayer->findNearestResource(resource("gold"), Vec2i(7, 7), &found));
    EXPECT_EQ(Vec2i(7, 10), found);
    // Nobody of the faction harvests energy: no search at all, even next to it.
    putResource(Vec2i(7, 7), "energy", true);
    EXPECT_FALSE(northPlayer->findNearestResource(resource("energy"), Vec2i(14, 14), &found, true));
    EXPECT_EQ(Vec2i(-1, -1), found);
}

// Whether any is known answers as the search for the nearest does.
TEST_F(AiResourceSearchTest, AKnownResourceIsOneTheNearestSearchWouldFind) {
    AiInterface *northPlayer = computerPlayer(0);
    const struct {
        const char *what;
        Vec2i surfacePos;
        bool explored;
        Vec2i from;
        bool known;
    } cases[] = {
        {"an unexplored patch far away", Vec2i(6, 6), false, Vec2i(2, 2), false},
        {"the same patch next to the search's start", Vec2i(6, 6), false, Vec2i(14, 12), true},
        {"an explored patch far away", Vec2i(1, 7), true, Vec2i(2, 2), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putResource(c.surfacePos, "gold", c.explored);
        Vec2i found;
        const bool nearest = northPlayer->findNearestResource(resource("gold"), c.from, &found);
        EXPECT_EQ(c.known, nearest);
        EXPECT_EQ(nearest, northPlayer->knowsResource(resource("gold"), c.from));
    }
    EXPECT_FALSE(northPlayer->knowsResource(resource("wood"), Vec2i(2, 2))) << "none on the map";
}

// The choice against a plain reading of the rule over every cell of the map:
// the least (distance, x, y) among the cells of explored surface cells that
// hold the resource, from starts all over the map and beside it.
TEST_F(AiResourceSearchTest, TheNearestExploredCellIsTheLeastOfDistanceThenColumnOrder) {
    AiInterface *northPlayer = computerPlayer(0);
    const Map *map = match->map();
    uint32_t seed = 12345u;
    const auto draw = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(bound));
    };
    for (int i = 0; i < map->getSurfaceW() * map->getSurfaceH() / 4; ++i) {
        putResource(Vec2i(draw(map->getSurfaceW()), draw(map->getSurfaceH())), "gold", draw(3) != 0);
    }
    const auto reference = [&](const Vec2i &from, Vec2i *best) {
        bool found = false;
        float bestDistance = 0.0f;
        for (int x = 0; x < map->getW(); ++x) {
            for (int y = 0; y < map->getH(); ++y) {
                const SurfaceCell *cell = map->getSurfaceCell(Map::toSurfCoords(Vec2i(x, y)));
                const Object *object = cell->getObject();
                if (!cell->isExplored(0) || object == nullptr || object->getResource() == nullptr ||
                    object->getResource()->getType() != resource("gold")) {
                    continue;
                }
                const float distance = Map::cellDistance(from, Vec2i(x, y));
                if (!found || distance < bestDistance) {
                    found = true;
                    bestDistance = distance;
                    *best = Vec2i(x, y);
                }
            }
        }
        return found;
    };
    int compared = 0;
    for (int x = -3; x < map->getW() + 3; x += 2) {
        for (int y = -2; y < map->getH() + 3; y += 3) {
            const Vec2i from(x, y);
            Vec2i near;
            bool besideStart = false;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const Vec2i pos(x + dx, y + dy);
                    const Object *object =
                        map->isInside(pos) ? map->getSurfaceCell(Map::toSurfCoords(pos))->getObject() : nullptr;
                    besideStart = besideStart || (object != nullptr && object->getResource() != nullptr);
                }
            }
            if (besideStart) {
                continue;  // answered by the cells around the start, whatever is explored
            }
            SCOPED_TRACE(testing::Message() << "from " << x << "," << y);
            Vec2i expected(-1, -1);
            const bool known = reference(from, &expected);
            Vec2i found;
            EXPECT_EQ(known, northPlayer->findNearestResource(resource("gold"), from, &found));
            EXPECT_EQ(expected, found);
            EXPECT_EQ(known, northPlayer->knowsResource(resource("gold"), from));
            ++compared;
        }
    }
    EXPECT_GT(compared, 20);
}

}  // namespace

namespace {

uint32_t fixedClock() { return 4711; }

TEST_F(AiResourceSearchTest, EachComputerPlayerDrawsItsScanMirrorsFromItsOwnGenerator) {
    // Deposits on both sides of (8, 8) in x: the scan's x mirror picks one.
    putResource(Vec2i(2, 4), "gold", true);
    putResource(Vec2i(5, 4), "gold", true);
    const auto searches = [&](bool otherSearchesBetween) {
        players.clear();
        AiInterface *north = computerPlayer(0);
        AiInterface *south = computerPlayer(1);
        std::string sides;
        for (int i = 0; i < 16; ++i) {
            Vec2i found;
            EXPECT_TRUE(north->findResourceNear(Vec2i(8, 8), resource("gold"), &found, 4));
            sides += found.x < 8 ? 'L' : 'R';
            if (otherSearchesBetween) {
                south->findResourceNear(Vec2i(8, 8), resource("gold"), &found, 4);
            }
        }
        return sides;
    };
    const std::string alone = searches(false);
    EXPECT_EQ(alone, searches(true)) << "another computer player's draws changed this one's";
    EXPECT_NE(std::string::npos, alone.find('L'));
    EXPECT_NE(std::string::npos, alone.find('R'));
}

TEST_F(AiInterfaceTest, AFixedSeedClockRepeatsTheVoteRoll) {
    gameConfig().setString("AiLog", "3", true);
    gameConfig().setString("AiRedir", "true", true);
    gameConfig().setString("UserData_Root", root.path(), true);
    match->game.getGameSettings()->setAiAcceptSwitchTeamPercentChance(50);
    AiPlatformRandom::setSeedClock(fixedClock);
    std::vector<std::string> lines;
    for (int run = 0; run < 2; ++run) {
        players.clear();
        match->game.getConsole()->clearLines();
        AiInterface *player = computerPlayer(0);
        SwitchTeamVote vote;
        vote.factionIndex = 1;
        northFaction->setSwitchTeamVote(vote);
        player->signalWorkerFrame(0);
        const Console *console = match->game.getConsole();
        ASSERT_EQ(1, console->getLineCount());
        lines.push_back(console->getLineItem(0).text);
    }
    AiPlatformRandom::setSeedClock(nullptr);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(0u, lines[0].find("(0) AI for faction# 0 voted ")) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find("CountCurrent [1] PercentChance [50]")) << lines[0];
}

}  // namespace
