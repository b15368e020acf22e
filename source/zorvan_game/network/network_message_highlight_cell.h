/*
 * Gives the cell message its highlight form: it adds no data of its own, only its type, and a
 * default-built one points at cell (0, 0) with faction index 0.
 */
#pragma once

#include "network/network_message_cell.h"

namespace Zorvan { namespace Game {

// Makes a cell flash for the other players.
class NetworkMessageHighlightCell : public NetworkMessageCell {
public:
    NetworkMessageHighlightCell() : NetworkMessageHighlightCell(Shared::Graphics::Vec2i(0, 0), 0) {}
    NetworkMessageHighlightCell(const Shared::Graphics::Vec2i &target, int factionIndex)
        : NetworkMessageCell(nmtHighlightCell, target, factionIndex) {}

    NetworkMessageType getFixedType() const override { return nmtHighlightCell; }
};

}}  // namespace Zorvan::Game
