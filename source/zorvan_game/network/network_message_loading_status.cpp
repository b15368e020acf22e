/*
 * Puts the loading status on the wire as the type byte followed by the 32-bit status word, in that
 * order.
 */
#include "network/network_message_loading_status.h"

namespace Zorvan { namespace Game {

NetworkMessageLoadingStatus::NetworkMessageLoadingStatus(uint32_t status)
    : NetworkMessageFixedRecord(nmtLoadingStatus), status(status) {}

NetworkMessageFields NetworkMessageLoadingStatus::fields() {
    return {NetworkMessageField(&messageType), NetworkMessageField(&status)};
}

}}  // namespace Zorvan::Game
