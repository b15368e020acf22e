// What a network match does beyond exchanging orders: the host hands the
// faction of a player who dropped to a computer player, pauses while a client
// lags, carries out the slot switches joined players ask for; every peer
// shows the map marks the others send.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_interface.h"
#include "ai/ai_interface_thread.h"
#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "game/computer_player_name_prefix.h"
#include "game/game.h"
#include "game/console/peer_languages.h"
#include "global/config.h"
#include "global/lang.h"
#include "global/logger.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "network/network_text_format.h"
#include "network/player_name.h"
#include "network/server_interface.h"
#include "network/switch_setup_request.h"
#include "platform/sdl/slave_thread_controller.h"
#include "platform/sdl/mutex.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/faction_personality_type.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const double connectionCheckSeconds = 5.0;
const char *const replacedNoticeDefault = "Player #%d [%s] has disconnected, switching player to AI mode!";
const char *const observerNoticeDefault = "Player #%d [%s] has disconnected, but player was only an observer!";

// Whole seconds of the system clock, fine enough for a check spaced seconds apart.
double nowSeconds() { return static_cast<double>(std::time(nullptr)); }

// Besides plain ctNetwork this takes the computer players run by a network peer, since they too
// stop when that peer drops. ctNetworkUnassigned is not among them.
bool isNetworkControl(ControlType control) {
    return control == ctNetwork || control == ctNetworkCpuEasy || control == ctNetworkCpu ||
           control == ctNetworkCpuUltra || control == ctNetworkCpuMega;
}

// The game's answer to the server's lag reports.
class MatchLagCallback : public ClientLagCallbackInterface {
public:
    explicit MatchLagCallback(Game *match) : match(match) {}
    // Passes the report on unchanged; onClientLag only notes it, and the pause itself comes later
    // from updateLagPause.
    bool clientLagHandler(int slotIndex, bool lagDetected) override { return match->onClientLag(slotIndex, lagDetected); }

private:
    // Not owned. The match holds this callback in clientLagCallback, so the pointer stays good as
    // long as the callback does.
    Game *match;
};

}  // namespace

// Languages come from the peers' slots: only an installed language is used
// to look texts up, any other is read as the default language.
std::vector<std::string> Game::noticeLanguages(const GameSettings &settings) {
    return PeerLanguages::ofSettings(Lang::getInstance(), settings);
}

// The language's text is never a printf format: its number and name
// placeholders are filled in by substitution, the name last so that what a
// peer named itself is never read as a placeholder.
std::string Game::disconnectNotice(const std::string &language, bool observer, int playerNumber,
                                   const std::string &playerName) {
    Lang &lang = Lang::getInstance();
    const char *key = observer ? "GameSwitchPlayerObserverToAI" : "GameSwitchPlayerToAI";
    // A language without the key gets the built-in English text. For player 3 named Rook, no
    // observer, that reads "Player #3 [Rook] has disconnected, switching player to AI mode!".
    std::string text = lang.hasString(key, language) ? lang.getString(key, language)
                                                     : std::string(observer ? observerNoticeDefault : replacedNoticeDefault);
    text = substitutePlaceholder(text, "%d", std::to_string(playerNumber), 8095);
    return substitutePlaceholder(text, "%s", playerName, 8095);
}

