#include "game/commander.h"

#include <string>

#include "network/network_command.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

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
        world->dumpWorldToLogForPeerCommand();
        throw talvor_runtime_error("Error [#1]: Game is out of sync (Unit / Faction mismatch)\n"
                                   "please check log files for details.");
    }
    const UnitType *unitType =
        World::findUnitTypeById(unit->getFaction()->getType(), networkCommand->getUnitTypeId());
    if (commandType == nullptr) {
        world->dumpWorldToLogForPeerCommand();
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

}}  // namespace Zorvan::Game
