/*
 * Fills one chat record and lists its fields for the base class; text and language go into
 * fixed-size fields.
 */
#include "network/network_message_text.h"

namespace Zorvan { namespace Game {

NetworkMessageText::NetworkMessageText() : NetworkMessageFixedRecord(nmtText) {}

NetworkMessageText::NetworkMessageText(const std::string &text, int teamIndex, int playerIndex,
                                       const std::string &targetLanguage)
    : NetworkMessageFixedRecord(nmtText) {
    copyPlayerTextToField(data.text, sizeof data.text, text);
    // The indexes travel as signed bytes, so they must lie within -128 to 127; the special teams
    // -1 and -2 keep their value.
    data.teamIndex = static_cast<int8_t>(teamIndex);
    data.playerIndex = static_cast<int8_t>(playerIndex);
    copyToTextField(data.targetLanguage, targetLanguage);
}

NetworkMessageFields NetworkMessageText::fields() {
    return {NetworkMessageField(&messageType), NetworkMessageField(data.text), NetworkMessageField(&data.teamIndex),
            NetworkMessageField(&data.playerIndex), NetworkMessageField(data.targetLanguage)};
}

}}  // namespace Zorvan::Game
