#pragma once

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// Tells a client the player slot it now occupies.
class PlayerIndexMessage : public NetworkMessageFixedRecord {
public:
    explicit PlayerIndexMessage(int playerIndex = -1);

    NetworkMessageType getFixedType() const override { return nmtPlayerIndexMessage; }
    int getPlayerIndex() const { return playerIndex; }

protected:
    NetworkMessageFields fields() override;

private:
    int16_t playerIndex;
};

}}  // namespace Zorvan::Game
