/*
 * Ties an attack order to one move skill and one attack skill of the unit type, passes each frame
 * of the running order to the unit updater, and builds the panel text from both skills. load has
 * to run before getDesc, because the text is read through both skill pointers without a null test.
 */
#include "types/attack_command_type.h"

#include "types/attack_skill_type.h"
#include "types/command_skill_reference.h"
#include "types/move_skill_type.h"
#include "types/skill_type.h"
#include "types/total_upgrade.h"
#include "util/conversion.h"
#include "world/unit_updater.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

AttackCommandType::AttackCommandType() {
    commandClass = ccAttack;
    clicks = twoClicks;
}

void AttackCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateAttack(unit, frameIndex);
}

std::string AttackCommandType::toString(bool translated) const {
    return classLabel("Attack", "Attack", translated);
}

void AttackCommandType::load(int idValue, const Shared::Xml::XmlNode *n, const std::string &dir,
                             const TechTree *techTree, const FactionType *factionType, const UnitType &unitType,
                             LoadedFileList &loadedFileList, const std::string &parentLoader) {
    CommandType::load(idValue, n, dir, techTree, factionType, unitType, loadedFileList, parentLoader);
    // The class constant repeats the template type: AttackSkillType, for one, constructs itself
    // with scAttack. Change the two together.
    moveSkillType = commandSkillReference<MoveSkillType>(n, "move-skill", unitType, scMove);
    attackSkillType = commandSkillReference<AttackSkillType>(n, "attack-skill", unitType, scAttack);
}

std::string AttackCommandType::getDesc(const TotalUpgrade *totalUpgrade, bool translated) const {
    std::string desc = descHead(translated);
    // The field names are always in the current language, and so is this
    // command's "Fields" label.
    appendAttackLines(desc, attackSkillType, totalUpgrade, translated, true);
    const SkillType *moveSkill = moveSkillType;
    const SkillType *attackSkill = attackSkillType;
    // Speeds are shown as the base value followed by the bonus as text, not as a sum. totalUpgrade
    // must not be null here, unlike in AttackSkillType's totals, which take null as no bonus.
    appendDescLine(desc, "WalkSpeed",
                   formatInt64(moveSkill->getSpeed()) + bonusText(totalUpgrade->getMoveSpeed(moveSkill)), translated);
    appendDescLine(desc, "AttackSpeed",
                   formatInt64(attackSkill->getSpeed()) + bonusText(totalUpgrade->getAttackSpeed(attackSkill)),
                   translated);
    return desc + attackSkill->getBoostDesc(translated);
}

}}  // namespace Zorvan::Game
