/*
 * Runs a scenario's Lua scripts against a match and gives them the engine functions they call.
 * init makes this manager the active one, registers the engine functions, loads the scenario's
 * code and then calls the start functions, restoring a saved game on the way. A call from Lua goes
 * through a static C function to the active manager's members. Errors come back through
 * reportError, which logs them and queues a message; pushMessage, popMessage and onMessageBoxOk
 * move that queue through the single message box. Queued messages count against the script's
 * memory limit until they are popped.
 */
#include "game/script/script_manager.h"

#include <cstdio>
#include <utility>

#include <lua.hpp>

#include "game/script/script_engine_function.h"
#include "game/script/script_manager_flow_functions.h"
#include "game/script/script_manager_interface_functions.h"
#include "game/script/script_manager_unit_functions.h"
#include "global/lang.h"
#include "lua/lua_arguments.h"
#include "lua/lua_run_limits.h"
#include "lua/lua_script_random.h"
#include "platform/common/file_utils.h"
#include "type_instances/faction.h"
#include "util/conversion.h"
#include "util/error_reason.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/scenario.h"
#include "world/world.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Lua::LuaArguments;
using Shared::Lua::LuaFunction;
using Shared::Lua::LuaScript;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

// Lua hands an engine function only its lua_State, so this pointer is how the function finds the
// match it acts on. It owns nothing: init sets it and the destructor clears it.
ScriptManager *ScriptManager::activeScriptManager = nullptr;

namespace {

// Scripts call the functions by these names, and each one needs a match in implemented(). Adding
// or removing a name means changing engineFunctionCount too: too many names fail to compile, and
// too few leave null pointers at the end, from which registerAll would build a std::string.
const char *const engineFunctionNames[ScriptManager::engineFunctionCount] = {
    "networkShowMessageForFaction", "networkShowMessageForTeam", "networkSetCameraPositionForFaction",
    "networkSetCameraPositionForTeam", "showMessage", "setDisplayText", "addConsoleText", "addConsoleLangText",
    "DisplayFormattedText", "displayFormattedText", "DisplayFormattedLangText", "displayFormattedLangText",
    "clearDisplayText", "setCameraPosition", "shakeCamera", "shakeCameraOnUnit", "createUnit",
    "createUnitNoSpacing", "setLockedUnitForFaction", "destroyUnit", "giveKills", "morphToUnit", "moveToUnit",
    "playStaticSound", "playStreamingSound", "stopStreamingSound", "stopAllSound", "togglePauseGame",
    "playStaticVideo", "stopAllVideo", "giveResource", "givePositionCommand", "giveProductionCommand",
    "giveAttackCommand", "giveUpgradeCommand", "giveAttackStoppedCommand", "disableAi", "enableAi", "getAiEnabled",
    "disableConsume", "enableConsume", "getConsumeEnabled", "setPlayerAsWinner", "endGame",
    "startPerformanceTimer", "endPerformanceTimer", "getPerformanceTimerResults",
    "registerCellTriggerEventForUnitToUnit", "registerCellTriggerEventForUnitToLocation",
    "registerCellTriggerEventForFactionToUnit", "registerCellTriggerEventForFactionToLocation",
    "registerCellAreaTriggerEventForUnitToLocation", "registerCellAreaTriggerEventForFactionToLocation",
    "registerCellAreaTriggerEvent", "getCellTriggerEventCount", "unregisterCellTriggerEvent", "startTimerEvent",
    "startEfficientTimerEvent", "resetTimerEvent", "stopTimerEvent", "timerEventSecondsElapsed",
    "triggeredCellEventId", "triggeredTimerEventId", "triggeredEventAreaEntryUnitId",
    "triggeredEventAreaExitUnitId", "triggeredCellEventUnitId", "setRandomGenInit", "getRandomGen",
    "getWorldFrameCount", "startLocation", "isUnitAlive", "unitPosition", "setUnitPosition", "addCellMarker",
    "removeCellMarker", "showMarker", "unitFaction", "unitName", "resourceAmount", "lastCreatedUnitName",
    "lastCreatedUnit", "lastDeadUnitName", "lastDeadUnit", "lastDeadUnitCauseOfDeath", "lastDeadUnitKillerName",
    "lastDeadUnitKiller", "lastAttackedUnitName", "lastAttackedUnit", "lastAttackingUnitName", "lastAttackingUnit",
    "unitCount", "unitCountOfType", "isGameOver", "gameWon", "getSystemMacroValue", "scenarioDir", "getPlayerName",
    "playerName", "loadScenario", "getUnitsForFaction", "getUnitCurrentField", "isFreeCellsOrHasUnit",
    "isFreeCells", "humanFaction", "highlightUnit", "unhighlightUnit", "giveStopCommand", "selectUnit",
    "unselectUnit", "addUnitToGroupSelection", "recallGroupSelection", "removeUnitFromGroupSelection",
    "setAttackWarningsEnabled", "getAttackWarningsEnabled", "getIsDayTime", "getIsNightTime", "getTimeOfDay",
    "registerDayNightEvent", "unregisterDayNightEvent", "registerUnitTriggerEvent", "unregisterUnitTriggerEvent",
    "lastUnitTriggerEventUnit", "lastUnitTriggerEventType", "getUnitProperty", "getUnitPropertyName",
    "disableSpeedChange", "enableSpeedChange", "getSpeedChangeEnabled", "storeSaveGameData", "loadSaveGameData",
    "getFactionPlayerType",
};

// The size of each part of an error report, as the log lines are cut.
const std::size_t reportPartSize = 8096;

void traceLua(const char *function, int line) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d]\n", __FILE_NAME__, function, line);
    }
}

