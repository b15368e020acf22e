#include "network/connection_slot.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "facilities/game_util.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/lang.h"
#include "network/admin_slot_check.h"
#include "network/connection_slot_thread.h"
#include "network/file_transfer_server.h"
#include "network/network_command_sender_check.h"
#include "network/network_message_command_list.h"
#include "network/network_message_highlight_cell.h"
#include "network/network_message_intro.h"
#include "network/network_message_launch.h"
#include "network/network_message_loading_status.h"
#include "network/network_message_mark_cell.h"
#include "network/network_message_ping.h"
#include "network/network_message_ready.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/network_message_synch_network_game_data_file_crc_check.h"
#include "network/network_message_synch_network_game_data_file_get.h"
#include "network/network_message_synch_network_game_data_status.h"
#include "network/network_message_text.h"
#include "network/network_message_un_mark_cell.h"
#include "network/network_text_format.h"
#include "network/scenario_folder.h"
#include "network/server_interface.h"
#include "network/session_key.h"
#include "network/switch_setup_request.h"
#include "platform/common/chrono.h"
#include "platform/common/folder_checksum.h"
#include "platform/posix/server_socket.h"
#include "util/checksum.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/version_compare.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::currentTime;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// A blocking send waits at most this long at a time, so that the socket
// layer's retries keep a client that stops reading to their 3 seconds.
const int blockingSendSliceMillis = 250;
const double lagWaitStartSeconds = 15.0;
const int lagWaitSliceMicroseconds = 10000;

// A peer's text with every control character made a space.
std::string printableText(std::string text) {
    for (char &character : text) {
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7f) {
            character = ' ';
        }
    }
    return text;
}

void logLine(const std::string &text) {
    std::printf("%s\n", text.c_str());
    SystemFlags::handleDebug(SystemFlags::debugSystem, "%s\n", text.c_str());
}

void logError(const char *function, int line, const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__, function, line,
                             text.c_str());
}

// Kinds a client may send only once its Intro passed the checks.
bool needsHandshake(NetworkMessageType type) {
    return type != nmtInvalid && type != nmtIntro && type != nmtPing && type != nmtReady && type != nmtLoadingStatus;
}

void limitBlockingSends(Socket *socket) {
    timeval slice{};
    slice.tv_sec = blockingSendSliceMillis / 1000;
    slice.tv_usec = (blockingSendSliceMillis % 1000) * 1000;
    ::setsockopt(socket->getSocketId(), SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
}

}  // namespace

ConnectionSlot::ConnectionSlot(ServerInterface *serverInterface, int playerIndex)
    : serverInterface(serverInterface),
      socketMutex(new Mutex(CODE_AT_LINE)),
      socketChangeMutex(new Mutex(CODE_AT_LINE)),
      pendingCommandsMutex(new Mutex(CODE_AT_LINE)),
      sendMutex(new Mutex(CODE_AT_LINE)),
      updateMutex(new Mutex(CODE_AT_LINE)),
      textMutex(new Mutex(CODE_AT_LINE)),
      playerIndex(playerIndex),
      threadErrorsMutex(new Mutex(CODE_AT_LINE)) {
    setMapCRCMatches(false);
    setTilesetCRCMatches(false);
    setTechCRCMatches(false);
    setTechMismatchReport("");
    setDataCheckReceived(false);
    clearChatInfo();
    slotThread = new ConnectionSlotThread(serverInterface, this, playerIndex);
    slotThread->setThreadName("connection_slot_" + std::to_string(playerIndex));
    slotThread->start();
}

ConnectionSlot::~ConnectionSlot() {
    close();
    // The worker runs only this slot's update: it must be gone before the slot.
    slotThread->signalQuit();
    if (slotThread->shutdownAndWait()) {
        delete slotThread;
    } else {
        logError(__FUNCTION__, __LINE__, "slot worker did not stop in time");
        slotThread->markForSelfDeletion();
    }
    slotThread = nullptr;
    delete threadErrorsMutex;
    delete textMutex;
    delete updateMutex;
    delete sendMutex;
    delete pendingCommandsMutex;
    delete socketChangeMutex;
    delete socketMutex;
}

// ---- NetworkInterface ----

Mutex *ConnectionSlot::getServerAccessMutex() {
    return serverInterface != nullptr ? serverInterface->getServerAccessMutex() : nullptr;
}

Socket *ConnectionSlot::getSocket(bool mutexLock) {
    MutexLocker lock(mutexLock ? socketMutex : nullptr, CODE_AT_LINE);
    return socket;
}

std::string ConnectionSlot::getHumanPlayerName(int index) {
    return serverInterface != nullptr ? serverInterface->getHumanPlayerName(index) : "";
}

std::string ConnectionSlot::getIpAddress(bool mutexLock) {
    MutexLocker lock(mutexLock ? socketMutex : nullptr, CODE_AT_LINE);
    return socket != nullptr ? socket->getIpAddress() : "";
}

bool ConnectionSlot::isConnected() {
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    return socket != nullptr && socket->isConnected();
}

void ConnectionSlot::sendMessage(NetworkMessage *networkMessage) {
    MutexLocker lock(sendMutex, CODE_AT_LINE);
    const NetworkMessageText *text = dynamic_cast<const NetworkMessageText *>(networkMessage);
    if (text != nullptr && !text->getTargetLanguage().empty() && text->getTargetLanguage() != getLanguage()) {
        return;
    }
    NetworkInterface::sendMessage(networkMessage);
}

