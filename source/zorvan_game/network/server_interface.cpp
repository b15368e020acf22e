/*
 * Builds and tears down the host's server object and runs its periodic update. The constructor
 * makes the mutexes first, then the publishing helper, the admin socket, the ports and the content
 * lists; the destructor undoes this so that the threads stop before the slots go and the mutexes
 * go last. In between, update runs a fixed order of steps: queued messages out, dropped slots
 * removed, slot and match work done, errors collected. The status and master server calls are
 * passed straight on to the publishing helper.
 */
#include "network/server_interface.h"

#include <cstdio>
#include <exception>

#include "global/config.h"
#include "network/connection_slot.h"
#include "network/player_name.h"
#include "network/file_transfer_server.h"
#include "network/host_log.h"
#include "network/server_publishing.h"
#include "network/switch_setup_request.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Platform::ServerSocket;
using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Bounds slots, slotMutexes and switchSetupRequests alike: all three are declared with maxPlayers
// elements, so an index from 0 to slotCount - 1 fits each of them.
const int slotCount = GameConstants::maxPlayers;

}  // namespace

// ---- Construction ----

ServerInterface::ServerInterface(bool publishEnabled, ClientLagCallbackInterface *clientLagCallback)
    : ServerFileAccess(Config::getInstance().getBool("DisableFTPServerXferUncompressedTilesets", "false")),
      serverSocket(false),
      switchSetupRequestsMutex(nullptr),
      serverAccessMutex(new Mutex(CODE_AT_LINE)),
      clientLagCallback(clientLagCallback),
      publishEnabled(publishEnabled) {
    // The mutexes are plain pointers freed by hand in the destructor, so a new one needs a line in
    // both places. They come before the publishing helper and its task, which may reach into this
    // object from then on.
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
    // Only the port is noted here; an address already in use shows up later, when the first slot
    // is added.
    serverSocket.setBlocking(false);
    serverSocket.setBindPort(gamePort);
    findContent();
    // The static's present value serves as the default, so without a setting it stays as it is. It
    // is shared by the whole process, not kept per server.
    ServerSocket::ftpServerPort = config.getInt("FTPServerPort", std::to_string(ServerSocket::ftpServerPort).c_str());
    // The task reads the slots and the admin socket, so it starts only after the mutexes, that
    // socket and the ports are set.
    if (Shared::Util::headlessMode) {
        publishing->startTaskThread();
    }
    readLagLimits();
}

ServerInterface::~ServerInterface() {
    // Broadcast loops test this flag before each slot, so one still running on another thread ends
    // at the next slot instead of going through the whole table.
    serverExiting = true;
    // Before the slots go: the file server asks them who may fetch.
    stopJoinFileServer();
    // Before the slots and the admin socket go: the task reads them.
    publishing->finish();
    for (int index = 0; index < slotCount; ++index) {
        ConnectionSlot *slot = nullptr;
        {
            // Taking the pointer and clearing the entry under one lock means another thread finds
            // either a live slot or null, not one about to be deleted.
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            slot = slots[index];
            slots[index] = nullptr;
        }
        // Deleted with no lock held: the slot waits for its worker, whose
        // last pass may still need the server's locks.
        delete slot;
        // Taken after the slot is deleted and released at the end of each round, so this mutex is
        // not held while the next slot waits for its worker.
        MutexLocker lock(switchSetupRequestsMutex, CODE_AT_LINE);
        delete switchSetupRequests[index];
        switchSetupRequests[index] = nullptr;
    }
    fileTransferServer.reset();
    adminSocket.reset();
    // The queue owns its messages, so those no update got to send are freed here. The text queue
    // holds plain values and needs no such loop.
    for (auto &entry : broadcastMessageQueue) {
        delete entry.first;
    }
    broadcastMessageQueue.clear();
    // The mutexes go last, because the slot workers' final passes and the loop above still lock
    // them.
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
    // A standard exception from the socket calls is logged and goes no further, so a busy admin
    // port does not keep the server from being made.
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


void ServerInterface::startFileServer() {
    Config &config = Config::getInstance();
    if (!config.getBool("EnableFTPServer", "true")) {
        return;
    }
    try {
        // If the constructor throws, reset is never reached and fileTransferServer keeps its
        // former value, null on the first start.
        fileTransferServer.reset(new FileTransferServer(gamePort));
    } catch (const std::exception &error) {
        // The match can go on without file transfers; a client that lacks
        // content is told so by the content check.
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, error.what());
    }
}

