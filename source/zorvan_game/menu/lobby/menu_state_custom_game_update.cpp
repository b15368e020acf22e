// The lobby's frame step: its slots kept in line with the server, the state
// of every client, the timed hand-overs to the task threads, pending errors
// and the starts the lobby makes by itself.
#include "menu/lobby/menu_state_custom_game.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "facilities/game_util.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/global_flags.h"
#include "global/lang.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/posix/server_socket.h"
#include "sound/sound_renderer.h"
#include "util/string_utils.h"
#include "util/text_search.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/scenario.h"
#include "util/error_reason.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Cap in bytes for one row's status line; updateSlotStatus cuts anything longer before it reaches
// the label.
const size_t statusTextLimit = 8095;

// Gives null when the server has no socket or one of another type, so callers test the result
// before they use it. The server itself must not be null.
Shared::Platform::ServerSocket *serverSocketOf(ServerInterface *server) {
    return dynamic_cast<Shared::Platform::ServerSocket *>(server->getSocket(true));
}

// The length test has to come first: for a text shorter than the ending, the unsigned subtraction
// would wrap round and compare() would throw.
bool endsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Counts wall-clock time, so a stamp of 0 reads as long overdue, and a clock set back makes the
// result negative and the timers wait longer.
double secondsSince(std::time_t then) { return std::difftime(std::time(nullptr), then); }

// A peer's name as the console shows it: control bytes would reach the
// terminal of whoever runs the server.
std::string consoleText(const std::string &text) {
    std::string shown = text;
    for (char &c : shown) {
        // Without the cast, a plain char that is signed would make bytes from 0x80 up negative,
        // hence below 0x20, and names in UTF-8 would turn into question marks. With it those bytes
        // pass through untouched.
        const unsigned char code = static_cast<unsigned char>(c);
        if (code < 0x20 || code == 0x7f) c = '?';
    }
    return shown;
}

// What the administrator set, on the headless server's console: the content
// and every row, so that whoever runs the server sees each edit arrive.
void printReceivedSettings(const GameSettings &received) {
    std::printf("received Settings map filter=%d map [%s] tileset [%s] techtree [%s]\n", received.getMapFilterIndex(),
                consoleText(received.getMap()).c_str(), consoleText(received.getTileset()).c_str(),
                consoleText(received.getTech()).c_str());
    // The count comes from received settings and steers the indexes below, so it is held to
    // 0..slotCount: -1 prints no rows, and a count above slotCount prints slotCount rows.
    const int factions = std::min(std::max(received.getFactionCount(), 0), static_cast<int>(GameSettings::slotCount));
    for (int faction = 0; faction < factions; ++faction) {
        std::printf("  faction %d: slot %d player [%s] control %d faction [%s] team %d\n", faction,
                    received.getStartLocationIndex(faction), consoleText(received.getNetworkPlayerName(faction)).c_str(),
                    static_cast<int>(received.getFactionControl(faction)),
                    consoleText(received.getFactionTypeName(faction)).c_str(), received.getTeam(faction));
    }
}

}  // namespace

