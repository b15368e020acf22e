/*
 * Checks the text that each kind of command gives about itself, comparing whole strings, including
 * the bonuses that upgrades add. A generated tech tree gives its worker a fixed list of commands,
 * the fixture writes and loads that tree for every test, and the tests fetch commands by their
 * position in the list. The same bonus object is passed to every description, and a test changes
 * its fields to reach special cases. Language files have to be set up before any label is looked
 * up, which happens once for the whole suite.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "command_type_test_tree.h"
#include "global/lang.h"
#include "types/harvest_emergency_return_command_type.h"
#include "types/skill_type.h"
#include "types/total_upgrade.h"
#include "types/upgrade_type.h"

using namespace CommandTest;
using namespace Zorvan::Game;

namespace {

// Upgrade bonuses fixed per kind, whatever the skill, so that every bonus the
// descriptions show is told apart from the others.
class FixedBonuses : public TotalUpgrade {
public:
    // The fields are public and not constant so that a test can change one bonus and ask for the
    // description again. The negative attack speed checks that the sign is kept behind the plus,
    // as in "90+-5".
    int attackStrength = 15;
    int attackRange = 2;
    int moveSpeed = 7;
    int prodSpeed = 50;
    int attackSpeed = -5;

    // The overrides ignore the skill, so each kind of bonus is the same for every command that
    // shows it.
    int getAttackStrength(const SkillType *) const override { return attackStrength; }
    int getAttackRange(const SkillType *) const override { return attackRange; }
    int getMoveSpeed(const SkillType *) const override { return moveSpeed; }
    int getProdSpeed(const SkillType *) const override { return prodSpeed; }
    int getAttackSpeed(const SkillType *) const override { return attackSpeed; }
};

const std::string noReqs = "<unit-requirements/><upgrade-requirements/>";

// One command of every class, in class order.
std::string everyCommand() {
    // The position in this chain is the index the tests pass to workerCommand: stop is 0, attack
    // is 2, morph is 9 and harvest_none is 11. Inserting a command anywhere but at the end shifts
    // the indexes after it.
    return command("stop", "stop", "<stop-skill value=\"stop_skill\"/>") +
           command("move", "move", "<move-skill value=\"move_skill\"/>") +
           command("attack", "attack", "<move-skill value=\"move_skill\"/><attack-skill value=\"attack_skill\"/>") +
           command("attack_stopped", "guard",
                   "<stop-skill value=\"stop_skill\"/><attack-skill value=\"splash_attack\"/>") +
           command("build", "build",
                   "<move-skill value=\"move_skill\"/><build-skill value=\"build_skill\"/>"
                   "<buildings><building name=\"castle\"/></buildings>"
                   "<start-sound enabled=\"false\"/><built-sound enabled=\"false\"/>") +
           command("harvest", "harvest",
                   "<move-skill value=\"move_skill\"/><harvest-skill value=\"harvest_skill\"/>"
                   "<stop-loaded-skill value=\"stop_skill\"/><move-loaded-skill value=\"move_loaded\"/>"
                   "<harvested-resources><resource name=\"gold\"/><resource name=\"wood\"/></harvested-resources>"
                   "<max-load value=\"10\"/><hits-per-unit value=\"3\"/>") +
           command("repair", "repair",
                   "<repair-skill value=\"repair_skill\"/><repaired-units><unit name=\"castle\"/></repaired-units>") +
           command("produce", "produce_castle",
                   "<produce-skill value=\"produce_skill\"/><produced-unit name=\"castle\"/>") +
           command("upgrade", "research_walls",
                   "<upgrade-skill value=\"upgrade_skill\"/><produced-upgrade name=\"walls\"/>") +
           command("morph", "become_castle",
                   "<morph-skill value=\"morph_skill\"/><morph-unit name=\"castle\"/><discount value=\"25\"/>"
                   "<ignore-resource-requirements value=\"true\"/>") +
           command("switch_team", "defect", "") +
           // Content that makes the panel divide by zero: no hits per unit,
           // and a morph whose speed the upgrades cancel (see below).
           command("harvest", "harvest_none",
                   "<move-skill value=\"move_skill\"/><harvest-skill value=\"harvest_skill\"/>"
                   "<stop-loaded-skill value=\"stop_skill\"/><move-loaded-skill value=\"move_loaded\"/>"
                   "<harvested-resources/><max-load value=\"0\"/><hits-per-unit value=\"0\"/>");
}

class CommandTypeDescTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, so labels can already be looked up in every
    // SetUp and test body.
    static void SetUpTestSuite() { useProjectLanguageFiles(); }

    void SetUp() override {
        // The files must be written before LoadedTree reads them.
        writeTree(dir, everyCommand());
        tree.reset(new LoadedTree(dir));
    }

    // Names the language explicitly, so the result does not depend on which one is current.
    static std::string english(const char *key) { return Lang::getInstance().getString(key, "english"); }

    ZorvanTest::TempDir dir;
    std::unique_ptr<LoadedTree> tree;
    // GoogleTest builds a new fixture for each test, so a bonus changed in one test is back at its
    // default in the next.
    FixedBonuses bonuses;
};

TEST_F(CommandTypeDescTest, EveryClassDescribesItselfInEnglish) {
    // The requirement part of the produce, upgrade and morph rows is taken from these types
    // themselves. The rows therefore check that the text is appended, not what it says.
    const UnitType *castle = tree->unit("castle");
    const UpgradeType *walls = tree->faction()->getUpgradeType("walls");
    const std::string land = SkillType::fieldToStr(fLand);
    const std::string air = SkillType::fieldToStr(fAir);
    // Production speed bonuses enter the time: 300 steps at 150+50 give 300 * 100 / 200 = 150, and
    // 45 steps at 200+50 give 45 * 100 / 250 = 18. The morph command ignores resource
    // requirements, which is why its row asks the base class for the text with true as the first
    // argument.
    const struct {
        int commandIndex;
        std::string expected;
    } rows[] = {
        // The shipped English texts themselves for two rows.
        {0, "stop\nReaction speed: 40\n"},
        {1, "move\nWalk speed: 100+7\nEnergy cost: 3\n"},
        {2, "attack\n" + english("HpCost") + ": -5\n" + english("AttackStrenght") + ": 80...120+15 (slash)\n" +
                english("AttackDistance") + ": 4+2\n" + Lang::getInstance().getString("Fields") + ": " + air +
                " \n" + english("WalkSpeed") + ": 100+7\n" + english("AttackSpeed") + ": 90+-5\n"},
        {3, "guard\n" + english("AttackStrenght") + ": 50...50+15 (slash)\n" + english("SplashRadius") + ": 2\n" +
                english("AttackDistance") + ": 3+2\n" + english("Fields") + ": " + land + " " + air + " \n"},
        {4, "build\n" + english("BuildSpeed") + ": 100\n"},
        {5, "harvest\n" + english("HarvestSpeed") + ": 33\n" + english("MaxLoad") + ": 10\n" +
                english("LoadedSpeed") + ": 60\n" + english("Resources") + ":\ngold\nwood\n"},
        {6, "repair\n" + english("RepairSpeed") + ": 80\n\n" + english("CanRepair") + ":\ncastle\n"},
        {7, "produce_castle\n" + english("ProductionSpeed") + ": 150+50\n" + english("TimeSteps") + ": 300\n" +
                english("Time") + ": 150\n" + english("hpCost") + ": 2\n\n" + castle->getReqDesc(false)},
        {8, "research_walls\n" + english("UpgradeSpeed") + ": 200+50\n" + english("TimeSteps") + ": 45\n" +
                english("Time") + ": 18\n\n" + walls->getReqDesc(false)},
        {9, "become_castle\n" + english("MorphSpeed") + ": 150+50\n" + english("TimeSteps") + ": 300\n" +
                english("Time") + ": 150\n" + english("Discount") + ": 25%\n\n" +
                castle->ProducibleType::getReqDesc(true, false)},
        {10, "defect\n"},
    };
    for (const auto &row : rows) {
        const CommandType *commandType = tree->workerCommand(row.commandIndex);
        EXPECT_EQ(row.expected, commandType->getDesc(&bonuses, false)) << commandType->toString(false);
    }
    // This command is not part of the worker's list and comes from a shared instance instead. Its
    // name is empty, so only the line break after it remains.
    EXPECT_EQ("\n", HarvestEmergencyReturnCommandType::getSharedInstance().getDesc(&bonuses, false));
}

// A bonus of zero must leave the base value alone, with no "+0" behind it.
TEST_F(CommandTypeDescTest, BonusesOfZeroShowNothingAndTranslatedLabelsComeFromTheCurrentLanguage) {
    FixedBonuses none;
    none.attackStrength = none.attackRange = none.moveSpeed = none.prodSpeed = none.attackSpeed = 0;
    EXPECT_EQ("move\n" + english("WalkSpeed") + ": 100\n" + english("EpCost") + ": 3\n",
              tree->workerCommand(1)->getDesc(&none, false));
    Lang &lang = Lang::getInstance();
    // The expected labels are looked up in the current language as well, so the check holds
    // whichever one that is. The command's name stays "move" in both forms.
    EXPECT_EQ("move\n" + lang.getString("WalkSpeed") + ": 100\n" + lang.getString("EpCost") + ": 3\n",
              tree->workerCommand(1)->getDesc(&none, true));
}

TEST_F(CommandTypeDescTest, DivisorsOfZeroOrBelowShowADash) {
    // With 0 hits per unit there is no speed to compute, so a dash takes its place while the other
    // lines stay. The resources heading is also kept, although the list under it is empty.
    const std::string harvest = tree->workerCommand(11)->getDesc(&bonuses, false);
    EXPECT_EQ("harvest_none\n" + english("HarvestSpeed") + ": -\n" + english("MaxLoad") + ": 0\n" +
                  english("LoadedSpeed") + ": 60\n" + english("Resources") + ":\n",
              harvest);

    // Upgrades that cancel the morph speed: 150 - 150.
    bonuses.prodSpeed = -150;
    // The speed line still shows both terms, although their sum is 0; only the time, which is
    // divided by that sum, turns into a dash. Searching for the two lines is enough here, since
    // the full morph text is compared in the first test.
    const std::string morph = tree->workerCommand(9)->getDesc(&bonuses, false);
    EXPECT_NE(std::string::npos, morph.find(english("MorphSpeed") + ": 150+-150\n"));
    EXPECT_NE(std::string::npos, morph.find(english("Time") + ": -\n"));

    // Upgrades that turn it negative give no negative time either.
    bonuses.prodSpeed = -210;
    // Here the sum is 150 - 210 = -60, and dividing 300 * 100 by it would show a time of -500. A
    // check for exactly zero would let that through, so the dash has to cover all sums of zero or
    // below.
    const std::string negative = tree->workerCommand(9)->getDesc(&bonuses, false);
    EXPECT_NE(std::string::npos, negative.find(english("MorphSpeed") + ": 150+-210\n")) << negative;
    EXPECT_NE(std::string::npos, negative.find(english("Time") + ": -\n")) << negative;
}

}  // namespace
