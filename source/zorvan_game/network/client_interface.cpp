/*
 * Runs the client's side of a connection to a game host, from connecting and answering the
 * greeting to checking content, taking settings or a launch, and leaving. Each updateLobby pass
 * handles at most one message that a HostMessageReader has finished reading, then starts the next
 * read, so the handlers change state on the caller's thread. An error met while reading travels
 * inside the HostMessage and is rethrown there. The socket is replaced or dropped under
 * socketMutex, after the reader and the command list thread have been stopped. The names accepted
 * by the last content check decide which local files the host may have replaced.
 */
#include "network/client_interface.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "facilities/game_constants.h"
#include "facilities/game_util.h"
#include "global/config.h"
#include "global/lang.h"
#include "network/file_transfer_paths.h"
#include "network/file_transfer_socket_thread.h"
#include "network/host_message_reader.h"
#include "network/mod_catalogue.h"
#include "network/network_message_command_list.h"
#include "network/network_message_factory.h"
#include "network/network_message_highlight_cell.h"
#include "network/network_message_intro.h"
#include "network/network_message_launch.h"
#include "network/network_message_loading_status.h"
#include "network/network_message_mark_cell.h"
#include "network/network_message_ping.h"
#include "network/network_message_quit.h"
#include "network/network_message_ready.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/network_message_synch_network_game_data_file_crc_check.h"
#include "network/network_message_synch_network_game_data_file_get.h"
#include "network/network_message_synch_network_game_data_status.h"
#include "network/network_message_text.h"
#include "network/network_message_un_mark_cell.h"
#include "network/player_index_message.h"
#include "network/rejoin_secret_store.h"
#include "network/network_text_format.h"
#include "network/scenario_folder.h"
#include "network/switch_setup_request.h"
#include "platform/common/chrono.h"
#include "platform/common/folder_checksum.h"
#include "platform/posix/client_socket.h"
#include "platform/sdl/mutex.h"
#include "util/checksum.h"
#include "util/path_component.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/version_compare.h"
#include "network/player_name.h"

using Shared::Platform::ClientSocket;
using Shared::Platform::IpAddress;
using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::FileChecksumList;
using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::sleepMillis;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const char *const leftGameKey = "PlayerLeftGame";
const char *const leftGameEnglish = "has chosen to leave the game!";
const char *const contentFileFilter = ".xml";
const char *const badPlayerIndexText = "playerIndex < 0 || playerIndex >= GameConstants::maxPlayers";

std::string contentSearchText(const std::string &name) { return "/" + name + "/*"; }

std::string withSlash(const std::string &folder) {
    // "data" becomes "data/", while "data/" and "data\" stay as they are. An empty folder stays
    // empty: a slash added to it would name the root of the file system.
    return folder.empty() || folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";
}

// The content roots a host's file of the item may be written below. The game
// always uses its own copy of an item its data folder ships, so the user's
// folder is left out for one: a file written there would never be used.
std::vector<std::string> writableRoots(PathType type, ModCatalogue::Kind kind, const std::string &item,
                                       const std::string &scenarioFolder) {
    const Config &config = Config::getInstance();
    std::vector<std::string> roots = config.getPathListForType(type, scenarioFolder);
    // The list without a scenario has the two base folders at its front, while roots may also hold
    // the scenario's own places. The user's folder is therefore looked up here and removed from
    // roots by value, wherever it stands. With fewer than two base folders nothing is removed.
    const std::vector<std::string> own = config.getPathListForType(type, "");
    if (own.size() >= 2 && ModCatalogue::isShipped(kind, item, ModContentFolders{own[0], own[1]})) {
        roots.erase(std::remove(roots.begin(), roots.end(), own[1]), roots.end());
    }
    return roots;
}

// The cast folds both bounds into one comparison: -1 turns into the largest unsigned value and
// fails the test just as maxPlayers itself does.
bool isPlayerIndex(int index) { return static_cast<unsigned>(index) < static_cast<unsigned>(GameConstants::maxPlayers); }

// A name of the host's content becomes a search path "/" + name + "/*" or a
// map file name below the local folders, so it must be one folder entry.
void checkContentName(const char *kind, const std::string &name) {
    if (!Shared::Util::isSafePathComponent(name)) {
        throw talvor_runtime_error(std::string("The host named a ") + kind + " that is not a plain name: [" + name +
                                   "]");
    }
}

void logError(const char *function, int line, const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__, function, line,
                             text.c_str());
}

}  // namespace

ClientInterface::ClientInterface()
    : commandCacheMutex(new Mutex(CODE_AT_LINE)),
      socketMutex(new Mutex(CODE_AT_LINE)),
      flagsMutex(new Mutex(CODE_AT_LINE)),
      quitMutex(new Mutex(CODE_AT_LINE)) {
    MutexLocker lock(quitMutex, CODE_AT_LINE);
    receiverStopRequested = false;
}

ClientInterface::~ClientInterface() {
    // The notice needs the open socket, so it goes out before close. Nothing is echoed into the
    // local chat, as this object is about to end.
    if (isConnected()) {
        sendLeaveNotice(false);
    }
    // Locks the cache only around the receiver's shutdown, which lets it go
    // while it waits: the receiver's last pass may still need it.
    close(true);
    transfers.clear();
    // The mutexes are plain pointers owned by this object. They go last because close(true) above
    // still locks the command cache, socket and flags mutexes.
    delete commandCacheMutex;
    delete socketMutex;
    delete flagsMutex;
    delete quitMutex;
}

// ---- Connection ----

