#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "network/game_network_interface.h"
#include "network/network_message_command_list.h"
#include "platform/common/chrono.h"
#include "platform/posix/ip_address.h"

namespace Shared { namespace Platform {
class ClientSocket;
class DiscoveredServersInterface;
class MutexLocker;
class Mutex;
}}

namespace Zorvan { namespace Game {

class ClientInterfaceThread;
class HostMessageReader;
struct HostMessage;
class FileTransferSocketThread;
class NetworkMessageIntro;
class NetworkMessageLaunch;
class NetworkMessageReady;
class NetworkMessageText;
class NetworkMessageSynchNetworkGameData;
class NetworkMessageSynchNetworkGameDataFileCRCCheck;

// The joining player's end of a network match: the connection to the host,
// the lobby (greeting and reply, the content check with the fetching of
// files that differ, the settings and the launch order), and the requests a
// player sends (chat, markers, pings, switch requests, an administrating
// player's settings and start order).
//
// Everything the host sends is outside input: indexes are checked before use,
// and the names of the host's tileset, tech tree and map must be single path
// components; a file the host names is read or written only inside the
// match's tileset and tech-tree folders or as its map file.
class ClientInterface : public GameNetworkInterface {
public:
    // How long the host may take to greet a new connection.
    static const int handshakeTimeoutSeconds = 10;

    ClientInterface();
    ~ClientInterface() override;

    // ---- Connection ----

    // Never throws: afterwards isConnected tells whether the host answered
    // (the attempt gives up after 10 seconds).
    void connect(const Shared::Platform::IpAddress &address, int port);
    void close() override { close(true); }
    void close(bool lockMutex);
    void discoverServers(Shared::Platform::DiscoveredServersInterface *callback);
    void stopServerDiscovery();
    std::string getServerIpAddress() const { return serverAddress.getString(); }

    // ---- The slots of the interface ----

    Shared::Platform::Mutex *getServerAccessMutex() override { return nullptr; }
    Shared::Platform::Socket *getSocket(bool mutexLock = true) override;
    std::string getHumanPlayerName(int index = -1) override;
    int getPlayerIndex() const override { return playerIndex; }
    std::string getIpAddress(bool mutexLock = true) override;
    bool isHandshakeComplete() const override { return gotIntro; }
    void saveGame(Shared::Xml::XmlNode *) const override {}

    // Sends are made under the socket lock, so that the receiver's close
    // never deletes the socket under another thread's send.
    void sendMessage(NetworkMessage *networkMessage) override;
    bool isConnected() override;

    // ---- The match (client_interface_match.cpp) ----

    // Sends the player's orders as the command list of the current frame:
    // at once when there are orders, else once per key frame, and at least
    // every 5 seconds.
    void update() override;
    void updateLobby() override;
    // Starts the receiver at the first key frame, then waits for the frame's
    // list and moves its orders to the pending commands; a check value that
    // differs from the host's ends the connection.
    void updateKeyframe(int frameCount) override;
    // Whether the host's list of that key frame (or a later one) is here;
    // starts the receiver. The first miss of a frame starts the count of
    // how long it was waited for.
    bool isKeyframeReady(int frameCount) override;
    void setCurrentFrameCount(int frameCount) override { currentFrameCount = frameCount; }
    // The host's lists received for the coming key frames, then this
    // player's orders not sent yet.
    std::vector<FramedNetworkCommand> getCommandsInFlight(int nextKeyFrame) override;
    // Sends Ready and waits (99 s at most) for the host's; false when the
    // connection was given up (the quit flag is then set).
    bool waitUntilReady(Shared::Util::Checksum *checksum) override;
    // One receiving pass of the receiver thread.
    void updateFrame();
    // The type of the next message (its body still to be read), or
    // nmtInvalid when the wait was given up: 10 s without any message once
    // every list received is played, a lost connection, or the receiver
    // asked to stop.
    NetworkMessageType waitForMessage(int waitMicroseconds);
    // Whether a list for a frame after the one the match plays is held.
    bool hasListsToPlay();
    // Reads and handles one message the start synchronisation does not want
    // (lobby messages, pings, chat, markers); false, with nothing read, for
    // any other type.
    bool shouldDiscardNetworkMessage(NetworkMessageType type);
    static bool isDiscardedAtTheBarrier(NetworkMessageType type);
    // What the barrier does with such a message once read.
    void takeDiscardedMessage(NetworkMessageType type, const NetworkMessage &message, bool received);
    bool getReceiverStopRequested();
    void setReceiverStopRequested(bool value);
    // How long the last key frame waited for its list (ms; 0 when it was there).
    int64_t getTimeClientWaitedForLastMessage() const { return timeClientWaitedForLastMessage; }
    // The frame of the last command list the server sent (-1: none yet).
    int64_t getLastServerFrameCount();
    // The connection, once greeted, ended without the host's quit or this
    // player's leaving: the host went, dropped this player, or a check
    // failed here.
    bool isHostLost();
    // What the player is told of it: a record of the host's that did not
    // arrive whole, the host silent past the wait, dropped for lag when the
    // host had run far ahead of this player's frame, else the host lost.
    std::string hostLossText();
    // The host ended the match with its quit: it left (Exit game).
    bool hostLeftMatch() const { return hostQuitReceived.load(); }
    // The language key of the end screen's heading for a match its host
    // ended: which of the reasons above, or that the host left.
    const char *hostEndResultKey();
    // The faction the host played, from its settings; -1 for a host without
    // one (a headless server).
    int getHostFactionIndex() const { return hostFactionIndex.load(); }
    // The player's text for a record of the host's that did not arrive
    // whole within its bound: which message, and the bound.
    std::string cutRecordText();
    // Why the connection closed when this end saw it: the record cut, or
    // the host's own word of why it dropped this player; empty otherwise.
    std::string closeReason();
    // The host's word of why it dropped this player (its last text before
    // the close); empty when none came.
    std::string getDroppedReason();
    // For the lobby and the start barrier once the connection has ended:
    // the host's last message, already read off the socket but not yet
    // taken, is taken if it is a text (the host's word of why it dropped
    // this player comes last before its close). Anything else it brought no
    // longer matters.
    void takeHostsLastWord();
    // For a joiner whose fetch of the host's save broke off: the host's
    // messages already here are read, as the lobby reads them, until the
    // host's word of why it dropped this player came, no more wait, the
    // connection is given up or budgetMillis passed. The lobby reads one
    // message an update: behind the backlog of a player stopped for a while
    // the word would come long after the fetch's failure. Raises what a
    // message's checks raise.
    void readBacklogForDroppedReason(int budgetMillis);
    // What the lobby and the start barrier tell the player once the
    // connection has ended: the host's last word taken, the close reason.
    std::string takeCloseReason();
    bool hasReceiverThread();

