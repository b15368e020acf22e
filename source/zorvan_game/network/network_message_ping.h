#pragma once

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// The keep-alive of the lobby. Beside the record it keeps when it was read,
// from which the receiver works out its lag.
class NetworkMessagePing : public NetworkMessageFixedRecord {
public:
    NetworkMessagePing() : NetworkMessagePing(0, 0) {}
    // pingSentTime: seconds since 1970-01-01 UTC.
    NetworkMessagePing(int32_t pingInterval, int64_t pingSentTime);

    using NetworkMessageFixedRecord::receive;
    // Whatever the result, notes the local time of the read.
    bool receive(Shared::Platform::Socket *socket) override;
    NetworkMessageType getFixedType() const override { return nmtPing; }

    int32_t getPingInterval() const { return data.pingInterval; }
    int64_t getPingSentTime() const { return data.pingSentTime; }
    int64_t getPingReceivedTime() const { return pingReceivedTime; }
    // The lobby counts any message as a sign of life, not only a ping.
    void setPingReceivedTime(int64_t seconds) { pingReceivedTime = seconds; }

protected:
    NetworkMessageFields fields() override;

private:
    struct Data {
        int32_t pingInterval = 0;
        int64_t pingSentTime = 0;
    };
    Data data;
    int64_t pingReceivedTime = 0;
};

}}  // namespace Zorvan::Game
