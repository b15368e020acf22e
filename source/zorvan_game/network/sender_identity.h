#pragma once

namespace Zorvan { namespace Game {

// Who a client connection speaks for: the player at its slot and that
// player's faction. Chat and map markers that name anyone else are dropped
// wherever the host reads them, in the lobby, at the start barrier and in the
// match, since every peer shows them as that player's.
struct SenderIdentity {
    int playerIndex = -1;
    int factionIndex = -1;

    bool mayChatAs(int player) const { return player == playerIndex; }
    bool mayMarkAs(int player, int faction) const { return player == playerIndex && faction == factionIndex; }
    // Removals and highlights carry the faction alone.
    bool mayChangeCellsOf(int faction) const { return faction == factionIndex; }
};

}}  // namespace Zorvan::Game
