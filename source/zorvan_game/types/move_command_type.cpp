/*
 * Implements the plain walking command, which needs a single move skill. load runs the common
 * CommandType part and then resolves that skill, update forwards the unit to the unit updater, and
 * getDesc reports the skill's speed, costs and boost. getDesc relies on load having set the skill.
 */
#include "types/move_command_type.h"

#include "types/command_skill_reference.h"
#include "types/move_skill_type.h"
#include "types/skill_type.h"
#include "types/total_upgrade.h"
#include "util/conversion.h"
#include "world/unit_updater.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

MoveCommandType::MoveCommandType() {
    commandClass = ccMove;
    clicks = twoClicks;
}

void MoveCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateMove(unit, frameIndex);
}

std::string MoveCommandType::toString(bool translated) const {
    return classLabel("Move", "Move", translated);
}

void MoveCommandType::load(int idValue, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
                           const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
                           const std::string &parentLoader) {
    CommandType::load(idValue, n, dir, techTree, factionType, unitType, loadedFileList, parentLoader);
    moveSkillType = commandSkillReference<MoveSkillType>(n, "move-skill", unitType, scMove);
}

std::string MoveCommandType::getDesc(const TotalUpgrade *totalUpgrade, bool translated) const {
    const SkillType *skill = moveSkillType;
    std::string desc = descHead(translated);
    // Base speed and upgrade bonus are shown side by side, not added up: speed 200 with a bonus of
    // 30 gives 200 followed by the text for 30. totalUpgrade must not be null here, although
    // MoveSkillType::getTotalSpeed accepts null.
    appendDescLine(desc, "WalkSpeed", formatInt64(skill->getSpeed()) + bonusText(totalUpgrade->getMoveSpeed(skill)),
                   translated);
    appendSkillCosts(desc, skill, translated);
    return desc + skill->getBoostDesc(translated);
}

}}  // namespace Zorvan::Game
