#pragma once

#include <cstddef>

#include "type_instances/unit_reference.h"
#include "util/checksum.h"
#include "world/cell_pos.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class CommandType;
class Faction;
class Unit;
class UnitType;
class World;

// One order held in a unit's queue: what to do, where, on whom, what to build
// facing which way, a small state pair and the group of orders it came with.
// The unit updater carries it out; the command has no behaviour but its
// priority.
class Command {
public:
    Command(const CommandType *commandType, const Vec2i &pos);
    Command(const CommandType *commandType, const Vec2i &pos, const UnitType *unitType, int facing);
    // Aimed at a unit: pos is the unit's cell (originalPos stays (0, 0)).
    Command(const CommandType *commandType, const Unit *unit);
    virtual ~Command() = default;
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;
    // Orders are given and carried out all match long: their memory is
    // kept for the next ones (RecycledBlocks).
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size);

    const CommandType *getCommandType() const { return commandType; }
    const Vec2i &getPos() const { return pos; }
    const Vec2i &getOriginalPos() const { return originalPos; }
    const UnitType *getUnitType() const { return unitType; }
    int getFacing() const { return facing; }
    int getStateType() const { return stateType; }
    int getStateValue() const { return stateValue; }
    int getUnitCommandGroupId() const { return unitCommandGroupId; }
    // The target unit, null when none was given or it is gone.
    Unit *getUnit() const { return unitRef.getUnit(); }
    const UnitReference &getUnitRef() const { return unitRef; }

    void setPos(const Vec2i &value) { pos = value; }
    void setPosToOriginalPos() { pos = originalPos; }
    void setUnit(const Unit *unit) { unitRef.set(unit); }
    void setStateType(int value) { stateType = value; }
    void setStateValue(int value) { stateValue = value; }
    void setUnitCommandGroupId(int value) { unitCommandGroupId = value; }

    // 5 for an attack whose target is gone (any new order replaces it), else
    // the command type's priority.
    virtual int getPriority() const;

    Shared::Util::Checksum getCRC() const;
    std::string toString(bool translate) const;

    // One child "Command"; the unit type's faction index written is the
    // owning unit's faction's.
    void saveGame(Shared::Xml::XmlNode *parentNode, const Faction *faction) const;
    // A new command from one "Command" node of a unit of unitType. A command
    // type id the unit type lacks, a unit type id the faction type lacks or a
    // faction index outside the world's factions raises talvor_runtime_error,
    // so no command with a dangling type reaches a queue.
    static Command *loadGame(const Shared::Xml::XmlNode *commandNode, const UnitType *unitType, const World *world);

private:
    Command() = default;

    const CommandType *commandType = nullptr;
    Vec2i originalPos;
    Vec2i pos;
    UnitReference unitRef;
    int facing = 0;
    const UnitType *unitType = nullptr;
    int stateType = 0;
    int stateValue = -1;
    int unitCommandGroupId = -1;
};

}}  // namespace Zorvan::Game