    void sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                         const std::string &targetLanguage) override;
    void quitGame(bool userManuallyQuit) override;
    void sendMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex, const std::string &note,
                             int playerIndex) override;
    void sendUnMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) override;
    void sendHighlightCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) override;
    std::string getStatusText() override;
    virtual void sendPingMessage(int pingInterval, int64_t pingTime);

    // ---- Further requests ----

    void sendReadyMessage();
    void sendSwitchSetupRequest(const std::string &selectedFactionName, int currentSlotIndex, int toSlotIndex,
                                int toTeam, const std::string &networkPlayerName, int networkPlayerStatus,
                                int switchFlags, const std::string &language);
    void broadcastGameSetup(const GameSettings *settings);
    void broadcastGameStart(const GameSettings *settings);
    void sendLeaveNoticeAndClose();

    // ---- State the lobby screen reads ----

    bool getIntroReplySent() const { return introReplySent; }
    bool getLaunchGame() const { return launchGame; }
    bool getGameSettingsReceived() const { return gameSettingsReceived; }
    void setGameSettingsReceived(bool value);
    int getGameSettingsReceivedCount() const { return gameSettingsReceivedCount; }
    int getSessionKey() const { return sessionKey; }
    std::string getServerName() const { return serverName; }
    std::string getVersionString() const { return versionString; }
    std::string getServerUUID() const { return serverUUID; }
    // What this host gave this connection to return after a drop; empty from
    // a host that gives none.
    std::string getRejoinSecret() const { return rejoinSecret; }
    std::string getServerPlatform() const { return serverPlatform; }
    int getServerFTPPort() const { return serverFTPPort; }
    int64_t getConnectedTime() const { return connectedTime.load(); }
    bool isMasterserverAdmin();

    bool isJoiningGameInProgress();
    bool getJoinLaunchRequested();
    bool getServerReadyForJoin();
    bool getJoinResumed();

    bool getQuitRequested() override;
    void setQuitRequested(bool value) override;

    // Transfers started by the content check and not yet finished.
    int getRunningTransferCount();
    // Waits (at most the time given) for the transfers under way; true when
    // none is left.
    bool waitForTransfers(int timeoutMillis);

