#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "network/connection_slot_callback_interface.h"
#include "network/game_network_interface.h"
#include "network/network_command_sender_check.h"
#include "network/network_message_command_list.h"
#include "network/sender_identity.h"
#include "network/server_file_access.h"
#include "platform/common/chrono.h"
#include "platform/posix/server_socket.h"

namespace Shared { namespace Platform {
class FTPServerThread;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

class ConnectionSlot;
class FileTransferServer;
class ServerPublishing;
class Stats;
class SwitchSetupRequest;

// The match, as far as the server pauses and resumes it for lagging clients.
class ClientLagCallbackInterface {
public:
    virtual bool clientLagHandler(int slotIndex, bool networkPauseGameForLaggedClients) = 0;
    virtual ~ClientLagCallbackInterface() = default;
};

// The host's side of a network match: eight player slots (one ConnectionSlot
// per player index, each with its worker thread), the listening game socket,
// the admin status socket, the file server, the content it can offer, the
// blocking of addresses that keep failing the handshake, broadcasting with
// its two deferred queues, and the lobby's settings and launch.
//
// Locks: serverAccessMutex before any slot mutex; slot mutexes one at a time
// in ascending index (switchSlot: the source's first); an entry of the slot
// table is read or replaced only under its slot mutex. A broadcast never
// removes a slot: it marks a dropped one, and update removes marked slots with
// no slot mutex held.
//
// The class is split over files by concern: the slot table
// (server_interface_slots.cpp), the slots' reading in the lobby
// (server_interface_slot_events.cpp), the refused peers' blocking and notices
// (server_interface_strangers.cpp), broadcasting and the queues
// (server_interface_broadcast.cpp), the content offered, the lobby settings
// and the launch (server_interface_settings.cpp), and the join of a running
// match (server_interface_join.cpp). In the match (server_interface_match.cpp)
// the server gathers every slot's orders and sends each key frame's command
// list to every player, relays chat and markers, holds the start barrier, and
// watches the clients' lag (server_lag_control.cpp). ServerPublishing
// announces the game to the master server and reports its state.
class ServerInterface : public GameNetworkInterface,
                        public ConnectionSlotCallbackInterface,
                        public ServerFileAccess {
public:
    struct BadConnectAttemptRecord {
        uint64_t count = 0;
        int64_t lastAttemptTime = 0;
    };
    struct QueuedTextMessage {
        std::string text;
        int teamIndex = -1;
        bool echoLocal = false;
        std::string targetLanguage;
    };

    // How long a settings change waits for the clients' content check answers.
    static const int dataCheckAckWaitSeconds = 5;

    // The ports come from "PortServer" (file transfers: that port + 100,
    // listened on from the first slot on) and "ServerAdminPort"; a game port
    // that cannot be bound raises when the first slot is added.
    explicit ServerInterface(bool publishEnabled, ClientLagCallbackInterface *clientLagCallback = nullptr);
    ~ServerInterface() override;

    void setClientLagCallback(ClientLagCallbackInterface *callback) { clientLagCallback = callback; }

    // ---- NetworkInterface / GameNetworkInterface ----

    Shared::Platform::Mutex *getServerAccessMutex() override { return serverAccessMutex; }
    Shared::Platform::Socket *getSocket(bool = true) override { return &serverSocket; }
    void close() override;
    std::string getHumanPlayerName(int index = -1) override;
    int getPlayerIndex() const override;
    std::string getIpAddress(bool = true) override { return serverSocket.getIpAddress(); }
    bool isHandshakeComplete() const override { return false; }
    // The "ServerInterface" node (session keys masked); never read back.
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;

    // Drives the slots: sends what was queued, removes the slots broadcasts
    // found gone, in the lobby hands every slot's worker its pass (without
    // waiting for it: what a pass read is relayed by a later update), closes
    // clients that never finished the handshake; in the match gathers the
    // clients' orders and runs lag control; in both relays chat and markers
    // and reports the workers' errors.
    void update() override;
    void updateLobby() override {}
    // Sends the key frame's command list (every order requested since the
    // last one, taken from the back) to every player; the host executes the
    // same list.
    void updateKeyframe(int frameCount) override;
    void setCurrentFrameCount(int frameCount) override { currentFrameCount = frameCount; }
    // The start barrier: waits (99 s at most) for every connected client's
    // Ready, then answers each with the host's. The slots' workers read the
    // clients' messages meanwhile; this thread takes what they found and
    // never waits for a peer's bytes. False when the match must
    // not start (time-out, an unexpected message, the host's cancel); the
    // quit flag is then set.
    bool waitUntilReady(Shared::Util::Checksum *checksum) override;
    // Sends the player the quit and closes its slot, under the slot's lock.
    void disconnectPlayerSlot(int playerIndex) override;
    // Reads and handles a message that may come while the barrier waits;
    // false, with nothing read, for any other type. Chat and markers are
    // relayed only when they name the sender (the slot's player and faction,
    // found before the slot's lock was taken).
    bool shouldDiscardNetworkMessage(NetworkMessageType type, ConnectionSlot *slot, int lockedSlotIndex,
                                     const SenderIdentity &sender);

    void sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                         const std::string &targetLanguage) override;
    void sendTextMessage(const std::string &text, int teamIndex, bool echoLocal, const std::string &targetLanguage,
                         int lockedSlotIndex);
    // A text to all players that quotes a peer the host refused: sent as no
    // player's (index -1), so that no one reads it as the host's own words.
    void sendRefusedPeerText(const std::string &text, int lockedSlotIndex);
    // Tells the player of that slot why the host drops it, ahead of the
    // close; the slot's lock is taken here.
    void sendDroppedNotice(int playerIndex, const std::string &reason);
    void quitGame(bool userManuallyQuit) override;
    void sendMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex, const std::string &note,
                             int playerIndex) override;
    void sendUnMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) override;
    void sendHighlightCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) override;
    std::string getStatusText() override { return getConnectionStatusText(); }

    // ---- ConnectionSlotCallbackInterface ----

    bool isClientConnected(int playerIndex) override;
    bool getAllowInGameJoin() override { return allowInGameJoin.load(); }
    ConnectionSlot *getSlot(int playerIndex, bool lockMutex) override;
    Shared::Platform::Mutex *getSlotMutex(int playerIndex) override { return slotMutexes[playerIndex]; }

    // ---- Slots ----

    void addSlot(int playerIndex);
    // lockedSlotIndex: the slot mutex the caller holds, -1 for none.
    void removeSlot(int playerIndex, int lockedSlotIndex = -1);
    // False when the indexes are equal, the source has no slot, or the target
    // has none or holds a client.
    bool switchSlot(int fromPlayerIndex, int toPlayerIndex);
    void updateListenerBacklog();
    void checkListenerSlots();
    void notifyBadClientConnectAttempt(const std::string &address);
    // Whether the players are to be told of a peer at this address whose
    // binary differs: once a minute for each address, and at most one such
    // notice every few seconds for all strangers together, so that no number
    // of strangers, reconnecting or from many addresses, can fill their chat.
    // The strangers left unsaid are counted; the update tells the count.
    bool takeVersionMismatchNotice(const std::string &address);
    // How often the players are told of strangers of another binary at most.
    static const int versionMismatchNoticeIntervalSeconds = 5;
    // The host's own blocking of a player's address, and its undoing.
    void blockAddress(const std::string &address) { serverSocket.addIPAddressToBlockedList(address); }
    void clearBlockedAddresses() { serverSocket.clearBlockedIPAddressList(); }
    int getSlotCount();
    int getOpenSlotCount();
    // Only unconnected slots when unconnectedOnly; the earliest connected.
    ConnectionSlot *findSlotForUUID(const std::string &uuid, bool unconnectedOnly);
    // The unconnected slot a returning player left: its unique id and the
    // rejoin secret it was given both match; null otherwise.
    ConnectionSlot *findSlotForRejoin(const std::string &uuid, const std::string &secret);
    // Whether a slot other than the given one is free for anyone: not
    // connected, taking connections, not kept for a player who left.
    bool hasFreeSlotForNewPlayer(int exceptIndex);
    // Whether another slot than exceptIndex holds the session key.
    bool isSessionKeyInUse(int key, int exceptIndex);
    // The file server learns which addresses belong to the players.
    void registerClientAddress(int playerIndex, uint32_t socketAddress, uint32_t reportedAddress);

    bool isAnySlotRejoined();
    bool isAnyClientReadyToJoinMatch();
    bool areAllClientsReadyToResume();

    void setAllowInGameJoin(bool value) { allowInGameJoin = value; }
    bool getMatchStarted() const { return matchStarted.load(); }
    // Set by the start synchronisation.
    void setMatchStarted(bool value) { matchStarted = value; }
    bool getGameLaunched() const { return gameLaunched.load(); }
    // Gateway searches the launches started (for a host that publishes, or a
    // headless one, that opened join slots).
    int getUPnPDiscoveryCount() const { return upnpDiscoveryCount.load(); }
    int getCurrentFrameCount() const { return currentFrameCount.load(); }
    int64_t getMatchStartTime() const { return matchStartTime.load(); }
    bool getClientRequestedLaunch() const { return clientRequestedLaunch.load(); }
    void setClientRequestedLaunch(bool value) { clientRequestedLaunch = value; }
    bool isServerExiting() const { return serverExiting.load(); }
    FileTransferServer *getFileTransferServer() { return fileTransferServer.get(); }
    int getGamePort() const { return gamePort; }

    // The match installs the lookup of its units; it is called on the
    // match's thread alone, when the clients' orders are gathered. Without
    // one no unit order passes a slot.
    void setUnitLookup(const NetworkCommandSenderCheck::UnitLookup &lookup);

    // The errors the workers reported in the last update.
    std::vector<std::string> getLastSlotErrors();

    // ---- Broadcasting and queues ----

    void broadcastMessage(NetworkMessage *message, int excludedSlotIndex = -1, int lockedSlotIndex = -1);
    void broadcastMessageToConnectedClients(NetworkMessage *message, int excludedSlotIndex = -1);
    void queueBroadcastMessage(NetworkMessage *message, int excludedSlotIndex = -1);
    void queueTextMessage(const std::string &text, int teamIndex, bool echoLocal, const std::string &targetLanguage);
    void processBroadCastMessageQueue();
    void processTextMessageQueue();
    std::size_t getBroadcastQueueLength();

    // ---- Lobby settings and launch ----

    void setGameSettings(GameSettings *settings, bool waitForClientAck);
    void validateGameSettings(GameSettings *settings);
    void broadcastGameSetup(GameSettings *gameSettingsBuffer, bool setGameSettingsBuffer = false);
    int getGameSettingsUpdateCount();
    SwitchSetupRequest **getSwitchSetupRequests();
    SwitchSetupRequest *getSwitchSetupRequest(int playerIndex);
    void setSwitchSetupRequest(int playerIndex, SwitchSetupRequest *request);
    Shared::Platform::Mutex *getSwitchSetupRequestsMutex() { return switchSetupRequestsMutex; }
    int getConnectedSlotCount(bool handshakenOnly);
    bool hasClientConnection();
    bool launchGame(const GameSettings *settings);

    const std::vector<std::string> &getMapFiles() const { return mapFiles; }

    // ---- Publishing and admin status (ServerPublishing does the work) ----

    ServerPublishing &getPublishing() const { return *publishing; }
    std::map<std::string, std::string> publishToMasterserver();
    std::map<std::string, std::string> publishToMasterserverStats();
    std::string WriteStatusReport(bool textOnly);
    std::string getConnectionStatusText();
    // Set by the host lobby from its own publishing state.
    void setNeedToRepublishToMasterserver(bool value);
    // The match hands its statistics over on each update; null is ignored.
    void setGameStats(const Stats *stats);
    // Null when it was refused or could not be made.
    Shared::Platform::ServerSocket *getAdminSocket() { return adminSocket.get(); }
    // ---- Lag control (server_lag_control.cpp) ----

    struct LagCheckResult {
        bool exceeded = false;
        bool warned = false;
    };
    // The limits, read from the settings when the server is made; 0 or
    // less turns a limit off.
    struct LagLimits {
        double maxFrameCountLagAllowed = 30;
        double maxClientLagTimeAllowed = 25;
        double maxFrameCountLagAllowedEver = 30;
        double maxClientLagTimeAllowedEver = 25;
        double warnFrameCountLagPercent = 0.50;
    };
    // Warns, or drops the client of a slot that is too far behind (texts
    // to every player unless skipTexts).
    LagCheckResult clientLagCheck(ConnectionSlot *slot, bool skipTexts);
    const LagLimits &getLagLimits() const { return lagLimits; }
    bool isAutoPausedForLag() const { return autoPausedForLag.load(); }

    // The lag checks begin this long after the start of the match and run
    // at most this often.
    static const int lagCheckGraceSeconds = 15;
    static const int lagCheckIntervalSeconds = 4;
    static const int autoPauseMillis = 15000;
    static const int maxAutoPausesPerSlot = 3;
    static const int pausedKeyframeMillis = 4000;