void ClientInterface::connect(const IpAddress &address, int port) {
    serverAddress = address;
    serverPort = port;
    // A new session: how the last one ended says nothing of this one.
    hostQuitReceived = false;
    leftByOwnChoice = false;
    closedAfterGreeting = false;
    hostSilent = false;
    clearCutRecord();
    {
        std::lock_guard<std::mutex> lock(droppedReasonMutex);
        droppedReason.clear();
    }
    // The old session's reader and command list thread both use the old socket, so they end before
    // it is reset. commandCacheMutex is taken before socketMutex, the same order as in close; the
    // opposite order in one of them could deadlock the two.
    stopHostReader(true);
    {
        MutexLocker lock(commandCacheMutex, CODE_AT_LINE);
        shutdownNetworkCommandListThread(lock);
        MutexLocker socketLock(socketMutex, CODE_AT_LINE);
        clientSocket.reset();
    }
    MutexLocker socketLock(socketMutex, CODE_AT_LINE);
    clientSocket.reset(new ClientSocket());
    // Set before connect, so that connecting does not hold the caller until the host answers.
    clientSocket->setBlocking(false);
    clientSocket->connect(address, port);
    // Starts the clock that checkHandshakeTimeout measures the wait for the greeting against.
    connectedTime = currentTime();
}

void ClientInterface::close(bool lockMutex) {
    stopHostReader(true);
    // The locker starts without a mutex and takes commandCacheMutex only when the caller asks for
    // it. It is handed to the shutdown below in either case.
    MutexLocker lock(nullptr);
    if (lockMutex) {
        lock.setMutex(commandCacheMutex, CODE_AT_LINE);
    }
    // The receiver goes first: it reads the socket.
    shutdownNetworkCommandListThread(lock);
    {
        // Never while another thread sends on it.
        MutexLocker socketLock(socketMutex, CODE_AT_LINE);
        clientSocket.reset();
    }
    lock.releaseLock();
    connectedTime = 0;
    // Has to be read before gotIntro is reset just below. The flag outlives the close, so a caller
    // can still tell a session that was greeted from one that never was; the next connect clears
    // it.
    if (gotIntro) {
        closedAfterGreeting = true;
    }
    gotIntro = false;
    // The joining flags belong to the session that has ended. They are reset together under
    // flagsMutex because their getters lock it too.
    MutexLocker flagsLock(flagsMutex, CODE_AT_LINE);
    joiningGameInProgress = false;
    joinLaunchRequested = false;
    serverReadyForJoin = false;
}

void ClientInterface::discoverServers(Shared::Platform::DiscoveredServersInterface *callback) {
    ClientSocket::startBroadCastClientThread(callback);
}

void ClientInterface::stopServerDiscovery() { ClientSocket::stopBroadCastClientThread(); }

Socket *ClientInterface::getSocket(bool) { return clientSocket.get(); }

void ClientInterface::sendMessage(NetworkMessage *networkMessage) {
    // The null checks in the send methods below are made without the lock, so the socket may be
    // gone by the time this runs. The check under socketMutex is the one that counts; without a
    // socket the message is dropped silently.
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    if (clientSocket != nullptr) {
        NetworkInterface::sendMessage(networkMessage);
    }
}

bool ClientInterface::isConnected() {
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    return clientSocket != nullptr && clientSocket->isConnected();
}

std::string ClientInterface::getIpAddress(bool) {
    return clientSocket == nullptr ? std::string() : clientSocket->getIpAddress();
}

// ---- Identity and status ----

std::string ClientInterface::getHumanPlayerName(int index) {
    // The intro carries the name as every lobby takes it.
    const std::string ownName = configuredPlayerName();
    // A negative index asks for this player's own name. The index stays negative as long as the
    // settings give this player no faction, and then the configured name is the answer.
    if (index < 0) {
        index = getGameSettings()->getThisFactionIndex();
    }
    if (index < 0) {
        return ownName;
    }
    // The host's rows show "???" for a seat whose player it does not know
    // yet: that is no name of this player's.
    const std::string settingsName = getGameSettings()->getNetworkPlayerName(index);
    return namesAPlayer(settingsName) ? settingsName : ownName;
}

std::string ClientInterface::getStatusText() {
    const std::string text = Lang::getInstance().getString("Server") + ": " + serverName;
    // The limit covers the label as well as the server's name, so a very long name loses its end.
    return text.substr(0, 8095);
}

// The greeting gave this client its sessionKey and the settings carry the administrator's key, so
// the answer can change with each set of settings the host sends.
bool ClientInterface::isMasterserverAdmin() { return sessionKey == getGameSettings()->getMasterserver_admin(); }

bool ClientInterface::isJoiningGameInProgress() {
    MutexLocker lock(flagsMutex, CODE_AT_LINE);
    return joiningGameInProgress;
}

bool ClientInterface::getJoinLaunchRequested() {
    MutexLocker lock(flagsMutex, CODE_AT_LINE);
    return joinLaunchRequested;
}

bool ClientInterface::getServerReadyForJoin() {
    MutexLocker lock(flagsMutex, CODE_AT_LINE);
    return serverReadyForJoin;
}

bool ClientInterface::getJoinResumed() {
    MutexLocker lock(flagsMutex, CODE_AT_LINE);
    return joinResumed;
}

bool ClientInterface::getQuitRequested() {
    MutexLocker lock(quitMutex, CODE_AT_LINE);
    return quitRequested;
}

void ClientInterface::setQuitRequested(bool value) {
    MutexLocker lock(quitMutex, CODE_AT_LINE);
    quitRequested = value;
}

