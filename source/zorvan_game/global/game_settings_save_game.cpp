// The match settings as the "GameSettings" node of saved games and replays.
// A saved game may come from anywhere (a download, a host's join save), so
// every number that later indexes slots, teams, start locations or divides
// frames is checked here, before a match is built from it.

#include <string>

#include "global/config.h"
#include "global/game_settings.h"
#include "platform/common/file_utils.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// Shared by saveGame and loadGame, so that both address the same child node.
const char *const nodeName = "GameSettings";
// Teams 0 to 7 play; team 8 is the observers'.
const int highestTeam = 8;

// These three fix the written form of numbers and flags. Unsigned values have their own function
// because a checksum such as 4294967295 does not fit a signed 32-bit number.
std::string intText(int64_t value) { return Shared::Util::formatInt64(value); }
std::string uintText(uint32_t value) { return Shared::Util::formatUint64(value); }
std::string boolText(bool value) { return Shared::Util::boolToText(value); }

// Short readers for one required attribute. They do not ask whether it exists, so attributes that
// a save may lack are tested with hasAttribute by the caller first.
int intOf(const XmlNode *node, const char *name) { return node->getAttribute(name)->getIntValue(); }
// Any number other than 0 counts as true.
bool boolOf(const XmlNode *node, const char *name) { return intOf(node, name) != 0; }
// Returns a reference to the attribute's own text, so it must be copied if it is to outlive the
// node; loadGame does so by assigning it.
const std::string &textOf(const XmlNode *node, const char *name) { return node->getAttribute(name)->getValue(); }

// Returns the value when it lies within both bounds, the bounds included, so that a read, its
// check and the assignment fit in one expression. Otherwise it raises an error that names the
// field, the value and the range.
int checkedRange(const char *what, int value, int lowest, int highest) {
    if (value < lowest || value > highest) {
        throw talvor_runtime_error(std::string("The saved game settings are damaged: ") + what + " = " +
                                       std::to_string(value) + " lies outside " + std::to_string(lowest) + ".." +
                                       std::to_string(highest),
                                   true);
    }
    return value;
}

// The slot's child of the list, "the i-th child of that name".
const XmlNode *slotChild(const XmlNode *node, const char *list, int slot) {
    // The slot number is the position among children of the same name, so the order in which
    // addSlotList wrote them is what ties a value to its slot.
    return node->getChild(list, static_cast<unsigned int>(slot));
}

// The two overloads let addSlotList treat text and number lists alike. Control types convert to
// int and take the second one.
std::string slotText(const std::string &value) { return value; }
std::string slotText(int value) { return intText(value); }

// One child per slot, slot 0 first, each with the slot's value.
template <typename Slots>
void addSlotList(XmlNode *node, const char *list, const char *attribute, const Slots &values) {
    // The number of children equals the number of values. loadGame asks for slots 0 to slotCount -
    // 1, so a shorter list would not load again unless its reader tests for each child.
    for (const auto &value : values) {
        node->addChild(list)->addAttribute(attribute, slotText(value));
    }
}

// The checksums of the tech tree's factions; a file may name no more than a
// tree could hold.
GameSettings::FactionCrcList readFactionCrcList(const XmlNode *node) {
    const std::vector<XmlNode *> entries = node->getChildList("factionCRCList");
    const std::size_t mostFactions = 1024;
    // Tested before the entries are copied: 1024 entries still pass, 1025 are refused.
    if (entries.size() > mostFactions) {
        throw talvor_runtime_error("The saved game settings are damaged: " + std::to_string(entries.size()) +
                                       " faction checksums (at most " + std::to_string(mostFactions) + ")",
                                   true);
    }
    GameSettings::FactionCrcList list;
    for (const XmlNode *entry : entries) {
        // Keeps the order and any repeated names of the file, as the result is a list of pairs and
        // not a map. No entries give an empty list, which replaces the one held before.
        list.emplace_back(textOf(entry, "key"), entry->getAttribute("value")->getUintValue());
    }
    return list;
}

// Labels a slot's value for an error message, for example "teams[3]".
std::string slotWhat(const char *list, int slot) { return std::string(list) + "[" + std::to_string(slot) + "]"; }

}  // namespace