private:
    // ---- The match (server_interface_match.cpp) ----
    void checkHandshakeTimeouts();
    void gatherClientCommands();
    // Every slot's gathered records went out with this key frame.
    void noteKeyFrameSentToSlots();
    void dispatchPendingMessages();
    void handOverAdmin();
    void refreshLoadingStatus(int64_t elapsedMillis, const std::string &waiting);
    // The key's text in each player language (else the English one), to
    // every player; shown on the host in its own language.
    void sendToEveryLanguage(const char *key, const std::string &english);

    // ---- Lag control ----
    void readLagLimits();
    void runTimedLagCheck(std::vector<std::string> &errors);
    void checkForLaggingClients(std::vector<std::string> &errors);
    void requestAutoPauseForLag(int slotIndex, ConnectionSlot *slot);
    void autoResumeAfterLagPause();
    void sendLagText(ConnectionSlot *slot, const char *key, const char *english, double lagCount, double lagTime);

    // The count of the strangers of another binary the players were not told
    // of, once the next notice may go.
    void tellUnsaidVersionMismatches();
    void createAdminSocket();
    void findContent();
    void startFileServer();
    // The file server from which players who join the running match fetch
    // its saved game ("temp" account); started by a launch that lets players
    // join, stopped with the server.
    void startJoinFileServer();
    void stopJoinFileServer();
    static void checkPlayerIndex(int index, const char *function, const char *what = "playerIndex");
    void removeMarkedSlots();
    void runSlotEvents();
    // Gives the slot's worker one event of that kind (SlotEvent::Kind); the
    // event's id.
    int64_t handSlotEvent(ConnectionSlot *slot, int index, int kind, bool hasData);
    // The workers' errors and the update's own, logged and kept.
    void collectSlotErrors(std::vector<std::string> &errors);
    // For each connected slot (each under its slot mutex), whether its client
    // has answered the last content check.
    bool allConnectedSlotsAcknowledged();
    void waitForDataCheckAcks();
    // Content the server lacks goes back to what the stored settings name.
    void revertMissingTilesetAndTech(GameSettings *settings);
    void sendToSlot(int index, NetworkMessage *message, int excludedSlotIndex, int lockedSlotIndex);

    ConnectionSlot *slots[GameConstants::maxPlayers] = {};
    Shared::Platform::Mutex *slotMutexes[GameConstants::maxPlayers] = {};
    Shared::Platform::ServerSocket serverSocket;
    int gamePort = 0;
    Shared::Platform::Mutex *switchSetupRequestsMutex;
    SwitchSetupRequest *switchSetupRequests[GameConstants::maxPlayers] = {};
    Shared::Platform::Mutex *serverAccessMutex;
    std::atomic<int> currentFrameCount{0};
    // The key frame's list, made once: its commands keep their room.
    NetworkMessageCommandList keyFrameList;
    std::atomic<int64_t> matchStartTime{0};
    std::unique_ptr<FileTransferServer> fileTransferServer;
    bool fileServerStarted = false;
    Shared::Platform::FTPServerThread *joinFileServer = nullptr;
    std::atomic<bool> serverExiting{false};
    int64_t lastSlotEventId = 1;
    Shared::Platform::Mutex *textMessageQueueMutex;
    std::vector<QueuedTextMessage> textMessageQueue;
    Shared::Platform::Mutex *broadcastMessageQueueMutex;
    std::vector<std::pair<NetworkMessage *, int>> broadcastMessageQueue;
    Shared::Platform::Mutex *broadcastInProgressMutex;
    bool broadcastInProgress = false;
    std::atomic<bool> clientRequestedLaunch{false};
    std::vector<std::string> mapFiles;
    std::vector<std::string> mapsByPlayerCount[GameConstants::maxPlayers + 1];
    std::vector<std::string> techTreeFiles;
    std::vector<std::string> tilesetFiles;
    Shared::Platform::Mutex *badAttemptsMutex;
    std::map<std::string, BadConnectAttemptRecord> badClientConnectAttempts;
    // Address to the time the players were last told of its other binary;
    // the time of the last notice of any stranger, and the strangers refused
    // since without one (all under badAttemptsMutex).
    std::map<std::string, int64_t> versionMismatchNoticeTimes;
    int64_t lastVersionMismatchNoticeTime = 0;
    int unsaidVersionMismatches = 0;
    std::unique_ptr<Shared::Platform::ServerSocket> adminSocket;
    std::unique_ptr<ServerPublishing> publishing;
    std::atomic<bool> matchStarted{false};
    int gameSettingsUpdateCount = 0;
    std::atomic<bool> allowInGameJoin{false};
    std::atomic<bool> gameLaunched{false};
    std::atomic<int> upnpDiscoveryCount{0};
    int64_t lastListenerSlotCheckTime = 0;
    std::atomic<int64_t> joinResumeTime{0};
    ClientLagCallbackInterface *clientLagCallback;
    const bool publishEnabled;
    Shared::Platform::Mutex *lookupMutex;
    NetworkCommandSenderCheck::UnitLookup unitLookup;
    std::vector<std::string> lastSlotErrors;
    LagLimits lagLimits;
    std::atomic<int64_t> lastLagCheckTime{0};
    std::atomic<bool> autoPausedForLag{false};
    Shared::PlatformCommon::Chrono autoPauseTimer;
    Shared::PlatformCommon::Chrono lastCommandListTimer;
};

}}  // namespace Zorvan::Game