void ClientInterface::setGameSettingsReceived(bool value) {
    gameSettingsReceived = value;
    // Counts calls, whatever the value. A watcher that compares counts notices a second set-up
    // even though the flag was already true.
    ++gameSettingsReceivedCount;
}

// ---- Requests ----

void ClientInterface::sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                                      const std::string &targetLanguage) {
    NetworkMessageText message(text, teamIndex, playerIndex, targetLanguage);
    if (clientSocket != nullptr) {
        sendMessage(&message);
    }
    // The echo does not depend on the socket: the text appears in the local chat even when there
    // is no connection to send it on. It is built from the message's own getters, so the chat
    // shows what the message holds.
    if (echoLocal) {
        addChatInfo(NetworkChatEntry(message.getText(), message.getTeamIndex(), message.getPlayerIndex(),
                                     targetLanguage));
    }
}

void ClientInterface::sendMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex,
                                          const std::string &note, int playerIndex) {
    // The parameter playerIndex hides the member of the same name, so the mark carries the index
    // the caller passes, unlike sendTextMessage, which uses the member.
    NetworkMessageMarkCell message(targetPos, factionIndex, note, playerIndex);
    if (clientSocket != nullptr) {
        sendMessage(&message);
    }
}

void ClientInterface::sendUnMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) {
    NetworkMessageUnMarkCell message(targetPos, factionIndex);
    if (clientSocket != nullptr) {
        sendMessage(&message);
    }
}

void ClientInterface::sendHighlightCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) {
    NetworkMessageHighlightCell message(targetPos, factionIndex);
    if (clientSocket != nullptr) {
        sendMessage(&message);
    }
}

void ClientInterface::sendPingMessage(int pingInterval, int64_t pingTime) {
    NetworkMessagePing message(pingInterval, pingTime);
    if (clientSocket != nullptr) {
        sendMessage(&message);
    }
}

void ClientInterface::sendReadyMessage() {
    NetworkMessageReady message(0);
    if (clientSocket != nullptr) {
        sendMessage(&message);
    }
}

void ClientInterface::sendSwitchSetupRequest(const std::string &selectedFactionName, int currentSlotIndex,
                                             int toSlotIndex, int toTeam, const std::string &networkPlayerName,
                                             int networkPlayerStatus, int switchFlags, const std::string &language) {
    SwitchSetupRequest message(selectedFactionName, currentSlotIndex, toSlotIndex, toTeam, networkPlayerName,
                               networkPlayerStatus, switchFlags, language);
    if (clientSocket != nullptr) {
        sendMessage(&message);
    }
}

void ClientInterface::broadcastGameSetup(const GameSettings *settings) {
    // The same message class carries a set-up and a launch; the type given here is what tells the
    // two apart on arrival.
    NetworkMessageLaunch message(*settings, nmtBroadCastSetup);
    if (clientSocket != nullptr) {
        sendMessage(&message);
    }
}

void ClientInterface::broadcastGameStart(const GameSettings *settings) {
    {
        // The request is noted before the launch is sent, so an answer from the host cannot arrive
        // ahead of it. The inner block lets flagsMutex go before sendMessage takes socketMutex.
        MutexLocker lock(flagsMutex, CODE_AT_LINE);
        if (joiningGameInProgress) {
            joinLaunchRequested = true;
        }
    }
    NetworkMessageLaunch message(*settings, nmtLaunch);
    if (clientSocket != nullptr) {
        sendMessage(&message);
    }
}

// ---- Leaving ----

void ClientInterface::sendLeaveNotice(bool echoOwnLanguage) {
    Lang &lang = Lang::getInstance();
    // Sends one text per language in use among the players, each tagged with its language. If the
    // players use two languages and the user reads the second, both texts are sent but only the
    // second is echoed.
    for (const std::string &language : getGameSettings()->getUniqueNetworkPlayerLanguages()) {
        // Tested again in each round, because sending the previous text may have ended the
        // connection.
        if (clientSocket == nullptr || !clientSocket->isConnected()) {
            return;
        }
        const std::string text = lang.hasString(leftGameKey, language) ? lang.getString(leftGameKey, language)
                                                                       : std::string(leftGameEnglish);
        sendTextMessage(text, -1, echoOwnLanguage && lang.isLanguage(language), language);
    }
}

void ClientInterface::quitGame(bool userManuallyQuit) {
    // With userManuallyQuit false this does nothing at all: no notice is sent and the socket stays
    // open.
    if (clientSocket == nullptr || !userManuallyQuit) {
        return;
    }
    // Set before the close, so that whoever notices the lost connection can already see that the
    // player chose to leave. connect clears it for the next session.
    leftByOwnChoice = true;
    sendLeaveNotice(true);
    sleepMillis(1);
    close();
}

void ClientInterface::sendLeaveNoticeAndClose() {
    if (getSocket() == nullptr) {
        return;
    }
    leftByOwnChoice = true;
    sendLeaveNotice(false);
    close();
}

void ClientInterface::giveUp() {
    // The request is set before the close, so another thread that sees the connection gone can
    // already find the reason in getQuitRequested.
    setQuitRequested(true);
    close();
}

// ---- The lobby ----

void ClientInterface::updateLobby() {
    endFinishedTransfers(false);
    HostMessage read;
    // The finished message is handled before the next read starts, so messages take effect in the
    // order they arrived. When no read has finished, the pass goes straight on to the read and the
    // timeout.
    if (takeHostMessage(read)) {
        if (!handleLobbyMessage(read)) {
            // The socket has been closed by now, so there is nothing to read from and no greeting
            // to wait for.
            return;
        }
    }
    readHostMessageSoon();
    checkHandshakeTimeout();
}

