// The scripts' triggers: cell and area triggers that fire when units move,
// timers, the day and night trigger and unit triggers, with the engine
// functions that register and query them and the script's own saved data.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include <lua.hpp>

#include "facilities/game_constants.h"
#include "game/script/script_manager.h"
#include "game/script/script_engine_function.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/time_flow.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec4i;
using Shared::Lua::LuaArguments;
using Shared::Lua::LuaFunction;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::formatInt64;
using Shared::Util::SystemFlags;

namespace {

// World frames per game second, the unit of the timers.
const int framesPerSecond = GameConstants::updateFps;

// The handlers' names, made once: timers may call theirs on every frame.
const std::string cellTriggerHandler = "cellTriggerEvent";
// Called by onTimerTriggerEvent for each timer that is due. The script learns which one from
// triggeredTimerEventId.
const std::string timerTriggerHandler = "timerTriggerEvent";
// Called without context: no field here tells the handler whether it is day or night.
const std::string dayNightTriggerHandler = "dayNightTriggerEvent";

// The text is made only while the Lua log is on: the cell-trigger pass runs
// on every step of every unit.
template <typename Text>
void traceTrigger(const char *function, int line, Text text) {
    // The callable runs only inside this test, so building the strings costs nothing while the log
    // is off.
    if (SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, function, line,
                                 text().c_str());
    }
}

// Fills the five fields that describe what to watch for. What changes later, the trigger count and
// the units inside the area, stays as the default constructor left it.
CellTriggerEvent cellTrigger(CellTriggerEventType type, int sourceId, int destId, const Vec2i &destPos,
                             const Vec2i &destPosEnd) {
    CellTriggerEvent trigger;
    trigger.type = type;
    trigger.sourceId = sourceId;
    trigger.destId = destId;
    trigger.destPos = destPos;
    trigger.destPosEnd = destPosEnd;
    return trigger;
}

// x and y of the area are its first cell, z and w its last, and both belong to it: 10, 20, 15, 25
// covers 6 by 6 cells. The corners are not sorted. An area whose last cell lies before its first
// matches no unit, because findAreaEntryCell then finds no cell.
CellTriggerEvent areaTrigger(CellTriggerEventType type, int sourceId, const Vec4i &area) {
    return cellTrigger(type, sourceId, 0, Vec2i(area.x, area.y), Vec2i(area.z, area.w));
}

}  // namespace

// The C functions behind the trigger and saved-data engine functions.
class ScriptManagerTriggerFunctions {
public:
    // Common way in for the functions below: the shared helper gets the Lua state and the name and
    // line of the caller, and the body gets the manager and the arguments. The bodies hold just
    // the reading of arguments and one call.
    template <typename Body>
    static int call(lua_State *L, const char *functionName, int line, Body body) {
        return ScriptEngineFunction::call(L, __FILE__, functionName, line, body);
    }