// One step runs under the task-thread locks, and its order matters: clients' requests change the
// controls first, the controls are then read into one settings record, and status, hand-over and
// preview work from that record. Paths that start a game release the locks before PlayNow and
// return at once. An exception ends this step only and is stored as a general error.
void MenuStateCustomGame::update() {
    TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
    try {
        // After a failed server start a normal lobby shows the error once and does nothing more on
        // later updates. A headless one carries on, but possibly without a server, which is why
        // the pointer is tested further down.
        if (serverInitError) {
            if (showGeneralError) {
                showGeneralError = false;
                showMessageBox(generalErrorToShow, "Error", false);
            }
            if (!headlessServerMode) return;
        }
        ServerInterface *server = NetworkManager::getInstance().getServerInterface(!serverInitError);
        if (server != nullptr) {
            Shared::Platform::ServerSocket *socket = serverSocketOf(server);
            buttonClearBlockedPlayers.setEditable(socket != nullptr && socket->hasBlockedIPAddresses());
        }
        if (comboBoxMap.getDropDownOpen()) {
            labelMapInfo.setX(0);
            labelMapInfo.setY(220);
        } else {
            labelMapInfo.setX(165);
            labelMapInfo.setY(350);
        }
        if (!autoloadScenarioName.empty()) {
            // The list holds display names, so the scenario's name is converted before it is
            // looked up.
            const std::string display = formatNameForDisplay(autoloadScenarioName);
            listBoxScenario.setSelectedItem(display, false);
            // Restarting the wait and noting the server's current count keeps updateTimers from
            // taking older settings for a fresh change.
            lastSetChangedGameSettings = std::time(nullptr);
            if (server != nullptr) lastGameSettingsUpdateCount = server->getGameSettingsUpdateCount();
            // Selecting an item is not proof that the list has it, so the selection is read back
            // and compared before anything is started.
            if (listBoxScenario.getItemCount() > 0 && listBoxScenario.getSelectedItem() == display) {
                // The scenario plays only while its box is ticked.
                checkBoxScenario.setValue(true);
                loadScenarioInfo(selectedScenarioPath(), &scenarioInfo);
                SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundC());
                releaseLocks(locks);
                PlayNow(true);
                return;
            }
            showMessageBox("Could not find scenario name: " + display, "Scenario Missing", false);
            // With the name cleared, the search and its message are not repeated on the next
            // update.
            autoloadScenarioName.clear();
        }
        showPendingMessages();
        // From here on the server is used without a test. The pending messages come before this
        // return so that a lobby without a server still shows them.
        if (server == nullptr) return;
        if (headlessServerMode && updateHeadlessFromServer(server, locks)) return;

        SwitchSetupRequest **requests = server->getSwitchSetupRequests();
        // The rows are taken in two ranges. On a map for 4 players, rows 0 to 3 have every request
        // taken; rows from 4 up only when their control is Network or NetworkUnassigned, and other
        // requests there stay in the server's array.
        switchSetupForSlots(requests, server, 0, mapInfo.players, false);
        switchSetupForSlots(requests, server, mapInfo.players, slotCount, true);

        // This refers to the member updateSettings, which the next call of settingsOfControls
        // overwrites. Changes made to the controls later in this step do not show in it until the
        // next update.
        GameSettings &gameSettings = settingsOfControls();
        listBoxAISwitchTeamAcceptPercent.setVisible(checkBoxEnableSwitchTeamMode.getValue());
        labelAISwitchTeamAcceptPercent.setVisible(checkBoxEnableSwitchTeamMode.getValue());

        // updateSlotStatus only sets the flag and adds to the count, so both have to start afresh
        // here on every update.
        bool hasNetworkSlot = false;
        int readyClients = 0;
        updateSlotStatus(gameSettings, server, hasNetworkSlot, readyClients);
        lockControls(server);
        // A change waits until settingsHandOverSeconds have passed since the last stamp, so quick
        // edits reach the server as one; a headless server does not wait. While gameDataSynchCheck
        // is off the flag stays set and the change stays pending. It is cleared after the call, so
        // a hand-over that throws is tried again.
        if (gameDataSynchCheck.get() && needToSetChangedGameSettings &&
            (secondsSince(lastSetChangedGameSettings) >= settingsHandOverSeconds || headlessServerMode)) {
            server->setGameSettings(&gameSettings, false);
            needToSetChangedGameSettings = false;
        }
        updatePublishingControls(server, hasNetworkSlot);
        updateTimers(server);
        chatManager.updateNetwork();
        console.update();
        // Only a rise is announced: going from 2 ready clients to 3 plays the sound, going from 3
        // to 2 does not. The count is stored either way, so a client who leaves and comes back is
        // heard again.
        if (readyClients > lastConnectedClientCount) {
            SoundRenderer::getInstance().playFx(CoreData::getInstance().getAttentionSound());
            if (Shared::Sound::StrSound *music = CoreData::getInstance().getMenuMusic()) {
                // The setting is a percentage: the default of 90 becomes a volume of 0.9.
                music->setVolume(static_cast<float>(Config::getInstance().getInt("SoundVolumeMusic", "90")) / 100.0f);
            }
        }
        lastConnectedClientCount = readyClients;
        if (enableFactionTexturePreview) {
            // The index may lie outside the slots, for instance when the host plays no faction;
            // the name is then empty and nothing is read out of range.
            const int own = gameSettings.getThisFactionIndex();
            const std::string ownFaction =
                own >= 0 && own < slotCount ? gameSettings.getFactionTypeName(own) : std::string();
            // The preview is rebuilt only when the tech tree or the own faction differs from the
            // one last shown, not on every update.
            if (gameSettings.getTech() != currentTechNameFactionPreview ||
                ownFaction != currentFactionNameFactionPreview) {
                currentTechNameFactionPreview = gameSettings.getTech();
                currentFactionNameFactionPreview = ownFaction;
                refreshFactionPreview(gameSettings);
            }
        }
        // This comes last, so that the other work of the step is done before a start. On true the
        // locks are already released and the lobby must not be touched again.
        if (runAutoStarts(server, locks)) return;
    } catch (const std::exception &error) {
        storeGeneralError(__FUNCTION__, __LINE__, error.what());
    }
}