// False when the connection was given up.
bool ClientInterface::handleLobbyMessage(HostMessage &read) {
    const NetworkMessageType type = read.type;
    // A message object that was not received means the read failed after its type was known. If a
    // cut record was noted, its text is thrown here, as it says more than the general errors
    // below. Otherwise an unreceived message is passed over, except for command lists and quits,
    // which throw.
    if (!read.received && read.message != nullptr) {
        throwIfRecordCut();
    }
    switch (type) {
    case nmtIntro:
        if (read.received) {
            handleIntro(static_cast<NetworkMessageIntro &>(*read.message));
        }
        // handleIntro reports no result. When it gives up, close resets the socket, so the missing
        // socket is what tells the caller to stop.
        return clientSocket != nullptr;
    case nmtPing:
        if (read.received) {
            setLastPing(static_cast<NetworkMessagePing &>(*read.message));
        }
        return true;
    case nmtReady:
        if (read.received) {
            setLastPingReceivedNow();
            MutexLocker lock(flagsMutex, CODE_AT_LINE);
            serverReadyForJoin = true;
        }
        return true;
    case nmtLaunch:
    case nmtBroadCastSetup:
        if (read.received) {
            handleLaunch(static_cast<NetworkMessageLaunch &>(*read.message));
        }
        return true;
    // A command list that arrives in the lobby counts only as a sign that the host is alive; its
    // commands are not used here.
    case nmtCommandList:
        if (!read.received) {
            throw talvor_runtime_error("error retrieving nmtCommandList returned false!");
        }
        setLastPingReceivedNow();
        return true;
    case nmtText:
        if (read.received) {
            setLastPingReceivedNow();
            takeHostText(static_cast<NetworkMessageText &>(*read.message));
        }
        return true;
    case nmtQuit:
        if (!read.received) {
            throw talvor_runtime_error("error retrieving nmtQuit returned false!");
        }
        // A quit from the host ends the session through giveUp, so quitRequested is set as well,
        // but leftByOwnChoice is not.
        setLastPingReceivedNow();
        giveUp();
        return false;
    case nmtSynchNetworkGameData:
        if (read.received) {
            handleGameDataCheck(static_cast<NetworkMessageSynchNetworkGameData &>(*read.message));
        }
        return true;
    case nmtSynchNetworkGameDataFileCRCCheck:
        if (read.received) {
            handleFileCheck(static_cast<NetworkMessageSynchNetworkGameDataFileCRCCheck &>(*read.message));
        }
        return true;
    case nmtPlayerIndexMessage:
        if (read.received) {
            setLastPingReceivedNow();
            // The host's slot index is used as a faction slot index: refused
            // outside the slots just as the greeting's is.
            const int index = static_cast<PlayerIndexMessage &>(*read.message).getPlayerIndex();
            if (!isPlayerIndex(index)) {
                throw talvor_runtime_error(badPlayerIndexText);
            }
            playerIndex = index;
        }
        return true;
    case nmtLoadingStatus:
        if (read.received) {
            setLastPingReceivedNow();
        }
        return true;
    case nmtMarkCell:
    case nmtUnMarkCell:
    case nmtHighlightCell:
        if (read.received) {
            setLastPingReceivedNow();
            takeCellMessage(type, *read.message);
        }
        return true;
    // Also reached when readHostMessage met an invalid type and made no message object. Such a
    // HostMessage must not reach a case that uses read.message.
    default:
        handleUnexpectedMessage(type);
        return false;
    }
}

void ClientInterface::takeCellMessage(NetworkMessageType type, const NetworkMessage &message) {
    // The casts are unchecked: they rely on type naming the class the message was created as.
    // readHostMessage makes the message from that same type, so a caller has to pass the two as a
    // pair.
    if (type == nmtMarkCell) {
        const NetworkMessageMarkCell &mark = static_cast<const NetworkMessageMarkCell &>(message);
        addMarkedCell(
            makeNetworkMarkedCell(mark.getTarget(), mark.getFactionIndex(), mark.getText(), mark.getPlayerIndex()));
    } else if (type == nmtUnMarkCell) {
        const NetworkMessageUnMarkCell &unmark = static_cast<const NetworkMessageUnMarkCell &>(message);
        NetworkUnMarkedCell cell;
        cell.targetPos = unmark.getTarget();
        cell.factionIndex = unmark.getFactionIndex();
        addUnMarkedCell(cell);
    } else if (type == nmtHighlightCell) {
        const NetworkMessageHighlightCell &highlight = static_cast<const NetworkMessageHighlightCell &>(message);
        // A highlight carries no text and no player. "none" and -1 fill those fields of the shared
        // cell type.
        addHighlightedCell(makeNetworkMarkedCell(highlight.getTarget(), highlight.getFactionIndex(), "none", -1));
    }
}

// ---- Reading the host off the main thread ----

HostMessage ClientInterface::readHostMessage() {
    HostMessage read;
    // This runs on the reader's thread, where an exception that escaped would end the program. It
    // is kept in the result instead, and takeHostMessage rethrows it to its caller.
    try {
        read.type = getNextMessageType(0);
        // Checked before a message is created for the type. For an invalid one the type alone is
        // returned, and the lobby handler deals with it as an unexpected message.
        if (isValidNetworkMessageType(static_cast<int8_t>(read.type))) {
            read.message = createEmptyNetworkMessage(static_cast<int8_t>(read.type));
            read.received = receiveMessage(read.message.get(), read.type);
        }
    } catch (...) {
        read.error = std::current_exception();
    }
    return read;
}