// Runs on the server of a network match. It looks for network factions whose slot has lost its
// client, gives each a computer player unless it was an observer, tells the players in their
// languages, and at the end rebuilds the list of worker threads.
void Game::ReplaceDisconnectedNetworkPlayersWithAI(bool isNetworkGame, int role) {
    if (role != nrServer || !isNetworkGame || world == nullptr) {
        return;
    }
    const double now = nowSeconds();
    // With a check at second 100, calls up to second 104 return here and the one at 105 goes on.
    // The time is stored before the server is looked up, so a missing server also waits for the
    // next turn.
    if (now - lastNetworkPlayerConnectionCheck < connectionCheckSeconds) {
        return;
    }
    lastNetworkPlayerConnectionCheck = now;
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(false);
    if (server == nullptr) {
        return;
    }
    if (getComputerPlayerNamePrefix().empty()) {
        setComputerPlayerNamePrefix(buildComputerPlayerNamePrefix(Lang::getInstance().getString("AI")));
    }
    // Growing keeps what earlier checks stored; new entries start as not handled and without a
    // computer player. Both lists are indexed by faction, not by slot.
    disconnectHandled.resize(world->getFactionCount(), false);
    aiInterfaces.resize(world->getFactionCount());
    bool computerPlayerMade = false;
    for (int i = 0; i < world->getFactionCount(); ++i) {
        Faction *faction = world->getFaction(i);
        const int slot = faction->getStartLocationIndex();
        // Skips a faction already dealt with, one not played over the network, one that has a
        // computer player, and one whose client is still there. The slot's range is tested before
        // isClientConnected is asked about it.
        if (disconnectHandled[i] || !isNetworkControl(faction->getControlType()) || aiInterfaces[i] != nullptr ||
            slot < 0 || slot >= GameConstants::maxPlayers || server->isClientConnected(slot)) {
            continue;
        }
        const bool observer = faction->getPersonalityType() == fptObserver;
        if (!observer) {
            // Each faction gets a file of its own: faction 2 adds "_faction_2" to the name, so two
            // players dropping do not overwrite each other's log.
            writeWorldCrcLog("_faction_" + std::to_string(i));
        }
        // Observers are marked too, although they get no computer player; otherwise their notice
        // would go out again at every check.
        disconnectHandled[i] = true;
        if (!observer) {
            aiInterfaces[i].reset(new AiInterface(this, i, slot));
            // The faction stays the player's until the replace record below
            // applies at a key frame on every peer; orders given to the units
            // at once before then would move them on this peer alone.
            aiInterfaces[i]->setOrdersThroughCommander(true);
            Logger::getInstance().add(substitutePlaceholder(
                                          Lang::getInstance().getString("LogScreenGameLoadingCreatingAIFaction"),
                                          "%d", std::to_string(i)),
                                      true);
            // Only asks for the replacement through the commander, so that it reaches every peer
            // as a record instead of changing the faction here alone.
            commander.tryReplacePlayerByAi(i);
            computerPlayerMade = true;
        }
        const std::string hostLanguage = Lang::getInstance().getLanguage();
        const std::string name = gameSettings.getNetworkPlayerName(i);
        // One message goes out for each language in use, tagged with that language. The notice
        // counts players from 1, so faction 0 is player 1.
        for (const std::string &language : noticeLanguages(gameSettings)) {
            server->sendTextMessage(disconnectNotice(language, observer, i + 1, name), -1, language == hostLanguage,
                                    language);
        }
    }
    if (computerPlayerMade && computerPlayerController != nullptr) {
        // The controller signals its slaves at every step: the new players
        // join its list before the next one.
        computerPlayerController->clearSlaves(true);
        computerPlayerSlaves.clear();
        // The list is built again from all computer players, old and new, not just extended.
        // Factions played by people hold null here and are passed over.
        for (const auto &aiInterface : aiInterfaces) {
            if (aiInterface != nullptr && aiInterface->getWorkerThread() != nullptr) {
                computerPlayerSlaves.push_back(aiInterface->getWorkerThread());
            }
        }
        computerPlayerController->setSlaves(computerPlayerSlaves);
    }
}

// Until the first connection check the list is empty, so an index past its end simply means not
// handled.
bool Game::isDisconnectHandled(int factionIndex) const {
    return factionIndex >= 0 && factionIndex < static_cast<int>(disconnectHandled.size()) &&
           disconnectHandled[factionIndex];
}

// Writes the checksum details the factions have kept to a text file, for comparing peers that
// drifted apart. It does nothing outside a network match or when neither synch flag is set. An
// existing file of the same name is replaced.
void Game::writeWorldCrcLog(const std::string &fileSuffix) {
    if (!gameSettings.isNetworkMatch()) {
        return;
    }
    if (world == nullptr || (flagTypes1 & (flagSynchCheck | flagSynchMonitor)) == 0) {
        return;
    }
    const Config &config = Config::getInstance();
    const std::string path =
        getGameUserWritePath() + config.getString("DebugCRCWorldLogFile", "debugCRCWorld.log") + fileSuffix;
    std::printf("Save to log debugCRCWorldLogFile = %s\n", path.c_str());
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        return;
    }
    // Faction 0 decides how many rounds are written; with no factions only the heading is.
    const int kept = world->getFactionCount() > 0 ? world->getFaction(0)->getCRCDetailsCount() : 0;
    out << "World CRC debug information:\n============================\n";
    out << "Software version: " << getGameVersion() << "-" << getCompilerNameString() << "-" << getRevisionString()
        << "\n";
    out << "Maximum framecount: " << kept << "\n";
    for (int k = 0; k < kept; ++k) {
        for (int j = 0; j < world->getFactionCount(); ++j) {
            const Faction *faction = world->getFaction(j);
            // A faction with fewer entries prints frame 0 and no text for the rest. If faction 0
            // keeps 20 and faction 1 keeps 15, rounds 15 to 19 show that for faction 1.
            const std::pair<int, std::string> entry =
                k < faction->getCRCDetailsCount() ? faction->getCRCDetailsAt(k) : std::make_pair(0, std::string());
            out << "Faction detail for index: " << j << "\n--------------------------\n** world frame: "
                << entry.first << "\n" << entry.second;
        }
    }
}

