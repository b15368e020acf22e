/*
 * Reads the fog settings of a skill from its XML definition and carries them through saved games.
 * Loading, saving and restoring all run the SkillType part first and then handle the same three
 * fields. The definition keeps each value in a child element of its own, while a saved game keeps
 * them as attributes of one node, so neither reader can take the other's format.
 */
#include "types/fog_of_war_skill_type.h"

#include "util/conversion.h"
#include "xml/xml_node.h"

using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

FogOfWarSkillType::FogOfWarSkillType() : SkillType(scFogOfWar) {}

void FogOfWarSkillType::load(const XmlNode *sn, const XmlNode *attackBoostsNode, const std::string &dir,
                             const TechTree *techTree, const FactionType *factionType, LoadedFileList &loadedFileList,
                             const std::string &parentLoader) {
    SkillType::load(sn, attackBoostsNode, dir, techTree, factionType, loadedFileList, parentLoader);
    enableFog = sn->getChild("enable-fog")->getAttribute("value")->getBoolValue();
    applyToTeam = sn->getChild("apply-team")->getAttribute("value")->getBoolValue();
    duration = sn->getChild("duration")->getAttribute("value")->getFloatValue();
}

std::string FogOfWarSkillType::toString(bool) const { return "FogOfWar"; }

void FogOfWarSkillType::saveGame(XmlNode *parentNode) const {
    SkillType::saveGame(parentNode);
    XmlNode *node = parentNode->addChild("FogOfWarSkillType");
    // The bools widen to integers here, so true is written as "1" and false as "0". The attribute
    // names must stay the same as those loadGame asks for.
    node->addAttribute("enable-fog", Shared::Util::formatInt64(enableFog));
    node->addAttribute("apply-team", Shared::Util::formatInt64(applyToTeam));
    node->addAttribute("duration", Shared::Util::formatFloat(duration, 6));
}

void FogOfWarSkillType::loadGame(const XmlNode *parentNode, const TechTree *techTree, const FactionType *factionType) {
    SkillType::loadGame(parentNode, techTree, factionType);
    const XmlNode *node = parentNode->getChild("FogOfWarSkillType");
    enableFog = savedFlag(node, "enable-fog");
    applyToTeam = savedFlag(node, "apply-team");
    duration = node->getAttribute("duration")->getFloatValue();
}

}}  // namespace Zorvan::Game
