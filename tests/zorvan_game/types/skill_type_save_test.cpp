/*
 * Skills of all classes are saved to XML, read back into new objects and saved again, and the
 * written nodes are compared by name, order and value. The bodies come from the table built by
 * everyClass(); the fixture's load() turns one into a skill, saveGame() writes it under a new
 * parent node, and loadGame() fills a bare object made by the factory from that node. The range
 * test changes one value between saving and reading and expects an exception. Rows of the table
 * are also reached by number, so their order must match the class values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "skill_type_test_support.h"
#include "types/attack_skill_type.h"
#include "xml/xml_attribute.h"
#include "xml_node_text.h"

using Shared::Xml::XmlNode;
using Zorvan::Game::SkillType;
using Zorvan::Game::SkillTypeFactory;

namespace ZorvanTest {
namespace {

// Keeps document order and repeated names, so comparing the result checks the order and number of
// children as well as their presence.
std::vector<std::string> childNames(const XmlNode *node) {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < node->getChildCount(); ++i) {
        names.push_back(node->getChildAt(i)->getName());
    }
    return names;
}

// Attributes are listed in the order they were added; a test that compares the list also fails
// when saveGame() writes the same ones in another order or adds a new one.
std::vector<std::string> attributeNames(const XmlNode *node) {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < node->getAttributeCount(); ++i) {
        names.push_back(node->getAttributeAt(i)->getName());
    }
    return names;
}

// Sets two fields, a spawned unit and a splash with its own particle file, so that the optional
// parts of the attack node are filled too. The splash names burst.xml, which has to be in the unit
// folder before this body is loaded.
const std::string fullAttack = attackBasics("<field value=\"land\"/><field value=\"air\"/>") +
                               "<unit value=\"imp\" amount=\"2\" spawnAtTarget=\"true\"/>"
                               "<projectile value=\"false\"/><splash value=\"true\"><radius value=\"2\"/>"
                               "<damage-all value=\"false\"/><particle value=\"true\" path=\"burst.xml\"/></splash>";

// Skill bodies of every class as the save tests load them.
struct ClassCase {
    const char *className;
    std::string body;
    // Children expected under the saved parent, in writing order: the shared SkillType node first,
    // then the class's own node where it writes one.
    std::vector<std::string> savedNodes;
};

// Row i must describe class value i: the tests take rows 6, 10 and 11 by number for be_built, die
// and fog_of_war, and the name test walks the rows alongside the class values. A new class
// therefore belongs at the position of its value. The table is built anew on each call.
std::vector<ClassCase> everyClass() {
    // Shared by the classes that write no node of their own, such as stop and move.
    const std::vector<std::string> baseOnly = {"SkillType"};
    return {
        {"stop",
         "<particles value=\"true\"><particle-file path=\"glow.xml\"/><particle-file path=\"glow.xml\" "
         "start-time=\"0.3\"/></particles>",
         baseOnly},
        {"move",
         "<speed value=\"9\"/><attack-boost><target value=\"all\" include-self=\"true\"/><radius value=\"4\"/>"
         "<max-hp value=\"10\"/></attack-boost>",
         baseOnly},
        {"attack", fullAttack, {"SkillType", "AttackSkillType"}},
        {"build", "", baseOnly},
        {"harvest", "", baseOnly},
        {"repair", "", baseOnly},
        {"be_built", "<anim-hp-bound value=\"true\"/>", {"SkillType", "BeBuiltSkillType"}},
        {"produce", "<anim-progress-bound value=\"true\"/>", {"SkillType", "ProduceSkillType"}},
        {"upgrade", "", {"SkillType", "UpgradeSkillType"}},
        {"morph", "", {"SkillType", "MorphSkillType"}},
        {"die",
         "<fade value=\"true\"/><spawn start-time=\"0.1\"><unit value=\"imp\"/></spawn>",
         {"SkillType", "DieSkillType"}},
        {"fog_of_war",
         "<enable-fog value=\"true\"/><apply-team value=\"false\"/><duration value=\"3\"/>",
         {"SkillType", "FogOfWarSkillType"}},
    };
}

class SkillTypeSaveTest : public SkillTypeTest {
protected:
    // The bodies name these two files: stop lists glow.xml twice and the attack splash uses
    // burst.xml. Without the copies, loading those rows would have no particle file to open.
    void SetUp() override {
        SkillTypeTest::SetUp();
        copyParticle("minimal.xml", "glow.xml");
        copyParticle("splash.xml", "burst.xml");
    }
};

// Compares the first save with a save of the restored object. A value that saveGame() writes but
// loadGame() drops falls back to its default and shows up as a difference, provided the body set
// it to something else; that is why the bodies avoid plain defaults where they can.
TEST_F(SkillTypeSaveTest, EveryClassWritesItsNodesAndReadsThemBackUnchanged) {
    for (const ClassCase &c : everyClass()) {
        XmlNode saved("Unit");
        load(c.className, c.body)->saveGame(&saved);
        EXPECT_EQ(c.savedNodes, childNames(&saved)) << c.className;

        // This object never sees the skill's XML definition, so what it writes later can come only
        // from the saved node and its own defaults.
        std::unique_ptr<SkillType> restored(SkillTypeFactory::getInstance().newInstance(c.className));
        restored->loadGame(&saved, techTree.get(), nullptr);
        XmlNode again("Unit");
        restored->saveGame(&again);
        EXPECT_EQ(xmlNodeText(&saved), xmlNodeText(&again)) << c.className;
    }
}

TEST_F(SkillTypeSaveTest, BaseNodeHoldsNineValuesAroundTheBoostNode) {
    XmlNode saved("Unit");
    load("stop", "<ep-cost value=\"4\"/>")->saveGame(&saved);
    const XmlNode *node = saved.getChild("SkillType");
    // The full list in writing order, so a new saved value has to be added here as well.
    EXPECT_EQ((std::vector<std::string>{"skillClass", "name", "mpCost", "hpCost", "speed", "animSpeed",
                                        "animationRandomCycleMaxcount", "random", "nextAttackBoostId"}),
              attributeNames(node));
    // Class value 0 is stop. The ep-cost of 4 from the body is saved under the name mpCost, and
    // the cycle count is the default -1 because the body gives none.
    EXPECT_EQ("0", node->getAttribute("skillClass")->getValue());
    EXPECT_EQ("stop_skill", node->getAttribute("name")->getValue());
    EXPECT_EQ("4", node->getAttribute("mpCost")->getValue());
    EXPECT_EQ("-1", node->getAttribute("animationRandomCycleMaxcount")->getValue());
    EXPECT_EQ((std::vector<std::string>{"AttackBoost"}), childNames(node));
    // The boost node is written even for a skill without a boost, with enabled set to 0.
    EXPECT_EQ("0", node->getChild("AttackBoost")->getAttribute("enabled")->getValue());
}

TEST_F(SkillTypeSaveTest, AttackNodeWritesFieldsTimesAndSpawns) {
    XmlNode saved("Unit");
    load("attack", fullAttack)->saveGame(&saved);
    const XmlNode *node = saved.getChild("AttackSkillType");
    EXPECT_EQ((std::vector<std::string>{"attackStrength", "attackVar", "attackRange", "attackType", "attackStartTime",
                                        "spawnUnit", "spawnUnitcount", "spawnUnitAtTarget", "projectile", "splash",
                                        "splashRadius", "splashDamageAll"}),
              attributeNames(node));
    EXPECT_EQ("sword", node->getAttribute("attackType")->getValue());
    // Times are written with six decimals, so 0.25 becomes 0.250000.
    EXPECT_EQ("0.250000", node->getAttribute("attackStartTime")->getValue());
    EXPECT_EQ("1", node->getAttribute("spawnUnitAtTarget")->getValue());
    const std::vector<XmlNode *> fields = node->getChildList("attackFields");
    // Stops the test here on a wrong count, since the loop below indexes both entries.
    ASSERT_EQ(2u, fields.size());
    // Each field has a child whose key is the field's index, 0 and then 1. Both hold 1 because the
    // body lists land and air.
    for (int field = 0; field < 2; ++field) {
        EXPECT_EQ(std::to_string(field), fields[field]->getAttribute("key")->getValue());
        EXPECT_EQ("1", fields[field]->getAttribute("value")->getValue());
    }
    EXPECT_TRUE(node->hasChild("ParticleSystemTypeSplash"));

    // A skill without attack type or spawned unit.
    XmlNode bare("Unit");
    // Made directly and never loaded. The missing attack type leaves its attribute out altogether,
    // while the missing spawned unit is still written, as an empty name.
    Zorvan::Game::AttackSkillType().saveGame(&bare);
    EXPECT_FALSE(bare.getChild("AttackSkillType")->hasAttribute("attackType"));
    EXPECT_EQ("", bare.getChild("AttackSkillType")->getAttribute("spawnUnit")->getValue());
}

TEST_F(SkillTypeSaveTest, SmallNodesHoldTheirOwnValuesOnly) {
    XmlNode fog("Unit");
    load("fog_of_war", everyClass()[11].body)->saveGame(&fog);
    EXPECT_EQ("3.000000", fog.getChild("FogOfWarSkillType")->getAttribute("duration")->getValue());
    XmlNode die("Unit");
    load("die", everyClass()[10].body)->saveGame(&die);
    // The die body also has a spawn element, but fade is the one attribute of this node.
    EXPECT_EQ((std::vector<std::string>{"fade"}), attributeNames(die.getChild("DieSkillType")));
    XmlNode built("Unit");
    load("be_built", everyClass()[6].body)->saveGame(&built);
    // The body sets anim-hp-bound, yet the value is saved as animProgressBound, the same attribute
    // name the morph node uses.
    EXPECT_EQ("1", built.getChild("BeBuiltSkillType")->getAttribute("animProgressBound")->getValue());
}

TEST_F(SkillTypeSaveTest, ValuesReadBackAreRangeChecked) {
    // skillClass is refused as 12, one past the last class value 11, and also as 1, which is a
    // valid class but not that of the stop object reading it. The attack type fire is not in the
    // small tree, which has sword and arrow, and field key 2 lies past the two fields 0 and 1.
    struct Case {
        const char *className;
        const char *nodeName;
        const char *attribute;
        const char *value;
    } const cases[] = {
        {"stop", "SkillType", "skillClass", "12"},
        {"stop", "SkillType", "skillClass", "1"},
        {"stop", "SkillType", "random", "714025"},
        {"stop", "SkillType", "random", "-1"},
        {"stop", "SkillType", "nextAttackBoostId", "-3"},

        {"morph", "MorphSkillType", "animProgressBound", "2"},
        {"die", "DieSkillType", "fade", "-1"},
        {"attack", "AttackSkillType", "attackVar", "-1"},
        {"attack", "AttackSkillType", "attackType", "fire"},
        {"attack", "attackFields", "key", "2"},
    };
    for (const Case &c : cases) {
        // Each case starts from the body of its own class, because an attack skill, for one,
        // cannot load without its required elements.
        std::string body;
        for (const ClassCase &known : everyClass()) {
            if (std::string(known.className) == c.className)
                body = known.body;
        }
        XmlNode saved("Unit");
        load(c.className, body)->saveGame(&saved);
        // The attackFields children sit inside the attack node, one level deeper than the other
        // nodes changed here.
        const XmlNode *owner = std::string(c.nodeName) == "attackFields"
                                   ? saved.getChild("AttackSkillType")->getChild("attackFields")
                                   : saved.getChild(c.nodeName);
        // A single value is changed in a save that is otherwise as saveGame() wrote it, which ties
        // the exception below to that value.
        owner->getAttribute(c.attribute)->setValue(c.value);

        std::unique_ptr<SkillType> restored(SkillTypeFactory::getInstance().newInstance(c.className));
        EXPECT_THROW(restored->loadGame(&saved, techTree.get(), nullptr), Shared::Platform::talvor_runtime_error)
            << c.nodeName << " " << c.attribute << "=" << c.value;
    }
}

TEST_F(SkillTypeSaveTest, ClassNamesForMessagesAndForDisplay) {
    // The two lists differ in two places: Be Built against Be built, and Fog Of War against
    // FogOfWar. Code that matches on one form cannot use the other.
    const char *const messageNames[] = {"Stop",     "Move",    "Attack",  "Build", "Harvest", "Repair",
                                        "Be Built", "Produce", "Upgrade", "Morph", "Die",     "Fog Of War"};
    const char *const displayNames[] = {"Stop",     "Move",    "Attack",  "Build", "Harvest", "Repair",
                                        "Be built", "Produce", "Upgrade", "Morph", "Die",     "FogOfWar"};
    // Here i is at once the class value, the position in both lists and the row of everyClass().
    for (int i = 0; i < Zorvan::Game::scCount; ++i) {
        EXPECT_EQ(messageNames[i], SkillType::classToText(i));
        std::unique_ptr<SkillType> made(SkillTypeFactory::getInstance().newInstance(everyClass()[i].className));
        EXPECT_EQ(displayNames[i], made->toString(false));
    }
    // Values just outside 0 to 11 give an empty text instead of an error.
    EXPECT_EQ("", SkillType::classToText(12));
    EXPECT_EQ("", SkillType::classToText(-1));

    // Harvest takes its text from the language, but Morph keeps its built-in name although the
    // language has an entry for it.
    useEnglishTexts("Harvest=Gather\nMorph=Change\n");
    std::unique_ptr<SkillType> harvest(SkillTypeFactory::getInstance().newInstance("harvest"));
    std::unique_ptr<SkillType> morph(SkillTypeFactory::getInstance().newInstance("morph"));
    EXPECT_EQ("Gather", harvest->toString(true));
    EXPECT_EQ("Morph", morph->toString(true));
}

}  // namespace
}  // namespace ZorvanTest
