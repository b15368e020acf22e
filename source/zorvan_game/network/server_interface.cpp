#include "network/server_interface.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <exception>

#include "facilities/game_util.h"
#include "global/config.h"
#include "global/lang.h"
#include "map/map_preview.h"
#include "network/connection_slot.h"
#include "network/connection_slot_thread.h"
#include "network/file_transfer_server.h"
#include "network/network_message_highlight_cell.h"
#include "network/network_message_launch.h"
#include "network/network_message_mark_cell.h"
#include "network/network_message_quit.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/network_message_text.h"
#include "network/network_message_un_mark_cell.h"
#include "network/network_text_format.h"
#include "network/player_index_message.h"
#include "network/server_publishing.h"
#include "network/switch_setup_request.h"
#include "platform/common/chrono.h"
#include "platform/common/folder_listing.h"
#include "platform/posix/miniftpserver.h"
#include "util/checksum.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Platform::ServerSocket;
using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::sleepMillis;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const int slotCount = GameConstants::maxPlayers;
const int64_t listenerSlotCheckSeconds = 7;
const int64_t versionMismatchNoticeSeconds = 60;

void logError(const char *function, int line, const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__, function, line,
                             text.c_str());
}

int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

// ---- Construction ----

ServerInterface::ServerInterface(bool publishEnabled, ClientLagCallbackInterface *clientLagCallback)
    : ServerFileAccess(Config::getInstance().getBool("DisableFTPServerXferUncompressedTilesets", "false")),
      serverSocket(false),
      switchSetupRequestsMutex(nullptr),
      serverAccessMutex(new Mutex(CODE_AT_LINE)),
      clientLagCallback(clientLagCallback),
      publishEnabled(publishEnabled) {
    switchSetupRequestsMutex = new Mutex(CODE_AT_LINE);
    for (Mutex *&mutex : slotMutexes) {
        mutex = new Mutex(CODE_AT_LINE);
    }
    textMessageQueueMutex = new Mutex(CODE_AT_LINE);
    broadcastMessageQueueMutex = new Mutex(CODE_AT_LINE);
    broadcastInProgressMutex = new Mutex(CODE_AT_LINE);
    badAttemptsMutex = new Mutex(CODE_AT_LINE);
    lookupMutex = new Mutex(CODE_AT_LINE);
    publishing.reset(new ServerPublishing(*this));
    createAdminSocket();
    Config &config = Config::getInstance();
    gamePort = config.getInt("PortServer", "61357");
    serverSocket.setBlocking(false);
    serverSocket.setBindPort(gamePort);
    findContent();
    ServerSocket::ftpServerPort = config.getInt("FTPServerPort", std::to_string(ServerSocket::ftpServerPort).c_str());
    if (Shared::Util::headlessMode) {
        publishing->startTaskThread();
    }
    readLagLimits();
}

ServerInterface::~ServerInterface() {
    serverExiting = true;
    // Before the slots go: the file server asks them who may fetch.
    stopJoinFileServer();
    // Before the slots and the admin socket go: the task reads them.
    publishing->finish();
    for (int index = 0; index < slotCount; ++index) {
        ConnectionSlot *slot = nullptr;
        {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            slot = slots[index];
            slots[index] = nullptr;
        }
        // Deleted with no lock held: the slot waits for its worker, whose
        // last pass may still need the server's locks.
        delete slot;
        MutexLocker lock(switchSetupRequestsMutex, CODE_AT_LINE);
        delete switchSetupRequests[index];
        switchSetupRequests[index] = nullptr;
    }
    fileTransferServer.reset();
    adminSocket.reset();
    for (auto &entry : broadcastMessageQueue) {
        delete entry.first;
    }
    broadcastMessageQueue.clear();
    for (Mutex *mutex : slotMutexes) {
        delete mutex;
    }
    delete textMessageQueueMutex;
    delete broadcastMessageQueueMutex;
    delete broadcastInProgressMutex;
    delete badAttemptsMutex;
    delete lookupMutex;
    delete switchSetupRequestsMutex;
    delete serverAccessMutex;
}

