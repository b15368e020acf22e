/*
 * Checks how UpgradeTypeBase reads bonuses from XML, describes them, answers per skill, copies,
 * saves and sums them into a checksum. The tests build small node trees in memory with addElement,
 * load a record from them and compare its getters, so no upgrade files are needed. LoadedValues
 * gathers the numbers and percent flags in one place so that a case can check that an element
 * changed its own value and nothing else. The description tests need language files as well, and
 * their fixture writes and loads them first. TotalUpgrade comes in where per-skill lists are
 * needed, because sum fills them from the base values of a unit.
 */
#include "types/upgrade_type_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../global/lang_fixture.h"
#include "global/lang.h"
#include "types/attack_boost.h"
#include "types/move_skill_type.h"
#include "types/produce_skill_type.h"
#include "types/stop_skill_type.h"
#include "types/total_upgrade.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;
using namespace Zorvan::Game;

namespace {

// Plain pointers are enough here, since the attributes are handed to the node while their texts
// still exist.
struct Attribute {
    const char *name;
    const char *value;
};

// Adds <element a="..." .../> under parent.
XmlNode *addElement(XmlNode *parent, const char *element, const std::vector<Attribute> &attributes) {
    XmlNode *node = parent->addChild(element);
    for (const Attribute &attribute : attributes) {
        node->addAttribute(attribute.name, attribute.value);
    }
    // Returning the new node lets a caller hang further elements below it, as the boost test does
    // with its attack-boost element.
    return node;
}

// A skill of that class with only a name, read the way unit files give it.
template <class Skill>
std::unique_ptr<SkillType> namedSkill(const std::string &name) {
    // Goes through the ordinary load so that name and class are set as for a real skill. The
    // per-skill queries look at the skill they are given, so a bare object without a name would
    // not do for them.
    XmlNode node("skill");
    addElement(&node, "name", {{"value", name.c_str()}});
    std::unique_ptr<SkillType> skill(new Skill());
    LoadedFileList files;
    skill->load(&node, nullptr, "/nowhere/", nullptr, nullptr, files, "test");
    return skill;
}

// The order of the members is part of the contract: valuesOf and the expected rows of the tests
// fill them by position. There are eleven numbers and then nine flags, as the two regeneration
// values have no percent flag of their own.
struct LoadedValues {
    int maxHp, maxHpRegeneration, maxEp, maxEpRegeneration, sight, armor, attackStrength, attackRange, moveSpeed,
        prodSpeed, attackSpeed;
    bool maxHpPercent, maxEpPercent, sightPercent, armorPercent, attackStrengthPercent, attackRangePercent,
        moveSpeedPercent, prodSpeedPercent, attackSpeedPercent;
};

LoadedValues valuesOf(const UpgradeTypeBase &record) {
    // Two numbers swapped in this list would still compile, as they share a type, and would then
    // compare the wrong stats. Keep the list in step with the members above.
    return {record.getMaxHp(),          record.getMaxHpRegeneration(),
            record.getMaxEp(),          record.getMaxEpRegeneration(),
            record.getSight(),          record.getArmor(),
            record.getAttackStrength(), record.getAttackRange(),
            record.getMoveSpeed(),      record.getProdSpeed(),
            record.getAttackSpeed(),    record.getMaxHpIsMultiplier(),
            record.getMaxEpIsMultiplier(), record.getSightIsMultiplier(),
            record.getArmorIsMultiplier(), record.getAttackStrengthIsMultiplier(),
            record.getAttackRangeIsMultiplier(), record.getMoveSpeedIsMultiplier(),
            record.getProdSpeedIsMultiplier(), record.getAttackSpeedIsMultiplier()};
}

// A stat added to the struct has to be added here too, or a difference in it would go unnoticed.
bool operator==(const LoadedValues &a, const LoadedValues &b) {
    return a.maxHp == b.maxHp && a.maxHpRegeneration == b.maxHpRegeneration && a.maxEp == b.maxEp &&
           a.maxEpRegeneration == b.maxEpRegeneration && a.sight == b.sight && a.armor == b.armor &&
           a.attackStrength == b.attackStrength && a.attackRange == b.attackRange && a.moveSpeed == b.moveSpeed &&
           a.prodSpeed == b.prodSpeed && a.attackSpeed == b.attackSpeed && a.maxHpPercent == b.maxHpPercent &&
           a.maxEpPercent == b.maxEpPercent && a.sightPercent == b.sightPercent && a.armorPercent == b.armorPercent &&
           a.attackStrengthPercent == b.attackStrengthPercent && a.attackRangePercent == b.attackRangePercent &&
           a.moveSpeedPercent == b.moveSpeedPercent && a.prodSpeedPercent == b.prodSpeedPercent &&
           a.attackSpeedPercent == b.attackSpeedPercent;
}

}  // namespace

