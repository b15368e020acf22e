#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "network/network_command.h"
#include "network/network_command_sender_check.h"
#include "network/network_interface.h"
#include "network/peer_texts.h"
#include "network/sender_identity.h"
#include "platform/posix/socket.h"

namespace Zorvan { namespace Game {

class ConnectionSlotThread;
class NetworkMessageLaunch;
class ServerInterface;
struct SlotEvent;

// The host's end of one player connection: it accepts a client on a free slot,
// runs the host's side of the handshake, reads every message the client sends
// and keeps what the server needs to know of that player. Each slot has one
// worker thread (ConnectionSlotThread) that runs its update.
//
// The class is split over files by concern: the pass over the connection and
// the message loop (connection_slot_reading.cpp), the handshake
// (connection_slot_handshake.cpp), a returning or joining player and its
// Ready (connection_slot_join.cpp), launch, set-up and switch requests
// (connection_slot_requests.cpp), command lists (connection_slot_commands.cpp)
// and the content check (connection_slot_content_check.cpp).
//
// Everything a client sends is outside input: a message the slot cannot read
// whole, or one it does not take at that point, puts the stream out of step,
// so the slot closes the connection (a failed check of the host's own files
// only reports). Orders and requests that name another player than the
// connection's own are dropped and logged.
class ConnectionSlot : public NetworkInterface {
public:
    // How long an accepted client may take to answer the greeting.
    static const int handshakeTimeoutSeconds = 10;
    // How long a connection closed after sending still takes the client's
    // bytes, so that they raise no reset, before its handle is closed.
    static const int closeLingerMillis = 30000;
    // The most records a client's lists bring into one key frame: far above
    // what a player's clicks make, far below what a key frame's list holds
    // for every player. The rest are dropped.
    static const int maxRecordsPerKeyFrame = 1024;

    ConnectionSlot(ServerInterface *serverInterface, int playerIndex);
    ~ConnectionSlot() override;

    // ---- NetworkInterface ----

    Shared::Platform::Mutex *getServerAccessMutex() override;
    Shared::Platform::Socket *getSocket(bool mutexLock = true) override;
    void close() override;
    // Closes the connection once what was sent went out to the client, for
    // up to closeLingerMillis: the client reads the host's last words (why
    // it was dropped) even when its program stood still and its receive
    // window is shut. A full close would answer the client's next bytes
    // with a reset, which throws the words still queued for it away.
    void closeAfterSending();
    std::string getHumanPlayerName(int index = -1) override;
    int getPlayerIndex() const override { return playerIndex.load(); }
    std::string getIpAddress(bool mutexLock = true) override;
    void sendMessage(NetworkMessage *networkMessage) override;
    bool isConnected() override;
    bool isHandshakeComplete() const override { return gotIntro.load(); }
    // Whether the host's greeting went out on this connection: broadcasts
    // skip a client accepted but not yet greeted.
    bool isGreeted() const { return greeted.load(); }
    void saveGame(Shared::Xml::XmlNode *) const override {}

    // ---- The update ----

    // One pass over the connection; never throws (errors go to the thread
    // error list). One pass at a time per slot, whichever thread runs it.
    void update(bool acceptNewClient, int lockedSlotIndex);
    // The worker's rule: a pass when data waits, or when the slot may take a
    // client and has none.
    void updateSlot(bool hasData, int lockedSlotIndex);
    void checkHandshakeTimeout();
    // The worker's read for the start barrier: the next message of a slot
    // not yet ready, if one waits. A Ready, or a message the barrier does not
    // take, is kept for the main thread (takeStartBarrierOutcome); chat,
    // markers and the other kinds the barrier allows are handled at once.
    void readAtStartBarrier(int lockedSlotIndex);
    struct StartBarrierOutcome {
        bool ready = false;
        // nmtInvalid when none came.
        NetworkMessageType unexpectedType = nmtInvalid;
    };
    // What the last reads found, once.
    StartBarrierOutcome takeStartBarrierOutcome();

