// The lobby's controls turned into a match description and back, and the
// content checksums every description carries.
#include "menu/lobby/menu_state_custom_game.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "facilities/game_util.h"
#include "global/config.h"
#include "global/lang.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "network/player_name.h"
#include "platform/common/folder_checksum.h"
#include "util/checksum.h"
#include "util/conversion.h"
#include "util/path_component.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/scenario.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Stands in the record for a network slot that has no connected client; the slot's label is left
// empty instead.
const std::string unknownPlayerName = "???";

// Reports a received value that was ignored because it does not fit its list. An index of -1 means
// the value belongs to the whole record and not to one faction entry. The function name in the
// message is fixed text, because several setup functions share this helper.
void logSkipped(const char *what, int value, int index) {
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "In [%s::%s Line: %d] skipped %s %d of faction entry %d: outside its list\n", __FILE__,
                             "setupUIFromGameSettings", __LINE__, what, value, index);
}

// Linear search by exact file name, used to check that a name from a record exists here before a
// control is set to it.
bool listContains(const std::vector<std::string> &list, const std::string &value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The connected client of a slot, or none.
ConnectionSlot *connectedSlot(ServerInterface *server, int slot) {
    // A null server counts as nobody connected, so callers need no check of their own.
    if (server == nullptr) return nullptr;
    ConnectionSlot *connection = server->getSlot(slot, true);
    return connection != nullptr && connection->isConnected() ? connection : nullptr;
}

}  // namespace

// Both network kinds count here, whether or not the slot lies within the map's player count;
// hasNetworkGameSettings applies the narrower rule.
bool MenuStateCustomGame::isNetworkControl(int slot) const {
    const int control = controlOf(slot);
    return control == ctNetwork || control == ctNetworkUnassigned;
}

// Removes one trailing cursor mark at most. It cannot tell a cursor from a name that really ends
// in the same character, so call it only for a label that is being edited.
std::string MenuStateCustomGame::withoutEditCursor(const std::string &text) {
    if (!text.empty() && text.back() == cursorMark) return text.substr(0, text.size() - 1);
    return text;
}

// Returns an empty string when the scenario box is off or the list index does not fit
// scenarioFiles. Callers use that empty result as the sign that no scenario is in force, so the
// box and the list must be set before this is asked.
std::string MenuStateCustomGame::selectedScenarioName() const {
    const int index = listBoxScenario.getSelectedItemIndex();
    if (!checkBoxScenario.getValue() || index < 0 || index >= static_cast<int>(scenarioFiles.size())) return "";
    return scenarioFiles[index];
}

std::string MenuStateCustomGame::selectedScenarioPath() const {
    const std::string name = selectedScenarioName();
    return name.empty() ? std::string() : Scenario::getScenarioPath(scenarioFolders, name);
}

// Copies the whole record while holding the server's access mutex, so the caller can work on a
// snapshot after the lock is gone. The server must not be null.
GameSettings MenuStateCustomGame::copyOfServerSettings(ServerInterface *server) {
    MutexLocker lock(server->getServerAccessMutex(), CODE_AT_LINE);
    return *server->getGameSettings();
}

// ---- Small operations ----

std::string MenuStateCustomGame::getHumanPlayerName(int slotIndex) const {
    // A negative index asks for the name of the first human slot. With no human slot at all, the
    // configured default name is the answer.
    if (slotIndex < 0) {
        for (int slot = 0; slot < slotCount; ++slot) {
            if (controlOf(slot) == ctHuman) {
                slotIndex = slot;
                break;
            }
        }
        if (slotIndex < 0) return defaultPlayerName;
    }
    if (slotIndex >= slotCount) return defaultPlayerName;
    const GraphicLabel &label = labelPlayerNames[slotIndex];
    // Only the label being typed into carries the cursor, and only at its end.
    const std::string shown = activeInputLabel == &label ? withoutEditCursor(label.getText()) : label.getText();
    // A row emptied, made only of spaces or showing a mark names nobody: the
    // player's own name stands.
    return fittedPlayerNameOr(shown, defaultPlayerName);
}

// Finds the row by comparing addresses, so a pointer to a label outside labelPlayerNames changes
// nothing. The cursor is stripped only while activeInputLabel still points at this label, so call
// this before that pointer is cleared.
void MenuStateCustomGame::showNameOfEndedEdit(const GraphicLabel *edited) {
    for (int slot = 0; slot < slotCount; ++slot) {
        if (edited == &labelPlayerNames[slot]) {
            labelPlayerNames[slot].setText(getHumanPlayerName(slot));
            return;
        }
    }
}

// The filter picks one of the sorted lists and the combo box position picks the file in it, so the
// box must show that same list in the same order. An empty list gives an empty name; a position
// outside a filled list, including -1, makes at() throw.
std::string MenuStateCustomGame::getCurrentMapFile() const {
    const int filter = listBoxMapFilter.getSelectedItemIndex();
    if (filter < 0 || filter >= mapFilterCount) return "";
    const std::vector<std::string> &maps = playerSortedMaps[filter];
    if (maps.empty()) return "";
    return maps.at(static_cast<size_t>(comboBoxMap.getSelectedItemIndex()));
}