// A report goes to the error log, and to the system log when that is on; the
// text is data, never a format.
void logReport(const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "%s", text.c_str());
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "%s", text.c_str());
    }
}

// Needs a non-empty text, since back() is undefined on an empty one; asFunctionBody tests for that
// first.
bool endsInNameCharacter(const std::string &text) {
    const char last = text.back();
    return (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z') || (last >= '0' && last <= '9') ||
           last == '_';
}

// The script text between the opening and an "end" that closes it.
std::string asFunctionBody(const std::string &opening, const std::string &scriptCode) {
    // With the opening "function startup()" and the code "x = 1" the result is "function
    // startup()x = 1 end" and a line break; code ending in ")" gets its "end" directly.
    std::string wrapped = opening + scriptCode;
    // A "--" comment on the last line would swallow the closing "end"; a line
    // break after the last line moves none of the script's lines.
    const std::size_t lastLineBreak = scriptCode.find_last_of('\n');
    const std::size_t lastLine = lastLineBreak == std::string::npos ? 0 : lastLineBreak + 1;
    if (scriptCode.find("--", lastLine) != std::string::npos) {
        wrapped += "\n";
    } else if (!scriptCode.empty() && endsInNameCharacter(scriptCode)) {
        // "x = 1" or "f = g" glued to "end" would read as one word.
        wrapped += " ";
    }
    return wrapped + "end\n";
}

}  // namespace

// The C functions behind the scripts' engine functions. Each reads its
// arguments, calls the manager's member of the same meaning and pushes its
// results; an error of the member or of an argument is reported to the player
// and the script goes on after the call.
class ScriptManagerEngineFunctions {
public:
    template <typename Body>
    static int call(lua_State *L, const char *functionName, int line, Body body) {
        return ScriptEngineFunction::call(L, __FILE__, functionName, line, body);
    }

