#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "facilities/game_constants.h"
#include "global/game_settings.h"
#include "graphics/vec.h"
#include "network/network_marked_cell.h"
#include "network/network_message_ping.h"
#include "network/network_types.h"

namespace Shared {
namespace Platform {
class Mutex;
class Socket;
}  // namespace Platform
namespace Xml {
class XmlNode;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class Faction;
class NetworkMessage;

// One chat text as a peer sent it (or as it was echoed locally).
struct NetworkChatEntry {
    NetworkChatEntry() = default;
    NetworkChatEntry(const std::string &text, int teamIndex, int playerIndex, const std::string &targetLanguage)
        : text(text), teamIndex(teamIndex), playerIndex(playerIndex), targetLanguage(targetLanguage) {}

    std::string text;
    // -1: every player.
    int teamIndex = -1;
    int playerIndex = -1;
    // Empty: every language.
    std::string targetLanguage;
};

// A map marker a player took away.
struct NetworkUnMarkedCell {
    Shared::Graphics::Vec2i targetPos;
    // Filled by the match when it applies the removal.
    const Faction *faction = nullptr;
    int factionIndex = -1;
};

// A marker or highlight as a peer reports it; the match fills its faction.
NetworkMarkedCell makeNetworkMarkedCell(const Shared::Graphics::Vec2i &targetPos, int factionIndex,
                                        const std::string &note, int playerIndex);

// What every end of a game connection shares, whatever its role: the match
// settings it knows, the outcome of the last content check, the last ping,
// the inboxes that the network side fills and the match drains, this
// machine's per-faction check values, and the reading of a message in two
// steps (its type byte, then its body by the class the byte names).
//
// The inboxes and the ping are read and written by the reading thread and the
// match's thread at once, hence inboxMutex; each getter that empties a list
// copies and empties it in one hold, so no entry is lost or taken twice.
class NetworkInterface {
public:
    // Shows a network error to the user: (text, exit program).
    typedef void (*DisplayMessageFunction)(const char *text, bool exitProgram);

    NetworkInterface();
    virtual ~NetworkInterface();
    NetworkInterface(const NetworkInterface &) = delete;
    NetworkInterface &operator=(const NetworkInterface &) = delete;

    // ---- What each kind of end provides ----

    // The lock of the requested orders; none where a single thread touches them.
    virtual Shared::Platform::Mutex *getServerAccessMutex() = 0;
    virtual Shared::Platform::Socket *getSocket(bool mutexLock = true) = 0;
    virtual void close() = 0;
    virtual std::string getHumanPlayerName(int index = -1) = 0;
    virtual int getPlayerIndex() const = 0;
    virtual std::string getIpAddress(bool mutexLock = true) = 0;
    virtual bool isHandshakeComplete() const = 0;
    virtual void saveGame(Shared::Xml::XmlNode *rootNode) const = 0;

    virtual void sendMessage(NetworkMessage *networkMessage);
    virtual bool isConnected();

    // ---- Reading messages ----

    // The type byte of the next message, consumed; nmtInvalid when nothing is
    // waiting (within the wait, in microseconds) or the socket is gone. A byte
    // that names no message raises talvor_runtime_error "Invalid message
    // type: " once the handshake is done; before it the byte is handed on for
    // the caller to refuse as unexpected.
    NetworkMessageType getNextMessageType(int waitMicroseconds = 0);
    bool receiveMessage(NetworkMessage *networkMessage);
    // For the launch message, whose class reads two types.
    bool receiveMessage(NetworkMessage *networkMessage, NetworkMessageType type);
    // The type of the record that did not arrive whole within its bound and
    // so closed the connection (also while its read is still on its way
    // out); -1 when none did.
    int getCutRecordType();
    void clearCutRecord() { cutRecordType = -1; }

    // Logs the text, closes the connection when asked, and hands the text to
    // the process's error display; without one, raises it as
    // talvor_runtime_error.
    void DisplayErrorMessage(const std::string &text, bool closeSocket = true);

    static void setErrorDisplayCallback(DisplayMessageFunction callback) { errorDisplayCallback = callback; }
    static DisplayMessageFunction getErrorDisplayCallback() { return errorDisplayCallback; }

    // ---- Settings and content check ----

    virtual GameSettings *getGameSettings() { return &gameSettings; }
    virtual bool allCRCsMatch() const { return mapCRCMatches && tilesetCRCMatches && techCRCMatches; }
    virtual void setMapCRCMatches(bool value) { mapCRCMatches = value; }
    virtual void setTilesetCRCMatches(bool value) { tilesetCRCMatches = value; }
    virtual void setTechCRCMatches(bool value) { techCRCMatches = value; }
    virtual bool getMapCRCMatches() const { return mapCRCMatches; }
    virtual bool getTilesetCRCMatches() const { return tilesetCRCMatches; }
    virtual bool getTechCRCMatches() const { return techCRCMatches; }

    std::string getTechMismatchReport() const { return techMismatchReport; }
    void setTechMismatchReport(const std::string &value) { techMismatchReport = value; }
    bool getDataCheckReceived() const { return dataCheckReceived; }
    void setDataCheckReceived(bool value) { dataCheckReceived = value; }

    // ---- Inboxes ----

    void addChatInfo(const NetworkChatEntry &entry);
    std::vector<NetworkChatEntry> getChatTextList(bool clearList);
    void clearChatInfo();

    void addMarkedCell(const NetworkMarkedCell &cell);
    std::vector<NetworkMarkedCell> getMarkedCellList(bool clearList);
    void clearMarkedCellList();

    void addUnMarkedCell(const NetworkUnMarkedCell &cell);
    std::vector<NetworkUnMarkedCell> getUnMarkedCellList(bool clearList);
    void clearUnMarkedCellList();

    // A faction flashes one cell at a time: its earlier highlight goes.
    void addHighlightedCell(const NetworkMarkedCell &cell);
    std::vector<NetworkMarkedCell> getHighlightedCellList(bool clearList);
    void clearHighlightedCellList();

    // ---- Ping ----

    void setLastPing(const NetworkMessagePing &ping);
    void setLastPingReceivedNow();
    NetworkMessagePing getLastPing();
    // Seconds since the last ping arrived.
    double getLastPingLag();

    // ---- Per-faction check values of the current frame ----

    // Indexes outside 0..7 are refused with talvor_runtime_error.
    void setLocalFactionCRC(int index, uint32_t value);
    uint32_t getLocalFactionCRC(int index);

private:
    static void checkFactionIndex(int index);

    bool mapCRCMatches = false;
    bool tilesetCRCMatches = false;
    bool techCRCMatches = false;
    std::string techMismatchReport;
    bool dataCheckReceived = false;
    NetworkMessagePing lastPing;
    std::vector<NetworkChatEntry> chatTextList;
    std::vector<NetworkMarkedCell> markedCellList;
    std::vector<NetworkUnMarkedCell> unmarkedCellList;
    std::vector<NetworkMarkedCell> highlightedCellList;
    Shared::Platform::Mutex *inboxMutex;
    Shared::Platform::Mutex *factionCRCMutex;
    uint32_t localFactionCRCs[GameConstants::maxPlayers] = {};
    GameSettings gameSettings;

    static DisplayMessageFunction errorDisplayCallback;

    // Written by the thread that reads the peer, read by the one that tells
    // the player.
    std::atomic<int> lastRecordType{-1};
    std::atomic<int> cutRecordType{-1};

    bool noteReceived(Shared::Platform::Socket *socket, bool received);
};

}}  // namespace Zorvan::Game