bool ClientInterface::takeHostMessage(HostMessage &read) {
    // False means that no read has finished yet, or that none was ever started; it is not an
    // error.
    if (hostReader == nullptr || !hostReader->take(read)) {
        return false;
    }
    if (read.error) {
        std::rethrow_exception(read.error);
    }
    return true;
}

bool ClientInterface::readHostMessageSoon() {
    Socket *socket = clientSocket.get();
    // A read is begun only when bytes are waiting, so the reader does not sit blocked on a silent
    // host.
    if (socket == nullptr || !socket->isConnected() || !socket->hasDataToRead()) {
        return false;
    }
    // Made on first use, and again after stopHostReader has dropped the reader of an earlier
    // connection.
    if (hostReader == nullptr) {
        hostReader.reset(new HostMessageReader([this] { return readHostMessage(); }));
    }
    // updateLobby comes here even while an earlier read is still under way, so startRead has to
    // bear being called again before that read's result was taken.
    hostReader->startRead();
    return true;
}

void ClientInterface::stopHostReader(bool endRead) {
    if (hostReader == nullptr) {
        return;
    }
    // A read that waits for the rest of a record would hold the caller for
    // the record's bound.
    if (endRead && clientSocket != nullptr) {
        clientSocket->disconnectSocket();
    }
    // The reader's callback uses this object and its socket, so the reader must be gone before
    // either of them is.
    hostReader.reset();
}

void ClientInterface::takeHostText(const NetworkMessageText &text) {
    // This team index marks the host's reason for dropping the player. The text is kept for
    // closeReason and left out of the chat. The mutex lets getDroppedReason be called from another
    // thread.
    if (text.getTeamIndex() == NetworkMessageText::droppedNoticeTeamIndex) {
        std::lock_guard<std::mutex> lock(droppedReasonMutex);
        droppedReason = text.getText();
        return;
    }
    addChatInfo(
        NetworkChatEntry(text.getText(), text.getTeamIndex(), text.getPlayerIndex(), text.getTargetLanguage()));
}

void ClientInterface::takeHostsLastWord() {
    // The read of an ended stream ends at once; the bound only guards
    // against one that did not.
    constexpr int endedReadMillis = 1000;
    HostMessage read;
    if (hostReader == nullptr || !hostReader->takeOnceRead(read, endedReadMillis)) {
        return;
    }
    // Only a whole text matters here. Other messages, and an error from the read, are discarded
    // because the session is already over. An ordinary text still reaches the chat through
    // takeHostText.
    if (read.type == nmtText && read.received && read.message != nullptr) {
        takeHostText(static_cast<const NetworkMessageText &>(*read.message));
    }
}

void ClientInterface::readBacklogForDroppedReason(int budgetMillis) {
    typedef std::chrono::steady_clock Clock;
    // The steady clock keeps a change of the system time from stretching or cutting the budget.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(budgetMillis);
    // The loop ends when a reason is found, the socket is gone, the budget is spent, the
    // connection is given up or no more bytes wait. Messages ahead of the reason go through the
    // lobby's normal handler and take effect as usual.
    while (getDroppedReason().empty() && clientSocket != nullptr) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            return;
        }
        // The read under way (its bytes are here, so it ends at once) is
        // waited for; then the next begins while bytes wait.
        HostMessage read;
        // The wait is bounded by what is left of the budget, not by the whole of it: with 200 ms
        // given and 150 ms used, it lasts at most 50 ms.
        if (hostReader != nullptr && hostReader->takeOnceRead(read, static_cast<int>(left))) {
            if (read.error) {
                std::rethrow_exception(read.error);
            }
            if (!handleLobbyMessage(read)) {
                return;
            }
            // Goes back to test for the reason before another read is started, so nothing after
            // the notice is read without need.
            continue;
        }
        if (!readHostMessageSoon()) {
            return;
        }
    }
}

std::string ClientInterface::takeCloseReason() {
    // Comes first because the last text may be the very notice that fills droppedReason.
    takeHostsLastWord();
    return closeReason();
}

std::string ClientInterface::closeReason() {
    // Type 0 counts as a cut record too; a negative type means there was none. A cut record takes
    // precedence over the host's own reason, and the result is empty when there is neither.
    return getCutRecordType() >= 0 ? cutRecordText() : getDroppedReason();
}

std::string ClientInterface::getDroppedReason() {
    std::lock_guard<std::mutex> lock(droppedReasonMutex);
    return droppedReason;
}

void ClientInterface::throwIfRecordCut() {
    if (getCutRecordType() >= 0) {
        throw talvor_runtime_error(cutRecordText());
    }
}

std::string ClientInterface::cutRecordText() {
    const int type = getCutRecordType();
    Lang &lang = Lang::getInstance();
    const std::string format = lang.hasString("HostRecordCut")
                                   ? lang.getString("HostRecordCut")
                                   : "The host's %s message (type %d) did not arrive whole within %d seconds; the "
                                     "connection was closed.";
    // The two "%d" places are told apart by order alone: the type goes into the first, and the
    // next call finds only the second. A translation must keep the type before the seconds. With
    // type 5 and a limit of 20500 ms the text says "type 5" and "20 seconds", as the division
    // drops the rest.
    std::string text = substitutePlaceholder(format, "%s", networkMessageTypeName(type));
    text = substitutePlaceholder(text, "%d", std::to_string(type));
    return substitutePlaceholder(text, "%d", std::to_string(Socket::receiveLimitMillis.load() / 1000));
}

void ClientInterface::checkHandshakeTimeout() {
    // Only a socket that is connected but has not been greeted is timed. The plain close leaves
    // quitRequested alone, and as gotIntro is false it does not set closedAfterGreeting either.
    if (clientSocket != nullptr && !gotIntro && clientSocket->isConnected() &&
        currentTime() - connectedTime > handshakeTimeoutSeconds) {
        close();
    }
}

