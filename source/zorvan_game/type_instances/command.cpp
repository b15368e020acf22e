#include "type_instances/command.h"

#include "types/command_type.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

namespace {

// An attack whose target is gone is the order any new one replaces.
const int attackWithoutTargetPriority = 5;

}  // namespace

Command::Command(const CommandType *commandType, const Shared::Graphics::Vec2<int> &pos, const Unit *unit)
    : commandType(commandType), pos(pos), unit(unit) {
    if (commandType == nullptr) {
        throw Shared::Platform::talvor_runtime_error("ERROR: command type == NULL");
    }
}

int Command::getPriority() const {
    if (commandType->getClass() == ccAttack && unit == nullptr) {
        return attackWithoutTargetPriority;
    }
    return commandType->getBasePriority();
}

}}  // namespace Zorvan::Game