void ServerInterface::createAdminSocket() {
    try {
        Config &config = Config::getInstance();
        const std::string bindAddress = config.getString("ServerAdminBindAddress", "127.0.0.1");
        if (!ServerPublishing::isAdminBindAllowed(bindAddress, config.getBool("ServerAdminAllowRemote", "false"))) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s Line: %d] The admin status port is not opened on [%s]: it answers "
                                     "without a login, so only a loopback address is taken unless "
                                     "ServerAdminAllowRemote is set\n",
                                     __FILE__, __FUNCTION__, __LINE__, bindAddress.c_str());
            return;
        }
        adminSocket.reset(new ServerSocket(true));
        adminSocket->setBlocking(false);
        adminSocket->setBindAddress(bindAddress);
        adminSocket->setBindPort(config.getInt("ServerAdminPort", "61355"));
        adminSocket->listen(5);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] Warning Server admin port bind/listen error:\n%s\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
    }
}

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
            logError(__FUNCTION__, __LINE__, error.what());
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

void ServerInterface::startFileServer() {
    Config &config = Config::getInstance();
    if (!config.getBool("EnableFTPServer", "true")) {
        return;
    }
    try {
        fileTransferServer.reset(new FileTransferServer(gamePort));
    } catch (const std::exception &error) {
        // The match can go on without file transfers; a client that lacks
        // content is told so by the content check.
        logError(__FUNCTION__, __LINE__, error.what());
    }
}

void ServerInterface::startJoinFileServer() {
    Config &config = Config::getInstance();
    if (joinFileServer != nullptr || !config.getBool("EnableFTPServer", "true")) {
        return;
    }
    const auto folderPair = [&config](PathType type) {
        const std::vector<std::string> folders = config.getPathListForType(type);
        return Shared::Platform::FTPServerThread::FolderPair(folders.empty() ? "" : folders[0],
                                                              folders.size() > 1 ? folders[1] : "");
    };
    const std::string tempFolder = getUpdateTempFolder();
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Temp files path [%s]\n", tempFolder.c_str());
    }
    setTempFolder(tempFolder);
    joinFileServer = new Shared::Platform::FTPServerThread(
        folderPair(ptMaps), folderPair(ptTilesets), folderPair(ptTechs), publishEnabled,
        config.getBool("EnableFTPServerInternetTilesetXfer", "true"),
        config.getBool("EnableFTPServerInternetTechtreeXfer", "true"), ServerSocket::ftpServerPort, slotCount, this,
        tempFolder, config.getString("FTPServerPassword", Shared::Platform::DEFAULT_FTP_SERVER_PASSWORD));
    joinFileServer->serveScenarios(folderPair(ptScenarios));
    joinFileServer->start();
}

void ServerInterface::stopJoinFileServer() {
    if (joinFileServer == nullptr) {
        return;
    }
    Shared::Platform::FTPServerThread *server = joinFileServer;
    joinFileServer = nullptr;
    if (server->shutdownAndWait()) {
        delete server;
    } else {
        // A thread that does not stop is left to end on its own; deleting it
        // under its feet would be worse.
        logError(__FUNCTION__, __LINE__, "the file server did not stop in time");
    }
}

void ServerInterface::checkPlayerIndex(int index, const char *function, const char *what) {
    if (index < 0 || index >= slotCount) {
        char text[256];
        std::snprintf(text, sizeof text, "In [%s::%s %d] %s is invalid = %d", __FILE__, function, __LINE__, what,
                      index);
        throw talvor_runtime_error(text);
    }
}

// ---- Small slots of the interface ----

void ServerInterface::close() {
    SystemFlags::handleDebug(SystemFlags::debugNetwork, "In [%s::%s Line: %d] START\n", __FILE__, __FUNCTION__,
                             __LINE__);
}