    // ---- The worker ----

    void queueSlotEvent(const SlotEvent *event);
    bool isSlotEventDone(int64_t eventId);
    // Whether the worker still has an event to finish (false without a
    // running worker): the server hands a slot nothing more meanwhile.
    bool hasOpenSlotEvent();
    void setSocketReadMode(bool value);
    void setPlayerIndex(int value);

    // ---- State the server, lag control and the match read ----

    std::string getName() const;
    std::string getLanguage() const;
    std::string getPlayerUUID() const;
    std::string getPlatform() const;
    std::string getVersionString() const;
    // The lobby reads these on every update.
    void copyPeerTextsTo(PeerTexts &texts) const;
    int getSessionKey() const { return sessionKey.load(); }
    // Whether a returning player's secret is the one this slot gave its last
    // client (kept, like the unique id, after that client left).
    bool holdsRejoinSecret(const std::string &secret) const;
    // Whether this free slot is kept for the player who played its faction
    // and left the running match: it holds that player's unique id and
    // secret until the player comes back or the match ends, and takes a new
    // connection only when no other free slot does (a new player who had to
    // come in on it then takes the seat).
    bool isKeptForAbsentPlayer();
    uint32_t getClientReportedAddress() const { return clientReportedAddress.load(); }
    int64_t getConnectedTime() const { return connectedTime.load(); }
    void setConnectedTime(int64_t value) { connectedTime = value; }
    int getNetworkPlayerStatus() const { return networkPlayerStatus.load(); }
    int getCurrentFrameCount() const { return currentFrameCount.load(); }
    int64_t getLastCommandListTime() const { return lastCommandListTime.load(); }
    void setLastCommandListTime(int64_t value) { lastCommandListTime = value; }
    int getCurrentLagCount() const { return currentLagCount.load(); }
    void setCurrentLagCount(int value) { currentLagCount = value; }
    bool getLagWarningSent() const { return lagWarningSent.load(); }
    void setLagWarningSent(bool value) { lagWarningSent = value; }
    int getAutoPauseCount() const { return autoPauseCount.load(); }
    void incrementAutoPauseCount() { ++autoPauseCount; }

    bool isReady() const { return ready.load(); }
    void setReady(bool value) { ready = value; }
    bool getDataCheckAcknowledged() const { return dataCheckAcknowledged.load(); }
    // True once for each content status of the client that arrived with a
    // mismatch: the host's lobby tells the players of each, and of nothing
    // before the status came.
    bool takeDataCheckMismatchReport() { return dataCheckMismatchUnreported.exchange(false); }
    void setDataCheckAcknowledged(bool value) { dataCheckAcknowledged = value; }
    bool getAcceptsConnections() const { return acceptsConnections.load(); }
    void setAcceptsConnections(bool value) { acceptsConnections = value; }
    bool getLagCheckExempt() const { return lagCheckExempt.load(); }
    bool getJoiningRunningMatch() const { return joiningRunningMatch.load(); }
    bool getJoinLaunchReceived() const { return joinLaunchReceived.load(); }
    void setJoinLaunchReceived(bool value) { joinLaunchReceived = value; }
    bool getRejoinedSlot() const { return rejoinedSlot.load(); }
    void setRejoinedSlot(bool value) { rejoinedSlot = value; }
    bool getReadyToResume() const { return readyToResume.load(); }
    void setReadyToResume(bool value) { readyToResume = value; }
    bool getJoinReadySent() const { return joinReadySent.load(); }
    void setJoinReadySent(bool value) { joinReadySent = value; }

    void markJoiningRunningMatch();
    void markReadyForMatch();

    // A broadcast found the client gone during a match; the server's next
    // update removes the slot (never the broadcast itself, which holds slot
    // mutexes that the removal must not be taken under).
    void markForRemoval() { removalPending = true; }
    bool isMarkedForRemoval() const { return removalPending.load(); }

