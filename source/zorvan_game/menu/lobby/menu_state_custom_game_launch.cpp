// The start of the match from the lobby: the checks, the random factions,
// the final settings and the hand-over to the server and the program.
#include "menu/lobby/menu_state_custom_game.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "facilities/game_util.h"
#include "game/game.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "main/program/program.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/common/chrono.h"
#include "sound/sound_renderer.h"
#include "util/error_reason.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/scenario.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Turns the host's choices into a running match, or tells the host why it cannot start. PlayNow
// leads: the other methods check or adjust the lobby for it, and a refusal shows a message box and
// leaves the lobby up. The list boxes are the shared state: closeUnusedSlots and
// drawRandomFactions change them first, and only then does copyToGameSettings build the settings
// that are broadcast and launched. Several refusals also reach the joined players, through
// sendToEveryLanguage. Blocking a player stands apart from the launch and shares just the
// connection lookup and the messages by language.
const int randomFactionTries = 999;
// Counted in bytes: sendToEveryLanguage cuts a text of 9000 bytes to its first 8095.
const size_t chatTextLimit = 8095;

// What the server's launch checks of every connected client.
bool anyClientDataDiffers(ServerInterface *server) {
    for (int slot = 0; slot < MenuStateCustomGame::slotCount; ++slot) {
        ConnectionSlot *connection = server->getSlot(slot, true);
        // Slots without a connected client cannot differ. No config switch is read here, so this
        // can find a difference that allClientsInDataSynch let pass with its checks turned off.
        if (connection != nullptr && connection->isConnected() && !connection->allCRCsMatch()) return true;
    }
    return false;
}

}  // namespace

// The order of the steps matters: tests that need no settings come first, then the changes to the
// slots, then the copy of the settings, then the tests on the joined clients, and last the launch.
// After a successful launch the lobby is taken down and there is no way back to it from here.
void MenuStateCustomGame::PlayNow(bool saveLastSettings) {
    if (listBoxTechTree.getItemCount() <= 0) {
        const std::string message = "Cannot start game.\nThere are no tech-trees!\n";
        std::printf("%s", message.c_str());
        showMessageBox(message, "", false);
        return;
    }
    if (refuseScenarioThatDoesNotLoad()) return;
    TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
    // Saved before slots are closed and factions drawn, so that the file holds what the host
    // chose, such as a random faction, and not what this one launch made of it.
    if (saveLastSettings) saveGameSettings("lastCustomGameSettings.qvg");
    forceWaitForShutdown = false;
    closeUnusedSlots();
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundC());
    const int randomCount = drawRandomFactions();
    // The clients know these slots as random; the drawn factions have to be sent to them before
    // the launch.
    if (randomCount > 0) needToSetChangedGameSettings = true;
    releaseLocks(locks);

    GameSettings gameSettings;
    copyToGameSettings(&gameSettings, true);
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(true);
    locks.relock();
    // The result is kept until the unassigned slots are checked: if both tests fail, the host
    // reads about the unassigned player first.
    const bool dataInSynch = allClientsInDataSynch(true, true, true);
    if (refuseUnassignedSlots(server)) return;
    if (!dataInSynch) {
        showMessageBox("You cannot start the game because\none or more clients do not have the same game data!",
                       "Data Mismatch Error", false);
        return;
    }
    // A random draw sends the settings even in a lobby without network settings, since the server
    // must hold the drawn factions too. The flag is lowered after both calls, so an exception in
    // either leaves the change pending.
    if ((hasNetworkGameSettings() && needToSetChangedGameSettings) || randomCount > 0) {
        server->setGameSettings(&gameSettings, true);
        server->broadcastGameSetup(&gameSettings, false);
        needToSetChangedGameSettings = false;
        lastSetChangedGameSettings = std::time(nullptr);
    }
    // A headless server may launch with no slot set to human.
    if (!isHeadlessServerMode() && refuseWithoutHuman(server)) return;
    server->setNeedToRepublishToMasterserver(checkBoxPublishServer.getValue());
    // The server keeps seats open for joiners of the running match only
    // while it is told so: the box alone would launch a match that nobody
    // can join.
    server->setAllowInGameJoin(checkBoxAllowInGameJoinPlayer.getValue());
    if (!server->launchGame(&gameSettings)) {
        // The server says no more than its log: the host is told why here.
        if (gameSettings.getNetworkFramePeriod() < 1) {
            showMessageBox("Cannot start game.\nThe network frame period (setting \"NetworkSendFrameCount\") must be "
                           "at least 1.",
                           "", false);
        } else if (anyClientDataDiffers(server)) {
            showMessageBox("You cannot start the game because\none or more clients do not have the same game data!",
                           "Data Mismatch Error", false);
        } else {
            showMessageBox("Cannot start game.\nThe server refused to launch the match.", "", false);
        }
        return;
    }
    // Pending lobby broadcasts are dropped only after the launch succeeded; a refused launch
    // returns above and leaves them pending.
    needToRepublishToMasterserver = false;
    needToBroadcastServerSettings = false;
    broadcastSnapshot.reset();
    broadcastSnapshotReady = false;
    lastNetworkPing = std::time(nullptr);
    // The locks are given back before cleanup and setState take the screen apart.
    releaseLocks(locks);
    cleanup();
    Game *game = new Game(program, gameSettings, headlessServerMode);
    // A member, so it has to be written before setState deletes this screen.
    forceWaitForShutdown = false;
    // Deletes the menus with this screen: nothing of it is touched after.
    program->setState(game, true);
}

