/*
 * Holds the bonuses of one upgrade: reads them from XML, answers queries for them, prints them and
 * sums them into a checksum. Each stat has a value and a flag that says whether the value is a
 * percentage. load() fills these single values; the per-skill lists, keyed by skill name, are a
 * separate store that the getters consult when given a skill. A saved game carries the name alone,
 * so loadGame() brings back no bonus values.
 */
#include "types/upgrade_type_base.h"

#include <vector>

#include "global/lang.h"
#include "types/skill_type.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::Checksum;
using Shared::Util::formatInt64;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

const char *const UpgradeTypeBase::maxHpElement = "max-hp";
const char *const UpgradeTypeBase::maxEpElement = "max-ep";
const char *const UpgradeTypeBase::sightElement = "sight";
const char *const UpgradeTypeBase::attackStrengthElement = "attack-strength";
const char *const UpgradeTypeBase::attackStrengthOldElement = "attack-strenght";
const char *const UpgradeTypeBase::attackRangeElement = "attack-range";
const char *const UpgradeTypeBase::armorElement = "armor";
const char *const UpgradeTypeBase::moveSpeedElement = "move-speed";
const char *const UpgradeTypeBase::productionSpeedElement = "production-speed";
const char *const UpgradeTypeBase::attackSpeedElement = "attack-speed";
// saveGame() and loadGame() share this element name; changing it makes existing saves unreadable
// here.
const char *const UpgradeTypeBase::saveNodeName = "UpgradeTypeBase";

namespace {

const char *const upgradeNameAttribute = "upgradename";
const char *const descIndent = "->";

// The direct child of that name, or null. Boost values must come from the
// boost's own element, so no enclosing element is consulted.
const XmlNode *ownChild(const XmlNode *node, const std::string &name) {
    return node->hasChild(name) ? node->getChild(name) : nullptr;
}

// One "->Label +value[%]" line of the panel text, with the line break that
// separates it from an earlier line.
void appendDescLine(std::string &text, const std::string &label, int value, bool isPercent) {
    if (!text.empty()) {
        text += "\n";
    }
    text += descIndent;
    text += label;
    text += " +";
    text += formatInt64(value);
    if (isPercent) {
        text += "%";
    }
}

// Continues the line begun by appendDescLine(), so it adds no line break. Zero adds nothing at
// all.
void appendRegeneration(std::string &text, const std::string &label, int regeneration) {
    if (regeneration != 0) {
        text += " (" + label + ": +" + formatInt64(regeneration) + ")";
    }
}

}  // namespace

UpgradeTypeBase::UpgradeTypeBase() = default;

UpgradeTypeBase::~UpgradeTypeBase() = default;

// A skill without an entry counts as 0, meaning no bonus. The key is the skill's name, not its
// address, so skills with equal names share one entry.
int UpgradeTypeBase::valueForSkill(const SkillValueList &list, const SkillType *skill) {
    const SkillValueList::const_iterator entry = list.find(skill->getName());
    return entry == list.end() ? 0 : entry->second;
}

// Three classes of skill have a production speed list. Any other class is treated as a caller's
// mistake and raises an error, so getProdSpeed() must not be given an attack or move skill.
const UpgradeTypeBase::SkillValueList &UpgradeTypeBase::prodSpeedListFor(const SkillType *skill) const {
    switch (skill->getClass()) {
    case scProduce:
        return prodSpeedProduceIsMultiplierValueList;
    case scUpgrade:
        return prodSpeedUpgradeIsMultiplierValueList;
    case scMorph:
        return prodSpeedMorphIsMultiplierValueList;
    default:
        throw talvor_runtime_error("Unsupported skilltype in getProdSpeed!");
    }
}

// Gives write access to the same three lists. Unlike prodSpeedListFor(), it answers null for other
// classes, which lets a caller test whether a class has a production speed at all.
UpgradeTypeBase::SkillValueList *UpgradeTypeBase::prodSpeedListForClass(SkillClass skillClass) {
    switch (skillClass) {
    case scProduce:
        return &prodSpeedProduceIsMultiplierValueList;
    case scUpgrade:
        return &prodSpeedUpgradeIsMultiplierValueList;
    case scMorph:
        return &prodSpeedMorphIsMultiplierValueList;
    default:
        return nullptr;
    }
}

// A null skill asks for the upgrade's own figure, any other for that skill's list entry. With
// attackStrength 10 and an empty list, null gives 10 and a skill gives 0. The range, move and
// production getters below follow the same pattern.
int UpgradeTypeBase::getAttackStrength(const SkillType *skill) const {
    return skill == nullptr ? attackStrength : valueForSkill(attackStrengthMultiplierValueList, skill);
}

int UpgradeTypeBase::getAttackRange(const SkillType *skill) const {
    return skill == nullptr ? attackRange : valueForSkill(attackRangeMultiplierValueList, skill);
}

int UpgradeTypeBase::getMoveSpeed(const SkillType *skill) const {
    return skill == nullptr ? moveSpeed : valueForSkill(moveSpeedIsMultiplierValueList, skill);
}

