/*
 * Holds one order for a unit: its command type, positions, optional target unit and optional unit
 * type. The constructors cover orders at a position, with a unit type and facing, or on a unit.
 * Orders are checksummed, printed as text, and written to and rebuilt from a saved game, where
 * types are stored by id and looked up again on loading. Their memory comes from recycled blocks
 * instead of plain heap allocation.
 */
#include "type_instances/command.h"

#include <memory>
#include <string>

#include "type_instances/faction.h"
#include "type_instances/recycled_blocks.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// An attack whose target is gone is the order any new one replaces.
const int attackWithoutTargetPriority = 5;

int intAttribute(const Shared::Xml::XmlNode *node, const char *name) {
    return node->getAttribute(name)->getIntValue();
}

using CommandBlocks = RecycledBlocks<sizeof(Command)>;

}  // namespace

void *Command::operator new(std::size_t size) { return CommandBlocks::take(size); }

// The size goes back along with the block, matching the one given to take; both operators must use
// the same block source.
void Command::operator delete(void *block, std::size_t size) { CommandBlocks::give(block, size); }

Command::Command(const CommandType *commandType, const Vec2i &pos)
    : commandType(commandType), originalPos(pos), pos(pos) {}

Command::Command(const CommandType *commandType, const Vec2i &pos, const UnitType *unitType, int facing)
    : commandType(commandType), originalPos(pos), pos(pos), facing(facing), unitType(unitType) {}

Command::Command(const CommandType *commandType, const Unit *unit) : commandType(commandType), unitRef(unit) {
    if (unit != nullptr) {
        // Takes the target's cell at the moment of the order; later moves of the target do not
        // change it here. Without a unit, pos keeps its initial value.
        pos = unit->getCellPos();
    }
}

int Command::getPriority() const {
    // Needs a command type, which is not checked here. The target is looked up on each call, so an
    // attack's priority changes as soon as its target can no longer be found.
    if (commandType->getClass() == ccAttack && getUnit() == nullptr) {
        return attackWithoutTargetPriority;
    }
    return commandType->getBasePriority();
}

Shared::Util::Checksum Command::getCRC() const {
    if (commandType == nullptr) {
        throw talvor_runtime_error("commandType == NULL");
    }
    // Only ids and plain numbers go in, never pointers, so the result does not depend on where
    // objects lie in memory. A new member that affects play belongs here too.
    Shared::Util::Checksum crc;
    crc.addInt(commandType->getId());
    crc.addInt(originalPos.x);
    crc.addInt(originalPos.y);
    crc.addInt(pos.x);
    crc.addInt(pos.y);
    crc.addInt(unitRef.getUnitId());
    crc.addInt(facing);
    if (unitType != nullptr) {
        crc.addInt(unitType->getId());
    }
    crc.addInt(stateType);
    crc.addInt(stateValue);
    crc.addInt(unitCommandGroupId);
    return crc;
}

std::string Command::toString(bool translate) const {
    std::string text;
    // A missing type is printed rather than raised as in getCRC, so that even a broken order can
    // be described.
    if (commandType != nullptr) {
        text = "commandType id = " + std::to_string(commandType->getId()) + ", desc = " + commandType->toString(translate);
    } else {
        text = "commandType = NULL";
    }
    text += ", pos = " + cellPosText(pos) + ", originalPos = " + cellPosText(originalPos) +
            ", facing = " + std::to_string(facing);
    if (unitRef.getUnitId() >= 0) {
        text += ", unitRef.getUnit() id = " + std::to_string(unitRef.getUnitId());
    }
    if (unitType != nullptr) {
        text += ", unitTypeId = " + std::to_string(unitType->getId()) + ", unitTypeDesc = " + unitType->getReqDesc(translate);
    }
    text += ", stateType = " + std::to_string(stateType) + ", stateValue = " + std::to_string(stateValue);
    text += ", unitCommandGroupId = " + std::to_string(unitCommandGroupId);
    return text;
}

void Command::saveGame(Shared::Xml::XmlNode *parentNode, const Faction *faction) const {
    Shared::Xml::XmlNode *node = parentNode->addChild("Command");
    // Members that may be null are left out when they are, and loadGame tests for the attribute. A
    // saved order without a command type is refused there.
    if (commandType != nullptr) {
        node->addAttribute("commandType", std::to_string(commandType->getId()));
    }
    node->addAttribute("originalPos", cellPosText(originalPos));
    node->addAttribute("pos", cellPosText(pos));
    // The target writes into this same node, and loadGame reads it back from there.
    unitRef.saveGame(node);
    node->addAttribute("facing", std::to_string(facing));
    if (unitType != nullptr) {
        node->addAttribute("unitTypeId", std::to_string(unitType->getId()));
        // The id alone is not enough, since loadGame searches for it within one faction's type.
        // Without a faction the index is -1, which loadGame rejects.
        node->addAttribute("unitTypeFactionIndex", std::to_string(faction != nullptr ? faction->getIndex() : -1));
    }
    node->addAttribute("stateType", std::to_string(stateType));
    node->addAttribute("stateValue", std::to_string(stateValue));
    node->addAttribute("unitCommandGroupId", std::to_string(unitCommandGroupId));
}

Command *Command::loadGame(const Shared::Xml::XmlNode *commandNode, const UnitType *unitType, const World *world) {
    // Owned here until the end, so that any throw below frees the half-filled order.
    std::unique_ptr<Command> command(new Command());
    // A queued order always has a type: a node without one, or naming one the
    // unit does not have, is broken and would leave later steps a null type.
    if (!commandNode->hasAttribute("commandType")) {
        throw talvor_runtime_error("Saved command has no command type");
    }
    const int commandTypeId = intAttribute(commandNode, "commandType");
    // The id is looked up among the commands of the given unit type; with no unit type the result
    // is null and ends in the error below.
    command->commandType = unitType != nullptr ? unitType->getCommandTypeById(commandTypeId) : nullptr;
    if (command->commandType == nullptr) {
        throw talvor_runtime_error("Saved command type not found: " + std::to_string(commandTypeId));
    }
    command->originalPos = cellPosFromText(commandNode->getAttribute("originalPos")->getValue());
    command->pos = cellPosFromText(commandNode->getAttribute("pos")->getValue());
    command->unitRef.loadGame(commandNode, world);
    command->facing = intAttribute(commandNode, "facing");
    if (commandNode->hasAttribute("unitTypeId")) {
        const int unitTypeId = intAttribute(commandNode, "unitTypeId");
        const int factionIndex = intAttribute(commandNode, "unitTypeFactionIndex");
        // Checked before getFaction is called with the index. With 4 factions, 0 to 3 pass, while
        // -1 and 4 raise the error.
        if (world == nullptr || factionIndex < 0 || factionIndex >= world->getFactionCount()) {
            throw talvor_runtime_error("Saved command faction index out of range: " + std::to_string(factionIndex));
        }
        command->unitType = World::findUnitTypeById(world->getFaction(factionIndex)->getType(), unitTypeId);
        if (command->unitType == nullptr) {
            throw talvor_runtime_error("Saved command unit type not found: " + std::to_string(unitTypeId));
        }
    }
    command->stateType = intAttribute(commandNode, "stateType");
    command->stateValue = intAttribute(commandNode, "stateValue");
    command->unitCommandGroupId = intAttribute(commandNode, "unitCommandGroupId");
    // From here on the caller owns the order and has to delete it.
    return command.release();
}

}}  // namespace Zorvan::Game