TEST(UpgradeTypeBaseTest, EveryStatElementReadsIntoItsValueAndFlag) {
    // Each case holds a single element, so a value that lands in the wrong member shows up as an
    // unexpected number or flag. The max-hp case with 20, percent and regeneration 2 expects 20
    // and 2 in the first two places and just the first flag set.
    struct Case {
        const char *element;
        std::vector<Attribute> attributes;
        LoadedValues expected;
    };
    // Both spellings, attack-strenght and attack-strength, are covered, and both end in the same
    // member. Leaving out the percent attribute means false, as does giving it as false.
    const std::vector<Case> cases = {
        {"max-hp", {{"value", "20"}, {"value-percent-multiplier", "true"}, {"regeneration", "2"}},
         {20, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, false, false, false, false, false, false, false, false}},
        {"max-hp", {{"value", "0"}, {"regeneration", "3"}},
         {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, false, false, false, false, false, false}},
        {"max-ep", {{"value", "15"}, {"regeneration", "-4"}},
         {0, 0, 15, -4, 0, 0, 0, 0, 0, 0, 0, false, false, false, false, false, false, false, false, false}},
        {"sight", {{"value", "3"}, {"value-percent-multiplier", "true"}},
         {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, false, false, true, false, false, false, false, false, false}},
        {"attack-strenght", {{"value", "7"}},
         {0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, false, false, false, false, false, false, false, false, false}},
        {"attack-strength", {{"value", "8"}, {"value-percent-multiplier", "true"}},
         {0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, false, false, false, false, true, false, false, false, false}},
        {"attack-range", {{"value", "2"}},
         {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, false, false, false, false, false, false, false, false, false}},
        {"armor", {{"value", "-5"}, {"value-percent-multiplier", "false"}},
         {0, 0, 0, 0, 0, -5, 0, 0, 0, 0, 0, false, false, false, false, false, false, false, false, false}},
        {"move-speed", {{"value", "12"}, {"value-percent-multiplier", "true"}},
         {0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, false, false, false, false, false, false, true, false, false}},
        {"production-speed", {{"value", "30"}},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, false, false, false, false, false, false, false, false, false}},
        {"attack-speed", {{"value", "25"}, {"value-percent-multiplier", "true"}},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 25, false, false, false, false, false, false, false, false, true}},
    };
    for (const Case &c : cases) {
        XmlNode root("upgrade");
        addElement(&root, c.element, c.attributes);
        // A new record for each case keeps values of an earlier element from hiding a missed one.
        UpgradeTypeBase record;
        record.load(&root, "fast");
        EXPECT_EQ(record.getUpgradeName(), "fast") << c.element;
        EXPECT_TRUE(valuesOf(record) == c.expected) << c.element;
    }
}

TEST(UpgradeTypeBaseTest, AFileWithoutStatsGivesZerosAndAnEmptyDescription) {
    XmlNode root("upgrade");
    // A time element is no stat, so the load ignores it instead of refusing it.
    addElement(&root, "time", {{"value", "10"}});
    UpgradeTypeBase record;
    record.load(&root, "nothing");
    // A record that was never loaded serves as the reference, so stats missing from the file must
    // leave the same values as a fresh object.
    EXPECT_TRUE(valuesOf(record) == valuesOf(UpgradeTypeBase()));
    EXPECT_EQ(record.getDesc(false), "");
}

