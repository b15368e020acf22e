#include "types/total_upgrade.h"

#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

const char *const TotalUpgrade::saveNodeName = "TotalUpgrade";

TotalUpgrade::TotalUpgrade() = default;

TotalUpgrade::~TotalUpgrade() { deleteBoosts(); }

void TotalUpgrade::deleteBoosts() {
    for (TotalUpgrade *boost : boostUpgrades) {
        delete boost;
    }
    boostUpgrades.clear();
}

void TotalUpgrade::reset() { throw talvor_runtime_error("not built yet"); }
void TotalUpgrade::sum(const UpgradeTypeBase *, const Unit *, bool) { throw talvor_runtime_error("not built yet"); }
void TotalUpgrade::sum(const UpgradeTypeBase *, const UnitType *, bool) { throw talvor_runtime_error("not built yet"); }
void TotalUpgrade::apply(int, const UpgradeTypeBase *, const Unit *) { throw talvor_runtime_error("not built yet"); }
void TotalUpgrade::apply(int, const UpgradeTypeBase *, int, const UnitType *) {
    throw talvor_runtime_error("not built yet");
}
void TotalUpgrade::deapply(int, const UpgradeTypeBase *, int) { throw talvor_runtime_error("not built yet"); }
void TotalUpgrade::incLevel(const UnitType *) { throw talvor_runtime_error("not built yet"); }
const TotalUpgrade *TotalUpgrade::getBoost(int) const { throw talvor_runtime_error("not built yet"); }
int TotalUpgrade::getMaxHpFromBoosts() const { return 0; }
int TotalUpgrade::getMaxHpRegenerationFromBoosts() const { return 0; }
int TotalUpgrade::getSightFromBoosts() const { return 0; }
int TotalUpgrade::getMaxEpFromBoosts() const { return 0; }
int TotalUpgrade::getMaxEpRegenerationFromBoosts() const { return 0; }
int TotalUpgrade::getArmorFromBoosts() const { return 0; }
int TotalUpgrade::getAttackStrengthFromBoosts(const SkillType *) const { return 0; }
int TotalUpgrade::getAttackRangeFromBoosts(const SkillType *) const { return 0; }
int TotalUpgrade::getMoveSpeedFromBoosts(const SkillType *) const { return 0; }
int TotalUpgrade::getProdSpeedFromBoosts(const SkillType *) const { return 0; }
int TotalUpgrade::getAttackSpeedFromBoosts(const SkillType *) const { return 0; }
int TotalUpgrade::getMaxHp() const { return maxHp; }
int TotalUpgrade::getMaxHpRegeneration() const { return maxHpRegeneration; }
int TotalUpgrade::getSight() const { return sight; }
int TotalUpgrade::getMaxEp() const { return maxEp; }
int TotalUpgrade::getMaxEpRegeneration() const { return maxEpRegeneration; }
int TotalUpgrade::getArmor() const { return armor; }
int TotalUpgrade::getAttackStrength(const SkillType *skill) const { return UpgradeTypeBase::getAttackStrength(skill); }
int TotalUpgrade::getAttackRange(const SkillType *skill) const { return UpgradeTypeBase::getAttackRange(skill); }
int TotalUpgrade::getMoveSpeed(const SkillType *skill) const { return UpgradeTypeBase::getMoveSpeed(skill); }
int TotalUpgrade::getProdSpeed(const SkillType *skill) const { return UpgradeTypeBase::getProdSpeed(skill); }
int TotalUpgrade::getAttackSpeed(const SkillType *skill) const { return UpgradeTypeBase::getAttackSpeed(skill); }
void TotalUpgrade::saveGame(Shared::Xml::XmlNode *) const { throw talvor_runtime_error("not built yet"); }
void TotalUpgrade::loadGame(const Shared::Xml::XmlNode *) { throw talvor_runtime_error("not built yet"); }

}}  // namespace Zorvan::Game
