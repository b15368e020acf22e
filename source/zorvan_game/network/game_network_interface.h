#pragma once

#include <string>
#include <vector>

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

// What the match sends the other machines of a network game about markers
// and flashing cells. The network game's issue makes this the server's or the
// client's interface; until then it keeps what was asked, in order, so that a
// match's callers can be checked.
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

private:
    std::vector<SentMessage> sentMessages;
};

}}  // namespace Zorvan::Game
