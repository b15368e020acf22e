// The join of a running match: the file server that hands joiners the saved
// game, the slots kept open for them, and the joiners' progress.
#include <cstdio>

#include "facilities/game_util.h"
#include "global/config.h"
#include "network/connection_slot.h"
#include "network/host_log.h"
#include "network/server_interface.h"
#include "platform/common/chrono.h"
#include "platform/posix/miniftpserver.h"
#include "util/system_flags.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::ServerSocket;
using Shared::PlatformCommon::currentTime;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const int slotCount = GameConstants::maxPlayers;

// Compared with differences of currentTime(): after a check at 100, calls up to 106 return early
// and the one at 107 runs.
const int64_t listenerSlotCheckSeconds = 7;

}  // namespace

// Calling this again while a server exists changes nothing, so there is one server at most until
// stopJoinFileServer clears the pointer.
void ServerInterface::startJoinFileServer() {
    Config &config = Config::getInstance();
    if (joinFileServer != nullptr || !config.getBool("EnableFTPServer", "true")) {
        return;
    }
    // Takes the first two configured paths of a type and ignores the rest; a missing one becomes
    // an empty string, so a list with one path gives (path, "").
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
    // Cleared before the wait, so a repeated stop returns early and nothing reaches the server
    // through this member while it goes down.
    joinFileServer = nullptr;
    if (server->shutdownAndWait()) {
        delete server;
    } else {
        // A thread that does not stop is left to end on its own; deleting it
        // under its feet would be worse.
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, "the file server did not stop in time");
    }
}

// Keeps a listening slot at each start location whose faction a joiner may take: a missing slot is
// opened, and one that neither accepts, is connected nor is kept for an absent player is removed.
// Nothing happens before launch or when joining is not allowed.
void ServerInterface::checkListenerSlots() {
    if (!gameLaunched || !allowInGameJoin || currentTime() - lastListenerSlotCheckTime < listenerSlotCheckSeconds) {
        return;
    }
    lastListenerSlotCheckTime = currentTime();
    const bool blocking = Config::getInstance().getBool("EnableInGameBlockingSockets", "true");
    const GameSettings *settings = getGameSettings();
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        // The slot index is a start location, not a faction index: slot 2 may belong to faction 0.
        // A location that gives no faction in range is skipped.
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
            // The server's lock is taken before the slot's, the order the match code keeps too;
            // mixing the orders could deadlock.
            MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            ConnectionSlot *slot = slots[index];
            open = slot == nullptr;
            // A slot kept for a player who left stays with its identity.
            remove = slot != nullptr && !slot->getAcceptsConnections() && !slot->isConnected() &&
                     !slot->isKeptForAbsentPlayer();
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
                // An accepting slot fails the removal test above, so a listener nobody has joined
                // yet survives the next sweeps.
                slots[index]->setAcceptsConnections(true);
            }
        } else if (remove) {
            std::printf("Removing slot for in game connections, slot: %d, factionindex: %d name: %s\n", index,
                        faction, settings->getFactionTypeName(faction).c_str());
            removeSlot(index, -1);
        }
    }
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

// The slots are locked one at a time, so the answer can be outdated as soon as it is returned.
// During shutdown the loop ends early and the result is false unless a ready client was already
// found.
bool ServerInterface::isAnyClientReadyToJoinMatch() {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr && slots[index]->getJoinLaunchReceived()) {
            return true;
        }
    }
    return false;
}

// Slots without a connection do not count, but with no connected client at all the answer is
// false. Of two connected clients, one that is not ready to resume is enough for false.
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
    // Each call that succeeds stamps the time anew, so this query also changes state.
    if (anyConnected) {
        joinResumeTime = currentTime();
    }
    return anyConnected;
}

}}  // namespace Zorvan::Game
