#include "game/commander.h"

#include <memory>
#include <string>

#include "network/network_command.h"
#include "platform/sdl/mutex.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/switch_team_vote.h"
#include "type_instances/unit.h"
#include "types/command_class.h"
#include "types/command_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

Commander::Commander() : pendingMutex(new Shared::Platform::Mutex(CODE_AT_LINE)) {}

Commander::~Commander() = default;

Command *Commander::buildCommand(const NetworkCommand *networkCommand) const {
    if (world == nullptr) {
        throw talvor_runtime_error("world == NULL for unit with id: " + std::to_string(networkCommand->getUnitId()));
    }
    const Unit *unit = world->findUnitById(networkCommand->getUnitId());
    if (unit == nullptr) {
        throw talvor_runtime_error("Can not find unit with id: " + std::to_string(networkCommand->getUnitId()) +
                                   ". Game out of synch.");
    }
    const CommandType *commandType = unit->getType()->getCommandTypeById(networkCommand->getCommandTypeId());
    if (unit->getFactionIndex() != networkCommand->getUnitFactionIndex()) {
        throw talvor_runtime_error("Error [#1]: Game is out of sync (Unit / Faction mismatch)\n"
                                   "please check log files for details.");
    }
    const UnitType *unitType =
        World::findUnitTypeById(unit->getFaction()->getType(), networkCommand->getUnitTypeId());
    if (commandType == nullptr) {
        throw talvor_runtime_error("Error [#3]: Game is out of sync, please check log files for details.");
    }
    const Vec2i pos = networkCommand->getPosition();
    int facing = 0;
    const Unit *target = nullptr;
    if (commandType->getClass() == ccBuild) {
        facing = networkCommand->getTargetId();
        if (facing < 0 || facing >= 4) {
            throw talvor_runtime_error("networkCommand->getTargetId() >= 0 && networkCommand->getTargetId() < 4");
        }
    } else if (networkCommand->getTargetId() != -1) {
        target = world->findUnitById(networkCommand->getTargetId());
    }
    Command *command = unitType != nullptr ? new Command(commandType, pos, unitType, facing)
                       : target != nullptr ? new Command(commandType, target)
                                           : new Command(commandType, pos);
    command->setStateType(networkCommand->getCommandStateType());
    command->setStateValue(networkCommand->getCommandStateValue());
    command->setUnitCommandGroupId(networkCommand->getUnitCommandGroupId());
    return command;
}

namespace {

bool isMorphingInto(const Unit *unit, const CommandType *commandType) {
    if (commandType->getClass() != ccMorph || unit->getCommandSize() == 0) {
        return false;
    }
    const Command *current = unit->getCurrCommand();
    return current != nullptr && current->getCommandType() != nullptr &&
           current->getCommandType()->getClass() == ccMorph &&
           current->getCommandType()->getProducedType() == commandType->getProducedType();
}

}  // namespace

CommandResult Commander::tryGiveCommand(const Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                        const UnitType *unitType, int facing, bool tryQueue, const Unit *targetUnit,
                                        int unitCommandGroupId, bool provisionalGroupId) {
    if (unit == nullptr) {
        throw talvor_runtime_error("Can not give a command to a unit that does not exist (unit == NULL)");
    }
    if (commandType == nullptr) {
        throw talvor_runtime_error("Can not give unit " + std::to_string(unit->getId()) +
                                   " a command without a type (commandType == NULL)");
    }
    CommandResult result;
    result.code = crFailUndefined;
    if (holdBackNetworkCommands || isMorphingInto(unit, commandType)) {
        return result;
    }
    // A targeted order names its target and no type: the record then turns
    // back into a command on that unit.
    // An untargeted order always carries a type (the unit's own when none is
    // made), since a record without either reads its facing as a target.
    const UnitType *recordType = unitType != nullptr ? unitType : unit->getType();
    const int unitTypeId = targetUnit == nullptr ? recordType->getId() : -1;
    const int targetId = targetUnit != nullptr ? targetUnit->getId() : -1;
    PendingRecord entry{NetworkCommand(world, nctGiveCommand, unit->getId(), commandType->getId(), pos, unitTypeId,
                                       targetId, facing, tryQueue, 0, 0, unitCommandGroupId),
                        provisionalGroupId, false, SwitchTeamAnswer()};
    // The local check is the one the unit makes when the order arrives.
    std::unique_ptr<Command> command(buildCommand(&entry.record));
    result = unit->checkCommand(command.get());
    if (result.code == crSuccess) {
        push(unit->getFactionIndex(), entry);
    }
    return result;
}

void Commander::sendSwitchTeamVote(const Faction *faction, const SwitchTeamVote *vote) {
    if (holdBackNetworkCommands || faction == nullptr || vote == nullptr) {
        return;
    }
    PendingRecord entry;
    entry.isVote = true;
    entry.vote.votingFactionIndex = faction->getIndex();
    entry.vote.requestingFactionIndex = vote->factionIndex;
    entry.vote.allow = vote->allowSwitchTeam;
    push(faction->getIndex(), entry);
}

void Commander::push(int factionIndex, const PendingRecord &entry) {
    MutexLocker locker(pendingMutex.get(), CODE_AT_LINE);
    pending[factionIndex].push_back(entry);
}

int Commander::getPendingCommandCount() const {
    MutexLocker locker(pendingMutex.get(), CODE_AT_LINE);
    int count = 0;
    for (const auto &faction : pending) {
        count += static_cast<int>(faction.second.size());
    }
    return count;
}

void Commander::updateNetwork() {
    std::map<int, std::vector<PendingRecord>> frameRecords;
    {
        MutexLocker locker(pendingMutex.get(), CODE_AT_LINE);
        frameRecords.swap(pending);
    }
    for (const auto &faction : frameRecords) {
        // Provisional group ids are the sender's own numbers: each stands for
        // one world id, drawn in faction order at its first use.
        std::map<int, int> groupIds;
        for (const PendingRecord &entry : faction.second) {
            if (entry.isVote) {
                appliedSwitchTeamAnswers.push_back(entry.vote);
            } else {
                applyOrder(entry, groupIds);
            }
        }
    }
}

void Commander::applyOrder(const PendingRecord &entry, std::map<int, int> &groupIds) {
    if (world == nullptr) {
        throw talvor_runtime_error("world == NULL for unit with id: " + std::to_string(entry.record.getUnitId()));
    }
    Unit *unit = world->findUnitById(entry.record.getUnitId());
    if (unit == nullptr) {
        // The unit died and was taken away between the order and its key
        // frame: every peer sees the same and drops the order.
        return;
    }
    std::unique_ptr<Command> command(buildCommand(&entry.record));
    const int groupId = entry.record.getUnitCommandGroupId();
    if (entry.provisionalGroupId && groupId > 0) {
        auto found = groupIds.find(groupId);
        if (found == groupIds.end()) {
            found = groupIds.emplace(groupId, static_cast<int>(world->getNextCommandGroupId())).first;
        }
        command->setUnitCommandGroupId(found->second);
    }
    unit->giveCommand(command.release(), entry.record.getWantQueue());
}

}}  // namespace Zorvan::Game
