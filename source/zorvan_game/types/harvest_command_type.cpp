/*
 * Implements the command that sends a unit to gather resources. load resolves the skills and
 * resource types into pointers, and the other methods read those, so it has to run before getDesc.
 * update keeps no progress of its own: it passes the unit and frame index on to the unit updater.
 */
#include "types/harvest_command_type.h"

#include "types/command_skill_reference.h"
#include "types/faction_type.h"
#include "types/harvest_skill_type.h"
#include "types/move_skill_type.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/stop_skill_type.h"
#include "types/tech_tree.h"
#include "util/conversion.h"
#include "world/unit_updater.h"
#include <algorithm>

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

HarvestCommandType::HarvestCommandType() {
    commandClass = ccHarvest;
    clicks = twoClicks;
}

void HarvestCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateHarvest(unit, frameIndex);
}

std::string HarvestCommandType::toString(bool translated) const {
    return classLabel("Harvest", "Harvest", translated);
}

void HarvestCommandType::load(int idValue, const Shared::Xml::XmlNode *n, const std::string &dir,
                              const TechTree *techTree, const FactionType *factionType, const UnitType &unitType,
                              LoadedFileList &loadedFileList, const std::string &parentLoader) {
    CommandType::load(idValue, n, dir, techTree, factionType, unitType, loadedFileList, parentLoader);
    // Each reference is given the skill class it must have, matching the pointer type it is stored
    // in. Both move skills use scMove and differ only by element name.
    moveSkillType = commandSkillReference<MoveSkillType>(n, "move-skill", unitType, scMove);
    harvestSkillType = commandSkillReference<HarvestSkillType>(n, "harvest-skill", unitType, scHarvest);
    stopLoadedSkillType = commandSkillReference<StopSkillType>(n, "stop-loaded-skill", unitType, scStop);
    moveLoadedSkillType = commandSkillReference<MoveSkillType>(n, "move-loaded-skill", unitType, scMove);
    const Shared::Xml::XmlNode *resourcesNode = n->getChild("harvested-resources");
    for (unsigned int i = 0; i < resourcesNode->getChildCount(); ++i) {
        const Shared::Xml::XmlNode *resourceNode = resourcesNode->getChild("resource", i);
        // Keeps the tech tree's own pointer, which is what lets canHarvest compare objects instead
        // of names. Entries stay in file order, and getDesc lists them in that order.
        harvestedResources.push_back(techTree->getResourceType(resourceNode->getAttribute("name")->getPortableValue()));
    }
    maxLoad = n->getChild("max-load")->getAttribute("value")->getIntValue();
    hitsPerUnit = n->getChild("hits-per-unit")->getAttribute("value")->getIntValue();
}

std::string HarvestCommandType::getDesc(const TotalUpgrade * /*totalUpgrade*/, bool translated) const {
    // Upgrade totals are ignored in this description, so the figures are the skills' base values.
    // Both pointers are dereferenced below without a check.
    const SkillType *skill = harvestSkillType;
    const SkillType *loadedSkill = moveLoadedSkillType;
    std::string desc = descHead(translated);
    // Harvest speed is given as skill speed over hits per unit, so more hits mean a lower figure:
    // speed 100 with 4 hits is 25, with 5 hits 20.
    appendDescLine(desc, "HarvestSpeed", quotientText(skill->getSpeed(), hitsPerUnit), translated);
    appendDescLine(desc, "MaxLoad", formatInt64(maxLoad), translated);
    appendDescLine(desc, "LoadedSpeed", formatInt64(loadedSkill->getSpeed()), translated);
    appendSkillCosts(desc, skill, translated);
    desc += descLabel("Resources", translated) + ":\n";
    for (const ResourceType *resourceType : harvestedResources) {
        desc += resourceType->getName(translated) + "\n";
    }
    return desc + skill->getBoostDesc(translated);
}

bool HarvestCommandType::canHarvest(const ResourceType *resourceType) const {
    // A linear search by address. Before load the list is empty and the answer is false for any
    // type.
    return std::find(harvestedResources.begin(), harvestedResources.end(), resourceType) != harvestedResources.end();
}

}}  // namespace Zorvan::Game
