// The host's side of the handshake: accepting a client with the greeting,
// and the checks of the client's Intro.
#include <sys/socket.h>
#include <sys/time.h>

#include <cstdio>

#include "facilities/game_util.h"
#include "global/config.h"
#include "network/connection_slot.h"
#include "network/host_log.h"
#include "network/network_message_intro.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/player_name.h"
#include "network/server_interface.h"
#include "network/session_key.h"
#include "platform/common/chrono.h"
#include "platform/posix/server_socket.h"
#include "util/system_flags.h"
#include "util/version_compare.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::Socket;
using Shared::PlatformCommon::currentTime;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// A blocking send waits at most this long at a time, so that the socket
// layer's retries keep a client that stops reading to their 3 seconds.
const int blockingSendSliceMillis = 250;

void limitBlockingSends(Socket *socket) {
    timeval slice{};
    slice.tv_sec = blockingSendSliceMillis / 1000;
    slice.tv_usec = (blockingSendSliceMillis % 1000) * 1000;
    ::setsockopt(socket->getSocketId(), SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
}

}  // namespace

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
    // Every free slot's worker accepts on the one game port: a slot kept for
    // an absent player leaves the connection to a slot free for anyone.
    if (serverInterface->getMatchStarted() && isKeptForAbsentPlayer() &&
        serverInterface->hasFreeSlotForNewPlayer(getPlayerIndex())) {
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
        // Until this connection's handshake shows who it is, the identity of
        // the player who left the slot is kept aside.
        setAbsentPlayerAsideLocked();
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
    greeted = false;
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
    // From here on the host's broadcasts reach the client too: none may come
    // before the greeting, which the client reads first.
    greeted = true;
    if (serverInterface->getMatchStarted()) {
        setSocketReadMode(true);
    }
}

// ---- The handshake ----

void ConnectionSlot::handleIntro(int lockedSlotIndex) {
    NetworkMessageIntro intro;
    if (!receiveMessage(&intro)) {
        closeForIncompleteRecord(nmtIntro);
        return;
    }
    const std::string clientName = intro.getName();
    if (intro.getSessionId() != sessionKey.load()) {
        logSlotLine("Client gave invalid sessionid for player [" + clientName + "] actual [" +
                maskSessionKey(intro.getSessionId()) + "] expected [" + maskSessionKey(sessionKey.load()) + "]");
        close();
        return;
    }
    if (intro.getPlayerUUID().empty()) {
        logSlotLine("Client gave an invalid UUID for player [" + clientName + "]");
        close();
        return;
    }
    if (!intro.hasTerminatedVersion()) {
        logSlotLine("Client sent a version text without its end for player [" + printableText(clientName) + "]");
        close();
        return;
    }
    if (!checkClientVersion(intro.getVersionString(), clientName, lockedSlotIndex)) {
        close();
        return;
    }
    {
        MutexLocker lock(textMutex, CODE_AT_LINE);
        // Counted and shown as every screen shows it: bytes that are no
        // UTF-8 are cleaned, the name rule applied.
        name = fittedPlayerName(clientName);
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

}}  // namespace Zorvan::Game
