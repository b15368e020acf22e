#pragma once

#include <map>
#include <memory>
#include <vector>

#include "network/network_command.h"
#include "type_instances/command_result.h"
#include "world/cell_pos.h"

namespace Shared { namespace Platform {
class Mutex;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

class Command;
class CommandType;
class Faction;
class NetworkCommand;
struct SwitchTeamVote;
class Unit;
class UnitType;
class World;

// Turns the order records of the players, and those the unit updater makes
// for its units, into commands of the local world. The match issue extends it
// with the network exchange of the records and their replay.
class Commander {
public:
    Commander();
    ~Commander();
    Commander(const Commander &) = delete;
    Commander &operator=(const Commander &) = delete;

    void init(World *value) { world = value; }
    World *getWorld() const { return world; }

    // A new command (the caller owns it) for the unit the record names. A
    // record that does not fit the local world (no world, an unknown unit, a
    // unit of another faction than the record says, a command type the
    // unit's type lacks, a building facing outside 0..3) means the peers are
    // out of step: talvor_runtime_error.
    Command *buildCommand(const NetworkCommand *networkCommand) const;

    // --- Orders queued for the next key frame ---
    // An order as a player gives it: checked against the local world at once
    // (the answer is the check's), and, when it passes, queued as a record
    // for the next key frame, which offline is the end of the next world
    // frame. Computer players call it from their threads side by side: the
    // queue is locked, and kept per faction so that its orders are applied
    // in the same order however the threads ran. A provisional group id (a
    // computer player's, see AiInterface::getNextCommandGroupId) becomes the
    // world's next command-group id when the order is applied. A morph order
    // for a unit already morphing into the same type, and any order while
    // the commander holds back its records, answer code 4 and queue nothing.
    CommandResult tryGiveCommand(const Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                 const UnitType *unitType, int facing, bool tryQueue, const Unit *targetUnit,
                                 int unitCommandGroupId, bool provisionalGroupId = false);
    // Queues the faction's answer to the vote's request to switch teams.
    void sendSwitchTeamVote(const Faction *faction, const SwitchTeamVote *vote);
    // The key frame: applies every queued record, faction by faction in
    // index order and each faction's in the order given (main thread). An
    // order whose unit has left the world meanwhile is dropped.
    void updateNetwork();
    int getPendingCommandCount() const;
    bool getHoldBackNetworkCommands() const { return holdBackNetworkCommands; }
    void setHoldBackNetworkCommands(bool value) { holdBackNetworkCommands = value; }

    // An applied switch-team answer: the voting and the asking faction and
    // whether the switch is allowed. The match issue acts on them.
    struct SwitchTeamAnswer {
        int votingFactionIndex = -1;
        int requestingFactionIndex = -1;
        bool allow = false;
    };
    const std::vector<SwitchTeamAnswer> &getAppliedSwitchTeamAnswers() const { return appliedSwitchTeamAnswers; }

private:
    struct PendingRecord {
        NetworkCommand record;
        bool provisionalGroupId = false;
        bool isVote = false;
        SwitchTeamAnswer vote;
    };

    void push(int factionIndex, const PendingRecord &pending);
    void applyOrder(const PendingRecord &pending, std::map<int, int> &groupIds);

    World *world = nullptr;
    bool holdBackNetworkCommands = false;
    std::unique_ptr<Shared::Platform::Mutex> pendingMutex;
    // Faction index -> its records, oldest first.
    std::map<int, std::vector<PendingRecord>> pending;
    std::vector<SwitchTeamAnswer> appliedSwitchTeamAnswers;
};

}}  // namespace Zorvan::Game
