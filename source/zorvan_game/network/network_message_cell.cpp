/*
 * Builds and lists the fields of a message that carries a cell and a faction index, narrowing the
 * values to their width on the wire.
 */
#include "network/network_message_cell.h"

namespace Zorvan { namespace Game {

// Narrowing drops the high bits without an error: an x of 65541 becomes 5, while a faction index
// of -1 is kept.
NetworkMessageCell::NetworkMessageCell(NetworkMessageType type, const Shared::Graphics::Vec2i &target,
                                       int factionIndex)
    : NetworkMessageFixedRecord(type),
      targetX(static_cast<int16_t>(target.x)),
      targetY(static_cast<int16_t>(target.y)),
      factionIndex(static_cast<int8_t>(factionIndex)) {}

NetworkMessageFields NetworkMessageCell::fields() {
    return {NetworkMessageField(&messageType), NetworkMessageField(&targetX), NetworkMessageField(&targetY),
            NetworkMessageField(&factionIndex)};
}

}}  // namespace Zorvan::Game