std::string ServerInterface::getHumanPlayerName(int index) {
    std::string result = Config::getInstance().getString("NetPlayerName", Socket::getHostName().c_str());
    const GameSettings *settings = getGameSettings();
    const int faction = index >= 0 ? index : settings->getThisFactionIndex();
    if (faction >= 0 && faction < slotCount && !settings->getNetworkPlayerName(faction).empty()) {
        result = settings->getNetworkPlayerName(faction);
    }
    return result;
}

int ServerInterface::getPlayerIndex() const {
    GameSettings *settings = const_cast<ServerInterface *>(this)->getGameSettings();
    const int faction = settings->getThisFactionIndex();
    return faction >= 0 && faction < slotCount ? settings->getStartLocationIndex(faction) : -1;
}

void ServerInterface::setUnitLookup(const NetworkCommandSenderCheck::UnitLookup &lookup) {
    MutexLocker lock(lookupMutex, CODE_AT_LINE);
    unitLookup = lookup;
}

std::vector<std::string> ServerInterface::getLastSlotErrors() {
    MutexLocker lock(serverAccessMutex, CODE_AT_LINE);
    return lastSlotErrors;
}

// ---- Slots ----

bool ServerInterface::isClientConnected(int playerIndex) {
    checkPlayerIndex(playerIndex, "Zorvan::Game::ServerInterface::isClientConnected");
    MutexLocker lock(slotMutexes[playerIndex], CODE_AT_LINE);
    return slots[playerIndex] != nullptr && slots[playerIndex]->isConnected();
}

ConnectionSlot *ServerInterface::getSlot(int playerIndex, bool lockMutex) {
    checkPlayerIndex(playerIndex, "Zorvan::Game::ServerInterface::getSlot");
    MutexLocker lock(lockMutex ? slotMutexes[playerIndex] : nullptr, CODE_AT_LINE);
    return slots[playerIndex];
}

void ServerInterface::addSlot(int playerIndex) {
    checkPlayerIndex(playerIndex, "Zorvan::Game::ServerInterface::addSlot");
    // The file transfers serve players only: the listener opens with the
    // first slot, before any slot's thread can ask for it. So does the file
    // server whose port every greeting names: a joining player who lacks the
    // map, tileset or tech tree fetches it from there while in the lobby.
    if (!fileServerStarted) {
        fileServerStarted = true;
        startFileServer();
        startJoinFileServer();
    }
    ConnectionSlot *old = nullptr;
    {
        MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
        if (adminSocket != nullptr && !adminSocket->isHandleValid()) {
            try {
                adminSocket->listen(5);
            } catch (const std::exception &error) {
                logError(__FUNCTION__, __LINE__, error.what());
            }
        }
        if (!serverSocket.isPortBound()) {
            serverSocket.bind(serverSocket.getBindPort());
        }
        MutexLocker lock(slotMutexes[playerIndex], CODE_AT_LINE);
        old = slots[playerIndex];
        slots[playerIndex] = new ConnectionSlot(this, playerIndex);
    }
    delete old;
    updateListenerBacklog();
}

void ServerInterface::removeSlot(int playerIndex, int lockedSlotIndex) {
    checkPlayerIndex(playerIndex, "Zorvan::Game::ServerInterface::removeSlot");
    ConnectionSlot *slot = nullptr;
    std::vector<QueuedTextMessage> notices;
    {
        MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
        MutexLocker lock(lockedSlotIndex == playerIndex ? nullptr : slotMutexes[playerIndex], CODE_AT_LINE);
        slot = slots[playerIndex];
        if (slot != nullptr && slot->getConnectedTime() > 0) {
            Lang &lang = Lang::getInstance();
            for (const std::string &language : getGameSettings()->getUniqueNetworkPlayerLanguages()) {
                const std::string text = lang.hasString("PlayerDisconnected", language)
                                             ? lang.getString("PlayerDisconnected", language)
                                             : std::string("Player %s, disconnected from the game.");
                QueuedTextMessage notice;
                notice.text = substitutePlaceholder(text, "%s", slot->getName());
                notice.echoLocal = lang.isLanguage(language);
                notice.targetLanguage = language;
                notices.push_back(notice);
            }
        }
        slots[playerIndex] = nullptr;
    }
    if (slot != nullptr) {
        slot->close();
        delete slot;
    }
    updateListenerBacklog();
    for (const QueuedTextMessage &notice : notices) {
        queueTextMessage(notice.text, -1, notice.echoLocal, notice.targetLanguage);
    }
}

