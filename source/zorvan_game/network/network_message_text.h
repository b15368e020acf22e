#pragma once

#include <memory>
#include <string>

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// One chat line.
class NetworkMessageText : public NetworkMessageFixedRecord {
public:
    static constexpr int maxTextStringSize = 500;
    static constexpr int maxLanguageStringSize = 60;
    // The team of the host's last text to a player it drops: why, in that
    // player's language. No chat line; the player's box shows it once the
    // connection ends. Never taken from a client.
    static constexpr int droppedNoticeTeamIndex = -2;

    NetworkMessageText();
    // teamIndex -1: every player; targetLanguage not empty: only the players
    // of that language. A text of maxTextStringSize characters or more is cut
    // to one less, with a warning on the network log.
    NetworkMessageText(const std::string &text, int teamIndex, int playerIndex, const std::string &targetLanguage);

    NetworkMessageType getFixedType() const override { return nmtText; }

    std::string getText() const { return textOfField(data.text); }
    int getTeamIndex() const { return data.teamIndex; }
    int getPlayerIndex() const { return data.playerIndex; }
    std::string getTargetLanguage() const { return textOfField(data.targetLanguage); }

    std::unique_ptr<NetworkMessageText> getCopy() const { return std::make_unique<NetworkMessageText>(*this); }

protected:
    NetworkMessageFields fields() override;

private:
    struct Data {
        char text[maxTextStringSize] = {};
        int8_t teamIndex = -1;
        int8_t playerIndex = -1;
        char targetLanguage[maxLanguageStringSize] = {};
    };
    Data data;
};

}}  // namespace Zorvan::Game
