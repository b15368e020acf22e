/*
 * Loads a unit type with three levels and checks how a level is found by index or name and how it
 * survives saving. A save stores name and kills in a Level child node, and loading returns the
 * matching level of the given unit type.
 */
#include <gtest/gtest.h>

#include <string>

#include "types/level.h"
#include "types/unit_type.h"
#include "unit_type_fixture.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Xml::XmlNode;

namespace {

class LevelTest : public ZorvanTest::UnitTypeFixture {
protected:
    void SetUp() override {
        UnitTypeFixture::SetUp();
        // Veteran appears twice, with 5 and 40 kills, so a lookup by name has two candidates.
        loadUnit(unitType, replaced(baseUnitXml(), "<levels/>",
                                    "<levels><level name=\"veteran\" kills=\"5\"/><level name=\"elite\" kills=\"12\"/>"
                                    "<level name=\"veteran\" kills=\"40\"/></levels>"));
    }

    UnitType unitType;
};

TEST_F(LevelTest, ASavedLevelReadsBackAsTheSameLevelOfTheType) {
    XmlNode unitNode("Unit");
    unitType.getLevel(1)->saveGame(&unitNode);

    const XmlNode *levelNode = unitNode.getChild("Level");
    EXPECT_EQ(levelNode->getAttribute("name")->getValue(), "elite");
    EXPECT_EQ(levelNode->getAttribute("kills")->getValue(), "12");
    // Compares pointers: loading gives back the level owned by the type, not a copy.
    EXPECT_EQ(Level::loadGame(&unitNode, &unitType), unitType.getLevel(1));
}

TEST_F(LevelTest, ALevelNameIsLookedUpExactlyAndTheFirstOfTwoWins) {
    EXPECT_EQ(unitType.getLevel("veteran"), unitType.getLevel(0));
    EXPECT_EQ(unitType.getLevel("Veteran"), nullptr);
    // Index 3 is one past the last level and gives null instead of throwing.
    EXPECT_EQ(unitType.getLevel(3), nullptr);
    // Without tech-tree texts the translated name is the name itself.
    EXPECT_EQ(unitType.getLevel(0)->getName(true), "veteran");
}

TEST_F(LevelTest, ASavedGameWithoutALevelOrWithAnUnknownOneGivesNone) {
    XmlNode noLevel("Unit");
    EXPECT_EQ(Level::loadGame(&noLevel, &unitType), nullptr);

    XmlNode unknown("Unit");
    // This level belongs to no unit type, so its saved name matches nothing.
    Level hero;
    hero.init("hero of \"old\"", 99);
    hero.saveGame(&unknown);
    EXPECT_EQ(Level::loadGame(&unknown, &unitType), nullptr);
    EXPECT_EQ(Level::loadGame(&unknown, nullptr), nullptr);
}

}  // namespace