void ServerInterface::checkPlayerIndex(int index, const char *function, const char *what) {
    // Valid indexes run from 0 to slotCount - 1; both -1 and slotCount raise. The text names the
    // caller's function, but its file and line are those of this check.
    if (index < 0 || index >= slotCount) {
        char text[256];
        std::snprintf(text, sizeof text, "In [%s::%s %d] %s is invalid = %d", __FILE__, function, __LINE__, what,
                      index);
        throw talvor_runtime_error(text);
    }
}

// ---- Small slots of the interface ----

void ServerInterface::close() {
    // Only logs. The slots and sockets are released by the destructor.
    SystemFlags::handleDebug(SystemFlags::debugNetwork, "In [%s::%s Line: %d] START\n", __FILE__, __FUNCTION__,
                             __LINE__);
}

std::string ServerInterface::getHumanPlayerName(int index) {
    std::string result = configuredPlayerName();
    const GameSettings *settings = getGameSettings();
    // A negative index, the default, means the host's own faction. If the resulting index is
    // outside the table or that faction has no network name, the configured name is returned.
    const int faction = index >= 0 ? index : settings->getThisFactionIndex();
    if (faction >= 0 && faction < slotCount && !settings->getNetworkPlayerName(faction).empty()) {
        result = settings->getNetworkPlayerName(faction);
    }
    return result;
}

int ServerInterface::getPlayerIndex() const {
    // The cast is needed because getGameSettings is not const; nothing is changed through it.
    GameSettings *settings = const_cast<ServerInterface *>(this)->getGameSettings();
    const int faction = settings->getThisFactionIndex();
    // Turns the faction index into a start location index, since the two can differ. Without a
    // valid faction the result is -1, which sendTextMessage then sends as the sender.
    return faction >= 0 && faction < slotCount ? settings->getStartLocationIndex(faction) : -1;
}

void ServerInterface::setUnitLookup(const NetworkCommandSenderCheck::UnitLookup &lookup) {
    // Guards the assignment, so a reader that takes the same mutex does not meet a half-replaced
    // lookup.
    MutexLocker lock(lookupMutex, CODE_AT_LINE);
    unitLookup = lookup;
}

std::vector<std::string> ServerInterface::getLastSlotErrors() {
    MutexLocker lock(serverAccessMutex, CODE_AT_LINE);
    // The copy is made before the lock is released, so the caller may keep it while a later update
    // replaces the list.
    return lastSlotErrors;
}

// ---- The update ----

void ServerInterface::update() {
    std::vector<std::string> errors;
    try {
        checkHandshakeTimeouts();
        // Runs before the broadcast queue on purpose: a text that meets another thread's broadcast
        // is moved to that queue and can still go out in this same update.
        processTextMessageQueue();
        tellUnsaidVersionMismatches();
        processBroadCastMessageQueue();
        // Follows the two queues, so slots their broadcasts marked as gone are removed in this
        // pass. It must be called with no slot mutex held.
        removeMarkedSlots();
        autoResumeAfterLagPause();
        runSlotEvents();
        gatherClientCommands();
        dispatchPendingMessages();
        runTimedLagCheck(errors);
        handOverAdmin();
        checkListenerSlots();
    } catch (const std::exception &error) {
        // An exception ends the pass: the steps after the failing one are skipped until the next
        // update.
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, error.what());
        errors.push_back(error.what());
    }
    // Outside the try block, so the errors are gathered even when a step threw.
    collectSlotErrors(errors);
}

// ---- Publishing and admin status ----

std::map<std::string, std::string> ServerInterface::publishToMasterserver() { return publishing->announcement(); }

// This and the calls below use publishing without a null test; they rely on the constructor having
// made it.
std::map<std::string, std::string> ServerInterface::publishToMasterserverStats() { return publishing->statistics(); }

std::string ServerInterface::WriteStatusReport(bool textOnly) { return publishing->statusReport(textOnly); }

std::string ServerInterface::getConnectionStatusText() { return publishing->connectionStatusText(); }

void ServerInterface::saveGame(Shared::Xml::XmlNode *parentNode) const { publishing->saveGame(parentNode); }

void ServerInterface::setNeedToRepublishToMasterserver(bool value) { publishing->setNeedToRepublish(value); }

void ServerInterface::setGameStats(const Stats *stats) { publishing->setGameStats(stats); }

}}  // namespace Zorvan::Game
