#pragma once

#include <set>
#include <string>

#include "graphics/particle_system_type.h"
#include "graphics/vec.h"
#include "types/attack_boost_target_type.h"
#include "types/upgrade_type_base.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Faction;
class FactionType;
class SkillType;
class Unit;
class UnitParticleSystemType;
class UnitType;

// The area effect a skill gives while a unit runs it: units within the radius
// that pass the target test receive the stat changes of boostUpgrade, with an
// optional effect on the giving unit and one on each receiving unit. Every
// skill type holds one; it stays disabled unless the skill has an
// "attack-boost" element.
//
// Owns its two particle types, so it cannot be copied. Live effects of units
// point at the boost of their skill type for as long as the tech tree lives.
class AttackBoost {
public:
    typedef std::set<const UnitType *> UnitTypeSet;
    typedef std::set<std::string> TagSet;

    // Prefix of the names given to boosts that the content leaves unnamed.
    static const char *const autoNamePrefix;  // "attack-boost-autoname-"
    // Element names of the saved game.
    static const char *const saveNodeName;                  // "AttackBoost"
    static const char *const originatorParticleNodeName;    // "OriginatorParticleType"
    static const char *const affectedParticleNodeName;      // "AffectedParticleType"

    AttackBoost();
    virtual ~AttackBoost();
    AttackBoost(const AttackBoost &) = delete;
    AttackBoost &operator=(const AttackBoost &) = delete;

    // Reads the skill's "attack-boost" element and enables the boost. A boost
    // with a "name" takes its definition from the unit's "attack-boosts"
    // element (attackBoostsNode, may be null) when that holds a boost of the
    // same name; an unnamed boost is named autoNamePrefix + the incremented
    // nextAutoNameId. Stat values come from the definition element's own
    // children only, never from the skill around it. dir is the unit type's
    // folder; factionType resolves the target's unit types. Failures raise
    // talvor_runtime_error.
    void load(const Shared::Xml::XmlNode *boostNode, const Shared::Xml::XmlNode *attackBoostsNode,
              const std::string &dir, const std::string &techTreePath, const FactionType *factionType,
              LoadedFileList &loadedFileList, const std::string &parentLoader, const std::string &skillName,
              int &nextAutoNameId);

    // Whether dest receives the boost that source gives: enabled, the self
    // rule, the target test, then the distance between the centred cells.
    bool isAffected(const Unit *source, const Unit *dest) const;
    // The same with source's centred cell already known (a giver tests all
    // the units around it in every frame).
    bool isAffected(const Unit *source, const Shared::Graphics::Vec2<int> &sourceCenter, const Unit *dest) const;
    // Whether the unit type is one of boostUnitList (by id) or shares a tag.
    bool isInUnitListOrTags(const UnitType *unitType) const;
    // A unit tag as shown: the tech-tree text "TagName_<tag>" when translated.
    static std::string getTagName(const std::string &tag, bool translated = false);

    // The panel text; empty for a disabled boost.
    virtual std::string getDesc(bool translated) const;
    // Adds the "AttackBoost" node to parentNode.
    virtual void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Reads parentNode's "AttackBoost" node back: unit types through the
    // faction's type, the stat values from skillType's own boost. Values out
    // of range raise talvor_runtime_error.
    virtual void loadGame(const Shared::Xml::XmlNode *parentNode, const Faction *faction, const SkillType *skillType);
    // The same with the faction type and the boost whose values are copied.
    void loadGame(const Shared::Xml::XmlNode *parentNode, const FactionType *factionType,
                  const UpgradeTypeBase &upgradeSource);

    bool isEnabled() const { return enabled; }
    bool isAllowMultipleBoosts() const { return allowMultipleBoosts; }
    int getRadius() const { return radius; }
    AttackBoostTargetType getTargetType() const { return targetType; }
    const UnitTypeSet &getBoostUnitList() const { return boostUnitList; }
    const TagSet &getTags() const { return tags; }
    const UpgradeTypeBase &getBoostUpgrade() const { return boostUpgrade; }
    const UnitParticleSystemType *getOriginatorParticleType() const { return originatorParticleType; }
    const UnitParticleSystemType *getAffectedParticleType() const { return affectedParticleType; }
    bool isIncludeSelf() const { return includeSelf; }
    const std::string &getName() const { return name; }

private:
    void deleteParticleTypes();
    bool passesTargetTest(const Unit *source, const Unit *dest) const;
    bool passesListTest(const UnitType *unitType) const;
    bool isInRange(const Shared::Graphics::Vec2<int> &sourceCenter, const Unit *dest) const;

    bool enabled = false;
    bool allowMultipleBoosts = false;
    int radius = 0;
    AttackBoostTargetType targetType = abtFaction;
    UnitTypeSet boostUnitList;
    TagSet tags;
    UpgradeTypeBase boostUpgrade;
    UnitParticleSystemType *originatorParticleType = nullptr;
    UnitParticleSystemType *affectedParticleType = nullptr;
    bool includeSelf = false;
    std::string name;
};

}}  // namespace Zorvan::Game
