#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "global/control_type.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

// Bits of GameSettings::flagTypes1.
enum FlagType1 : uint32_t {
    flagMapExplored = 0x01,
    flagAllowTeamSwitching = 0x02,
    flagAllowInGameJoining = 0x04,
    flagNetworkSynchChecks = 0x08,
    flagNetworkSynchMonitor = 0x10,
    flagSharedTeamUnits = 0x20,
    flagSharedTeamResources = 0x40
};

// Lobby status of a slot's player.
enum NetworkPlayerStatus : int {
    npstNone = 0,
    npstSetup = 1,
    npstBeRightBack = 2,
    npstReady = 3,
    // A human player left and the computer took the slot over.
    npstDisconnected = 4
};

// The description of one match: content, the eight player slots, the network
// players in them, the option switches and the content checksums that peers
// compare. A plain value: the lobbies, the launch message, the match, saved
// games and game-settings files each hold their own copy.
//
// Only the per-slot accessors check their argument; everything else is stored
// as given. Code that turns the content names into paths checks them first
// (checkContentNames).
class GameSettings {
public:
    static const int slotCount = 8;
    // World frames per network frame unless the lobby sets another value.
    static const int defaultNetworkFramePeriod = 20;

    typedef std::pair<std::string, uint32_t> FactionCrc;
    typedef std::vector<FactionCrc> FactionCrcList;

    GameSettings();

    // ---- Per-slot values (slot 0 to 7; any other index raises) ----

    // Slot -1 is the seat of a headless server, whose faction is the fixed
    // text "headless-server".
    std::string getFactionTypeName(int factionIndex) const;
    void setFactionTypeName(int factionIndex, const std::string &name);
    // The stored name; for a slot the computer took over, with the computer
    // player prefix in front.
    std::string getNetworkPlayerName(int factionIndex) const;
    void setNetworkPlayerName(int factionIndex, const std::string &name);
    std::string getNetworkPlayerPlatform(int factionIndex) const;
    void setNetworkPlayerPlatform(int factionIndex, const std::string &platform);
    int getNetworkPlayerStatuses(int factionIndex) const;
    void setNetworkPlayerStatuses(int factionIndex, int status);
    std::string getNetworkPlayerLanguages(int factionIndex) const;
    void setNetworkPlayerLanguages(int factionIndex, const std::string &language);
    int getNetworkPlayerGameStatus(int factionIndex) const;
    void setNetworkPlayerGameStatus(int factionIndex, int status);
    ControlType getFactionControl(int factionIndex) const;
    // Whether a slot is held by a network player (joined or awaited) or by
    // one who left the match.
    bool isNetworkMatch() const;
    void setFactionControl(int factionIndex, ControlType control);
    int getResourceMultiplierIndex(int factionIndex) const;
    void setResourceMultiplierIndex(int factionIndex, int multiplierIndex);
    std::string getNetworkPlayerUUID(int factionIndex) const;
    void setNetworkPlayerUUID(int factionIndex, const std::string &uuid);
    int getTeam(int factionIndex) const;
    void setTeam(int factionIndex, int team);
    int getStartLocationIndex(int factionIndex) const;
    void setStartLocationIndex(int factionIndex, int startLocation);

    // The resource multiplier indexes the lobby lists, 0 to 44: 0.5 to 4.9 in
    // steps of 0.1.
    static constexpr int resourceMultiplierCount = 45;
    // The multiplier a resource multiplier index stands for: (index + 5) / 10.
    static float resourceMultiplierFromIndex(int multiplierIndex);

    // ---- Lookups over the slots ----

    // The first slot starting at startIndex (0 to 7, else raises), or -1.
    int getFactionIndexForStartLocation(int startIndex) const;
    // The stored name of the slot starting at playerIndex, or an empty text.
    std::string getNetworkPlayerNameByPlayerIndex(int playerIndex) const;
    // The distinct non-empty languages of the slots, in slot order.
    std::vector<std::string> getUniqueNetworkPlayerLanguages() const;

    // Raises talvor_runtime_error naming the first content name (map, tileset,
    // tech tree, scenario, faction of a slot) that is set but could reach
    // outside the folder it is joined to.
    void checkContentNames() const;

    // ---- Scalar values ----

    const std::string &getGameName() const { return gameName; }
    void setGameName(const std::string &value) { gameName = value; }
    const std::string &getDescription() const { return description; }
    void setDescription(const std::string &value) { description = value; }
    const std::string &getMap() const { return map; }
    void setMap(const std::string &value) { map = value; }
    const std::string &getTileset() const { return tileset; }
    void setTileset(const std::string &value) { tileset = value; }
    const std::string &getTech() const { return tech; }
    void setTech(const std::string &value) { tech = value; }
    const std::string &getScenario() const { return scenario; }
    void setScenario(const std::string &value) { scenario = value; }
    const std::string &getScenarioDir() const { return scenarioDir; }
    void setScenarioDir(const std::string &value) { scenarioDir = value; }

    int getThisFactionIndex() const { return thisFactionIndex; }
    void setThisFactionIndex(int value) { thisFactionIndex = value; }
    int getFactionCount() const { return factionCount; }
    void setFactionCount(int value) { factionCount = value; }
    int getMapFilterIndex() const { return mapFilterIndex; }
    void setMapFilterIndex(int value) { mapFilterIndex = value; }
    int getFallbackCpuMultiplier() const { return fallbackCpuMultiplier; }
    void setFallbackCpuMultiplier(int value) { fallbackCpuMultiplier = value; }