void ConnectionSlot::close() {
    // The stream is cut first: a pass of the worker that waits for the
    // client's bytes (the rest of a record, a lagging client) then ends within
    // a readiness slice instead of keeping the caller waiting for its lock.
    {
        MutexLocker lock(socketMutex, CODE_AT_LINE);
        if (socket != nullptr) {
            socket->disconnectSocket();
        }
    }
    // Never while a pass of another thread reads the socket.
    MutexLocker updateLock(updateMutex, CODE_AT_LINE);
    gotIntro = false;
    lagCheckExempt = false;
    joiningRunningMatch = false;
    readyToResume = false;
    joinReadySent = false;
    rejoinedSlot = false;
    ready = false;
    connectedTime = 0;
    if (slotThread != nullptr) {
        slotThread->completeAllEvents();
    }
    bool hadSocket = false;
    {
        // Not while another thread's broadcast sends on it.
        MutexLocker sendLock(sendMutex, CODE_AT_LINE);
        MutexLocker changeLock(socketChangeMutex, CODE_AT_LINE);
        MutexLocker lock(socketMutex, CODE_AT_LINE);
        hadSocket = socket != nullptr;
        delete socket;
        socket = nullptr;
    }
    if (hadSocket && serverInterface != nullptr) {
        serverInterface->registerClientAddress(getPlayerIndex(), 0, 0);
        serverInterface->updateListenerBacklog();
    }
}

// ---- Small operations ----

std::string ConnectionSlot::getName() const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return name;
}
std::string ConnectionSlot::getLanguage() const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return language;
}
std::string ConnectionSlot::getPlayerUUID() const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return playerUUID;
}
std::string ConnectionSlot::getPlatform() const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return platform;
}
std::string ConnectionSlot::getVersionString() const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return versionString;
}
void ConnectionSlot::copyPeerTextsTo(PeerTexts &texts) const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    texts.language = language;
    texts.playerUUID = playerUUID;
    texts.platform = platform;
    texts.versionString = versionString;
}

void ConnectionSlot::markJoiningRunningMatch() {
    gotIntro = true;
    lagCheckExempt = true;
    joiningRunningMatch = true;
    ready = false;
    joinReadySent = false;
}

void ConnectionSlot::markReadyForMatch() {
    ready = true;
    lagCheckExempt = false;
    joinReadySent = false;
}

Shared::Platform::PLATFORM_SOCKET ConnectionSlot::getSocketHandle() {
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    return socket != nullptr ? socket->getSocketId() : Shared::Platform::INVALID_PLATFORM_SOCKET;
}

void ConnectionSlot::setSocketBlocking(bool value) {
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    if (socket != nullptr) {
        socket->setBlocking(value);
    }
}

bool ConnectionSlot::hasValidSocketHandle() {
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    return socket != nullptr && socket->isHandleValid();
}

std::vector<NetworkCommand> ConnectionSlot::getPendingNetworkCommands(bool clearList) {
    MutexLocker lock(pendingCommandsMutex, CODE_AT_LINE);
    std::vector<NetworkCommand> copy = pendingNetworkCommands;
    if (clearList) {
        gatheredRecords += static_cast<int>(pendingNetworkCommands.size());
        pendingNetworkCommands.clear();
    }
    return copy;
}

void ConnectionSlot::noteKeyFrameSent() {
    MutexLocker lock(pendingCommandsMutex, CODE_AT_LINE);
    unsentRecords = std::max(0, unsentRecords - gatheredRecords);
    gatheredRecords = 0;
}

std::vector<std::string> ConnectionSlot::copyThreadErrorList() {
    MutexLocker lock(threadErrorsMutex, CODE_AT_LINE);
    return threadErrors;
}

void ConnectionSlot::queueSlotEvent(const SlotEvent *event) {
    if (slotThread != nullptr) {
        slotThread->queueEvent(event);
    }
}

bool ConnectionSlot::isSlotEventDone(int64_t eventId) {
    if (slotThread == nullptr) {
        return true;
    }
    if (eventId > 0 && slotThread->isEventCompleted(eventId)) {
        return true;
    }
    if (slotThread->getQuitStatus()) {
        return true;
    }
    return !slotThread->getRunningStatus();
}

void ConnectionSlot::setSocketReadMode(bool value) {
    if (slotThread != nullptr) {
        slotThread->setSocketReadMode(value);
    }
}

void ConnectionSlot::setPlayerIndex(int value) {
    playerIndex = value;
    if (slotThread != nullptr) {
        slotThread->setSlotIndex(value);
    }
}

void ConnectionSlot::setSocket(Socket *newSocket) {
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    socket = newSocket;
}

// ---- The update ----

void ConnectionSlot::updateSlot(bool hasData, int lockedSlotIndex) {
    const bool acceptNewClient =
        serverInterface == nullptr || !serverInterface->getMatchStarted() || serverInterface->getAllowInGameJoin();
    if (hasData || (acceptNewClient && !isConnected())) {
        update(acceptNewClient, lockedSlotIndex);
    }
}

void ConnectionSlot::update(bool acceptNewClient, int lockedSlotIndex) {
    MutexLocker updateLock(updateMutex, CODE_AT_LINE);
    {
        MutexLocker lock(threadErrorsMutex, CODE_AT_LINE);
        threadErrors.clear();
    }
    try {
        if (slotThread != nullptr) {
            slotThread->purgeCompletedEvents();
        }
        Socket *current = nullptr;
        bool connected = false;
        {
            MutexLocker lock(socketMutex, CODE_AT_LINE);
            current = socket;
            connected = socket != nullptr && socket->isConnected();
        }
        if (current == nullptr) {
            acceptClient(acceptNewClient);
        } else if (connected) {
            readMessages(lockedSlotIndex);
            checkHandshakeTimeout();
        } else {
            close();
        }
    } catch (const talvor_runtime_error &error) {
        // A record the checks refused (or one that left the stream out of
        // step with the messages): the connection cannot go on. One line says
        // who and why; a peer that sends such records by the hundred must not
        // fill the log with stack traces.
        refuseClient(error.what());
    } catch (const std::exception &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        protocolError(error.what());
    }
}

