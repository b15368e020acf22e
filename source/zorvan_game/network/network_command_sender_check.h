#pragma once

#include <functional>
#include <string>

namespace Zorvan { namespace Game {

class GameSettings;
class NetworkCommand;
class UnitType;

// Whether an order that arrived on a player's connection may enter the match.
// Every peer executes what the host relays, so a record that acts for another
// faction, one only the host or the administrating player may send, or one
// the unit it names cannot carry out, is dropped by the slot it came on.
//
// The check has two halves: reasonToDrop needs only the settings and runs
// on the slot's own thread as the record arrives; reasonToDropForUnit needs
// the unit the record names and runs on the match's thread, which alone may
// read the world.
class NetworkCommandSenderCheck {
public:
    // What the check needs to know of one unit of the running match.
    struct UnitFacts {
        // -1: no such unit (or no match).
        int faction = -1;
        // The unit's type and the one it had before a morph in progress;
        // null when the lookup does not know them (then only the owner is
        // checked).
        const UnitType *type = nullptr;
        const UnitType *preMorphType = nullptr;
    };
    typedef std::function<UnitFacts(int unitId)> UnitLookup;

    // senderFaction: the faction slot of the connection's player; senderIsAdmin:
    // the connection is that of the administrating player.
    NetworkCommandSenderCheck(const GameSettings &settings, int senderFaction, bool senderIsAdmin);

    // Empty when the record passes, else why it is dropped.
    std::string reasonToDrop(const NetworkCommand &command) const;
    // The same for the unit of a give, cancel or meeting-point record; empty
    // for the other kinds.
    std::string reasonToDropForUnit(const NetworkCommand &command, const UnitFacts &unit) const;

    static bool isUnitOrder(int networkCommandType);

private:
    bool isOwnOrSharedFaction(int faction) const;
    static std::string checkCommandType(const NetworkCommand &command, const UnitFacts &unit);

    const GameSettings &settings;
    const int senderFaction;
    const bool senderIsAdmin;
};

}}  // namespace Zorvan::Game