bool ServerInterface::switchSlot(int fromPlayerIndex, int toPlayerIndex) {
    checkPlayerIndex(fromPlayerIndex, "Zorvan::Game::ServerInterface::switchSlot", "fromPlayerIndex");
    checkPlayerIndex(toPlayerIndex, "Zorvan::Game::ServerInterface::switchSlot", "toPlayerIndex");
    if (fromPlayerIndex == toPlayerIndex) {
        return false;
    }
    {
        MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
        MutexLocker firstLock(slotMutexes[std::min(fromPlayerIndex, toPlayerIndex)], CODE_AT_LINE);
        MutexLocker secondLock(slotMutexes[std::max(fromPlayerIndex, toPlayerIndex)], CODE_AT_LINE);
        ConnectionSlot *from = slots[fromPlayerIndex];
        ConnectionSlot *to = slots[toPlayerIndex];
        if (from == nullptr || to == nullptr || to->hasValidSocketHandle()) {
            return false;
        }
        from->setPlayerIndex(toPlayerIndex);
        to->setPlayerIndex(fromPlayerIndex);
        slots[fromPlayerIndex] = to;
        slots[toPlayerIndex] = from;
        serverLock.releaseLock();
        PlayerIndexMessage moved(toPlayerIndex);
        from->sendMessage(&moved);
    }
    updateListenerBacklog();
    return true;
}

void ServerInterface::updateListenerBacklog() {
    if (matchStarted && !allowInGameJoin) {
        return;
    }
    MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
    int open = 0;
    bool anySlot = false;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        anySlot = anySlot || slots[index] != nullptr;
        if (slots[index] != nullptr && !slots[index]->isConnected()) {
            ++open;
        }
    }
    // With every slot taken the listener is closed (its port unbound); a
    // slot that opens again, a player who left a running match that others
    // may join, needs it bound and listening anew.
    if (!anySlot || (!serverSocket.isPortBound() && open == 0)) {
        return;
    }
    try {
        serverSocket.listen(open);
    } catch (const std::exception &error) {
        logError(__FUNCTION__, __LINE__, error.what());
    }
}

void ServerInterface::checkListenerSlots() {
    if (!gameLaunched || !allowInGameJoin || currentTime() - lastListenerSlotCheckTime < listenerSlotCheckSeconds) {
        return;
    }
    lastListenerSlotCheckTime = currentTime();
    const bool blocking = Config::getInstance().getBool("EnableInGameBlockingSockets", "true");
    const GameSettings *settings = getGameSettings();
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        const int faction = settings->getFactionIndexForStartLocation(index);
        if (faction < 0 || faction >= slotCount) {
            continue;
        }
        const ControlType control = settings->getFactionControl(faction);
        if (control == ctClosed || control == ctHuman) {
            continue;
        }
        bool open = false;
        bool remove = false;
        {
            MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            ConnectionSlot *slot = slots[index];
            open = slot == nullptr;
            remove = slot != nullptr && !slot->getAcceptsConnections() && !slot->isConnected();
        }
        // The slot is made or removed with no lock held: its worker may need them.
        if (open) {
            std::printf("Opening slot for in game connections, slot: %d, factionindex: %d name: %s\n", index,
                        faction, settings->getFactionTypeName(faction).c_str());
            addSlot(index);
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            if (slots[index] != nullptr) {
                if (blocking) {
                    slots[index]->setSocketBlocking(true);
                }
                slots[index]->setAcceptsConnections(true);
            }
        } else if (remove) {
            std::printf("Removing slot for in game connections, slot: %d, factionindex: %d name: %s\n", index,
                        faction, settings->getFactionTypeName(faction).c_str());
            removeSlot(index, -1);
        }
    }
}

