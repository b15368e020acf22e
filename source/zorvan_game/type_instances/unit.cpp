#include "type_instances/unit.h"

#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/fog_of_war_registry.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

Unit::Unit(int id, const UnitType *type, Faction *faction, int factionIndex)
    : id(id), type(type), faction(faction), factionIndex(factionIndex) {}

Shared::Graphics::Vec2<int> Unit::getCenteredPos() const {
    if (type == nullptr) {
        throw talvor_runtime_error("ERROR: type == NULL");
    }
    const int half = type->getSize() / 2;
    return Shared::Graphics::Vec2<int>(pos.x + half, pos.y + half);
}

bool Unit::isAlly(const Unit *unit) const {
    if (unit == nullptr) {
        throw talvor_runtime_error("ERROR: unit == NULL");
    }
    return faction != nullptr && faction->isAlly(unit->getFaction());
}

void Unit::setCurrSkill(const SkillType *skill) {
    if (skill == currSkill) {
        return;
    }
    lastModelIndexForCurrSkillType = -1;
    animationRandomCycleCount = 0;
    currSkill = skill;
    if (fogOfWarRegistry != nullptr) {
        const CommandType *commandType = currCommand != nullptr ? currCommand->getCommandType() : nullptr;
        fogOfWarRegistry->onSkillChanged(this, commandType, skill != nullptr ? skill->getName() : std::string());
    }
}

}}  // namespace Zorvan::Game