    // A registration of a source (unit id or faction index) and a destination
    // unit id.
    template <int (ScriptManager::*member)(int, int)>
    static int registerToUnit(lua_State *L) {
        return call(L, "ScriptManager::registerToUnit", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            // Arguments are counted from the end: -1 is the last, here the destination, and -2 the
            // one before it, the source. The last is read into a local first because C++ leaves
            // open in which order the arguments of one call are evaluated.
            const int destUnitId = arguments.getInt(-1);
            arguments.returnInt((manager.*member)(arguments.getInt(-2), destUnitId));
        });
    }

    // A registration of a source and a cell.
    template <int (ScriptManager::*member)(int, const Vec2i &)>
    static int registerToLocation(lua_State *L) {
        return call(L, "ScriptManager::registerToLocation", __LINE__,
                    [](ScriptManager &manager, LuaArguments &arguments) {
                        // The cell comes as one argument, the last, so the source is still at -2.
                        const Vec2i pos = arguments.getVec2i(-1);
                        arguments.returnInt((manager.*member)(arguments.getInt(-2), pos));
                    });
    }

    // A registration of a source and an area.
    template <int (ScriptManager::*member)(int, const Vec4i &)>
    static int registerToArea(lua_State *L) {
        return call(L, "ScriptManager::registerToArea", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            // The whole area is one argument too, with its four numbers in the order that
            // areaTrigger expects.
            const Vec4i area = arguments.getVec4i(-1);
            arguments.returnInt((manager.*member)(arguments.getInt(-2), area));
        });
    }

    static int registerCellAreaTriggerEvent(lua_State *L) {
        return call(L, "ScriptManager::registerCellAreaTriggerEvent", __LINE__,
                    [](ScriptManager &manager, LuaArguments &arguments) {
                        arguments.returnInt(manager.registerCellAreaTriggerEvent(arguments.getVec4i(-1)));
                    });
    }

    // A function of one id or number that answers an int.
    template <typename Member, Member member>
    static int intOfInt(lua_State *L) {
        // The member's type is a template parameter of its own because const and other members
        // have different types. The table in find spells it out for each entry.
        return call(L, "ScriptManager::intOfInt", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            arguments.returnInt((manager.*member)(arguments.getInt(-1)));
        });
    }

    // A function without arguments that answers an int.
    template <int (ScriptManager::*member)()>
    static int newId(lua_State *L) {
        return call(L, "ScriptManager::newId", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            arguments.returnInt((manager.*member)());
        });
    }

    // For calls with one id and no answer: nothing is returned to the script.
    template <void (ScriptManager::*member)(int)>
    static int actionOfInt(lua_State *L) {
        return call(L, "ScriptManager::actionOfInt", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            (manager.*member)(arguments.getInt(-1));
        });
    }

    template <void (ScriptManager::*member)()>
    static int action(lua_State *L) {
        return call(L, "ScriptManager::action", __LINE__,
                    [](ScriptManager &manager, LuaArguments &) { (manager.*member)(); });
    }

    // One of the manager's trigger-context fields.
    template <int ScriptManager::*field>
    static int fieldValue(lua_State *L) {
        // Reads the field at the moment of the call. The trigger passes set these fields just
        // before they call a handler, so a script should ask from inside the handler; later passes
        // overwrite them.
        return call(L, "ScriptManager::fieldValue", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            arguments.returnInt(manager.*field);
        });
    }

    static int storeSaveGameData(lua_State *L) {
        return call(L, "ScriptManager::storeSaveGameData", __LINE__,
                    [](ScriptManager &manager, LuaArguments &arguments) {
                        // The script passes the name first and the value last, so the value is at
                        // -1 and the name at -2.
                        const std::string value = arguments.getString(-1);
                        manager.storeSaveGameData(arguments.getString(-2), value);
                    });
    }

    static int loadSaveGameData(lua_State *L) {
        return call(L, "ScriptManager::loadSaveGameData", __LINE__,
                    [](ScriptManager &manager, LuaArguments &arguments) {
                        arguments.returnString(manager.loadSaveGameData(arguments.getString(-1)));
                    });
    }

    // The function of that engine-function name; null for a name of other work.
    static LuaFunction find(const std::string &name) {
        typedef ScriptManager M;
        // Built once, on the first call, and shared by later ones. The names are what scripts
        // call, so renaming one breaks the scripts that use it, while the C++ member behind it may
        // change freely.
        static const std::pair<const char *, LuaFunction> built[] = {
            {"registerCellTriggerEventForUnitToUnit", registerToUnit<&M::registerCellTriggerEventForUnitToUnit>},
            {"registerCellTriggerEventForUnitToLocation",
             registerToLocation<&M::registerCellTriggerEventForUnitToLocation>},
            {"registerCellTriggerEventForFactionToUnit", registerToUnit<&M::registerCellTriggerEventForFactionToUnit>},
            {"registerCellTriggerEventForFactionToLocation",
             registerToLocation<&M::registerCellTriggerEventForFactionToLocation>},
            {"registerCellAreaTriggerEventForUnitToLocation",
             registerToArea<&M::registerCellAreaTriggerEventForUnitToLocation>},
            {"registerCellAreaTriggerEventForFactionToLocation",
             registerToArea<&M::registerCellAreaTriggerEventForFactionToLocation>},
            {"registerCellAreaTriggerEvent", registerCellAreaTriggerEvent},
            {"getCellTriggerEventCount", intOfInt<int (M::*)(int) const, &M::getCellTriggerEventCount>},
            {"unregisterCellTriggerEvent", actionOfInt<&M::unregisterCellTriggerEvent>},
            {"startTimerEvent", newId<&M::startTimerEvent>},
            {"startEfficientTimerEvent", intOfInt<int (M::*)(int), &M::startEfficientTimerEvent>},
            {"resetTimerEvent", intOfInt<int (M::*)(int), &M::resetTimerEvent>},
            {"stopTimerEvent", intOfInt<int (M::*)(int), &M::stopTimerEvent>},
            {"timerEventSecondsElapsed", intOfInt<int (M::*)(int) const, &M::getTimerEventSecondsElapsed>},
            {"triggeredCellEventId", fieldValue<&M::currentCellTriggeredEventId>},
            {"triggeredTimerEventId", fieldValue<&M::currentTimerTriggeredEventId>},
            {"triggeredEventAreaEntryUnitId", fieldValue<&M::currentCellTriggeredEventAreaEntryUnitId>},
            {"triggeredEventAreaExitUnitId", fieldValue<&M::currentCellTriggeredEventAreaExitUnitId>},
            {"triggeredCellEventUnitId", fieldValue<&M::currentCellTriggeredEventUnitId>},
            {"registerDayNightEvent", action<&M::registerDayNightEvent>},
            {"unregisterDayNightEvent", action<&M::unregisterDayNightEvent>},
            {"registerUnitTriggerEvent", actionOfInt<&M::registerUnitTriggerEvent>},
            {"unregisterUnitTriggerEvent", actionOfInt<&M::unregisterUnitTriggerEvent>},
            {"lastUnitTriggerEventUnit", fieldValue<&M::lastUnitTriggerEventUnitId>},
            {"lastUnitTriggerEventType", fieldValue<&M::lastUnitTriggerEventType>},
            {"storeSaveGameData", storeSaveGameData},
            {"loadSaveGameData", loadSaveGameData},
        };
        // A plain search from the top with an exact match, case included.
        for (const auto &entry : built) {
            if (name == entry.first) {
                return entry.second;
            }
        }
        return nullptr;
    }
};