void ServerInterface::notifyBadClientConnectAttempt(const std::string &address) {
    bool block = false;
    {
        MutexLocker lock(badAttemptsMutex, CODE_AT_LINE);
        const int64_t now = currentTime();
        auto found = badClientConnectAttempts.find(address);
        if (found == badClientConnectAttempts.end()) {
            BadConnectAttemptRecord record;
            record.lastAttemptTime = now;
            found = badClientConnectAttempts.emplace(address, record).first;
        }
        Config &config = Config::getInstance();
        const int64_t maxSeconds = config.getInt("BlockBadClientConnectMaxSeconds", "60");
        const uint64_t maxAttempts = static_cast<uint64_t>(config.getInt("BlockBadClientConnectMaxAttempts", "6"));
        BadConnectAttemptRecord &record = found->second;
        if (now - record.lastAttemptTime <= maxSeconds) {
            block = record.count + 1 > maxAttempts;
        } else {
            record.count = 0;
        }
        ++record.count;
        record.lastAttemptTime = now;
    }
    if (allowInGameJoin) {
        std::printf("notifyBadClientConnectAttempt() #1: %s!\n", address.c_str());
    }
    if (block) {
        serverSocket.addIPAddressToBlockedList(address);
    }
}

bool ServerInterface::takeVersionMismatchNotice(const std::string &address) {
    const int64_t now = currentTime();
    MutexLocker lock(badAttemptsMutex, CODE_AT_LINE);
    // The table forgets addresses told of more than a minute ago, so that
    // it stays as small as the strangers of the last minute.
    for (auto entry = versionMismatchNoticeTimes.begin(); entry != versionMismatchNoticeTimes.end();) {
        entry = now - entry->second >= versionMismatchNoticeSeconds ? versionMismatchNoticeTimes.erase(entry)
                                                                    : std::next(entry);
    }
    return versionMismatchNoticeTimes.emplace(address, now).second;
}

int ServerInterface::getSlotCount() {
    int count = 0;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr) {
            ++count;
        }
    }
    return count;
}

int ServerInterface::getOpenSlotCount() {
    int count = 0;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr && !slots[index]->isConnected()) {
            ++count;
        }
    }
    return count;
}

ConnectionSlot *ServerInterface::findSlotForUUID(const std::string &uuid, bool unconnectedOnly) {
    if (uuid.empty()) {
        return nullptr;
    }
    ConnectionSlot *result = nullptr;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot == nullptr || slot->getPlayerUUID() != uuid || (unconnectedOnly && slot->isConnected())) {
            continue;
        }
        if (result == nullptr || slot->getConnectedTime() < result->getConnectedTime()) {
            result = slot;
        }
    }
    return result;
}

ConnectionSlot *ServerInterface::findSlotForRejoin(const std::string &uuid, const std::string &secret) {
    if (uuid.empty() || secret.empty()) {
        return nullptr;
    }
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot != nullptr && !slot->isConnected() && slot->getPlayerUUID() == uuid && slot->holdsRejoinSecret(secret)) {
            return slot;
        }
    }
    return nullptr;
}

bool ServerInterface::isSessionKeyInUse(int key, int exceptIndex) {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        if (index == exceptIndex) {
            continue;
        }
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr && slots[index]->getSessionKey() == key) {
            return true;
        }
    }
    return false;
}

void ServerInterface::registerClientAddress(int playerIndex, uint32_t socketAddress, uint32_t reportedAddress) {
    // The reported address only answers the file server's passive mode; it
    // grants nothing, so the trusted address is the socket's own.
    (void)reportedAddress;
    setSlotAddress(playerIndex, socketAddress);
}

