#pragma once

#include "graphics/vec.h"
#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// A cell and a faction: the layout of the marker removal and the cell
// highlight, which differ only in their type byte.
class NetworkMessageCell : public NetworkMessageFixedRecord {
public:
    Shared::Graphics::Vec2i getTarget() const { return Shared::Graphics::Vec2i(targetX, targetY); }
    int getFactionIndex() const { return factionIndex; }

protected:
    // The position keeps its low 16 bits.
    NetworkMessageCell(NetworkMessageType type, const Shared::Graphics::Vec2i &target, int factionIndex);

    NetworkMessageFields fields() override;

private:
    int16_t targetX;
    int16_t targetY;
    int8_t factionIndex;
};

}}  // namespace Zorvan::Game