// A configured title wins only while no admin is named. Otherwise a headless server shows its
// admin, as in "Ann controls", or "[H] " with the default name. A normal host gets a possessive:
// "Ann" gives "Ann's game" and "James" gives "James' game".
std::string MenuStateCustomGame::buildServerTitle(const std::string &adminName) const {
    const std::string configured = Config::getInstance().getString("ServerTitle", "");
    if (!configured.empty() && adminName.empty()) return configured;
    if (headlessServerMode) return adminName.empty() ? "[H] " + defaultPlayerName : adminName + " controls";
    if (!defaultPlayerName.empty() && defaultPlayerName.back() == 's') return defaultPlayerName + "' game";
    return defaultPlayerName + "'s game";
}

// Turns list positions 0, 1 and 2 into statuses 1, 2 and 3. A missing selection also gives 1.
// Status 0 is kept apart: copySlotsToGameSettings writes it when it meets a closed slot.
int MenuStateCustomGame::getSelectedPlayerStatus() const {
    switch (listBoxPlayerStatus.getSelectedItemIndex()) {
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return 1;
    }
}

// The editable label marks the slot that was already made human. Returning early for it matters
// because the settings are copied on every lobby update, and without it the multiplier and name
// would be reset each time.
void MenuStateCustomGame::makeSlotHuman(int slotIndex) {
    if (labelPlayerNames[slotIndex].getEditable()) return;
    listBoxControls[slotIndex].setSelectedItemIndex(ctHuman);
    listBoxRMultiplier[slotIndex].setSelectedItem("1.0");
    // The control was set to human just above, so the search for the first human slot finds this
    // slot or a lower one.
    labelPlayerNames[slotIndex].setText(getHumanPlayerName(-1));
    // All labels are locked before one is unlocked, so a single name row stays editable.
    for (GraphicLabel &label : labelPlayerNames) label.setEditable(false);
    labelPlayerNames[slotIndex].setEditable(true);
}

// An assigned network slot counts only within the map's player count, an unassigned one counts
// anywhere. On a map for 4, ctNetwork in slot 5 does not count, but ctNetworkUnassigned there
// does. An exception is logged, stored as a general error and answered with false.
bool MenuStateCustomGame::hasNetworkGameSettings() {
    try {
        for (int slot = 0; slot < slotCount; ++slot) {
            const int control = controlOf(slot);
            if ((slot < mapInfo.players && (control == ctNetwork || control == ctNetworkUnassigned)) ||
                control == ctNetworkUnassigned) {
                return true;
            }
        }
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        storeGeneralError(__FUNCTION__, __LINE__, error.what());
    }
    return false;
}

// ---- Controls to settings ----

void MenuStateCustomGame::copyToGameSettings(GameSettings *gameSettings, bool forceCloseUnusedSlots) {
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(true);
    // A headless server takes its settings from the record the server received, so a newer record
    // must reach the controls before they are read below; otherwise the old control values would
    // be written over it. The count is stored first, so each update is applied once.
    if (headlessServerMode && server->getGameSettingsUpdateCount() > lastGameSettingsReceivedCount) {
        lastGameSettingsReceivedCount = server->getGameSettingsUpdateCount();
        setupUIFromGameSettings(copyOfServerSettings(server));
    }
    gameSettings->setGameName(labelGameName.getText());
    if (checkBoxScenario.getValue() && !selectedScenarioName().empty()) {
        gameSettings->setScenario(scenarioInfo.name);
        gameSettings->setScenarioDir(selectedScenarioPath());
        gameSettings->setDefaultUnits(scenarioInfo.defaultUnits);
        gameSettings->setDefaultResources(scenarioInfo.defaultResources);
        gameSettings->setDefaultVictoryConditions(scenarioInfo.defaultVictoryConditions);
    } else {
        gameSettings->setScenario("");
        gameSettings->setScenarioDir("");
    }
    // Auto-start settings override the three defaults even when a scenario has just set them. With
    // neither a scenario nor auto-start settings, all three are true.
    if (autoStartSettings != nullptr) {
        gameSettings->setDefaultUnits(autoStartSettings->getDefaultUnits());
        gameSettings->setDefaultResources(autoStartSettings->getDefaultResources());
        gameSettings->setDefaultVictoryConditions(autoStartSettings->getDefaultVictoryConditions());
    } else if (gameSettings->getScenario().empty()) {
        gameSettings->setDefaultUnits(true);
        gameSettings->setDefaultResources(true);
        gameSettings->setDefaultVictoryConditions(true);
    }
    // The options go first because they set the tech tree name that the checksum steps below read
    // back from the record.
    copyOptionsToGameSettings(gameSettings);
    copySlotsToGameSettings(gameSettings, forceCloseUnusedSlots, server);

    gameSettings->setEnableServerControlledAI(serverControlledAI.get());
    gameSettings->setNetworkFramePeriod(networkSendFrameCount.get());
    gameSettings->setNetworkPauseGameForLaggedClients(checkBoxNetworkPauseGameForLaggedClients.getValue());

    // The clock restarts while the chosen tech tree differs from the last one summed.
    // updateContentCRCs records the name once it has summed it, so from the next copy on the time
    // runs undisturbed.
    if (lastCheckedCRCTechtreeName != gameSettings->getTech()) lastTechtreeChange = std::time(nullptr);
    // The check for outdated sums can force a costly recount, so it waits until the tech tree has
    // stood unchanged for longer than techtreeSettleSeconds and some slot is open to the network.
    // Stepping quickly through the list therefore causes no forced recounts.
    if (!headlessServerMode && std::difftime(std::time(nullptr), lastTechtreeChange) > techtreeSettleSeconds &&
        hasNetworkGameSettings()) {
        refreshStaleContentCRCs(gameSettings);
    } else {
        updateContentCRCs(gameSettings, false);
    }
    // Runs after the title was written to the record, so a title changed by the election enters
    // the record with the next copy.
    if (headlessServerMode) electHeadlessAdmin(gameSettings, server);
}