GameSettings &MenuStateCustomGame::settingsOfControls() {
    copyControlsOver(updateSettings);
    return updateSettings;
}

void MenuStateCustomGame::copyControlsOver(GameSettings &record) {
    // Copied over rather than replaced: a new record would allocate its
    // texts again on every update.
    static const GameSettings blank;
    // Blanking first keeps a value from the previous update from surviving in a field that the
    // copy leaves alone.
    record = blank;
    copyToGameSettings(&record);
}

// Shows at most one message per update. A master-server error goes first, and a general error
// waiting beside it keeps its flag and follows on a later update.
void MenuStateCustomGame::showPendingMessages() {
    if (showMasterserverError) {
        Lang &lang = Lang::getInstance();
        // The server's message is recognised by its ending alone, whatever stands before it, and
        // is replaced whole by the translated text.
        if (endsWith(masterServerErrorToShow, "wrong router setup")) {
            masterServerErrorToShow = lang.getString("WrongRouterSetup");
        }
        const std::string suffix =
            lang.hasString("PublishDisabled") ? lang.getString("PublishDisabled") : " (disabling publish)";
        masterServerErrorToShow += "\n\n" + suffix;
        showMasterserverError = false;
        showMessageBox(masterServerErrorToShow, lang.getString("ErrorFromMasterserver"), false);
        if (!headlessServerMode) checkBoxPublishServer.setValue(false);
        // Publishing stops here; ticked again it gets a fresh grace period
        // instead of being switched off by its first failure.
        masterServerErrorStart = 0;
    } else if (showGeneralError) {
        showGeneralError = false;
        showMessageBox(generalErrorToShow, "Error", false);
    }
}

// Returns true only when a game was started; the locks are then released and the caller has to
// leave its step.
bool MenuStateCustomGame::updateHeadlessFromServer(ServerInterface *server, TaskLocks &locks) {
    const int updateCount = server->getGameSettingsUpdateCount();
    // Counts are compared, not single events: if the count goes from 5 to 8 between two updates,
    // the latest settings are applied once. The count is read before the settings are copied, so a
    // change that arrives in between raises it again and is picked up next time.
    if (updateCount > lastGameSettingsReceivedCount) {
        lastGameSettingsReceivedCount = updateCount;
        const GameSettings received = copyOfServerSettings(server);
        setupUIFromGameSettings(received);
        printReceivedSettings(received);
        GameSettings scratch;
        copyToGameSettings(&scratch);
    }
    if (!server->getClientRequestedLaunch()) return false;
    // The request is withdrawn before the start, so that one request launches one game.
    server->setClientRequestedLaunch(false);
    releaseLocks(locks);
    PlayNow(false);
    return true;
}