bool Game::onClientLag(int clientIndex, bool lagDetected) {
    if (lagDetected) {
        std::printf("**WARNING** Detected lag from client: %d networkPauseGameForLaggedClients: %d\n", clientIndex, 1);
    } else {
        std::printf("==> Requested Resume Game after Pause for lagging client(s)...\n");
    }
    // The two flags are set as opposites, so a newer report replaces one that has not been served
    // yet: a lag that ends before the next updateLagPause leads to no pause.
    lagPauseRequested = lagDetected;
    lagResumeRequested = !lagDetected;
    return true;
}

// Made on the first request and kept, so later calls return the same object. The match keeps
// ownership; the caller must not delete it.
ClientLagCallbackInterface *Game::getClientLagCallback() {
    if (clientLagCallback == nullptr) {
        clientLagCallback.reset(new MatchLagCallback(this));
    }
    return clientLagCallback.get();
}

void Game::installServerUnitLookup(ServerInterface *server) {
    // The function captures this and reads world at each call, so it must not be called once the
    // match is gone. An unknown unit or a missing world gives back the default facts, not an
    // error.
    server->setUnitLookup([this](int unitId) {
        NetworkCommandSenderCheck::UnitFacts facts;
        const Unit *unit = world != nullptr ? world->lookupUnitById(unitId) : nullptr;
        if (unit != nullptr) {
            facts.faction = unit->getFactionIndex();
            facts.type = unit->getType();
            facts.preMorphType = unit->getPreMorphType();
        }
        return facts;
    });
    serverUnitLookupInstalled = true;
}

// Adjusts how many world steps a client runs, by how far it is behind or ahead of the server. In
// any other role the number comes back unchanged.
int Game::paceClientSteps(int steps) {
    NetworkManager &manager = NetworkManager::getInstance();
    if (manager.getRole() != nrClient || world == nullptr) {
        return steps;
    }
    ClientInterface *client = manager.getClientInterface(false);
    // Measured only when a single step is due. For other step counts, or without a client
    // interface, clientPace still adjusts, using what it last learned.
    if (client != nullptr && steps == 1) {
        clientPace.update(world->getFrameCount(), gameSettings.getNetworkFramePeriod(),
                          client->getLastServerFrameCount(), client->getTimeClientWaitedForLastMessage());
    }
    return clientPace.adjustSteps(steps);
}

// Turns the noted lag reports into orders to the commander. Each request is cleared before it is
// acted on and is dropped when the match is already in the wanted state, so repeated reports do
// not give repeated orders.
void Game::updateLagPause() {
    const int frame = world != nullptr ? world->getFrameCount() : 0;
    if (lagPauseRequested) {
        lagPauseRequested = false;
        if (!getPaused()) {
            std::printf("[CMDR] Pausing game for lagging client(s), current world frame [%d]\n", frame);
            commander.tryPauseGame(false, false);
        }
    } else if (lagResumeRequested) {
        lagResumeRequested = false;
        if (getPaused()) {
            std::printf("[CMDR] Resuming game after Pause for lagging client(s), current world frame [%d]\n", frame);
            commander.tryResumeGame(false, false);
        }
    }
}

