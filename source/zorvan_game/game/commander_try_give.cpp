// The single-unit order of the player's road through the commander.

#include "game/commander.h"
#include "type_instances/command.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/morph_command_type.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// Whether the unit's front order is a morph into that unit type.
bool isMorphingInto(const Unit *unit, const UnitType *unitType) {
    // Looks at the front order alone: a morph waiting further back in the queue does not count.
    const Command *current = unit->getCurrCommand();
    if (current == nullptr || current->getCommandType() == nullptr ||
        current->getCommandType()->getClass() != ccMorph) {
        return false;
    }
    // The cast is unchecked; it rests on the class test above, which lets nothing but ccMorph
    // through.
    const auto *morph = static_cast<const MorphCommandType *>(current->getCommandType());
    return morph->getMorphUnit() == unitType;
}

}  // namespace

CommandResult Commander::tryGiveCommand(Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                        const UnitType *unitType, int facing, bool tryQueue,
                                        const Unit *targetUnit, int /*commandGroupId*/) const {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    if (commandType == nullptr) {
        throw talvor_runtime_error("commandType == NULL");
    }
    CommandResult refused;
    refused.code = crFailUndefined;
    // A second morph into the type the unit is already turning into is refused with
    // crFailUndefined before a Command is allocated. A morph into another type still goes on to
    // the unit's own check.
    if (commandType->getClass() == ccMorph && isMorphingInto(unit, unitType)) {
        return refused;
    }
    // With a target, the command is built from its type and that unit alone; pos, unitType and
    // facing are then left out.
    Command *command = targetUnit != nullptr ? new Command(commandType, targetUnit)
                                             : new Command(commandType, pos, unitType, facing);
    return unit->giveCommand(command, tryQueue);
}

}}  // namespace Zorvan::Game
