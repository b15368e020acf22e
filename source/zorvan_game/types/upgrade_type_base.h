#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "types/skill_class.h"
#include "util/checksum.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class SkillType;

// The stat bonuses that an upgrade grants: a name, eleven values, nine percent
// flags and seven per-skill lists. It is the common part of a faction's
// upgrade types, of the bonuses an attack boost gives, and of the running
// total of one unit (TotalUpgrade, which overrides the getters to add the
// boosts the unit carries).
//
// A record read from XML never fills the per-skill lists; only a total does,
// in points, keyed by skill name.
class UpgradeTypeBase {
public:
    // Per-skill bonuses in points, keyed by the skill type's name.
    typedef std::map<std::string, int> SkillValueList;

    // The XML element names of the stat values, in reading order.
    static const char *const maxHpElement;              // "max-hp"
    static const char *const maxEpElement;              // "max-ep"
    static const char *const sightElement;              // "sight"
    static const char *const attackStrengthElement;     // "attack-strength"
    static const char *const attackStrengthOldElement;  // "attack-strenght", the older spelling
    static const char *const attackRangeElement;        // "attack-range"
    static const char *const armorElement;              // "armor"
    static const char *const moveSpeedElement;          // "move-speed"
    static const char *const productionSpeedElement;    // "production-speed"
    static const char *const attackSpeedElement;        // "attack-speed"

    // The saved-game node and its one attribute.
    static const char *const saveNodeName;  // "UpgradeTypeBase"

    UpgradeTypeBase();
    virtual ~UpgradeTypeBase();
    UpgradeTypeBase(const UpgradeTypeBase &) = default;
    UpgradeTypeBase &operator=(const UpgradeTypeBase &) = default;

    // Stat bonuses for one skill (null: the stat as a whole). With a skill the
    // per-skill list is read (0 for a skill it lacks); the percent flag is not
    // consulted. getProdSpeed picks the list by the skill's class (produce,
    // upgrade, morph) and raises talvor_runtime_error
    // "Unsupported skilltype in getProdSpeed!" for any other class.
    // getAttackSpeed reads its list only while attackSpeedIsMultiplier is set.
    virtual int getAttackStrength(const SkillType *skill) const;
    virtual int getAttackStrength() const { return attackStrength; }
    virtual int getAttackRange(const SkillType *skill) const;
    virtual int getAttackRange() const { return attackRange; }
    virtual int getMoveSpeed(const SkillType *skill) const;
    virtual int getMoveSpeed() const { return moveSpeed; }
    virtual int getProdSpeed(const SkillType *skill) const;
    virtual int getProdSpeed() const { return prodSpeed; }
    virtual int getAttackSpeed(const SkillType *skill) const;
    virtual int getAttackSpeed() const { return attackSpeed; }

    // The part of each stat that attack boosts give; none in a plain record.
    virtual int getMaxHpFromBoosts() const { return 0; }
    virtual int getMaxHpRegenerationFromBoosts() const { return 0; }
    virtual int getSightFromBoosts() const { return 0; }
    virtual int getMaxEpFromBoosts() const { return 0; }
    virtual int getMaxEpRegenerationFromBoosts() const { return 0; }
    virtual int getArmorFromBoosts() const { return 0; }
    virtual int getAttackStrengthFromBoosts(const SkillType *) const { return 0; }
    virtual int getAttackRangeFromBoosts(const SkillType *) const { return 0; }
    virtual int getMoveSpeedFromBoosts(const SkillType *) const { return 0; }
    virtual int getProdSpeedFromBoosts(const SkillType *) const { return 0; }
    virtual int getAttackSpeedFromBoosts(const SkillType *) const { return 0; }

    // Takes over the other record's name, values, flags and whole lists.
    virtual void copyDataFrom(const UpgradeTypeBase *source);
    virtual std::string getUpgradeName() const { return upgradename; }

    virtual int getMaxHp() const { return maxHp; }
    virtual int getMaxHpRegeneration() const { return maxHpRegeneration; }
    virtual int getSight() const { return sight; }
    virtual int getMaxEp() const { return maxEp; }
    virtual int getMaxEpRegeneration() const { return maxEpRegeneration; }
    virtual int getArmor() const { return armor; }