    static int loadScenario(lua_State *L) {
        return call(L, "ScriptManager::loadScenario", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            // Negative indexes count back from the last argument: in loadScenario("name", 1) the
            // flag is at -1 and the name at -2. A number other than 0 sets keepFactions.
            const bool keepFactions = arguments.getInt(-1) != 0;
            manager.loadScenario(arguments.getString(-2), keepFactions);
        });
    }

    // A function of one faction index that changes a switch.
    template <void (ScriptManager::*member)(int)>
    static int factionSwitch(lua_State *L) {
        // Each member gives its own instance, a plain function that Lua can hold without further
        // state. Reports and logs say factionSwitch for disableAi and setPlayerAsWinner alike, so
        // the Lua line in the report is what tells the calls apart.
        return call(L, "ScriptManager::factionSwitch", __LINE__,
                    [](ScriptManager &manager, LuaArguments &arguments) { (manager.*member)(arguments.getInt(-1)); });
    }

    // A function of one faction index that answers a flag as 1 or 0.
    template <bool (ScriptManager::*member)(int) const>
    static int factionFlag(lua_State *L) {
        return call(L, "ScriptManager::factionFlag", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            // The flag goes out as a number, so a script has to compare it with 1 or 0: in a Lua
            // condition the number 0 counts as true.
            arguments.returnInt((manager.*member)(arguments.getInt(-1)) ? 1 : 0);
        });
    }

    static int endGame(lua_State *L) {
        return call(L, "ScriptManager::endGame", __LINE__,
                    [](ScriptManager &manager, LuaArguments &) { manager.endGame(); });
    }

    static int isGameOver(lua_State *L) {
        return call(L, "ScriptManager::isGameOver", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            arguments.returnInt(manager.gameOver ? 1 : 0);
        });
    }

    static int gameWon(lua_State *L) {
        return call(L, "ScriptManager::gameWon", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            arguments.returnInt(manager.gameWon ? 1 : 0);
        });
    }

    static int setRandomGenInit(lua_State *L) {
        return call(L, "ScriptManager::setRandomGenInit", __LINE__,
                    [](ScriptManager &manager, LuaArguments &arguments) {
                        manager.setRandomGenInit(arguments.getInt(-1));
                    });
    }

    static int getRandomGen(lua_State *L) {
        return call(L, "ScriptManager::getRandomGen", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            const int max = arguments.getInt(-1);
            arguments.returnInt(manager.getRandomGen(arguments.getInt(-2), max));
        });
    }

    static int getWorldFrameCount(lua_State *L) {
        return call(L, "ScriptManager::getWorldFrameCount", __LINE__,
                    [](ScriptManager &manager, LuaArguments &arguments) {
                        arguments.returnInt(manager.getWorldFrameCount());
                    });
    }

    static int humanFaction(lua_State *L) {
        return call(L, "ScriptManager::humanFaction", __LINE__, [](ScriptManager &manager, LuaArguments &arguments) {
            arguments.returnInt(manager.getHumanFactionId());
        });
    }

    static int getFactionPlayerType(lua_State *L) {
        return call(L, "ScriptManager::getFactionPlayerType", __LINE__,
                    [](ScriptManager &manager, LuaArguments &arguments) {
                        arguments.returnInt(manager.getFactionPlayerType(arguments.getInt(-1)));
                    });
    }

    // The functions that are built, by name.
    static LuaFunction implemented(const std::string &name) {
        // The lookups run in a fixed order and the first match wins: triggers, the table below,
        // then the interface, unit and flow functions. A name offered by two of them hides the
        // later one without an error.
        if (const LuaFunction trigger = ScriptManager::findTriggerEngineFunction(name)) {
            return trigger;
        }
        static const std::pair<const char *, LuaFunction> built[] = {
            {"loadScenario", loadScenario},
            {"disableAi", factionSwitch<&ScriptManager::disableAi>},
            {"enableAi", factionSwitch<&ScriptManager::enableAi>},
            {"getAiEnabled", factionFlag<&ScriptManager::getAiEnabled>},
            {"disableConsume", factionSwitch<&ScriptManager::disableConsume>},
            {"enableConsume", factionSwitch<&ScriptManager::enableConsume>},
            {"getConsumeEnabled", factionFlag<&ScriptManager::getScriptConsumeEnabled>},
            {"setPlayerAsWinner", factionSwitch<&ScriptManager::setPlayerAsWinner>},
            {"endGame", endGame},
            {"isGameOver", isGameOver},
            {"gameWon", gameWon},
            {"setRandomGenInit", setRandomGenInit},
            {"getRandomGen", getRandomGen},
            {"getWorldFrameCount", getWorldFrameCount},
            {"humanFaction", humanFaction},
            {"getFactionPlayerType", getFactionPlayerType},
        };
        for (const auto &entry : built) {
            if (name == entry.first) {
                return entry.second;
            }
        }
        if (const LuaFunction function = ScriptManagerInterfaceFunctions::find(name)) {
            return function;
        }
        if (const LuaFunction function = ScriptManagerUnitFunctions::find(name)) {
            return function;
        }
        if (const LuaFunction function = ScriptManagerFlowFunctions::find(name)) {
            return function;
        }
        return nullptr;
    }

    static void registerAll(LuaScript &script) {
        for (int i = 0; i < ScriptManager::engineFunctionCount; ++i) {
            const LuaFunction function = implemented(engineFunctionNames[i]);
            // Stops at the first name without a function, with the names before it already
            // registered. init registers outside its try block, so the exception leaves init
            // instead of becoming a message box.
            if (function == nullptr) {
                throw talvor_runtime_error(std::string("No engine function is built for [") +
                                           engineFunctionNames[i] + "]");
            }
            script.registerFunction(function, engineFunctionNames[i]);
        }
    }
};

