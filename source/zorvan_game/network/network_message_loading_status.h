#pragma once

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// Which player slots are connected and which of them are ready, while the
// match loads: bit i (0x1 << i) for a connected slot, and readyBit(i) when it is ready.
class NetworkMessageLoadingStatus : public NetworkMessageFixedRecord {
public:
    explicit NetworkMessageLoadingStatus(uint32_t status = 0);

    NetworkMessageType getFixedType() const override { return nmtLoadingStatus; }
    uint32_t getStatus() const { return status; }

    static uint32_t connectedBit(int slot) { return 0x1u << slot; }
    // 0x800 is left unused: the bits of slots 3 to 7 lie one place higher.
    static uint32_t readyBit(int slot) { return slot < 3 ? 0x100u << slot : 0x1000u << (slot - 3); }

protected:
    NetworkMessageFields fields() override;

private:
    uint32_t status = 0;
};

}}  // namespace Zorvan::Game
