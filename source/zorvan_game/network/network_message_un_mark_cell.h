/*
 * Adds only its own message type to the cell message; target and faction index go straight to the
 * base class, and the default is cell (0, 0) with faction 0.
 */
#pragma once

#include "network/network_message_cell.h"

namespace Zorvan { namespace Game {

// Removes a player's map marker.
class NetworkMessageUnMarkCell : public NetworkMessageCell {
public:
    NetworkMessageUnMarkCell() : NetworkMessageUnMarkCell(Shared::Graphics::Vec2i(0, 0), 0) {}
    NetworkMessageUnMarkCell(const Shared::Graphics::Vec2i &target, int factionIndex)
        : NetworkMessageCell(nmtUnMarkCell, target, factionIndex) {}

    NetworkMessageType getFixedType() const override { return nmtUnMarkCell; }
};

}}  // namespace Zorvan::Game
