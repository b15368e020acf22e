#pragma once

// Small questions about units and types that several AI rules and the Ai's
// operations ask alike.

#include "ai/ai_task.h"
#include "types/command_class.h"
#include "types/skill_class.h"

namespace Zorvan { namespace Game {

class Ai;
class CommandType;
class ResourceType;
class Unit;
class UnitType;

namespace AiRuleSupport {

bool currentSkillIs(const Unit *unit, SkillClass skillClass);
// The type of the unit's current (front) command, null without one.
const CommandType *currentCommandType(const Unit *unit);
bool currentCommandIs(const Unit *unit, CommandClass commandClass);
// The unit type a produce or morph command type makes; null for the other
// classes. A morph command that is not a morph command type is a content
// error and raises "mct == NULL".
const UnitType *madeUnitType(const CommandType *commandType);
// Producing or building the type adds to the resource (its cost in it is
// negative).
bool yieldsResource(const UnitType *unitType, const ResourceType *resourceType);
// The Ai's front task when it is of that class, else null: the rules that
// carry out tasks only ever look at the front one.
Task *frontTaskOfClass(const Ai *ai, TaskClass taskClass);

}  // namespace AiRuleSupport

}}  // namespace Zorvan::Game
