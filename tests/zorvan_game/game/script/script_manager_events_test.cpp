// Script events and triggers in a headless match on a fixture map: each
// reaches the scenario's handler on the frame in which the match makes it
// happen, and a failing handler never stops the match.

#include "../../world/match_frame.h"
#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../scripted_match.h"
#include "build_paths.h"

using namespace Zorvan::Game;
using Shared::Lua::LuaScript;

namespace {

// Adds nothing to the fixture; the helpers the tests call bare, such as unit, order, notes and at,
// and the manager, match and factions come from ScriptedMatch.
class ScriptEventsTest : public ZorvanTest::ScriptedMatch {};

// One event: the handlers, the match it runs in, and after each frame what
// the world says the handlers must have noted in that frame.
struct EventCase {
    const char *name;
    // Handed to startScript only after setUp has run, so the units are already placed when the
    // startup handler is called.
    std::string handlers;
    // Places the units and gives the orders; answers the watch, which is asked
    // after every frame for the notes of that frame.
    std::function<std::function<std::vector<std::string>()>()> setUp;
    // Frames to step. They must be enough for the event to happen at least once, since a case
    // whose watch expected nothing fails.
    int frames;
};

// Two records are compared for each case: what the handlers noted, and what the watch derived from
// the world alone after each frame. Notes carry the frame they were made in, so a handler called a
// frame early or late fails as surely as one not called.
TEST_F(ScriptEventsTest, EventsAndTriggersReachTheScriptOnTheirFrames) {
    const EventCase cases[] = {
        {"a worker produced by a castle",
         "<unitCreated>note('created')</unitCreated><unitCreatedOfType_worker>note('worker')"
         "</unitCreatedOfType_worker><unitCreatedOfType_castle>note('castle')</unitCreatedOfType_castle>",
         [this] {
             Unit *castle = unit(1, northFaction, "castle", Vec2i(6, 6));
             order(castle, "produce_worker", Vec2i(0, 0));
             order(castle, "produce_worker", Vec2i(0, 0), true);
             // Shared, because the watch outlives this call of setUp and must remember the count
             // from one frame to the next.
             auto workers = std::make_shared<int>(0);
             return std::function<std::vector<std::string>()>([this, workers] {
                 const int now = unitsOfType(northFaction, "worker");
                 const bool created = now > *workers;
                 *workers = now;
                 // The general handler is expected before the one for the type. The castle handler
                 // is never expected here, so a note from it would make the lists differ.
                 return created ? std::vector<std::string>{at("created"), at("worker")}
                                : std::vector<std::string>{};
             });
         },
         2000},
        {"a peasant attacked and killed by a worker",
         "<unitAttacking>note('attacking')</unitAttacking><unitAttacked>note('attacked')</unitAttacked>"
         "<unitDied>note('died')</unitDied>",
         [this] {
             // At the map's edge the peasant cannot run far.
             Unit *worker = unit(1, northFaction, "worker", Vec2i(28, 9));
             Unit *peasant = unit(2, southFaction, "peasant", Vec2i(31, 9));
             // Lowered before lastHp reads it below; the other way round the first frame would see
             // a drop that no attack had made.
             peasant->setHp(20);
             orderOn(worker, "attack", peasant);
             auto lastHp = std::make_shared<int>(peasant->getHp());
             return std::function<std::vector<std::string>()>([this, lastHp] {
                 // A peasant that is no longer alive counts as 0 hit points, so the killing blow
                 // shows as a drop like any other and its hit points are not asked for.
                 const int now = alive(2) ? hp(2) : 0;
                 std::vector<std::string> expected;
                 // A direct hit (no splash) raises no attacking event.
                 if (now < *lastHp) {
                     // A frame's drop gives one note: from 20 to, say, 8 it is "attacked", and
                     // from 8 to 0 only "died". The attacked handler is not expected for the blow
                     // that kills.
                     expected = {at(now > 0 ? "attacked" : "died")};
                 }
                 *lastHp = now;
                 return expected;
             });
         },
         400},
        {"a worker delivering gold",
         "<resourceHarvested>note('harvested')</resourceHarvested>",
         [this] {
             unit(1, northFaction, "castle", Vec2i(2, 2));
             putGold(Vec2i(12, 12), 100);
             order(unit(3, northFaction, "worker", Vec2i(8, 8)), "harvest", Vec2i(12, 12));
             // Taken after the set-up, so gold the faction already owns is not mistaken for a
             // delivery.
             auto gold = std::make_shared<int>(amount(northFaction, "gold"));
             return std::function<std::vector<std::string>()>([this, gold] {
                 const int now = amount(northFaction, "gold");
                 // Only a rise in the store counts, so mining by itself leaves no note; the
                 // handler is due in the frame the gold reaches the faction.
                 const bool delivered = now > *gold;
                 *gold = now;
                 return delivered ? std::vector<std::string>{at("harvested")} : std::vector<std::string>{};
             });
         },
         3000},
        {"a worker walking over the cell of a trigger",
         "<startup>registerCellTriggerEventForUnitToLocation(3, {7, 8})</startup><cellTriggerEvent>"
         "note('cell ' .. triggeredCellEventId() .. ' unit ' .. triggeredCellEventUnitId())</cellTriggerEvent>",
         [this] {
             order(unit(3, northFaction, "worker", Vec2i(2, 8)), "move", Vec2i(12, 8));
             auto last = std::make_shared<Vec2i>(Vec2i(2, 8));
             return std::function<std::vector<std::string>()>([this, last] {
                 const Vec2i now = pos(3);
                 // Entering the cell counts, not standing on it: the frames the worker spends on
                 // (7, 8) after the first expect nothing. The trigger has id 1 as the first one
                 // registered.
                 const bool arrived = now != *last && now == Vec2i(7, 8);
                 *last = now;
                 return arrived ? std::vector<std::string>{at("cell 1 unit 3")} : std::vector<std::string>{};
             });
         },
         600},
        {"a worker walking through an area",
         "<startup>registerCellAreaTriggerEvent({6, 6, 9, 10})</startup><cellTriggerEvent>"
         "note('entry ' .. triggeredEventAreaEntryUnitId() .. ' exit ' .. triggeredEventAreaExitUnitId())"
         "</cellTriggerEvent>",
         [this] {
             // The target lies beyond the area, so the walk along row 8 gives both an entry and an
             // exit.
             order(unit(3, northFaction, "worker", Vec2i(2, 8)), "move", Vec2i(14, 8));
             auto wasInside = std::make_shared<bool>(false);
             return std::function<std::vector<std::string>()>([this, wasInside] {
                 const Vec2i now = pos(3);
                 // The four numbers of the area are its corners, both included: the worker is
                 // inside from x = 6 to x = 9 and outside again at x = 10.
                 const bool inside = now.x >= 6 && now.x <= 9 && now.y >= 6 && now.y <= 10;
                 std::vector<std::string> expected;
                 if (inside != *wasInside) {
                     // Each crossing sets one of the two ids and leaves the other 0, so a handler
                     // can tell an entry from an exit.
                     expected.push_back(at(inside ? "entry 3 exit 0" : "entry 0 exit 3"));
                 }
                 *wasInside = inside;
                 return expected;
             });
         },
         600},
        {"an efficient timer of two seconds",
         "<startup>startEfficientTimerEvent(2)</startup><timerTriggerEvent>"
         "note('timer ' .. triggeredTimerEventId() .. ' after ' .. timerEventSecondsElapsed(1))</timerTriggerEvent>",
         [this] {
             // Started in frame 1: due 80 frames later, then stopped.
             return std::function<std::vector<std::string>()>([this] {
                 // Two seconds at 40 frames each, counted from frame 1, end in frame 81. The case
                 // runs on to 200 frames, so a timer that started over would note again and fail.
                 return frame() == 81 ? std::vector<std::string>{at("timer 1 after 2")} : std::vector<std::string>{};
             });
         },
         200},
        {"day and night",
         "<startup>registerDayNightEvent()</startup><dayNightTriggerEvent>note('daynight')</dayNightTriggerEvent>",
         [this] {
             // A day of one second: 0.6 hours a frame from 7.5 h.
             gameConfig().setString("DayTime", "1", true);
             // Called after DayTime is set, so that the clock starts with the short day. At 0.6
             // hours a frame the 60 frames cover 36 hours, enough to see both night and a new day.
             match->world.getTimeFlow()->init(nullptr);
             // Neither 0 nor 1, so the first frame differs from it and expects a note by day or by
             // night.
             auto wasDay = std::make_shared<int>(-1);
             return std::function<std::vector<std::string>()>([this, wasDay] {
                 const int isDay = match->world.getTimeFlow()->isDay() ? 1 : 0;
                 // The first frame after the registration fires whatever the hour.
                 const bool fires = isDay != *wasDay;
                 *wasDay = isDay;
                 return fires ? std::vector<std::string>{at("daynight")} : std::vector<std::string>{};
             });
         },
         60},
    };
    // The cases use the same unit ids again, so each binds a match of its own first.
    for (const EventCase &c : cases) {
        SCOPED_TRACE(c.name);
        bindScriptedMatch();
        const std::function<std::vector<std::string>()> watch = c.setUp();
        startScript(c.handlers);
        std::vector<std::string> expected;
        for (int i = 0; i < c.frames; ++i) {
            ZorvanTest::stepMatchFrame(match->world);
            // Asked exactly once a frame: the watch updates what it remembers with each call, so a
            // second call would find no change and a skipped one would date the event late.
            for (const std::string &note : watch()) {
                expected.push_back(note);
            }
        }
        // Without this a case in which nothing happened would pass, as two empty lists are equal.
        ASSERT_FALSE(expected.empty()) << "the match never made the event happen";
        EXPECT_EQ(expected, notes());
        // An error in a handler ends up in this queue. The front message is read only when the
        // check fails, and then there is one.
        EXPECT_TRUE(manager.getMessageQueue().empty()) << manager.getMessageQueue().front().text;
    }
}

// Calls the manager's event methods directly, with no frame stepped and at first no handlers, to
// show that what the script can read is recorded whether or not a handler exists.
TEST_F(ScriptEventsTest, EventsRecordTheirUnitsForTheScript) {
    bindScriptedMatch();
    Unit *knight = unit(1, northFaction, "knight", Vec2i(4, 4));
    Unit *peasant = unit(2, southFaction, "peasant", Vec2i(8, 4));
    startScript("");
    manager.onUnitCreated(peasant);
    EXPECT_EQ("peasant", manager.getLastCreatedUnitName());
    EXPECT_EQ(2, manager.getLastCreatedUnitId());

    // Killed by an attacker that is still there.
    peasant->setLastAttackerUnitId(1);
    peasant->setCauseOfDeath(Unit::causeAttack);
    manager.onUnitDied(peasant);
    EXPECT_EQ("knight", manager.getLastDeadUnitKillerName());
    EXPECT_EQ(1, manager.getLastDeadUnitKillerId());
    EXPECT_EQ(1, manager.getLastAttackingUnitId());
    EXPECT_EQ(2, manager.getLastAttackedUnitId());
    EXPECT_EQ("peasant", manager.getLastDeadUnitName());
    EXPECT_EQ(2, manager.getLastDeadUnitId());
    EXPECT_EQ(Unit::causeAttack, manager.getLastDeadUnitCauseOfDeath());

    // With no attacker recorded the killer of the last death stays; one that
    // is gone leaves no killer but the attacking pair.
    peasant->setLastAttackerUnitId(-1);
    peasant->setCauseOfDeath(4);
    manager.onUnitDied(knight);
    manager.onUnitDied(peasant);
    EXPECT_EQ(1, manager.getLastDeadUnitKillerId());
    // Unlike the killer, the cause of death is taken from every death, here from the peasant's,
    // the last one.
    EXPECT_EQ(4, manager.getLastDeadUnitCauseOfDeath());
    peasant->setLastAttackerUnitId(99);
    manager.onUnitDied(peasant);
    EXPECT_EQ("", manager.getLastDeadUnitKillerName());
    EXPECT_EQ(-1, manager.getLastDeadUnitKillerId());
    EXPECT_EQ(1, manager.getLastAttackingUnitId());

    // The game-over event has no saved-game guard and sets what the script reads.
    startScript("<gameOver>note(gameWon() == 1 and 'won' or 'lost')</gameOver>");
    manager.onGameOver(true);
    manager.onGameOver(false);
    EXPECT_FALSE(manager.getGameWon());
    // Both notes end in @1 because the match starts in frame 1 and has not been stepped.
    EXPECT_EQ((std::vector<std::string>{"won@1", "lost@1"}), notes());
}

// Cell triggers and timers draw their ids from one sequence: here 1 and 2 are cell triggers, 3 the
// plain timer and 4 the efficient one. Id 77 belongs to none of them, and calls with it answer 0
// instead of raising an error. A failed assert would end the startup handler there, leaving the
// later timers and counters unset.
TEST_F(ScriptEventsTest, TriggerFunctionsKeepTheirIdsCountsAndTimers) {
    bindScriptedMatch();
    unit(1, northFaction, "knight", Vec2i(10, 10));
    Unit *walker = unit(3, northFaction, "worker", Vec2i(2, 2));
    startScript(R"(<startup>
        assert(registerCellTriggerEventForUnitToUnit(3, 1) == 1)
        assert(registerCellTriggerEventForFactionToLocation(0, {5, 5}) == 2)
        plain = startTimerEvent() assert(plain == 3)
        zero = startEfficientTimerEvent(0)
        assert(getCellTriggerEventCount(77) == 0 and resetTimerEvent(77) == 0 and stopTimerEvent(77) == 0)
        assert(timerEventSecondsElapsed(77) == 0)
        unregisterCellTriggerEvent(77)
        timerCalls = 0
    </startup>
    <timerTriggerEvent>timerCalls = timerCalls + 1</timerTriggerEvent>
    <cellTriggerEvent>
        note('cell ' .. triggeredCellEventId())
        if triggeredCellEventId() == 2 then unregisterCellTriggerEvent(2) end
    </cellTriggerEvent>)");
    // The knight's 2 x 2 footprint at (10, 10): two cells beside it count as
    // reaching it, three do not.
    struct Step {
        Vec2i to;
        std::vector<std::string> notes;
    };
    // The knight covers 10 to 11 on both axes. (8, 10) is two cells from 10 and (13, 13) two from
    // 11 on each axis, so both fire; (7, 10) and (14, 13) are three away.
    const Step steps[] = {
        {Vec2i(7, 10), {}},
        {Vec2i(8, 10), {"cell 1@1"}},
        {Vec2i(13, 13), {"cell 1@1"}},
        {Vec2i(14, 13), {}},
        // The faction trigger removes itself in its handler: counted, then gone.
        {Vec2i(5, 5), {"cell 2@1"}},
        {Vec2i(5, 5), {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.to.toText());
        lua_State *L = manager.getLuaScript().getLuaState();
        // The table that note() fills is emptied, so each step is compared with its own notes
        // only.
        luaL_dostring(L, "fired = {}");
        walker->setTargetPos(step.to);
        match->world.moveUnitCells(walker, false);
        EXPECT_EQ(step.notes, notes());
    }
    // Trigger 1 fired at (8, 10) and (13, 13), hence 2. It is also the only one left, as trigger 2
    // took itself out of the list.
    EXPECT_EQ(2, manager.getCellTriggerEventList().begin()->second.triggerCount);
    EXPECT_EQ(1u, manager.getCellTriggerEventList().size());

    // 100 frames later a plain timer has run 2 seconds and was called every frame.
    for (int i = 0; i < 100; ++i) {
        ZorvanTest::stepMatchFrame(match->world);
    }
    luaL_dostring(manager.getLuaScript().getLuaState(),
                  "elapsed = resetTimerEvent(plain) afterReset = timerEventSecondsElapsed(plain) "
                  "stopped = stopTimerEvent(zero)");
    lua_State *L = manager.getLuaScript().getLuaState();
    // Two timers called in each of 100 frames give 200 calls. 100 frames are 2.5 seconds, reported
    // as 2, and resetting or stopping a timer answers the seconds it had run.
    for (const auto &expected : std::vector<std::pair<const char *, int>>{
             {"timerCalls", 200}, {"elapsed", 2}, {"afterReset", 0}, {"stopped", 2}}) {
        lua_getglobal(L, expected.first);
        EXPECT_EQ(expected.second, lua_tointeger(L, -1)) << expected.first;
        lua_pop(L, 1);
    }
    // The reset moved the start to the current frame: 1 plus the 100 stepped.
    EXPECT_EQ(101, manager.getTimerTriggerEventList().at(3).startFrame);
    EXPECT_FALSE(manager.getTimerTriggerEventList().at(4).running);
}

// A handler that registers a trigger of its own kind in each call: the new
// one fires from the next pass on, never in the pass that made it (else the
// pass would not end; the handlers stop adding at 20 to keep a fault short).
TEST_F(ScriptEventsTest, TriggersAddedByAHandlerWaitForTheNextPass) {
    bindScriptedMatch();
    Unit *walker = unit(3, northFaction, "worker", Vec2i(2, 2));
    startScript(R"(<startup>
        registerCellTriggerEventForFactionToLocation(0, {5, 5}) startTimerEvent()
    </startup>
    <cellTriggerEvent>
        note('cell ' .. triggeredCellEventId())
        if 20 > #fired then registerCellTriggerEventForFactionToLocation(0, {5, 5}) end
    </cellTriggerEvent>
    <timerTriggerEvent>
        note('timer ' .. triggeredTimerEventId())
        if 20 > #fired then startTimerEvent() end
    </timerTriggerEvent>)");
    lua_State *L = manager.getLuaScript().getLuaState();
    walker->setTargetPos(Vec2i(5, 5));
    match->world.moveUnitCells(walker, false);
    EXPECT_EQ((std::vector<std::string>{"cell 1@1"}), notes());
    match->world.moveUnitCells(walker, false);
    // The first move made trigger 3, so the second fires 1 and 3. Each of those two calls adds
    // another, 4 and 5, which stay silent in this pass.
    EXPECT_EQ((std::vector<std::string>{"cell 1@1", "cell 1@1", "cell 3@1"}), notes());
    // Leaves only timer notes to compare, and also sets the handlers' count towards 20 back to
    // zero.
    luaL_dostring(L, "fired = {}");
    // Timer 2 is older than the first frame's pass, timer 6 (the cell
    // triggers took 3 to 5) older than the second's.
    ZorvanTest::stepMatchFrame(match->world);
    EXPECT_EQ(1u, notes().size());
    ZorvanTest::stepMatchFrame(match->world);
    std::vector<std::string> timers = notes();
    for (std::string &note : timers) {
        // The frame is cut off because the notes come from two different frames and only the order
        // of the timers matters here.
        note = note.substr(0, note.find('@'));
    }
    EXPECT_EQ((std::vector<std::string>{"timer 2", "timer 2", "timer 6"}), timers);
}

TEST_F(ScriptEventsTest, UnitTriggersFollowOnlyTheirUnits) {
    bindScriptedMatch();
    Unit *knight = unit(1, northFaction, "knight", Vec2i(4, 4));
    Unit *peasant = unit(2, southFaction, "peasant", Vec2i(8, 4));
    startScript("<startup>registerUnitTriggerEvent(2)</startup><unitTriggerEvent>"
                "note(lastUnitTriggerEventUnit() .. ' ' .. lastUnitTriggerEventType())</unitTriggerEvent>");
    knight->decHp(5);
    peasant->decHp(5);
    // Unit id, event type, then the frame. The knight lost hit points first and left no note, as
    // only unit 2 is registered.
    EXPECT_EQ((std::vector<std::string>{"2 1@1"}), notes());
    luaL_dostring(manager.getLuaScript().getLuaState(), "unregisterUnitTriggerEvent(2)");
    peasant->decHp(5);
    EXPECT_EQ(1u, notes().size());
}

TEST_F(ScriptEventsTest, AFailingOrRunawayHandlerIsReportedAndTheMatchGoesOn) {
    bindScriptedMatch();
    order(unit(3, northFaction, "worker", Vec2i(2, 8)), "move", Vec2i(12, 8));
    // The area spans 0 to 31 on both axes and the worker stays in it, so its handler breaks once,
    // on entry. The timer handler tests the frame number so that each of its two faults also
    // happens once. The strings kept in the table are about 1000 bytes each, so fewer than 17,000
    // of them pass the memory limit.
    startScript("<startup>registerCellAreaTriggerEvent({0, 0, 31, 31}) startTimerEvent()</startup>"
                "<cellTriggerEvent>error('broken trigger')</cellTriggerEvent>"
                "<timerTriggerEvent>if getWorldFrameCount() == 3 then while true do end end "
                "if getWorldFrameCount() == 4 then local t = {} while true do t[#t + 1] = ('x'):rep(1000) .. #t end "
                "end</timerTriggerEvent>");
    for (int i = 0; i < 60; ++i) {
        EXPECT_NO_THROW(ZorvanTest::stepMatchFrame(match->world));
    }
    EXPECT_EQ(61, frame());
    EXPECT_NE(Vec2i(2, 8), pos(3)) << "the worker walked on";
    // The timer ran away in frame 3 and ate memory in frame 4, the worker's
    // first step broke the trigger.
    ASSERT_EQ(3u, manager.getMessageQueue().size());
    const ScriptManagerMessage &first = manager.getMessageQueue().front();
    EXPECT_EQ("error 0", first.header);
    EXPECT_NE(std::string::npos, first.text.find("[timerTriggerEvent] error: Runtime error: script stopped: it ran"))
        << first.text;
    const ScriptManagerMessage &memory = *std::next(manager.getMessageQueue().begin());
    EXPECT_EQ("error 1", memory.header);
    EXPECT_NE(std::string::npos, memory.text.find("script stopped: it needs more than 16777216 bytes")) << memory.text;
    const ScriptManagerMessage &second = manager.getMessageQueue().back();
    EXPECT_EQ("error 2", second.header);
    EXPECT_NE(std::string::npos, second.text.find("Error calling lua function [cellTriggerEvent]")) << second.text;
    EXPECT_NE(std::string::npos, second.text.find("broken trigger")) << second.text;
    EXPECT_NE(std::string::npos, second.text.find("Lua: tag=<> line=-1 ")) << second.text;
}

TEST_F(ScriptEventsTest, TheGamesOwnScenarioWinsWhenTheWatchIsHeld) {
    bindScriptedMatch();
    match->world.getScenario()->load(std::string(ZorvanTest::sourceRootDir()) + "/scenarios/first_watch/first_watch.xml");
    // Comes after the load, whose script it runs, and before the frame count is moved, so that the
    // timer's start is recorded as frame 1.
    manager.init(&match->world, nullptr);
    // Its timer starts in frame 1; ten minutes are 24000 frames.
    match->world.setFrameCount(1 + 24000 - 2);
    ZorvanTest::stepMatchFrame(match->world);
    // Frame 24000 is 23999 frames after the start, one short; the next step makes it 24000 and the
    // match ends.
    EXPECT_FALSE(manager.getGameOver());
    ZorvanTest::stepMatchFrame(match->world);
    EXPECT_EQ(24001, frame());
    EXPECT_TRUE(manager.getGameOver());
    EXPECT_TRUE(manager.getPlayerModifiers(0).winner);
    EXPECT_FALSE(manager.getPlayerModifiers(1).winner);
    EXPECT_FALSE(manager.getTimerTriggerEventList().at(1).running);
}

}  // namespace