LuaFunction ScriptManager::findTriggerEngineFunction(const std::string &name) {
    return ScriptManagerTriggerFunctions::find(name);
}

// ---- Cell and area triggers ----

int ScriptManager::takeEventId() {
    // Cell triggers and timers draw from this one sequence, so an id is never used for both. The
    // test comes before the increment, which would overflow at the largest int; that last number
    // itself is not handed out.
    if (currentEventId == INT_MAX) {
        throw talvor_runtime_error("No more trigger ids: " + formatInt64(currentEventId) + " were handed out", true);
    }
    return currentEventId++;
}

int ScriptManager::addCellTrigger(const CellTriggerEvent &trigger, const std::string &target) {
    // Taken before the list is touched: when the ids have run out, the exception leaves the list
    // as it was.
    const int eventId = takeEventId();
    cellTriggerEventList[eventId] = trigger;
    traceTrigger(__FUNCTION__, __LINE__, [&] {
        return "type = " + formatInt64(trigger.type) + " source = " + formatInt64(trigger.sourceId) + " target " +
               target + " eventId = " + formatInt64(eventId);
    });
    return eventId;
}

// Both numbers are unit ids. The two cells are unused for this type and set to 0, 0, because the
// destination's place is looked up anew on each test and may move.
int ScriptManager::registerCellTriggerEventForUnitToUnit(int sourceUnitId, int destUnitId) {
    return addCellTrigger(cellTrigger(ctetUnitToUnit, sourceUnitId, destUnitId, Vec2i(0, 0), Vec2i(0, 0)),
                          "unit " + formatInt64(destUnitId));
}

// Here the destination is a fixed cell and no unit, so destId is 0 and not looked at.
int ScriptManager::registerCellTriggerEventForUnitToLocation(int unitId, const Vec2i &pos) {
    return addCellTrigger(cellTrigger(ctetUnitToLocation, unitId, 0, pos, Vec2i(0, 0)), pos.toText());
}

// sourceId holds a faction index here, not a unit id. Which of the two it is follows from the
// trigger's type alone, in cellTriggerFires.
int ScriptManager::registerCellTriggerEventForFactionToUnit(int factionIndex, int destUnitId) {
    return addCellTrigger(cellTrigger(ctetFactionToUnit, factionIndex, destUnitId, Vec2i(0, 0), Vec2i(0, 0)),
                          "unit " + formatInt64(destUnitId));
}

int ScriptManager::registerCellTriggerEventForFactionToLocation(int factionIndex, const Vec2i &pos) {
    return addCellTrigger(cellTrigger(ctetFactionToLocation, factionIndex, 0, pos, Vec2i(0, 0)), pos.toText());
}