const std::string &MenuStateCustomGame::currentPlayerId() {
    // The id is read from the configuration only when the watch says a read is due; between reads
    // the remembered one is returned.
    if (playerIdWatch.readDue()) playerId = Config::getInstance().getString("PlayerId", "");
    return playerId;
}

void MenuStateCustomGame::copyOptionsToGameSettings(GameSettings *gameSettings) {
    gameSettings->setGameUUID(gameUUID);
    gameSettings->setMapFilterIndex(listBoxMapFilter.getSelectedItemIndex());
    const std::string map = getCurrentMapFile();
    gameSettings->setDescription(formatNameForDisplay(map));
    gameSettings->setMap(map);
    // An empty list leaves the record's tileset as it was. With a filled list, a selection outside
    // it makes at() throw; the tech tree below follows the same rule.
    if (!tilesetFiles.empty()) gameSettings->setTileset(tilesetFiles.at(listBoxTileset.getSelectedItemIndex()));
    if (!techTreeFiles.empty()) gameSettings->setTech(techTreeFiles.at(listBoxTechTree.getSelectedItemIndex()));

    // The three fog choices are stored as two values. Position 0 is fog on an unexplored map, 1 is
    // fog on an explored map, and 2 is no fog with the map explored. Position 2 thus gives fog
    // false and sets flagMapExplored below; setupUIFromGameSettings turns the pair back into a
    // position.
    const int fog = listBoxFogOfWar.getSelectedItemIndex();
    gameSettings->setFogOfWar(fog == 0 || fog == 1);
    gameSettings->setAllowObservers(checkBoxAllowObservers.getValue());
    gameSettings->setEnableObserverModeAtEndGame(true);
    // The percentage is taken from the item's text, not its position, and the reverse path looks
    // it up by text as well.
    gameSettings->setAiAcceptSwitchTeamPercentChance(
        Shared::Util::parseInt(listBoxAISwitchTeamAcceptPercent.getSelectedItem()));
    gameSettings->setFallbackCpuMultiplier(listBoxFallbackCpuMultiplier.getSelectedItemIndex());

    // Each flag is paired with the state it must have. A new option needs a row here and a
    // matching read in setupOptionsFromGameSettings if it has a control to restore.
    const std::pair<uint32_t, bool> bits[] = {
        {flagMapExplored, fog == 1 || fog == 2},
        {flagAllowTeamSwitching, checkBoxEnableSwitchTeamMode.getValue()},
        {flagAllowInGameJoining, checkBoxAllowInGameJoinPlayer.getValue()},
        {flagNetworkSynchChecks, networkSynchChecks.get()},
        {flagNetworkSynchMonitor, networkSynchMonitor.get()},
        {flagSharedTeamUnits, checkBoxAllowTeamUnitSharing.getValue()},
        {flagSharedTeamResources, checkBoxAllowTeamResourceSharing.getValue()}};
    // Starts from the flags already in the record, so bits outside the table survive. A true row
    // sets its bit and a false row clears it, which also removes a bit left from an earlier copy.
    uint32_t flags = gameSettings->getFlagTypes1();
    for (const auto &bit : bits) flags = bit.second ? (flags | bit.first) : (flags & ~bit.first);
    gameSettings->setFlagTypes1(flags);
    gameSettings->setNetworkAllowNativeLanguageTechtree(checkBoxAllowNativeLanguageTechtree.getValue());
}

