/*
 * Builds a map marker from a cell, its sender and a note, and lists its members for sending and
 * receiving. The order in fields() is the wire order, so both peers need the same one.
 */
#include "network/network_message_mark_cell.h"

namespace Zorvan { namespace Game {

NetworkMessageMarkCell::NetworkMessageMarkCell() : NetworkMessageFixedRecord(nmtMarkCell) {}

NetworkMessageMarkCell::NetworkMessageMarkCell(const Shared::Graphics::Vec2i &target, int factionIndex,
                                               const std::string &text, int playerIndex)
    : NetworkMessageFixedRecord(nmtMarkCell) {
    // Narrowing keeps 16 bits: an x of 40000 would be read back as -25536.
    data.targetX = static_cast<int16_t>(target.x);
    data.targetY = static_cast<int16_t>(target.y);
    data.factionIndex = static_cast<int8_t>(factionIndex);
    data.playerIndex = static_cast<int8_t>(playerIndex);
    copyPlayerTextToField(data.text, sizeof data.text, text);
}

NetworkMessageFields NetworkMessageMarkCell::fields() {
    return {NetworkMessageField(&messageType),  NetworkMessageField(&data.targetX),
            NetworkMessageField(&data.targetY),     NetworkMessageField(&data.factionIndex),
            NetworkMessageField(&data.playerIndex), NetworkMessageField::linesOfText(data.text)};
}

}}  // namespace Zorvan::Game
