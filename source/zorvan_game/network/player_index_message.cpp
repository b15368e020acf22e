/*
 * Carries a slot number, narrowed from int to 16 bits, in a record that lists its message type
 * before the slot.
 */
#include "network/player_index_message.h"

namespace Zorvan { namespace Game {

PlayerIndexMessage::PlayerIndexMessage(int playerIndex)
    : NetworkMessageFixedRecord(nmtPlayerIndexMessage), playerIndex(static_cast<int16_t>(playerIndex)) {}

NetworkMessageFields PlayerIndexMessage::fields() {
    return {NetworkMessageField(&messageType), NetworkMessageField(&playerIndex)};
}

}}  // namespace Zorvan::Game