void ConnectionSlot::refuseClient(const std::string &errorText) {
    const std::string reason = printableText(errorText.substr(0, errorText.find("\nStack Trace:")));
    SystemFlags::handleDebug(SystemFlags::debugError, "Refused the client [%s] on slot %d: %s\n",
                             getIpAddress(true).c_str(), getPlayerIndex(), reason.c_str());
    close();
}

void ConnectionSlot::checkHandshakeTimeout() {
    const int64_t since = connectedTime.load();
    if (!gotIntro && since > 0 && static_cast<double>(currentTime() - since) > handshakeTimeoutSeconds &&
        isConnected()) {
        close();
    }
}

void ConnectionSlot::protocolError(const std::string &text) {
    {
        MutexLocker lock(threadErrorsMutex, CODE_AT_LINE);
        threadErrors.push_back(text);
    }
    close();
}

void ConnectionSlot::badAttempt(NetworkMessageType type) {
    const std::string address = getIpAddress(true);
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "In [%s::%s Line: %d]\nInvalid message type before intro handshake [%d]\nDisconnecting "
                             "socket for slot: %d [%s].\n",
                             __FILE__, __FUNCTION__, __LINE__, static_cast<int>(type), getPlayerIndex(),
                             address.c_str());
    if (serverInterface != nullptr) {
        serverInterface->notifyBadClientConnectAttempt(address);
    }
    close();
}

// ---- Accepting a client ----

void ConnectionSlot::acceptClient(bool acceptNewClient) {
    setMapCRCMatches(false);
    setTilesetCRCMatches(false);
    setTechCRCMatches(false);
    setDataCheckReceived(false);
    if (serverInterface == nullptr || !acceptNewClient || !acceptsConnections) {
        return;
    }
    Shared::Platform::ServerSocket *listener = static_cast<Shared::Platform::ServerSocket *>(serverInterface->getSocket());
    if (!listener->isHandleValid() || !listener->hasDataToRead()) {
        return;
    }
    Socket *accepted = listener->accept(false);
    if (accepted == nullptr) {
        close();
        return;
    }
    accepted->setBlocking(false);
    limitBlockingSends(accepted);
    {
        MutexLocker changeLock(socketChangeMutex, CODE_AT_LINE);
        setSocket(accepted);
    }
    connectedTime = currentTime();
    clearChatInfo();
    {
        MutexLocker lock(textMutex, CODE_AT_LINE);
        name.clear();
        language.clear();
        playerUUID.clear();
        platform.clear();
        versionString.clear();
    }
    networkPlayerStatus = 1;
    ready = false;
    dataCheckAcknowledged = false;
    dataCheckMismatchUnreported = false;
    gotIntro = false;
    lagWarningSent = false;
    removalPending = false;
    dataCheckFiles.clear();
    {
        MutexLocker lock(pendingCommandsMutex, CODE_AT_LINE);
        pendingNetworkCommands.clear();
        unsentRecords = 0;
        gatheredRecords = 0;
    }
    currentFrameCount = 0;
    currentLagCount = 0;
    lastCommandListTime = 0;
    serverInterface->updateListenerBacklog();
    if (!isConnected()) {
        return;
    }
    int key = drawSessionKey();
    while (serverInterface->isSessionKeyInUse(key, getPlayerIndex())) {
        key = drawSessionKey();
    }
    sessionKey = key;
    const std::string secret = drawRejoinSecret();
    {
        MutexLocker lock(textMutex, CODE_AT_LINE);
        rejoinSecret = secret;
    }
    NetworkMessageIntro greeting(key, getNetworkVersionString(), Socket::getHostName(), getPlayerIndex(), 1, 0,
                                 static_cast<uint32_t>(Shared::Platform::ServerSocket::ftpServerPort), "",
                                 serverInterface->getMatchStarted() ? 1 : 0,
                                 Config::getInstance().getString("PlayerId", ""), getPlatformNameString());
    greeting.setRejoinSecret(secret);
    sendMessage(&greeting);
    if (serverInterface->getMatchStarted()) {
        setSocketReadMode(true);
    }
}

// ---- The message loop ----

void ConnectionSlot::readMessages(int lockedSlotIndex) {
    bool waitForLag = false;
    bool waitedForLag = false;
    bool textContinue = true;
    bool cellContinue = true;
    // The texts read stay until the server's update has taken them: in the
    // match this worker reads on its own, and a pass may come before the
    // update took the texts of the last one.
    for (;;) {
        if (!waitForLag) {
            Socket *current = getSocket(true);
            if (current == nullptr || !current->hasDataToRead() || !(textContinue || cellContinue)) {
                break;
            }
        }
        if (getSocket(true) == nullptr) {
            break;
        }
        // The lag wait waits for the client's bytes a slice at a time rather
        // than spinning a core.
        const NetworkMessageType type = getNextMessageType(waitForLag ? lagWaitSliceMicroseconds : 0);
        waitForLag = false;
        textContinue = false;
        cellContinue = false;
        if (!handleMessage(type, lockedSlotIndex, textContinue, cellContinue)) {
            break;
        }
        waitForLaggingClient(waitForLag, waitedForLag);
        if (!isConnected()) {
            break;
        }
    }
    if (waitedForLag) {
        std::printf("*TESTING*: FINISHED Waiting for lagging client playerIndex = %d [%s]\n", getPlayerIndex(),
                    getName().c_str());
    }
}

