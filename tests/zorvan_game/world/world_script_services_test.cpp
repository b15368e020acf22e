/*
 * Drives the world's script-facing calls on a small ready-made match and checks both their effect
 * and the error text a script author would see. The fixture supplies the match, a helper that
 * places a unit under a chosen id, and the north and south factions; the tests then go through the
 * world by id or faction index, as a script would. Errors are caught and compared as text, so the
 * wording of the messages is part of what is fixed here. Morph orders take a longer path than the
 * others: they wait in the commander until its network update hands them to the unit. Two derived
 * fixtures change the set-up, one by editing a unit's XML as it is loaded, the other by naming a
 * scenario file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "updater_match.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"

namespace ZorvanTest {
namespace {

using Zorvan::Game::Unit;
using Zorvan::Game::Vec2i;
using Zorvan::Game::World;

// The world's script services on the updater match: the local northmen
// (faction 0), the southmen (1) and the western northmen (2).
class WorldScriptServicesTest : public UpdaterMatch {
protected:
    // Read through match on each call, so no test holds a world reference across bindMatch.
    World &world() { return match->world; }

    // Turns a thrown talvor_runtime_error into its text and a normal return into "". A check such
    // as text.find(prefix) == 0 therefore also fails when nothing was thrown, since the search in
    // "" gives npos. An exception of another type is not caught and fails the test.
    static std::string failure(const std::function<void()> &call) {
        try {
            call();
        } catch (const Shared::Platform::talvor_runtime_error &error) {
            return error.what();
        }
        return "";
    }
};

// Every service that takes a faction index refuses one at the faction count
// as it refuses a negative one, before it indexes anything.
TEST_F(WorldScriptServicesTest, FactionIndexAtOrBeyondTheCountIsRefused) {
    // Each message ends just before the number, so the index can be appended to it. The lambdas
    // drop the results; what counts is whether the call throws.
    const struct {
        const char *message;
        std::function<void(World &, int)> call;
    } services[] = {
        {"Invalid faction index in createUnitAtPosition: ",
         [](World &w, int i) { w.createUnit("knight", i, Vec2i(4, 4), true); }},
        {"Invalid faction index in giveResource: ", [](World &w, int i) { w.giveResource("gold", i, 5); }},
        {"Invalid faction index in getResourceAmount: ", [](World &w, int i) { w.getResourceAmount("gold", i); }},
        {"Invalid faction index in getUnitCount: ", [](World &w, int i) { w.getUnitCount(i); }},
        {"Invalid faction index in getUnitCountOfType: ", [](World &w, int i) { w.getUnitCountOfType(i, "knight"); }},
        {"Invalid faction index in getUnitsForFaction: ", [](World &w, int i) { w.getUnitsForFaction(i, "", -1); }},
        {"Invalid faction index in getStartLocation: ", [](World &w, int i) { w.getStartLocation(i); }},
    };
    // The count is itself the first index past the end: with three factions the loop tries 3, 8
    // and -1.
    const int count = world().getFactionCount();
    for (const auto &service : services) {
        for (int index : {count, count + 5, -1}) {
            const std::string text = failure([&] { service.call(world(), index); });
            EXPECT_EQ(0u, text.find(service.message + std::to_string(index))) << text;
        }
    }
    // The refused createUnit calls must not have left a knight behind.
    EXPECT_EQ(0, northFaction->getUnitCount());
}

TEST_F(WorldScriptServicesTest, ResourceAmountOfAResourceTheFactionKeepsNoRecordOfIsZero) {
    const int gold = amount(southFaction, "gold");
    EXPECT_EQ(gold, world().getResourceAmount("gold", 1));
    // The gift is sized to end at a known debt: with 100 gold it is -150, which leaves -50
    // whatever the faction started with.
    world().giveResource("gold", 1, -gold - 50);  // not limited from below
    EXPECT_EQ(-50, world().getResourceAmount("gold", 1));
    // A faction set up without resources keeps no records.
    const int bare = world().getFactionCount();
    // The index was read before this call, so it is the one the new faction receives.
    ASSERT_NE(nullptr, world().addFaction());
    // Without this the zero below could just as well come from a record that holds 0.
    ASSERT_EQ(nullptr, world().getFaction(bare)->getResource(tree->getResourceType("gold")));
    EXPECT_EQ(0, world().getResourceAmount("gold", bare));
    // A resource name the tech tree does not know is an error, unlike a known resource without a
    // record.
    EXPECT_EQ(0u, failure([&] { world().getResourceAmount("silver", 1); }).find("Resource Type not found: silver"));
}

// Taken cells: the unit keeps its cells, its target and its facing, and the
// caller learns why.
TEST_F(WorldScriptServicesTest, SetUnitPositionOntoTakenCellsLeavesTheUnitWhereItWas) {
    // The knight covers 2 x 2 cells. At (8, 8) it would need (8..9, 8..9), and the peasant stands
    // on the last of these, so a check of the corner cell alone would miss it.
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    unit(2, southFaction, "peasant", Vec2i(9, 9));
    const Vec2i target = knight->getTargetPos();
    const float rotation = knight->getTargetRotation();
    const std::string text = failure([&] { world().setUnitPosition(1, Vec2i(8, 8)); });
    EXPECT_NE(std::string::npos, text.find("the cells there are taken")) << text;
    EXPECT_EQ(Vec2i(2, 2), knight->getPos());
    EXPECT_EQ(target, knight->getTargetPos());
    EXPECT_EQ(rotation, knight->getTargetRotation());
    // The two map checks belong together: the cells are not free, and the knight is what occupies
    // them.
    EXPECT_FALSE(match->map()->isFreeCells(Vec2i(2, 2), 2, 0));
    EXPECT_TRUE(match->map()->isFreeCellsOrHasUnit(Vec2i(2, 2), 2, 0, knight));
    // Its own cells do not count as taken: one step aside is fine.
    world().setUnitPosition(1, Vec2i(3, 2));
    EXPECT_EQ(Vec2i(3, 2), knight->getPos());
    // The step from (2, 2) to (3, 2) keeps the column x = 3 and gives up x = 2, so the old corner
    // cell has to be empty again.
    EXPECT_EQ(nullptr, match->map()->getCell(Vec2i(2, 2))->getUnit(0));
    EXPECT_EQ(0u, failure([&] { world().setUnitPosition(77, Vec2i(3, 2)); })
                      .find("Can not find unit to set position unitId = 77"));
}

TEST_F(WorldScriptServicesTest, MoveToUnitWithoutAMoveCommandIsRefusedNotPassedOnAsNull) {
    Unit *tower = unit(1, northFaction, "tower", Vec2i(2, 2));
    unit(2, northFaction, "knight", Vec2i(8, 8));
    // Remembered so that the check after the refused order does not depend on how many commands a
    // new tower holds.
    const int queued = tower->getCommandSize();
    const std::string text = failure([&] { world().moveToUnit(1, 2); });
    EXPECT_EQ(0u, text.find("Invalid ct in followUnit: 1")) << text;
    EXPECT_EQ(queued, tower->getCommandSize());
    // An unknown unit to follow is no error; an unknown follower is.
    EXPECT_EQ("", failure([&] { world().moveToUnit(1, 99); }));
    EXPECT_EQ("Invalid unitId index in followUnit: 99", failure([&] { world().moveToUnit(99, 2); }));
}

TEST_F(WorldScriptServicesTest, UnknownUnitsGiveTheQuietAnswers) {
    // No unit 55 is ever made. The alive, field and morph calls answer with false, -1 and no
    // error, whereas position and faction index throw and name the id, so callers of those two
    // must expect an exception.
    EXPECT_FALSE(world().getIsUnitAlive(55));
    EXPECT_EQ(-1, world().getUnitCurrentField(55));
    EXPECT_EQ("", failure([&] { world().morphToUnit(55, "become_knight", true); }));
    EXPECT_EQ("Can not find unit to get position unitId = 55", failure([&] { world().getUnitPosition(55); }));
    EXPECT_EQ("Can not find Faction unit to get position unitId = 55",
              failure([&] { world().getUnitFactionIndex(55); }));
}

// The spaced search keeps two free cells around the footprint; a map with
// no such room refuses the unit and keeps none of it.
TEST_F(WorldScriptServicesTest, CreateUnitSpacedAndCrowded) {
    world().createUnit("knight", 0, Vec2i(6, 6), true);
    ASSERT_EQ(1, northFaction->getUnitCount());
    // The search begins one cell up and left of the wished position, so (6, 6) yields (5, 5) on an
    // empty map.
    EXPECT_EQ(Vec2i(5, 5), northFaction->getUnit(0)->getPos());
    // The script is told of the new unit exactly once, under the id the faction knows it by.
    EXPECT_EQ(std::vector<int>{northFaction->getUnit(0)->getId()}, script.createdUnitIds);

    // The same position is asked for twice, first without and then with spacing. The first knight
    // covers (5..6, 5..6), so the unspaced one may take (7, 4) right beside it, while the spaced
    // one has to go further out.
    world().createUnit("knight", 0, Vec2i(8, 5), false);
    world().createUnit("knight", 0, Vec2i(8, 5), true);
    ASSERT_EQ(3, northFaction->getUnitCount());
    EXPECT_EQ(Vec2i(7, 4), northFaction->getUnit(1)->getPos());  // touching the first
    // Only the spaced knight itself within two cells of its footprint.
    const Unit *spaced = northFaction->getUnit(2);
    // The square starts two cells before the knight and is 2 + 2 + 2 = 6 cells wide: margin,
    // footprint, margin.
    EXPECT_TRUE(match->map()->isFreeCellsOrHasUnit(spaced->getPos() - Vec2i(2, 2), 6, 0, spaced))
        << spaced->getPos().getString();

    // A spaced knight needs those 6 cells on each axis. The count of 0 checked below is for the
    // newly bound match, as the former one had reached 3.
    bindMatch(2);  // 4 x 4 cells: no room for a margin of two
    EXPECT_EQ("Unit cant be placed", failure([&] { world().createUnit("knight", 0, Vec2i(1, 1), true); }));
    EXPECT_EQ(0, northFaction->getUnitCount());
    EXPECT_EQ(0u, failure([&] { world().createUnit("dragon", 0, Vec2i(1, 1), true); }).find("Unit type not found: [dragon]"));
}

TEST_F(WorldScriptServicesTest, OrdersChooseTheCommandByClassAndName) {
    Unit *archer = unit(1, northFaction, "archer", Vec2i(2, 2));
    Unit *castle = unit(2, northFaction, "castle", Vec2i(8, 8));
    Unit *peasant = unit(3, southFaction, "peasant", Vec2i(12, 12));
    world().givePositionCommand(1, "move", Vec2i(6, 2));
    ASSERT_NE(nullptr, archer->getCurrCommand());
    EXPECT_EQ("move", archer->getCurrCommand()->getCommandType()->getName(false));
    // Command names are compared with their case, so "Move" does not find "move".
    EXPECT_EQ("Invalid position command: Move", failure([&] { world().givePositionCommand(1, "Move", Vec2i(6, 2)); }));
    world().giveAttackCommand(1, 3);
    // The attack order has taken the place of the move as the current command.
    EXPECT_EQ(peasant, archer->getCurrCommand()->getUnit());
    world().giveProductionCommand(2, "worker");
    world().giveProductionCommand(2, "worker");
    // An unknown product is dropped without an error: the queue holds the two workers and nothing
    // for the dragon.
    world().giveProductionCommand(2, "dragon");
    EXPECT_EQ(2, castle->getCommandSize());
    world().giveStopCommand(2);
    // Stopping replaces the two queued productions by a single stop command instead of being added
    // behind them.
    EXPECT_EQ(1, castle->getCommandSize());
    EXPECT_EQ("stop", castle->getCurrCommand()->getCommandType()->getName(false));
    EXPECT_EQ("Invalid ct in giveAttackCommand: 2 unitToAttackId = 3", failure([&] { world().giveAttackCommand(2, 3); }));
    world().giveAttackStoppedCommand(1, "hold_and_shoot", true);
    EXPECT_EQ("hold_and_shoot", archer->getCurrCommand()->getCommandType()->getName(false));
    world().morphToUnit(1, "become_knight", true);
    // A player's order: it reaches the unit at the key frame.
    EXPECT_EQ("hold_and_shoot", archer->getCurrCommand()->getCommandType()->getName(false));
    // This passes the waiting request on to the archer; until then its old command stays current.
    match->game.getCommander()->updateNetwork(&match->game);
    EXPECT_EQ("become_knight", archer->getCurrCommand()->getCommandType()->getName(false));
}

TEST_F(WorldScriptServicesTest, PauseAndAttackWarnings) {
    world().setAttackWarningsEnabled(false);
    EXPECT_FALSE(world().getAttackWarningsEnabled());
    world().togglePauseGame(true, false);
    EXPECT_TRUE(match->game.getPaused());
    // From here on the call must leave the pause alone: the request to resume is ignored and the
    // game stays paused from the earlier local call.
    match->game.setNetworkGame(true);
    world().togglePauseGame(false, false);
    EXPECT_TRUE(match->game.getPaused());
}

TEST_F(WorldScriptServicesTest, UnitsForFactionByClassAndField) {
    unit(1, northFaction, "archer", Vec2i(2, 2));
    unit(2, northFaction, "knight", Vec2i(6, 6));
    unit(3, northFaction, "castle", Vec2i(10, 10));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), world().getUnitsForFaction(0, "", -1));
    // The last number is read together with the class. With "attack", 1 finds the archer alone and
    // 0 the knight as well; with "produce", 1 finds the castle, yet with no class 1 matches
    // nothing. The value -1 drops this condition.
    EXPECT_EQ((std::vector<int>{1}), world().getUnitsForFaction(0, "attack", 1));
    EXPECT_EQ((std::vector<int>{1, 2}), world().getUnitsForFaction(0, "attack", 0));
    EXPECT_EQ((std::vector<int>{3}), world().getUnitsForFaction(0, "produce", 1));
    EXPECT_EQ(std::vector<int>{}, world().getUnitsForFaction(0, "", 1));
    // A misspelt class is an error, so a script cannot mistake it for an empty result.
    EXPECT_EQ(0u, failure([&] { world().getUnitsForFaction(0, "Attack", -1); }).find("Unknown class identifier: Attack"));
    EXPECT_EQ(1, world().getUnitCountOfType(0, "knight"));
    EXPECT_EQ(3, world().getUnitCount(0));
}

// The archer's hold and morph orders need an upgrade the faction lacks.
class RequirementsBypassTest : public WorldScriptServicesTest {
protected:
    // Edits the text of archer.xml in place and leaves the other files as they are.
    void patchUnitType(const std::string &fileName, std::string &text) override {
        if (fileName != "archer.xml") {
            return;
        }
        for (const char *command : {"hold_and_shoot", "become_knight"}) {
            // The search for the empty requirements starts at the command's name, so they must
            // follow it in the file. It restarts from the top for the second command, which makes
            // the shift from the first replacement harmless. If either piece is absent, replace
            // throws std::out_of_range, so the test cannot run on unpatched data.
            const std::size_t name = text.find(std::string("<name value=\"") + command + "\" />");
            const std::string empty = "<upgrade-requirements />";
            text.replace(text.find(empty, name), empty.size(),
                         "<upgrade-requirements><upgrade name=\"sharp_arrows\" /></upgrade-requirements>");
        }
    }
};

TEST_F(RequirementsBypassTest, ForcedOrdersSkipTheChecksFromThenOn) {
    Unit *archer = unit(1, northFaction, "archer", Vec2i(2, 2));
    world().giveAttackStoppedCommand(1, "hold_and_shoot", false);
    world().morphToUnit(1, "become_knight", false);
    // Run before the count is checked, so that a morph request still waiting in the commander
    // would show up too.
    match->game.getCommander()->updateNetwork(&match->game);
    EXPECT_EQ(0, archer->getCommandSize());
    EXPECT_FALSE(archer->getIgnoreCheckCommand());

    world().giveAttackStoppedCommand(1, "hold_and_shoot", true);
    // The forced order leaves the bypass switched on in the unit itself, and it stays on after the
    // call.
    EXPECT_TRUE(archer->getIgnoreCheckCommand());
    ASSERT_EQ(1, archer->getCommandSize());
    EXPECT_EQ("hold_and_shoot", archer->getCurrCommand()->getCommandType()->getName(false));

    // A fresh archer is needed because the first one already has the bypass on and could not show
    // that morphToUnit sets it.
    Unit *second = unit(2, northFaction, "archer", Vec2i(8, 8));
    world().morphToUnit(2, "become_knight", true);
    EXPECT_TRUE(second->getIgnoreCheckCommand());
    match->game.getCommander()->updateNetwork(&match->game);
    ASSERT_EQ(1, second->getCommandSize());
    EXPECT_EQ("become_knight", second->getCurrCommand()->getCommandType()->getName(false));
    // Already morphing into a knight: the commander refuses the order again.
    const Zorvan::Game::Command *morphing = second->getCurrCommand();
    // Puts the archer in the morphing state by hand, without running any frames.
    second->setCurrSkill(Zorvan::Game::scMorph);
    world().morphToUnit(2, "become_knight", true);
    EXPECT_TRUE(match->game.getGameNetworkInterface()->getRequestedCommands().empty());
    match->game.getCommander()->updateNetwork(&match->game);
    // The pointers are compared, so a new command of the same type would not pass for the old one.
    EXPECT_EQ(morphing, second->getCurrCommand());
    EXPECT_EQ(1, second->getCommandSize());
}

class WorldScriptFilesTest : public WorldScriptServicesTest {
protected:
    void SetUp() override {
        // Must come first, since the next line already goes through match.
        WorldScriptServicesTest::SetUp();
        // The setting holds the path of the scenario's XML file, while the macro yields its folder
        // with the closing slash.
        match->game.getGameSettings()->setScenarioDir(root.path() + "scenarios/duel/duel.xml");
    }
};

TEST_F(WorldScriptFilesTest, SystemMacroValues) {
    EXPECT_EQ(root.path() + "scenarios/duel/", world().getSystemMacroValue("$SCENARIO_PATH"));
    // The whole name has to match: a longer name that begins with the macro gives "" like plain
    // text does.
    EXPECT_EQ("", world().getSystemMacroValue("$SCENARIO_PATHS"));
    EXPECT_EQ("", world().getSystemMacroValue("plain"));
}

}  // namespace
}  // namespace ZorvanTest