void MenuStateCustomGame::takeSlotOffObserverTeam(int slot) {
    // A slot with no remembered team counts as 0. The count test keeps the lookup from adding an
    // entry for it.
    int remembered = lastSelectedTeamIndex.count(slot) != 0 ? lastSelectedTeamIndex[slot] : 0;
    // 0 and 7 skip the observer team when a user steps past either end.
    if (remembered < 0 || remembered == observerTeamIndex) {
        listBoxTeams[slot].setSelectedItem("1");
        return;
    }
    // A remembered 0 becomes 7 and a remembered 7 becomes 0, while 3, for example, stays 3. The
    // result is remembered again before it is shown.
    if (remembered == 0) {
        remembered = 7;
    } else if (remembered == 7) {
        remembered = 0;
    }
    lastSelectedTeamIndex[slot] = remembered;
    listBoxTeams[slot].setSelectedItemIndex(remembered);
}

// Open slots are packed to the front of the record in slot order and closed ones follow, while the
// start location keeps the real slot number. If only slots 0 and 2 are open, faction 0 is slot 0,
// faction 1 is slot 2, faction 2 is slot 1 and faction 3 is slot 3, with a faction count of 2.
void MenuStateCustomGame::copySlotsToGameSettings(GameSettings *gameSettings, bool forceCloseUnusedSlots,
                                                  ServerInterface *server) {
    Lang &lang = Lang::getInstance();
    const bool scenarioChosen = checkBoxScenario.getValue();
    int factionCount = 0;
    int computerCount = 0;
    // A fixed table: the lobby copies its settings on every update.
    int closedSlots[slotCount];
    int closedCount = 0;
    for (int slot = 0; slot < slotCount; ++slot) {
        // A headless server has no local player, so a human slot is turned into a network slot
        // before its control is read.
        if (headlessServerMode && controlOf(slot) == ctHuman) {
            listBoxControls[slot].setSelectedItemIndex(ctNetwork);
            applyDefaultResourceMultiplier(slot);
        }
        int control = controlOf(slot);
        // With forced closing, a network slot without a connected client is closed, unless a
        // scenario is chosen, whose slots must stay. Without it, an unassigned slot that the map
        // has room for becomes an ordinary network slot.
        if (forceCloseUnusedSlots && (control == ctNetwork || control == ctNetworkUnassigned)) {
            if (connectedSlot(server, slot) == nullptr && !scenarioChosen) {
                listBoxControls[slot].setSelectedItemIndex(ctClosed);
                control = ctClosed;
            }
        } else if (!forceCloseUnusedSlots && control == ctNetworkUnassigned && slot < mapInfo.players) {
            listBoxControls[slot].setSelectedItemIndex(ctNetwork);
            control = ctNetwork;
        }
        if (control == ctClosed) {
            gameSettings->setNetworkPlayerStatuses(factionCount, 0);
            labelPlayerNames[slot].setText("");
            // The slot waits here until the number of open slots is known. factionCount does not
            // advance, so the next open slot takes the index this one would have had.
            closedSlots[closedCount++] = slot;
            continue;
        }
        const int faction = factionCount;
        gameSettings->setFactionControl(faction, static_cast<ControlType>(control));
        if (control == ctHuman) {
            gameSettings->setThisFactionIndex(faction);
            gameSettings->setNetworkPlayerName(faction, getHumanPlayerName(slot));
            gameSettings->setNetworkPlayerUUID(faction, currentPlayerId());
            gameSettings->setNetworkPlayerPlatform(faction, getPlatformNameString());
            gameSettings->setNetworkPlayerStatuses(faction, getSelectedPlayerStatus());
            gameSettings->setNetworkPlayerLanguages(faction, lang.getLanguage());
        }
        // The slot's texts, read once for this update.
        ConnectionSlot *const slotConnection = server != nullptr ? server->getSlot(slot, true) : nullptr;
        // peerTexts is one buffer shared by all slots and filled again for each, so its contents
        // belong to this slot only under the same null test on slotConnection.
        if (slotConnection != nullptr) slotConnection->copyPeerTextsTo(peerTexts);
        if (control != ctHuman && slotConnection != nullptr) {
            gameSettings->setNetworkPlayerLanguages(faction, peerTexts.language);
        }
        gameSettings->setResourceMultiplierIndex(faction, listBoxRMultiplier[slot].getSelectedItemIndex());
        // An index outside factionFiles gives an empty faction name instead of a bad read.
        const int factionIndex = listBoxFactions[slot].getSelectedItemIndex();
        const std::string factionName = factionIndex >= 0 && factionIndex < static_cast<int>(factionFiles.size())
                                            ? factionFiles[factionIndex]
                                            : std::string();
        gameSettings->setFactionTypeName(faction, factionName);
        // The observer faction and team "9" belong together: choosing the faction forces the team,
        // and a slot left on "9" after changing faction is moved off it. Computer players in a
        // scenario may stay on "9". This must happen before the team index is copied.
        if (factionName == observerFactionName) {
            listBoxTeams[slot].setSelectedItem("9");
        } else if (listBoxTeams[slot].getSelectedItem() == "9" &&
                   !(control >= ctCpuEasy && control <= ctCpuMega && scenarioChosen)) {
            takeSlotOffObserverTeam(slot);
        }
        gameSettings->setTeam(faction, listBoxTeams[slot].getSelectedItemIndex());
        gameSettings->setStartLocationIndex(faction, slot);

        if (control == ctNetwork || control == ctNetworkUnassigned) {
            if (ConnectionSlot *connection = connectedSlot(server, slot)) {
                gameSettings->setNetworkPlayerStatuses(faction, connection->getNetworkPlayerStatus());
                // A name the player asked for, once the host took it into the
                // label, stays; the connection's own name fills an empty one
                // once its intro brought it (a joiner without a name of its
                // own is then numbered, never before).
                if (labelPlayerNames[slot].getText().empty() && connection->isHandshakeComplete()) {
                    labelPlayerNames[slot].setText(hostedPlayerName(connection->getName(), slot, slot));
                }
                // The name comes from the label, so it can be empty until the client's handshake
                // is complete.
                gameSettings->setNetworkPlayerName(faction, labelPlayerNames[slot].getText());
            } else {
                // Emptying the label also drops the name of a client that left, so the next one to
                // connect gets its own name through the branch above.
                gameSettings->setNetworkPlayerName(faction, unknownPlayerName);
                labelPlayerNames[slot].setText("");
            }
        } else if (control != ctHuman) {
            // Computer players are numbered in slot order by their own counter: with computers in
            // slots 1 and 3, the names end in 1 and 2.
            ++computerCount;
            gameSettings->setNetworkPlayerName(faction, lang.getString("AI") + std::to_string(computerCount));
            labelPlayerNames[slot].setText("");
        }
        // Comes after the name and multiplier were copied, so what it changes in the controls
        // reaches the record with the next copy.
        if (control == ctHuman) makeSlotHuman(slot);
        if (slotConnection != nullptr) {
            gameSettings->setNetworkPlayerUUID(faction, peerTexts.playerUUID);
            gameSettings->setNetworkPlayerPlatform(faction, peerTexts.platform);
        }
        ++factionCount;
    }
    // Closed entries continue right after the last open one. They keep their team and faction, so
    // that setupUIFromGameSettings, which reads all slotCount entries, can restore them; only the
    // multiplier is reset.
    int faction = factionCount;
    for (int closed = 0; closed < closedCount; ++closed) {
        const int slot = closedSlots[closed];
        gameSettings->setFactionControl(faction, ctClosed);
        gameSettings->setTeam(faction, listBoxTeams[slot].getSelectedItemIndex());
        gameSettings->setStartLocationIndex(faction, slot);
        listBoxRMultiplier[slot].setSelectedItem("1.0");
        gameSettings->setResourceMultiplierIndex(faction, listBoxRMultiplier[slot].getSelectedItemIndex());
        const int factionIndex = listBoxFactions[slot].getSelectedItemIndex();
        gameSettings->setFactionTypeName(faction, factionIndex >= 0 && factionIndex < static_cast<int>(factionFiles.size())
                                                      ? factionFiles[factionIndex]
                                                      : std::string());
        gameSettings->setNetworkPlayerName(faction, "Closed");
        gameSettings->setNetworkPlayerUUID(faction, "");
        gameSettings->setNetworkPlayerPlatform(faction, "");
        ++faction;
    }
    // Counts the open slots only; the closed entries lie beyond this count.
    gameSettings->setFactionCount(factionCount);
}

