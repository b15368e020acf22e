// The scenario script's state in a saved game: the "ScriptManager" node.

#include <cstdio>
#include <string>

#include "game/script/script_manager.h"
#include "lua/lua_run_limits.h"
#include "lua/lua_saved_text.h"
#include "lua/lua_script_random.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::formatInt64;
using Shared::Lua::LuaScript;
using Shared::Xml::XmlNode;

namespace {

// A script's texts may hold any bytes: the saved form keeps them.
void addText(XmlNode *node, const std::string &name, const std::string &value) {
    Shared::Lua::LuaSavedText::write(node, name, value);
}

// What one stored item counts against the script's memory: a flat 64 bytes for the node plus both
// texts. The name "wave" with the value "12" counts 64 + 4 + 2 = 70. Storing and replacing must
// use the same formula, or the running total would drift.
std::size_t savedItemBytes(const std::string &name, const std::string &value) {
    // The map's node and the two texts.
    return 64 + name.size() + value.size();
}

// Takes 64 bits so that every int field fits without a cast at the call.
void addInt(XmlNode *node, const std::string &name, int64_t value) {
    node->addAttribute(name, formatInt64(value));
}

void addFlag(XmlNode *node, const std::string &name, bool value) {
    node->addAttribute(name, value ? "1" : "0");
}

std::string readText(const XmlNode &node, const std::string &name) {
    return Shared::Lua::LuaSavedText::read(node, name);
}

// For attributes that must be there: the result of getAttribute is used without a test. Attributes
// that a save may lack are checked with hasAttribute by the caller first.
int readInt(const XmlNode &node, const std::string &name) {
    return node.getAttribute(name)->getIntValue();
}

// Any number but 0 counts as true, though addFlag writes only 1 or 0.
bool readFlag(const XmlNode &node, const std::string &name) {
    return readInt(node, name) != 0;
}

// An optional attribute keeps the held value when it is absent.
void readOptionalInt(const XmlNode &node, const std::string &name, int &value) {
    if (node.hasAttribute(name)) {
        value = readInt(node, name);
    }
}

// The attribute names here and in loadMessage must stay the same. Messages become sibling nodes in
// queue order, and loading pushes them back in the order of the child list.
void saveMessage(const ScriptManagerMessage &message, XmlNode *managerNode) {
    XmlNode *node = managerNode->addChild("ScriptManagerMessage");
    addText(node, "text", message.text);
    addText(node, "header", message.header);
    addInt(node, "factionIndex", message.factionIndex);
    addInt(node, "teamIndex", message.teamIndex);
    addFlag(node, "messageNotTranslated", message.messageNotTranslated);
}

ScriptManagerMessage loadMessage(const XmlNode &node) {
    // The flag starts as true, against the constructor's own default of false: a saved message
    // without the attribute is taken as finished text, not as a key to look up.
    ScriptManagerMessage message(readText(node, "text"), readText(node, "header"), readInt(node, "factionIndex"),
                                 readInt(node, "teamIndex"), true);
    if (node.hasAttribute("messageNotTranslated")) {
        message.messageNotTranslated = readFlag(node, "messageNotTranslated");
    }
    return message;
}

// One list node per trigger, by ascending id: the id as "key", the trigger
// as its child.
template <typename List>
void saveTriggerList(XmlNode *managerNode, const char *name, const List &list) {
    // Needs a map from int to a type with its own saveGame, since each entry writes its content
    // into the list node made for it.
    for (const auto &entry : list) {
        XmlNode *listNode = managerNode->addChild(name);
        addInt(listNode, "key", entry.first);
        entry.second.saveGame(listNode);
    }
}

// A loaded trigger replaces a held one of the same id; others stay. Every
// id was handed out before the saved next one: a later id would be handed
// out again and overwrite its trigger.
template <typename List>
void loadTriggerList(const XmlNode &managerNode, const char *name, int nextEventId, List &list) {
    for (const XmlNode *listNode : managerNode.getChildList(name)) {
        // Starts from a fresh trigger, so nothing of a held one with the same id is mixed into the
        // loaded one.
        typename List::mapped_type trigger;
        trigger.loadGame(listNode);
        const int eventId = readInt(*listNode, "key");
        // With a saved next id of 5, the ids 1 to 4 pass while 0 and 5 are refused. With a next id
        // of 1 no trigger can pass at all.
        if (eventId < 1 || eventId >= nextEventId) {
            throw talvor_runtime_error(std::string("The saved ") + name + " has the id " + formatInt64(eventId) +
                                           ", outside 1 to the saved currentEventId " + formatInt64(nextEventId) +
                                           " - 1",
                                       true);
        }
        list[eventId] = trigger;
    }
}

}  // namespace