ScriptManager::ScriptManager() : messageBox("", "") {
    // Units are made, hit and lost all match long: their names' room is
    // taken at once.
    for (std::string *unitName :
         {&lastCreatedUnitName, &lastDeadUnitName, &lastDeadUnitKillerName, &lastAttackedUnitName,
          &lastAttackingUnitName}) {
        unitName->reserve(unitNameRoom);
    }
    typedHandlerName.reserve(2 * unitNameRoom);
}

ScriptManager::~ScriptManager() {
    // The engine functions must not reach a manager that is gone.
    if (activeScriptManager == this) {
        activeScriptManager = nullptr;
    }
}

void ScriptManager::registerEngineFunctions(LuaScript &script) {
    ScriptManagerEngineFunctions::registerAll(script);
}

const char *ScriptManager::getEngineFunctionName(int index) {
    return index >= 0 && index < engineFunctionCount ? engineFunctionNames[index] : nullptr;
}

bool ScriptManager::isEngineFunctionBuilt(const std::string &name) {
    return ScriptManagerEngineFunctions::implemented(name) != nullptr;
}

std::string ScriptManager::wrapScript(const std::string &name, const std::string &scriptCode) {
    // The name becomes Lua code: the scenario reader only lets plain names
    // through, and this keeps it so for every other source.
    if (!Scenario::isLuaIdentifier(name)) {
        throw talvor_runtime_error("Invalid script name: [" + name + "]", true);
    }
    return asFunctionBody("function " + name + "()", scriptCode);
}

std::string ScriptManager::wrapScriptAsValue(const std::string &scriptCode) {
    return asFunctionBody("return function()", scriptCode);
}