void MenuStateCustomGame::electHeadlessAdmin(GameSettings *gameSettings, ServerInterface *server) {
    // Zero means that no candidate has been taken yet.
    int64_t bestConnectTime = 0;
    bool found = false;
    auto consider = [&](int slot) {
        ConnectionSlot *connection = connectedSlot(server, slot);
        if (connection == nullptr) return;
        const int64_t connectTime = connection->getConnectedTime();
        // The client connected longest becomes admin. With connect times 500, 300 and 400, the
        // first is taken, 300 replaces it and 400 changes nothing. A time of zero or less never
        // displaces a candidate that has a real time.
        if (bestConnectTime == 0 || (connectTime > 0 && connectTime < bestConnectTime)) {
            bestConnectTime = connectTime;
            gameSettings->setMasterserver_admin(connection->getSessionKey());
            gameSettings->setMasterserver_admin_factionIndex(connection->getPlayerIndex());
            labelGameName.setText(buildServerTitle(connection->getName()));
        }
        // The first connected client considered becomes the candidate at once, so this also
        // records that somebody was there at all.
        if (gameSettings->getMasterserver_admin() == connection->getSessionKey()) found = true;
    };
    for (int slot = 0; slot < mapInfo.players && slot < slotCount; ++slot) {
        if (isNetworkControl(slot)) consider(slot);
    }
    if (!found) {
        // Slots beyond the map's player count are searched only when no network slot within it had
        // a connected client, so a client on the map is preferred even if one outside connected
        // earlier.
        for (int slot = std::max(0, mapInfo.players); slot < slotCount; ++slot) consider(slot);
    }
    // With nobody connected, the title goes back to the one without an admin.
    if (!found) labelGameName.setText(buildServerTitle(""));
}

// ---- Settings to controls ----

