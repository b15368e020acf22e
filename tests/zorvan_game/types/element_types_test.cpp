/*
 * Checks the requirement and cost texts of producible elements, and the lookups behind them, on
 * types set up in memory rather than loaded from files. The fixture names two resources, a unit
 * and an upgrade, and each test adds them to a Producible in the order the expected text should
 * show. Language files are written too, because the heading word comes from the current language
 * when a translated text is asked for.
 */
#include <gtest/gtest.h>

#include <string>

#include "tech_tree_test_support.h"
#include "types/producible_type.h"
#include "types/resource_type.h"
#include "types/unit_type.h"
#include "types/upgrade_type.h"

using Zorvan::Game::DisplayableType;
using Zorvan::Game::ProducibleType;
using Zorvan::Game::RequirableType;
using Zorvan::Game::ResourceType;
using Zorvan::Game::UnitType;
using Zorvan::Game::UpgradeType;

namespace ZorvanTest {
namespace {

// A producible element whose costs and requirements the test sets.
class Producible : public ProducibleType {
public:
    explicit Producible(const std::string &elementName) { setName(elementName); }
    void addCost(const ResourceType *type, int amount) {
        // The entry is created in place first and then filled through init, so amounts reach it
        // unfiltered, including 0 and negative ones.
        costs.emplace_back();
        costs.back().init(type, amount);
    }
    void addUnitReq(const UnitType *type) { requiredUnits.push_back(type); }
    void addUpgradeReq(const UpgradeType *type) { requiredUpgrades.push_back(type); }
};

class ElementTexts : public TechTreeFolders {
protected:
    void SetUp() override {
        TechTreeFolders::SetUp();
        writeLanguage("german", "Reqs=Voraussetzungen\n");
        useEnglishTexts("Reqs=Requirements\n");
        gold.setName("gold");
        wood.setName("wood");
        barracks.setName("barracks");
        static_cast<DisplayableType &>(armour).setName("armour");
    }

    ResourceType gold;
    ResourceType wood;
    UnitType barracks;
    UpgradeType armour;
};

TEST_F(ElementTexts, WithoutRequirementsOnlyTheProducibleFormNamesTheWord) {
    const Producible bare("knight");
    EXPECT_EQ("knight", bare.RequirableType::getReqDesc(false));
    EXPECT_EQ("knight Requirements:\n", bare.getReqDesc(false));
    EXPECT_EQ("", bare.getResourceReqDesc(true, false));
    EXPECT_EQ(nullptr, bare.getCost(&gold));
    // An index into an empty cost list gives null instead of reading out of range.
    EXPECT_EQ(nullptr, bare.getCost(0));
}

TEST_F(ElementTexts, CostsAndRequirementsInOrder) {
    Producible knight("knight");
    // Gold is listed twice and wood costs 0: the texts leave out the zero amount, keep the
    // negative one and do not merge the repeats.
    knight.addCost(&gold, 100);
    knight.addCost(&wood, 0);
    knight.addCost(&gold, -5);
    knight.addUnitReq(&barracks);
    knight.addUpgradeReq(&armour);

    EXPECT_EQ("gold: 100 gold: -5 ", knight.getResourceReqDesc(false, false));
    EXPECT_EQ("barracks\narmour\n", knight.getUnitAndUpgradeReqDesc(true, false));
    EXPECT_EQ("knight Requirements:\ngold: 100\ngold: -5\nbarracks\narmour\n", knight.getReqDesc(false));
    // A true first argument drops the cost lines and leaves the heading and the unit and upgrade
    // names.
    EXPECT_EQ("knight Requirements:\nbarracks\narmour\n", knight.getReqDesc(true, false));
    EXPECT_EQ("knight Requirements:\nbarracks\narmour\n", knight.RequirableType::getReqDesc(false));
    // The first cost of a type is the one found, by identity.
    EXPECT_EQ(knight.getCost(0), knight.getCost(&gold));
    EXPECT_EQ(100, knight.getCost(&gold)->getAmount());
    EXPECT_EQ(&armour, knight.getUpgradeReq(0));
    // One unit is required, so index 1 is the first past the end.
    EXPECT_EQ(nullptr, knight.getUnitReq(1));
}

TEST_F(ElementTexts, OnlyTranslatedTextsFollowTheCurrentLanguage) {
    Zorvan::Game::Lang::getInstance().loadLanguage("german", false, false);
    Producible knight("knight");
    knight.addUnitReq(&barracks);
    EXPECT_EQ("knight Requirements:\nbarracks\n", knight.getReqDesc(false));
    EXPECT_EQ("knight Voraussetzungen:\nbarracks\n", knight.getReqDesc(true));
    // The language is shared by the whole process, so English is put back for later tests; failed
    // EXPECT checks above do not stop the test, so they do not skip this line.
    Zorvan::Game::Lang::getInstance().loadLanguage("english", false, false);
}

}  // namespace
}  // namespace ZorvanTest