bool ServerInterface::isAnySlotRejoined() {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr && slots[index]->getRejoinedSlot()) {
            return true;
        }
    }
    return false;
}

bool ServerInterface::isAnyClientReadyToJoinMatch() {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr && slots[index]->getJoinLaunchReceived()) {
            return true;
        }
    }
    return false;
}

bool ServerInterface::areAllClientsReadyToResume() {
    bool anyConnected = false;
    for (int index = 0; index < slotCount; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot != nullptr && slot->isConnected()) {
            anyConnected = true;
            if (!slot->isReady() || !slot->getReadyToResume()) {
                return false;
            }
        }
    }
    if (anyConnected) {
        joinResumeTime = currentTime();
    }
    return anyConnected;
}

// ---- The update ----

void ServerInterface::update() {
    std::vector<std::string> errors;
    try {
        checkHandshakeTimeouts();
        processTextMessageQueue();
        processBroadCastMessageQueue();
        removeMarkedSlots();
        autoResumeAfterLagPause();
        runSlotEvents();
        gatherClientCommands();
        dispatchPendingMessages();
        runTimedLagCheck(errors);
        handOverAdmin();
        checkListenerSlots();
    } catch (const std::exception &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        errors.push_back(error.what());
    }
    collectSlotErrors(errors);
}

void ServerInterface::removeMarkedSlots() {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        bool remove = false;
        {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            remove = slots[index] != nullptr && slots[index]->isMarkedForRemoval() && !slots[index]->isConnected();
        }
        if (remove) {
            removeSlot(index, -1);
        }
    }
}

void ServerInterface::runSlotEvents() {
    if (matchStarted) {
        // During the match each worker reads its own socket.
        return;
    }
    // A fixed table: this runs on every update of the lobby.
    std::array<std::pair<ConnectionSlot *, int64_t>, slotCount> handed;
    int handedCount = 0;
    bool acceptTurnGiven = false;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot == nullptr) {
            continue;
        }
        const Shared::Platform::PLATFORM_SOCKET handle = slot->getSocketHandle();
        const bool hasData = handle != Shared::Platform::INVALID_PLATFORM_SOCKET && Socket::hasDataToRead(handle);
        if (!hasData && slot->isConnected()) {
            continue;
        }
        // All free slots listen on the one game port: were each offered the
        // waiting client, whichever worker ran first would take it. Only
        // the lowest free slot that takes players gets the turn, so joiners
        // fill the slots in order.
        if (handle == Shared::Platform::INVALID_PLATFORM_SOCKET && slot->getAcceptsConnections()) {
            if (acceptTurnGiven) {
                continue;
            }
            acceptTurnGiven = true;
        }
        handed[handedCount++] = std::make_pair(slot, handReceiveEvent(slot, index, hasData));
    }
    const int64_t deadline = nowMillis() + slotEventWaitMillis;
    for (int entryIndex = 0; entryIndex < handedCount; ++entryIndex) {
        const auto &entry = handed[entryIndex];
        while (!entry.first->isSlotEventDone(entry.second) && !serverExiting &&
               nowMillis() < deadline) {
            sleepMillis(1);
        }
    }
}

int64_t ServerInterface::handReceiveEvent(ConnectionSlot *slot, int index, bool hasData) {
    SlotEvent event;
    event.slotIndex = index;
    event.slot = slot;
    event.kind = SlotEvent::receive;
    event.hasData = hasData;
    event.eventId = lastSlotEventId++;
    slot->queueSlotEvent(&event);
    return event.eventId;
}

void ServerInterface::collectSlotErrors(std::vector<std::string> &errors) {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr) {
            for (const std::string &text : slots[index]->copyThreadErrorList()) {
                errors.push_back(text);
            }
        }
    }
    for (const std::string &text : errors) {
        logError(__FUNCTION__, __LINE__, text);
    }
    MutexLocker lock(serverAccessMutex, CODE_AT_LINE);
    lastSlotErrors = errors;
}