// Fires on each step that ends inside the area, not just on the way in: this type keeps no record
// of who is inside.
int ScriptManager::registerCellAreaTriggerEventForUnitToLocation(int unitId, const Vec4i &area) {
    return addCellTrigger(areaTrigger(ctetUnitToArea, unitId, area), area.toText());
}

int ScriptManager::registerCellAreaTriggerEventForFactionToLocation(int factionIndex, const Vec4i &area) {
    return addCellTrigger(areaTrigger(ctetFactionToArea, factionIndex, area), area.toText());
}

// The source is -1 because it is not compared for this type: any unit can set it off. It fires
// once when a unit comes in and once when it leaves, and both count as a firing.
int ScriptManager::registerCellAreaTriggerEvent(const Vec4i &area) {
    return addCellTrigger(areaTrigger(ctetAnyUnitInArea, -1, area), area.toText());
}

// 0 stands both for a trigger that has not fired and for an id that is not in the list.
int ScriptManager::getCellTriggerEventCount(int eventId) const {
    const auto found = cellTriggerEventList.find(eventId);
    return found != cellTriggerEventList.end() ? found->second.triggerCount : 0;
}

// Does two things: removes the given trigger, at once or later, and clears out removals left over
// from an earlier pass. During a pass the entry must stay, since onCellTriggerEvent still holds an
// iterator to it while the handler runs.
void ScriptManager::unregisterCellTriggerEvent(int eventId) {
    if (cellTriggerEventList.find(eventId) != cellTriggerEventList.end()) {
        if (inCellTriggerEvent) {
            // A pass over the list runs: the trigger goes when it has ended.
            unRegisterCellTriggerEventList.push_back(eventId);
        } else {
            cellTriggerEventList.erase(eventId);
        }
    }
    // Reached with an id that need not exist: onCellTriggerEvent passes -1 just for this step. An
    // id noted twice does no harm, as erasing an absent key changes nothing.
    if (!inCellTriggerEvent && !unRegisterCellTriggerEventList.empty()) {
        for (const int deferredId : unRegisterCellTriggerEventList) {
            cellTriggerEventList.erase(deferredId);
        }
        unRegisterCellTriggerEventList.clear();
    }
}

// Tells whether a unit of that size at pos counts as inside the area, and if so sets cell. On
// false, cell is left untouched. Takes constant time whatever the size of the area.
bool ScriptManager::findAreaEntryCell(const CellTriggerEvent &trigger, int unitSize, const Vec2i &pos,
                                      Vec2i &cell) const {
    // The area's cells are walked x first, then y; the first cell c whose
    // footprint (c .. c + size - 1) holds pos is the one the walk would stop
    // at. Worked out at once instead of walking: areas may be large and the
    // test runs on every step of every unit.
    const int firstX = std::max(trigger.destPos.x, pos.x - unitSize + 1);
    const int firstY = std::max(trigger.destPos.y, pos.y - unitSize + 1);
    // For the area 10, 20 to 15, 25 and size 2, pos 12, 22 gives the cell 11, 21. Pos 16, 22 still
    // counts, with x = 15, since the footprint at 15 reaches 16. At pos 17, 22 the first x would
    // be 16, beyond 15, so it is outside. At pos 9, 22 it is 10, beyond 9, and outside too.
    if (firstX > std::min(trigger.destPosEnd.x, pos.x) || firstY > std::min(trigger.destPosEnd.y, pos.y)) {
        return false;
    }
    cell = Vec2i(firstX, firstY);
    return true;
}

