/*
 * Ties the order to attack from a standstill to one stop skill and one attack skill of the unit
 * type, and hands each frame of it to the unit updater. load sets both skill pointers and must
 * come before getDesc, which uses the attack skill without a null test.
 */
#include "types/attack_stopped_command_type.h"

#include "types/attack_skill_type.h"
#include "types/command_skill_reference.h"
#include "types/skill_type.h"
#include "types/stop_skill_type.h"
#include "types/total_upgrade.h"
#include "util/conversion.h"
#include "world/unit_updater.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

AttackStoppedCommandType::AttackStoppedCommandType() {
    commandClass = ccAttackStopped;
    clicks = oneClick;
}

void AttackStoppedCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateAttackStopped(unit, frameIndex);
}

std::string AttackStoppedCommandType::toString(bool translated) const {
    return classLabel("AttackStopped", "AttackStopped", translated);
}

void AttackStoppedCommandType::load(int idValue, const Shared::Xml::XmlNode *n, const std::string &dir,
                                    const TechTree *techTree, const FactionType *factionType, const UnitType &unitType,
                                    LoadedFileList &loadedFileList, const std::string &parentLoader) {
    CommandType::load(idValue, n, dir, techTree, factionType, unitType, loadedFileList, parentLoader);
    // As in the attack command, the class constant has to agree with the template type; here a
    // stop skill takes the place of the move skill.
    stopSkillType = commandSkillReference<StopSkillType>(n, "stop-skill", unitType, scStop);
    attackSkillType = commandSkillReference<AttackSkillType>(n, "attack-skill", unitType, scAttack);
}

std::string AttackStoppedCommandType::getDesc(const TotalUpgrade *totalUpgrade, bool translated) const {
    std::string desc = descHead(translated);
    // The text consists of the head, the attack lines and the boost. The closing false is where
    // the attack command passes true to keep its "Fields" label in the current language.
    appendAttackLines(desc, attackSkillType, totalUpgrade, translated, false);
    const SkillType *attackSkill = attackSkillType;
    return desc + attackSkill->getBoostDesc(translated);
}

}}  // namespace Zorvan::Game
