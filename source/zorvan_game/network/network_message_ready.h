#pragma once

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// The start synchronisation's "I have loaded": the server's carries its check
// value of the match content, every other one 0.
class NetworkMessageReady : public NetworkMessageFixedRecord {
public:
    explicit NetworkMessageReady(uint32_t checksum = 0);

    NetworkMessageType getFixedType() const override { return nmtReady; }
    uint32_t getChecksum() const { return checksum; }

protected:
    NetworkMessageFields fields() override;

private:
    uint32_t checksum = 0;
};

}}  // namespace Zorvan::Game