void ConnectionSlot::waitForLaggingClient(bool &waitForLag, bool &waitedForLag) {
    if (serverInterface == nullptr || !Config::getInstance().getBool("AutoClientLagCorrection", "true")) {
        return;
    }
    const int64_t now = currentTime();
    const int64_t matchStart = serverInterface->getMatchStartTime();
    if (matchStart <= 0 || static_cast<double>(now - matchStart) < lagWaitStartSeconds ||
        static_cast<double>(now - connectedTime.load()) < lagWaitStartSeconds || !gotIntro || lagCheckExempt ||
        !isConnected()) {
        return;
    }
    const int period = GameSettings().getNetworkFramePeriod();
    const double lagCount =
        period > 0 ? static_cast<double>(serverInterface->getCurrentFrameCount() - currentFrameCount.load()) / period
                   : 0.0;
    const double lagTime = static_cast<double>(now - lastCommandListTime.load());
    if (lagCount > 10.0 || lagTime > 8.0) {
        waitForLag = true;
        if (!waitedForLag) {
            waitedForLag = true;
            std::printf("*TESTING*: START Waiting for lagging client playerIndex = %d [%s] clientLagCount = %f [%f]\n",
                        getPlayerIndex(), getName().c_str(), lagCount, lagTime);
        }
    }
}

bool ConnectionSlot::handleMessage(NetworkMessageType type, int lockedSlotIndex, bool &textContinue,
                                   bool &cellContinue) {
    if (type == nmtInvalid) {
        return true;
    }
    if (!gotIntro && (needsHandshake(type) || type >= maxNetworkMessageType || type < 0)) {
        badAttempt(type);
        return false;
    }
    const int self = getPlayerIndex();
    switch (type) {
    case nmtIntro:
        handleIntro(lockedSlotIndex);
        return false;
    case nmtPing: {
        NetworkMessagePing ping;
        if (!receiveMessage(&ping)) {
            badAttempt(type);
            return false;
        }
        setLastPing(ping);
        return true;
    }
    case nmtReady:
        handleReady();
        return true;
    case nmtLaunch:
    case nmtBroadCastSetup:
        return handleLaunchRequest(type);
    case nmtCommandList:
        handleCommandList();
        return true;
    case nmtText: {
        NetworkMessageText text;
        if (!receiveMessage(&text)) {
            badAttempt(type);
            return false;
        }
        if (identity().mayChatAs(text.getPlayerIndex())) {
            addChatInfo(
                NetworkChatEntry(text.getText(), text.getTeamIndex(), text.getPlayerIndex(), text.getTargetLanguage()));
        } else {
            logLine("Dropped a chat text of player " + std::to_string(text.getPlayerIndex()) + " sent on slot " +
                    std::to_string(self));
        }
        textContinue = true;
        return true;
    }
    case nmtMarkCell: {
        NetworkMessageMarkCell mark;
        if (!receiveMessage(&mark)) {
            badAttempt(type);
            return false;
        }
        if (identity().mayMarkAs(mark.getPlayerIndex(), mark.getFactionIndex())) {
            addMarkedCell(
                makeNetworkMarkedCell(mark.getTarget(), mark.getFactionIndex(), mark.getText(), mark.getPlayerIndex()));
        }
        cellContinue = true;
        return true;
    }
    case nmtUnMarkCell: {
        NetworkMessageUnMarkCell unmark;
        if (!receiveMessage(&unmark)) {
            badAttempt(type);
            return false;
        }
        if (identity().mayChangeCellsOf(unmark.getFactionIndex())) {
            NetworkUnMarkedCell cell;
            cell.targetPos = unmark.getTarget();
            cell.factionIndex = unmark.getFactionIndex();
            addUnMarkedCell(cell);
        }
        cellContinue = true;
        return true;
    }
    case nmtHighlightCell: {
        NetworkMessageHighlightCell highlight;
        if (!receiveMessage(&highlight)) {
            badAttempt(type);
            return false;
        }
        if (identity().mayChangeCellsOf(highlight.getFactionIndex())) {
            addHighlightedCell(makeNetworkMarkedCell(highlight.getTarget(), highlight.getFactionIndex(), "none", -1));
        }
        cellContinue = true;
        return true;
    }
    case nmtSynchNetworkGameDataStatus:
        handleGameDataStatus();
        return true;
    case nmtSynchNetworkGameDataFileCRCCheck:
        handleFileCheck();
        return true;
    case nmtSynchNetworkGameDataFileGet:
        handleFileRequest();
        return true;
    case nmtSwitchSetupRequest:
        handleSwitchRequest();
        return true;
    case nmtLoadingStatus: {
        NetworkMessageLoadingStatus status;
        if (!receiveMessage(&status)) {
            badAttempt(type);
            return false;
        }
        return true;
    }
    default:
        // Kinds only the host sends (7, 8, 14) have bodies this end does not
        // read: the stream is out of step from here on.
        protocolError("Unexpected message in connection slot: " + std::to_string(static_cast<int>(type)));
        return false;
    }
}

SenderIdentity ConnectionSlot::identity() const {
    SenderIdentity who;
    who.playerIndex = getPlayerIndex();
    who.factionIndex = ownFactionIndex();
    return who;
}

int ConnectionSlot::ownFactionIndex() const {
    if (serverInterface == nullptr) {
        return -1;
    }
    MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
    return serverInterface->getGameSettings()->getFactionIndexForStartLocation(getPlayerIndex());
}

