/*
 * Builds the ready message, whose record is the type byte followed by the 32-bit checksum, in that
 * order.
 */
#include "network/network_message_ready.h"

namespace Zorvan { namespace Game {

NetworkMessageReady::NetworkMessageReady(uint32_t checksum) : NetworkMessageFixedRecord(nmtReady), checksum(checksum) {}

NetworkMessageFields NetworkMessageReady::fields() {
    return {NetworkMessageField(&messageType), NetworkMessageField(&checksum)};
}

}}  // namespace Zorvan::Game