// Adds to the status text what is known of the client's content. With download and check both
// allowed it reports progress; with the check alone it reports mismatches and also tells them in
// the chat; without the check it adds nothing.
void MenuStateCustomGame::appendClientStatus(std::string &status, ConnectionSlot *slot) {
    const bool download = allowDownloadDataSynch.get();
    const bool check = allowGameDataSynchCheck.get();
    const bool map = slot->getMapCRCMatches();
    const bool tile = slot->getTilesetCRCMatches();
    const bool tech = slot->getTechCRCMatches();
    if (download && check) {
        if (map && tile && tech) {
            status.append(" - data synch is ok");
        } else {
            // Names just the parts that differ: with the tileset equal but map and tech tree
            // different, the row reads " -waiting to synch: map techtree".
            status.append(" -waiting to synch:").append(map ? "" : " map").append(tile ? "" : " tile");
            status.append(tech ? "" : " techtree");
        }
        return;
    }
    // Nothing is known of the client's content before its status came.
    if (!check || !slot->getDataCheckReceived() || (map && tile && tech)) return;
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(true);
    // Each status that came with a mismatch is told once, however often
    // this client's content was told of before.
    const bool tell = slot->takeDataCheckMismatchReport();
    // The row's text is built anew on each update, so the mismatch is written there every time;
    // only the chat messages depend on tell.
    status += " -synch mismatch:";
    if (!map) {
        status += " map";
        if (tell) server->sendTextMessage("map CRC mismatch, " + comboBoxMap.getSelectedItem(), -1, true, "");
    }
    if (!tile) {
        status += " tile";
        if (tell) server->sendTextMessage("tile CRC mismatch, " + listBoxTileset.getSelectedItem(), -1, true, "");
    }
    if (!tech) {
        // The server's own record is worked on as a copy and handed back whole.
        GameSettings serverSettings = copyOfServerSettings(server);
        // The copy from before is kept for comparison. This runs on every update while the
        // mismatch lasts, and the record should go back to the server only when the refresh really
        // altered it.
        const GameSettings before = serverSettings;
        refreshStaleContentCRCs(&serverSettings);
        if (serverSettings != before) server->setGameSettings(&serverSettings, false);
        status += " techtree";
        if (tell) {
            const std::string report = slot->getTechMismatchReport();
            if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
                SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] report: %s\n", __FILE__,
                                         __FUNCTION__, __LINE__, report.c_str());
            }
            server->sendTextMessage("techtree CRC mismatch", -1, true, "");
            std::vector<std::string> lines;
            // The report has several lines, and each goes out as a chat message of its own.
            Shared::Util::tokenizeText(report, lines, "\n");
            for (const std::string &line : lines) server->sendTextMessage(line, -1, true, "");
        }
    }
}

// Writes the status picture and text of the rows the map has, and leaves rows beyond it alone. It
// must get settings read from the current controls, because it pairs rows with factions by
// counting.
void MenuStateCustomGame::updateSlotStatus(const GameSettings &gameSettings, ServerInterface *server,
                                           bool &hasNetworkSlot, int &readyClients) {
    CoreData &coreData = CoreData::getInstance();
    const bool networkGame = hasNetworkGameSettings();
    const std::string port = Config::getInstance().getString("PortServer", "61357");
    int faction = 0;
    for (int slot = 0; slot < mapInfo.players && slot < slotCount; ++slot) {
        const int control = controlOf(slot);
        if (networkGame) {
            if (control == ctClosed) {
                labelPlayerStatus[slot].setTexture(nullptr);
            } else {
                labelPlayerStatus[slot].setTexture(
                    control == ctHuman ? coreData.getPlayerStatusTexture(gameSettings.getNetworkPlayerStatuses(faction))
                                       : nullptr);
                // Factions are numbered without the closed rows. With row 1 closed, rows 0 and 2
                // are factions 0 and 1, so using the row number as the index would fetch another
                // player's status.
                ++faction;
            }
        }
        // Kept between updates, as the labels keep theirs: most updates
        // write the same texts again.
        std::string &status = slotStatusText;
        status.clear();
        if (control == ctNetwork || control == ctNetworkUnassigned) {
            // Set for an open row even while nobody is connected to it: updatePublishingControls
            // needs to know that a place is offered, not that it is taken.
            hasNetworkSlot = true;
            ConnectionSlot *connection = server->getSlot(slot, true);
            if (connection != nullptr && connection->isConnected()) {
                if (networkGame) {
                    const int clientStatus = connection->getNetworkPlayerStatus();
                    labelPlayerStatus[slot].setTexture(clientStatus == npstBeRightBack ? coreData.getStatusBRBTexture()
                                                       : clientStatus == npstReady   ? coreData.getStatusReadyTexture()
                                                                                     : coreData.getStatusNotReadyTexture());
                }
                // A connection counts as ready once its handshake is complete, whatever ready mark
                // the player has set.
                if (connection->isHandshakeComplete()) ++readyClients;
                connection->copyPeerTextsTo(peerTexts);
                status.assign(peerTexts.versionString);
                appendClientStatus(status, connection);
            } else {
                // An open row without a client shows the configured port, by default "---
                // (61357)".
                status.assign("--- (").append(port).append(")");
            }
        } else if (control == ctHuman) {
            status.assign(ownStatusText());
        }
        // The text holds the version string the peer sent, whose length the host does not decide.
        if (status.size() > statusTextLimit) status.resize(statusTextLimit);
        labelNetStatus[slot].setText(status);
    }
}