bool ConnectionSlot::isAdminSession() const {
    if (serverInterface == nullptr) {
        return false;
    }
    MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
    const int admin = serverInterface->getGameSettings()->getMasterserver_admin();
    return admin > 0 && sessionKey.load() == admin;
}

// ---- The handshake ----

void ConnectionSlot::handleIntro(int lockedSlotIndex) {
    NetworkMessageIntro intro;
    if (!receiveMessage(&intro)) {
        badAttempt(nmtIntro);
        return;
    }
    const std::string clientName = intro.getName();
    if (intro.getSessionId() != sessionKey.load()) {
        logLine("Client gave invalid sessionid for player [" + clientName + "] actual [" +
                maskSessionKey(intro.getSessionId()) + "] expected [" + maskSessionKey(sessionKey.load()) + "]");
        close();
        return;
    }
    if (intro.getPlayerUUID().empty()) {
        logLine("Client gave an invalid UUID for player [" + clientName + "]");
        close();
        return;
    }
    if (!intro.hasTerminatedVersion()) {
        logLine("Client sent a version text without its end for player [" + printableText(clientName) + "]");
        close();
        return;
    }
    if (!checkClientVersion(intro.getVersionString(), clientName, lockedSlotIndex)) {
        close();
        return;
    }
    {
        MutexLocker lock(textMutex, CODE_AT_LINE);
        name = clientName;
        versionString = intro.getVersionString();
        language = intro.getLanguage();
        playerUUID = intro.getPlayerUUID();
        platform = intro.getPlatform();
    }
    // The address the client reports for itself only answers its passive-mode
    // file requests; it is never taken as the client's identity.
    clientReportedAddress = intro.getExternalIp();
    registerClientAddress();
    GameSettings *settings = serverInterface->getGameSettings();
    {
        // The lobby and the other slots change the same settings.
        MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
        const int faction = settings->getFactionIndexForStartLocation(getPlayerIndex());
        if (faction >= 0 && faction < GameConstants::maxPlayers) {
            settings->setNetworkPlayerUUID(faction, intro.getPlayerUUID());
            settings->setNetworkPlayerPlatform(faction, intro.getPlatform());
            if (serverInterface->getMatchStarted() && serverInterface->getAllowInGameJoin()) {
                settings->setNetworkPlayerStatuses(faction, 0);
            }
        }
        if (Config::getInstance().getBool("AllowGameDataSynchCheck", "false")) {
            NetworkMessageSynchNetworkGameData check(settings);
            sendMessage(&check);
        }
    }
    handleRejoin(intro.getPlayerUUID(), intro.getRejoinSecret());
    gotIntro = true;
}

bool ConnectionSlot::checkClientVersion(const std::string &clientVersion, const std::string &clientName,
                                        int lockedSlotIndex) {
    const std::string hostVersion = getNetworkVersionString();
    if (Shared::Util::checkVersionComptability(hostVersion, clientVersion)) {
        return true;
    }
    const std::string gameVersion = getGameVersion();
    if (clientVersion.compare(0, gameVersion.size(), gameVersion) == 0) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "Warning, Server and client are using the same version but different "
                                 "platforms.\n\nServer: %s\nClient: %s player [%s]\n",
                                 hostVersion.c_str(), clientVersion.c_str(), clientName.c_str());
        return true;
    }
    // The stranger's texts are its own words: shown as such, cut to their
    // fields' lengths, without control characters.
    const std::string peerVersion =
        printableText(clientVersion.substr(0, NetworkMessageIntro::maxVersionStringSize - 1));
    const std::string peerName = printableText(clientName.substr(0, NetworkMessageIntro::maxNameSize - 1));
    const std::string address = getIpAddress(true);
    std::printf("%s\n", ("Server and client binary mismatch!\nYou have to use the exactly same binaries!\n\nServer: " +
                         hostVersion + "\nClient: " + peerVersion + " player [" + peerName + "]")
                            .c_str());
    if (serverInterface->takeVersionMismatchNotice(address)) {
        serverInterface->sendTextMessage("Server and client binary mismatch!!", -1, true, "", lockedSlotIndex);
        serverInterface->sendTextMessage(" Server:" + hostVersion, -1, true, "", lockedSlotIndex);
        const std::string peer = " Refused client [" + address + "] says: ";
        serverInterface->sendRefusedPeerText(peer + "version \"" + peerVersion + "\"", lockedSlotIndex);
        serverInterface->sendRefusedPeerText(peer + "player \"" + peerName + "\"", lockedSlotIndex);
    }
    return !Config::getInstance().getBool("PlatformConsistencyChecks", "true");
}

void ConnectionSlot::registerClientAddress() {
    Socket *current = getSocket(true);
    if (current == nullptr) {
        return;
    }
    serverInterface->registerClientAddress(getPlayerIndex(), current->getIpAddressAsNumber(current->getIpAddress()),
                                           clientReportedAddress.load());
    std::string secret;
    {
        MutexLocker lock(textMutex, CODE_AT_LINE);
        secret = rejoinSecret;
    }
    serverInterface->setSlotSessionSecret(getPlayerIndex(), secret);
}