// Adds one child to parentNode and leaves the record unchanged. Single values become attributes of
// that child and per-slot values become repeated children. The names are the contract with
// loadGame: a name changed on one side only makes new saves unreadable or drops an optional value.
void GameSettings::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild(nodeName);
    node->addAttribute("gameUUID", gameUUID);
    node->addAttribute("gameName", gameName);
    node->addAttribute("description", description);
    node->addAttribute("map", map);
    node->addAttribute("tileset", tileset);
    node->addAttribute("tech", tech);
    node->addAttribute("scenario", scenario);
    node->addAttribute("scenarioDir", scenarioDir);
    // A slot list adds as many children as there are slots, empty texts included, because leaving
    // one out would shift the later slots down by one.
    addSlotList(node, "factionTypeNames", "name", factionTypeNames);
    addSlotList(node, "networkPlayerNames", "name", networkPlayerNames);
    addSlotList(node, "networkPlayerPlatform", "name", networkPlayerPlatform);
    addSlotList(node, "networkPlayerStatuses", "status", networkPlayerStatuses);
    addSlotList(node, "networkPlayerGameStatus", "game_status", networkPlayerGameStatus);
    addSlotList(node, "networkPlayerLanguages", "name", networkPlayerLanguages);
    addSlotList(node, "factionControls", "control", factionControls);
    addSlotList(node, "resourceMultiplierIndex", "multiplier", resourceMultiplierIndex);
    node->addAttribute("thisFactionIndex", intText(thisFactionIndex));
    node->addAttribute("factionCount", intText(factionCount));
    addSlotList(node, "teams", "team", teams);
    addSlotList(node, "startLocationIndex", "location", startLocationIndex);
    addSlotList(node, "networkPlayerUUID", "value", networkPlayerUUID);
    node->addAttribute("mapFilterIndex", intText(mapFilterIndex));
    node->addAttribute("defaultUnits", boolText(defaultUnits));
    node->addAttribute("defaultResources", boolText(defaultResources));
    node->addAttribute("defaultVictoryConditions", boolText(defaultVictoryConditions));
    node->addAttribute("fogOfWar", boolText(fogOfWar));
    node->addAttribute("allowObservers", boolText(allowObservers));
    node->addAttribute("enableObserverModeAtEndGame", boolText(enableObserverModeAtEndGame));
    node->addAttribute("enableServerControlledAI", boolText(enableServerControlledAI));
    node->addAttribute("networkFramePeriod", intText(networkFramePeriod));
    node->addAttribute("networkPauseGameForLaggedClients", boolText(networkPauseGameForLaggedClients));
    node->addAttribute("pathFinderType", intText(pathFinderType));
    node->addAttribute("flagTypes1", uintText(flagTypes1));
    node->addAttribute("mapCRC", uintText(mapCRC));
    node->addAttribute("tilesetCRC", uintText(tilesetCRC));
    node->addAttribute("techCRC", uintText(techCRC));
    // One child per faction instead of one per slot, so a record without checksums writes none of
    // these nodes.
    for (const FactionCrc &faction : factionCRCList) {
        XmlNode *entry = node->addChild("factionCRCList");
        entry->addAttribute("key", faction.first);
        entry->addAttribute("value", uintText(faction.second));
    }
    node->addAttribute("aiAcceptSwitchTeamPercentChance", intText(aiAcceptSwitchTeamPercentChance));
    node->addAttribute("masterserver_admin", intText(masterserver_admin));
    node->addAttribute("masterserver_admin_factionIndex", intText(masterserver_admin_factionIndex));
    node->addAttribute("networkAllowNativeLanguageTechtree", boolText(networkAllowNativeLanguageTechtree));
}