void ClientInterface::handleIntro(const NetworkMessageIntro &intro) {
    // Set before any test, so even a greeting that is then refused ends the handshake timeout and
    // makes the following close count as one after the greeting.
    gotIntro = true;
    if (!intro.hasTerminatedVersion()) {
        // A field without its end would be compared (and shown) as far as
        // the bytes go: a prefix of this version would pass for it.
        DisplayErrorMessage("The host sent a version text without its end; the connection is closed.");
        giveUp();
        return;
    }
    sessionKey = intro.getSessionId();
    versionString = intro.getVersionString();
    serverName = intro.getName();
    serverUUID = intro.getPlayerUUID();
    serverPlatform = intro.getPlatform();
    serverFTPPort = static_cast<int>(intro.getFtpPort());
    if (!isPlayerIndex(intro.getPlayerIndex())) {
        throw talvor_runtime_error(badPlayerIndexText);
    }
    // Has to be stored before checkServerVersion, whose texts to the host carry this index.
    // applyLaunchSettings later uses it to find this player's faction.
    playerIndex = intro.getPlayerIndex();
    {
        // Whether a game is already running comes from this greeting. A launch request left over
        // from an earlier join is dropped with it, so that broadcastGameStart has to make a new
        // one.
        MutexLocker lock(flagsMutex, CODE_AT_LINE);
        joiningGameInProgress = intro.getGameInProgress();
        joinLaunchRequested = false;
    }
    if (!checkServerVersion(intro)) {
        return;
    }
    // Only state 1 lets the handshake go on. State 2 gets a text of its own, and any other value
    // is reported with its number.
    if (intro.getGameState() == 2) {
        DisplayErrorMessage("Cannot join the server because there are no open slots for new players.");
        giveUp();
        return;
    }
    if (intro.getGameState() != 1) {
        DisplayErrorMessage("Unknown response from server: " + std::to_string(intro.getGameState()));
        giveUp();
        return;
    }
    // The name is limited to one less than the field's size, which leaves room for the terminating
    // byte. For a game in progress the reply repeats the greeting's flag as 1, otherwise as 0.
    NetworkMessageIntro reply(sessionKey, getNetworkVersionString(),
                              playerNameWithin(getHumanPlayerName(-1), NetworkMessageIntro::maxNameSize - 1), -1, 1,
                              clientSocket->getIpAddressAsNumber(""), static_cast<uint32_t>(serverFTPPort),
                              Lang::getInstance().getLanguage(), intro.getGameInProgress() ? 1 : 0,
                              Config::getInstance().getString("PlayerId", ""), getPlatformNameString());
    // The secret of this player's last connection to this host goes back, so
    // that the host can move the player to its old slot; this connection's
    // is kept for the next return, in the user's folder: a new program of
    // this player, after Exit game or a crash, takes its old seat too.
    const RejoinSecretStore secrets = RejoinSecretStore::ofUser();
    // The stored secret is read before the new one is kept under the same serverUUID. In the
    // opposite order the reply would carry this connection's secret, and the host could not
    // recognise the old slot by it.
    reply.setRejoinSecret(secrets.secretFor(serverUUID));
    rejoinSecret = intro.getRejoinSecret();
    secrets.keep(serverUUID, rejoinSecret);
    sendMessage(&reply);
    // Sending may itself reveal that the connection is lost. introReplySent is set only past this
    // test, so it stands for a reply sent on a connection that was still up.
    if (clientSocket == nullptr || !clientSocket->isConnected()) {
        DisplayErrorMessage("Disconnected from server during intro handshake.");
        giveUp();
        return;
    }
    introReplySent = true;
}

// False when the connection was given up.
bool ClientInterface::checkServerVersion(const NetworkMessageIntro &intro) {
    const std::string serverVersion = intro.getVersionString();
    if (Shared::Util::checkVersionComptability(serverVersion, getNetworkVersionString())) {
        return true;
    }
    const std::string gameVersion = getGameVersion();
    if (serverVersion.compare(0, gameVersion.size(), gameVersion) == 0) {
        // Only the platform differs.
        return true;
    }
    const std::string playerName = getHumanPlayerName(-1);
    const std::string text = "Server and client binary mismatch!\nYou have to use the exactly same binaries!\n\nServer: " +
                             serverVersion + "\nClient: " + getNetworkVersionString() + " player [" + playerName + "]";
    // The mismatch is printed, sent to the host and echoed in the local chat before the setting is
    // consulted, so it is reported even where the join is allowed to go on.
    std::printf("%s\n", text.c_str());
    sendTextMessage("Server and client binary mismatch!!", -1, true, "");
    sendTextMessage(" Server:" + serverVersion, -1, true, "");
    sendTextMessage(" Client: " + getNetworkVersionString(), -1, true, "");
    sendTextMessage(" Client player [" + playerName + "]", -1, true, "");
    // Turning "PlatformConsistencyChecks" off makes the mismatch a mere notice: the method returns
    // true and the greeting is answered as usual.
    if (!Config::getInstance().getBool("PlatformConsistencyChecks", "true")) {
        return true;
    }
    DisplayErrorMessage(text);
    sleepMillis(1);
    giveUp();
    return false;
}

