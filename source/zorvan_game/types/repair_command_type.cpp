/*
 * Implements the command that mends units of certain types. load resolves an optional move skill,
 * a required repair skill and the list of repairable unit types. That list then serves both the
 * description, which prints it in file order, and the check whether a given type may be repaired.
 * Frame work is passed on to the unit updater.
 */
#include "types/repair_command_type.h"

#include "types/command_skill_reference.h"
#include "types/faction_type.h"
#include "types/move_skill_type.h"
#include "types/repair_skill_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "world/unit_updater.h"
#include <algorithm>

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

RepairCommandType::RepairCommandType() {
    commandClass = ccRepair;
    // Two clicks, where the produce command takes one.
    clicks = twoClicks;
}

void RepairCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateRepair(unit, frameIndex);
}

std::string RepairCommandType::toString(bool translated) const {
    return classLabel("Repair", "Repair", translated);
}

void RepairCommandType::load(int idValue, const Shared::Xml::XmlNode *n, const std::string &dir,
                             const TechTree *techTree, const FactionType *factionType, const UnitType &unitType,
                             LoadedFileList &loadedFileList, const std::string &parentLoader) {
    // The base part is loaded before the skills and units specific to repairing.
    CommandType::load(idValue, n, dir, techTree, factionType, unitType, loadedFileList, parentLoader);
    // A repairer may stand still: its move skill is optional.
    if (n->hasChildInChain("move-skill")) {
        moveSkillType = commandSkillReference<MoveSkillType>(n, "move-skill", unitType, scMove);
    }
    repairSkillType = commandSkillReference<RepairSkillType>(n, "repair-skill", unitType, scRepair);
    const Shared::Xml::XmlNode *unitsNode = n->getChild("repaired-units");
    for (unsigned int i = 0; i < unitsNode->getChildCount(); ++i) {
        const Shared::Xml::XmlNode *unitNode = unitsNode->getChild("unit", i);
        // Names are resolved to the faction's own type objects once, here. Later checks can then
        // compare pointers instead of strings.
        repairedUnits.push_back(factionType->getUnitType(unitNode->getAttribute("name")->getPortableValue()));
    }
}

// The upgrade argument is unused: the speed shown is the skill's base speed, without a bonus.
std::string RepairCommandType::getDesc(const TotalUpgrade * /*totalUpgrade*/, bool translated) const {
    const SkillType *skill = repairSkillType;
    std::string desc = descHead(translated);
    appendDescLine(desc, "RepairSpeed", formatInt64(skill->getSpeed()), translated);
    appendSkillCosts(desc, skill, translated);
    // The heading is written even when the list is empty; each type then follows on a line of its
    // own.
    desc += "\n" + descLabel("CanRepair", translated) + ":\n";
    for (const UnitType *unitType : repairedUnits) {
        desc += unitType->getName(translated) + "\n";
    }
    return desc + skill->getBoostDesc(translated);
}

bool RepairCommandType::isRepairableUnitType(const UnitType *unitType) const {
    // A linear search by address. An empty list makes every type unrepairable, and a type of equal
    // name but another object does not match.
    return std::find(repairedUnits.begin(), repairedUnits.end(), unitType) != repairedUnits.end();
}

}}  // namespace Zorvan::Game
