// The match's pause: who may switch it, what it says, and the host's wait for
// a player who joins the running match.

#include <chrono>
#include <thread>

#include "game/game.h"
#include "facilities/game_constants.h"
#include "game/in_game_menu_entries.h"
#include "game/console/peer_languages.h"
#include "global/lang.h"
#include "network/client_interface.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/sdl/mutex.h"
#include "type_instances/faction.h"
#include "util/system_flags.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const char *const joinNoticeEnglish = "Player: %s is about to join the game, please wait...";

}  // namespace

bool Game::playsByKeyFrames() const {
    const NetworkRole role = NetworkManager::getInstance().getRole();
    return networkGame || role == nrClient || gameSettings.isNetworkMatch();
}

void Game::setPaused(bool value, bool forceAllowPauseStateChange, bool clearCaches, bool joinNetworkGame) {
    const bool speedChangesAllowed = !playsByKeyFrames();
    if (SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugWorldSynch,
                                 "setPaused value %d clearCaches %d force %d speedChangesAllowed %d "
                                 "pausedForJoinGame %d joinNetworkGame %d\n",
                                 value, clearCaches, forceAllowPauseStateChange, speedChangesAllowed,
                                 pausedForJoinGame, joinNetworkGame);
    }
    if (!forceAllowPauseStateChange && !speedChangesAllowed) {
        return;
    }
    // The joining player is still loading: the change waits until he is ready.
    if (NetworkManager::getInstance().getRole() == nrServer && pausedForJoinGame && !joinNetworkGame &&
        sendJoinNotice()) {
        return;
    }
    if (value != paused) {
        addConsoleLangLine(value ? "GamePaused" : "GameResumed");
    }
    if (value) {
        if (joinNetworkGame) {
            pausedBeforeJoinGame = paused;
            handJoinedFactionsToTheirPlayers();
        }
        paused = true;
        pausedForJoinGame = joinNetworkGame;
        pauseStateChanged = true;
        if (clearCaches) {
            clearCachesForResume();
        }
        joinPauseRequestSent = false;
        // Only a pause for a joining player holds the players' orders back.
        commander.setPauseNetworkCommands(joinNetworkGame);
        return;
    }
    const bool wasPausedForJoin = pausedForJoinGame;
    paused = false;
    pausedForJoinGame = false;
    pausedBeforeJoinGame = false;
    pauseStateChanged = true;
    if (clearCaches) {
        clearCachesForResume();
    }
    buildInGameMenu(false);
    if (NetworkManager::getInstance().getRole() == nrClient && wasPausedForJoin) {
        initialResumeSpeedLoops = true;
    }
    commander.setPauseNetworkCommands(false);
}

// A match joined in progress: what the joining peer computes afresh, every
// peer computes afresh, or their worlds would differ.
void Game::clearCachesForResume() {
    if (world == nullptr) {
        return;
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "Clear Caches for resume in progress game\n");
    }
    world->clearCaches();
    for (int i = 0; i < world->getFactionCount(); ++i) {
        world->getFaction(i)->clearCaches();
    }
    world->refreshExploredCellsOfAllUnits();
}

std::vector<std::string> Game::playersStillJoining() {
    std::vector<std::string> names;
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(false);
    if (server == nullptr || world == nullptr) {
        return names;
    }
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const int slotIndex = world->getFaction(i)->getStartLocationIndex();
        if (slotIndex < 0 || slotIndex >= GameConstants::maxPlayers) {
            continue;
        }
        MutexLocker lock(server->getSlotMutex(slotIndex), CODE_AT_LINE);
        ConnectionSlot *slot = server->getSlot(slotIndex, false);
        if (slot != nullptr && slot->isConnected() && !slot->isReady()) {
            names.push_back(slot->getName());
        }
    }
    return names;
}

bool Game::sendJoinNotice() {
    const std::vector<std::string> names = playersStillJoining();
    for (const std::string &name : names) {
        sendToEveryLanguage("JoinPlayerToCurrentGameLaunch", joinNoticeEnglish, {name}, 1);
    }
    return !names.empty();
}

void Game::sendToEveryLanguage(const std::string &key, const std::string &english,
                               const CheckedTextFormat::Arguments &arguments, int pauseMillis) {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    if (network == nullptr) {
        return;
    }
    Lang &lang = Lang::getInstance();
    for (const std::string &language : PeerLanguages::ofSettings(lang, gameSettings)) {
        const std::string text = CheckedTextFormat::formatLanguageText(lang, key, language, english, arguments);
        network->sendTextMessage(text, -1, lang.isLanguage(language), language);
        if (pauseMillis > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMillis));
        }
    }
}

void Game::togglePause() {
    NetworkManager &manager = NetworkManager::getInstance();
    bool allowed = manager.getRole() == nrServer;
    if (manager.getRole() == nrClient) {
        ClientInterface *client = manager.getClientInterface(false);
        allowed = client != nullptr &&
                  InGameMenuEntries::clientAdministers(client->getSessionKey(), gameSettings.getMasterserver_admin(),
                                                      -1);
    }
    if (!allowed) {
        return;
    }
    if (getPaused()) {
        resumeByPlayer();
    } else {
        commander.tryPauseGame(false, false);
    }
}

void Game::resumeByPlayer() {
    // A loaded match stands at the frame it was saved at, which the key
    // frames need not divide: the record to resume would wait there for a
    // key frame that never comes. No peer shares that frame (players join a
    // match at a key frame), so the host goes on by itself.
    const bool offKeyFrame = world != nullptr && world->getFrameCount() % commander.getKeyFramePeriod(this) != 0;
    if (offKeyFrame && NetworkManager::getInstance().getRole() != nrClient) {
        setPaused(false, true);
        return;
    }
    commander.tryResumeGame(false, false);
}

void Game::showMessageBox(const std::string &text, const std::string &header, bool toggle) {
    if (!toggle) {
        mainMessageBox.setEnabled(false);
    }
    if (mainMessageBox.getEnabled()) {
        mainMessageBox.setEnabled(false);
        return;
    }
    Lang &lang = Lang::getInstance();
    mainMessageBox.init2(lang.getString("Yes"), lang.getString("No"));
    mainMessageBox.setText(text);
    mainMessageBox.setHeader(header);
    mainMessageBox.setEnabled(true);
}

}}  // namespace Zorvan::Game