// Replaces each random choice within the map's player slots by a real faction and returns how many
// slots were on random: with slots 0 and 2 on random it returns 2. The list of chosen factions
// holds drawn ones only, so a draw may still match a faction that a player picked by hand.
int MenuStateCustomGame::drawRandomFactions() {
    const std::string randomDisplay = formatNameForDisplay(randomFactionName);
    const std::string observerDisplay = formatNameForDisplay(observerFactionName);
    std::vector<std::string> chosen;
    int randomCount = 0;
    for (int slot = 0; slot < mapInfo.players && slot < slotCount; ++slot) {
        GraphicListBox &list = listBoxFactions[slot];
        // A list with a single entry offers nothing to draw, so its slot is passed over and not
        // counted.
        if (controlOf(slot) == ctClosed || list.getItemCount() <= 1 || list.getSelectedItem() != randomDisplay) {
            continue;
        }
        for (int attempt = 1; attempt <= randomFactionTries; ++attempt) {
            // The attempt number is part of the seed because many tries can fall into the same
            // tick: at tick 5000 the first two use 5001 and 5002. With the tick alone they would
            // repeat the same draw.
            random.init(static_cast<int32_t>(Shared::PlatformCommon::Chrono::getTickCount() + attempt));
            const std::string &candidate = list.getItem(random.randRange(0, list.getItemCount() - 1));
            // The random entry itself, the observers and factions already drawn are turned down.
            // With three factions to draw from and four random slots, the fourth slot fails all
            // its tries and goes to the fallback below.
            if (candidate != randomDisplay && candidate != observerDisplay &&
                std::find(chosen.begin(), chosen.end(), candidate) == chosen.end()) {
                list.setSelectedItem(candidate);
                chosen.push_back(candidate);
                break;
            }
        }
        // Still on random means that no try succeeded. The first real faction is taken even if
        // another slot has it: with the items A, B and random, and both A and B drawn, a third
        // random slot gets item 0, which is A.
        if (list.getSelectedItem() == randomDisplay) {
            int first = -1;
            for (int item = 0; item < list.getItemCount() && first < 0; ++item) {
                if (list.getItem(item) != randomDisplay && list.getItem(item) != observerDisplay) first = item;
            }
            list.setSelectedItemIndex(first >= 0 ? first : randomCount);
            chosen.push_back(list.getSelectedItem());
        }
        ++randomCount;
    }
    return randomCount;
}

// Sends one message per distinct language among the network players. The English text stands in
// for a language that lacks the key.
void MenuStateCustomGame::sendToEveryLanguage(ServerInterface *server, const std::string &key,
                                              const std::string &english) {
    Lang &lang = Lang::getInstance();
    for (const std::string &language : copyOfServerSettings(server).getUniqueNetworkPlayerLanguages()) {
        std::string message = lang.hasString(key, language) ? lang.getString(key, language) : english;
        if (message.size() > chatTextLimit) message.resize(chatTextLimit);
        server->sendTextMessage(message, -1, true, language);
    }
}

// Null stands for no server, a slot not under network control, no connection, or one that is not
// connected. The slot row shows its block button by this same test, so button and blockPlayer
// agree.
ConnectionSlot *MenuStateCustomGame::connectedClientOf(ServerInterface *server, int slot) const {
    if (server == nullptr || !isNetworkControl(slot)) return nullptr;
    ConnectionSlot *connection = server->getSlot(slot, true);
    return connection != nullptr && connection->isConnected() ? connection : nullptr;
}

void MenuStateCustomGame::blockPlayer(int slot) {
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(false);
    ConnectionSlot *connection = connectedClientOf(server, slot);
    // The player may have left since the button was drawn.
    if (connection == nullptr) return;
    const std::string address = connection->getIpAddress();
    // The address is blocked before the connection is closed, so that a client which reconnects at
    // once already meets the block.
    server->blockAddress(address);
    Lang &lang = Lang::getInstance();
    for (const std::string &language : copyOfServerSettings(server).getUniqueNetworkPlayerLanguages()) {
        // The translation is outside text: it fills only placeholders that fit.
        const std::string message = CheckedTextFormat::formatLanguageText(
            lang, "BlockPlayerServerMsg", language, "The server has temporarily blocked IP Address [%s] from this game.",
            {CheckedTextFormat::Argument(address)});
        server->sendTextMessage(message, -1, true, language);
    }
    // The notice goes out before the close, with a short pause between, since a closed connection
    // can no longer carry it to the blocked player.
    Shared::PlatformCommon::sleepMillis(1);
    connection->close();
}