void Game::updateHostNetworkDuties(ServerInterface *server) {
    // Comes before the null checks, so a noted pause or resume is carried out even when there is
    // no server or world to do the rest for.
    updateLagPause();
    if (server == nullptr || world == nullptr) {
        return;
    }
    // When the join duties report true the pass ends here, and queued slot switches wait for a
    // later one.
    if (updateJoinDuties(server)) {
        return;
    }
    // Slots that the map has a place for go first. On a map for 4 players that is 0 to 3; slots
    // from 4 upwards get their turn only in a pass where the first group changed nothing.
    const int mapPlayers = world->getMap()->getMaxPlayers();
    bool changed = switchSetupForSlots(server, 0, mapPlayers, false);
    if (!changed) {
        changed = switchSetupForSlots(server, mapPlayers, GameConstants::maxPlayers, true);
    }
    if (changed) {
        // Sent once after all switches of the pass, from the server's copy of the settings, which
        // switchSetupForSlots keeps in step with the match's.
        server->broadcastGameSetup(server->getGameSettings(), true);
    }
}

// --- Slot switches ---

namespace {

// The faction playing from the slot, or -1 when none of the match does.
int factionOfSlot(const GameSettings &settings, int slot) {
    // The range is tested before the lookup, and an index at or beyond the faction count also
    // becomes -1, so a result of 0 or more can be used on the settings directly.
    const int faction = slot >= 0 && slot < GameSettings::slotCount ? settings.getFactionIndexForStartLocation(slot) : -1;
    return faction < settings.getFactionCount() ? faction : -1;
}

// Why a request of slot `slot` cannot be carried out, or null when it can.
// The slot is the one the request arrived on, never the one it names.
const char *switchRefusal(const GameSettings &settings, int slot, const SwitchSetupRequest &request) {
    const int from = factionOfSlot(settings, slot);
    if (from < 0) {
        return "no faction starts at the slot";
    }
    // A ctHuman faction is turned down whatever it asks for, a mere change of name included.
    if (settings.getFactionControl(from) == ctHuman) {
        return "the host's own slot";
    }
    const int wanted = request.getToSlotIndex();
    // -1 means the player stays in the slot, so nothing about a target needs checking and the
    // request can only be about the name.
    if (wanted == -1) {
        return nullptr;
    }
    if (wanted < 0 || wanted >= GameSettings::slotCount || wanted == slot) {
        return "the wanted slot is no other slot";
    }
    const int to = factionOfSlot(settings, wanted);
    if (to < 0) {
        return "no faction starts at the wanted slot";
    }
    const ControlType control = settings.getFactionControl(to);
    // This looks at the kind of slot alone; switchSlot can still say no afterwards, and then the
    // request has no effect.
    if (control != ctNetwork && control != ctNetworkUnassigned) {
        return "the wanted slot is no free network slot";
    }
    return nullptr;
}

// The match and the server each hold a copy of the settings. Both are written together so that the
// setup sent to the clients agrees with the one the host plays by.
void setSlotName(GameSettings &match, GameSettings &server, int factionIndex, const std::string &name) {
    match.setNetworkPlayerName(factionIndex, name);
    server.setNetworkPlayerName(factionIndex, name);
}

// The names the match's other players go by: all but those of the faction
// the player plays and the one it moves to.
std::vector<std::string> otherPlayerNames(const GameSettings &settings, int faction, int toFaction) {
    std::vector<std::string> others;
    for (int other = 0; other < settings.getFactionCount(); ++other) {
        const std::string &name = settings.getNetworkPlayerName(other);
        // Empty names are left out, as a faction without a named player has nothing to compare
        // with. When the player stays put, both indexes are the same faction.
        if (other != faction && other != toFaction && !name.empty()) {
            others.push_back(name);
        }
    }
    return others;
}

}  // namespace

