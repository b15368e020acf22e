/*
 * Keeps the flag that ties an animation to work progress, reading it from skill definitions and
 * carrying it through saved games.
 */
#include "types/progress_bound_skill_type.h"

#include "types/content_loading.h"
#include "util/conversion.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

// Only the pointer is kept, so the name must outlive the skill; a string literal does.
ProgressBoundSkillType::ProgressBoundSkillType(SkillClass skillClass, const char *saveNodeName)
    : SkillType(skillClass), saveNodeName(saveNodeName) {}

void ProgressBoundSkillType::loadAnimProgressBound(const Shared::Xml::XmlNode *sn, bool acceptHpBound) {
    // Presence decides, not the value: a new attribute set to false wins over an older one set to
    // true.
    if (sn->hasChildInChain("anim-progress-bound")) {
        animProgressBound = boolValueInChain(sn, "anim-progress-bound", false);
    } else {
        animProgressBound = acceptHpBound && boolValueInChain(sn, "anim-hp-bound", false);
    }
}

void ProgressBoundSkillType::saveGame(Shared::Xml::XmlNode *parentNode) const {
    SkillType::saveGame(parentNode);
    // loadGame looks for this same node name, so changing it breaks existing saves.
    Shared::Xml::XmlNode *node = parentNode->addChild(saveNodeName);
    node->addAttribute("animProgressBound", Shared::Util::formatInt64(animProgressBound));
}

void ProgressBoundSkillType::loadGame(const Shared::Xml::XmlNode *parentNode, const TechTree *techTree,
                                      const FactionType *factionType) {
    SkillType::loadGame(parentNode, techTree, factionType);
    animProgressBound = savedFlag(parentNode->getChild(saveNodeName), "animProgressBound");
}

}}  // namespace Zorvan::Game