// Writes what loadGame reads back, under the same names. Saving is not a pure read: it runs the
// script's onSave handler, which may change the state that is about to be written. That is why the
// handler is called before the store, the messages and the fields are visited.
void ScriptManager::saveGame(XmlNode *gameNode) {
    XmlNode *node = gameNode->addChild("ScriptManager");
    addText(node, "code", code);

    // What the script wants to keep goes into the store now.
    callEventHandler("onSave");
    if (LuaScript::luaDebugEnabled) {
        std::printf("After onSave luaSavedGameData.size() = %d\n", static_cast<int>(luaSavedGameData.size()));
    }
    // Written after onSave, so values stored by that handler are part of this save.
    for (const auto &item : luaSavedGameData) {
        XmlNode *itemNode = node->addChild("SavedGameDataItem");
        addText(itemNode, "key", item.first);
        addText(itemNode, "value", item.second);
    }
    // These are the messages still waiting. The one in the message box is kept apart, in the
    // messageBox attributes below.
    for (const ScriptManagerMessage &message : messageQueue) {
        saveMessage(message, node);
    }

    addFlag(node, "messageBox_enabled", messageBox.getEnabled());
    addText(node, "messageBox_text", messageBox.getText());
    addText(node, "messageBox_header", messageBox.getHeader());
    addText(node, "displayText", displayText);
    addText(node, "lastCreatedUnitName", lastCreatedUnitName);
    addInt(node, "lastCreatedUnitId", lastCreatedUnitId);
    addText(node, "lastDeadUnitName", lastDeadUnitName);
    addInt(node, "lastDeadUnitId", lastDeadUnitId);
    addInt(node, "lastDeadUnitCauseOfDeath", lastDeadUnitCauseOfDeath);
    addText(node, "lastDeadUnitKillerName", lastDeadUnitKillerName);
    addInt(node, "lastDeadUnitKillerId", lastDeadUnitKillerId);
    addText(node, "lastAttackedUnitName", lastAttackedUnitName);
    addInt(node, "lastAttackedUnitId", lastAttackedUnitId);
    addText(node, "lastAttackingUnitName", lastAttackingUnitName);
    addInt(node, "lastAttackingUnitId", lastAttackingUnitId);
    addFlag(node, "gameOver", gameOver);
    addFlag(node, "gameWon", gameWon);
    // The nodes carry no index: a slot is known by its position alone, so the order of this loop
    // must match the one in loadSavedState.
    for (const PlayerModifiers &modifiers : playerModifiers) {
        XmlNode *modifiersNode = node->addChild("PlayerModifiers");
        addFlag(modifiersNode, "winner", modifiers.winner);
        addFlag(modifiersNode, "aiEnabled", modifiers.aiEnabled);
        addFlag(modifiersNode, "consumeEnabled", modifiers.consumeEnabled);
    }
    addInt(node, "currentTimerTriggeredEventId", currentTimerTriggeredEventId);
    addInt(node, "currentCellTriggeredEventId", currentCellTriggeredEventId);
    // This is the next id to hand out, not the last one used. Loading checks the ids of both
    // trigger lists against it.
    addInt(node, "currentEventId", currentEventId);

    saveTriggerList(node, "CellTriggerEventList", cellTriggerEventList);
    saveTriggerList(node, "TimerTriggerEventList", timerTriggerEventList);
    addFlag(node, "inCellTriggerEvent", inCellTriggerEvent);
    // Removals that still wait for the end of a pass are saved too, else their triggers would stay
    // registered after loading.
    for (const int eventId : unRegisterCellTriggerEventList) {
        addInt(node->addChild("unRegisterCellTriggerEventList"), "eventId", eventId);
    }
    addFlag(node, "registeredDayNightEvent", registeredDayNightEvent);
    addInt(node, "lastDayNightTriggerStatus", lastDayNightTriggerStatus);
    for (const auto &entry : unitTriggerEventList) {
        XmlNode *unitNode = node->addChild("UnitTriggerEventList");
        addInt(unitNode, "unitId", entry.first);
        addInt(unitNode, "eventType", entry.second);
    }
    addInt(node, "lastUnitTriggerEventUnitId", lastUnitTriggerEventUnitId);
    addInt(node, "lastUnitTriggerEventType", lastUnitTriggerEventType);
    // Keeps the script's random numbers going from the same point after loading.
    node->addAttribute("luaRandomState", luaScript.getScriptRandom().toText());

    luaScript.saveGame(node);
}