namespace {

// FNV-1a: the same on every machine for the same text.
uint64_t textHash(const std::string &text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // Without the cast a byte above 127 would be negative where char is signed and would
        // change the upper bits of the hash as well, so machines could disagree. The product wraps
        // modulo 2^64, which is defined for unsigned types.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

void ScriptManager::init(World *matchWorld, GameCamera *matchCamera, const Shared::Xml::XmlNode *savedGameNode) {
    traceLua(__FUNCTION__, __LINE__);
    // rootNode doubles as the mark that a saved game is being restored: callStartFunctions chooses
    // its branch by it and clears it once loadGame is done.
    rootNode = savedGameNode;
    world = matchWorld;
    gameCamera = matchCamera;
    // Set before any script code runs, as engine functions called from "global", "startup" or
    // "onLoad" look for the active manager.
    activeScriptManager = this;
    currentEventId = 1;
    // Unit triggers, the day and night registration and the messages carry
    // over into the new run; cell and timer triggers start again.
    cellTriggerEventList.clear();
    timerTriggerEventList.clear();

    registerEngineFunctions(luaScript);
    if (world != nullptr) {
        if (rootNode != nullptr) {
            // Checked before any scenario code is loaded. The call stands outside the try block
            // below, so its exception leaves init instead of ending in the error box.
            requireSavedScriptState(*rootNode, *world->getScenario());
        }
        // Must come before the seeding below, which hashes the code this fills in.
        loadScenarioCode(*world->getScenario());
        // The script's math.random starts from the scenario and the frame,
        // the same on every machine of the match; a saved game brings its
        // own state back.
        luaScript.getScriptRandom().seed(textHash(code), static_cast<uint64_t>(world->getFrameCount()));
    }

    messageBox.init(Lang::getInstance().getString("Ok"), -1, -1);
    messageBox.setEnabled(false);

    // These resets come before the start functions, so that what those set stays: a script that
    // calls endGame in "startup" leaves init with gameOver true.
    lastCreatedUnitId = -1;
    lastDeadUnitName.clear();
    lastDeadUnitId = -1;
    lastDeadUnitCauseOfDeath = 0;
    lastDeadUnitKillerName.clear();
    lastDeadUnitKillerId = -1;
    lastAttackedUnitName.clear();
    lastAttackedUnitId = -1;
    lastAttackingUnitName.clear();
    lastAttackingUnitId = -1;
    gameOver = false;
    gameWon = false;
    traceLua(__FUNCTION__, __LINE__);

    try {
        callStartFunctions();
    } catch (const std::exception &error) {
        // A restore that failed must not leave the events silenced.
        rootNode = nullptr;
        const std::string heading = "The game may no longer be stable!\n\n\t [";
        logReport(heading + error.what() + "]\n");
        // The two -1 indexes address the message to every player, and true keeps its text out of
        // the language lookup.
        pushMessage(ScriptManagerMessage(heading + Shared::Util::errorReason(error) + "]\n", "error", -1, -1, true));
        onMessageBoxOk(false);
    }
    traceLua(__FUNCTION__, __LINE__);
}

void ScriptManager::requireSavedScriptState(const Shared::Xml::XmlNode &gameNode, const Scenario &scenario) {
    // A node that is missing whole is told in the script's error box as
    // every other damage of the script's state is.
    if ((scenario.getExternalScript() == nullptr && scenario.getScriptCount() == 0) ||
        !gameNode.hasChild("ScriptManager")) {
        return;
    }
    if (!gameNode.getChild("ScriptManager")->hasAttribute("code")) {
        throw talvor_runtime_error("The saved \"ScriptManager\" node has no \"code\"", true);
    }
}

// Also collects the loaded text in code, which init hashes for the random seed. An external script
// replaces the scenario's own scripts altogether and is loaded unwrapped; otherwise each script is
// wrapped and loaded under its own name.
void ScriptManager::loadScenarioCode(const Scenario &scenario) {
    code.clear();
    const Script *external = scenario.getExternalScript();
    externalScriptLoaded = external != nullptr;
    if (external != nullptr) {
        code = external->code;
        luaScript.loadCode(external->code, external->name);
        return;
    }
    for (int i = 0; i < scenario.getScriptCount(); ++i) {
        const Script *script = scenario.getScript(i);
        const std::string wrapped = wrapScript(script->name, script->code);
        code += wrapped;
        luaScript.loadCode(wrapped, script->name);
    }
}

// Runs "global" first in either case, then restores the saved game and calls "onLoad", or calls
// "startup" for a new match. A restored match does not run "startup" again.
void ScriptManager::callStartFunctions() {
    luaScript.beginCall("global");
    luaScript.endCall();
    if (rootNode != nullptr) {
        // Restoring after "global" lets saved values replace what that script has just set, and
        // doing it before "onLoad" lets that handler see the restored state.
        loadGame(rootNode);
        rootNode = nullptr;
        if (LuaScript::luaDebugEnabled) {
            std::printf("Calling onLoad luaSavedGameData.size() = %d\n", static_cast<int>(luaSavedGameData.size()));
        }
        luaScript.beginCall("onLoad");
        luaScript.endCall();
    } else {
        luaScript.beginCall("startup");
        luaScript.endCall();
    }
}

void ScriptManager::reportError(lua_State *luaState, const std::exception &error, const char *sourceFile,
                                const char *functionName, int line) {
    std::string tag;
    int luaLine = -1;
    lua_Debug record;
    // Level 0 is the engine function itself, level 1 the code that called it. The letters ask for
    // the name, the source and the current line.
    if (luaState != nullptr && lua_getstack(luaState, 1, &record) && lua_getinfo(luaState, "nSl", &record)) {
        tag = record.short_src;
        luaLine = record.currentline;
    }
    // A wrapped script's first line also holds the wrapper's opening; the
    // whole "script.lua" is loaded as it is written. Without a calling frame
    // (an event handler's own error) there is no line.
    const int scriptLine = luaLine < 0 || tag == "[string \"script.lua\"]" ? luaLine : luaLine - 1;
    char where[reportPartSize];
    std::snprintf(where, sizeof(where), "in %s::%s %d ",
                  Shared::PlatformCommon::extractFileNameFromPath(sourceFile).c_str(), functionName, line);
    char luaWhere[reportPartSize];
    std::snprintf(luaWhere, sizeof(luaWhere), "Lua: tag=<%s> line=%d ", tag.c_str(), scriptLine);
    const std::string heading = std::string("Error! The game may no longer be stable!\n\n") + where + "\n" +
                                luaWhere + "\n\n";
    logReport(heading + error.what());
    // The box gives the error's reason; its trace is in the log.
    const std::string report = heading + Shared::Util::errorReason(error);
    // A script that fails the same way again and again (a loop of failing
    // calls) gets one box for it: the report already waits to be shown. A
    // report beyond the memory cap is only logged.
    const bool repeated = !messageQueue.empty() && messageQueue.back().text == report;
    // The comparison is with the last waiting message only. The error count goes into the header
    // and not the text, as a changing number in the text would make every report look new. Once
    // the player has closed the box, the same failure opens another.
    if (!repeated) {
        pushMessage(ScriptManagerMessage(report, "error " + Shared::Util::formatInt64(errorCount), -1, -1, true));
    }
    // Repeats count too: with errorCount at 4 the header reads "error 4", and after two repeats of
    // that report the next different one is "error 7".
    ++errorCount;
    onMessageBoxOk(false);
}

namespace {

// Uses size() and not capacity(), because pushMessage measures the caller's message and popMessage
// the queue's copy, whose capacity may differ. A queued message must keep its texts, or the bytes
// given back would not match those taken.
std::size_t messageBytes(const ScriptManagerMessage &message) {
    return sizeof(message) + message.text.size() + message.header.size();
}

}  // namespace

// Returns false, with nothing queued or counted, when the message does not fit the script's memory
// limit. The queue lies outside Lua's own memory, so its bytes have to be entered in the limit by
// hand.
bool ScriptManager::pushMessage(const ScriptManagerMessage &message) {
    Shared::Lua::LuaRunLimits &limits = luaScript.getRunLimits();
    const std::size_t bytes = messageBytes(message);
    if (!limits.hasRoomFor(bytes)) {
        return false;
    }
    limits.keepElsewhere(bytes);
    messageQueue.push_back(message);
    return true;
}

// Needs a message in the queue; the callers here test for that first. The bytes are released
// before pop_front, while the message can still be measured.
void ScriptManager::popMessage() {
    luaScript.getRunLimits().releaseElsewhere(messageBytes(messageQueue.front()));
    messageQueue.pop_front();
}

// Popping one by one gives each message's bytes back to the limit, which clearing the queue itself
// would not.
void ScriptManager::clearMessages() {
    while (!messageQueue.empty()) {
        popMessage();
    }
}

// Two negative indexes address everyone; otherwise a match of either index is enough. Without a
// world there is no player to compare with, so onMessageBoxOk drops an addressed message.
bool ScriptManager::isForThisPlayer(const ScriptManagerMessage &message) const {
    if (message.factionIndex < 0 && message.teamIndex < 0) {
        return true;
    }
    if (world == nullptr) {
        return false;
    }
    return message.factionIndex == world->getThisFactionIndex() || message.teamIndex == world->getThisTeamIndex();
}

// With popFront true, drops the message just confirmed; in both cases it then shows the next one
// for this player and discards those for others on the way. The message shown stays at the front
// of the queue until it is confirmed. With messages for factions 1, 3 and 1 and this player as
// faction 1, confirming the first discards the second and shows the third.
void ScriptManager::onMessageBoxOk(bool popFront) {
    traceLua(__FUNCTION__, __LINE__);
    if (popFront && !messageQueue.empty()) {
        popMessage();
    }
    // An enabled box takes clicks on its button's place, drawn or not: once
    // no message is left for this player it goes.
    messageBox.setEnabled(false);
    while (!messageQueue.empty()) {
        const ScriptManagerMessage &message = messageQueue.front();
        if (!isForThisPlayer(message)) {
            popMessage();
            continue;
        }
        messageBox.setEnabled(true);
        std::string text = message.text;
        std::string header = message.header;
        if (!message.messageNotTranslated) {
            text = Lang::getInstance().getScenarioString(text);
            header = Lang::getInstance().getScenarioString(header);
        }
        messageBox.setText(text);
        messageBox.setHeader(header);
        break;
    }
}

// For an index without a slot this answers true, through the defaults, while
// getScriptConsumeEnabled answers false. Scripts reach that other one, under the name
// getConsumeEnabled.
bool ScriptManager::getConsumeEnabled(int factionIndex) const {
    return getPlayerModifiers(factionIndex).consumeEnabled;
}

const PlayerModifiers &ScriptManager::getPlayerModifiers(int factionIndex) const {
    static const PlayerModifiers defaults;
    return factionIndex >= 0 && factionIndex < maxFactions ? playerModifiers[factionIndex] : defaults;
}

// Only queues the scenario with the world and returns, so the calling script runs on.
void ScriptManager::loadScenario(const std::string &name, bool keepFactions) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d] name [%s] keepFactions = %d\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, name.c_str(), keepFactions);
    }
    if (world == nullptr) {
        throw talvor_runtime_error("loadScenario: no match is running", true);
    }
    world->setQueuedScenario(name, keepFactions);
}

}}  // namespace Zorvan::Game

