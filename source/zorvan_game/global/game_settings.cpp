/*
 * Keeps the match description in plain fields and guards the slot arrays. The per-slot accessors
 * pass their index through checkSlot before they touch an array, and a bad one ends in
 * raiseInvalidIndex, which throws with the accessor's name. Names are not judged when they are
 * set, so checkContentNames has to run before they become paths. Searches by start location take
 * the first matching slot. The dump and the comparison list their fields by hand, so a new field
 * takes part only once it is added there.
 */
#include "global/game_settings.h"

#include <algorithm>
#include <sstream>

#include "game/computer_player_name_prefix.h"
#include "util/path_component.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

const char *const headlessServerFactionName = "headless-server";
const char *const defaultPlayerLanguage = "english";

// Relies on adjacent string literals being joined at compile time, so the argument must itself be
// a literal and not a variable.
#define ZORVAN_GAME_SETTINGS_NAME(function) ("Zorvan::Game::GameSettings::" function)

// "In [accessor] Invalid <what> = index": built as text, so that no name
// can overrun a buffer.
[[noreturn]] void raiseInvalidIndex(const char *what, const char *accessor, int index) {
    // For slot 9 in getTeam the text reads "In [Zorvan::Game::GameSettings::getTeam] Invalid
    // factionIndex = 9", followed by a newline.
    throw talvor_runtime_error(std::string("In [") + accessor + "] Invalid " + what + " = " + std::to_string(index) +
                               "\n");
}

// An empty name means that the content is not set, and passes. Anything else has to be accepted as
// a single path component, or the call throws with the name in its message.
void checkName(const char *what, const std::string &name) {
    if (!name.empty() && !Shared::Util::isSafePathComponent(name)) {
        throw talvor_runtime_error(std::string("Invalid ") + what + " name [" + name +
                                   "]: a content name may not name a path");
    }
}

}  // namespace

// A std::array of numbers or enums has no defined content until it is filled, so each of them is
// set here. The text arrays start out as empty strings by themselves, and the scalar fields have
// their initial values in the class.
GameSettings::GameSettings() {
    networkPlayerStatuses.fill(npstNone);
    networkPlayerLanguages.fill(defaultPlayerLanguage);
    networkPlayerGameStatus.fill(0);
    factionControls.fill(ctClosed);
    // Index 1 stands for a multiplier of (1 + 5) / 10 = 0.6.
    resourceMultiplierIndex.fill(1);
    teams.fill(0);
    // Slot i starts at location i, so a new record has exactly one slot for each location from 0
    // to 7.
    for (int i = 0; i < slotCount; ++i) {
        startLocationIndex[i] = i;
    }
}

// Indexing a std::array with [] does no range check of its own, so this has to come before each
// access. With eight slots, 0 and 7 pass while -1 and 8 throw.
void GameSettings::checkSlot(const char *accessor, int factionIndex) {
    if (factionIndex < 0 || factionIndex >= slotCount) {
        raiseInvalidIndex("factionIndex", accessor, factionIndex);
    }
}

// ---- Per-slot values ----

std::string GameSettings::getFactionTypeName(int factionIndex) const {
    // Has to stand before checkSlot, which would reject -1. The matching setter has no such case
    // and throws for -1.
    if (factionIndex == -1) {
        return headlessServerFactionName;
    }
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getFactionTypeName"), factionIndex);
    return factionTypeNames[factionIndex];
}

// Path-like text is accepted here too; checkContentNames is what rejects it later.
void GameSettings::setFactionTypeName(int factionIndex, const std::string &name) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setFactionTypeName"), factionIndex);
    factionTypeNames[factionIndex] = name;
}

std::string GameSettings::getNetworkPlayerName(int factionIndex) const {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getNetworkPlayerName"), factionIndex);
    // The prefix is added on reading and the stored name stays bare, so a slot that leaves this
    // status shows its plain name again. Do not hand this result back to setNetworkPlayerName: the
    // prefix would be stored, and then added a second time while the slot is disconnected.
    if (networkPlayerStatuses[factionIndex] == npstDisconnected) {
        return getComputerPlayerNamePrefix() + networkPlayerNames[factionIndex];
    }
    return networkPlayerNames[factionIndex];
}

