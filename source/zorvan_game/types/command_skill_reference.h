#pragma once

#include <string>

#include "types/content_loading.h"
#include "types/skill_class.h"
#include "types/unit_type.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

// The skill that a command's element (its "value" attribute) names, taken from
// the unit type being loaded; the element may come from an element enclosing
// the command. Raises talvor_runtime_error when the unit type
// has no skill of that name or the skill is of another class, so the cast to
// the class's own type is sound. Skill must be complete where this is used.
template <typename Skill>
const Skill *commandSkillReference(const Shared::Xml::XmlNode *commandNode, const std::string &elementName,
                                   const UnitType &unitType, SkillClass skillClass) {
    const std::string skillName = getChildInChain(commandNode, elementName)->getAttribute("value")->getPortableValue();
    return static_cast<const Skill *>(unitType.getSkillType(skillName, skillClass));
}

}}  // namespace Zorvan::Game
