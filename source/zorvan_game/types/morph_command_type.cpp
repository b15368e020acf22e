/*
 * Implements the command that turns a unit into another type. load resolves the morph skill and
 * the target unit type, update hands the work to the unit updater, and the description methods
 * combine the command's own data with that of the target. They dereference the loaded pointers, so
 * load has to come first.
 */
#include "types/morph_command_type.h"

#include "types/command_skill_reference.h"
#include "types/faction_type.h"
#include "types/morph_skill_type.h"
#include "types/skill_type.h"
#include "types/total_upgrade.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "world/unit_updater.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

MorphCommandType::MorphCommandType() {
    commandClass = ccMorph;
    clicks = oneClick;
}

void MorphCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateMorph(unit, frameIndex);
}

std::string MorphCommandType::toString(bool translated) const {
    return classLabel("Morph", "Morph", translated);
}

void MorphCommandType::load(int idValue, const Shared::Xml::XmlNode *n, const std::string &dir,
                            const TechTree *techTree, const FactionType *factionType, const UnitType &unitType,
                            LoadedFileList &loadedFileList, const std::string &parentLoader) {
    CommandType::load(idValue, n, dir, techTree, factionType, unitType, loadedFileList, parentLoader);
    morphSkillType = commandSkillReference<MorphSkillType>(n, "morph-skill", unitType, scMorph);
    // The target is looked up by name in the faction type passed in, so it comes from that
    // faction's units.
    morphUnit = factionType->getUnitType(n->getChild("morph-unit")->getAttribute("name")->getPortableValue());
    discount = n->getChild("discount")->getAttribute("value")->getIntValue();
    ignoreResourceRequirements = boolValueInChain(n, "ignore-resource-requirements", false);
}

std::string MorphCommandType::getDesc(const TotalUpgrade *totalUpgrade, bool translated) const {
    const SkillType *skill = morphSkillType;
    // totalUpgrade is dereferenced unchecked, so callers must pass a real object even when there
    // are no upgrades.
    const int bonus = totalUpgrade->getProdSpeed(skill);
    std::string desc = descHead(translated);
    appendDescLine(desc, "MorphSpeed", formatInt64(skill->getSpeed()) + bonusText(bonus), translated);
    // The production time belongs to the target unit, while the speed and bonus belong to this
    // command's skill.
    appendTimeLines(desc, morphUnit->getProductionTime(), skill->getSpeed(), bonus, translated);
    appendSkillCosts(desc, skill, translated);
    // A zero discount gets no line; a discount of 25 is shown as "25%".
    if (discount != 0) {
        appendDescLine(desc, "Discount", formatInt64(discount) + "%", translated);
    }
    // The cast makes name lookup start in ProducibleType, so the overload taking two arguments is
    // found even where UnitType declares a getReqDesc that would hide it.
    desc += "\n" + static_cast<const ProducibleType *>(morphUnit)->getReqDesc(ignoreResourceRequirements, translated);
    return desc + skill->getBoostDesc(translated);
}

std::string MorphCommandType::getReqDesc(bool translated) const {
    return RequirableType::getReqDesc(translated) + "\n" + getProducedType()->getReqDesc(translated);
}

const ProducibleType *MorphCommandType::getProducedType() const { return morphUnit; }

}}  // namespace Zorvan::Game