    // The platform handle of the socket; INVALID_PLATFORM_SOCKET without one.
    Shared::Platform::PLATFORM_SOCKET getSocketHandle();
    // Whether bytes of the client wait on the socket (none without one).
    bool hasDataToRead();
    bool hasValidSocketHandle();
    // Under the socket lock, so that a close of another thread cannot take
    // the socket away meanwhile.
    void setSocketBlocking(bool value);
    // With clearList the orders are taken in the same hold.
    std::vector<NetworkCommand> getPendingNetworkCommands(bool clearList);
    // The records gathered since the last key frame went out with this one:
    // their room is free again.
    void noteKeyFrameSent();
    // The unit orders among the commands whose unit this player may order,
    // and that unit can carry out; the others are logged and dropped. On the
    // match's thread only: the lookup reads its world.
    std::vector<NetworkCommand> keepOrdersTheUnitsAllow(const std::vector<NetworkCommand> &commands,
                                                        const NetworkCommandSenderCheck::UnitLookup &lookup);
    std::vector<std::string> copyThreadErrorList();
    // The records the sender checks dropped, for the log and for tests.
    int getDroppedCommandCount() const { return droppedCommandCount.load(); }

private:
    typedef std::vector<std::pair<std::string, uint32_t>> DataCheckFileList;

    void setSocket(Shared::Platform::Socket *newSocket);
    void acceptClient(bool acceptNewClient);
    void readMessages(int lockedSlotIndex);
    // False when the pass is to end.
    bool handleMessage(NetworkMessageType type, int lockedSlotIndex, bool &textContinue, bool &cellContinue);
    void handleIntro(int lockedSlotIndex);
    bool checkClientVersion(const std::string &clientVersion, const std::string &clientName, int lockedSlotIndex);
    void registerClientAddress();
    void handleRejoin(const std::string &uuid, const std::string &returnedSecret);
    void forgetRejoinSecret();
    // The identity of the player who left this slot, set aside while another
    // connection's handshake runs on it.
    struct AbsentPlayer {
        std::string name;
        std::string uuid;
        std::string secret;
    };
    // Under textMutex: called at the accept, with the slot's texts.
    void setAbsentPlayerAsideLocked();
    // What a connection that goes without taking the slot leaves: the absent
    // player's identity back in place.
    void restoreAbsentPlayer();
    // Whether the connection is the absent player itself, back on its own
    // slot; then the identity set aside is done with.
    bool takesBackOwnSlot(const std::string &uuid, const std::string &returnedSecret);
    AbsentPlayer takeAbsentPlayer();
    void adoptAbsentPlayer(const AbsentPlayer &player);
    void handleReady();
    bool handleLaunchRequest(NetworkMessageType type);
    bool takesAdminSlots(const NetworkMessageLaunch &launch);
    // Gathers the drops of one list (or one batch of unit checks) for the
    // log: a line for each of the first few, then one line with the count of
    // the rest, so that a flood of bad records cannot flood the log.
    class DroppedCommandLog {
    public:
        explicit DroppedCommandLog(ConnectionSlot &slot) : slot(slot) {}
        ~DroppedCommandLog();
        DroppedCommandLog(const DroppedCommandLog &) = delete;
        DroppedCommandLog &operator=(const DroppedCommandLog &) = delete;
        void add(const NetworkCommand &command, const std::string &reason);
        // Records beyond the key frame's room, in one line.
        void addOverflow(int count);

    private:
        static const int maxLinesPerBatch = 16;
        ConnectionSlot &slot;
        int logged = 0;
        int unlogged = 0;
    };