TEST(UpgradeTypeBaseTest, BadStatElementsFailTheLoad) {
    // The first case shows that regeneration cannot stand alone. A bonus to regeneration only has
    // to give a value of 0 beside it, as the case with value 0 and regeneration 3 in the earlier
    // table does.
    const std::vector<std::vector<Attribute>> badMaxHp = {
        {{"regeneration", "3"}},                                  // "value" is required
        {{"value", "ten"}},                                       // not a number
        {{"value", "10"}, {"value-percent-multiplier", "yes"}},  // not a bool
    };
    for (const auto &attributes : badMaxHp) {
        XmlNode root("upgrade");
        addElement(&root, "max-hp", attributes);
        UpgradeTypeBase record;
        EXPECT_THROW(record.load(&root, "bad"), talvor_runtime_error);
    }
}

// Panel texts with English labels of our own, so that the expected text is
// written out in full.
class UpgradeTypeBaseDescTest : public ZorvanTest::LanguageFolders {
protected:
    void SetUp() override {
        // The base set-up has to run first, because writeLanguage relies on the folders of that
        // fixture.
        LanguageFolders::SetUp();
        writeLanguage("english",
                      "Hp=Health\nRegeneration=Regen\nEp=Energy\nSight=Sight\nArmor=Armour\n"
                      "AttackStrenght=Strength\nAttackDistance=Range\nWalkSpeed=Walk\nProductionSpeed=Work\n"
                      "AttackSpeed=Attack speed\n");
        // Lang is one shared object, and getDesc takes its labels from the language loaded there.
        // Without this call the text would not use the labels written above.
        Lang::getInstance().loadLanguage("english", false, false);
    }
};

TEST_F(UpgradeTypeBaseDescTest, DescriptionListsEveryBonusWithPercentAndRegeneration) {
    struct Case {
        const char *label;
        std::vector<std::pair<const char *, std::vector<Attribute>>> elements;
        const char *expected;
    };
    // The last case gives the elements in the reverse of the printed order, with values 1 to 9
    // that match the printed lines. The order of the text thus comes from the code and not from
    // the file.
    const std::vector<Case> cases = {
        {"hp and armour",
         {{"max-hp", {{"value", "20"}, {"value-percent-multiplier", "true"}, {"regeneration", "2"}}},
          {"armor", {{"value", "5"}}}},
         "->Health +20% (Regen: +2)\n->Armour +5\n"},
        {"regeneration only", {{"max-ep", {{"value", "0"}, {"regeneration", "3"}}}}, "->Energy +0 (Regen: +3)\n"},
        {"negative", {{"armor", {{"value", "-5"}}}}, "->Armour +-5\n"},
        {"every line in order",
         {{"attack-speed", {{"value", "9"}}},
          {"production-speed", {{"value", "8"}}},
          {"move-speed", {{"value", "7"}, {"value-percent-multiplier", "true"}}},
          {"armor", {{"value", "6"}}},
          {"attack-range", {{"value", "5"}}},
          {"attack-strength", {{"value", "4"}}},
          {"max-ep", {{"value", "3"}}},
          {"sight", {{"value", "2"}}},
          {"max-hp", {{"value", "1"}}}},
         "->Health +1\n->Sight +2\n->Energy +3\n->Strength +4\n->Range +5\n->Armour +6\n->Walk +7%\n->Work +8\n"
         "->Attack speed +9\n"},
    };
    // The cases also fix the finer points of a line. The plus sign is put before any value, so -5
    // prints as +-5, and the part in brackets appears only if there is regeneration. A value of 0
    // still gets its line when regeneration is 3.
    for (const Case &c : cases) {
        XmlNode root("upgrade");
        for (const auto &element : c.elements) {
            addElement(&root, element.first, element.second);
        }
        UpgradeTypeBase record;
        record.load(&root, "desc");
        EXPECT_EQ(record.getDesc(false), c.expected) << c.label;
        // The argument makes no difference for a record that was just loaded, so both calls must
        // give the same text.
        EXPECT_EQ(record.getDesc(true), c.expected) << c.label;
    }
}