// ---- Broadcasting ----

void ServerInterface::sendToSlot(int index, NetworkMessage *message, int excludedSlotIndex, int lockedSlotIndex) {
    MutexLocker lock(index == lockedSlotIndex ? nullptr : slotMutexes[index], CODE_AT_LINE);
    ConnectionSlot *slot = slots[index];
    if (slot == nullptr) {
        return;
    }
    if (index != excludedSlotIndex && slot->isConnected()) {
        slot->sendMessage(message);
    }
    if (matchStarted && !allowInGameJoin && !slot->isConnected()) {
        // Removed by the next update: the removal takes the server's lock,
        // which must never be waited for with a slot mutex held.
        slot->markForRemoval();
    }
}

void ServerInterface::broadcastMessage(NetworkMessage *message, int excludedSlotIndex, int lockedSlotIndex) {
    {
        MutexLocker lock(broadcastInProgressMutex, CODE_AT_LINE);
        const NetworkMessageText *text = dynamic_cast<const NetworkMessageText *>(message);
        if (broadcastInProgress && text != nullptr) {
            lock.releaseLock();
            NetworkMessage *copy = new NetworkMessageText(text->getText(), text->getTeamIndex(),
                                                          text->getPlayerIndex(), text->getTargetLanguage());
            MutexLocker queueLock(broadcastMessageQueueMutex, CODE_AT_LINE);
            broadcastMessageQueue.emplace_back(copy, excludedSlotIndex);
            return;
        }
        broadcastInProgress = true;
    }
    try {
        for (int index = 0; index < slotCount && !serverExiting; ++index) {
            sendToSlot(index, message, excludedSlotIndex, lockedSlotIndex);
        }
    } catch (const std::exception &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        {
            MutexLocker lock(broadcastInProgressMutex, CODE_AT_LINE);
            broadcastInProgress = false;
        }
        sendTextMessage(error.what(), -1, true, "", lockedSlotIndex);
        return;
    }
    MutexLocker lock(broadcastInProgressMutex, CODE_AT_LINE);
    broadcastInProgress = false;
}

void ServerInterface::broadcastMessageToConnectedClients(NetworkMessage *message, int excludedSlotIndex) {
    try {
        for (int index = 0; index < slotCount && !serverExiting; ++index) {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            ConnectionSlot *slot = slots[index];
            if (index != excludedSlotIndex && slot != nullptr && slot->isConnected()) {
                slot->sendMessage(message);
            }
        }
    } catch (const std::exception &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        DisplayErrorMessage(error.what());
    }
}

void ServerInterface::queueBroadcastMessage(NetworkMessage *message, int excludedSlotIndex) {
    MutexLocker lock(broadcastMessageQueueMutex, CODE_AT_LINE);
    broadcastMessageQueue.emplace_back(message, excludedSlotIndex);
}

std::size_t ServerInterface::getBroadcastQueueLength() {
    MutexLocker lock(broadcastMessageQueueMutex, CODE_AT_LINE);
    return broadcastMessageQueue.size();
}

void ServerInterface::processBroadCastMessageQueue() {
    // A snapshot, taken out under the lock: a text that another thread's
    // broadcast sends back to the queue meanwhile waits for the next update
    // instead of being met again in this drain.
    std::vector<std::pair<NetworkMessage *, int>> snapshot;
    {
        MutexLocker lock(broadcastMessageQueueMutex, CODE_AT_LINE);
        snapshot.swap(broadcastMessageQueue);
    }
    for (auto &entry : snapshot) {
        broadcastMessage(entry.first, entry.second, -1);
        delete entry.first;
    }
}