    void handleCommandList();
    // How many of wanted records still fit into the next key frame's room;
    // those are taken.
    int takeKeyFrameRoom(int wanted);
    // The stream's end (after sending, or at once), then the slot's state.
    void closeConnection(bool afterSending);
    void handleGameDataStatus();
    void handleFileCheck();
    void handleFileRequest();
    void handleSwitchRequest();
    // The bad-attempt reaction: logs, reports the address, closes.
    void badAttempt(NetworkMessageType type);
    // A record that did not arrive whole (the peer went, or stalled past the
    // record's bound): one line says so, and the connection is closed. A
    // broken link is no bad connect attempt: the address is not reported.
    void closeForIncompleteRecord(NetworkMessageType type);
    // A stream out of step: the slot is closed, the text noted.
    // Logs one line (the peer's address and the reason, without the
    // error's stack trace) and closes the connection.
    void refuseClient(const std::string &errorText);
    void protocolError(const std::string &text);
    void sendFileCheck(int fileIndex);
    bool isAdminSession() const;
    int ownFactionIndex() const;
    SenderIdentity identity() const;
    void waitForLaggingClient(bool &waitForLag, bool &waitedForLag);

    ServerInterface *serverInterface;
    Shared::Platform::Mutex *socketMutex;
    Shared::Platform::Socket *socket = nullptr;
    Shared::Platform::Mutex *socketChangeMutex;
    Shared::Platform::Mutex *pendingCommandsMutex;
    Shared::Platform::Mutex *sendMutex;
    // One pass at a time: the worker and a settings wait never read the socket
    // at once.
    Shared::Platform::Mutex *updateMutex;
    // Guards the player's texts, which other threads read.
    Shared::Platform::Mutex *textMutex;
    ConnectionSlotThread *slotThread = nullptr;

    std::atomic<int> playerIndex;
    std::string name;
    std::string language;
    std::string playerUUID;
    // Handed to this slot's client in the greeting alone; never logged.
    std::string rejoinSecret;
    std::string platform;
    std::string versionString;
    std::atomic<bool> ready{false};
    DataCheckFileList dataCheckFiles;
    std::atomic<bool> dataCheckAcknowledged{false};
    std::atomic<bool> dataCheckMismatchUnreported{false};
    std::atomic<int64_t> connectedTime{0};
    std::atomic<bool> gotIntro{false};
    std::atomic<bool> greeted{false};
    std::vector<NetworkCommand> pendingNetworkCommands;
    std::atomic<int> currentFrameCount{0};
    std::atomic<int> currentLagCount{0};
    std::atomic<int64_t> lastCommandListTime{0};
    std::atomic<bool> lagWarningSent{false};
    std::atomic<int> sessionKey{0};
    std::atomic<uint32_t> clientReportedAddress{0};
    std::atomic<int> networkPlayerStatus{0};
    std::atomic<bool> lagCheckExempt{false};
    std::atomic<bool> joiningRunningMatch{false};
    std::atomic<bool> acceptsConnections{true};
    std::atomic<bool> joinLaunchReceived{false};
    std::atomic<bool> rejoinedSlot{false};
    // The slot's player played its faction in this match (its Ready came).
    std::atomic<bool> playedInMatch{false};
    AbsentPlayer absentPlayer;
    std::atomic<bool> readyToResume{false};
    std::atomic<bool> joinReadySent{false};
    std::atomic<int> autoPauseCount{0};
    std::atomic<bool> removalPending{false};
    std::atomic<bool> startBarrierReady{false};
    std::atomic<int> startBarrierUnexpectedType{nmtInvalid};
    std::atomic<int> droppedCommandCount{0};
    // Under pendingCommandsMutex: the records taken from this slot's lists
    // that no key frame carried yet, and those of them the host gathered
    // since its last key frame. The room of a key frame is what those leave:
    // a list counted before one key frame but gathered after it shares the
    // next one with the lists that follow.
    int unsentRecords = 0;
    int gatheredRecords = 0;
    std::vector<std::string> threadErrors;
    Shared::Platform::Mutex *threadErrorsMutex;
};

}}  // namespace Zorvan::Game
