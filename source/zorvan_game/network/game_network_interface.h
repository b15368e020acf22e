#pragma once

#include <string>
#include <vector>

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

class GameSettings;

// One chat line as it arrives: its text, the team it is meant for (-1 for
// everybody), the sender's player index and the language it is meant for
// (empty for every language).
struct NetworkChatEntry {
    std::string text;
    int teamIndex = -1;
    int playerIndex = -1;
    std::string targetLanguage;
};

// What the match sends the other machines of a network game about markers,
// flashing cells and chat, and the chat lines that came in. The network game's
// issue makes this the server's or the client's interface; until then it keeps
// what was asked, in order, so that a match's callers can be checked, and
// holds the received lines that are handed to it.
class GameNetworkInterface {
public:
    enum MessageType { markCell = 16, unMarkCell = 17, highlightCell = 18 };

    struct SentMessage {
        MessageType type;
        Shared::Graphics::Vec2i targetPos;
        int factionIndex;
        std::string note;
        int playerIndex;
    };

    // The most note characters a MarkCell message carries.
    static const std::size_t maxNoteLength = 500;

    virtual ~GameNetworkInterface() = default;

    virtual void sendMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex,
                                     const std::string &note, int playerIndex);
    virtual void sendUnMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex);
    virtual void sendHighlightCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex);

    const std::vector<SentMessage> &getSentMessages() const { return sentMessages; }

    // ---- Chat ----
    struct SentText {
        std::string text;
        int teamIndex;
        bool echoLocal;
        std::string targetLanguage;
    };
    // teamIndex -1 sends to everybody.
    virtual void sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                                 const std::string &targetLanguage);
    const std::vector<SentText> &getSentTexts() const { return sentTexts; }
    // A line that came in from the network.
    void addChatText(const NetworkChatEntry &entry) { chatTextList.push_back(entry); }
    bool hasChatText() const { return !chatTextList.empty(); }
    // The lines that came in, in order; with clear the list is emptied in the
    // same step.
    std::vector<NetworkChatEntry> getChatTextList(bool clear);

    // This machine's player and the match's settings (null outside a match).
    const std::string &getNetworkPlayerName() const { return networkPlayerName; }
    void setNetworkPlayerName(const std::string &name) { networkPlayerName = name; }
    int getPlayerIndex() const { return playerIndex; }
    void setPlayerIndex(int index) { playerIndex = index; }
    const GameSettings *getGameSettings() const { return gameSettings; }
    void setGameSettings(const GameSettings *settings) { gameSettings = settings; }

private:
    std::vector<SentMessage> sentMessages;
    std::vector<SentText> sentTexts;
    std::vector<NetworkChatEntry> chatTextList;
    std::string networkPlayerName;
    int playerIndex = -1;
    const GameSettings *gameSettings = nullptr;
};

}}  // namespace Zorvan::Game