// Built on first use and kept, since it is asked for on every update. A version ending in "-dev"
// gets the revision in brackets after it.
const std::string &MenuStateCustomGame::ownStatusText() {
    if (ownVersionStatus.empty()) {
        ownVersionStatus = getGameVersion();
        if (endsWith(ownVersionStatus, "-dev")) ownVersionStatus += " [" + getRevisionString() + "]";
    }
    return ownVersionStatus;
}

// The control of a row cannot be changed by hand when the row lies beyond the map, holds an
// unassigned client or has a connected one. A Network row still waiting for a client stays
// editable. With a scenario ticked the lists are left as they are.
void MenuStateCustomGame::lockControls(ServerInterface *server) {
    if (checkBoxScenario.getValue()) return;
    for (int slot = 0; slot < slotCount; ++slot) {
        const int control = controlOf(slot);
        bool locked = slot >= mapInfo.players || control == ctNetworkUnassigned;
        if (!locked && control == ctNetwork) {
            ConnectionSlot *connection = server->getSlot(slot, true);
            locked = connection != nullptr && connection->isConnected();
        }
        listBoxControls[slot].setEditable(!locked);
        listBoxControls[slot].setEnabled(!locked);
    }
}

void MenuStateCustomGame::updatePublishingControls(ServerInterface *server, bool hasNetworkSlot) {
    // On a headless server the box follows the LAN flag on every update, so a value set elsewhere
    // does not last.
    if (headlessServerMode) checkBoxPublishServer.setValue(!isGlobalFlagSet(globalFlagLocalLanMode));
    if (headlessServerMode || hasNetworkSlot || checkBoxAllowInGameJoinPlayer.getValue()) {
        listBoxFallbackCpuMultiplier.setEditable(true);
        checkBoxPublishServer.setEditable(true);
        // A headless server with no network row would be out of reach, so the map's rows are
        // opened again. That waits until no client is connected at all, because a row's control
        // can differ from the state of its connection.
        if (headlessServerMode && !hasNetworkSlot) {
            bool anyConnected = false;
            for (int slot = 0; slot < mapInfo.players && slot < slotCount && !anyConnected; ++slot) {
                // The lock is held for one row at a time, and only while that row's connection is
                // looked at.
                Shared::Platform::MutexLocker lock(
                    publishToMasterserverThread != nullptr ? publishToMasterserverThread->getOwnerValid() : nullptr,
                    CODE_AT_LINE);
                ConnectionSlot *connection = server->getSlot(slot, true);
                anyConnected = connection != nullptr && connection->isConnected();
            }
            if (!anyConnected) {
                for (int slot = 0; slot < mapInfo.players && slot < slotCount; ++slot) {
                    if (controlOf(slot) != ctNetwork) listBoxControls[slot].setSelectedItemIndex(ctNetwork);
                }
                // The rows now say Network, but their server slots may not exist yet; this call
                // creates them.
                updateNetworkSlots();
            }
        }
    } else {
        // With no place to join there is nothing to publish. Clearing the box here also stops
        // updateTimers, which runs next, from publishing.
        checkBoxPublishServer.setValue(false);
        checkBoxPublishServer.setEditable(false);
        listBoxFallbackCpuMultiplier.setEditable(false);
    }
}

