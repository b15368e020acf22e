/*
 * Implements the stop command, a one-click order whose per-frame work is handed to
 * UnitUpdater::updateStop. load ties the command to one of the unit type's stop skills, and
 * getDesc later builds the panel text from that skill's speed, costs and attack boost, so load has
 * to come first.
 */
#include "types/stop_command_type.h"

#include "types/command_skill_reference.h"
#include "types/skill_type.h"
#include "types/stop_skill_type.h"
#include "util/conversion.h"
#include "world/unit_updater.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

StopCommandType::StopCommandType() {
    commandClass = ccStop;
    clicks = oneClick;
}

void StopCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateStop(unit, frameIndex);
}

std::string StopCommandType::toString(bool translated) const {
    return classLabel("Stop", "Stop", translated);
}

void StopCommandType::load(int idValue, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
                           const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
                           const std::string &parentLoader) {
    CommandType::load(idValue, n, dir, techTree, factionType, unitType, loadedFileList, parentLoader);
    // Resolved against unitType with class scStop, after the base class has read the common
    // command values from the same node.
    stopSkillType = commandSkillReference<StopSkillType>(n, "stop-skill", unitType, scStop);
}

std::string StopCommandType::getDesc(const TotalUpgrade * /*totalUpgrade*/, bool translated) const {
    // The plain speed is shown, without upgrades, which is why totalUpgrade goes unused.
    const SkillType *skill = stopSkillType;
    std::string desc = descHead(translated);
    appendDescLine(desc, "ReactionSpeed", formatInt64(skill->getSpeed()), translated);
    appendSkillCosts(desc, skill, translated);
    return desc + skill->getBoostDesc(translated);
}

}}  // namespace Zorvan::Game