// Looks at all slots, also those beyond the map's player count, as a waiting player may sit there.
// It stops at the first one found, so several waiting players still give one box and one round of
// messages.
bool MenuStateCustomGame::refuseUnassignedSlots(ServerInterface *server) {
    for (int slot = 0; slot < slotCount; ++slot) {
        if (controlOf(slot) != ctNetworkUnassigned) continue;
        Lang &lang = Lang::getInstance();
        showMessageBox(lang.hasString("NetworkSlotUnassignedErrorUI")
                           ? lang.getString("NetworkSlotUnassignedErrorUI")
                           : "Cannot start game.\nSome player(s) are not in a network game slot!",
                       "", false);
        sendToEveryLanguage(server, "NetworkSlotUnassignedError",
                            "Cannot start game, some player(s) are not in a network game slot!");
        return true;
    }
    return false;
}

// The lobby read only the scenario's summary; the match reads it whole,
// scripts and all. One that cannot load is refused here, before the joined
// players are told to start a match that would fail for everyone.
bool MenuStateCustomGame::refuseScenarioThatDoesNotLoad() {
    if (!checkBoxScenario.getValue()) return false;
    try {
        // A failed load shows itself by an exception; coming back normally means the scenario can
        // be played. True from this method means refused.
        Scenario::checkLoads(selectedScenarioPath());
        return false;
    } catch (const std::exception &error) {
        // The reason for the player: the log has the trace line that heads
        // it and the stack that follows it.
        const std::string reason = Shared::Util::errorReason(error);
        Lang &lang = Lang::getInstance();
        showMessageBox(lang.getString("NetworkScenarioDoesNotLoad") + "\n" + reason, "", false);
        // The joined players get the general sentence; the reason stays in the host's box.
        sendToEveryLanguage(NetworkManager::getInstance().getServerInterface(true), "NetworkScenarioDoesNotLoad",
                            "The game cannot start: the network scenario does not load.");
        return true;
    }
}

// Counts only slots the map has: on a map for two players, a human in slot index 2 does not help.
bool MenuStateCustomGame::refuseWithoutHuman(ServerInterface *server) {
    for (int slot = 0; slot < mapInfo.players && slot < slotCount; ++slot) {
        if (controlOf(slot) == ctHuman) return false;
    }
    Lang &lang = Lang::getInstance();
    showMessageBox(lang.getString("NetworkSlotNoHumanErrorUI"), "", false);
    sendToEveryLanguage(server, "NetworkSlotNoHumanError", lang.getString("NetworkSlotNoHumanError"));
    return true;
}

void MenuStateCustomGame::closeUnusedSlots() {
    // A scenario keeps its slots as they are, including network slots that nobody has joined.
    if (checkBoxScenario.getValue()) return;
    try {
        ServerInterface *server = NetworkManager::getInstance().getServerInterface(true);
        for (int slot = 0; slot < slotCount; ++slot) {
            if (!isNetworkControl(slot)) continue;
            ConnectionSlot *connection = server->getSlot(slot, true);
            // A client that is connected but still in its handshake counts as absent, and its slot
            // is closed like an empty one.
            if (connection == nullptr || !connection->isConnected() || !connection->isHandshakeComplete()) {
                listBoxControls[slot].setSelectedItemIndex(ctClosed);
            }
        }
        // Called once after the loop, when all the closed slots are already set in the lists.
        updateNetworkSlots();
    } catch (const std::exception &error) {
        // PlayNow does not catch this, so a failure here ends the launch before any settings are
        // copied.
        throw talvor_runtime_error(reportError(__FUNCTION__, __LINE__, error.what()));
    }
}

// Answers true without looking at a client when both config switches are off, and a missing switch
// counts as off. One of them being on is enough to run the checks.
bool MenuStateCustomGame::allClientsInDataSynch(bool checkMap, bool checkTileset, bool checkTechTree) {
    Config &config = Config::getInstance();
    if (!config.getBool("AllowDownloadDataSynch", "false") && !config.getBool("AllowGameDataSynchCheck", "false")) {
        return true;
    }
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(true);
    for (int slot = 0; slot < mapInfo.players && slot < slotCount; ++slot) {
        // Unassigned players are left out here; refuseUnassignedSlots deals with them.
        if (controlOf(slot) != ctNetwork) continue;
        // Covers both the fetch of the connection and the tests on it, and ends with this pass of
        // the loop, so the loop holds one slot's mutex at a time.
        MutexLocker lock(server->getSlotMutex(slot), CODE_AT_LINE);
        ConnectionSlot *connection = server->getSlot(slot, false);
        if (connection == nullptr || !connection->isConnected()) continue;
        // A mismatch counts only for the kinds of data the caller asked about; PlayNow asks for
        // all three.
        if ((checkMap && !connection->getMapCRCMatches()) || (checkTileset && !connection->getTilesetCRCMatches()) ||
            (checkTechTree && !connection->getTechCRCMatches())) {
            return false;
        }
    }
    return true;
}

}}  // namespace Zorvan::Game