// Turns elapsed time into the flags for publishing and broadcasting. It shares
// lastSetChangedGameSettings with the hand-over test in update(), which must run first: otherwise
// the restart of the stamp below would begin the wait anew each time it ran out, and a normal
// lobby would not hand its changes over.
void MenuStateCustomGame::updateTimers(ServerInterface *server) {
    if (secondsSince(lastMasterserverPublishing) >= republishSeconds && checkBoxPublishServer.getValue()) {
        needToRepublishToMasterserver = true;
        lastMasterserverPublishing = std::time(nullptr);
    }
    if (checkBoxPublishServer.getEditable() && checkBoxPublishServer.getValue() && needToRepublishToMasterserver) {
        publishToMasterserver();
    }
    if (needToBroadcastDelayed) {
        if (secondsSince(broadcastDelayStart) >= broadcastDelaySeconds || headlessServerMode) {
            // The delayed change is passed on to the ordinary hand-over. That test has already run
            // in this step, so the server gets the settings on a later update, in a normal lobby
            // after a further wait.
            needToSetChangedGameSettings = true;
            lastSetChangedGameSettings = std::time(nullptr);
            needToBroadcastDelayed = false;
        }
    }
    // The flag may have been cleared just above, in which case this part runs in the same update.
    if (!needToBroadcastDelayed || headlessServerMode) {
        const double elapsed = secondsSince(lastSetChangedGameSettings);
        if (headlessServerMode && lastGameSettingsUpdateCount < server->getGameSettingsUpdateCount()) {
            needToBroadcastServerSettings = true;
            lastSetChangedGameSettings = std::time(nullptr);
            lastGameSettingsUpdateCount = server->getGameSettingsUpdateCount();
        }
        // This also comes round without any edit, so the settings are broadcast again at regular
        // intervals.
        if (elapsed >= settingsHandOverSeconds) {
            needToBroadcastServerSettings = true;
            lastSetChangedGameSettings = std::time(nullptr);
        }
        if (headlessServerMode) resetHeadlessSetupWhenEmpty();
    }
    // Called last, so that it sees the flags set above.
    prepareBroadcastSnapshot();
}

bool MenuStateCustomGame::runAutoStarts(ServerInterface *server, TaskLocks &locks) {
    if (!autostart) return false;
    // Cleared before anything can fail, so a start that throws is not tried again on the next
    // update.
    autostart = false;
    // loadGameSettings takes the task locks itself, so they have to be given up before it is
    // called.
    releaseLocks(locks);
    if (autoStartSettings != nullptr) {
        // Given settings go both into the controls and to the server, so that the two agree when
        // the game starts.
        setupUIFromGameSettings(*autoStartSettings);
        server->setGameSettings(autoStartSettings.get(), false);
    } else {
        loadGameSettings("lastCustomGameSettings.qvg");
    }
    PlayNow(autoStartSettings == nullptr);
    return true;
}

// ---- Slot rules ----

void MenuStateCustomGame::updateControlers() {
    try {
        bool humanPlayer = false;
        for (int slot = 0; slot < mapInfo.players && slot < slotCount; ++slot) {
            if (controlOf(slot) == ctHuman) humanPlayer = true;
        }
        if (!humanPlayer && !headlessServerMode) {
            int chosen = -1;
            for (int slot = 0; slot < mapInfo.players && slot < slotCount && chosen < 0; ++slot) {
                if (controlOf(slot) == ctClosed) chosen = slot;
            }
            for (int slot = 0; slot < mapInfo.players && slot < slotCount && chosen < 0; ++slot) {
                // The range test relies on the computer controls standing next to each other in
                // the enumeration, from ctCpuEasy to ctCpuMega.
                if (controlOf(slot) >= ctCpuEasy && controlOf(slot) <= ctCpuMega) chosen = slot;
            }
            if (chosen < 0) {
                chosen = 0;
                ServerInterface *server = NetworkManager::getInstance().getServerInterface(false);
                ConnectionSlot *connection = server != nullptr ? server->getSlot(0, true) : nullptr;
                // Row 0 may belong to a client, who has to be removed before the host takes the
                // row over.
                if (connection != nullptr && connection->isConnected()) server->removeSlot(0);
            }
            // The label of a slot that was human before may still be editable.
            labelPlayerNames[chosen].setEditable(false);
            makeSlotHuman(chosen);
        }
        // Rows beyond the map are closed unless a network control is on them; those may still have
        // a client, and updateNetworkSlots settles them.
        for (int slot = std::max(0, mapInfo.players); slot < slotCount; ++slot) {
            if (!isNetworkControl(slot)) listBoxControls[slot].setSelectedItemIndex(ctClosed);
        }
    } catch (const std::exception &error) {
        // Unlike updateNetworkSlots, which stores its error, this one reports it and passes it on
        // to the caller.
        throw talvor_runtime_error(reportError(__FUNCTION__, __LINE__, error.what()));
    }
}