void ServerInterface::queueTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                                       const std::string &targetLanguage) {
    QueuedTextMessage queued;
    queued.text = text;
    queued.teamIndex = teamIndex;
    queued.echoLocal = echoLocal;
    queued.targetLanguage = targetLanguage;
    MutexLocker lock(textMessageQueueMutex, CODE_AT_LINE);
    textMessageQueue.push_back(queued);
}

void ServerInterface::processTextMessageQueue() {
    std::vector<QueuedTextMessage> snapshot;
    {
        MutexLocker lock(textMessageQueueMutex, CODE_AT_LINE);
        snapshot.swap(textMessageQueue);
    }
    for (const QueuedTextMessage &queued : snapshot) {
        sendTextMessage(queued.text, queued.teamIndex, queued.echoLocal, queued.targetLanguage);
    }
}

void ServerInterface::sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                                      const std::string &targetLanguage) {
    sendTextMessage(text, teamIndex, echoLocal, targetLanguage, -1);
}

void ServerInterface::sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                                      const std::string &targetLanguage, int lockedSlotIndex) {
    NetworkMessageText message(text, teamIndex, getPlayerIndex(), targetLanguage);
    broadcastMessage(&message, -1, lockedSlotIndex);
    if (echoLocal) {
        addChatInfo(NetworkChatEntry(text, teamIndex, message.getPlayerIndex(), targetLanguage));
    }
}

void ServerInterface::sendRefusedPeerText(const std::string &text, int lockedSlotIndex) {
    NetworkMessageText message(text, -1, -1, "");
    broadcastMessage(&message, -1, lockedSlotIndex);
    addChatInfo(NetworkChatEntry(text, -1, -1, ""));
}

void ServerInterface::quitGame(bool) {
    NetworkMessageQuit message;
    broadcastMessage(&message, -1, -1);
}

void ServerInterface::sendMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex,
                                          const std::string &note, int playerIndex) {
    NetworkMessageMarkCell message(targetPos, factionIndex, note, playerIndex);
    broadcastMessage(&message, -1, -1);
}

void ServerInterface::sendUnMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) {
    NetworkMessageUnMarkCell message(targetPos, factionIndex);
    broadcastMessage(&message, -1, -1);
}

void ServerInterface::sendHighlightCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) {
    NetworkMessageHighlightCell message(targetPos, factionIndex);
    broadcastMessage(&message, -1, -1);
}

// ---- Lobby settings and launch ----

void ServerInterface::setGameSettings(GameSettings *settings, bool waitForClientAck) {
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
    if (Config::getInstance().getBool("AllowGameDataSynchCheck", "false")) {
        if (waitForClientAck && gameSettingsUpdateCount > 0) {
            waitForDataCheckAcks();
        }
        for (int index = 0; index < slotCount && !serverExiting; ++index) {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            if (slots[index] != nullptr && slots[index]->isConnected()) {
                slots[index]->setDataCheckAcknowledged(false);
            }
        }
        NetworkMessageSynchNetworkGameData check(stored);
        broadcastMessageToConnectedClients(&check, -1);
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
            lastEvent[index] = handReceiveEvent(slot, index, true);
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
        logError(__FUNCTION__, __LINE__,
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

// ---- Publishing and admin status ----

std::map<std::string, std::string> ServerInterface::publishToMasterserver() { return publishing->announcement(); }

std::map<std::string, std::string> ServerInterface::publishToMasterserverStats() { return publishing->statistics(); }

std::string ServerInterface::WriteStatusReport(bool textOnly) { return publishing->statusReport(textOnly); }

std::string ServerInterface::getConnectionStatusText() { return publishing->connectionStatusText(); }

void ServerInterface::saveGame(Shared::Xml::XmlNode *parentNode) const { publishing->saveGame(parentNode); }

void ServerInterface::setNeedToRepublishToMasterserver(bool value) { publishing->setNeedToRepublish(value); }

void ServerInterface::setGameStats(const Stats *stats) { publishing->setGameStats(stats); }

}}  // namespace Zorvan::Game