void ClientInterface::handleLaunch(const NetworkMessageLaunch &launch) {
    setLastPingReceivedNow();
    if (launch.getMessageType() != nmtLaunch && launch.getMessageType() != nmtBroadCastSetup) {
        char text[1024];
        std::snprintf(text, sizeof text, "In [%s::%s Line: %d] Invalid networkMessageLaunch.getMessageType() = %d",
                      __FILE_NAME__, "Zorvan::Game::ClientInterface::updateLobby", __LINE__, launch.getMessageType());
        throw talvor_runtime_error(text);
    }
    // Tested before applyLaunchSettings, so refused settings leave the current ones untouched. A
    // refused set-up is just skipped, and the host may send a better one; a refused launch ends
    // the connection.
    if (!acceptsFramePeriod(launch)) {
        if (launch.getMessageType() == nmtLaunch) {
            // No match can run on these settings: the launch is refused.
            DisplayErrorMessage("The host launched a game with a network frame period below 1.");
            giveUp();
        }
        return;
    }
    applyLaunchSettings(launch);
    if (launch.getMessageType() == nmtLaunch) {
        launchGame = true;
    } else {
        // Flag and count change together, as in setGameSettingsReceived, so a second set-up shows
        // in the count while the flag is still true.
        gameSettingsReceived = true;
        ++gameSettingsReceivedCount;
    }
}

bool ClientInterface::acceptsFramePeriod(const NetworkMessageLaunch &launch) {
    // Filled into a throwaway object, because the period can only be judged once the message is
    // unpacked. A period of 0 or less is refused, 1 is the smallest accepted.
    GameSettings received;
    launch.fillGameSettings(&received);
    if (received.getNetworkFramePeriod() >= 1) {
        return true;
    }
    logError(__FUNCTION__, __LINE__,
             "refused the host's settings with network frame period " +
                 std::to_string(received.getNetworkFramePeriod()));
    return false;
}

void ClientInterface::applyLaunchSettings(const NetworkMessageLaunch &launch) {
    GameSettings *settings = getGameSettings();
    // Overwrites the settings with the host's view of the game; the loop below then turns them
    // into this client's view. Both steps are needed each time settings arrive.
    launch.fillGameSettings(settings);
    // The host's own player is the one human of the settings it sends.
    int hostFaction = -1;
    for (int i = 0; i < settings->getFactionCount(); ++i) {
        // To this client the host's player is a network player. A host that plays no faction
        // itself leaves hostFactionIndex at -1.
        if (settings->getFactionControl(i) == ctHuman) {
            settings->setFactionControl(i, ctNetwork);
            hostFaction = i;
        }
        // playerIndex is a slot, not a faction number. With factions 0 and 1 at slots 0 and 2, a
        // client with playerIndex 2 plays faction 1.
        if (settings->getStartLocationIndex(i) == playerIndex) {
            settings->setThisFactionIndex(i);
        }
    }
    hostFactionIndex = hostFaction;
}

void ClientInterface::handleGameDataCheck(const NetworkMessageSynchNetworkGameData &message) {
    setLastPingReceivedNow();
    // All results and names of the previous check are cleared first. If this check fails early,
    // nothing counts as matching and writablePlaces lists no place to write to.
    setMapCRCMatches(false);
    setTilesetCRCMatches(false);
    setTechCRCMatches(false);
    setTechMismatchReport("");
    setDataCheckReceived(false);
    checkedTileset.clear();
    checkedTech.clear();
    checkedMap.clear();
    uint32_t tilesetCRC = 0;
    uint32_t techCRC = 0;
    uint32_t mapCRC = 0;
    FileChecksumList localTechFiles;
    try {
        // The names are tested before they become part of a path, and stored in the checked fields
        // only after all three have passed. Later file checks build their writable places from
        // those fields.
        checkContentName("tileset", message.getTileset());
        checkContentName("tech tree", message.getTech());
        checkContentName("map", message.getMap());
        const GameSettings *settings = getGameSettings();
        const std::string scenarioFolder = scenarioFolderOfSetting(settings->getScenarioDir(), settings->getScenario());
        const Config &config = Config::getInstance();
        const std::vector<std::string> tilesetRoots = config.getPathListForType(ptTilesets, scenarioFolder);
        const std::vector<std::string> techRoots = config.getPathListForType(ptTechs, scenarioFolder);
        checkedTileset = message.getTileset();
        checkedTech = message.getTech();
        checkedMap = message.getMap();
        checkedScenarioFolder = scenarioFolder;

        // The sum covers the folder's ".xml" files only, so a difference in other files does not
        // show in it.
        tilesetCRC = Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(
            tilesetRoots, contentSearchText(message.getTileset()), contentFileFilter, nullptr);
        setTilesetCRCMatches(tilesetCRC == message.getTilesetCRC());
        techCRC = Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(
            techRoots, contentSearchText(message.getTech()), contentFileFilter, nullptr);
        setTechCRCMatches(techCRC == message.getTechCRC());
        if (!getTechCRCMatches()) {
            // The list takes another pass over the tech tree's files, so it is built only on a
            // mismatch. It serves the local report and also goes to the host with the status
            // below; after a match it is sent empty.
            localTechFiles = Shared::PlatformCommon::getFolderTreeContentsCheckSumListRecursively(
                techRoots, contentSearchText(message.getTech()), contentFileFilter, nullptr);
            setTechMismatchReport(message.getTechFileMismatchReport(localTechFiles));
        }
        const std::string mapPath = Config::getMapPath(message.getMap(), scenarioFolder, false);
        // A map that is not found leaves mapCRC at 0, and that is the sum the host is told.
        if (!mapPath.empty()) {
            Shared::Util::Checksum checksum;
            checksum.addFile(mapPath);
            mapCRC = checksum.getSum();
        }
        setMapCRCMatches(mapCRC == message.getMapCRC());
        // Set last, so that it means all three comparisons were made, not that they matched.
        setDataCheckReceived(true);
    } catch (const std::runtime_error &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        DisplayErrorMessage(error.what());
    }
    // Sent after a failure too, so the host is not left waiting for an answer. The sums not
    // reached are 0: if the tech tree's sum throws, the tileset's real sum goes out with two
    // zeros.
    NetworkMessageSynchNetworkGameDataStatus status(mapCRC, tilesetCRC, techCRC, localTechFiles);
    if (clientSocket != nullptr) {
        sendMessage(&status);
    }
}