void ConnectionSlot::handleRejoin(const std::string &uuid, const std::string &returnedSecret) {
    // The unique id is seen by every client: a player is moved back only when
    // it also returns the secret its old slot gave it. Anyone else who names
    // that id joins as a new player.
    ConnectionSlot *previous = serverInterface->findSlotForRejoin(uuid, returnedSecret);
    const bool runningMatchJoin = serverInterface->getMatchStarted() && serverInterface->getAllowInGameJoin();
    if (previous != nullptr && previous != this) {
        const int from = getPlayerIndex();
        const int to = previous->getPlayerIndex();
        // The marks go on this object, which holds the connection and after
        // the switch stands at the player's old index.
        if (serverInterface->switchSlot(from, to)) {
            // A secret serves one return: the player now holds this
            // connection's.
            previous->forgetRejoinSecret();
            if (runningMatchJoin) {
                markJoiningRunningMatch();
                rejoinedSlot = true;
            }
        }
        return;
    }
    if (serverInterface->findSlotForUUID(uuid, true) != nullptr) {
        logLine("Player [" + getName() + "] names the unique id of a player who left but not its rejoin secret: "
                "joins as a new player");
    }
    if (runningMatchJoin) {
        markJoiningRunningMatch();
        rejoinedSlot = true;
    }
}

bool ConnectionSlot::holdsRejoinSecret(const std::string &secret) const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return rejoinSecretsMatch(rejoinSecret, secret);
}

void ConnectionSlot::forgetRejoinSecret() {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    rejoinSecret.clear();
}

// ---- Message reactions ----

void ConnectionSlot::handleReady() {
    NetworkMessageReady readyMessage;
    if (!receiveMessage(&readyMessage)) {
        badAttempt(nmtReady);
        return;
    }
    if (joiningRunningMatch) {
        NetworkMessageReady answer(0);
        sendMessage(&answer);
        setSocketReadMode(true);
        currentFrameCount = serverInterface->getCurrentFrameCount();
        currentLagCount = 0;
        lastCommandListTime = currentTime();
        ready = true;
        lagCheckExempt = false;
        joiningRunningMatch = false;
        joinReadySent = false;
    } else {
        readyToResume = true;
    }
}

bool ConnectionSlot::handleLaunchRequest(NetworkMessageType type) {
    GameSettings *serverSettings = serverInterface->getGameSettings();
    if (serverSettings == nullptr || (!joiningRunningMatch && !isAdminSession())) {
        logLine("Client has invalid admin sessionid for player [" + getName() + "]");
        close();
        return false;
    }
    NetworkMessageLaunch launch;
    if (!receiveMessage(&launch, type)) {
        badAttempt(type);
        return false;
    }
    if (launch.getMessageType() != nmtLaunch && launch.getMessageType() != nmtBroadCastSetup) {
        throw talvor_runtime_error("Invalid networkMessageLaunch.getMessageType() = " +
                                   std::to_string(launch.getMessageType()));
    }
    if (!joiningRunningMatch && !takesAdminSlots(launch)) return true;
    const int minimumPlayers = Config::getInstance().getInt("MinHeadlessPlayersRequired", "2");
    if (!joiningRunningMatch && type == nmtLaunch && !ready &&
        serverInterface->getConnectedSlotCount(true) < minimumPlayers) {
        Lang &lang = Lang::getInstance();
        for (const std::string &playerLanguage : serverSettings->getUniqueNetworkPlayerLanguages()) {
            const std::string text =
                lang.hasString("HeadlessAdminRequiresMorePlayers", playerLanguage)
                    ? lang.getString("HeadlessAdminRequiresMorePlayers", playerLanguage)
                    : std::string("You must have have at least %d player(s) connected to start this game!");
            serverInterface->sendTextMessage(substitutePlaceholder(text, "%d", std::to_string(minimumPlayers), 4095),
                                             -1, lang.isLanguage(playerLanguage), playerLanguage, getPlayerIndex());
        }
        return true;
    }
    if (!joiningRunningMatch) {
        GameSettings received;
        launch.fillGameSettings(&received);
        serverInterface->broadcastGameSetup(&received, true);
        if (type == nmtLaunch) {
            serverInterface->setClientRequestedLaunch(true);
        }
    } else if (type == nmtLaunch) {
        const int faction = ownFactionIndex();
        if (faction >= 0 && faction < GameConstants::maxPlayers) {
            serverSettings->setFactionControl(faction, ctNetwork);
            serverSettings->setNetworkPlayerName(faction, getName());
            serverSettings->setNetworkPlayerUUID(faction, getPlayerUUID());
            serverSettings->setNetworkPlayerPlatform(faction, getPlatform());
            if (serverSettings->getNetworkPlayerStatuses(faction) == 4) {
                serverSettings->setNetworkPlayerStatuses(faction, 0);
            }
        }
        serverInterface->broadcastGameSetup(serverSettings, true);
        joinLaunchReceived = true;
    }
    return true;
}

// The administrator's set-up is refused whole when it would close or take
// over a slot a connected player holds: the administrator is told why and
// sent the host's settings again, so that its lobby shows them once more.
bool ConnectionSlot::takesAdminSlots(const NetworkMessageLaunch &launch) {
    GameSettings received;
    launch.fillGameSettings(&received);
    bool connected[GameConstants::maxPlayers];
    for (int slot = 0; slot < GameConstants::maxPlayers; ++slot) {
        connected[slot] = serverInterface->isClientConnected(slot);
    }
    const std::string reason = AdminSlotCheck(connected).reasonToRefuse(received);
    if (reason.empty()) return true;
    logLine("The administrator's settings from player [" + getName() + "] were refused: " + reason);
    // Language files come with downloaded content: the text is filled only
    // through the checked format.
    const std::string told = CheckedTextFormat::formatLanguageText(
        Lang::getInstance(), "HeadlessAdminSlotChangeRefused", getLanguage(), "The server refused the change: %s",
        {reason});
    NetworkMessageText refusal(told, -1, -1, "");
    sendMessage(&refusal);
    GameSettings current;
    {
        MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
        current = *serverInterface->getGameSettings();
    }
    NetworkMessageLaunch again(current, nmtBroadCastSetup);
    sendMessage(&again);
    return false;
}

