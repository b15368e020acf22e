#pragma once

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

class CommandType;
class Unit;

// A unit's order as the content types see it: the command type with its
// target position and target unit. This is the least the content types need;
// the live command of the units issue, with its unit references kept through
// the world, replaces it.
class Command {
public:
    explicit Command(const CommandType *commandType,
                     const Shared::Graphics::Vec2<int> &pos = Shared::Graphics::Vec2<int>(),
                     const Unit *unit = nullptr);

    const CommandType *getCommandType() const { return commandType; }
    const Shared::Graphics::Vec2<int> &getPos() const { return pos; }
    // The target unit, or null when none was given or it no longer exists.
    const Unit *getUnit() const { return unit; }
    void setUnit(const Unit *value) { unit = value; }

    // The type's base priority; an attack without a target unit ranks at 5,
    // below every queued order, so that any new order replaces it.
    int getPriority() const;

private:
    const CommandType *commandType;
    Shared::Graphics::Vec2<int> pos;
    const Unit *unit;
};

}}  // namespace Zorvan::Game
