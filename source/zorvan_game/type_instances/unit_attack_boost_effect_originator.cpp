#include "type_instances/unit_attack_boost_effect_originator.h"

#include <algorithm>
#include <string>

#include "type_instances/unit.h"
#include "types/attack_boost.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::formatInt64;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// The class saved with the skill's name, else that of the type's first skill
// of that name (0 when none has it).
SkillClass savedClassOf(const XmlNode *node, const UnitType *type, const std::string &skillName) {
    if (!node->hasAttribute("skillClass")) {
        for (int i = 0; i < type->getSkillTypeCount(); ++i) {
            if (type->getSkillType(i)->getName() == skillName) {
                return type->getSkillType(i)->getClass();
            }
        }
        return scStop;
    }
    const int value = node->getAttribute("skillClass")->getIntValue();
    if (value < 0 || value >= scCount) {
        throw talvor_runtime_error("Saved skill class out of range: skillClass = " + std::to_string(value));
    }
    return static_cast<SkillClass>(value);
}

}  // namespace

const char *const UnitAttackBoostEffectOriginator::saveNodeName = "UnitAttackBoostEffectOriginator";

bool UnitAttackBoostEffectOriginator::isBoosting(int unitId) const {
    return std::find(currentAttackBoostUnits.begin(), currentAttackBoostUnits.end(), unitId) !=
           currentAttackBoostUnits.end();
}

void UnitAttackBoostEffectOriginator::saveGame(XmlNode *unitNode) const {
    XmlNode *node = unitNode->addChild(saveNodeName);
    if (skillType != nullptr) {
        node->addAttribute("skillType", skillType->getName());
        node->addAttribute("skillClass", formatInt64(skillType->getClass()));
    }
    for (const int unitId : currentAttackBoostUnits) {
        node->addChild("currentAttackBoostUnits")->addAttribute("value", formatInt64(unitId));
    }
    if (currentAppliedEffect != nullptr) {
        currentAppliedEffect->saveGame(node);
    }
}

void UnitAttackBoostEffectOriginator::loadGame(const XmlNode *unitNode, Unit *unit, const World *world) {
    const XmlNode *node = unitNode->getChild(saveNodeName);
    // A unit that has not run a frame yet has seen no skill and writes none.
    skillType = nullptr;
    if (node->hasAttribute("skillType")) {
        const std::string skillName = node->getAttribute("skillType")->getValue();
        skillType = unit->getType()->getSkillType(skillName, savedClassOf(node, unit->getType(), skillName));
    }
    currentAttackBoostUnits.clear();
    for (const XmlNode *idNode : node->getChildList("currentAttackBoostUnits")) {
        currentAttackBoostUnits.push_back(idNode->getAttribute("value")->getIntValue());
    }
    currentAppliedEffect.reset();
    if (node->hasChild(UnitAttackBoostEffect::saveNodeName)) {
        // The drawn effect belongs to the boost of the skill read above, so
        // it comes back with the game instead of staying hidden until the
        // skill changes.
        std::unique_ptr<UnitAttackBoostEffect> effect(new UnitAttackBoostEffect());
        if (skillType != nullptr) {
            effect->setBoost(skillType->getAttackBoost());
        }
        effect->loadGame(node->getChild(UnitAttackBoostEffect::saveNodeName), unit, world, true);
        currentAppliedEffect = std::move(effect);
    }
}

}}  // namespace Zorvan::Game