void ConnectionSlot::handleCommandList() {
    // Orders belong to a running match: the lobby never takes them, and
    // nothing would drain what a lobby client sends.
    if (serverInterface == nullptr || !serverInterface->getMatchStarted()) {
        protocolError("A command list before the match started on slot " + std::to_string(getPlayerIndex()));
        return;
    }
    NetworkMessageCommandList list;
    if (!receiveMessage(&list)) {
        badAttempt(nmtCommandList);
        return;
    }
    currentFrameCount = list.getFrameCount();
    lastCommandListTime = currentTime();
    // The settings the checks read are the lobby's too.
    MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
    const GameSettings &settings = *serverInterface->getGameSettings();
    const NetworkCommandSenderCheck check(settings, ownFactionIndex(), isAdminSession());
    const int taken = takeKeyFrameRoom(list.getCommandCount());
    DroppedCommandLog dropped(*this);
    std::vector<NetworkCommand> accepted;
    for (int index = 0; index < taken; ++index) {
        const NetworkCommand &command = *list.getCommand(index);
        const std::string reason = check.reasonToDrop(command);
        if (reason.empty()) {
            accepted.push_back(command);
        } else {
            dropped.add(command, reason);
        }
    }
    serverLock.releaseLock();
    dropped.addOverflow(list.getCommandCount() - taken);
    MutexLocker lock(pendingCommandsMutex, CODE_AT_LINE);
    // Records the checks dropped never reach a key frame.
    unsentRecords -= taken - static_cast<int>(accepted.size());
    pendingNetworkCommands.insert(pendingNetworkCommands.end(), accepted.begin(), accepted.end());
}

int ConnectionSlot::takeKeyFrameRoom(int wanted) {
    MutexLocker lock(pendingCommandsMutex, CODE_AT_LINE);
    const int taken = std::max(0, std::min(wanted, maxRecordsPerKeyFrame - unsentRecords));
    unsentRecords += taken;
    return taken;
}

std::vector<NetworkCommand> ConnectionSlot::keepOrdersTheUnitsAllow(
    const std::vector<NetworkCommand> &commands, const NetworkCommandSenderCheck::UnitLookup &lookup) {
    std::vector<NetworkCommand> kept;
    kept.reserve(commands.size());
    DroppedCommandLog dropped(*this);
    MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
    const NetworkCommandSenderCheck check(*serverInterface->getGameSettings(), ownFactionIndex(), isAdminSession());
    for (const NetworkCommand &command : commands) {
        if (!NetworkCommandSenderCheck::isUnitOrder(command.getNetworkCommandType())) {
            kept.push_back(command);
            continue;
        }
        const NetworkCommandSenderCheck::UnitFacts unit =
            lookup ? lookup(command.getUnitId()) : NetworkCommandSenderCheck::UnitFacts();
        const std::string reason = check.reasonToDropForUnit(command, unit);
        if (reason.empty()) {
            kept.push_back(command);
        } else {
            dropped.add(command, reason);
        }
    }
    return kept;
}

// ---- The log of dropped records ----

ConnectionSlot::DroppedCommandLog::~DroppedCommandLog() {
    if (unlogged > 0) {
        logLine("Dropped " + std::to_string(unlogged) + " more network commands on slot " +
                std::to_string(slot.getPlayerIndex()) + " that failed the sender checks");
    }
}

void ConnectionSlot::DroppedCommandLog::add(const NetworkCommand &command, const std::string &reason) {
    ++slot.droppedCommandCount;
    if (logged == maxLinesPerBatch) {
        ++unlogged;
        return;
    }
    ++logged;
    logLine("Dropped a network command of kind " + std::to_string(command.getNetworkCommandType()) + " on slot " +
            std::to_string(slot.getPlayerIndex()) + ": " + reason);
}

void ConnectionSlot::DroppedCommandLog::addOverflow(int count) {
    if (count <= 0) {
        return;
    }
    slot.droppedCommandCount += count;
    logLine("Dropped " + std::to_string(count) + " network commands of a list on slot " +
            std::to_string(slot.getPlayerIndex()) + ": more than " + std::to_string(maxRecordsPerKeyFrame) +
            " in one key frame");
}