// Answers whether this unit sets the trigger off now. For ctetAnyUnitInArea it is more than a
// question: it also updates the trigger's record of units inside and the entry or exit field, so
// it must be called just once per trigger and step. The caller must have checked that world is not
// null.
bool ScriptManager::cellTriggerFires(CellTriggerEvent &trigger, const Unit &unit) {
    const Map &map = *world->getMap();
    const Vec2i pos = unit.getPos();
    const UnitType *type = unit.getType();
    // The footprint tests only count cells of the map.
    const bool onMap = map.isInside(pos) && map.isInsideSurface(Map::toSurfCoords(pos));
    Vec2i cell;
    switch (trigger.type) {
    case ctetUnitToUnit:
    case ctetFactionToUnit: {
        const int source = trigger.type == ctetUnitToUnit ? unit.getId() : unit.getFactionIndex();
        // The lookup is made only when the source matches. It can give null, for a destination
        // unit that is not found, and then the trigger stays quiet.
        const Unit *dest = source == trigger.sourceId ? world->lookupUnitById(trigger.destId) : nullptr;
        // Standing on the destination's cells or next to them is enough. The size used is that of
        // the destination's type.
        return dest != nullptr && onMap &&
               (map.isInUnitTypeCells(dest->getType(), dest->getPos(), pos) ||
                map.isNextToUnitTypeCells(dest->getType(), dest->getPos(), pos));
    }
    case ctetUnitToLocation:
    case ctetFactionToLocation: {
        const int source = trigger.type == ctetUnitToLocation ? unit.getId() : unit.getFactionIndex();
        // The moving unit's own footprint is laid at the target cell and must hold its position,
        // so a larger unit can fire from more cells than the target alone.
        return source == trigger.sourceId && onMap && map.isInUnitTypeCells(type, trigger.destPos, pos);
    }
    case ctetUnitToArea:
    case ctetFactionToArea: {
        const int source = trigger.type == ctetUnitToArea ? unit.getId() : unit.getFactionIndex();
        return source == trigger.sourceId && onMap && findAreaEntryCell(trigger, type->getSize(), pos, cell);
    }
    case ctetAnyUnitInArea: {
        // A position off the map counts as outside, so a unit that was recorded inside fires its
        // exit from there.
        const bool inside = onMap && findAreaEntryCell(trigger, type->getSize(), pos, cell);
        // The record turns a state into events. Unit 7 steps in: it is noted and fires with entry
        // id 7. Its further steps inside do not fire. When it steps out it is struck off and fires
        // with exit id 7.
        const auto recorded = trigger.unitsInsideArea.find(unit.getId());
        if (recorded == trigger.unitsInsideArea.end()) {
            if (!inside) {
                return false;
            }
            currentCellTriggeredEventAreaEntryUnitId = unit.getId();
            // The cell is kept as text for the record; the tests here look only at whether the
            // unit has an entry.
            trigger.unitsInsideArea[unit.getId()] = cell.toText();
            return true;
        }
        if (inside) {
            return false;
        }
        currentCellTriggeredEventAreaExitUnitId = unit.getId();
        trigger.unitsInsideArea.erase(recorded);
        return true;
    }
    default:
        return false;
    }
}

// Tests one unit against the registered triggers and calls the script's handler for each that
// fires. Nothing happens while rootNode is set. Handlers may register, unregister or move units
// meanwhile, and the steps below are arranged around that.
void ScriptManager::onCellTriggerEvent(const Unit *unit) {
    if (cellTriggerEventList.empty() || rootNode != nullptr) {
        return;
    }
    traceTrigger(__FUNCTION__, __LINE__, [&] {
        return "unit = " + formatInt64(unit != nullptr ? unit->getId() : -1) +
               " triggers = " + formatInt64(static_cast<int64_t>(cellTriggerEventList.size()));
    });
    // Ids start at 1, so -1 removes nothing itself: the call only carries out waiting removals,
    // and not even those inside an outer pass. It may empty the list, which is why emptiness is
    // tested again before rbegin is used.
    unregisterCellTriggerEvent(-1);
    if (unit == nullptr || world == nullptr || cellTriggerEventList.empty()) {
        return;
    }
    // A handler may move units itself, which runs a pass inside this one: the
    // outer pass's deferral must hold until the outer pass ends.
    const bool outerPass = inCellTriggerEvent;
    inCellTriggerEvent = true;
    // By id, not by iterator: handlers add triggers during the pass and
    // removals only wait. A trigger added during the pass (a larger id) waits
    // for the next one: a handler that adds a trigger each time would else
    // keep the pass going for ever.
    const int lastEventId = cellTriggerEventList.rbegin()->first;
    // If the largest id is 8 when the pass starts and a handler registers 9, the loop ends before
    // 9.
    for (auto entry = cellTriggerEventList.begin();
         entry != cellTriggerEventList.end() && entry->first <= lastEventId;) {
        const int eventId = entry->first;
        // Cleared for each trigger, so a handler never sees the entry or exit unit of the trigger
        // before it. cellTriggerFires sets the entry or exit field again when it applies.
        currentCellTriggeredEventUnitId = 0;
        currentCellTriggeredEventAreaEntryUnitId = 0;
        currentCellTriggeredEventAreaExitUnitId = 0;
        if (cellTriggerFires(entry->second, *unit)) {
            // Context and count are set before the handler is called, because the script reads
            // them from within it through triggeredCellEventId, triggeredCellEventUnitId and
            // getCellTriggerEventCount.
            currentCellTriggeredEventUnitId = unit->getId();
            currentCellTriggeredEventId = eventId;
            ++entry->second.triggerCount;
            traceTrigger(__FUNCTION__, __LINE__, [&] {
                return "firing eventId = " + formatInt64(eventId) + " unit = " + formatInt64(unit->getId());
            });
            callEventHandler(cellTriggerHandler);
        }
        // Finds the next larger id afresh, after whatever the handler did to the list.
        entry = cellTriggerEventList.upper_bound(eventId);
    }
    // Puts back the outer value rather than false, so that only the end of the outermost pass
    // allows removals again. Those noted meanwhile are carried out by the next
    // unregisterCellTriggerEvent call.
    inCellTriggerEvent = outerPass;
}