    bool getDefaultUnits() const { return defaultUnits; }
    void setDefaultUnits(bool value) { defaultUnits = value; }
    bool getDefaultResources() const { return defaultResources; }
    void setDefaultResources(bool value) { defaultResources = value; }
    bool getDefaultVictoryConditions() const { return defaultVictoryConditions; }
    void setDefaultVictoryConditions(bool value) { defaultVictoryConditions = value; }
    bool getFogOfWar() const { return fogOfWar; }
    void setFogOfWar(bool value) { fogOfWar = value; }
    bool getAllowObservers() const { return allowObservers; }
    void setAllowObservers(bool value) { allowObservers = value; }
    bool getEnableObserverModeAtEndGame() const { return enableObserverModeAtEndGame; }
    void setEnableObserverModeAtEndGame(bool value) { enableObserverModeAtEndGame = value; }
    bool getEnableServerControlledAI() const { return enableServerControlledAI; }
    void setEnableServerControlledAI(bool value) { enableServerControlledAI = value; }
    int getNetworkFramePeriod() const { return networkFramePeriod; }
    void setNetworkFramePeriod(int value) { networkFramePeriod = value; }
    bool getNetworkPauseGameForLaggedClients() const { return networkPauseGameForLaggedClients; }
    void setNetworkPauseGameForLaggedClients(bool value) { networkPauseGameForLaggedClients = value; }
    int getPathFinderType() const { return pathFinderType; }
    void setPathFinderType(int value) { pathFinderType = value; }
    uint32_t getFlagTypes1() const { return flagTypes1; }
    void setFlagTypes1(uint32_t value) { flagTypes1 = value; }

    uint32_t getMapCRC() const { return mapCRC; }
    void setMapCRC(uint32_t value) { mapCRC = value; }
    uint32_t getTilesetCRC() const { return tilesetCRC; }
    void setTilesetCRC(uint32_t value) { tilesetCRC = value; }
    uint32_t getTechCRC() const { return techCRC; }
    void setTechCRC(uint32_t value) { techCRC = value; }
    const FactionCrcList &getFactionCRCList() const { return factionCRCList; }
    void setFactionCRCList(const FactionCrcList &value) { factionCRCList = value; }

    int getAiAcceptSwitchTeamPercentChance() const { return aiAcceptSwitchTeamPercentChance; }
    void setAiAcceptSwitchTeamPercentChance(int value) { aiAcceptSwitchTeamPercentChance = value; }
    int getMasterserver_admin() const { return masterserver_admin; }
    void setMasterserver_admin(int value) { masterserver_admin = value; }
    int getMasterserver_admin_factionIndex() const { return masterserver_admin_factionIndex; }
    void setMasterserver_admin_factionIndex(int value) { masterserver_admin_factionIndex = value; }
    bool getNetworkAllowNativeLanguageTechtree() const { return networkAllowNativeLanguageTechtree; }
    void setNetworkAllowNativeLanguageTechtree(bool value) { networkAllowNativeLanguageTechtree = value; }
    const std::string &getGameUUID() const { return gameUUID; }
    void setGameUUID(const std::string &value) { gameUUID = value; }

    // Every setting as "label = value" lines for logs: the eight slots
    // always, whatever the faction count; the player statuses left out.
    std::string toString() const;

    // The "GameSettings" child of a saved game's "Game" node (parentNode).
    void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Reads the first "GameSettings" child of parentNode over the values
    // this record holds. A saved game is outside input: a missing value, a
    // number that is none, or a count, slot, team, start location, control
    // or network frame period out of its range raises talvor_runtime_error
    // and leaves the record unchanged. A "scenarioDir" that names no
    // readable file is mapped onto this installation's folders.
    void loadGame(const Shared::Xml::XmlNode *parentNode);

    bool operator==(const GameSettings &other) const;
    bool operator!=(const GameSettings &other) const { return !(*this == other); }

private:
    typedef std::array<std::string, slotCount> SlotTexts;
    typedef std::array<int, slotCount> SlotNumbers;

    // Raises the per-slot error of accessor for an index outside 0 to 7.
    static void checkSlot(const char *accessor, int factionIndex);

    std::string gameName;
    std::string description;
    std::string map;
    std::string tileset;
    std::string tech;
    std::string scenario;
    std::string scenarioDir;
    SlotTexts factionTypeNames;
    SlotTexts networkPlayerNames;
    SlotTexts networkPlayerPlatform;
    SlotNumbers networkPlayerStatuses;
    SlotTexts networkPlayerLanguages;
    SlotNumbers networkPlayerGameStatus;
    std::array<ControlType, slotCount> factionControls;
    SlotNumbers resourceMultiplierIndex;
    SlotTexts networkPlayerUUID;
    int thisFactionIndex = 0;
    int factionCount = 0;
    SlotNumbers teams;
    SlotNumbers startLocationIndex;
    int mapFilterIndex = 0;
    int fallbackCpuMultiplier = 1;
    bool defaultUnits = false;
    bool defaultResources = false;
    bool defaultVictoryConditions = false;
    bool fogOfWar = true;
    bool allowObservers = false;
    bool enableObserverModeAtEndGame = false;
    bool enableServerControlledAI = false;
    int networkFramePeriod = defaultNetworkFramePeriod;
    bool networkPauseGameForLaggedClients = false;
    int pathFinderType = 0;
    uint32_t flagTypes1 = 0;
    uint32_t mapCRC = 0;
    uint32_t tilesetCRC = 0;
    uint32_t techCRC = 0;
    FactionCrcList factionCRCList;
    int aiAcceptSwitchTeamPercentChance = 30;
    int masterserver_admin = -1;
    int masterserver_admin_factionIndex = -1;
    bool networkAllowNativeLanguageTechtree = true;
    std::string gameUUID;
};

}}  // namespace Zorvan::Game
