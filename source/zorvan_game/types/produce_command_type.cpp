/*
 * Implements the command that makes a unit of one fixed type. Loading resolves two names from the
 * command's XML node into pointers: the skill within the unit type and the produced unit within
 * the faction. The description and requirement texts follow those pointers without a null check,
 * so load has to succeed before they are asked for. Frame work is passed on to the unit updater.
 */
#include "types/produce_command_type.h"

#include "types/command_skill_reference.h"
#include "types/faction_type.h"
#include "types/produce_skill_type.h"
#include "types/skill_type.h"
#include "types/total_upgrade.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "world/unit_updater.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

ProduceCommandType::ProduceCommandType() {
    commandClass = ccProduce;
    clicks = oneClick;
}

void ProduceCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateProduce(unit, frameIndex);
}

std::string ProduceCommandType::toString(bool translated) const {
    return classLabel("Produce", "Produce", translated);
}

void ProduceCommandType::load(int idValue, const Shared::Xml::XmlNode *n, const std::string &dir,
                              const TechTree *techTree, const FactionType *factionType, const UnitType &unitType,
                              LoadedFileList &loadedFileList, const std::string &parentLoader) {
    CommandType::load(idValue, n, dir, techTree, factionType, unitType, loadedFileList, parentLoader);
    produceSkillType = commandSkillReference<ProduceSkillType>(n, "produce-skill", unitType, scProduce);
    // The pointer is borrowed from the faction type, which must outlive this command.
    producedUnit = factionType->getUnitType(n->getChild("produced-unit")->getAttribute("name")->getPortableValue());
}

std::string ProduceCommandType::getDesc(const TotalUpgrade *totalUpgrade, bool translated) const {
    const SkillType *skill = produceSkillType;
    // The bonus is kept apart from the base speed: it is printed beside it and handed on
    // separately for the time lines. totalUpgrade must not be null here.
    const int bonus = totalUpgrade->getProdSpeed(skill);
    std::string desc = descHead(translated);
    appendDescLine(desc, "ProductionSpeed", formatInt64(skill->getSpeed()) + bonusText(bonus), translated);
    appendTimeLines(desc, producedUnit->getProductionTime(), skill->getSpeed(), bonus, translated);
    // This command's health cost has a label key of its own.
    appendSkillCosts(desc, skill, translated, "hpCost");
    desc += "\n" + producedUnit->getReqDesc(translated);
    return desc + skill->getBoostDesc(translated);
}

std::string ProduceCommandType::getReqDesc(bool translated) const {
    // The qualified call bypasses virtual dispatch; an unqualified one would call this method
    // again without end.
    return RequirableType::getReqDesc(translated) + "\n" + producedUnit->getReqDesc(translated);
}

// Kept out of the header, where UnitType is only declared and its conversion to the base type is
// unknown.
const ProducibleType *ProduceCommandType::getProducedType() const { return producedUnit; }

}}  // namespace Zorvan::Game