void GameSettings::setNetworkPlayerName(int factionIndex, const std::string &name) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setNetworkPlayerName"), factionIndex);
    networkPlayerNames[factionIndex] = name;
}

std::string GameSettings::getNetworkPlayerPlatform(int factionIndex) const {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getNetworkPlayerPlatform"), factionIndex);
    return networkPlayerPlatform[factionIndex];
}

void GameSettings::setNetworkPlayerPlatform(int factionIndex, const std::string &platform) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setNetworkPlayerPlatform"), factionIndex);
    networkPlayerPlatform[factionIndex] = platform;
}

int GameSettings::getNetworkPlayerStatuses(int factionIndex) const {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getNetworkPlayerStatuses"), factionIndex);
    return networkPlayerStatuses[factionIndex];
}

// The status is stored without a range test. The value npstDisconnected reaches beyond this field:
// it changes what getNetworkPlayerName returns and makes isNetworkMatch true.
void GameSettings::setNetworkPlayerStatuses(int factionIndex, int status) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setNetworkPlayerStatuses"), factionIndex);
    networkPlayerStatuses[factionIndex] = status;
}

std::string GameSettings::getNetworkPlayerLanguages(int factionIndex) const {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getNetworkPlayerLanguages"), factionIndex);
    return networkPlayerLanguages[factionIndex];
}

// An empty text is accepted and leaves the slot out of getUniqueNetworkPlayerLanguages.
void GameSettings::setNetworkPlayerLanguages(int factionIndex, const std::string &language) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setNetworkPlayerLanguages"), factionIndex);
    networkPlayerLanguages[factionIndex] = language;
}

int GameSettings::getNetworkPlayerGameStatus(int factionIndex) const {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getNetworkPlayerGameStatus"), factionIndex);
    return networkPlayerGameStatus[factionIndex];
}

// This value counts in the comparison but is not printed by toString, so two records can differ
// here and still give the same dump.
void GameSettings::setNetworkPlayerGameStatus(int factionIndex, int status) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setNetworkPlayerGameStatus"), factionIndex);
    networkPlayerGameStatus[factionIndex] = status;
}

ControlType GameSettings::getFactionControl(int factionIndex) const {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getFactionControl"), factionIndex);
    return factionControls[factionIndex];
}

// Leaves the player status alone: a slot set to ctClosed while its status is npstDisconnected
// still makes isNetworkMatch true.
void GameSettings::setFactionControl(int factionIndex, ControlType control) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setFactionControl"), factionIndex);
    factionControls[factionIndex] = control;
}

bool GameSettings::isNetworkMatch() const {
    for (int slot = 0; slot < slotCount; ++slot) {
        // The status is tested besides the control because a slot that the computer took over need
        // not have a network control any more. All eight slots count, whatever factionCount says,
        // and the first hit settles the answer.
        if (factionControls[slot] == ctNetwork || factionControls[slot] == ctNetworkUnassigned ||
            networkPlayerStatuses[slot] == npstDisconnected) {
            return true;
        }
    }
    return false;
}

int GameSettings::getResourceMultiplierIndex(int factionIndex) const {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getResourceMultiplierIndex"), factionIndex);
    return resourceMultiplierIndex[factionIndex];
}

// Only the slot is checked; the multiplier index is stored as given, even outside the range that
// the lobby lists.
void GameSettings::setResourceMultiplierIndex(int factionIndex, int multiplierIndex) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setResourceMultiplierIndex"), factionIndex);
    resourceMultiplierIndex[factionIndex] = multiplierIndex;
}

std::string GameSettings::getNetworkPlayerUUID(int factionIndex) const {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getNetworkPlayerUUID"), factionIndex);
    return networkPlayerUUID[factionIndex];
}

void GameSettings::setNetworkPlayerUUID(int factionIndex, const std::string &uuid) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setNetworkPlayerUUID"), factionIndex);
    networkPlayerUUID[factionIndex] = uuid;
}

int GameSettings::getTeam(int factionIndex) const {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getTeam"), factionIndex);
    return teams[factionIndex];
}

void GameSettings::setTeam(int factionIndex, int team) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setTeam"), factionIndex);
    teams[factionIndex] = team;
}

int GameSettings::getStartLocationIndex(int factionIndex) const {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("getStartLocationIndex"), factionIndex);
    return startLocationIndex[factionIndex];
}