// ---- Timers ----

int ScriptManager::startTimerEvent() {
    // 0 seconds means no waiting time: such a timer is due on each pass and runs until the script
    // stops it.
    return startEfficientTimerEvent(0);
}

// With more than 0 seconds the timer fires once, when that time has passed, and is then stopped.
// With 0 or less it behaves like one from startTimerEvent. The start is the current world frame,
// so timers follow game time and not the clock.
int ScriptManager::startEfficientTimerEvent(int triggerSeconds) {
    TimerTriggerEvent timer;
    timer.running = true;
    timer.startFrame = requireWorld().getFrameCount();
    timer.endFrame = 0;
    timer.triggerSecondsElapsed = triggerSeconds;
    const int eventId = takeEventId();
    timerTriggerEventList[eventId] = timer;
    traceTrigger(__FUNCTION__, __LINE__,
                 [&] { return "seconds = " + formatInt64(triggerSeconds) + " eventId = " + formatInt64(eventId); });
    return eventId;
}

// A running timer is measured up to the current frame, a stopped one up to the frame it was
// stopped at.
int ScriptManager::timerSecondsElapsed(const TimerTriggerEvent &timer) const {
    const int64_t until = timer.running ? requireWorld().getFrameCount() : timer.endFrame;
    // Whole seconds, with the rest cut off: if a second had 40 frames, 119 frames would give 2 and
    // 120 would give 3.
    return static_cast<int>((until - timer.startFrame) / framesPerSecond);
}

// Starts the count again and answers the seconds that had passed before. A stopped timer runs
// again after this, so one with a waiting time can fire once more. The waiting time itself is
// kept. An unknown id gives 0.
int ScriptManager::resetTimerEvent(int eventId) {
    const auto found = timerTriggerEventList.find(eventId);
    if (found == timerTriggerEventList.end()) {
        return 0;
    }
    TimerTriggerEvent &timer = found->second;
    // Must come before the start frame is overwritten, else the answer would be 0.
    const int elapsed = timerSecondsElapsed(timer);
    timer.running = true;
    timer.startFrame = requireWorld().getFrameCount();
    timer.endFrame = 0;
    traceTrigger(__FUNCTION__, __LINE__, [&] {
        return "timers = " + formatInt64(static_cast<int64_t>(timerTriggerEventList.size())) +
               " eventId = " + formatInt64(eventId) + " elapsed = " + formatInt64(elapsed);
    });
    return elapsed;
}

// Stops the count but keeps the timer in the list, so its seconds can still be asked for and
// resetTimerEvent can start it again. An unknown id gives 0.
int ScriptManager::stopTimerEvent(int eventId) {
    const auto found = timerTriggerEventList.find(eventId);
    if (found == timerTriggerEventList.end()) {
        return 0;
    }
    TimerTriggerEvent &timer = found->second;
    // Set before the seconds are worked out below, because timerSecondsElapsed measures a stopped
    // timer up to endFrame.
    timer.endFrame = requireWorld().getFrameCount();
    timer.running = false;
    const int elapsed = timerSecondsElapsed(timer);
    traceTrigger(__FUNCTION__, __LINE__, [&] {
        return "timers = " + formatInt64(static_cast<int64_t>(timerTriggerEventList.size())) +
               " eventId = " + formatInt64(eventId) + " start = " + formatInt64(timer.startFrame) +
               " end = " + formatInt64(timer.endFrame) + " elapsed = " + formatInt64(elapsed);
    });
    return elapsed;
}