// Carries out the requests waiting in slots startIndex up to but not including endIndex, and
// returns true when the settings changed and need sending. Requests are first collected under the
// lock, then checked and applied one by one.
bool Game::switchSetupForSlots(ServerInterface *server, int startIndex, int endIndex, bool onlyNetworkUnassigned) {
    if (server == nullptr || world == nullptr) {
        return false;
    }
    startIndex = std::max(startIndex, 0);
    endIndex = std::min(endIndex, static_cast<int>(GameSettings::slotCount));
    // The requests are taken out of the table under its lock and carried out
    // after it: moving a slot takes the server's lock, which the slots'
    // threads take before this one.
    std::vector<std::pair<int, std::unique_ptr<SwitchSetupRequest>>> taken;
    {
        MutexLocker lock(server->getSwitchSetupRequestsMutex(), CODE_AT_LINE);
        SwitchSetupRequest **requests = server->getSwitchSetupRequests();
        if (requests == nullptr) {
            return false;
        }
        for (int i = startIndex; i < endIndex; ++i) {
            if (requests[i] == nullptr) {
                continue;
            }
            const int faction = factionOfSlot(gameSettings, i);
            // A slot without a faction passes as ctClosed and its request is still taken out;
            // switchRefusal then drops it with a reason, so it does not stay in the table.
            const ControlType control = faction >= 0 ? gameSettings.getFactionControl(faction) : ctClosed;
            // With onlyNetworkUnassigned set, a request is left unless its slot is
            // ctNetworkUnassigned, or is ctNetwork and lies beyond the map's places. On a map for
            // 4, slot 5 is served as ctNetwork but left waiting as ctNetworkCpu.
            if (faction >= 0 && onlyNetworkUnassigned && control != ctNetworkUnassigned &&
                (i < world->getMap()->getMaxPlayers() || control != ctNetwork)) {
                continue;  // stays queued for a later pass
            }
            // Ownership moves into the list and the table's entry is emptied before the lock is
            // given up, so nobody else can use or free the request.
            taken.emplace_back(i, std::unique_ptr<SwitchSetupRequest>(requests[i]));
            requests[i] = nullptr;
        }
    }
    GameSettings &serverSettings = *server->getGameSettings();
    bool changed = false;
    for (const auto &entry : taken) {
        const int slot = entry.first;
        const SwitchSetupRequest &request = *entry.second;
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] switchSetupRequests[i]->getSwitchFlags() = %d\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, request.getSwitchFlags());
        if (const char *refusal = switchRefusal(gameSettings, slot, request)) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s Line: %d] Dropped the switch request of slot %d: %s\n",
                                     __FILE_NAME__, __FUNCTION__, __LINE__, slot, refusal);
            // The request is freed with the list and not put back, so a refused player has to ask
            // again.
            continue;
        }
        // Caught per request, so one that fails does not keep the others of this pass from being
        // carried out.
        try {
            const int wanted = request.getToSlotIndex();
            if (wanted != -1) {
                // The server moves the connection first. If it declines, both copies of the
                // settings stay untouched.
                if (!server->switchSlot(slot, wanted)) {
                    continue;
                }
                changed = true;
                const int from = factionOfSlot(gameSettings, slot);
                const int to = factionOfSlot(gameSettings, wanted);
                // A request without a name of its own carries the player's
                // name along, not the one the seat's last player left.
                std::string name =
                    requestedPlayerName(request.getNetworkPlayerName(), otherPlayerNames(gameSettings, from, to));
                // Has to be read before the loop below empties the names of the old faction, or
                // the player would arrive in the new slot without one.
                if (name.empty() && from >= 0) {
                    name = gameSettings.getNetworkPlayerName(from);
                }
                // The old seat loses name, UUID and platform in both copies, so the player who
                // left it is not still shown there.
                for (GameSettings *settings : {&gameSettings, &serverSettings}) {
                    settings->setNetworkPlayerName(from, "");
                    settings->setNetworkPlayerUUID(from, "");
                    settings->setNetworkPlayerPlatform(from, "");
                }
                // The new seat may have been ctNetworkUnassigned; from now on it counts as a
                // played network slot, which is also what the connection check looks for.
                gameSettings.setFactionControl(to, ctNetwork);
                serverSettings.setFactionControl(to, ctNetwork);
                if (!name.empty()) {
                    setSlotName(gameSettings, serverSettings, to, name);
                }
            } else if ((request.getSwitchFlags() & SwitchSetupRequest::ssrft_NetworkPlayerName) != 0) {
                // A request without a name of its own keeps the player's.
                const int faction = factionOfSlot(gameSettings, slot);
                // The player's own faction stands for both exclusions, so the name it already has
                // is not listed among the others'.
                const std::string name = requestedPlayerName(request.getNetworkPlayerName(),
                                                             otherPlayerNames(gameSettings, faction, faction));
                if (!name.empty()) {
                    setSlotName(gameSettings, serverSettings, faction, name);
                    // Only a name that was really set asks for a new broadcast; an empty result
                    // leaves everything as it was.
                    changed = true;
                }
            }
        } catch (const std::exception &error) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__,
                                     __FUNCTION__, __LINE__, error.what());
        }
    }
    return changed;
}

// --- Map marks of the other players ---