void MenuStateCustomGame::setupUIFromGameSettings(const GameSettings &gameSettings) {
    // Names reach paths below: a record whose names are not plain folder or
    // file names is refused whole.
    gameSettings.checkContentNames();
    // Taken before any control changes, because the record may move the human slot or refill its
    // row. The name is put back near the end.
    const std::string humanName = getHumanPlayerName(-1);

    const std::string scenarioDisplay = formatNameForDisplay(gameSettings.getScenario());
    // A scenario that is not in the list switches the box off, and the rest of the method then
    // treats the record as having none.
    checkBoxScenario.setValue(!gameSettings.getScenario().empty() && listBoxScenario.hasItem(scenarioDisplay));
    if (!gameSettings.getScenario().empty() && !checkBoxScenario.getValue()) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] scenario [%s] is not listed\n",
                                 __FILE__, __FUNCTION__, __LINE__, gameSettings.getScenario().c_str());
    }
    std::string scenario;
    if (checkBoxScenario.getValue()) {
        listBoxScenario.setSelectedItem(scenarioDisplay);
        // Answers correctly only now that both the box and the list selection are set. It stays
        // empty without a scenario, and the steps below branch on that.
        scenario = selectedScenarioName();
        loadScenarioInfo(selectedScenarioPath(), &scenarioInfo);
        // Explored fog wins over plain fog, and with neither the list goes to position 2, in line
        // with copyOptionsToGameSettings.
        listBoxFogOfWar.setSelectedItemIndex(scenarioInfo.fogOfWarExplored ? 1 : scenarioInfo.fogOfWar ? 0 : 2);
        checkBoxAllowTeamUnitSharing.setValue(scenarioInfo.allowTeamUnitSharing);
        checkBoxAllowTeamResourceSharing.setValue(scenarioInfo.allowTeamResourceSharing);
    }
    const std::string scenarioDir = Scenario::findScenarioFolder(scenarioFolders, scenario);
    // The lists are rebuilt for the scenario first, so the membership checks below look at the
    // names now on offer.
    setupMapList(scenario);
    setupTechList(scenario, false);
    setupTilesetList(scenario);

    int filter = gameSettings.getMapFilterIndex();
    // The filter indexes the sorted map lists below, so a value from the record that does not fit
    // is logged and replaced by 0.
    if (filter < 0 || filter >= mapFilterCount) {
        logSkipped("map filter", filter, -1);
        filter = 0;
    }
    if (!scenario.empty()) {
        listBoxMapFilter.setSelectedItemIndex(0);
        comboBoxMap.setItems(formattedPlayerSortedMaps[mapInfo.players]);
        comboBoxMap.setSelectedItem(formatNameForDisplay(scenarioInfo.mapName), false);
    } else {
        listBoxMapFilter.setSelectedItemIndex(filter);
        comboBoxMap.setItems(formattedPlayerSortedMaps[filter]);
    }
    // A map that is not present here leaves the current selection and mapInfo alone. Tileset and
    // tech tree below are likewise taken over only if they are listed.
    if (listContains(mapFiles, gameSettings.getMap())) {
        const std::string mapDisplay = formatNameForDisplay(gameSettings.getMap());
        if (!comboBoxMap.hasItem(mapDisplay)) {
            // The filter the record named does not list its map: all maps do.
            listBoxMapFilter.setSelectedItemIndex(0);
            comboBoxMap.setItems(formattedPlayerSortedMaps[0]);
        }
        comboBoxMap.setSelectedItem(mapDisplay);
        // getCurrentMapFile reads the combo box, so the map must be selected first. The refreshed
        // mapInfo then supplies the player count that hasNetworkGameSettings relies on at the end.
        loadMapInfo(Config::getMapPath(getCurrentMapFile(), scenarioDir, true), &mapInfo, true, true);
        labelMapInfo.setText(mapInfo.desc);
    }
    if (listContains(tilesetFiles, gameSettings.getTileset())) {
        listBoxTileset.setSelectedItem(formatNameForDisplay(gameSettings.getTileset()));
    }
    if (listContains(techTreeFiles, gameSettings.getTech())) {
        listBoxTechTree.setSelectedItem(formatNameForDisplay(gameSettings.getTech()));
    }
    if (scenario.empty()) {
        // Reverses the fog pair: fog off gives 2 whatever the explored flag says, fog with the
        // flag gives 1, and fog alone keeps 0. With a scenario, its own fog choice from above
        // stands.
        listBoxFogOfWar.setSelectedItemIndex(0);
        if (!gameSettings.getFogOfWar()) listBoxFogOfWar.setSelectedItemIndex(2);
        if ((gameSettings.getFlagTypes1() & flagMapExplored) != 0 && gameSettings.getFogOfWar()) {
            listBoxFogOfWar.setSelectedItemIndex(1);
        }
    }
    setupOptionsFromGameSettings(gameSettings);
    // The faction lists must be in place before the slots are filled, because setupSlotFromFaction
    // looks each faction name up in them.
    reloadFactions(false, scenario);
    // Goes through all slotCount entries and not just the faction count, since closed slots are
    // stored behind the open ones.
    for (int faction = 0; faction < slotCount; ++faction) setupSlotFromFaction(gameSettings, faction);
    updateControlers();
    updateNetworkSlots();
    // The record may carry another name for the human slot, so the local player's name is
    // restored. A headless server has no local player to restore.
    if (!headlessServerMode && !humanName.empty()) {
        for (int slot = 0; slot < slotCount; ++slot) {
            if (controlOf(slot) == ctHuman && labelPlayerNames[slot].getText() != humanName) {
                labelPlayerNames[slot].setText("");
                labelPlayerNames[slot].setText(humanName);
            }
        }
    }
    if (hasNetworkGameSettings()) {
        needToSetChangedGameSettings = true;
        lastSetChangedGameSettings = std::time(nullptr);
    }
}