// 0 for an unknown id looks the same as a timer in its first second.
int ScriptManager::getTimerEventSecondsElapsed(int eventId) const {
    const auto found = timerTriggerEventList.find(eventId);
    return found != timerTriggerEventList.end() ? timerSecondsElapsed(found->second) : 0;
}

// Walks the timers by ascending id and calls the handler for those that are due. No flag like the
// one for cell triggers is needed: nothing in this walk or in the timer functions removes a timer,
// and stopping one only marks it.
void ScriptManager::onTimerTriggerEvent() {
    if (timerTriggerEventList.empty() || rootNode != nullptr || world == nullptr) {
        return;
    }
    // Read once, so that the timers of one pass are measured against the same frame.
    const int frameCount = world->getFrameCount();
    // Timers started by a handler wait for the next frame, as in the cell
    // trigger pass.
    const int lastEventId = timerTriggerEventList.rbegin()->first;
    for (auto entry = timerTriggerEventList.begin();
         entry != timerTriggerEventList.end() && entry->first <= lastEventId;) {
        const int eventId = entry->first;
        const TimerTriggerEvent &timer = entry->second;
        // The first test lets timers without a waiting time through on each pass. For the others,
        // if a second had 40 frames, a timer of 5 seconds started at frame 100 would be due from
        // frame 300 on.
        const bool due = timer.running && (timer.triggerSecondsElapsed <= 0 ||
                                           (frameCount - timer.startFrame) / framesPerSecond >=
                                               timer.triggerSecondsElapsed);
        if (due) {
            // Set before the call, since the handler serves all timers and needs the id to tell
            // them apart.
            currentTimerTriggeredEventId = eventId;
            callEventHandler(timerTriggerHandler);
            // The handler may have reset it; an efficient timer fires once.
            const auto after = timerTriggerEventList.find(eventId);
            // A timer without a waiting time is left running and is due again on the next pass.
            // One with a waiting time is stopped even if its own handler has just reset it.
            if (after != timerTriggerEventList.end() && after->second.triggerSecondsElapsed > 0) {
                stopTimerEvent(eventId);
            }
        }
        // Searched by id again, so timers the handler started have no influence on where the walk
        // goes on.
        entry = timerTriggerEventList.upper_bound(eventId);
    }
}

// ---- Day and night, units ----

void ScriptManager::registerDayNightEvent() {
    // Registering twice changes nothing: it is one flag for the whole script, with no id.
    registeredDayNightEvent = true;
}

void ScriptManager::unregisterDayNightEvent() {
    // The last status stays: registering again fires on the next change only.
    registeredDayNightEvent = false;
}

// Meant to be called again and again: it compares the time of day with the last status and calls
// the handler only on a change.
void ScriptManager::onDayNightTriggerEvent() {
    if (!registeredDayNightEvent || world == nullptr) {
        return;
    }
    const TimeFlow *timeFlow = world->getTimeFlow();
    const bool isDay = timeFlow->isDay();
    // 1 stands for day and 2 for night. Any other status matches neither, so the first check after
    // registering fires whatever the time is. With status 1 nothing happens until isDay turns
    // false; then the status becomes 2 and the handler runs.
    if ((isDay && lastDayNightTriggerStatus == 1) || (!isDay && lastDayNightTriggerStatus == 2)) {
        return;
    }
    // Stored before the handler is called, so a check made from within it finds the change already
    // dealt with.
    lastDayNightTriggerStatus = isDay ? 1 : 2;
    std::printf("Triggering daynight event isDay: %d [%f]\n", isDay ? 1 : 0, timeFlow->getTime());
    callEventHandler(dayNightTriggerHandler);
}

// 0 means that no event type is recorded yet. Registering a unit again sets its entry back to 0.
void ScriptManager::registerUnitTriggerEvent(int unitId) {
    unitTriggerEventList[unitId] = 0;
}

// An id that was not registered is ignored.
void ScriptManager::unregisterUnitTriggerEvent(int unitId) {
    unitTriggerEventList.erase(unitId);
}

}}  // namespace Zorvan::Game