// Nothing here keeps two slots from sharing a location or a value from lying outside 0 to 7. The
// lookups by start location settle a shared one in favour of the lower slot.
void GameSettings::setStartLocationIndex(int factionIndex, int startLocation) {
    checkSlot(ZORVAN_GAME_SETTINGS_NAME("setStartLocationIndex"), factionIndex);
    startLocationIndex[factionIndex] = startLocation;
}

float GameSettings::resourceMultiplierFromIndex(int multiplierIndex) {
    // Dividing by a float keeps the fraction that an integer division would drop: index 0 gives
    // 0.5, index 5 gives 1.0 and index 44 gives 4.9.
    return static_cast<float>(multiplierIndex + 5) / 10.0f;
}

// ---- Lookups over the slots ----

int GameSettings::getFactionIndexForStartLocation(int startIndex) const {
    if (startIndex < 0 || startIndex >= slotCount) {
        raiseInvalidIndex("startIndex",
                          ZORVAN_GAME_SETTINGS_NAME("getFactionIndexForStartLocation"), startIndex);
    }
    // Locations need not be unique or complete. If slot 2 of a new record is moved to location 5,
    // a search for 5 returns slot 2, which comes before slot 5, and a search for 2 returns -1.
    for (int i = 0; i < slotCount; ++i) {
        if (startLocationIndex[i] == startIndex) {
            return i;
        }
    }
    return -1;
}

// Unlike getFactionIndexForStartLocation, this never raises: a number that no slot holds just
// gives an empty text, and so does a slot without a name. It reads the stored name directly, so a
// disconnected player's name comes without the computer prefix.
std::string GameSettings::getNetworkPlayerNameByPlayerIndex(int playerIndex) const {
    for (int i = 0; i < slotCount; ++i) {
        if (startLocationIndex[i] == playerIndex) {
            return networkPlayerNames[i];
        }
    }
    return "";
}

std::vector<std::string> GameSettings::getUniqueNetworkPlayerLanguages() const {
    std::vector<std::string> languages;
    for (const std::string &language : networkPlayerLanguages) {
        // The linear search has at most eight entries to go through and keeps the order of the
        // slots, which a sorted set would lose: german, english, german and an empty text give
        // german, english.
        if (!language.empty() && std::find(languages.begin(), languages.end(), language) == languages.end()) {
            languages.push_back(language);
        }
    }
    return languages;
}

void GameSettings::checkContentNames() const {
    // The first bad name throws, so a later one goes unreported until the earlier one is
    // corrected.
    checkName("map", map);
    checkName("tileset", tileset);
    checkName("tech tree", tech);
    checkName("scenario", scenario);
    // The faction names of all eight slots are tested, not just the first factionCount; a slot
    // without a name passes because it is empty.
    for (const std::string &faction : factionTypeNames) {
        checkName("faction", faction);
    }
}

// ---- Dump and comparison ----