int UpgradeTypeBase::getProdSpeed(const SkillType *skill) const {
    // The null test comes first because choosing a list reads the skill's class.
    return skill == nullptr ? prodSpeed : valueForSkill(prodSpeedListFor(skill), skill);
}

// The list is consulted when the percentage flag is set and a skill is given. With attackSpeed 20
// and the flag off, the answer is 20 for any skill; with the flag on, a skill missing from the
// list gives 0.
int UpgradeTypeBase::getAttackSpeed(const SkillType *skill) const {
    if (attackSpeedIsMultiplier && skill != nullptr) {
        return valueForSkill(attackSpeedIsMultiplierValueList, skill);
    }
    return attackSpeed;
}

// The qualified call also works on an UpgradeType, whose own assignment is deleted. source must
// not be null.
void UpgradeTypeBase::copyDataFrom(const UpgradeTypeBase *source) {
    // Assignment of the base part copies exactly the record: name, values,
    // flags and whole lists, nothing of a derived class.
    UpgradeTypeBase::operator=(*source);
}

// Reads one stat element into the fields passed by reference. An element with value 50,
// value-percent-multiplier true and regeneration 2 gives 50, true and 2. Pass null for
// regeneration when the stat has none.
void UpgradeTypeBase::loadStat(const XmlNode *statNode, int &value, bool &isMultiplier, int *regeneration) {
    // Cleared before anything else, so a missing element or attribute means a flat value and no
    // flag survives from an earlier load.
    isMultiplier = false;
    // An absent element is legal and means no bonus. The fields are still written, so loading
    // again replaces old values with 0.
    if (statNode == nullptr) {
        value = 0;
        if (regeneration != nullptr) {
            *regeneration = 0;
        }
        return;
    }
    value = statNode->getAttribute("value")->getIntValue();
    if (statNode->hasAttribute("value-percent-multiplier")) {
        isMultiplier = statNode->getAttribute("value-percent-multiplier")->getBoolValue();
    }
    if (regeneration != nullptr) {
        *regeneration = statNode->hasAttribute("regeneration") ? statNode->getAttribute("regeneration")->getIntValue() : 0;
    }
}

void UpgradeTypeBase::load(const XmlNode *node, const std::string &name) {
    upgradename = name;
    loadStat(ownChild(node, maxHpElement), maxHp, maxHpIsMultiplier, &maxHpRegeneration);
    loadStat(ownChild(node, maxEpElement), maxEp, maxEpIsMultiplier, &maxEpRegeneration);
    loadStat(ownChild(node, sightElement), sight, sightIsMultiplier, nullptr);
    // Either spelling of the element is accepted, so data files using "attack-strenght" keep
    // working.
    const std::vector<std::string> strengthNames = {attackStrengthOldElement, attackStrengthElement};
    const XmlNode *strengthNode = node->hasChildWithAliases(strengthNames) ? node->getChildWithAliases(strengthNames)
                                                                           : nullptr;
    loadStat(strengthNode, attackStrength, attackStrengthIsMultiplier, nullptr);
    loadStat(ownChild(node, attackRangeElement), attackRange, attackRangeIsMultiplier, nullptr);
    loadStat(ownChild(node, armorElement), armor, armorIsMultiplier, nullptr);
    loadStat(ownChild(node, moveSpeedElement), moveSpeed, moveSpeedIsMultiplier, nullptr);
    loadStat(ownChild(node, productionSpeedElement), prodSpeed, prodSpeedIsMultiplier, nullptr);
    loadStat(ownChild(node, attackSpeedElement), attackSpeed, attackSpeedIsMultiplier, nullptr);
}

// Adds one line for each stat that has something to show. A stat with regeneration appears when
// either figure is nonzero: maxHp 0 with regeneration 3 gives a line with "+0" followed by the
// regeneration in brackets. Text that is not empty ends in one line break, which
// UpgradeType::getReqDesc() relies on when it adds its next heading.
std::string UpgradeTypeBase::getDesc(bool translated) const {
    Lang &lang = Lang::getInstance();
    const std::string language = translated ? "" : Lang::getDefaultLanguage();
    std::string text;
    if (getMaxHp() != 0 || getMaxHpRegeneration() != 0) {
        appendDescLine(text, lang.getString("Hp", language), maxHp, maxHpIsMultiplier);
        appendRegeneration(text, lang.getString("Regeneration", language), maxHpRegeneration);
    }
    if (getSight() != 0) {
        appendDescLine(text, lang.getString("Sight", language), sight, sightIsMultiplier);
    }
    if (getMaxEp() != 0 || getMaxEpRegeneration() != 0) {
        appendDescLine(text, lang.getString("Ep", language), maxEp, maxEpIsMultiplier);
        appendRegeneration(text, lang.getString("Regeneration", language), maxEpRegeneration);
    }
    if (getAttackStrength() != 0) {
        appendDescLine(text, lang.getString("AttackStrenght", language), attackStrength, attackStrengthIsMultiplier);
    }
    if (getAttackRange() != 0) {
        appendDescLine(text, lang.getString("AttackDistance", language), attackRange, attackRangeIsMultiplier);
    }
    if (getArmor() != 0) {
        appendDescLine(text, lang.getString("Armor", language), armor, armorIsMultiplier);
    }
    if (getMoveSpeed() != 0) {
        appendDescLine(text, lang.getString("WalkSpeed", language), moveSpeed, moveSpeedIsMultiplier);
    }
    if (getProdSpeed() != 0) {
        appendDescLine(text, lang.getString("ProductionSpeed", language), prodSpeed, prodSpeedIsMultiplier);
    }
    if (getAttackSpeed() != 0) {
        appendDescLine(text, lang.getString("AttackSpeed", language), attackSpeed, attackSpeedIsMultiplier);
    }
    if (!text.empty()) {
        text += "\n";
    }
    return text;
}