void ConnectionSlot::handleGameDataStatus() {
    NetworkMessageSynchNetworkGameDataStatus status;
    if (!receiveMessage(&status)) {
        badAttempt(nmtSynchNetworkGameDataStatus);
        return;
    }
    setTechMismatchReport("");
    setDataCheckReceived(false);
    // The host's own file checks: a failure here is the host's, not the
    // client's, so it is reported and the connection stays.
    try {
        using namespace Shared::PlatformCommon;
        const GameSettings &settings = *serverInterface->getGameSettings();
        const std::string scenarioFolder = scenarioFolderOfSetting(settings.getScenarioDir(), settings.getScenario());
        Config &config = Config::getInstance();
        const std::vector<std::string> tilesetRoots = config.getPathListForType(ptTilesets, scenarioFolder);
        const std::vector<std::string> techRoots = config.getPathListForType(ptTechs, scenarioFolder);
        const uint32_t tilesetCRC =
            getFolderTreeContentsCheckSumRecursively(tilesetRoots, "/" + settings.getTileset() + "/*", ".xml", nullptr);
        const uint32_t techCRC =
            getFolderTreeContentsCheckSumRecursively(techRoots, "/" + settings.getTech() + "/*", ".xml", nullptr);
        const std::string mapPath = Config::getMapPath(settings.getMap(), scenarioFolder, false);
        Shared::Util::Checksum mapChecksum;
        if (!mapPath.empty()) {
            mapChecksum.addFile(mapPath);
        }
        const uint32_t mapCRC = mapChecksum.getSum();
        setMapCRCMatches(mapCRC == status.getMapCRC());
        setTilesetCRCMatches(tilesetCRC == status.getTilesetCRC());
        setTechCRCMatches(techCRC == status.getTechCRC());
        if (!allCRCsMatch()) {
            const bool offerFiles = config.getBool("AllowDownloadDataSynch", "false");
            dataCheckFiles.clear();
            if (offerFiles && !getTilesetCRCMatches()) {
                const FileChecksumList files = getFolderTreeContentsCheckSumListRecursively(
                    tilesetRoots, "/" + settings.getTileset() + "/*", tilesetCRC != 0 ? ".xml" : "");
                dataCheckFiles.insert(dataCheckFiles.end(), files.begin(), files.end());
            }
            if (!getTechCRCMatches()) {
                const FileChecksumList files = getFolderTreeContentsCheckSumListRecursively(
                    techRoots, "/" + settings.getTech() + "/*", (!offerFiles || techCRC != 0) ? ".xml" : "");
                dataCheckFiles.insert(dataCheckFiles.end(), files.begin(), files.end());
                setTechMismatchReport(status.getTechFileMismatchReport(settings.getTech(), files));
            }
            if (offerFiles && !getMapCRCMatches() && !mapPath.empty()) {
                dataCheckFiles.emplace_back(mapPath, mapCRC);
            }
            if (offerFiles && !dataCheckFiles.empty()) {
                sendFileCheck(1);
            }
        } else {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "client data synch ok\n");
        }
    } catch (const std::exception &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        MutexLocker lock(threadErrorsMutex, CODE_AT_LINE);
        threadErrors.push_back(error.what());
        return;
    }
    dataCheckMismatchUnreported = !allCRCsMatch();
    setDataCheckReceived(true);
    dataCheckAcknowledged = true;
}

void ConnectionSlot::sendFileCheck(int fileIndex) {
    // Only an entry the list holds is answered: an index from the client
    // outside it (or an empty list) gets nothing.
    if (fileIndex < 1 || static_cast<std::size_t>(fileIndex) > dataCheckFiles.size()) {
        logLine("Dropped a file check for entry " + std::to_string(fileIndex) + " of " +
                std::to_string(dataCheckFiles.size()) + " on slot " + std::to_string(getPlayerIndex()));
        return;
    }
    const auto &entry = dataCheckFiles[static_cast<std::size_t>(fileIndex - 1)];
    NetworkMessageSynchNetworkGameDataFileCRCCheck answer(static_cast<uint32_t>(dataCheckFiles.size()),
                                                          static_cast<uint32_t>(fileIndex), entry.second,
                                                          entry.first);
    sendMessage(&answer);
}

void ConnectionSlot::handleFileCheck() {
    NetworkMessageSynchNetworkGameDataFileCRCCheck request;
    if (!receiveMessage(&request)) {
        badAttempt(nmtSynchNetworkGameDataFileCRCCheck);
        return;
    }
    sendFileCheck(static_cast<int>(std::min<uint32_t>(request.getFileIndex(), 0x7fffffffu)));
}

void ConnectionSlot::handleFileRequest() {
    NetworkMessageSynchNetworkGameDataFileGet request;
    if (!receiveMessage(&request)) {
        badAttempt(nmtSynchNetworkGameDataFileGet);
        return;
    }
    FileTransferServer *files = serverInterface->getFileTransferServer();
    if (files == nullptr) {
        return;
    }
    std::vector<std::string> servable;
    for (const auto &entry : dataCheckFiles) {
        servable.push_back(entry.first);
    }
    const GameSettings &settings = *serverInterface->getGameSettings();
    const std::string scenarioFolder = scenarioFolderOfSetting(settings.getScenarioDir(), settings.getScenario());
    std::vector<std::string> folders;
    Config &config = Config::getInstance();
    for (PathType type : {ptTilesets, ptTechs, ptMaps}) {
        for (const std::string &root : config.getPathListForType(type, scenarioFolder)) {
            folders.push_back(root);
        }
    }
    files->addRequest(getIpAddress(true), request.getFileName(), servable, folders);
}

void ConnectionSlot::handleSwitchRequest() {
    SwitchSetupRequest received;
    if (!receiveMessage(&received)) {
        badAttempt(nmtSwitchSetupRequest);
        return;
    }
    MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
    const int self = getPlayerIndex();
    if (received.getCurrentSlotIndex() != self) {
        logLine("Dropped a switch request for slot " + std::to_string(received.getCurrentSlotIndex()) +
                " sent on slot " + std::to_string(self));
        return;
    }
    {
        MutexLocker lock(serverInterface->getSwitchSetupRequestsMutex(), CODE_AT_LINE);
        SwitchSetupRequest *stored = serverInterface->getSwitchSetupRequest(self);
        if (stored == nullptr) {
            stored = new SwitchSetupRequest();
            serverInterface->setSwitchSetupRequest(self, stored);
        }
        *stored = received;
    }
    networkPlayerStatus = received.getNetworkPlayerStatus();
    MutexLocker lock(textMutex, CODE_AT_LINE);
    name = received.getNetworkPlayerName();
    language = received.getNetworkPlayerLanguage();
}

}}  // namespace Zorvan::Game
