#include "network/game_network_interface.h"

namespace Zorvan { namespace Game {

void GameNetworkInterface::sendMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex,
                                               const std::string &note, int playerIndex) {
    sentMessages.push_back(SentMessage{markCell, targetPos, factionIndex, note.substr(0, maxNoteLength), playerIndex});
}

void GameNetworkInterface::sendUnMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) {
    sentMessages.push_back(SentMessage{unMarkCell, targetPos, factionIndex, "", -1});
}

void GameNetworkInterface::sendHighlightCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) {
    sentMessages.push_back(SentMessage{highlightCell, targetPos, factionIndex, "", -1});
}

void GameNetworkInterface::sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                                           const std::string &targetLanguage) {
    sentTexts.push_back(SentText{text, teamIndex, echoLocal, targetLanguage});
}

std::vector<NetworkChatEntry> GameNetworkInterface::getChatTextList(bool clear) {
    std::vector<NetworkChatEntry> entries = chatTextList;
    if (clear) {
        chatTextList.clear();
    }
    return entries;
}

}}  // namespace Zorvan::Game
