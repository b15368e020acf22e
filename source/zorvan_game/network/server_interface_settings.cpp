// The content the host offers (maps, tilesets, tech trees), the lobby's
// settings with the clients' content checks, and the launch of the match.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>

#include "global/config.h"
#include "map/map_preview.h"
#include "network/connection_slot.h"
#include "network/connection_slot_thread.h"
#include "network/file_transfer_server.h"
#include "network/host_log.h"
#include "network/network_message_launch.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/server_interface.h"
#include "network/server_publishing.h"
#include "platform/common/chrono.h"
#include "platform/common/folder_listing.h"
#include "util/checksum.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::sleepMillis;

namespace Zorvan { namespace Game {

namespace {

const int slotCount = GameConstants::maxPlayers;

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool contains(const std::vector<std::string> &list, const std::string &name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The replacement for a map the server lacks: the first name of the list that
// sorts after the requested one, else the last; empty for an empty list.
std::string replacementMap(const std::vector<std::string> &list, const std::string &requested) {
    const std::string wanted = lowerCase(requested);
    for (const std::string &name : list) {
        if (lowerCase(name) > wanted) {
            return name;
        }
    }
    return list.empty() ? std::string() : list.back();
}

}  // namespace

void ServerInterface::findContent() {
    Config &config = Config::getInstance();
    std::vector<std::string> found;
    Shared::PlatformCommon::findAllInPaths(config.getPathListForType(ptMaps), "*.qvm", found, true, false);
    std::vector<std::string> older;
    Shared::PlatformCommon::findAllInPaths(config.getPathListForType(ptMaps), "*.xqm", older, true, false);
    for (const std::string &name : older) {
        if (!contains(found, name)) {
            found.push_back(name);
        }
    }
    if (found.empty()) {
        std::printf("No maps were found (srv)!\n");
    }
    std::sort(found.begin(), found.end(),
              [](const std::string &a, const std::string &b) { return lowerCase(a) < lowerCase(b); });
    mapFiles = found;
    mapsByPlayerCount[0] = mapFiles;
    for (const std::string &name : mapFiles) {
        try {
            Shared::Map::MapInfo info;
            const std::string path = Config::getMapPath(name, "", false);
            if (!path.empty() && Shared::Map::MapPreview::loadMapInfo(path, &info, "MaxPlayers", "Size", false) &&
                info.players >= 1 && info.players <= slotCount) {
                mapsByPlayerCount[info.players].push_back(name);
            }
        } catch (const std::exception &error) {
            logNetworkError(__FILE__, __FUNCTION__, __LINE__, error.what());
        }
    }
    Shared::PlatformCommon::findFoldersInPaths(config.getPathListForType(ptTilesets), tilesetFiles, false);
    if (tilesetFiles.empty()) {
        std::printf("No tile-sets were found (srv)!");
    }
    Shared::PlatformCommon::findFoldersInPaths(config.getPathListForType(ptTechs), techTreeFiles, false);
    if (techTreeFiles.empty()) {
        std::printf("No tech-trees were found (srv)!\n");
    }
}

// ---- Lobby settings and launch ----

void ServerInterface::setGameSettings(GameSettings *settings, bool waitForClientAck) {
    const bool contentCheck = Config::getInstance().getBool("AllowGameDataSynchCheck", "false");
    // The players' answers are read by the slots' workers, whose passes take
    // the settings' lock (a chat text asks which faction its sender plays):
    // no wait for them holds it. The answers to the last settings first.
    if (contentCheck && waitForClientAck && gameSettingsUpdateCount > 0) {
        waitForDataCheckAcks();
    }
    std::unique_ptr<NetworkMessageSynchNetworkGameData> check;
    {
        MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
        GameSettings *stored = getGameSettings();
        if (settings->getScenario().empty()) {
            if (!contains(mapFiles, settings->getMap())) {
                std::printf("Reverting map from [%s] to [%s]\n", settings->getMap().c_str(), stored->getMap().c_str());
                settings->setMap(stored->getMap());
                settings->setMapFilterIndex(stored->getMapFilterIndex());
                settings->setMapCRC(stored->getMapCRC());
            }
            revertMissingTilesetAndTech(settings);
        }
        *stored = *settings;
        if (contentCheck) {
            for (int index = 0; index < slotCount && !serverExiting; ++index) {
                MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
                if (slots[index] != nullptr && slots[index]->isConnected()) {
                    slots[index]->setDataCheckAcknowledged(false);
                }
            }
            check.reset(new NetworkMessageSynchNetworkGameData(stored));
        }
    }
    if (check != nullptr) {
        broadcastMessageToConnectedClients(check.get(), -1);
        if (waitForClientAck) {
            waitForDataCheckAcks();
        }
    }
    ++gameSettingsUpdateCount;
}

bool ServerInterface::allConnectedSlotsAcknowledged() {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr && slots[index]->isConnected() && !slots[index]->getDataCheckAcknowledged()) {
            return false;
        }
    }
    return true;
}

void ServerInterface::waitForDataCheckAcks() {
    // The answers are read by the slots' own workers, handed one pass at a
    // time: this thread never runs a slot's update itself, so a pass of the
    // worker and one of this wait never read one socket at once.
    const int64_t start = currentTime();
    std::vector<int64_t> lastEvent(slotCount, -1);
    while (!allConnectedSlotsAcknowledged() && !serverExiting && currentTime() - start <= dataCheckAckWaitSeconds) {
        for (int index = 0; index < slotCount; ++index) {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            ConnectionSlot *slot = slots[index];
            if (slot == nullptr || !slot->isConnected() || slot->getDataCheckAcknowledged() ||
                (lastEvent[index] > 0 && !slot->isSlotEventDone(lastEvent[index]))) {
                continue;
            }
            lastEvent[index] = handSlotEvent(slot, index, SlotEvent::receive, true);
        }
        sleepMillis(5);
    }
}

void ServerInterface::validateGameSettings(GameSettings *settings) {
    MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
    int filter = settings->getMapFilterIndex();
    // Only 0..8 have a list; any other value (from a peer's settings) means
    // every map.
    if (filter < 0 || filter > slotCount) {
        filter = 0;
        settings->setMapFilterIndex(0);
    }
    if (filter != getGameSettings()->getMapFilterIndex() && mapsByPlayerCount[filter].empty()) {
        filter = 0;
        settings->setMapFilterIndex(0);
    }
    const std::vector<std::string> &maps = mapsByPlayerCount[filter];
    if (!contains(maps, settings->getMap())) {
        // A map this server lacks leaves the one it has, so that the
        // administrator who asked sees what is played; another map is taken
        // only when the server's own is not in the group asked for.
        const std::string &own = getGameSettings()->getMap();
        const std::string chosen = contains(maps, own) ? own : replacementMap(maps, settings->getMap());
        std::printf("map %s not found on this server. Switching to map %s\n", settings->getMap().c_str(),
                    chosen.c_str());
        settings->setMap(chosen);
    }
    Shared::Util::Checksum checksum;
    const std::string mapPath = Config::getMapPath(settings->getMap(), "", false);
    if (!mapPath.empty()) {
        checksum.addFile(mapPath);
    }
    settings->setMapCRC(checksum.getSum());
    revertMissingTilesetAndTech(settings);
}

void ServerInterface::revertMissingTilesetAndTech(GameSettings *settings) {
    const GameSettings *stored = getGameSettings();
    if (!contains(tilesetFiles, settings->getTileset())) {
        std::printf("Reverting tileset from [%s] to [%s]\n", settings->getTileset().c_str(),
                    stored->getTileset().c_str());
        settings->setTileset(stored->getTileset());
        settings->setTilesetCRC(stored->getTilesetCRC());
    }
    if (!contains(techTreeFiles, settings->getTech())) {
        std::printf("Reverting tech from [%s] to [%s]\n", settings->getTech().c_str(), stored->getTech().c_str());
        settings->setTech(stored->getTech());
        settings->setTechCRC(stored->getTechCRC());
    }
}

void ServerInterface::broadcastGameSetup(GameSettings *gameSettingsBuffer, bool setGameSettingsBuffer) {
    if (gameSettingsBuffer == nullptr) {
        throw talvor_runtime_error("gameSettingsBuffer == NULL");
    }
    for (int faction = 0; faction < gameSettingsBuffer->getFactionCount() && faction < slotCount; ++faction) {
        const int location = gameSettingsBuffer->getStartLocationIndex(faction);
        if (gameSettingsBuffer->getFactionControl(faction) == ctNetwork &&
            (location < 0 || location >= slotCount || !isClientConnected(location))) {
            gameSettingsBuffer->setNetworkPlayerName(faction, "???");
        }
    }
    if (setGameSettingsBuffer) {
        validateGameSettings(gameSettingsBuffer);
    }
    MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
    if (setGameSettingsBuffer) {
        if (gameSettingsBuffer != getGameSettings()) {
            *getGameSettings() = *gameSettingsBuffer;
        }
        ++gameSettingsUpdateCount;
    }
    NetworkMessageLaunch launch(*gameSettingsBuffer, nmtBroadCastSetup);
    broadcastMessage(&launch, -1, -1);
}

int ServerInterface::getGameSettingsUpdateCount() {
    MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
    return gameSettingsUpdateCount;
}

SwitchSetupRequest **ServerInterface::getSwitchSetupRequests() {
    MutexLocker lock(switchSetupRequestsMutex, CODE_AT_LINE);
    return switchSetupRequests;
}

SwitchSetupRequest *ServerInterface::getSwitchSetupRequest(int playerIndex) {
    checkPlayerIndex(playerIndex, "Zorvan::Game::ServerInterface::getSwitchSetupRequest");
    MutexLocker lock(switchSetupRequestsMutex, CODE_AT_LINE);
    return switchSetupRequests[playerIndex];
}

void ServerInterface::setSwitchSetupRequest(int playerIndex, SwitchSetupRequest *request) {
    checkPlayerIndex(playerIndex, "Zorvan::Game::ServerInterface::setSwitchSetupRequest");
    MutexLocker lock(switchSetupRequestsMutex, CODE_AT_LINE);
    switchSetupRequests[playerIndex] = request;
}

int ServerInterface::getConnectedSlotCount(bool handshakenOnly) {
    int count = 0;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot != nullptr && slot->isConnected() && (!handshakenOnly || slot->isHandshakeComplete())) {
            ++count;
        }
    }
    return count;
}