TEST(UpgradeTypeBaseTest, ABoostInsideASkillReadsOnlyItsOwnElements) {
    // The skill element itself carries strength and range as attack skills do;
    // the boost inside it gives sight only and must not take the skill's
    // values as its bonus.
    XmlNode skillNode("skill");
    // The skill gets strength 40, range 5 and hit points 300, numbers that would be easy to spot
    // if the boost picked up elements from the node above it.
    addElement(&skillNode, "name", {{"value", "rally"}});
    addElement(&skillNode, "attack-strenght", {{"value", "40"}});
    addElement(&skillNode, "attack-range", {{"value", "5"}});
    addElement(&skillNode, "max-hp", {{"value", "300"}});
    XmlNode *boostNode = addElement(&skillNode, "attack-boost", {{"name", "rally-boost"}});
    addElement(boostNode, "target", {{"value", "all"}});
    addElement(boostNode, "radius", {{"value", "3"}});
    addElement(boostNode, "sight", {{"value", "2"}});

    MoveSkillType skill;
    LoadedFileList files;
    skill.load(&skillNode, nullptr, "/nowhere/", nullptr, nullptr, files, "test");
    // The bonus record belongs to the boost and takes its name from the name attribute of that
    // element, not from the skill named rally. Of the stats it holds sight 2 alone.
    const UpgradeTypeBase &boost = skill.getAttackBoost()->getBoostUpgrade();
    EXPECT_EQ(boost.getUpgradeName(), "rally-boost");
    EXPECT_EQ(boost.getSight(), 2);
    EXPECT_EQ(boost.getAttackStrength(), 0);
    EXPECT_EQ(boost.getAttackRange(), 0);
    EXPECT_EQ(boost.getMaxHp(), 0);
}

TEST(UpgradeTypeBaseTest, PerSkillQueriesOfALoadedRecord) {
    XmlNode root("upgrade");
    addElement(&root, "attack-strength", {{"value", "10"}});
    addElement(&root, "production-speed", {{"value", "20"}});
    addElement(&root, "attack-speed", {{"value", "9"}});
    UpgradeTypeBase record;
    record.load(&root, "values");
    const std::unique_ptr<SkillType> stop = namedSkill<StopSkillType>("still");
    const std::unique_ptr<SkillType> produce = namedSkill<ProduceSkillType>("make");

    // A stop skill does not attack, so it gets none of the strength bonus. Passing null asks for
    // the plain loaded value, which is 10.
    EXPECT_EQ(record.getAttackStrength(stop.get()), 0);
    EXPECT_EQ(record.getAttackStrength(nullptr), 10);
    // A real produce skill gets 0 from a loaded record, while null gives the 20 from the file.
    // Callers that want the number of the file therefore have to pass null.
    EXPECT_EQ(record.getProdSpeed(produce.get()), 0);
    EXPECT_EQ(record.getProdSpeed(nullptr), 20);
    // The speed of production is refused for a skill that cannot have one, whereas strength above
    // quietly answers 0 for the wrong class.
    EXPECT_THROW(record.getProdSpeed(stop.get()), talvor_runtime_error);
    // An absolute attack speed holds for every skill.
    EXPECT_EQ(record.getAttackSpeed(stop.get()), 9);

    XmlNode percentRoot("upgrade");
    addElement(&percentRoot, "attack-speed", {{"value", "9"}, {"value-percent-multiplier", "true"}});
    // Loading again into the same record replaces the plain value of 9 by a percentage of 9. The
    // stop skill now gets 0, and null still gives the bare number.
    record.load(&percentRoot, "percent");
    EXPECT_EQ(record.getAttackSpeed(stop.get()), 0);
    EXPECT_EQ(record.getAttackSpeed(nullptr), 9);
}

