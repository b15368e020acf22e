/*
 * Implements the command that researches an upgrade: load() resolves a skill of the unit and an
 * upgrade of the faction, the text methods describe both, and update() hands the work of a frame
 * to the unit updater. getDesc() and getReqDesc() use the stored pointers unchecked, so load() has
 * to succeed before either is called. Speed and skill costs come from the skill, the production
 * time from the upgrade.
 */
#include "types/upgrade_command_type.h"

#include "types/command_skill_reference.h"
#include "types/faction_type.h"
#include "types/skill_type.h"
#include "types/total_upgrade.h"
#include "types/upgrade_skill_type.h"
#include "types/upgrade_type.h"
#include "util/conversion.h"
#include "world/unit_updater.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

UpgradeCommandType::UpgradeCommandType() {
    commandClass = ccUpgrade;
    clicks = oneClick;
}

void UpgradeCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateUpgrade(unit, frameIndex);
}

std::string UpgradeCommandType::toString(bool translated) const {
    return classLabel("Upgrade", "Upgrade", translated);
}

void UpgradeCommandType::load(int idValue, const Shared::Xml::XmlNode *n, const std::string &dir,
                              const TechTree *techTree, const FactionType *factionType, const UnitType &unitType,
                              LoadedFileList &loadedFileList, const std::string &parentLoader) {
    CommandType::load(idValue, n, dir, techTree, factionType, unitType, loadedFileList, parentLoader);
    upgradeSkillType = commandSkillReference<UpgradeSkillType>(n, "upgrade-skill", unitType, scUpgrade);
    // Looked up by name, so the faction's upgrade types must have their names before commands are
    // loaded. The pointer is borrowed from the faction type.
    producedUpgrade =
        factionType->getUpgradeType(n->getChild("produced-upgrade")->getAttribute("name")->getPortableValue());
}

std::string UpgradeCommandType::getDesc(const TotalUpgrade *totalUpgrade, bool translated) const {
    const SkillType *skill = upgradeSkillType;
    // One bonus feeds both the speed line and the time lines, which keeps the two in agreement.
    const int bonus = totalUpgrade->getProdSpeed(skill);
    std::string desc = descHead(translated);
    appendDescLine(desc, "UpgradeSpeed", formatInt64(skill->getSpeed()) + bonusText(bonus), translated);
    appendTimeLines(desc, producedUpgrade->getProductionTime(), skill->getSpeed(), bonus, translated);
    appendSkillCosts(desc, skill, translated);
    desc += "\n" + producedUpgrade->getReqDesc(translated);
    return desc + skill->getBoostDesc(translated);
}

std::string UpgradeCommandType::getReqDesc(bool translated) const {
    return RequirableType::getReqDesc(translated) + "\n" + producedUpgrade->getReqDesc(translated);
}

// Null until load() has set the upgrade. UpgradeType has two base classes, so the cast may shift
// the address to its ProducibleType part.
const ProducibleType *UpgradeCommandType::getProducedType() const {
    return producedUpgrade == nullptr ? nullptr : static_cast<const ProducibleType *>(producedUpgrade);
}

}}  // namespace Zorvan::Game