// Counterpart of copyOptionsToGameSettings for the options that have controls. The two network
// synch flags are not read back here.
void MenuStateCustomGame::setupOptionsFromGameSettings(const GameSettings &gameSettings) {
    const uint32_t flags = gameSettings.getFlagTypes1();
    checkBoxAllowObservers.setValue(gameSettings.getAllowObservers());
    checkBoxEnableSwitchTeamMode.setValue((flags & flagAllowTeamSwitching) != 0);
    const std::string percent = std::to_string(gameSettings.getAiAcceptSwitchTeamPercentChance());
    // Selected by text: 30 looks for the item "30". A value the list does not offer is logged, and
    // the current selection stays.
    if (listBoxAISwitchTeamAcceptPercent.hasItem(percent)) {
        listBoxAISwitchTeamAcceptPercent.setSelectedItem(percent);
    } else {
        logSkipped("switch-team percentage", gameSettings.getAiAcceptSwitchTeamPercentChance(), -1);
    }
    const int fallback = gameSettings.getFallbackCpuMultiplier();
    if (fallback >= 0 && fallback < listBoxFallbackCpuMultiplier.getItemCount()) {
        listBoxFallbackCpuMultiplier.setSelectedItemIndex(fallback);
    } else {
        logSkipped("fallback multiplier", fallback, -1);
    }
    checkBoxAllowInGameJoinPlayer.setValue((flags & flagAllowInGameJoining) != 0);
    checkBoxAllowTeamUnitSharing.setValue((flags & flagSharedTeamUnits) != 0);
    checkBoxAllowTeamResourceSharing.setValue((flags & flagSharedTeamResources) != 0);
    // The joining rule is also handed to the server at once if there is one, so that it follows
    // the checkbox.
    if (ServerInterface *server = NetworkManager::getInstance().getServerInterface(false)) {
        server->setAllowInGameJoin(checkBoxAllowInGameJoinPlayer.getValue());
    }
    checkBoxAllowNativeLanguageTechtree.setValue(gameSettings.getNetworkAllowNativeLanguageTechtree());
    checkBoxNetworkPauseGameForLaggedClients.setValue(gameSettings.getNetworkPauseGameForLaggedClients());
}

// The start location in the entry names the lobby slot, which undoes the packing done by
// copySlotsToGameSettings. Without a valid slot the whole entry is dropped; any other value that
// does not fit is skipped on its own and the rest still apply.
void MenuStateCustomGame::setupSlotFromFaction(const GameSettings &gameSettings, int faction) {
    const int slot = gameSettings.getStartLocationIndex(faction);
    if (slot < 0 || slot >= slotCount) {
        logSkipped("start location", slot, faction);
        return;
    }
    const int control = gameSettings.getFactionControl(faction);
    if (control >= 0 && control < listBoxControls[slot].getItemCount()) {
        listBoxControls[slot].setSelectedItemIndex(control);
    } else {
        logSkipped("control", control, faction);
    }
    // The default goes in first so that it remains when the record's multiplier is out of range; a
    // valid multiplier then replaces it.
    applyDefaultResourceMultiplier(slot);
    const int multiplier = gameSettings.getResourceMultiplierIndex(faction);
    if (multiplier >= 0 && multiplier < listBoxRMultiplier[slot].getItemCount()) {
        listBoxRMultiplier[slot].setSelectedItemIndex(multiplier);
    } else {
        logSkipped("resource multiplier", multiplier, faction);
    }
    const int team = gameSettings.getTeam(faction);
    if (team >= 0 && team < listBoxTeams[slot].getItemCount()) {
        listBoxTeams[slot].setSelectedItemIndex(team);
        // Remembered so that takeSlotOffObserverTeam has a team to return to.
        lastSelectedTeamIndex[slot] = team;
    } else {
        logSkipped("team", team, faction);
    }
    const std::string factionDisplay = formatNameForDisplay(gameSettings.getFactionTypeName(faction));
    // A faction that the current tech tree does not list falls back to the random entry.
    listBoxFactions[slot].setSelectedItem(listBoxFactions[slot].hasItem(factionDisplay)
                                              ? factionDisplay
                                              : formatNameForDisplay(randomFactionName));
}