    virtual bool getAttackStrengthIsMultiplier() const { return attackStrengthIsMultiplier; }
    virtual bool getMaxHpIsMultiplier() const { return maxHpIsMultiplier; }
    virtual bool getSightIsMultiplier() const { return sightIsMultiplier; }
    virtual bool getMaxEpIsMultiplier() const { return maxEpIsMultiplier; }
    virtual bool getArmorIsMultiplier() const { return armorIsMultiplier; }
    virtual bool getAttackRangeIsMultiplier() const { return attackRangeIsMultiplier; }
    virtual bool getMoveSpeedIsMultiplier() const { return moveSpeedIsMultiplier; }
    virtual bool getProdSpeedIsMultiplier() const { return prodSpeedIsMultiplier; }
    virtual bool getAttackSpeedIsMultiplier() const { return attackSpeedIsMultiplier; }

    // Sets the name and reads the stat elements that are direct children of
    // node ("max-hp" with "value", "value-percent-multiplier" and
    // "regeneration", "sight", "attack-strength", ...). Only the node's own
    // children count: an attack boost is an element inside its attack skill,
    // whose own "attack-strength" and "attack-range" must never become the
    // boost's bonus. A missing element gives 0 and false; a present element
    // without a readable "value" raises the XML layer's talvor_runtime_error.
    virtual void load(const Shared::Xml::XmlNode *node, const std::string &name);
    // The panel text: one "->" line per bonus that is not 0, each ended by a
    // line feed; empty for a record without bonuses.
    virtual std::string getDesc(bool translated) const;
    // Name, values and flags in one text for logs.
    virtual std::string toString() const;
    // Adds the "UpgradeTypeBase" node with the name only.
    virtual void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Name, values and flags (through the getters) and the sizes of the
    // per-skill lists but the attack-speed one.
    virtual Shared::Util::Checksum getCRC() const;

    // Reads the name back from parentNode's "UpgradeTypeBase" child.
    void loadGame(const Shared::Xml::XmlNode *parentNode);

    // The per-skill lists as they are, for totals, tests and saved games.
    const SkillValueList &getAttackStrengthValues() const { return attackStrengthMultiplierValueList; }
    const SkillValueList &getAttackRangeValues() const { return attackRangeMultiplierValueList; }
    const SkillValueList &getMoveSpeedValues() const { return moveSpeedIsMultiplierValueList; }
    const SkillValueList &getProduceSpeedValues() const { return prodSpeedProduceIsMultiplierValueList; }
    const SkillValueList &getUpgradeSpeedValues() const { return prodSpeedUpgradeIsMultiplierValueList; }
    const SkillValueList &getMorphSpeedValues() const { return prodSpeedMorphIsMultiplierValueList; }
    const SkillValueList &getAttackSpeedValues() const { return attackSpeedIsMultiplierValueList; }

protected:
    // The entry of list for the skill's name, 0 without one.
    static int valueForSkill(const SkillValueList &list, const SkillType *skill);
    // The production-speed list that serves the skill's class; raises for a
    // class without one.
    const SkillValueList &prodSpeedListFor(const SkillType *skill) const;
    // The production-speed list of a skill class; null for a class without one.
    SkillValueList *prodSpeedListForClass(SkillClass skillClass);

    std::string upgradename;
    int maxHp = 0;
    bool maxHpIsMultiplier = false;
    int maxHpRegeneration = 0;
    int sight = 0;
    bool sightIsMultiplier = false;
    int maxEp = 0;
    bool maxEpIsMultiplier = false;
    int maxEpRegeneration = 0;
    int armor = 0;
    bool armorIsMultiplier = false;
    int attackStrength = 0;
    bool attackStrengthIsMultiplier = false;
    SkillValueList attackStrengthMultiplierValueList;
    int attackRange = 0;
    bool attackRangeIsMultiplier = false;
    SkillValueList attackRangeMultiplierValueList;
    int moveSpeed = 0;
    bool moveSpeedIsMultiplier = false;
    SkillValueList moveSpeedIsMultiplierValueList;
    int prodSpeed = 0;
    bool prodSpeedIsMultiplier = false;
    SkillValueList prodSpeedProduceIsMultiplierValueList;
    SkillValueList prodSpeedUpgradeIsMultiplierValueList;
    SkillValueList prodSpeedMorphIsMultiplierValueList;
    int attackSpeed = 0;
    bool attackSpeedIsMultiplier = false;
    SkillValueList attackSpeedIsMultiplierValueList;

private:
    // One stat element: its "value" and percent flag, and "regeneration" when
    // regeneration is given. Absent: all 0 and false.
    static void loadStat(const Shared::Xml::XmlNode *statNode, int &value, bool &isMultiplier,
                         int *regeneration);
};

}}  // namespace Zorvan::Game
