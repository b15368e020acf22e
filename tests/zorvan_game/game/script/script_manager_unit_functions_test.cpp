/*
 * Runs short Lua chunks through a real script manager on a small match and compares three things
 * with table rows: the text left in the Lua global r, the cause in the error report, and the state
 * of the world afterwards. The fixture places units under fixed ids, which the scripts use as
 * plain numbers. One parameterized body serves the three tables, and a row's check gets the
 * fixture itself, so it can inspect units or run more Lua. Since r lives in the Lua state, a later
 * chunk can read what an earlier one left there. Two plain tests at the end cover results that
 * need computed numbers or many units.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include <lua.hpp>

#include "../../world/updater_match.h"
#include "game/script/script_manager.h"
#include "type_instances/command.h"
#include "types/unit_type.h"
#include "world/map.h"

namespace ZorvanTest {
namespace {

using Zorvan::Game::Unit;
using Zorvan::Game::Vec2i;

// Declared ahead because ScriptCase and the fixture need each other: a case's check takes the
// fixture by reference, while the fixture takes ScriptCase as its parameter type.
class UnitFunctionsTest;

// One call of an engine function from a script: the Lua statements (which
// may leave an answer in the global r), the answer's text (null: not
// checked), the start of the error report's last line (null: no report),
// and a check of the world afterwards.
struct ScriptCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char *name;
    const char *code;
    // The expected text "nil" belongs to rows whose engine call fails: the call leaves no value,
    // yet the chunk goes on to its closing tostring line, which turns the unset r into "nil".
    const char *answer;
    const char *error;
    // Called last, after the answer and the errors were compared, so Lua it runs cannot disturb
    // those comparisons. An empty function means there is nothing to check.
    std::function<void(UnitFunctionsTest &)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ScriptCase's namespace.
// Without it, a failing case would be printed as raw bytes.
void PrintTo(const ScriptCase &scriptCase, std::ostream *out) { *out << scriptCase.name; }

// A running script manager on the updater match, with the northmen's archer
// 1 at (2, 2), castle 2 at (8, 8) and tower 4 at (2, 10), and the
// southmen's peasant 3 at (12, 12).
class UnitFunctionsTest : public UpdaterMatch, public testing::WithParamInterface<ScriptCase> {
protected:
    // The base class comes first because the units and the map need its match. The first argument
    // of unit() is the id by which the scripts address the unit: castle 2 is the 2 in
    // giveStopCommand(2).
    void SetUp() override {
        UpdaterMatch::SetUp();
        archer = unit(1, northFaction, "archer", Vec2i(2, 2));
        castle = unit(2, northFaction, "castle", Vec2i(8, 8));
        peasant = unit(3, southFaction, "peasant", Vec2i(12, 12));
        tower = unit(4, northFaction, "tower", Vec2i(2, 10));
        // Three locations make 0 to 2 the valid indexes. startLocation(1) reads back (12, 3), and
        // startLocation(3) is the first call out of range.
        match->map()->setStartLocations({Vec2i(3, 3), Vec2i(12, 3), Vec2i(3, 12)});
        script.init(&match->world, nullptr);
    }

public:
    // Runs the statements as one chunk; the text of the global r after them.
    std::string run(const std::string &code) {
        // The appended line makes r a string even if the statements never set it. lua_tostring
        // gives null for nil, and a std::string must not be built from null. An empty code is
        // fine: r then keeps its earlier text, because tostring of a string is that string.
        script.getLuaScript().loadCode(code + "\nr = tostring(r)", "case");
        lua_State *L = script.getLuaScript().getLuaState();
        lua_getglobal(L, "r");
        // Copied into a std::string before the pop, since Lua guarantees the pointer only while
        // the value is on the stack.
        const std::string answer = lua_tostring(L, -1);
        lua_pop(L, 1);
        return answer;
    }
    // The text of the last error report, empty without one.
    std::string lastReport() const {
        // The queue must be tested first: back() on an empty one is undefined.
        return script.getMessageQueue().empty() ? "" : script.getMessageQueue().back().text;
    }
    // A unit without a command gives an empty string instead of a null access, so a check that
    // some command was not given also passes for an idle unit.
    std::string currentCommand(const Unit *subject) const {
        const Zorvan::Game::Command *command = subject->getCurrCommand();
        return command == nullptr ? "" : command->getCommandType()->getName(false);
    }
    int gold(int factionIndex) const { return amount(match->world.getFaction(factionIndex), "gold"); }
    // The accessors are public because the checks are lambdas outside the class and cannot reach
    // the protected match or factions themselves.
    Zorvan::Game::World &world() { return match->world; }
    // The orders given as a player's reach their units.
    void keyFrame() { match->game.getCommander()->updateNetwork(&match->game); }
    Zorvan::Game::Faction *faction(int index) { return match->world.getFaction(index); }
    const Zorvan::Game::FactionType *northType() const { return north; }

    // Plain pointers, null until SetUp and not deleted here. The destroyUnitKills check still
    // reads the peasant through its pointer after the kill, so the object must outlast the unit's
    // death.
    Unit *archer = nullptr;
    Unit *castle = nullptr;
    Unit *peasant = nullptr;
    Unit *tower = nullptr;
};

TEST_P(UnitFunctionsTest, CallsTheEngineFunctionFromAScript) {
    const ScriptCase &scriptCase = GetParam();
    const std::string answer = run(scriptCase.code);
    if (scriptCase.answer != nullptr) {
        EXPECT_EQ(scriptCase.answer, answer);
    }
    if (scriptCase.error != nullptr) {
        // Exactly one report is demanded, so a row with an error may contain only one failing
        // call. In destroyUnitTwice only the second call fails. The assertion ends the test at
        // once, as the steps below need a report to take apart.
        ASSERT_EQ(1, script.getErrorCount()) << lastReport();
        const std::string report = lastReport();
        // The cause follows the report's two lines of where it happened.
        const std::size_t where = report.find("Lua: tag=");
        ASSERT_NE(std::string::npos, where) << report;
        // Searching from the tag onwards skips blank lines earlier in the report. The 2 steps over
        // both newlines, so the cause starts at its first character.
        const std::string cause = report.substr(report.find("\n\n", where) + 2);
        // Position 0 makes this a prefix match: a row may give just the fixed start of a message,
        // as "#4 Invalid path position = " does, and leave out the part that varies.
        EXPECT_EQ(0u, cause.find(scriptCase.error)) << report;
    } else {
        // A row without an expected error also asserts silence. This is what tests the rows with
        // unknown ids or names that must be ignored quietly.
        EXPECT_EQ(0, script.getErrorCount()) << lastReport();
    }
    // Calling an empty std::function throws, so the rows that use nothing rely on this test.
    if (scriptCase.check) {
        scriptCase.check(*this);
    }
}

// An empty function, not one that does nothing. It has to stand above the tables, which copy it
// while they are initialized.
const auto nothing = std::function<void(UnitFunctionsTest &)>();

// Faction 0 starts with archer, castle and tower, so a created knight is its fourth unit:
// unitCount gives 4 and the knight has index 3. Faction index 3 is used for the range errors
// because the match has factions 0 to 2, which makes 3 the first invalid one. Rows do not affect
// each other, as GoogleTest builds a new fixture for each.
const ScriptCase unitChanges[] = {
    {"createUnitBesideTheCell", "createUnit('knight', 0, {6, 4}) r = unitCount(0)", "4", nullptr,
     [](UnitFunctionsTest &t) { EXPECT_EQ(Vec2i(5, 3), t.world().getUnitPosition(t.faction(0)->getUnit(3)->getId())); }},
    {"createUnitFactionAtTheCount", "createUnit('knight', 3, {6, 6})", nullptr,
     "Invalid faction index in createUnitAtPosition: 3", nothing},
    {"createUnitUnknownType", "createUnit('dragon', 0, {6, 6})", nullptr, "Unit type not found: [dragon]", nothing},
    {"createUnitPositionNotATable", "createUnit('knight', 0, 6)", nullptr, "Lua error: Can not get vec2i from Lua state", nothing},
    {"createUnitNoSpacingTakesTheFirstFreeCell", "createUnitNoSpacing('peasant', 1, {12, 11}) r = unitCount(1)", "2", nullptr,
     [](UnitFunctionsTest &t) { EXPECT_EQ(Vec2i(11, 10), t.faction(1)->getUnit(1)->getPos()); }},
    {"setLockedUnitLocksProduction", "setLockedUnitForFaction('worker', 0, 1)", nullptr, nullptr,
     [](UnitFunctionsTest &t) {
         EXPECT_FALSE(t.faction(0)->reqsOk(t.northType()->getUnitType("worker")));
         // The lock is undone from inside the check to show that the last argument works both
         // ways: 1 locks the type and 0 frees it again.
         t.run("setLockedUnitForFaction('worker', 0, 0)");
         EXPECT_TRUE(t.faction(0)->reqsOk(t.northType()->getUnitType("worker")));
     }},
    {"setLockedUnitBadFaction", "setLockedUnitForFaction('worker', -1, 1)", nullptr,
     "Invalid faction index in setLockedUnitForFaction: -1", nothing},
    {"setLockedUnitUnknownType", "setLockedUnitForFaction('dragon', 0, 1)", nullptr, "Unit type not found: [dragon]",
     nothing},
    {"destroyUnitKills", "destroyUnit(3) r = isUnitAlive(3)", "0", nullptr,
     [](UnitFunctionsTest &t) { EXPECT_EQ(0, t.peasant->getHp()); }},
    {"destroyUnitUnknownIsQuiet", "destroyUnit(99)", nullptr, nullptr, nothing},
    {"destroyUnitTwice", "destroyUnit(3) destroyUnit(3)", nullptr, "unit_dead == false", nothing},
    {"giveKillsCountsEnemyKills", "giveKills(1, 3) giveKills(1, 0) giveKills(1, -2)", nullptr, nullptr,
     [](UnitFunctionsTest &t) {
         // The row gives 3, 0 and -2 kills. A total of 3 shows that zero adds nothing and that a
         // negative count is not subtracted, which would leave 1.
         EXPECT_EQ(3, t.archer->getKills());
         EXPECT_EQ(3, t.archer->getEnemyKills());
     }},
    {"morphToUnitForced", "morphToUnit(1, 'become_knight', 1)", nullptr, nullptr,
     [](UnitFunctionsTest &t) {
         // The morph order travels like a player's, so keyFrame must deliver it before the current
         // command is read. The moveToUnit row reads its command without this step.
         t.keyFrame();
         EXPECT_EQ("become_knight", t.currentCommand(t.archer));
     }},
    {"morphToUnitUnknownsAreQuiet", "morphToUnit(99, 'become_knight', 1) morphToUnit(1, 'Become_knight', 1)", nullptr,
     nullptr, [](UnitFunctionsTest &t) {
         // Needed although no order is expected: without it the check would pass even if the
         // misspelt name had been accepted, because the order would still be waiting.
         t.keyFrame();
         EXPECT_NE("become_knight", t.currentCommand(t.archer));
     }},
    {"moveToUnit", "moveToUnit(1, 3)", nullptr, nullptr,
     [](UnitFunctionsTest &t) {
         EXPECT_EQ("move", t.currentCommand(t.archer));
         // The command must hold the peasant itself as its target, not merely the cell where it
         // stands.
         EXPECT_EQ(t.peasant, t.archer->getCurrCommand()->getUnit());
     }},
    {"moveToUnitWithoutMoveType", "moveToUnit(4, 1)", nullptr, "Invalid ct in followUnit: 4", nothing},
    {"moveToUnitUnknownUnit", "moveToUnit(99, 1)", nullptr, "Invalid unitId index in followUnit: 99", nothing},
    {"moveToUnitUnknownDestinationIsQuiet", "moveToUnit(1, 99)", nullptr, nullptr, nothing},
    {"giveResourceFactionAtTheCount", "giveResource('gold', 3, 5)", nullptr, "Invalid faction index in giveResource: 3",
     nothing},
    {"giveResourceUnknownName", "giveResource('silver', 0, 5)", nullptr, "Resource Type not found: silver", nothing},
    {"setUnitPosition", "setUnitPosition(1, {6, 2}) local p = unitPosition(1) r = p[1] .. ',' .. p[2]", "6.0,2.0",
     nullptr, nothing},
    {"setUnitPositionOntoTakenCells", "setUnitPosition(1, {12, 12})", nullptr, "Can not set position of unitId = 1",
     [](UnitFunctionsTest &t) { EXPECT_EQ(Vec2i(2, 2), t.archer->getPos()); }},
    {"setUnitPositionOffTheMap", "setUnitPosition(1, {99, 2})", nullptr, "#4 Invalid path position = ", nothing},
    {"setUnitPositionUnknownUnit", "setUnitPosition(99, {1, 1})", nullptr,
     "Can not find unit to set position unitId = 99", nothing},
};

// These rows read the current command straight after the call, without keyFrame. The range of
// failures is deliberate: an unknown unit, an unknown target and a unit lacking the needed command
// type each have their own message, while an unknown product or upgrade name is ignored without a
// report.
const ScriptCase unitCommands[] = {
    {"giveAttackCommand", "giveAttackCommand(1, 3)", nullptr, nullptr,
     [](UnitFunctionsTest &t) { EXPECT_EQ(t.peasant, t.archer->getCurrCommand()->getUnit()); }},
    {"giveAttackCommandWithoutAttack", "giveAttackCommand(4, 3)", nullptr,
     "Invalid ct in giveAttackCommand: 4 unitToAttackId = 3", nothing},
    {"giveAttackCommandUnknownAttacker", "giveAttackCommand(99, 3)", nullptr,
     "Invalid unitId index in giveAttackCommand: 99 unitToAttackId = 3", nothing},
    {"giveAttackCommandUnknownTarget", "giveAttackCommand(1, 99)", nullptr,
     "Invalid unitToAttackId index in giveAttackCommand: 1 unitToAttackId = 99", nothing},
    {"giveAttackStoppedCommand", "giveAttackStoppedCommand(1, 'hold_and_shoot', 1)", nullptr, nullptr,
     [](UnitFunctionsTest &t) { EXPECT_EQ("hold_and_shoot", t.currentCommand(t.archer)); }},
    {"giveAttackStoppedCommandUnknownUnit", "giveAttackStoppedCommand(99, 'x', 0)", nullptr,
     "Invalid unitId index in giveAttackStoppedCommand: 99 itemName = x", nothing},
    {"givePositionCommandMove", "givePositionCommand(1, 'move', {6, 2})", nullptr, nullptr,
     [](UnitFunctionsTest &t) {
         EXPECT_EQ("move", t.currentCommand(t.archer));
         EXPECT_EQ(Vec2i(6, 2), t.archer->getCurrCommand()->getPos());
     }},
    {"givePositionCommandCapitalName", "givePositionCommand(1, 'Move', {6, 2})", nullptr,
     "Invalid position command: Move", nothing},
    {"givePositionCommandWithoutClass", "givePositionCommand(2, 'move', {1, 1})", nullptr,
     "Invalid command: [move] for unit: [castle] id [2]", nothing},
    {"givePositionCommandShortPosition", "givePositionCommand(1, 'move', {1})", nullptr,
     "Lua error: Can not get vec2i from Lua state, array size not 2", nothing},
    {"giveProductionCommand", "giveProductionCommand(2, 'worker') giveProductionCommand(2, 'dragon')", nullptr,
     nullptr,
     [](UnitFunctionsTest &t) {
         // Two orders were given but only one is queued: the unknown 'dragon' adds no command and
         // raises no error.
         EXPECT_EQ(1, t.castle->getCommandSize());
         EXPECT_EQ("produce_worker", t.currentCommand(t.castle));
     }},
    {"giveProductionCommandUnknownUnit", "giveProductionCommand(99, 'worker')", nullptr,
     "Invalid unitId index in giveProductionCommand: 99 producedName = worker", nothing},
    {"giveStopCommandReplacesTheQueue", "giveProductionCommand(2, 'worker') giveStopCommand(2)", nullptr, nullptr,
     [](UnitFunctionsTest &t) {
         // Had the stop been queued behind the production, the size would be 2 and the current
         // command still produce_worker.
         EXPECT_EQ(1, t.castle->getCommandSize());
         EXPECT_EQ("stop", t.currentCommand(t.castle));
     }},
    {"giveStopCommandUnknownUnit", "giveStopCommand(99)", nullptr, "Invalid unitId index in giveStopCommand: 99",
     nothing},
    {"giveUpgradeCommand", "giveUpgradeCommand(2, 'sharp_arrows') giveUpgradeCommand(2, 'Thick_walls')", nullptr,
     nullptr, [](UnitFunctionsTest &t) { EXPECT_EQ("research_sharp_arrows", t.currentCommand(t.castle)); }},
    {"giveUpgradeCommandUnknownUnit", "giveUpgradeCommand(99, 'x')", nullptr,
     "Invalid unitId index in giveUpgradeCommand: 99 upgradeName = x", nothing},
};

// Many rows join several results into one text. isFreeCells takes size, field and cell, and its
// "01101" reads: size 2 at (-1, 5) is not free, size 0 there is, size 1 at (5, 5) is, the archer's
// cell (2, 2) is taken in field 0 but free in field 1. "-1-10-1-1-1|" is -1, -1, 0, -1, -1, -1
// followed by five empty names. Positions and the ids in lists come back as floats, hence "12.0"
// and "1.0".
const ScriptCase unitQueries[] = {
    {"isUnitAlive", "r = isUnitAlive(1) .. isUnitAlive(99)", "10", nullptr, nothing},
    {"isUnitAliveWrongType", "r = isUnitAlive({})", "nil", "Lua error: Can not get int from Lua state", nothing},
    {"unitPositionAsFloats", "local p = unitPosition(3) r = p[1] .. ',' .. p[2]", "12.0,12.0", nullptr, nothing},
    {"unitPositionUnknownUnit", "r = unitPosition(99)", "nil", "Can not find unit to get position unitId = 99", nothing},
    {"unitFaction", "r = unitFaction(3)", "1", nullptr, nothing},
    {"unitFactionUnknownUnit", "r = unitFaction(99)", "nil", "Can not find Faction unit to get position unitId = 99",
     nothing},
    {"unitName", "r = unitName(2) .. '|' .. unitName(99)", "castle|", nullptr, nothing},
    {"getUnitCurrentField", "r = getUnitCurrentField(1) .. ',' .. getUnitCurrentField(99)", "0,-1", nullptr, nothing},
    {"getUnitProperty",
     "r = getUnitProperty(3, 0) .. ',' .. getUnitProperty(3, 3) .. ',' .. getUnitProperty(3, 4) .. ',' .. "
     "getUnitProperty(3, 5) .. ',' .. getUnitProperty(3, 6) .. ',' .. getUnitProperty(3, -1) .. ',' .. "
     "getUnitProperty(99, 1)",
     "-2,-3,0,0,-1000,-1000,-1", nullptr, nothing},
    {"getUnitPropertyHpAndEp", "r = getUnitProperty(3, 1) .. ',' .. getUnitProperty(3, 2)", nullptr, nullptr,
     [](UnitFunctionsTest &t) {
         // run("") changes nothing and hands back the r that the row's own code left. The expected
         // text is built from the unit, so the row does not depend on the fixture's hit point
         // values.
         EXPECT_EQ(std::to_string(t.peasant->getHp()) + "," + std::to_string(t.peasant->getEp()), t.run(""));
     }},
    {"getUnitPropertyName",
     "r = getUnitPropertyName(3, 5) .. '|' .. getUnitPropertyName(3, 3) .. '|' .. getUnitPropertyName(3, 6) .. '|' "
     ".. getUnitPropertyName(3, -1) .. '|' .. getUnitPropertyName(99, 6)",
     "stop_skill||???|???|", nullptr, nothing},
    {"unitCountSkipsTheDying", "destroyUnit(1) r = unitCount(0) .. ',' .. isUnitAlive(1) .. ',' .. unitName(1)",
     "2,0,archer", nullptr, nothing},
    {"unitCountFactionAtTheCount", "r = unitCount(3)", "nil", "Invalid faction index in getUnitCount: 3", nothing},
    {"unitCountOfType", "r = unitCountOfType(0, 'archer') .. unitCountOfType(0, 'Archer')", "10", nullptr, nothing},
    {"unitCountOfTypeBadFaction", "r = unitCountOfType(7, 'archer')", "nil",
     "Invalid faction index in getUnitCountOfType: 7", nothing},
    {"resourceAmount", "giveResource('gold', 1, -30) r = resourceAmount('gold', 1)", nullptr, nullptr,
     [](UnitFunctionsTest &t) { EXPECT_EQ(std::to_string(t.gold(1)), t.run("")); }},
    {"resourceAmountFactionAtTheCount", "r = resourceAmount('gold', 3)", "nil",
     "Invalid faction index in getResourceAmount: 3 resourceName = gold", nothing},
    {"resourceAmountUnknownName", "r = resourceAmount('silver', 0)", "nil", "Resource Type not found: silver", nothing},
    {"startLocation", "local p = startLocation(1) r = p[1] .. ',' .. p[2]", "12.0,3.0", nullptr, nothing},
    {"startLocationFactionAtTheCount", "r = startLocation(3)", "nil", "Invalid faction index in getStartLocation: 3 : 3",
     nothing},
    {"getUnitsForFaction",
     "local all = getUnitsForFaction(0, '', -1) local air = getUnitsForFaction(0, 'attack', 1) "
     "r = table.concat(all, ',') .. '|' .. table.concat(air, ',') .. '|' .. #getUnitsForFaction(0, 'produce', 0)",
     "1.0,2.0,4.0|1.0|1", nullptr, nothing},
    {"getUnitsForFactionCapitalClass", "r = getUnitsForFaction(0, 'Attack', -1)", "nil",
     "Unknown class identifier: Attack", nothing},
    {"getUnitsForFactionFactionAtTheCount", "r = getUnitsForFaction(3, '', -1)", "nil",
     "Invalid faction index in getUnitsForFaction: 3", nothing},
    {"isFreeCells",
     "r = isFreeCells(2, 0, {-1, 5}) .. isFreeCells(0, 0, {-1, 5}) .. isFreeCells(1, 0, {5, 5}) .. "
     "isFreeCells(1, 0, {2, 2}) .. isFreeCells(1, 1, {2, 2})",
     "01101", nullptr, nothing},
    {"isFreeCellsBadField", "r = isFreeCells(1, 2, {5, 5})", "nil", "Invalid field value", nothing},
    {"isFreeCellsOrHasUnit", "r = isFreeCellsOrHasUnit(0, 1, {2, 2}) .. isFreeCellsOrHasUnit(0, 3, {2, 2})", "10",
     nullptr, nothing},
    {"isFreeCellsOrHasUnitUnknownUnit", "r = isFreeCellsOrHasUnit(0, 99, {2, 2})", "nil", "unit == NULL", nothing},
    {"lastEventsBeforeAnyEvent",
     "r = lastCreatedUnit() .. lastDeadUnit() .. lastDeadUnitCauseOfDeath() .. lastDeadUnitKiller() .. "
     "lastAttackedUnit() .. lastAttackingUnit() .. '|' .. lastCreatedUnitName() .. lastDeadUnitName() .. "
     "lastDeadUnitKillerName() .. lastAttackedUnitName() .. lastAttackingUnitName()",
     "-1-10-1-1-1|", nullptr, nothing},
};

std::string caseName(const testing::TestParamInfo<ScriptCase> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(UnitChanges, UnitFunctionsTest, testing::ValuesIn(unitChanges), caseName);
INSTANTIATE_TEST_SUITE_P(UnitCommands, UnitFunctionsTest, testing::ValuesIn(unitCommands), caseName);
INSTANTIATE_TEST_SUITE_P(UnitQueries, UnitFunctionsTest, testing::ValuesIn(unitQueries), caseName);

// The gold a script takes shows in the faction's stock, below 0 too.
TEST_F(UnitFunctionsTest, GiveResourceAndResourceAmountAgreeWithTheFaction) {
    // A plain TEST_F on this parameterized fixture has no parameter, so GetParam must not be
    // called here.
    const int before = gold(0);
    // The amount is chosen to end at -40 whatever the start: with 100 gold the script gives -140
    // and reads back -40.
    EXPECT_EQ(std::to_string(before - before - 40),
              run("giveResource('gold', 0, " + std::to_string(-before - 40) + ") r = resourceAmount('gold', 0)"));
    EXPECT_EQ(-40, gold(0));
}

// giveKills ends at once whatever the count and leaves the archer (levels
// at 3 and 8 kills) as that many single kills would; a second call stops the
// counters at the largest int.
TEST_F(UnitFunctionsTest, GiveKillsEndsAsSingleKillsWouldAndSaturates) {
    // Each pair gets its own column, 4 to 12 in steps of 2, with the two units in rows 5 and 14.
    int column = 4;
    // The counts lie on both sides of each level: 2 and 3 around the first, 7 and 8 around the
    // second, and 30 well past the last. The ids 10 + count and 50 + count clash neither with each
    // other nor with the fixture's 1 to 4.
    for (const int count : {2, 3, 7, 8, 30}) {
        Unit *given = unit(10 + count, northFaction, "archer", Vec2i(column, 5));
        Unit *counted = unit(50 + count, northFaction, "archer", Vec2i(column, 14));
        column += 2;
        run("giveKills(" + std::to_string(given->getId()) + ", " + std::to_string(count) + ")");
        // The second archer is the reference: it gets its kills one at a time, passing each level
        // on the way.
        for (int i = 0; i < count; ++i) {
            counted->incKills(-1);
        }
        EXPECT_EQ(counted->getLevel(), given->getLevel()) << count;
        // Comparing hit points besides the level catches a level whose effect on them was skipped
        // or applied twice.
        EXPECT_EQ(counted->getHp(), given->getHp()) << count;
        EXPECT_EQ(count, given->getKills());
        EXPECT_EQ(count, given->getEnemyKills());
    }
    // Brings archer 1 to the last level with 8 single kills and keeps its hit points from that
    // moment as the value to compare with.
    const int hpAtElite = [&] {
        for (int i = 0; i < 8; ++i) {
            archer->incKills(-1);
        }
        return archer->getHp();
    }();
    // The archer already has 8 kills, so 8 + 2147483647 exceeds an int in the first call, and the
    // second starts from the limit. The sum must stop there and not wrap to a negative number.
    run("giveKills(1, 2147483647) giveKills(1, 2147483647)");
    EXPECT_EQ(2147483647, archer->getKills());
    EXPECT_EQ(2147483647, archer->getEnemyKills());
    // Past the last level, further kills must leave the hit points alone, however many are given.
    EXPECT_EQ(hpAtElite, archer->getHp());
    EXPECT_EQ(0, script.getErrorCount()) << lastReport();
}

}  // namespace
}  // namespace ZorvanTest