// The order matters: loadSavedState sets currentEventId, and loadSavedTriggers checks the trigger
// ids against it. The values are written into the live fields as they are read, so an exception
// half way leaves the manager partly loaded.
void ScriptManager::loadGame(const XmlNode *gameNode) {
    const XmlNode *node = gameNode->getChild("ScriptManager");
    code = readText(*node, "code");
    loadSavedState(*node);
    loadSavedTriggers(*node);
    luaScript.loadGame(node);
}

void ScriptManager::loadSavedState(const XmlNode &node) {
    const std::vector<XmlNode *> items = node.getChildList("SavedGameDataItem");
    if (LuaScript::luaDebugEnabled) {
        std::printf("In loadGame savedGameDataItemNodeList.size() = %d\n", static_cast<int>(items.size()));
    }
    // Goes through storeSaveGameData and not straight into the map, so that loaded items count
    // against the memory cap as well. Items already held under other names stay, and one of the
    // same name is replaced.
    for (const XmlNode *item : items) {
        storeSaveGameData(readText(*item, "key"), readText(*item, "value"));
    }
    // The queue is emptied first, so that it ends up with the saved messages alone and they get
    // the room of the old ones.
    clearMessages();
    for (const XmlNode *messageNode : node.getChildList("ScriptManagerMessage")) {
        if (!pushMessage(loadMessage(*messageNode))) {
            throw talvor_runtime_error("The saved messages do not fit into the script's memory", true);
        }
    }

    messageBox.setEnabled(readFlag(node, "messageBox_enabled"));
    messageBox.setText(readText(node, "messageBox_text"));
    messageBox.setHeader(readText(node, "messageBox_header"));
    displayText = readText(node, "displayText");
    lastCreatedUnitName = readText(node, "lastCreatedUnitName");
    lastCreatedUnitId = readInt(node, "lastCreatedUnitId");
    lastDeadUnitName = readText(node, "lastDeadUnitName");
    lastDeadUnitId = readInt(node, "lastDeadUnitId");
    lastDeadUnitCauseOfDeath = readInt(node, "lastDeadUnitCauseOfDeath");
    lastDeadUnitKillerName = readText(node, "lastDeadUnitKillerName");
    lastDeadUnitKillerId = readInt(node, "lastDeadUnitKillerId");
    lastAttackedUnitName = readText(node, "lastAttackedUnitName");
    lastAttackedUnitId = readInt(node, "lastAttackedUnitId");
    lastAttackingUnitName = readText(node, "lastAttackingUnitName");
    lastAttackingUnitId = readInt(node, "lastAttackingUnitId");
    gameOver = readFlag(node, "gameOver");
    gameWon = readFlag(node, "gameWon");

    const std::vector<XmlNode *> modifiersNodes = node.getChildList("PlayerModifiers");
    // Only eight slots exist; a node with more was not written by a game.
    if (modifiersNodes.size() > static_cast<std::size_t>(maxFactions)) {
        throw talvor_runtime_error("The saved script state has " + std::to_string(modifiersNodes.size()) +
                                       " PlayerModifiers, more than the " + std::to_string(maxFactions) + " slots",
                                   true);
    }
    // Nodes fill the slots from the first one on. With fewer nodes than slots, the remaining slots
    // keep the values they have.
    for (std::size_t i = 0; i < modifiersNodes.size(); ++i) {
        playerModifiers[i].winner = readFlag(*modifiersNodes[i], "winner");
        playerModifiers[i].aiEnabled = readFlag(*modifiersNodes[i], "aiEnabled");
        playerModifiers[i].consumeEnabled = readFlag(*modifiersNodes[i], "consumeEnabled");
    }
    currentTimerTriggeredEventId = readInt(node, "currentTimerTriggeredEventId");
    currentCellTriggeredEventId = readInt(node, "currentCellTriggeredEventId");
    // Read into a local and checked before it is taken over, so a refused number never becomes
    // currentEventId. Ids start at 1.
    const int nextEventId = readInt(node, "currentEventId");
    if (nextEventId < 1) {
        throw talvor_runtime_error("The saved currentEventId " + formatInt64(nextEventId) + " is below 1", true);
    }
    currentEventId = nextEventId;
}

