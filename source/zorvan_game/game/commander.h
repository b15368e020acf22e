#pragma once

namespace Zorvan { namespace Game {

class Command;
class NetworkCommand;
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
    // out of step: talvor_runtime_error. A unit of another faction or an
    // unknown command type first has the world dump itself (rate-limited).
    Command *buildCommand(const NetworkCommand *networkCommand) const;

private:
    World *world = nullptr;
};

}}  // namespace Zorvan::Game