// ---- Content checksums ----

void MenuStateCustomGame::updateContentCRCs(GameSettings *gameSettings, bool forceRefresh) {
    Config &config = Config::getInstance();
    // Clearing the remembered names makes both comparisons below fail, so the sums are made again.
    // The map's name is not cleared, so its sum stays cached until another map is chosen.
    if (forceRefresh) {
        lastCheckedCRCTilesetName.clear();
        lastCheckedCRCTechtreeName.clear();
    }
    // The names come from files and peers: only plain folder names are summed.
    const std::string &tileset = gameSettings->getTileset();
    if (!tileset.empty() && Shared::Util::isSafePathComponent(tileset)) {
        // The name is the key of the cached sum: this runs on every settings copy, and the folder
        // is summed again only when the name changes. The name is stored after the sum, so a sum
        // that throws is tried again next time.
        if (tileset != lastCheckedCRCTilesetName) {
            lastCheckedCRCTilesetValue = Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(
                config.getPathListForType(ptTilesets, ""), "/" + tileset + "/*", ".xml", nullptr, forceRefresh);
            lastCheckedCRCTilesetName = tileset;
        }
        gameSettings->setTilesetCRC(lastCheckedCRCTilesetValue);
    }
    const std::string &tech = gameSettings->getTech();
    if (!techTreeCRCCheckOff.get() && !tech.empty() &&
        Shared::Util::isSafePathComponent(tech)) {
        if (tech != lastCheckedCRCTechtreeName) {
            const std::vector<std::string> techPaths = config.getPathListForType(ptTechs, "");
            const std::string search = "/" + tech + "/*";
            uint32_t previous = 0;
            // The sum is first asked for without forcing, so that it can be compared with the
            // forced one; a difference shows that the stored sum was out of date, and the console
            // says so.
            if (forceRefresh) {
                previous = Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(techPaths, search, ".xml",
                                                                                            nullptr, false);
            }
            lastCheckedCRCTechtreeValue = Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(
                techPaths, search, ".xml", nullptr, forceRefresh);
            if (forceRefresh && previous != lastCheckedCRCTechtreeValue) {
                console.addLine("techtree CRC  fixed!", false, -1, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));
            }
            // factionFiles must be up to date before the loop below sums each faction's folder.
            // The random and observer entries get no sum.
            reloadFactions(true, selectedScenarioName());
            factionCRCList.clear();
            for (const std::string &faction : factionFiles) {
                if (faction == randomFactionName || faction == observerFactionName) continue;
                factionCRCList.push_back(std::make_pair(
                    faction, Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(
                                 techPaths, "/" + tech + "/factions/" + faction + "/*", ".xml", nullptr, forceRefresh)));
            }
            lastCheckedCRCTechtreeName = tech;
        }
        // The list and the sum are written on every call, even from the cache, because the record
        // may not hold them yet.
        gameSettings->setFactionCRCList(factionCRCList);
        gameSettings->setTechCRC(lastCheckedCRCTechtreeValue);
    }
    const std::string &map = gameSettings->getMap();
    if (!map.empty()) {
        if (map != lastCheckedCRCMapName) {
            Shared::Util::Checksum checksum;
            checksum.addFile(Config::getMapPath(map, "", false));
            lastCheckedCRCMapValue = checksum.getSum();
            lastCheckedCRCMapName = map;
        }
        gameSettings->setMapCRC(lastCheckedCRCMapValue);
    }
}

// Forces a recount when the stored sums are older than this lobby. With a lobby start of 1000,
// sums made at 900 are redone and sums made at 1200 are kept. Each name is checked once and again
// only after another was chosen, so a lobby left alone does not query the times on every copy.
void MenuStateCustomGame::refreshStaleContentCRCs(GameSettings *gameSettings) {
    Config &config = Config::getInstance();
    bool force = false;
    const std::string &tileset = gameSettings->getTileset();
    if (!tileset.empty() && tileset != staleCheckedTilesetName && Shared::Util::isSafePathComponent(tileset)) {
        staleCheckedTilesetName = tileset;
        const int64_t made = Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursivelyLastGenerated(
            config.getPathListForType(ptTilesets, ""), "/" + tileset + "/*", ".xml");
        force = made < lobbyStartTime;
    }
    const std::string &tech = gameSettings->getTech();
    if (!tech.empty() && tech != staleCheckedTechtreeName && Shared::Util::isSafePathComponent(tech)) {
        staleCheckedTechtreeName = tech;
        const int64_t made = Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursivelyLastGenerated(
            config.getPathListForType(ptTechs, ""), "/" + tech + "/*", ".xml");
        // Only ever sets the flag, so an outdated tileset found above is not forgotten. One
        // outdated item forces the recount of both.
        if (made < lobbyStartTime) force = true;
    }
    // Called even when nothing is outdated, because this is what writes the sums into the record.
    updateContentCRCs(gameSettings, force);
}

}}  // namespace Zorvan::Game
