/*
 * Loads units from small XML texts and checks the answers that a finished UnitType gives about
 * cell maps, upgrade totals, requirement text, skills, commands and its text dump. The static
 * helpers build XML fragments and splice them into the base unit by text replacement, then
 * loadUnit turns the result into a type. The expected numbers rest on values of that base unit,
 * such as 300 hit points, armour 5, sight 9 and size 2, and on its two skills at positions 0 and
 * 1. Changing the base unit therefore shifts what these tests must expect.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "types/command_type.h"
#include "types/skill_type.h"
#include "types/total_upgrade.h"
#include "types/unit_type.h"
#include "types/upgrade_type_base.h"
#include "unit_type_fixture.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Graphics::Vec2;

namespace {

class UnitTypeQueriesTest : public ZorvanTest::UnitTypeFixture {
protected:
    // The parts go into the text as they are, so rest has to consist of complete elements. It may
    // stay empty for the stop, build, move, harvest, repair and be_built skills loaded here.
    static std::string skill(const std::string &type, const std::string &name, const std::string &rest = "") {
        return "<skill><type value=\"" + type + "\"/><name value=\"" + name + "\"/>" + rest + "</skill>";
    }
    // Fixes the other attack values so that a test states just the fields the skill can hit. Those
    // fields decide the answer of getFirstAttackCommand: a skill with air alone matches fAir and
    // gives null for fLand.
    static std::string attackSkill(const std::string &name, const std::string &fields) {
        return skill("attack", name,
                     "<attack-strenght value=\"10\"/><attack-var value=\"0\"/><attack-range value=\"1\"/>"
                     "<attack-type value=\"sword\"/><attack-start-time value=\"0.5\"/><attack-fields>" +
                         fields + "</attack-fields><projectile value=\"false\"/><splash value=\"false\"/>");
    }
    static std::string command(const std::string &type, const std::string &name, const std::string &rest) {
        return "<command><type value=\"" + type + "\"/><name value=\"" + name +
               "\"/><image path=\"c.bmp\"/><unit-requirements/><upgrade-requirements/>" + rest + "</command>";
    }
    // The base unit with more skills and the given commands.
    static std::string unitWith(const std::string &skills, const std::string &commands) {
        // The new skills go in before the closing tag and so follow the two of the base unit. The
        // first one added is at position 2, which tests reading getSkillType by index count on.
        std::string xml = replaced(baseUnitXml(), "</skills>", skills + "</skills>");
        return replaced(xml, "<commands/>", "<commands>" + commands + "</commands>");
    }
    // Size and rows have to agree, because the load refuses a row whose length differs from the
    // unit size. Size 3 therefore needs rows of three characters.
    static std::string withCellMap(int size, const std::string &rows) {
        std::string xml = replaced(baseUnitXml(), "<size value=\"2\"/>", "<size value=\"" + std::to_string(size) + "\"/>");
        return replaced(xml, "<cellmap value=\"false\"/>", rows);
    }
};

TEST_F(UnitTypeQueriesTest, TheCellMapTurnsWithTheFacingAndReadsCellsOutsideAsFree) {
    UnitType unitType;
    // A single set corner lands in a different corner at each quarter turn, so a wrong turn shows
    // up. In the layout of the rows it goes from top right to top left, bottom left and bottom
    // right as facing counts from 0 to 3.
    loadUnit(unitType, withCellMap(3, "<cellmap value=\"true\"><row value=\"001\"/><row value=\"000\"/>"
                                      "<row value=\"000\"/></cellmap>"));
    // The one set cell is row 0, column 2; each facing sees it at one place.
    const Vec2<int> occupiedByFacing[] = {Vec2<int>(2, 0), Vec2<int>(0, 0), Vec2<int>(0, 2), Vec2<int>(2, 2)};
    // Reading all nine cells at each facing also catches a cell that is wrongly reported as
    // occupied, not just a missing one.
    for (int facing = 0; facing < 4; ++facing) {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(unitType.getCellMapCell(x, y, facing), Vec2<int>(x, y) == occupiedByFacing[facing])
                    << "facing " << facing << " cell " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(unitType.getCellMapCell(2, 0, 7));  // any other facing reads unturned
    // Coordinates below 0 or from the size upwards read as free instead of raising an error, even
    // one as large as INT_MAX.
    for (const Vec2<int> &outside : {Vec2<int>(-1, 0), Vec2<int>(3, 0), Vec2<int>(0, 3), Vec2<int>(INT_MAX, 1)}) {
        EXPECT_FALSE(unitType.getCellMapCell(outside.x, outside.y, 1));
    }
    EXPECT_EQ(unitType.getFirstOccupiedCellInCellMap(Vec2<int>(10, 20)), Vec2<int>(10, 22));
    EXPECT_FALSE(unitType.hasEmptyCellMap());
}

TEST_F(UnitTypeQueriesTest, EmptyAndMissingCellMaps) {
    UnitType empty;
    loadUnit(empty, withCellMap(2, "<cellmap value=\"true\" allowEmpty=\"true\"><row value=\"00\"/>"
                                   "<row value=\"00\"/></cellmap>"));
    EXPECT_TRUE(empty.getAllowEmptyCellMap());
    EXPECT_TRUE(empty.hasEmptyCellMap());
    // With no set cell to find, the given position comes back unchanged. The caller has to ask
    // hasEmptyCellMap to learn that nothing was found.
    EXPECT_EQ(empty.getFirstOccupiedCellInCellMap(Vec2<int>(4, 5)), Vec2<int>(4, 5));

    UnitType none;
    loadUnit(none, baseUnitXml(), false, "scout");
    EXPECT_FALSE(none.hasCellMap());
    EXPECT_FALSE(none.hasEmptyCellMap());
    EXPECT_EQ(none.getFirstOccupiedCellInCellMap(Vec2<int>(4, 5)), Vec2<int>(4, 5));
    // A type without a cell map is not the same as one with an empty map: both flags are false and
    // reading a cell throws. Code that reads cells has to ask hasCellMap first.
    try {
        none.getCellMapCell(0, 0, 0);
        FAIL() << "no cell map to read";
    } catch (const std::exception &error) {
        EXPECT_EQ(std::string(error.what()).rfind("cellMap == NULL", 0), 0u);
    }
}

TEST_F(UnitTypeQueriesTest, TotalsAddTheUpgradeIn64BitsAndClamp) {
    // 2147483600 is just 47 below INT_MAX, so the later bonus of 1000 makes 2147484600, which no
    // int can hold. The sum has to be formed in a wider type before it is cut back to INT_MAX.
    std::string xml = replaced(baseUnitXml(), "<max-ep value=\"0\"/>", "<max-ep value=\"2147483600\" regeneration=\"1\"/>");
    UnitType unitType;
    loadUnit(unitType, xml);

    Shared::Xml::XmlNode bonusNode("upgrade");
    Shared::Xml::XmlNode *hp = bonusNode.addChild("max-hp");
    hp->addAttribute("value", "-500");
    hp->addAttribute("regeneration", "-5");
    Shared::Xml::XmlNode *ep = bonusNode.addChild("max-ep");
    ep->addAttribute("value", "1000");
    ep->addAttribute("regeneration", "-2147483647");
    bonusNode.addChild("sight")->addAttribute("value", "-3");
    bonusNode.addChild("armor")->addAttribute("value", "-6");
    UpgradeTypeBase bonus;
    bonus.load(&bonusNode, "bonus");
    TotalUpgrade total;
    total.sum(&bonus, &unitType);

    // Hit points 300 - 500 and armour 5 - 6 would be negative and stop at 0. Regeneration has no
    // such floor: 2 - 5 stays -3, and 1 - 2147483647 stays -2147483646. Sight is 9 - 3 = 6.
    EXPECT_EQ(unitType.getTotalMaxHp(&total), 0);
    EXPECT_EQ(unitType.getTotalMaxHpRegeneration(&total), -3);
    EXPECT_EQ(unitType.getTotalMaxEp(&total), INT_MAX);
    EXPECT_EQ(unitType.getTotalMaxEpRegeneration(&total), -2147483646);
    EXPECT_EQ(unitType.getTotalSight(&total), 6);
    EXPECT_EQ(unitType.getTotalArmor(&total), 0);
    // A unit without a total has the type's own values.
    EXPECT_EQ(unitType.getTotalMaxHp(nullptr), 300);
}

TEST_F(UnitTypeQueriesTest, TheRequirementTextAddsTheUnitLimit) {
    UnitType unlimited;
    loadUnit(unlimited, baseUnitXml(), false, "scout");
    // The qualified call bypasses the UnitType version and gives the plain base text to compare
    // with. Without a max-unit-count the two texts are identical.
    EXPECT_EQ(unlimited.getReqDesc(false), unlimited.ProducibleType::getReqDesc(false, false));

    UnitType limited;
    loadUnit(limited, replaced(baseUnitXml(), "<armor value", "<max-unit-count value=\"3\"/><armor value"));
    const std::string text = limited.getReqDesc(true);
    const std::string tail = "\nLimits \nMax unit count 3";
    // The sizes are unsigned, so a text shorter than the tail would make the subtraction below
    // wrap round and substr throw. The assertion stops the test before that.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.substr(0, text.size() - tail.size()), limited.ProducibleType::getReqDesc(false, true));
}

TEST_F(UnitTypeQueriesTest, SkillsAreFoundByNameThenCheckedForTheirClass) {
    UnitType unitType;
    // Both added skills are named twin. The stop skill comes first, at position 2, and is the one
    // the name leads to.
    loadUnit(unitType, unitWith(skill("stop", "twin") + skill("build", "twin"), ""));
    EXPECT_EQ(unitType.getSkillType("twin", scStop), unitType.getSkillType(2));

    struct Miss {
        const char *name;
        SkillClass skillClass;
        std::string expected;
    };
    // The first case fails although a build skill named twin exists. The lookup settles on the
    // first skill with the name and then compares its class, so a later skill of the same name is
    // out of its reach.
    const Miss misses[] = {
        {"twin", scBuild, "Skill \"twin\" is not of class \"" + SkillType::classToText(scBuild) + "\""},
        {"nothing", scStop, "No skill named \"nothing\""},
    };
    for (const Miss &miss : misses) {
        try {
            unitType.getSkillType(miss.name, miss.skillClass);
            // ADD_FAILURE records the fault and lets the loop go on, where FAIL would leave the
            // test. The rfind from position 0 below accepts the expected text at the start of the
            // message alone.
            ADD_FAILURE() << miss.name;
        } catch (const std::exception &error) {
            EXPECT_EQ(std::string(error.what()).rfind(miss.expected, 0), 0u) << error.what();
        }
    }
}

TEST_F(UnitTypeQueriesTest, TheComputerPlayersClassesFollowTheSkills) {
    struct Case {
        std::string skills;
        bool warrior, worker, building;
    };
    // An attack skill makes a warrior, harvest or repair a worker, and be_built a building.
    // Harvest outweighs attack: the third case has both skills and is a worker but not a warrior.
    const Case cases[] = {
        {"", false, false, false},
        {attackSkill("hit", "<field value=\"land\"/>"), true, false, false},
        {attackSkill("hit", "<field value=\"land\"/>") + skill("harvest", "gather"), false, true, false},
        {skill("repair", "mend"), false, true, false},
        {skill("be_built", "rise"), false, false, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        UnitType unitType;
        loadUnit(unitType, unitWith(c.skills, ""), false, "unit" + std::to_string(n++));
        EXPECT_EQ(unitType.isOfClass(ucWarrior), c.warrior) << c.skills;
        EXPECT_EQ(unitType.isOfClass(ucWorker), c.worker) << c.skills;
        EXPECT_EQ(unitType.isOfClass(ucBuilding), c.building) << c.skills;
    }
}

TEST_F(UnitTypeQueriesTest, CommandLookups) {
    UnitType unitType;
    loadUnit(unitType,
             unitWith(skill("move", "walk") + attackSkill("shoot", "<field value=\"air\"/>"),
                      command("stop", "halt", "<stop-skill value=\"stop_skill\"/>") +
                          command("attack", "fire", "<move-skill value=\"walk\"/><attack-skill value=\"shoot\"/>")));
    UnitType other;
    loadUnit(other, unitWith("", command("stop", "halt", "<stop-skill value=\"stop_skill\"/>")), false, "other");

    EXPECT_EQ(unitType.getFirstAttackCommand(fAir), unitType.getCommandType(1));
    EXPECT_EQ(unitType.getFirstAttackCommand(fLand), nullptr);
    EXPECT_EQ(unitType.getFirstAttackStoppedCommand(fAir), nullptr);
    EXPECT_EQ(unitType.getCommandTypeById(0), unitType.getCommandType(0));
    EXPECT_EQ(unitType.getCommandTypeById(1), unitType.getCommandType(1));
    // An id that no command has gives null, whereas getCommandType throws for an index outside the
    // list.
    EXPECT_EQ(unitType.getCommandTypeById(7), nullptr);
    EXPECT_EQ(unitType.getCommandTypeById(-1), nullptr);
    // The shared emergency return belongs to every unit type.
    const CommandType *shared = other.getHarvestEmergencyReturnCommand();
    EXPECT_EQ(shared, unitType.getHarvestEmergencyReturnCommand());
    EXPECT_EQ(other.getCommandTypeById(CommandType::harvestEmergencyReturnId), shared);
    EXPECT_TRUE(other.hasCommandType(shared));
    EXPECT_TRUE(unitType.hasCommandType(unitType.getCommandType(0)));
    // Membership goes by the command object, not by its name or content. Both units have a stop
    // command named halt, yet the one of the other unit is not accepted.
    EXPECT_FALSE(unitType.hasCommandType(other.getCommandType(0)));
    EXPECT_EQ(unitType.getCommandTypeListDesc(), "Commands:  id = 0 toString: Stop id = 1 toString: Attack");

    // The size of 1 in the message shows that the shared emergency return is not counted in the
    // command list, although hasCommandType and the lookup by id accept it.
    try {
        other.getCommandType(5);
        FAIL() << "index out of range";
    } catch (const std::exception &error) {
        EXPECT_NE(std::string(error.what()).find("i >= commandTypes.size(), i = 5, commandTypes.size() = 1"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_THROW(other.getCommandType(-1), std::exception);
}

TEST_F(UnitTypeQueriesTest, TheTextDumpListsTheValuesInOrder) {
    std::string xml = withCellMap(2, "<cellmap value=\"true\"><row value=\"10\"/><row value=\"01\"/></cellmap>");
    xml = replaced(xml, "<levels/>", "<levels><level name=\"veteran\" kills=\"5\"/></levels>");
    UnitType unitType;
    loadUnit(unitType, xml);
    UnitType bare;
    loadUnit(bare, unitWith("", ""), false, "bare");

    const std::string text = unitType.toString();
    const std::string pieces[] = {
        "Unit Name: [soldier] id = 3 maxHp = 300 hpRegeneration = 2 maxEp = 0 startEpValue = 0"
        " startEpPercentage = 0 epRegeneration = 0 maxUnitCount = 0",
        " fields index = 0 value = 1 fields index = 1 value = 0",
        " properties index = 0 value = 0 properties index = 1 value = 0 armor = 5 armorType Name: [plate id = 1",
        " light = 0 lightColor = x [0] y [0] z [0] multiSelect = 1 uniformSelect = 0 commandable = 1 sight = 9"
        " size = 2 height = 3 rotatedBuildPos = 0.000000 rotationAllowed = 1",
        " cellMap: [2] i = 0 j = 0 value = 1 i = 0 j = 1 value = 0 i = 1 j = 0 value = 0 i = 1 j = 1 value = 1",
        " skillTypes: [2] i = 0 ",
        " commandTypes: [0] storedResources: [0] levels: [1] i = 0 veteran meetingPoint = 0"
        " countInVictoryConditions = 0",
    };
    // Each search starts where the last match ended, so the pieces must come in this order. Text
    // between two pieces, such as the skill entries, is left unchecked.
    std::string::size_type from = 0;
    for (const std::string &piece : pieces) {
        const std::string::size_type at = text.find(piece, from);
        ASSERT_NE(at, std::string::npos) << piece << "\nin\n" << text;
        from = at + piece.size();
    }
    // The last piece has to end the dump, so a value appended after it fails here.
    EXPECT_EQ(from, text.size());
    // There is one space here but two in the list with commands, because each entry brings its own
    // leading space.
    EXPECT_EQ(bare.getCommandTypeListDesc(), "Commands: ");
}

}  // namespace
