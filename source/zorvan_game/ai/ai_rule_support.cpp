/*
 * Null-tolerant lookups on units, command types and the task queue, shared by AI rules. They hold
 * no state. The unit helpers build on one another: currentCommandIs asks currentCommandType, which
 * turns a missing command into null.
 */
#include "ai/ai_rule_support.h"

#include "ai/ai.h"
#include "type_instances/command.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/morph_command_type.h"
#include "types/produce_command_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game { namespace AiRuleSupport {

// The unit itself must not be null; a unit with no current skill matches no class.
bool currentSkillIs(const Unit *unit, SkillClass skillClass) {
    return unit->getCurrSkill() != nullptr && unit->getCurrSkill()->getClass() == skillClass;
}

const CommandType *currentCommandType(const Unit *unit) {
    const Command *command = unit->getCurrCommand();
    return command != nullptr ? command->getCommandType() : nullptr;
}

bool currentCommandIs(const Unit *unit, CommandClass commandClass) {
    const CommandType *type = currentCommandType(unit);
    return type != nullptr && type->getClass() == commandClass;
}

const UnitType *madeUnitType(const CommandType *commandType) {
    if (commandType == nullptr) {
        return nullptr;
    }
    // The class tag picks the branch and the cast confirms it; a produce command that fails the
    // cast yields null, whereas a morph command throws.
    if (commandType->getClass() == ccProduce) {
        const auto *produce = dynamic_cast<const ProduceCommandType *>(commandType);
        return produce != nullptr ? produce->getProducedUnit() : nullptr;
    }
    if (commandType->getClass() == ccMorph) {
        const auto *morph = dynamic_cast<const MorphCommandType *>(commandType);
        if (morph == nullptr) {
            throw talvor_runtime_error("mct == NULL");
        }
        return morph->getMorphUnit();
    }
    return nullptr;
}

bool yieldsResource(const UnitType *unitType, const ResourceType *resourceType) {
    if (unitType == nullptr || resourceType == nullptr) {
        return false;
    }
    // A type without an entry for the resource yields nothing. An amount of -5 counts as yield; 0
    // or 5 does not.
    const Resource *cost = unitType->getCost(resourceType);
    return cost != nullptr && cost->getAmount() < 0;
}

// The task stays in the queue, so the calling rule must remove it once handled.
Task *frontTaskOfClass(const Ai *ai, TaskClass taskClass) {
    Task *task = ai->getNextTask();
    return task != nullptr && task->getClass() == taskClass ? task : nullptr;
}

}}}  // namespace Zorvan::Game::AiRuleSupport
