#pragma once

#include "type_instances/command_result.h"
#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

class Command;
class CommandType;
class NetworkCommand;
class Unit;
class UnitType;
class World;

// Turns the order records of the players, and those the unit updater makes
// for its units, into commands of the local world. The match issue extends it
// with the network exchange of the records and their replay.
class Commander {
public:
    void init(World *value) { world = value; }
    World *getWorld() const { return world; }

    // A new command (the caller owns it) for the unit the record names. A
    // record that does not fit the local world (no world, an unknown unit, a
    // unit of another faction than the record says, a command type the
    // unit's type lacks, a building facing outside 0..3) means the peers are
    // out of step: talvor_runtime_error.
    Command *buildCommand(const NetworkCommand *networkCommand) const;

    // --- A single unit's order of the player's road (commander_try_give.cpp) ---
    // The order for the unit as a player gives it. Refused with code 4
    // (other) when it is a morph and the unit already carries out a morph
    // into the same unit type. Until the network exchange of orders arrives,
    // the unit takes the order at once; commandGroupId is for that exchange.
    CommandResult tryGiveCommand(Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                 const UnitType *unitType, int facing, bool tryQueue, const Unit *targetUnit,
                                 int commandGroupId) const;

private:
    World *world = nullptr;
};

}}  // namespace Zorvan::Game
