#pragma once

#include <string>
#include <vector>

#include "types/upgrade_base_values.h"
#include "types/upgrade_type_base.h"

namespace Zorvan { namespace Game {

class Unit;
class UnitType;

// Everything that raises one unit's stats above its unit type: the finished
// upgrades of its faction that affect its type, its level-up bonuses, and the
// attack boosts other units' skills currently give it. Every value is in
// points: percentages are turned into points with the unit type's own values
// (base x percent / 100 in double precision, truncated toward zero) when an
// upgrade is summed.
//
// Each active attack boost is a record of its own in the boost list (itself a
// TotalUpgrade holding only that boost's bonuses); the getters add the
// records' parts to the unit's own. Sums are made in 64 bits and clamped to
// int, so a total gives the same figures on every peer.
//
// A total owns its boost records and so cannot be copied; each unit holds
// exactly one.
class TotalUpgrade : public UpgradeTypeBase {
public:
    static const char *const saveNodeName;  // "TotalUpgrade"

    TotalUpgrade();
    ~TotalUpgrade() override;
    TotalUpgrade(const TotalUpgrade &) = delete;
    TotalUpgrade &operator=(const TotalUpgrade &) = delete;

    // Every value 0, every flag false, the lists emptied, no boost origin.
    // The boost records stay.
    void reset();

    // Adds the bonuses of ut (an upgrade type or an attack boost's values) as
    // points for the unit's current type. boostMode sets the values instead
    // of adding them; apply uses it for a new boost record.
    void sum(const UpgradeTypeBase *ut, const Unit *unit, bool boostMode = false);
    // The same with the unit type given directly.
    void sum(const UpgradeTypeBase *ut, const UnitType *unitType, bool boostMode = false);
    // The same against the figures of a unit type.
    void sum(const UpgradeTypeBase *ut, const UpgradeBaseValues &base, bool boostMode = false);

    // Records the attack boost ut given by the unit sourceUnitId to unit as a
    // new boost record. The record holds only the boost's bonuses (it starts
    // from zero), and the boost raises maximum hit points and energy like any
    // other stat.
    void apply(int sourceUnitId, const UpgradeTypeBase *ut, const Unit *unit);
    // The same with the receiving unit's id and type given directly.
    void apply(int sourceUnitId, const UpgradeTypeBase *ut, int destUnitId, const UnitType *destUnitType);
    void apply(int sourceUnitId, const UpgradeTypeBase *ut, int destUnitId, const UpgradeBaseValues &destBase);
    // Removes the first record of that source, boost name and receiver. When
    // none matches nothing changes and a diagnostic goes to standard output.
    void deapply(int sourceUnitId, const UpgradeTypeBase *ut, int destUnitId);

    // One level's bonus: half the type's maximum hit points, energy and armour
    // and a fifth of its sight, truncated toward zero.
    void incLevel(const UnitType *unitType);
    void incLevel(const UpgradeBaseValues &base);

    // The boost records in the order they were applied.
    int getBoostCount() const { return static_cast<int>(boostUpgrades.size()); }
    const TotalUpgrade *getBoost(int index) const;
    const UpgradeTypeBase *getBoostUpgradeBase() const { return boostUpgradeBase; }
    int getBoostUpgradeSourceUnit() const { return boostUpgradeSourceUnit; }
    int getBoostUpgradeDestUnit() const { return boostUpgradeDestUnit; }

    int getMaxHpFromBoosts() const override;
    int getMaxHpRegenerationFromBoosts() const override;
    int getSightFromBoosts() const override;
    int getMaxEpFromBoosts() const override;
    int getMaxEpRegenerationFromBoosts() const override;
    int getArmorFromBoosts() const override;
    int getAttackStrengthFromBoosts(const SkillType *skill) const override;
    int getAttackRangeFromBoosts(const SkillType *skill) const override;
    int getMoveSpeedFromBoosts(const SkillType *skill) const override;
    int getProdSpeedFromBoosts(const SkillType *skill) const override;
    int getAttackSpeedFromBoosts(const SkillType *skill) const override;

    int getMaxHp() const override;
    int getMaxHpRegeneration() const override;
    int getSight() const override;
    int getMaxEp() const override;
    int getMaxEpRegeneration() const override;
    int getArmor() const override;

    using UpgradeTypeBase::getAttackRange;
    using UpgradeTypeBase::getAttackSpeed;
    using UpgradeTypeBase::getAttackStrength;
    using UpgradeTypeBase::getMoveSpeed;
    using UpgradeTypeBase::getProdSpeed;
    int getAttackStrength(const SkillType *skill) const override;
    int getAttackRange(const SkillType *skill) const override;
    int getMoveSpeed(const SkillType *skill) const override;
    int getProdSpeed(const SkillType *skill) const override;
    // The plain attack-speed bonus plus, for a skill, its per-skill bonus,
    // whatever mix of percentage and absolute upgrades made them.
    int getAttackSpeed(const SkillType *skill) const override;

    // Adds the "TotalUpgrade" node with every value, flag and list entry; the
    // name and the boosts are not written.
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;
    // Reads parentNode's "TotalUpgrade" child back. List entries replace those
    // of the same skill; the attack-speed group is read only when the node has
    // "attackSpeed". Boosts are not restored. Raises talvor_runtime_error for
    // a missing node or attribute, a number that does not parse or fit, or a
    // list entry without a skill name.
    void loadGame(const Shared::Xml::XmlNode *parentNode);

private:
    typedef std::vector<TotalUpgrade *> BoostList;

    void deleteBoosts();
    int sumAttackSpeedOfBoosts(const SkillType *skill) const;
    int sumSightOfBoosts() const;
    // The records' sums of the life values, in one walk over them.
    struct LifeSums {
        int maxHp;
        int maxHpRegeneration;
        int maxEp;
        int maxEpRegeneration;
    };
    LifeSums sumLifeOfBoosts() const;
    // One part of the sums, kept for the main thread like the sight's.
    int lifeSumOfBoosts(int LifeSums::*part) const;
    void forgetBoostSums();

    const UpgradeTypeBase *boostUpgradeBase = nullptr;
    int boostUpgradeSourceUnit = -1;
    int boostUpgradeDestUnit = -1;
    BoostList boostUpgrades;
    // The records' sight sum and attack-speed sum for the skill asked last,
    // kept for the main thread: a unit asks for them several times a frame
    // (its sight, its skill progress, its animation, whether its cycle ends),
    // and walking records scattered over the heap was one of the costliest
    // steps of a battle frame. A record never changes once applied, so only
    // adding or removing one forgets the sums. Other threads (the faction
    // workers) sum the records themselves and never touch these.
    mutable int sightSum = 0;
    mutable bool sightSumKnown = false;
    mutable const SkillType *attackSpeedSumSkill = nullptr;
    mutable int attackSpeedSum = 0;
    mutable bool attackSpeedSumKnown = false;
    // The life values' sums, for the main thread: every unit asks for them
    // each second (its regeneration, its damage effects) and at every hit.
    mutable LifeSums lifeSums{0, 0, 0, 0};
    mutable bool lifeSumsKnown = false;
};

}}  // namespace Zorvan::Game