std::string UpgradeTypeBase::toString() const {
    // The dump's labels are fixed: tools that compare dumps of two peers
    // read them, blanks and all.
    std::string text = "upgradename =" + upgradename;
    // Flags pass through the integer parameter and print as 0 or 1. No separator is added beyond
    // the blanks in the labels: name "x" with maxHp 50 as a percentage starts "upgradename =xmaxHp
    // = 50maxHpIsMultiplier = 1".
    const auto add = [&text](const char *label, int64_t value) {
        text += label;
        text += formatInt64(value);
    };
    add("maxHp = ", getMaxHp());
    add("maxHpIsMultiplier = ", getMaxHpIsMultiplier());
    add("maxHpRegeneration = ", getMaxHpRegeneration());
    add(" sight = ", getSight());
    add("sightIsMultiplier = ", getSightIsMultiplier());
    add(" maxEp = ", getMaxEp());
    add(" maxEpIsMultiplier = ", getMaxEpIsMultiplier());
    add(" maxEpRegeneration = ", getMaxEpRegeneration());
    add(" armor = ", getArmor());
    add(" armorIsMultiplier = ", getArmorIsMultiplier());
    add(" attackStrength = ", getAttackStrength());
    add(" attackStrengthIsMultiplier = ", getAttackStrengthIsMultiplier());
    add(" attackRange = ", getAttackRange());
    add(" attackRangeIsMultiplier = ", getAttackRangeIsMultiplier());
    add(" moveSpeed = ", getMoveSpeed());
    add(" moveSpeedIsMultiplier = ", getMoveSpeedIsMultiplier());
    add(" prodSpeed = ", getProdSpeed());
    add(" prodSpeedIsMultiplier = ", getProdSpeedIsMultiplier());
    return text;
}

// Writes a child element holding the name; the bonuses themselves stay in the game data.
void UpgradeTypeBase::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild(saveNodeName);
    node->addAttribute(upgradeNameAttribute, upgradename);
}

// Expects the parent of the element that saveGame() added, not the element itself.
void UpgradeTypeBase::loadGame(const XmlNode *parentNode) {
    upgradename = parentNode->getChild(saveNodeName)->getAttribute(upgradeNameAttribute)->getValue();
}

// The order of the calls is part of the result, so peers that compare checksums must add the same
// fields in the same sequence. A new field changes the sum for every upgrade, even where its value
// is 0.
Checksum UpgradeTypeBase::getCRC() const {
    Checksum crc;
    crc.addString(upgradename);
    crc.addInt(getMaxHp());
    crc.addInt(getMaxHpIsMultiplier() ? 1 : 0);
    crc.addInt(getMaxHpRegeneration());
    crc.addInt(getSight());
    crc.addInt(getSightIsMultiplier() ? 1 : 0);
    crc.addInt(getMaxEp());
    crc.addInt(getMaxEpIsMultiplier() ? 1 : 0);
    crc.addInt(getMaxEpRegeneration());
    crc.addInt(getArmor());
    crc.addInt(getArmorIsMultiplier() ? 1 : 0);
    crc.addInt(getAttackStrength());
    crc.addInt(getAttackStrengthIsMultiplier() ? 1 : 0);
    // List sizes are widened to 64 bits so that builds with a different width of size_t add the
    // same number.
    crc.addInt64(static_cast<int64_t>(attackStrengthMultiplierValueList.size()));
    crc.addInt(getAttackRange());
    crc.addInt(getAttackRangeIsMultiplier() ? 1 : 0);
    crc.addInt64(static_cast<int64_t>(attackRangeMultiplierValueList.size()));
    crc.addInt(getMoveSpeed());
    crc.addInt(getMoveSpeedIsMultiplier() ? 1 : 0);
    crc.addInt64(static_cast<int64_t>(moveSpeedIsMultiplierValueList.size()));
    crc.addInt(getProdSpeed());
    crc.addInt(getProdSpeedIsMultiplier() ? 1 : 0);
    crc.addInt64(static_cast<int64_t>(prodSpeedProduceIsMultiplierValueList.size()));
    crc.addInt64(static_cast<int64_t>(prodSpeedUpgradeIsMultiplierValueList.size()));
    crc.addInt64(static_cast<int64_t>(prodSpeedMorphIsMultiplierValueList.size()));
    crc.addInt(getAttackSpeed());
    crc.addInt(getAttackSpeedIsMultiplier() ? 1 : 0);
    return crc;
}

}}  // namespace Zorvan::Game
