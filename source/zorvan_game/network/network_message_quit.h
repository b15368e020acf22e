#pragma once

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// The sender leaves the match or the lobby. Its type byte is the whole
// message in either encoding: nothing is read after it.
class NetworkMessageQuit : public NetworkMessageFixedRecord {
public:
    NetworkMessageQuit() : NetworkMessageFixedRecord(nmtQuit) {}

    NetworkMessageType getFixedType() const override { return nmtQuit; }

protected:
    NetworkMessageFields fields() override { return {NetworkMessageField(&messageType)}; }
};

}}  // namespace Zorvan::Game