void ClientInterface::writablePlaces(std::vector<std::string> &folders, std::vector<std::string> &files) const {
    // Until a content check has accepted its names there is no place a host's file may go, and
    // both lists stay as they were passed.
    if (checkedTileset.empty() || checkedTech.empty()) {
        return;
    }
    for (const std::string &root :
         writableRoots(ptTilesets, ModCatalogue::Kind::tilesets, checkedTileset, checkedScenarioFolder)) {
        folders.push_back(withSlash(root) + checkedTileset);
    }
    for (const std::string &root :
         writableRoots(ptTechs, ModCatalogue::Kind::techTrees, checkedTech, checkedScenarioFolder)) {
        folders.push_back(withSlash(root) + checkedTech);
    }
    for (const std::string &root : writableRoots(ptMaps, ModCatalogue::Kind::maps, checkedMap, checkedScenarioFolder)) {
        // A map is a single file, so its exact paths are listed instead of a folder. For a root
        // "maps" and a map "river" these are "maps/river.qvm" and "maps/river.xqm".
        files.push_back(withSlash(root) + checkedMap + ".qvm");
        files.push_back(withSlash(root) + checkedMap + ".xqm");
    }
}

void ClientInterface::handleFileCheck(const NetworkMessageSynchNetworkGameDataFileCRCCheck &message) {
    setLastPingReceivedNow();
    const std::string fileName = message.getFileName();
    std::vector<std::string> folders;
    std::vector<std::string> files;
    writablePlaces(folders, files);
    // Confinement is judged on the canonical path, and the same path is then summed, so the file
    // tested is the file read. The request below uses the host's own spelling, by which the host
    // knows the file.
    const std::string localPath = FileTransferPaths::canonicalPath(fileName);
    if (FileTransferPaths::isConfined(localPath, folders, files)) {
        Shared::Util::Checksum checksum;
        checksum.addFile(localPath);
        // A file whose sum already agrees is not fetched again. For any other the host is asked
        // first, and then the transfer that receives the file is started.
        if (checksum.getSum() != message.getFileCRC()) {
            NetworkMessageSynchNetworkGameDataFileGet request(fileName);
            sendMessage(&request);
            startTransfer(fileName);
        }
    } else {
        logError(__FUNCTION__, __LINE__, "refused the host's file name [" + fileName + "]");
    }
    // The next file is asked for even when this one was refused, so one bad name does not stall
    // the check. With 3 files, index 1 leads to a request for 2, and index 3 ends the exchange.
    // The zero sum and empty name are fillers, as the host supplies both.
    if (message.getFileIndex() < message.getTotalFileCount()) {
        NetworkMessageSynchNetworkGameDataFileCRCCheck next(message.getTotalFileCount(), message.getFileIndex() + 1,
                                                            0, "");
        sendMessage(&next);
    }
}

void ClientInterface::startTransfer(const std::string &fileName) {
    FileTransferSetup setup;
    setup.hostType = 0;
    setup.serverIp = serverAddress.getString();
    setup.serverPort = serverPort;
    setup.fileName = fileName;
    // The transfer gets lists of its own, worked out at its start, so a later content check that
    // clears the checked names does not change what this transfer may write.
    writablePlaces(setup.writableFolders, setup.writableFiles);
    transfers.emplace_back(new FileTransferSocketThread(setup));
    transfers.back()->start();
}

void ClientInterface::endFinishedTransfers(bool waitForAll) {
    for (auto it = transfers.begin(); it != transfers.end();) {
        if (waitForAll || (*it)->isDone()) {
            // erase returns the element after the removed one, so only the other branch advances
            // the iterator; advancing in both would skip a transfer. With waitForAll set,
            // unfinished transfers are removed as well.
            it = transfers.erase(it);
        } else {
            ++it;
        }
    }
}

int ClientInterface::getRunningTransferCount() {
    // Drops the finished transfers first, since the size would otherwise count them as running.
    endFinishedTransfers(false);
    return static_cast<int>(transfers.size());
}

bool ClientInterface::waitForTransfers(int timeoutMillis) {
    // Time is counted in steps of 20 ms, not measured, so the wait may run past the limit: a
    // timeout of 50 sleeps at 0, 20 and 40, which makes 60 ms. A timeout of 0 does not sleep at
    // all.
    for (int waited = 0; getRunningTransferCount() > 0 && waited < timeoutMillis; waited += 20) {
        sleepMillis(20);
    }
    // Counted once more, so that a transfer which ended during the last sleep is not reported as
    // still running.
    return getRunningTransferCount() == 0;
}

void ClientInterface::handleUnexpectedMessage(NetworkMessageType type) {
    const std::string number = std::to_string(static_cast<int>(type));
    // The host is told before giveUp, because the close drops the socket and no text could be sent
    // after it.
    sendTextMessage("Unexpected network message: " + number, -1, true, "");
    DisplayErrorMessage(std::string(__FILE_NAME__) + "::Zorvan::Game::ClientInterface::updateLobby Unexpected network message: " +
                        number);
    sleepMillis(1);
    giveUp();
}

}}  // namespace Zorvan::Game
