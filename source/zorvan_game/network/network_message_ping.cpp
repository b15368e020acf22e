/*
 * Builds the ping record and lists its fields for the base class; a receive also stamps the local
 * clock into a member that is not among those fields.
 */
#include "network/network_message_ping.h"

#include <ctime>

namespace Zorvan { namespace Game {

NetworkMessagePing::NetworkMessagePing(int32_t pingInterval, int64_t pingSentTime)
    : NetworkMessageFixedRecord(nmtPing) {
    data.pingInterval = pingInterval;
    data.pingSentTime = pingSentTime;
}

bool NetworkMessagePing::receive(Shared::Platform::Socket *socket) {
    // The destructor runs once the base receive has returned or thrown, so the stamp is taken
    // after the read and on failure too.
    struct ReceiveTimeNote {
        int64_t &time;
        ~ReceiveTimeNote() { time = static_cast<int64_t>(std::time(nullptr)); }
    } note{pingReceivedTime};
    return NetworkMessageFixedRecord::receive(socket);
}

NetworkMessageFields NetworkMessagePing::fields() {
    return {NetworkMessageField(&messageType), NetworkMessageField(&data.pingInterval),
            NetworkMessageField(&data.pingSentTime)};
}

}}  // namespace Zorvan::Game