TEST(UpgradeTypeBaseTest, CopyReplacesNameValuesFlagsAndWholeLists) {
    // The base unit has one attack skill named hit with strength 20. A bonus of 50 percent on it
    // comes to 10, which is the number expected in the list further down.
    UpgradeBaseValues base;
    base.maxHp = 100;
    base.skills = {{"hit", scAttack, 50, 20, 4}};
    XmlNode root("upgrade");
    addElement(&root, "attack-strength", {{"value", "50"}, {"value-percent-multiplier", "true"}});
    addElement(&root, "max-hp", {{"value", "10"}});
    UpgradeTypeBase upgrade;
    upgrade.load(&root, "source");
    TotalUpgrade total;
    total.sum(&upgrade, base);

    UpgradeTypeBase copy;
    // Copying from a total takes over its lists as well as its values. Hit points read 10 and not
    // 110, because the total holds the bonus alone and not the 100 of the base.
    copy.copyDataFrom(&total);
    EXPECT_EQ(copy.getMaxHp(), 10);
    EXPECT_TRUE(copy.getAttackStrengthIsMultiplier());
    EXPECT_EQ(copy.getAttackStrengthValues(), total.getAttackStrengthValues());
    EXPECT_EQ(copy.getAttackStrengthValues().at("hit"), 10);

    // The second copy comes from a plain loaded record whose lists are empty. The entry for hit
    // has to vanish, so copying replaces the lists and does not merge them.
    copy.copyDataFrom(&upgrade);
    EXPECT_EQ(copy.getUpgradeName(), "source");
    EXPECT_TRUE(copy.getAttackStrengthValues().empty());
}

TEST(UpgradeTypeBaseTest, SavedNodeHoldsTheNameOnlyAndReadsBack) {
    // The two records share a name but not their values: one has armour 50, the other has no stats
    // at all. Their saved nodes must still look the same.
    XmlNode strongRoot("upgrade");
    addElement(&strongRoot, "armor", {{"value", "50"}});
    UpgradeTypeBase strong;
    strong.load(&strongRoot, "same-name");
    XmlNode weakRoot("upgrade");
    UpgradeTypeBase weak;
    weak.load(&weakRoot, "same-name");

    XmlNode saved("saved");
    strong.saveGame(&saved);
    weak.saveGame(&saved);
    ASSERT_EQ(saved.getChildCount(), 2u);
    // The single attribute proves that no stat is written. A game that is loaded again has to get
    // the numbers from elsewhere, with the saved name as the only link.
    for (unsigned int i = 0; i < 2; ++i) {
        const XmlNode *node = saved.getChildAt(i);
        EXPECT_EQ(node->getName(), "UpgradeTypeBase");
        EXPECT_EQ(node->getAttributeCount(), 1u);
        EXPECT_EQ(node->getAttribute("upgradename")->getValue(), "same-name");
    }

    UpgradeTypeBase restored;
    // loadGame is given the parent and finds the record node below it by name. Two such nodes are
    // there, and as both hold the same name, the result does not depend on which one is read.
    restored.loadGame(&saved);
    EXPECT_EQ(restored.getUpgradeName(), "same-name");
    XmlNode savedAgain("saved");
    restored.saveGame(&savedAgain);
    EXPECT_EQ(savedAgain.getChild("UpgradeTypeBase")->getAttribute("upgradename")->getValue(), "same-name");
    // This tree holds an armor element but no saved record, and the missing node raises an error
    // instead of leaving the old name in place.
    EXPECT_THROW(restored.loadGame(&strongRoot), talvor_runtime_error);
}

TEST(UpgradeTypeBaseTest, ChecksumFollowsValuesAndFlags) {
    // The name is the same in every record, so a different sum can come only from the value or the
    // flag.
    const auto checksumOf = [](const std::vector<Attribute> &attributes) {
        XmlNode root("upgrade");
        addElement(&root, "sight", attributes);
        UpgradeTypeBase record;
        record.load(&root, "eyes");
        return record.getCRC().getSum();
    };
    EXPECT_EQ(checksumOf({{"value", "3"}}), checksumOf({{"value", "3"}}));
    EXPECT_NE(checksumOf({{"value", "3"}}), checksumOf({{"value", "4"}}));
    // A bonus of 3 and one of 3 percent share the same number, so the flag has to go into the sum
    // to tell them apart.
    EXPECT_NE(checksumOf({{"value", "3"}}), checksumOf({{"value", "3"}, {"value-percent-multiplier", "true"}}));
}
