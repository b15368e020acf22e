#pragma once

#include <functional>
#include <string>

namespace Zorvan { namespace Game {

class GameSettings;
class NetworkCommand;

// Whether an order that arrived on a player's connection may enter the match.
// Every peer executes what the host relays, so a record that acts for another
// faction, or one only the host or the administrating player may send, is
// dropped at the slot it came on.
class NetworkCommandSenderCheck {
public:
    // The faction index of the unit with that id in the running match, -1 when
    // there is no such unit (or no match). Called from the slots' threads.
    typedef std::function<int(int unitId)> UnitFactionLookup;

    // senderFaction: the faction slot of the connection's player; senderIsAdmin:
    // the connection is that of the administrating player.
    NetworkCommandSenderCheck(const GameSettings &settings, int senderFaction, bool senderIsAdmin,
                              const UnitFactionLookup &unitFaction);

    // Empty when the record passes, else why it is dropped.
    std::string reasonToDrop(const NetworkCommand &command) const;

private:
    std::string checkUnitOrder(const NetworkCommand &command) const;
    bool isOwnOrSharedFaction(int faction) const;

    const GameSettings &settings;
    const int senderFaction;
    const bool senderIsAdmin;
    const UnitFactionLookup &unitFaction;
};

}}  // namespace Zorvan::Game
