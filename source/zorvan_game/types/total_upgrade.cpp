/*
 * Keeps the running total of the upgrades a unit has, in its own fields and per-skill lists, plus
 * a list of separate boost records that can be taken away again. Summing an upgrade first turns
 * its percentages into points against the unit type's base values, so stored amounts are points.
 * Applying a boost runs the same summing on a fresh record, and removing it deletes that record.
 * The plain getters add the object's own amount to the sum over its records, clamped to the int
 * range. Some of those sums are cached for the main thread, so every change to the record list has
 * to drop them. Saving and loading cover the object's own amounts and leave the boost records out.
 */
#include "types/total_upgrade.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/sdl/thread.h"
#include "type_instances/unit.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::formatInt64;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

// saveGame and loadGame both use this name, so the node written is the node looked for. Changing
// it would leave earlier saves with a node that loadGame no longer asks for.
const char *const TotalUpgrade::saveNodeName = "TotalUpgrade";

namespace {

// Takes 64 bits so callers can do their arithmetic without wrapping and cut only the finished
// result. For example, 3000000000 becomes 2147483647.
int clampToInt(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int>(value);
}

// One operand is widened before the addition, because adding two ints past their range is
// undefined behaviour in C++. 2147483647 plus 1 therefore stays 2147483647.
int addClamped(int a, int b) { return clampToInt(static_cast<int64_t>(a) + b); }

// percent of base in points: base x (percent / 100) in double precision,
// truncated toward zero and clamped to int. Every peer computes the same
// IEEE double products, so the points agree across a match.
int percentOf(int base, int percent) {
    // The division comes first and the order matters: base 100 with percent 29 gives
    // 28.999999999999996, which truncates to 28, while multiplying first would give 29. Regrouping
    // the terms would change the points, and a match needs them equal on every peer.
    const double points = static_cast<double>(base) * (static_cast<double>(percent) / 100.0);
    // The limits are tested while the value is still a double, since converting a double outside
    // the int range to int is undefined. Both limits are exactly representable as doubles, so the
    // comparison itself loses nothing.
    if (points >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (points <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int>(points);
}

// The base counts only for percentages. A value of 25 on a base of 150 gives 37 points as a
// percentage (37.5 truncated) and 25 points as an absolute amount.
int contribution(int value, bool isPercent, int base) { return isPercent ? percentOf(base, value) : value; }

// Adds the contribution, or in boost mode sets it.
void accumulate(int &field, int amount, bool boostMode) { field = boostMode ? amount : addClamped(field, amount); }

// Indexing creates a missing entry with 0, so the first amount for a skill comes out the same
// whether it is added or set.
void accumulate(UpgradeTypeBase::SkillValueList &list, const std::string &skillName, int amount, bool boostMode) {
    accumulate(list[skillName], amount, boostMode);
}

// A saved number as int; a value beyond the int range is refused rather than
// cut, so a damaged save cannot turn into a different bonus.
int readSavedInt(const XmlNode *node, const char *attributeName) {
    const Shared::Xml::XmlAttribute *attribute = node->getAttribute(attributeName);
    // The number is read twice, as int and as 64 bits, and both readings must agree. Text such as
    // 4294967297 cannot pass as a small int, because the wide reading keeps the full number.
    const int value = attribute->getIntValue();
    // strtoll sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would look like a range error here.
    errno = 0;
    const long long wide = std::strtoll(attribute->getValue().c_str(), nullptr, 10);
    if (errno == ERANGE || wide != value) {
        throw talvor_runtime_error(std::string("Saved value out of range for \"") + attributeName + "\" in \"" +
                                   node->getName() + "\": " + attribute->getValue());
    }
    return value;
}

// Any nonzero number counts as true. Going through readSavedInt means an out-of-range flag is
// refused just like any other number.
bool readSavedFlag(const XmlNode *node, const char *attributeName) { return readSavedInt(node, attributeName) != 0; }

// Writes one child node per entry, directly under the given node. An empty list leaves no trace in
// the save, and loadList then finds no children and adds nothing.
void saveList(XmlNode *node, const char *childName, const UpgradeTypeBase::SkillValueList &list) {
    for (const auto &entry : list) {
        XmlNode *child = node->addChild(childName);
        child->addAttribute("key", entry.first);
        child->addAttribute("value", formatInt64(entry.second));
    }
}

// Entries are merged into the list, which is not cleared first: a key that is already there is
// overwritten, and of two saved entries with the same key the later one wins. Callers wanting
// exactly the saved content must pass an empty list.
void loadList(const XmlNode *node, const char *childName, UpgradeTypeBase::SkillValueList &list) {
    for (const XmlNode *child : node->getChildList(childName)) {
        const std::string key = child->getAttribute("key")->getValue();
        if (key.empty()) {
            throw talvor_runtime_error(std::string("Saved entry \"") + childName + "\" has no skill name");
        }
        list[key] = readSavedInt(child, "value");
    }
}

// The sum of one getter over the boost records, made in 64 bits so that many
// boosts cannot wrap.
template <class Getter>
int sumOverBoosts(const std::vector<TotalUpgrade *> &boosts, Getter getter) {
    int64_t total = 0;
    for (const TotalUpgrade *boost : boosts) {
        // The getter runs on the record as a whole, including that record's own boosts. Records
        // made by apply have none, so the nesting ends after one level.
        total += getter(*boost);
    }
    return clampToInt(total);
}

// Flags are passed here too; a bool converts to int and is saved as 0 or 1, which readSavedFlag
// turns back.
void saveValue(XmlNode *node, const char *attributeName, int value) {
    node->addAttribute(attributeName, formatInt64(value));
}

}  // namespace

TotalUpgrade::TotalUpgrade() = default;

// The list holds owning raw pointers, so the records have to be deleted explicitly.
TotalUpgrade::~TotalUpgrade() { deleteBoosts(); }

// Pointers handed out by getBoost are dead after this. The list is emptied along with the deletes,
// so no getter can reach a freed record.
void TotalUpgrade::deleteBoosts() {
    for (TotalUpgrade *boost : boostUpgrades) {
        delete boost;
    }
    boostUpgrades.clear();
    forgetBoostSums();
}

// Has to run after every change to boostUpgrades; otherwise the main thread keeps reading sums
// that still count a removed boost or miss a new one. Only the flags are cleared, since the stored
// numbers are not read until a flag is set again.
void TotalUpgrade::forgetBoostSums() {
    sightSumKnown = false;
    attackSpeedSumKnown = false;
    lifeSumsKnown = false;
}

void TotalUpgrade::reset() {
    // Only the base part is cleared: the boost records stay with the unit.
    UpgradeTypeBase::operator=(UpgradeTypeBase());
    // These three fields identify a record made by apply. With a null base, deapply cannot match
    // the object. The cached boost sums stay valid, because the records they were made from are
    // untouched.
    boostUpgradeBase = nullptr;
    boostUpgradeSourceUnit = -1;
    boostUpgradeDestUnit = -1;
}

// Takes only the type from the unit, so percentages are measured against the type's base values
// and not against what the unit has gained so far.
void TotalUpgrade::sum(const UpgradeTypeBase *ut, const Unit *unit, bool boostMode) {
    sum(ut, unit->getType(), boostMode);
}

void TotalUpgrade::sum(const UpgradeTypeBase *ut, const UnitType *unitType, bool boostMode) {
    sum(ut, UpgradeBaseValues::fromUnitType(unitType), boostMode);
}

// The overload that does the work; the other two only gather base values. Outside boost mode
// amounts pile up over calls: two upgrades of 20 percent on a base of 500 hit points give 100 +
// 100 = 200, not a compounded 220.
void TotalUpgrade::sum(const UpgradeTypeBase *ut, const UpgradeBaseValues &base, bool boostMode) {
    // The flags are overwritten on each call and so describe the last upgrade summed. The amounts
    // below take their flag from ut itself, which keeps earlier upgrades of the other kind
    // correct.
    maxHpIsMultiplier = ut->getMaxHpIsMultiplier();
    sightIsMultiplier = ut->getSightIsMultiplier();
    maxEpIsMultiplier = ut->getMaxEpIsMultiplier();
    armorIsMultiplier = ut->getArmorIsMultiplier();
    attackStrengthIsMultiplier = ut->getAttackStrengthIsMultiplier();
    attackRangeIsMultiplier = ut->getAttackRangeIsMultiplier();
    moveSpeedIsMultiplier = ut->getMoveSpeedIsMultiplier();
    prodSpeedIsMultiplier = ut->getProdSpeedIsMultiplier();
    attackSpeedIsMultiplier = ut->getAttackSpeedIsMultiplier();

    // The regenerations follow the flag of their maximum.
    accumulate(maxHp, contribution(ut->getMaxHp(), ut->getMaxHpIsMultiplier(), base.maxHp), boostMode);
    // A regeneration percentage is taken from the base regeneration, not from the maximum: 50
    // percent on a regeneration of 4 adds 2.
    accumulate(maxHpRegeneration,
               contribution(ut->getMaxHpRegeneration(), ut->getMaxHpIsMultiplier(), base.hpRegeneration), boostMode);
    accumulate(maxEp, contribution(ut->getMaxEp(), ut->getMaxEpIsMultiplier(), base.maxEp), boostMode);
    accumulate(maxEpRegeneration,
               contribution(ut->getMaxEpRegeneration(), ut->getMaxEpIsMultiplier(), base.epRegeneration), boostMode);
    accumulate(sight, contribution(ut->getSight(), ut->getSightIsMultiplier(), base.sight), boostMode);
    accumulate(armor, contribution(ut->getArmor(), ut->getArmorIsMultiplier(), base.armor), boostMode);

    // Strength, range, move and production speed go into lists keyed by skill name even when the
    // upgrade is absolute; the plain fields of those values are not touched here. The upgrade is
    // asked with a null skill, so each attack skill starts from the same figure: 20 percent on
    // skills of strength 50 and 80 gives 10 and 16.
    for (const UpgradeBaseValues::Skill &skill : base.skills) {
        if (skill.skillClass == scAttack) {
            accumulate(attackStrengthMultiplierValueList, skill.name,
                       contribution(ut->getAttackStrength(nullptr), ut->getAttackStrengthIsMultiplier(),
                                    skill.attackStrength),
                       boostMode);
            accumulate(attackRangeMultiplierValueList, skill.name,
                       contribution(ut->getAttackRange(nullptr), ut->getAttackRangeIsMultiplier(), skill.attackRange),
                       boostMode);
        } else if (skill.skillClass == scMove) {
            accumulate(moveSpeedIsMultiplierValueList, skill.name,
                       contribution(ut->getMoveSpeed(nullptr), ut->getMoveSpeedIsMultiplier(), skill.speed),
                       boostMode);
        } else if (SkillValueList *prodList = prodSpeedListForClass(skill.skillClass)) {
            // Production skills have a separate list per class, chosen by prodSpeedListForClass. A
            // class for which it returns null gets no entry.
            accumulate(*prodList, skill.name,
                       contribution(ut->getProdSpeed(nullptr), ut->getProdSpeedIsMultiplier(), skill.speed),
                       boostMode);
        }
    }

    // Attack speed is the exception to the per-skill lists. A percentage needs each attack skill's
    // own speed and is stored per skill name, while an absolute amount is the same for all skills
    // and goes into the one plain field.
    if (ut->getAttackSpeedIsMultiplier()) {
        for (const UpgradeBaseValues::Skill &skill : base.skills) {
            if (skill.skillClass == scAttack) {
                accumulate(attackSpeedIsMultiplierValueList, skill.name,
                           percentOf(skill.speed, ut->getAttackSpeed(nullptr)), boostMode);
            }
        }
    } else {
        accumulate(attackSpeed, ut->getAttackSpeed(nullptr), boostMode);
    }
}

// The unit gives only its id and type. No pointer to it is kept, and deapply later finds the
// record by id.
void TotalUpgrade::apply(int sourceUnitId, const UpgradeTypeBase *ut, const Unit *unit) {
    apply(sourceUnitId, ut, unit->getId(), unit->getType());
}

void TotalUpgrade::apply(int sourceUnitId, const UpgradeTypeBase *ut, int destUnitId, const UnitType *destUnitType) {
    apply(sourceUnitId, ut, destUnitId, UpgradeBaseValues::fromUnitType(destUnitType));
}

void TotalUpgrade::apply(int sourceUnitId, const UpgradeTypeBase *ut, int destUnitId,
                         const UpgradeBaseValues &destBase) {
    // The record starts from zero: it holds what this one boost gives and
    // nothing of the unit's own upgrades, which the total already counts.
    std::unique_ptr<TotalUpgrade> record(new TotalUpgrade());
    // The record keeps this pointer without copying the upgrade, and deapply asks it for its name.
    // The upgrade must therefore outlive the record.
    record->boostUpgradeBase = ut;
    record->boostUpgradeSourceUnit = sourceUnitId;
    record->boostUpgradeDestUnit = destUnitId;
    record->sum(ut, destBase, true);
    // push_back can throw when the list has to grow, so the unique_ptr gives up ownership only
    // once the list holds the pointer.
    boostUpgrades.push_back(record.get());
    record.release();
    forgetBoostSums();
}

// Removes at most one record: the first whose source unit, destination unit and upgrade name all
// match. A boost applied twice from the same source must be removed twice. Comparing names rather
// than pointers lets a different object for the same upgrade match.
void TotalUpgrade::deapply(int sourceUnitId, const UpgradeTypeBase *ut, int destUnitId) {
    const std::string boostName = ut->getUpgradeName();
    for (BoostList::iterator it = boostUpgrades.begin(); it != boostUpgrades.end(); ++it) {
        const TotalUpgrade *record = *it;
        if (record->boostUpgradeSourceUnit == sourceUnitId && record->boostUpgradeDestUnit == destUnitId &&
            record->boostUpgradeBase != nullptr && record->boostUpgradeBase->getUpgradeName() == boostName) {
            delete record;
            // Erasing invalidates the iterator, so the loop must not go on from here; the return
            // after the sums are dropped ensures that.
            boostUpgrades.erase(it);
            forgetBoostSums();
            return;
        }
    }
    // Reached only when nothing matched. The request and all current records are printed, and the
    // totals stay as they were.
    std::printf("\n\n!!!!!! de-apply boost NOT FOUND for sourceUnitId = %d, destUnitId = %d\n%s\n\nCurrent Boosts:\n",
                sourceUnitId, destUnitId, ut->toString().c_str());
    for (std::size_t i = 0; i < boostUpgrades.size(); ++i) {
        std::printf("\nBoost #%u\n%s\n", static_cast<unsigned int>(i), boostUpgrades[i]->toString().c_str());
    }
}

void TotalUpgrade::incLevel(const UnitType *unitType) { incLevel(UpgradeBaseValues::fromUnitType(unitType)); }

// Each level adds a fixed share of the base values, so levels do not compound: a base of 500 hit
// points gives 250 per level. Integer division truncates, so a base armor of 15 adds 7 and a base
// sight of 12 adds 2. The products are made in 64 bits to keep large bases from wrapping.
// Regenerations and skill values do not change.
void TotalUpgrade::incLevel(const UpgradeBaseValues &base) {
    maxHp = addClamped(maxHp, clampToInt(static_cast<int64_t>(base.maxHp) * 50 / 100));
    maxEp = addClamped(maxEp, clampToInt(static_cast<int64_t>(base.maxEp) * 50 / 100));
    sight = addClamped(sight, clampToInt(static_cast<int64_t>(base.sight) * 20 / 100));
    armor = addClamped(armor, clampToInt(static_cast<int64_t>(base.armor) * 50 / 100));
}

// The record still belongs to this object, and the pointer is good only until that boost is
// removed. Positions shift down when an earlier record is erased, so an index should not be kept
// across deapply.
const TotalUpgrade *TotalUpgrade::getBoost(int index) const {
    if (index < 0 || index >= getBoostCount()) {
        throw talvor_runtime_error("Boost index out of range: " + formatInt64(index));
    }
    return boostUpgrades[static_cast<std::size_t>(index)];
}

// Collects all four sums in one walk over the records, so that asking for one fills the cache for
// the others as well.
TotalUpgrade::LifeSums TotalUpgrade::sumLifeOfBoosts() const {
    int64_t maxHpTotal = 0;
    int64_t hpRegenerationTotal = 0;
    int64_t maxEpTotal = 0;
    int64_t epRegenerationTotal = 0;
    for (const TotalUpgrade *boost : boostUpgrades) {
        maxHpTotal += boost->getMaxHp();
        hpRegenerationTotal += boost->getMaxHpRegeneration();
        maxEpTotal += boost->getMaxEp();
        epRegenerationTotal += boost->getMaxEpRegeneration();
    }
    return LifeSums{clampToInt(maxHpTotal), clampToInt(hpRegenerationTotal), clampToInt(maxEpTotal),
                    clampToInt(epRegenerationTotal)};
}
// The member pointer selects which of the four sums to return, letting four getters share one
// cache and one validity flag.
int TotalUpgrade::lifeSumOfBoosts(int LifeSums::*part) const {
    if (boostUpgrades.empty()) {
        return 0;
    }
    // Only the main thread reads or writes the cache. Other threads compute the sums afresh,
    // because filling shared fields from a const getter on several threads would be a data race.
    // The record list itself has no lock here, so it must not change while another thread is
    // reading it.
    if (!Shared::Platform::isMainThread()) {
        return sumLifeOfBoosts().*part;
    }
    if (!lifeSumsKnown) {
        lifeSums = sumLifeOfBoosts();
        // Set after the sums are stored, so the flag never vouches for numbers that have not been
        // computed.
        lifeSumsKnown = true;
    }
    return lifeSums.*part;
}
int TotalUpgrade::getMaxHpFromBoosts() const { return lifeSumOfBoosts(&LifeSums::maxHp); }
int TotalUpgrade::getMaxHpRegenerationFromBoosts() const { return lifeSumOfBoosts(&LifeSums::maxHpRegeneration); }
// Follows the same caching rule as the life sums, with its own flag. An empty list skips the
// cache, as its sum is simply 0.
int TotalUpgrade::getSightFromBoosts() const {
    if (boostUpgrades.empty() || !Shared::Platform::isMainThread()) {
        return sumSightOfBoosts();
    }
    if (!sightSumKnown) {
        sightSum = sumSightOfBoosts();
        sightSumKnown = true;
    }
    return sightSum;
}
int TotalUpgrade::sumSightOfBoosts() const {
    return sumOverBoosts(boostUpgrades, [](const TotalUpgrade &boost) { return boost.getSight(); });
}
int TotalUpgrade::getMaxEpFromBoosts() const { return lifeSumOfBoosts(&LifeSums::maxEp); }
int TotalUpgrade::getMaxEpRegenerationFromBoosts() const { return lifeSumOfBoosts(&LifeSums::maxEpRegeneration); }
// Armor is not cached, and neither are the strength, range, move and production sums below. They
// walk the records on each call, so they need no invalidation and no thread check.
int TotalUpgrade::getArmorFromBoosts() const {
    return sumOverBoosts(boostUpgrades, [](const TotalUpgrade &boost) { return boost.getArmor(); });
}
int TotalUpgrade::getAttackStrengthFromBoosts(const SkillType *skill) const {
    return sumOverBoosts(boostUpgrades, [skill](const TotalUpgrade &boost) { return boost.getAttackStrength(skill); });
}
int TotalUpgrade::getAttackRangeFromBoosts(const SkillType *skill) const {
    return sumOverBoosts(boostUpgrades, [skill](const TotalUpgrade &boost) { return boost.getAttackRange(skill); });
}
int TotalUpgrade::getMoveSpeedFromBoosts(const SkillType *skill) const {
    return sumOverBoosts(boostUpgrades, [skill](const TotalUpgrade &boost) { return boost.getMoveSpeed(skill); });
}
int TotalUpgrade::getProdSpeedFromBoosts(const SkillType *skill) const {
    return sumOverBoosts(boostUpgrades, [skill](const TotalUpgrade &boost) { return boost.getProdSpeed(skill); });
}
int TotalUpgrade::getAttackSpeedFromBoosts(const SkillType *skill) const {
    if (boostUpgrades.empty() || !Shared::Platform::isMainThread()) {
        return sumAttackSpeedOfBoosts(skill);
    }
    // The cache holds the sum for one skill at a time. Asking for another skill replaces it, so
    // alternating between two skills recomputes on each call. The skill is compared by pointer,
    // and null is a key like any other.
    if (!attackSpeedSumKnown || attackSpeedSumSkill != skill) {
        attackSpeedSum = sumAttackSpeedOfBoosts(skill);
        attackSpeedSumSkill = skill;
        attackSpeedSumKnown = true;
    }
    return attackSpeedSum;
}

int TotalUpgrade::sumAttackSpeedOfBoosts(const SkillType *skill) const {
    return sumOverBoosts(boostUpgrades, [skill](const TotalUpgrade &boost) { return boost.getAttackSpeed(skill); });
}

// Own amount and boost sum are clamped separately and then again when added, so a huge total stops
// at the int limit instead of turning negative.
int TotalUpgrade::getMaxHp() const { return addClamped(maxHp, getMaxHpFromBoosts()); }
int TotalUpgrade::getMaxHpRegeneration() const {
    return addClamped(maxHpRegeneration, getMaxHpRegenerationFromBoosts());
}
int TotalUpgrade::getSight() const { return addClamped(sight, getSightFromBoosts()); }
int TotalUpgrade::getMaxEp() const { return addClamped(maxEp, getMaxEpFromBoosts()); }
int TotalUpgrade::getMaxEpRegeneration() const {
    return addClamped(maxEpRegeneration, getMaxEpRegenerationFromBoosts());
}
int TotalUpgrade::getArmor() const { return addClamped(armor, getArmorFromBoosts()); }

// The inherited getter is called by its qualified name to get the object's own amount; an
// unqualified call would come back to this method and never end.
int TotalUpgrade::getAttackStrength(const SkillType *skill) const {
    return addClamped(UpgradeTypeBase::getAttackStrength(skill), getAttackStrengthFromBoosts(skill));
}

int TotalUpgrade::getAttackRange(const SkillType *skill) const {
    return addClamped(UpgradeTypeBase::getAttackRange(skill), getAttackRangeFromBoosts(skill));
}

int TotalUpgrade::getMoveSpeed(const SkillType *skill) const {
    return addClamped(UpgradeTypeBase::getMoveSpeed(skill), getMoveSpeedFromBoosts(skill));
}

// The two parts can be added in either order, as addClamped gives the same result both ways.
int TotalUpgrade::getProdSpeed(const SkillType *skill) const {
    const int fromBoosts = getProdSpeedFromBoosts(skill);
    return addClamped(fromBoosts, UpgradeTypeBase::getProdSpeed(skill));
}

int TotalUpgrade::getAttackSpeed(const SkillType *skill) const {
    // Absolute upgrades add to the plain value and percentage upgrades to the
    // per-skill entries; both count, whichever kind was summed last.
    int own = attackSpeed;
    // Without a skill there is no per-skill entry to look up, so only the plain amount and the
    // boosts count. With one, an absolute upgrade of 10 plus one of 20 percent on a skill of speed
    // 100 gives 10 + 20 = 30 before boosts.
    if (skill != nullptr) {
        own = addClamped(own, valueForSkill(attackSpeedIsMultiplierValueList, skill));
    }
    return addClamped(own, getAttackSpeedFromBoosts(skill));
}

// Writes the raw fields and not the getters, because the getters include boosts and would save
// these as permanent gains. The boost records themselves are not written, so boosts have to be
// applied again after loading. Each name must match the one loadGame reads.
void TotalUpgrade::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild(saveNodeName);
    saveValue(node, "maxHp", maxHp);
    saveValue(node, "maxHpIsMultiplier", maxHpIsMultiplier);
    saveValue(node, "maxHpRegeneration", maxHpRegeneration);
    saveValue(node, "sight", sight);
    saveValue(node, "sightIsMultiplier", sightIsMultiplier);
    saveValue(node, "maxEp", maxEp);
    saveValue(node, "maxEpIsMultiplier", maxEpIsMultiplier);
    saveValue(node, "maxEpRegeneration", maxEpRegeneration);
    saveValue(node, "armor", armor);
    saveValue(node, "armorIsMultiplier", armorIsMultiplier);
    saveValue(node, "attackStrength", attackStrength);
    saveValue(node, "attackStrengthIsMultiplier", attackStrengthIsMultiplier);
    saveList(node, "attackStrengthMultiplierValueList", attackStrengthMultiplierValueList);
    saveValue(node, "attackRange", attackRange);
    saveValue(node, "attackRangeIsMultiplier", attackRangeIsMultiplier);
    saveList(node, "attackRangeMultiplierValueList", attackRangeMultiplierValueList);
    saveValue(node, "moveSpeed", moveSpeed);
    saveValue(node, "moveSpeedIsMultiplier", moveSpeedIsMultiplier);
    saveList(node, "moveSpeedIsMultiplierValueList", moveSpeedIsMultiplierValueList);
    saveValue(node, "prodSpeed", prodSpeed);
    saveValue(node, "prodSpeedIsMultiplier", prodSpeedIsMultiplier);
    saveList(node, "prodSpeedProduceIsMultiplierValueList", prodSpeedProduceIsMultiplierValueList);
    saveList(node, "prodSpeedUpgradeIsMultiplierValueList", prodSpeedUpgradeIsMultiplierValueList);
    saveList(node, "prodSpeedMorphIsMultiplierValueList", prodSpeedMorphIsMultiplierValueList);
    saveValue(node, "attackSpeed", attackSpeed);
    saveValue(node, "attackSpeedIsMultiplier", attackSpeedIsMultiplier);
    saveList(node, "attackSpeedIsMultiplierValueList", attackSpeedIsMultiplierValueList);
}

// Amounts come back as points, so no unit type is needed to restore them. The lists are merged and
// not emptied, which means the object should be new or reset beforehand. A refused value throws
// partway and leaves the fields read before it already changed.
void TotalUpgrade::loadGame(const XmlNode *parentNode) {
    const XmlNode *node = parentNode->getChild(saveNodeName);
    maxHp = readSavedInt(node, "maxHp");
    maxHpIsMultiplier = readSavedFlag(node, "maxHpIsMultiplier");
    maxHpRegeneration = readSavedInt(node, "maxHpRegeneration");
    sight = readSavedInt(node, "sight");
    sightIsMultiplier = readSavedFlag(node, "sightIsMultiplier");
    maxEp = readSavedInt(node, "maxEp");
    maxEpIsMultiplier = readSavedFlag(node, "maxEpIsMultiplier");
    maxEpRegeneration = readSavedInt(node, "maxEpRegeneration");
    armor = readSavedInt(node, "armor");
    armorIsMultiplier = readSavedFlag(node, "armorIsMultiplier");
    attackStrength = readSavedInt(node, "attackStrength");
    attackStrengthIsMultiplier = readSavedFlag(node, "attackStrengthIsMultiplier");
    loadList(node, "attackStrengthMultiplierValueList", attackStrengthMultiplierValueList);
    attackRange = readSavedInt(node, "attackRange");
    attackRangeIsMultiplier = readSavedFlag(node, "attackRangeIsMultiplier");
    loadList(node, "attackRangeMultiplierValueList", attackRangeMultiplierValueList);
    moveSpeed = readSavedInt(node, "moveSpeed");
    moveSpeedIsMultiplier = readSavedFlag(node, "moveSpeedIsMultiplier");
    loadList(node, "moveSpeedIsMultiplierValueList", moveSpeedIsMultiplierValueList);
    prodSpeed = readSavedInt(node, "prodSpeed");
    prodSpeedIsMultiplier = readSavedFlag(node, "prodSpeedIsMultiplier");
    loadList(node, "prodSpeedProduceIsMultiplierValueList", prodSpeedProduceIsMultiplierValueList);
    loadList(node, "prodSpeedUpgradeIsMultiplierValueList", prodSpeedUpgradeIsMultiplierValueList);
    loadList(node, "prodSpeedMorphIsMultiplierValueList", prodSpeedMorphIsMultiplierValueList);
    // Saves made before attack speed existed lack the whole group.
    if (node->hasAttribute("attackSpeed")) {
        // When the group is absent, the attack speed fields and list keep what they held, which is
        // another reason to load into a new or reset object.
        attackSpeed = readSavedInt(node, "attackSpeed");
        attackSpeedIsMultiplier = readSavedFlag(node, "attackSpeedIsMultiplier");
        loadList(node, "attackSpeedIsMultiplierValueList", attackSpeedIsMultiplierValueList);
    }
}

}}  // namespace Zorvan::Game