std::string GameSettings::toString() const {
    std::ostringstream out;
    out << "Game ID = " << gameUUID << "\n"
        << "gameName = " << gameName << "\n"
        << "description = " << description << "\n"
        << "mapFilterIndex = " << mapFilterIndex << "\n"
        << "map = " << map << "\n"
        << "tileset = " << tileset << "\n"
        << "tech = " << tech << "\n"
        << "scenario = " << scenario << "\n"
        << "scenarioDir = " << scenarioDir << "\n";
    for (int i = 0; i < slotCount; ++i) {
        // These values come straight from the arrays, so the player name appears without the
        // computer prefix. The control is cast so that it is printed as its enum number.
        out << "player index = " << i << "\n"
            << "factionTypeName = " << factionTypeNames[i] << "\n"
            << "networkPlayerName = " << networkPlayerNames[i] << "\n"
            << "networkPlayerPlatform = " << networkPlayerPlatform[i] << "\n"
            << "networkPlayerLanguage = " << networkPlayerLanguages[i] << "\n"
            << "factionControl = " << static_cast<int>(factionControls[i]) << "\n"
            << "resourceMultiplierIndex = " << resourceMultiplierIndex[i] << "\n"
            << "team = " << teams[i] << "\n"
            << "startLocationIndex = " << startLocationIndex[i] << "\n"
            << "networkPlayerUUID = " << networkPlayerUUID[i] << "\n";
    }
    // The stream is left at its default format, so the switches print as 0 or 1, and the flags and
    // checksums in decimal.
    out << "thisFactionIndex = " << thisFactionIndex << "\n"
        << "factionCount = " << factionCount << "\n"
        << "defaultUnits = " << defaultUnits << "\n"
        << "defaultResources = " << defaultResources << "\n"
        << "defaultVictoryConditions = " << defaultVictoryConditions << "\n"
        << "fogOfWar = " << fogOfWar << "\n"
        << "allowObservers = " << allowObservers << "\n"
        << "enableObserverModeAtEndGame = " << enableObserverModeAtEndGame << "\n"
        << "enableServerControlledAI = " << enableServerControlledAI << "\n"
        << "networkFramePeriod = " << networkFramePeriod << "\n"
        << "networkPauseGameForLaggedClients = " << networkPauseGameForLaggedClients << "\n"
        << "pathFinderType = " << pathFinderType << "\n"
        << "flagTypes1 = " << flagTypes1 << "\n"
        << "mapCRC = " << mapCRC << "\n"
        << "tilesetCRC = " << tilesetCRC << "\n"
        << "techCRC = " << techCRC << "\n";
    // One line for each entry in stored order; an empty list adds nothing.
    for (const FactionCrc &faction : factionCRCList) {
        out << "factionCRCList name [" << faction.first << "] CRC = " << faction.second << "\n";
    }
    out << "aiAcceptSwitchTeamPercentChance = " << aiAcceptSwitchTeamPercentChance << "\n"
        << "masterserver_admin = " << masterserver_admin << "\n"
        << "masterserver_admin_factionIndex = " << masterserver_admin_factionIndex << "\n"
        << "networkAllowNativeLanguageTechtree = " << networkAllowNativeLanguageTechtree << "\n";
    return out.str();
}

// Exact equality over every field. The order of factionCRCList counts, since vectors are compared
// element by element: the same pairs in another order make the records unequal. The fields
// thisFactionIndex and gameUUID take part as well, so two records of one match that differ only in
// their own slot are unequal.
bool GameSettings::operator==(const GameSettings &other) const {
    return gameName == other.gameName && description == other.description && map == other.map &&
           tileset == other.tileset && tech == other.tech && scenario == other.scenario &&
           scenarioDir == other.scenarioDir && factionTypeNames == other.factionTypeNames &&
           networkPlayerNames == other.networkPlayerNames && networkPlayerPlatform == other.networkPlayerPlatform &&
           networkPlayerStatuses == other.networkPlayerStatuses &&
           networkPlayerLanguages == other.networkPlayerLanguages &&
           networkPlayerGameStatus == other.networkPlayerGameStatus && factionControls == other.factionControls &&
           resourceMultiplierIndex == other.resourceMultiplierIndex &&
           networkPlayerUUID == other.networkPlayerUUID && thisFactionIndex == other.thisFactionIndex &&
           factionCount == other.factionCount && teams == other.teams &&
           startLocationIndex == other.startLocationIndex && mapFilterIndex == other.mapFilterIndex &&
           fallbackCpuMultiplier == other.fallbackCpuMultiplier && defaultUnits == other.defaultUnits &&
           defaultResources == other.defaultResources &&
           defaultVictoryConditions == other.defaultVictoryConditions && fogOfWar == other.fogOfWar &&
           allowObservers == other.allowObservers &&
           enableObserverModeAtEndGame == other.enableObserverModeAtEndGame &&
           enableServerControlledAI == other.enableServerControlledAI &&
           networkFramePeriod == other.networkFramePeriod &&
           networkPauseGameForLaggedClients == other.networkPauseGameForLaggedClients &&
           pathFinderType == other.pathFinderType && flagTypes1 == other.flagTypes1 && mapCRC == other.mapCRC &&
           tilesetCRC == other.tilesetCRC && techCRC == other.techCRC && factionCRCList == other.factionCRCList &&
           aiAcceptSwitchTeamPercentChance == other.aiAcceptSwitchTeamPercentChance &&
           masterserver_admin == other.masterserver_admin &&
           masterserver_admin_factionIndex == other.masterserver_admin_factionIndex &&
           networkAllowNativeLanguageTechtree == other.networkAllowNativeLanguageTechtree &&
           gameUUID == other.gameUUID;
}

}}  // namespace Zorvan::Game