namespace Zorvan { namespace Game {

// The writing counterpart of getPlayerModifiers. It gives null for an index without a slot, so the
// switches below ignore such an index without an error and the shared defaults stay unchanged.
PlayerModifiers *ScriptManager::findPlayerModifiers(int factionIndex) {
    return factionIndex >= 0 && factionIndex < maxFactions ? &playerModifiers[factionIndex] : nullptr;
}

void ScriptManager::disableAi(int factionIndex) {
    traceLua(__FUNCTION__, __LINE__);
    if (PlayerModifiers *modifiers = findPlayerModifiers(factionIndex)) {
        // A faction whose computer player is off no longer starves either.
        modifiers->aiEnabled = false;
        modifiers->consumeEnabled = false;
    }
}

// Turns on the computer player alone: after disableAi, consumption stays off until enableConsume
// is called for the faction.
void ScriptManager::enableAi(int factionIndex) {
    traceLua(__FUNCTION__, __LINE__);
    if (PlayerModifiers *modifiers = findPlayerModifiers(factionIndex)) {
        modifiers->aiEnabled = true;
    }
}

bool ScriptManager::getAiEnabled(int factionIndex) const {
    traceLua(__FUNCTION__, __LINE__);
    return factionIndex >= 0 && factionIndex < maxFactions && playerModifiers[factionIndex].aiEnabled;
}

void ScriptManager::disableConsume(int factionIndex) {
    traceLua(__FUNCTION__, __LINE__);
    if (PlayerModifiers *modifiers = findPlayerModifiers(factionIndex)) {
        modifiers->consumeEnabled = false;
    }
}

void ScriptManager::enableConsume(int factionIndex) {
    traceLua(__FUNCTION__, __LINE__);
    if (PlayerModifiers *modifiers = findPlayerModifiers(factionIndex)) {
        modifiers->consumeEnabled = true;
    }
}

bool ScriptManager::getScriptConsumeEnabled(int factionIndex) const {
    traceLua(__FUNCTION__, __LINE__);
    return factionIndex >= 0 && factionIndex < maxFactions && playerModifiers[factionIndex].consumeEnabled;
}

void ScriptManager::setPlayerAsWinner(int factionIndex) {
    traceLua(__FUNCTION__, __LINE__);
    if (PlayerModifiers *modifiers = findPlayerModifiers(factionIndex)) {
        modifiers->winner = true;
    }
}

// Only raises the flag, so the script that called it runs on; isGameOver answers 1 from then on,
// until init resets it.
void ScriptManager::endGame() {
    traceLua(__FUNCTION__, __LINE__);
    gameOver = true;
}

// Seeds the manager's own generator, the one behind getRandomGen; the scripts' math.random has a
// separate state, which init seeds.
void ScriptManager::setRandomGenInit(int seed) {
    random.init(seed);
}

int ScriptManager::getRandomGen(int min, int max) {
    return random.randRange(min, max, "");
}

// For functions that cannot answer without a world. When a script made the call,
// ScriptEngineFunction::call catches the exception and reports it, and the script gets no result.
const World &ScriptManager::requireWorld() const {
    if (world == nullptr) {
        throw talvor_runtime_error("This engine function needs a running match", true);
    }
    return *world;
}

int ScriptManager::getWorldFrameCount() const {
    return requireWorld().getFrameCount();
}

int ScriptManager::getHumanFactionId() const {
    traceLua(__FUNCTION__, __LINE__);
    return requireWorld().getThisFactionIndex();
}

// The script gets the numeric value of the control type, so changing those values changes what
// existing scripts compare against. A null faction gives 0.
int ScriptManager::getFactionPlayerType(int factionIndex) const {
    const Faction *faction = requireWorld().getFaction(factionIndex);
    return faction != nullptr ? static_cast<int>(faction->getControlType()) : 0;
}

}}  // namespace Zorvan::Game