// Brings the server's slots in line with the rows: a Network row gets a slot, and a slot whose row
// is no longer Network stops accepting and is removed once nobody is connected to it.
void MenuStateCustomGame::updateNetworkSlots() {
    try {
        ServerInterface *server = NetworkManager::getInstance().getServerInterface(true);
        if (!hasNetworkGameSettings()) {
            // Discovery runs once per network game; resetting the mark when no network row is left
            // lets the next one search again.
            upnpDiscoveryStarted = false;
        } else if (!upnpDiscoveryStarted && (checkBoxPublishServer.getValue() || headlessServerMode)) {
            upnpDiscoveryStarted = true;
            if (Shared::Platform::ServerSocket *socket = serverSocketOf(server)) socket->NETdiscoverUPnPDevices();
        }
        for (int slot = 0; slot < slotCount; ++slot) {
            ConnectionSlot *connection = server->getSlot(slot, true);
            if (connection == nullptr && controlOf(slot) == ctNetwork) {
                // Caught for each row, so that one slot that cannot be opened does not keep the
                // others from being handled. The row falls back to a computer player, which also
                // stops the attempt from being repeated on the next call.
                try {
                    server->addSlot(slot);
                } catch (const std::exception &error) {
                    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                             __FUNCTION__, __LINE__, error.what());
                    Shared::Platform::ServerSocket *socket = serverSocketOf(server);
                    showGeneralError = true;
                    // An unbound port gets a message naming that port; for anything else the
                    // reason in the exception is shown.
                    generalErrorToShow = socket != nullptr && !socket->isPortBound()
                                             ? Lang::getInstance().getString("ErrorBindingPort") + " : " +
                                                   std::to_string(socket->getBindPort())
                                             : Shared::Util::errorReason(error);
                    listBoxControls[slot].setSelectedItemIndex(ctCpu);
                }
                continue;
            }
            if (connection == nullptr) continue;
            const bool connected = connection->isConnected();
            if (controlOf(slot) == ctNetwork && (connected || slot < mapInfo.players)) {
                connection->setAcceptsConnections(true);
                continue;
            }
            connection->setAcceptsConnections(false);
            if (connected) {
                // A connected client is not thrown out when the host gives the row another
                // control: the row becomes NetworkUnassigned instead. Once that client has left, a
                // later call removes the slot and closes the row.
                if (controlOf(slot) != ctNetworkUnassigned) listBoxControls[slot].setSelectedItemIndex(ctNetworkUnassigned);
            } else {
                server->removeSlot(slot);
                if (controlOf(slot) == ctNetworkUnassigned) listBoxControls[slot].setSelectedItemIndex(ctClosed);
            }
        }
    } catch (const std::exception &error) {
        storeGeneralError(__FUNCTION__, __LINE__, error.what());
    }
}

// Puts a row's multiplier back to the default of its control, so a value chosen by hand is lost.
// Rows that are not a computer player get 1.0 and a locked list.
void MenuStateCustomGame::applyDefaultResourceMultiplier(int slotIndex) {
    float value = 1.0f;
    // A ticked scenario locks the list for every kind of control, though the default value is
    // still set.
    bool enabled = !checkBoxScenario.getValue();
    switch (controlOf(slotIndex)) {
        case ctCpuEasy:
        case ctNetworkCpuEasy:
            value = 0.5f;
            break;
        case ctCpu:
        case ctNetworkCpu:
            value = 1.0f;
            break;
        case ctCpuUltra:
        case ctNetworkCpuUltra:
            value = 1.5f;
            break;
        case ctCpuMega:
        case ctNetworkCpuMega:
            value = 2.5f;
            break;
        default:
            enabled = false;
            break;
    }
    GraphicListBox &list = listBoxRMultiplier[slotIndex];
    // The list begins at 0.5 and goes up in tenths, so 0.5 is entry 0, 1.0 entry 5, 1.5 entry 10
    // and 2.5 entry 20. Adding 0.5 before the cast rounds, so a product just below a whole number
    // does not slip one entry down.
    list.setSelectedItem(multiplierText(static_cast<int>(value * 10.0f + 0.5f) - 5));
    list.setEnabled(enabled);
    list.setEditable(enabled);
    const int control = controlOf(slotIndex);
    list.setVisible(control != ctClosed && control != ctNetwork && control != ctHuman);
}

void MenuStateCustomGame::applyDefaultResourceMultipliers() {
    for (int slot = 0; slot < slotCount; ++slot) applyDefaultResourceMultiplier(slot);
}

}}  // namespace Zorvan::Game