namespace {

// A faction index of a mark from a peer: -1 (no faction) or one of the
// match's factions.
bool isMarkFactionValid(const World &world, int factionIndex) {
    // The index comes from another peer and is used with getFaction, so it is tested first. With 3
    // factions, -1 to 2 pass and 3 is dropped.
    return factionIndex >= -1 && factionIndex < world.getFactionCount();
}

bool isMarkCellValid(const World &world, const Vec2i &targetPos) { return world.getMap()->isInside(targetPos); }

void logDroppedMark(const char *kind, int factionIndex, const Vec2i &pos) {
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "In [%s::%s Line: %d] Dropped a received %s of faction %d at cell %d,%d\n",
                             __FILE_NAME__, __FUNCTION__, __LINE__, kind, factionIndex, pos.x, pos.y);
}

template <typename Body>
void raisingMarkErrors(const char *function, int line, Body body) {
    // Logs the error under the name the caller passes, as __FUNCTION__ would name this helper, and
    // throws it on as a talvor_runtime_error. Marks handled before the error stay in place.
    try {
        body();
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s %d] error [%s]\n", __FILE_NAME__, function, line,
                                 error.what());
        throw talvor_runtime_error(error.what());
    }
}

}  // namespace

// Adds the markers other peers have sent to markedCells. The call with false only looks whether
// any are waiting; the call with true fetches them for the loop. A bad marker is logged and
// skipped, and the rest still go in.
void Game::updateNetworkMarkedCells() {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    if (network == nullptr || world == nullptr || network->getMarkedCellList(false).empty()) {
        return;
    }
    raisingMarkErrors("Zorvan::Game::Game::updateNetworkMarkedCells", __LINE__, [&] {
        // Taken as a copy, because the faction pointer is filled in below before the marker is
        // stored.
        for (NetworkMarkedCell marker : network->getMarkedCellList(true)) {
            if (!isMarkFactionValid(*world, marker.factionIndex) || !isMarkCellValid(*world, marker.targetPos)) {
                logDroppedMark("marker", marker.factionIndex, marker.targetPos);
                continue;
            }
            if (marker.factionIndex >= 0) {
                // The pointer is looked up in this peer's own world from the index, the only form
                // in which a faction can travel between machines. Markers with -1 skip this.
                marker.faction = world->getFaction(marker.factionIndex);
            }
            // Two map cells in each direction share one entry: targets 10,6 and 11,7 both give
            // 5,3, and the later marker replaces the earlier.
            markedCells[Vec2i(marker.targetPos.x / 2, marker.targetPos.y / 2)] = marker;
        }
    });
}

void Game::updateNetworkUnMarkedCells() {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    if (network == nullptr || world == nullptr || network->getUnMarkedCellList(false).empty()) {
        return;
    }
    raisingMarkErrors("Zorvan::Game::Game::updateNetworkUnMarkedCells", __LINE__, [&] {
        for (const NetworkUnMarkedCell &removal : network->getUnMarkedCellList(true)) {
            if (!isMarkFactionValid(*world, removal.factionIndex) || !isMarkCellValid(*world, removal.targetPos)) {
                logDroppedMark("marker removal", removal.factionIndex, removal.targetPos);
                continue;
            }
            // Halves the target just as placing does, so any cell of the same pair of rows and
            // columns finds the marker. Removing one that is not there does nothing.
            markedCells.erase(Vec2i(removal.targetPos.x / 2, removal.targetPos.y / 2));
        }
    });
}

// Works like updateNetworkMarkedCells, but hands each highlight to addHighlightedCell, the same
// call a highlight clicked on this machine goes through.
void Game::receiveNetworkHighlightedCells() {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    if (network == nullptr || world == nullptr || network->getHighlightedCellList(false).empty()) {
        return;
    }
    raisingMarkErrors("Zorvan::Game::Game::updateNetworkHighligtedCells", __LINE__, [&] {
        for (NetworkMarkedCell highlight : network->getHighlightedCellList(true)) {
            if (!isMarkFactionValid(*world, highlight.factionIndex) ||
                !isMarkCellValid(*world, highlight.targetPos)) {
                logDroppedMark("highlight", highlight.factionIndex, highlight.targetPos);
                continue;
            }
            if (highlight.factionIndex >= 0) {
                highlight.faction = world->getFaction(highlight.factionIndex);
            }
            addHighlightedCell(highlight);
        }
    });
}

}}  // namespace Zorvan::Game