bool ServerInterface::hasClientConnection() {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        if (isClientConnected(index)) {
            return true;
        }
    }
    return false;
}

bool ServerInterface::launchGame(const GameSettings *settings) {
    if (settings->getNetworkFramePeriod() < 1) {
        // Every key frame divides by it: no match runs on such settings.
        logNetworkError(__FILE__, __FUNCTION__, __LINE__,
                 "refused a launch with network frame period " + std::to_string(settings->getNetworkFramePeriod()));
        return false;
    }
    Config &config = Config::getInstance();
    if (config.getBool("AllowDownloadDataSynch", "false") || config.getBool("AllowGameDataSynchCheck", "false")) {
        for (int index = 0; index < slotCount && !serverExiting; ++index) {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            if (slots[index] != nullptr && slots[index]->isConnected() && !slots[index]->allCRCsMatch()) {
                return false;
            }
        }
    }
    if (config.getBool("EnableInGameBlockingSockets", "true")) {
        // Each slot socket keeps a bounded send (set at accept), so a client
        // that stops reading costs a broadcast one send time-out, after which
        // its socket is closed.
        for (int index = 0; index < slotCount && !serverExiting; ++index) {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            if (slots[index] != nullptr && slots[index]->isConnected()) {
                slots[index]->setSocketBlocking(true);
            }
        }
    }
    bool joinSlotAdded = false;
    if (allowInGameJoin) {
        for (int location = 0; location < slotCount; ++location) {
            const int faction = settings->getFactionIndexForStartLocation(location);
            if (faction < 0 || faction >= slotCount) {
                continue;
            }
            const ControlType control = settings->getFactionControl(faction);
            if (control == ctClosed || control == ctHuman || isClientConnected(location)) {
                continue;
            }
            if (getSlot(location, true) == nullptr) {
                addSlot(location);
                joinSlotAdded = true;
            }
            MutexLocker lock(slotMutexes[location], CODE_AT_LINE);
            if (slots[location] != nullptr) {
                slots[location]->setAcceptsConnections(true);
            }
        }
    } else {
        serverSocket.stopBroadCastThread();
    }
    {
        MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
        *getGameSettings() = *settings;
    }
    NetworkMessageLaunch launch(*settings, nmtLaunch);
    broadcastMessage(&launch, -1, -1);
    if (!allowInGameJoin) {
        fileTransferServer.reset();
    } else {
        // Joining players fetch the running match's saved game from it.
        startJoinFileServer();
    }
    // The first run after the launch publishes the match at once.
    publishing->stopTaskThread();
    publishing->resetPublishTime();
    if (publishing->getNeedToRepublish() || Shared::Util::headlessMode) {
        publishing->startTaskThread();
        if (joinSlotAdded) {
            // Players joining from the internet need the gateway to forward
            // the ports. The search runs on a thread of its own, bounded by
            // its search time; no gateway found leaves the match as it is.
            serverSocket.NETdiscoverUPnPDevices();
            ++upnpDiscoveryCount;
        }
    }
    gameLaunched = true;
    return true;
}

}}  // namespace Zorvan::Game
