#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "network/game_network_interface.h"

namespace Zorvan { namespace Game {

// The interface of a match that no peer takes part in. A local match will run
// through the host's interface with no clients once the game server exists;
// until then the match sends its markers and highlights here, which keeps them
// in order (so that the match's callers can be checked) and sends nothing.
class LocalGameNetworkInterface : public GameNetworkInterface {
public:
    struct SentMessage {
        NetworkMessageType type;
        Shared::Graphics::Vec2i targetPos;
        int factionIndex;
        std::string note;
        int playerIndex;
    };

    // The most note characters a marker message carries.
    static const std::size_t maxNoteLength = 500;

    Shared::Platform::Mutex *getServerAccessMutex() override { return nullptr; }
    Shared::Platform::Socket *getSocket(bool) override { return nullptr; }
    void close() override {}
    std::string getHumanPlayerName(int) override { return ""; }
    int getPlayerIndex() const override { return -1; }
    std::string getIpAddress(bool) override { return ""; }
    bool isHandshakeComplete() const override { return false; }
    void saveGame(Shared::Xml::XmlNode *) const override {}

    void update() override {}
    void updateLobby() override {}
    // No peer sends anything: the key frame's records are the ones asked for
    // here, in the order asked.
    void updateKeyframe(int) override {
        // The two lists trade places when nothing waits, which keeps both
        // their room: a key frame in which the computer players unblock
        // their units holds thousands of records.
        if (pendingCommands.empty()) {
            pendingCommands.swap(requestedCommands);
        } else {
            pendingCommands.insert(pendingCommands.end(), requestedCommands.begin(), requestedCommands.end());
        }
        requestedCommands.clear();
    }
    void setCurrentFrameCount(int) override {}
    bool waitUntilReady(Shared::Util::Checksum *) override { return true; }
    // Kept, with no peer to send them to (the match's chat shows them).
    void sendTextMessage(const std::string &text, int, bool, const std::string &) override {
        sentTexts.push_back(text);
    }
    void quitGame(bool) override {}
    std::string getStatusText() override { return ""; }

    void sendMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex, const std::string &note,
                             int playerIndex) override {
        sentMessages.push_back(SentMessage{nmtMarkCell, targetPos, factionIndex, note.substr(0, maxNoteLength),
                                           playerIndex});
    }
    void sendUnMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) override {
        sentMessages.push_back(SentMessage{nmtUnMarkCell, targetPos, factionIndex, "", -1});
    }
    void sendHighlightCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) override {
        sentMessages.push_back(SentMessage{nmtHighlightCell, targetPos, factionIndex, "", -1});
    }

    const std::vector<SentMessage> &getSentMessages() const { return sentMessages; }
    const std::vector<std::string> &getSentTexts() const { return sentTexts; }

private:
    std::vector<SentMessage> sentMessages;
    std::vector<std::string> sentTexts;
};

}}  // namespace Zorvan::Game