// Reads what saveGame wrote, checks the numbers used as indexes, and replaces this record as the
// last step. An error on the way, from a missing node, a bad number or a range check, leaves
// through the caller with the record as it was.
void GameSettings::loadGame(const XmlNode *parentNode) {
    const XmlNode *node = parentNode->getChild(nodeName);
    // Read into a copy: a refused node leaves this record as it was.
    GameSettings loaded = *this;
    // Optional: without the attribute the copy keeps the value this record already had. The other
    // fields guarded by hasAttribute or hasChildAtIndex below work the same way, except for
    // gameName.
    if (node->hasAttribute("gameUUID")) {
        loaded.gameUUID = textOf(node, "gameUUID");
    }
    // Here a missing attribute gives a fixed name, so the name of an earlier match does not stay
    // on the loaded one.
    loaded.gameName = node->hasAttribute("gameName") ? textOf(node, "gameName") : std::string("oldSavegame");
    loaded.description = textOf(node, "description");
    loaded.map = textOf(node, "map");
    loaded.tileset = textOf(node, "tileset");
    loaded.tech = textOf(node, "tech");
    loaded.scenario = textOf(node, "scenario");
    loaded.scenarioDir = textOf(node, "scenarioDir");
    // The stored path was valid where the game was saved. When it cannot be read here, the path is
    // looked up among the local data files instead.
    if (!Shared::PlatformCommon::isFileReadable(loaded.scenarioDir)) {
        loaded.scenarioDir = Config::findLocalDataFile(loaded.scenarioDir);
    }
    for (int i = 0; i < slotCount; ++i) {
        loaded.factionTypeNames[i] = textOf(slotChild(node, "factionTypeNames", i), "name");
        loaded.networkPlayerNames[i] = textOf(slotChild(node, "networkPlayerNames", i), "name");
        loaded.networkPlayerStatuses[i] = intOf(slotChild(node, "networkPlayerStatuses", i), "status");
        // Tested for each slot on its own, so a save with a shorter list still fills the slots it
        // has.
        if (node->hasChildAtIndex("networkPlayerGameStatus", static_cast<unsigned int>(i))) {
            loaded.networkPlayerGameStatus[i] = intOf(slotChild(node, "networkPlayerGameStatus", i), "game_status");
        }
        loaded.networkPlayerLanguages[i] = textOf(slotChild(node, "networkPlayerLanguages", i), "name");
        // Held in a named string because the check below receives a pointer into it through
        // c_str().
        const std::string control = slotWhat("factionControls", i);
        // The number is checked before the cast, so the record never receives a control type
        // outside ctClosed to controlTypeCount - 1.
        loaded.factionControls[i] = static_cast<ControlType>(checkedRange(
            control.c_str(), intOf(slotChild(node, "factionControls", i), "control"), ctClosed, controlTypeCount - 1));
        loaded.resourceMultiplierIndex[i] = intOf(slotChild(node, "resourceMultiplierIndex", i), "multiplier");
        if (node->hasChildAtIndex("networkPlayerPlatform", static_cast<unsigned int>(i))) {
            loaded.networkPlayerPlatform[i] = textOf(slotChild(node, "networkPlayerPlatform", i), "name");
        }
        if (node->hasChildAtIndex("networkPlayerUUID", static_cast<unsigned int>(i))) {
            loaded.networkPlayerUUID[i] = textOf(slotChild(node, "networkPlayerUUID", i), "value");
        }
    }
    // Must be read before thisFactionIndex, whose upper bound depends on it.
    loaded.factionCount = checkedRange("factionCount", intOf(node, "factionCount"), 0, slotCount);
    // The lower bound of -1 admits a record without an own faction. With factionCount 4 the values
    // -1 to 3 pass; with factionCount 0 the range is -1..-1, so -1 is the only value left.
    loaded.thisFactionIndex =
        checkedRange("thisFactionIndex", intOf(node, "thisFactionIndex"), -1, loaded.factionCount - 1);
    for (int i = 0; i < slotCount; ++i) {
        const std::string team = slotWhat("teams", i);
        // Includes the observers' team, so a slot of an observer passes with 8 while 9 is refused.
        loaded.teams[i] = checkedRange(team.c_str(), intOf(slotChild(node, "teams", i), "team"), 0, highestTeam);
        const std::string location = slotWhat("startLocationIndex", i);
        // A location is an index and ends at slotCount - 1. Nothing here requires the locations of
        // two slots to differ.
        loaded.startLocationIndex[i] = checkedRange(
            location.c_str(), intOf(slotChild(node, "startLocationIndex", i), "location"), 0, slotCount - 1);
    }
    loaded.mapFilterIndex = intOf(node, "mapFilterIndex");
    loaded.defaultUnits = boolOf(node, "defaultUnits");
    loaded.defaultResources = boolOf(node, "defaultResources");
    loaded.defaultVictoryConditions = boolOf(node, "defaultVictoryConditions");
    loaded.fogOfWar = boolOf(node, "fogOfWar");
    loaded.allowObservers = boolOf(node, "allowObservers");
    loaded.enableObserverModeAtEndGame = boolOf(node, "enableObserverModeAtEndGame");
    loaded.enableServerControlledAI = boolOf(node, "enableServerControlledAI");
    // The period divides frame counts: below 1 it stops or breaks the match.
    const int period = intOf(node, "networkFramePeriod");
    // Checked by hand instead of with checkedRange because there is no upper bound: 1 is the
    // smallest period that passes.
    if (period < 1) {
        throw talvor_runtime_error("The saved game settings are damaged: networkFramePeriod = " +
                                       std::to_string(period) + " is below 1",
                                   true);
    }
    loaded.networkFramePeriod = period;
    loaded.networkPauseGameForLaggedClients = boolOf(node, "networkPauseGameForLaggedClients");
    loaded.pathFinderType = intOf(node, "pathFinderType");
    // Read as unsigned, like the checksums below, since values above 2147483647 are valid here and
    // do not fit the int that intOf returns.
    loaded.flagTypes1 = node->getAttribute("flagTypes1")->getUintValue();
    loaded.mapCRC = node->getAttribute("mapCRC")->getUintValue();
    loaded.tilesetCRC = node->getAttribute("tilesetCRC")->getUintValue();
    loaded.techCRC = node->getAttribute("techCRC")->getUintValue();
    // Replaces the whole list, so checksums of an earlier match do not mix with those of the save.
    loaded.factionCRCList = readFactionCrcList(node);
    loaded.aiAcceptSwitchTeamPercentChance = intOf(node, "aiAcceptSwitchTeamPercentChance");
    loaded.masterserver_admin = intOf(node, "masterserver_admin");
    if (node->hasAttribute("masterserver_admin_factionIndex")) {
        loaded.masterserver_admin_factionIndex = intOf(node, "masterserver_admin_factionIndex");
    }
    if (node->hasAttribute("networkAllowNativeLanguageTechtree")) {
        loaded.networkAllowNativeLanguageTechtree = boolOf(node, "networkAllowNativeLanguageTechtree");
    }
    *this = loaded;
}

}}  // namespace Zorvan::Game