private:
    void giveUp();
    bool handleLobbyMessage(HostMessage &read);
    void takeCellMessage(NetworkMessageType type, const NetworkMessage &message);
    void handleIntro(const NetworkMessageIntro &intro);
    bool checkServerVersion(const NetworkMessageIntro &intro);
    void handleLaunch(const NetworkMessageLaunch &launch);
    void handleGameDataCheck(const NetworkMessageSynchNetworkGameData &message);
    void handleFileCheck(const NetworkMessageSynchNetworkGameDataFileCRCCheck &message);

    // ---- Reading the host in the lobby and at the start barrier ----
    // The reader's one read (its thread): the next message, whole.
    HostMessage readHostMessage();
    // The message a read brought, once it is there; raises what its checks
    // raised.
    bool takeHostMessage(HostMessage &read);
    // Hands the reader a read when the host's bytes wait; false when none
    // wait (or the connection is gone).
    bool readHostMessageSoon();
    // With endRead, a read under way ends at once (the connection closed).
    void stopHostReader(bool endRead);
    // A record of the host that did not arrive whole ends the connection
    // with that said: raised as talvor_runtime_error.
    void throwIfRecordCut();
    // A chat text of the host's, kept for the chat.
    void takeHostText(const NetworkMessageText &text);
    void handleUnexpectedMessage(NetworkMessageType type);
    void checkHandshakeTimeout();
    // The places a file the host names may be read and written: the folders
    // of the checked tileset and tech tree and the checked map's files.
    void writablePlaces(std::vector<std::string> &folders, std::vector<std::string> &files) const;
    void startTransfer(const std::string &fileName);
    void endFinishedTransfers(bool waitForAll);
    void sendLeaveNotice(bool echoOwnLanguage);
    // The settings of a Launch or settings message are refused (false) with a
    // network frame period below 1: every key frame divides by it.
    bool acceptsFramePeriod(const NetworkMessageLaunch &launch);
    void applyLaunchSettings(const NetworkMessageLaunch &launch);

    // ---- The match ----
    void getNetworkCommand(int frameCount);
    void startReceiver();
    void shutdownNetworkCommandListThread(Shared::Platform::MutexLocker &lock);
    void cacheCommandList(const NetworkMessageCommandList &list);
    void compareFactionCRCs(int frameCount, const std::array<uint32_t, 8> &serverCRCs);
    void handleServerReady(const NetworkMessageReady &ready, const Shared::Util::Checksum *checksum,
                           bool serverReadyWasSet);
    void showLoadingStatus(int64_t elapsedMillis, uint32_t status);
    // The key's text in each player language (else the English text), sent
    // to every player; also reported in the local language when asked.
    void sendToEveryLanguage(const char *key, const std::string &english, bool reportLocal);
    // An unreadable message during the match: raised while connected, else
    // the connection is given up.
    void readFailed(const char *what);

    std::unique_ptr<Shared::Platform::ClientSocket> clientSocket;
    std::string serverName;
    bool introReplySent = false;
    bool launchGame = false;
    int playerIndex = -1;
    bool gameSettingsReceived = false;
    int gameSettingsReceivedCount = 0;
    // Cleared by a close on the receiver thread while the match's thread reads them.
    std::atomic<int64_t> connectedTime{0};
    std::atomic<bool> gotIntro{false};
    Shared::Platform::IpAddress serverAddress;
    int serverPort = 0;
    // Set by the match's thread, read by the receiver's silence timeout.
    std::atomic<int> currentFrameCount{0};
    // The list of orders sent each frame, made once: its commands keep
    // their room.
    NetworkMessageCommandList commandListToSend;
    // The host's quit came in the match, or this player left: the end is no
    // loss. A connection once greeted stays noted after its close.
    std::atomic<bool> hostQuitReceived{false};
    std::atomic<bool> leftByOwnChoice{false};
    std::atomic<bool> closedAfterGreeting{false};
    // The host sent nothing for the whole message wait.
    std::atomic<bool> hostSilent{false};
    // Written by the receiver in the match, read by the match's thread.
    std::mutex droppedReasonMutex;
    std::string droppedReason;
    // Written where the settings are taken (the receiver, in the match).
    std::atomic<int> hostFactionIndex{-1};
    std::string versionString;
    int sessionKey = 0;
    int serverFTPPort = 0;
    std::string serverUUID;
    std::string rejoinSecret;
    std::string serverPlatform;

    // What the last content check of the host named, once it passed the
    // name checks: the only content a file transfer may touch.
    std::string checkedTileset;
    std::string checkedTech;
    std::string checkedMap;
    std::string checkedScenarioFolder;

    std::vector<std::unique_ptr<FileTransferSocketThread>> transfers;
    std::unique_ptr<HostMessageReader> hostReader;

    Shared::Platform::Mutex *commandCacheMutex;
    // Held by every send and by the deletion of the socket.
    Shared::Platform::Mutex *socketMutex;
    ClientInterfaceThread *networkCommandListThread = nullptr;
    std::map<int, std::vector<NetworkCommand>> frameCommandCache;
    std::map<int, std::array<uint32_t, 8>> frameCrcCache;
    int64_t cachedLastPendingFrameCount = -1;
    int64_t timeClientWaitedForLastMessage = 0;
    // The key frame the world stands at for its list, and since when.
    int keyframeWaitFrame = -1;
    Shared::PlatformCommon::Chrono keyframeWait;
    int lastSentFrameCount = 0;
    int64_t lastCommandListSendTime = 0;
    Shared::Platform::Mutex *flagsMutex;
    bool joiningGameInProgress = false;
    bool joinLaunchRequested = false;
    bool serverReadyForJoin = false;
    bool joinResumed = false;
    Shared::Platform::Mutex *quitMutex;
    bool receiverStopRequested = false;
};

}}  // namespace Zorvan::Game
