/*
 * Reads the dying skill from content XML and writes or restores its fade flag in a saved game.
 * Loading and saving both run the base class first, then handle what belongs to this skill.
 */
#include "types/die_skill_type.h"

#include "types/content_loading.h"
#include "util/conversion.h"
#include "xml/xml_node.h"

using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

DieSkillType::DieSkillType() : SkillType(scDie) {}

void DieSkillType::load(const XmlNode *sn, const XmlNode *attackBoostsNode, const std::string &dir,
                        const TechTree *techTree, const FactionType *factionType, LoadedFileList &loadedFileList,
                        const std::string &parentLoader) {
    SkillType::load(sn, attackBoostsNode, dir, techTree, factionType, loadedFileList, parentLoader);
    fade = sn->getChild("fade")->getAttribute("value")->getBoolValue();
    // The spawn node is optional; without it the spawn flag stays false and the other spawn fields
    // keep their defaults.
    if (const XmlNode *spawnNode = sn->findChildInChain("spawn")) {
        loadSpawn(spawnNode);
    }
}

void DieSkillType::loadSpawn(const XmlNode *spawnNode) {
    spawn = true;
    spawnStartTime = spawnNode->getAttribute("start-time")->getFloatValue();
    spawnUnit = spawnNode->getChild("unit")->getAttribute("value")->getPrefixedValue();
    spawnUnitcount = intValueInChain(spawnNode, "amount", 0);
    if (const XmlNode *healthNode = spawnNode->findChildInChain("health-percent")) {
        // Once the health node is present, both bounds are read from it, so the pair comes from
        // one place.
        spawnUnitHealthPercentMin = healthNode->getAttribute("min")->getIntValue();
        spawnUnitHealthPercentMax = healthNode->getAttribute("max")->getIntValue();
    }
    // The current value serves as the fallback, so content without a probability keeps the 100 set
    // in the header.
    spawnProbability = intValueInChain(spawnNode, "probability", spawnProbability);
}

std::string DieSkillType::toString(bool) const { return "Die"; }

void DieSkillType::saveGame(XmlNode *parentNode) const {
    SkillType::saveGame(parentNode);
    XmlNode *node = parentNode->addChild("DieSkillType");
    node->addAttribute("fade", Shared::Util::formatInt64(fade));
}

void DieSkillType::loadGame(const XmlNode *parentNode, const TechTree *techTree, const FactionType *factionType) {
    SkillType::loadGame(parentNode, techTree, factionType);
    fade = savedFlag(parentNode->getChild("DieSkillType"), "fade");
}

}}  // namespace Zorvan::Game