// Must run after loadSavedState, whose currentEventId is the upper bound for the ids in both
// lists. Attributes that are tested with hasAttribute may be absent, and the field then keeps its
// value.
void ScriptManager::loadSavedTriggers(const XmlNode &node) {
    loadTriggerList(node, "CellTriggerEventList", currentEventId, cellTriggerEventList);
    loadTriggerList(node, "TimerTriggerEventList", currentEventId, timerTriggerEventList);
    // Checked as a flag, but no pass over the cell triggers runs while a game
    // loads: a saved true would hold every later removal back for good.
    readFlag(node, "inCellTriggerEvent");
    inCellTriggerEvent = false;
    // The ids are only queued here. The triggers go with the next unregisterCellTriggerEvent call
    // outside a pass, which onCellTriggerEvent makes before it walks the list.
    for (const XmlNode *idNode : node.getChildList("unRegisterCellTriggerEventList")) {
        unRegisterCellTriggerEventList.push_back(readInt(*idNode, "eventId"));
    }
    if (node.hasAttribute("registeredDayNightEvent")) {
        registeredDayNightEvent = readFlag(node, "registeredDayNightEvent");
    }
    readOptionalInt(node, "lastDayNightTriggerStatus", lastDayNightTriggerStatus);
    for (const XmlNode *unitNode : node.getChildList("UnitTriggerEventList")) {
        // "evenType" is how older saves spell it.
        int eventType = 0;
        // The present spelling wins when a node has both. With neither, the type stays 0, the same
        // value registerUnitTriggerEvent gives a new entry.
        if (unitNode->hasAttribute("eventType")) {
            eventType = readInt(*unitNode, "eventType");
        } else if (unitNode->hasAttribute("evenType")) {
            eventType = readInt(*unitNode, "evenType");
        }
        // A unit has one entry, so a later node for the same unit id replaces the earlier one.
        unitTriggerEventList[readInt(*unitNode, "unitId")] = eventType;
    }
    readOptionalInt(node, "lastUnitTriggerEventUnitId", lastUnitTriggerEventUnitId);
    readOptionalInt(node, "lastUnitTriggerEventType", lastUnitTriggerEventType);
    // Older saved games have none: the script's numbers go on from the seed.
    if (node.hasAttribute("luaRandomState")) {
        luaScript.getScriptRandom().fromText(node.getAttribute("luaRandomState")->getValue());
    }
}

// ---- The script's own saved data ----

void ScriptManager::storeSaveGameData(const std::string &name, const std::string &value) {
    if (LuaScript::luaDebugEnabled) {
        std::printf("storeSaveGameData name [%s] value [%s]\n", name.c_str(), value.c_str());
    }
    // The store is the script's memory too: it counts against the cap.
    Shared::Lua::LuaRunLimits &limits = luaScript.getRunLimits();
    // Only the growth needs room. When an item of 70 bytes is replaced by one of 80, room for 10
    // is asked for; an item of the same size or smaller is taken without asking.
    const auto held = luaSavedGameData.find(name);
    const std::size_t heldBytes = held != luaSavedGameData.end() ? savedItemBytes(name, held->second) : 0;
    const std::size_t bytes = savedItemBytes(name, value);
    // Tested before anything changes: on the exception the old value and the memory count are as
    // they were. The comparison comes first because the sizes are unsigned and the difference
    // would wrap round for a shrinking item.
    if (bytes > heldBytes && !limits.hasRoomFor(bytes - heldBytes)) {
        throw talvor_runtime_error("The saved data [" + name + "] does not fit into the script's memory", true);
    }
    // The old size is given back and the whole new size is taken, which leaves the total changed
    // by just the difference. For a new name the first step gives back 0.
    limits.releaseElsewhere(heldBytes);
    limits.keepElsewhere(bytes);
    luaSavedGameData[name] = value;
}

// Reading may change the store: an unknown name adds an empty item, which costs 64 bytes plus the
// name and can therefore fail with the same exception as storing.
std::string ScriptManager::loadSaveGameData(const std::string &name) {
    // A name asked for and never stored is kept empty, so the next save has it.
    if (luaSavedGameData.find(name) == luaSavedGameData.end()) {
        storeSaveGameData(name, std::string());
    }
    const std::string value = luaSavedGameData[name];
    if (LuaScript::luaDebugEnabled) {
        std::printf("loadSaveGameData result name [%s] value [%s]\n", name.c_str(), value.c_str());
    }
    return value;
}

}}  // namespace Zorvan::Game
