/*
 * Exercises the bonus arithmetic of TotalUpgrade through upgrades built in memory as XML nodes and
 * a fixed set of base unit values. sum and incLevel turn percentages of the base values into whole
 * points and add them to the total, while apply and deapply keep each boost as a record of its own
 * that the getters add on top. The fixture's figures() reads the getters into one comparable
 * record, and savedXml() gives the saved form as text, so whole states can be compared at once.
 * Later tests cover the kept boost sums across threads, the matching rules of deapply, save and
 * load with damaged input, and the text form and checksum of an upgrade.
 */
#include "types/total_upgrade.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/sdl/thread.h"
#include "temp_dir.h"
#include "types/morph_skill_type.h"
#include "types/move_skill_type.h"
#include "types/produce_skill_type.h"
#include "types/stop_skill_type.h"
#include "types/upgrade_skill_type.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;
using namespace Zorvan::Game;

namespace {

const int intMax = std::numeric_limits<int>::max();

// One stat element of an upgrade: name, value and whether it is a percentage.
struct Stat {
    const char *element;
    int value;
    bool percent;
    // Zero means the attribute is not written at all, so a stat without regeneration also covers
    // reading an element that lacks it.
    int regeneration;
};

// An upgrade record read from XML like an upgrade file's stat elements.
std::unique_ptr<UpgradeTypeBase> upgrade(const std::string &name, const std::vector<Stat> &stats) {
    // The node tree is local and gone on return, so whatever the tests read from the record later
    // must have been taken out of it by load.
    XmlNode root("upgrade");
    for (const Stat &stat : stats) {
        XmlNode *node = root.addChild(stat.element);
        node->addAttribute("value", std::to_string(stat.value));
        node->addAttribute("value-percent-multiplier", stat.percent ? "true" : "false");
        if (stat.regeneration != 0) {
            node->addAttribute("regeneration", std::to_string(stat.regeneration));
        }
    }
    std::unique_ptr<UpgradeTypeBase> record(new UpgradeTypeBase());
    // The name is not mere decoration: deapply compares it when it looks for a boost, and it goes
    // into the text form and the checksum.
    record->load(&root, name);
    return record;
}

// The template argument decides the class of the skill, which getProdSpeed checks, while the name
// given is what the per-skill bonuses are looked up by.
template <class Skill>
std::unique_ptr<SkillType> namedSkill(const std::string &name) {
    XmlNode node("skill");
    node.addChild("name")->addAttribute("value", name);
    std::unique_ptr<SkillType> skill(new Skill());
    LoadedFileList files;
    skill->load(&node, nullptr, "/nowhere/", nullptr, nullptr, files, "test");
    return skill;
}

// A unit type with two attack skills, a move skill and one skill of each
// production class, and skills of the same names to ask the total with (the
// lists are keyed by skill name).
class TotalUpgradeTest : public ::testing::Test {
protected:
    // hit and shoot are built as stop skills although the base values list those names as attack
    // skills. Attack bonuses are still found for them, because the lookup goes by name; the
    // production speed of hit is refused, because that check goes by class.
    TotalUpgradeTest()
        : hit(namedSkill<StopSkillType>("hit")),
          shoot(namedSkill<StopSkillType>("shoot")),
          walk(namedSkill<MoveSkillType>("walk")),
          make(namedSkill<ProduceSkillType>("make")),
          research(namedSkill<UpgradeSkillType>("research")),
          change(namedSkill<MorphSkillType>("change")) {
        // Several values are odd or negative so that percentages leave a fraction and show the
        // truncation: 155 x -10% is -15.5 and must give -15, not -16.
        base.maxHp = 155;
        base.hpRegeneration = 10;
        base.maxEp = 40;
        base.epRegeneration = 4;
        base.sight = 7;
        base.armor = -3;
        // After name and class come the speed, the attack strength and the attack range. For hit,
        // 25% attack speed is taken from 80, 10% strength from 33 and 50% range from 4.
        base.skills = {{"still", scStop, 0, 0, 0},   {"hit", scAttack, 80, 33, 4},  {"shoot", scAttack, 50, 120, 9},
                       {"walk", scMove, 100, 0, 0},  {"make", scProduce, 60, 0, 0}, {"research", scUpgrade, 30, 0, 0},
                       {"change", scMorph, 20, 0, 0}};
    }

    // Every figure a total answers, in one comparable record.
    struct Figures {
        // This is an aggregate filled by position: the rows of the expectation tables and the list
        // in figures() follow this declaration order. A field inserted in the middle shifts the
        // values after it, and since the fields before the operator are all int, the compiler
        // would not object.
        int maxHp, hpRegeneration, maxEp, epRegeneration, sight, armor;
        int strengthHit, strengthShoot, rangeHit, rangeShoot, moveWalk;
        int prodMake, prodResearch, prodChange;
        int attackSpeedPlain, attackSpeedHit, attackSpeedShoot;
        // The two tie lists must name the same fields in the same order. A field left out of both
        // would never be compared, and a wrong value in it would pass unnoticed.
        bool operator==(const Figures &o) const {
            return std::tie(maxHp, hpRegeneration, maxEp, epRegeneration, sight, armor, strengthHit, strengthShoot,
                            rangeHit, rangeShoot, moveWalk, prodMake, prodResearch, prodChange, attackSpeedPlain,
                            attackSpeedHit, attackSpeedShoot) ==
                   std::tie(o.maxHp, o.hpRegeneration, o.maxEp, o.epRegeneration, o.sight, o.armor, o.strengthHit,
                            o.strengthShoot, o.rangeHit, o.rangeShoot, o.moveWalk, o.prodMake, o.prodResearch,
                            o.prodChange, o.attackSpeedPlain, o.attackSpeedHit, o.attackSpeedShoot);
        }
    };

    // Attack speed is asked three times because it has a plain value, returned for a null skill,
    // and a per-skill part that is added for a named one.
    Figures figures(const UpgradeTypeBase &total) const {
        return {total.getMaxHp(),
                total.getMaxHpRegeneration(),
                total.getMaxEp(),
                total.getMaxEpRegeneration(),
                total.getSight(),
                total.getArmor(),
                total.getAttackStrength(hit.get()),
                total.getAttackStrength(shoot.get()),
                total.getAttackRange(hit.get()),
                total.getAttackRange(shoot.get()),
                total.getMoveSpeed(walk.get()),
                total.getProdSpeed(make.get()),
                total.getProdSpeed(research.get()),
                total.getProdSpeed(change.get()),
                total.getAttackSpeed(nullptr),
                total.getAttackSpeed(hit.get()),
                total.getAttackSpeed(shoot.get())};
    }

    // The file is always total.xml in the fixture's folder, so a second call overwrites the first.
    // A test that wants to load a saved file has to do so before it saves another total.
    std::string savedXml(const TotalUpgrade &total) const {
        XmlTree tree;
        tree.init("saved");
        total.saveGame(tree.getRootNode());
        const std::string path = dir.file("total.xml");
        tree.save(path);
        return ZorvanTest::readFileBytes(path);
    }

    UpgradeBaseValues base;
    std::unique_ptr<SkillType> hit, shoot, walk, make, research, change;
    ZorvanTest::TempDir dir;
};

}  // namespace

TEST_F(TotalUpgradeTest, ANewOrResetTotalAnswersZero) {
    TotalUpgrade total;
    const Figures zero = {};
    EXPECT_TRUE(figures(total) == zero);
    // The upgrade lives only until the end of this statement, so the total has to hold the
    // computed points itself and not look back at the upgrade.
    total.sum(upgrade("u", {{"max-hp", 10, false, 0}, {"attack-speed", 10, true, 0}}).get(), base);
    total.incLevel(base);
    total.reset();
    EXPECT_TRUE(figures(total) == zero);
    EXPECT_FALSE(total.getAttackSpeedIsMultiplier());
    // The two refusals differ: a skill that is not of a production class throws, while no skill at
    // all is a plain question answered with 0.
    EXPECT_THROW(total.getProdSpeed(hit.get()), talvor_runtime_error);
    EXPECT_EQ(total.getProdSpeed(nullptr), 0);
}

// Each row sums a single upgrade into a fresh total and compares the complete set of figures, so a
// bonus that leaks into an unrelated stat fails as well.
TEST_F(TotalUpgradeTest, OneUpgradeTurnsIntoPoints) {
    struct Case {
        const char *label;
        std::vector<Stat> stats;
        Figures expected;
    };
    const std::vector<Case> cases = {
        // 155 x 20% = 31, regeneration 10 x 50% = 5.
        {"hp percent", {{"max-hp", 20, true, 50}}, {31, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 155 x -10% = -15.5, truncated toward zero.
        {"hp negative percent", {{"max-hp", -10, true, 0}}, {-15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"hp absolute", {{"max-hp", 20, false, 50}}, {20, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 7 x 100% = 7, armour -3 x 50% = -1.5 -> -1, energy absolute.
        {"sight armour energy",
         {{"sight", 100, true, 0}, {"armor", 50, true, 0}, {"max-ep", 10, false, 2}},
         {0, 0, 10, 2, 7, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 33 x 10% = 3.3 -> 3, 120 x 10% = 12; the plain value stays 0.
        {"strength percent", {{"attack-strength", 10, true, 0}}, {0, 0, 0, 0, 0, 0, 3, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"strength absolute", {{"attack-strength", 7, false, 0}}, {0, 0, 0, 0, 0, 0, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 4 x 50% = 2, 9 x 50% = 4.5 -> 4.
        {"range percent", {{"attack-range", 50, true, 0}}, {0, 0, 0, 0, 0, 0, 0, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0}},
        // walk 100 x 15%; make 60, research 30, change 20 at 50%.
        {"speeds percent",
         {{"move-speed", 15, true, 0}, {"production-speed", 50, true, 0}},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 30, 15, 10, 0, 0, 0}},
        // 80 x 25% = 20, 50 x 25% = 12.5 -> 12, plain 0.
        {"attack speed percent", {{"attack-speed", 25, true, 0}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 12}},
        {"attack speed absolute", {{"attack-speed", 9, false, 0}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9}},
    };
    for (const Case &c : cases) {
        TotalUpgrade total;
        total.sum(upgrade(c.label, c.stats).get(), base);
        EXPECT_TRUE(figures(total) == c.expected) << c.label;
        // Strength for a null skill stays 0 even in the row with the absolute 7, unlike attack
        // speed, where a null skill gets the absolute value.
        EXPECT_EQ(total.getAttackStrength(nullptr), 0) << c.label;
    }
}

// A percentage fills the per-skill values and an absolute upgrade the plain one. Neither kind may
// erase the other when they alternate, whichever came last.
TEST_F(TotalUpgradeTest, MixedPercentAndAbsoluteUpgradesAllCount) {
    // Each step sums one more upgrade; the figures are of the total so far.
    struct Step {
        std::vector<Stat> stats;
        int attackSpeedPlain, attackSpeedHit, attackSpeedShoot, maxHp, strengthHit;
    };
    const std::vector<Step> steps = {
        {{{"attack-speed", 9, false, 0}, {"max-hp", 10, false, 0}}, 9, 9, 9, 10, 0},
        // + 20 and 12 per skill; the earlier absolute 9 still holds.
        {{{"attack-speed", 25, true, 0}, {"max-hp", 20, true, 0}, {"attack-strength", 10, true, 0}}, 9, 29, 21, 41, 3},
        // + 4 absolute: the per-skill bonuses still hold.
        {{{"attack-speed", 4, false, 0}, {"attack-strength", 5, false, 0}}, 13, 33, 25, 41, 8},
    };
    // The total is declared outside the loop so that the steps build on each other. After the
    // third, shoot has 9 + 12 + 4 = 25, and the strength of hit is 33 x 10% = 3 plus 5, which is
    // 8.
    TotalUpgrade total;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        total.sum(upgrade("step", step.stats).get(), base);
        EXPECT_EQ(total.getAttackSpeed(nullptr), step.attackSpeedPlain) << i;
        EXPECT_EQ(total.getAttackSpeed(hit.get()), step.attackSpeedHit) << i;
        EXPECT_EQ(total.getAttackSpeed(shoot.get()), step.attackSpeedShoot) << i;
        EXPECT_EQ(total.getMaxHp(), step.maxHp) << i;
        EXPECT_EQ(total.getAttackStrength(hit.get()), step.strengthHit) << i;
    }
}

TEST_F(TotalUpgradeTest, SummingTwiceDoublesAndResetStartsAgain) {
    const std::unique_ptr<UpgradeTypeBase> armour = upgrade("armour", {{"armor", 4, false, 0}, {"sight", 50, true, 0}});
    TotalUpgrade total;
    total.sum(armour.get(), base);
    total.sum(armour.get(), base);
    // Absolute armour simply doubles, 4 + 4.
    EXPECT_EQ(total.getArmor(), 8);
    // Each sum is truncated by itself: 7 x 50% is 3.5, kept as 3, and 3 + 3 gives 6. Adding up the
    // percentages first would give 7.
    EXPECT_EQ(total.getSight(), 6);
    total.reset();
    total.sum(armour.get(), base);
    EXPECT_EQ(total.getArmor(), 4);
    EXPECT_EQ(total.getSight(), 3);
}

// A level adds a share of the base values, not of the total reached so far, so the second level
// brings as much as the first.
TEST_F(TotalUpgradeTest, LevelsAddTheSameBonusEachTime) {
    UpgradeBaseValues veteran;
    veteran.maxHp = 75;
    veteran.maxEp = 31;
    veteran.sight = 7;
    veteran.armor = -3;
    TotalUpgrade total;
    total.incLevel(veteran);
    // Half of 75 is 37.5 and half of 31 is 15.5, both cut to whole points. Sight gains a smaller
    // share, as half of 7 would give 3 and not 1.
    EXPECT_EQ(total.getMaxHp(), 37);
    EXPECT_EQ(total.getMaxEp(), 15);
    EXPECT_EQ(total.getSight(), 1);
    EXPECT_EQ(total.getArmor(), -1);
    total.incLevel(veteran);
    // Twice the truncated 37, not the 75 that two untruncated halves would make.
    EXPECT_EQ(total.getMaxHp(), 74);
    EXPECT_EQ(total.getArmor(), -2);
}

TEST_F(TotalUpgradeTest, LargeSumsClampInsteadOfWrapping) {
    UpgradeBaseValues huge;
    huge.maxHp = 2000000000;
    huge.sight = 2000000000;
    TotalUpgrade total;
    // 2e9 x 50 overflows 32 bits; the level bonus is still half.
    total.incLevel(huge);
    // The product 2e9 x 50 is 1e11, so it needs a wider type than int before the division by 100
    // brings it back into range.
    EXPECT_EQ(total.getMaxHp(), 1000000000);
    // 2e9 x 300% is beyond int.
    total.sum(upgrade("big", {{"sight", 300, true, 0}, {"max-hp", 2000000000, false, 0}}).get(), huge);
    // The percentage alone comes to 6e9, and the life to 1e9 from the level plus 2e9 absolute.
    // Both end at the largest int, where wrapping would have given a wrong or negative number.
    EXPECT_EQ(total.getSight(), intMax);
    EXPECT_EQ(total.getMaxHp(), intMax);
    total.apply(1, upgrade("boost", {{"max-hp", 2000000000, false, 0}}).get(), 2, huge);
    // The boost part is summed apart from the total's own points, so it still reads as exactly 2e9
    // while the combined life stays at the limit.
    EXPECT_EQ(total.getMaxHpFromBoosts(), 2000000000);
    EXPECT_EQ(total.getMaxHp(), intMax);
}

TEST_F(TotalUpgradeTest, SeveralBoostsAddOnlyTheirOwnBonuses) {
    TotalUpgrade total;
    total.sum(upgrade("own", {{"max-hp", 20, true, 0}, {"attack-strength", 10, true, 0}}).get(), base);
    // Both boosts are kept in locals because the same pointers are needed again, for deapply and
    // for the comparison with getBoostUpgradeBase.
    const std::unique_ptr<UpgradeTypeBase> rally =
        upgrade("rally", {{"max-hp", 10, false, 0}, {"attack-strength", 20, true, 0}});
    const std::unique_ptr<UpgradeTypeBase> haste =
        upgrade("haste", {{"armor", 4, false, 0}, {"attack-speed", 10, true, 0}, {"max-ep", 50, true, 0}});

    struct Expected {
        const char *label;
        int boosts, maxHp, maxEp, armor, strengthHit, strengthShoot, attackSpeedHit, attackSpeedShoot;
    };
    // The lambda holds the total by reference and reads it when called, so each check describes
    // the state after the apply or deapply calls above it.
    const auto check = [&](const Expected &e) {
        EXPECT_EQ(total.getBoostCount(), e.boosts) << e.label;
        EXPECT_EQ(total.getMaxHp(), e.maxHp) << e.label;
        EXPECT_EQ(total.getMaxEp(), e.maxEp) << e.label;
        EXPECT_EQ(total.getArmor(), e.armor) << e.label;
        EXPECT_EQ(total.getAttackStrength(hit.get()), e.strengthHit) << e.label;
        EXPECT_EQ(total.getAttackStrength(shoot.get()), e.strengthShoot) << e.label;
        EXPECT_EQ(total.getAttackSpeed(hit.get()), e.attackSpeedHit) << e.label;
        EXPECT_EQ(total.getAttackSpeed(shoot.get()), e.attackSpeedShoot) << e.label;
    };
    // Own: hp 31, strength 3 and 12.
    check({"own only", 0, 31, 0, 0, 3, 12, 0, 0});
    // Rally: hp +10, strength 33 x 20% = 6 and 120 x 20% = 24.
    total.apply(7, rally.get(), 42, base);
    // The boost's percentage is taken from the base strength 33 and not from the 36 reached with
    // the own upgrade: 33 x 20% = 6.6, cut to 6, and 3 + 6 = 9.
    check({"rally", 1, 41, 0, 0, 9, 36, 0, 0});
    // Haste: armour +4, energy 40 x 50% = 20, attack speed 8 and 5.
    total.apply(8, haste.get(), 42, base);
    check({"rally and haste", 2, 41, 20, 4, 9, 36, 8, 5});
    // A second rally from another source counts again.
    total.apply(9, rally.get(), 42, base);
    // The same upgrade from source 9 is a further record and not a replacement, so hit goes from 9
    // to 15 and life from 41 to 51.
    check({"two rallies", 3, 51, 20, 4, 15, 60, 8, 5});

    // A boost record is itself a TotalUpgrade that holds just what this boost adds, here 10 life
    // and 6 strength. The pointer belongs to the total and is read before the deapply below takes
    // that boost out.
    const TotalUpgrade *record = total.getBoost(0);
    EXPECT_EQ(record->getBoostUpgradeBase(), rally.get());
    EXPECT_EQ(record->getBoostUpgradeSourceUnit(), 7);
    EXPECT_EQ(record->getBoostUpgradeDestUnit(), 42);
    EXPECT_EQ(record->getMaxHp(), 10);
    EXPECT_EQ(record->getAttackStrength(hit.get()), 6);

    // The source unit tells the two rallies apart: the one from 7 goes, the one from 9 stays, and
    // the figures return to those of one rally and haste.
    total.deapply(7, rally.get(), 42);
    check({"first rally removed", 2, 41, 20, 4, 9, 36, 8, 5});
    total.deapply(8, haste.get(), 42);
    total.deapply(9, rally.get(), 42);
    check({"all removed", 0, 31, 0, 0, 3, 12, 0, 0});
    // With the list empty, even index 0 is out of range and throws.
    EXPECT_THROW(total.getBoost(0), talvor_runtime_error);
}

// The main thread keeps the boosts' sight, attack-speed and life sums between
// questions: every answer must still follow each boost given or taken back,
// for whichever skill is asked, and another thread must get the same answers.
TEST_F(TotalUpgradeTest, KeptBoostSumsFollowEveryBoostOnEveryThread) {
    // This makes the calling thread the main one, so the questions asked directly below take the
    // path with the kept sums, while those on the helper thread do not.
    Shared::Platform::setMainThreadId();
    const std::unique_ptr<UpgradeTypeBase> haste =
        upgrade("haste", {{"attack-speed", 10, true, 0}, {"max-hp", 5, false, 2}});
    const std::unique_ptr<UpgradeTypeBase> rush =
        upgrade("rush", {{"attack-speed", 3, false, 0}, {"sight", 2, false, 0}, {"max-ep", 50, true, 50}});
    TotalUpgrade total;
    using Answers = std::tuple<int, int, int, int, int, int, int, int, int>;
    // Ends with the skill it starts with, so that a sum kept from before a
    // change would be answered.
    const auto answers = [&]() {
        return Answers(total.getAttackSpeed(hit.get()), total.getAttackSpeed(shoot.get()),
                       total.getAttackSpeed(nullptr), total.getAttackSpeed(hit.get()), total.getSight(),
                       total.getMaxHp(), total.getMaxHpRegeneration(), total.getMaxEp(), total.getMaxEpRegeneration());
    };
    struct Expected {
        const char *label;
        int hitSpeed, shootSpeed, plain, sight, maxHp, hpRegeneration, maxEp, epRegeneration;
    };
    // Asking twice in a row covers both a first answer after a change and a repeated one that may
    // come from the kept sums.
    const auto check = [&](const Expected &e) {
        const Answers expected(e.hitSpeed, e.shootSpeed, e.plain, e.hitSpeed, e.sight, e.maxHp, e.hpRegeneration,
                               e.maxEp, e.epRegeneration);
        EXPECT_EQ(answers(), expected) << e.label;
        EXPECT_EQ(answers(), expected) << e.label << ", asked again";
        Answers elsewhere;
        std::thread other([&]() { elsewhere = answers(); });
        // The join must come before the comparison, since the other thread writes elsewhere
        // without a lock.
        other.join();
        EXPECT_EQ(elsewhere, expected) << e.label << ", on another thread";
    };
    check({"none", 0, 0, 0, 0, 0, 0, 0, 0});
    // 80 x 10% and 50 x 10%; hp +5 and its regeneration +2.
    total.apply(1, haste.get(), 9, base);
    check({"haste", 8, 5, 0, 0, 5, 2, 0, 0});
    // Energy 40 x 50% = 20, its regeneration 4 x 50% = 2.
    total.apply(2, rush.get(), 9, base);
    // Hit has 80 x 10% = 8 from haste plus the absolute 3 of rush, shoot 5 + 3 = 8, and the
    // question without a skill gets the 3 alone.
    check({"haste and rush", 11, 8, 3, 2, 5, 2, 20, 2});
    total.deapply(1, haste.get(), 9);
    check({"rush", 3, 3, 3, 2, 0, 0, 20, 2});
    total.deapply(2, rush.get(), 9);
    check({"nothing left", 0, 0, 0, 0, 0, 0, 0, 0});
    // One haste from two sources counts twice, after the list had been empty: 8 + 8 for hit, 5 + 5
    // for shoot, 5 + 5 life and 2 + 2 regeneration.
    total.apply(1, haste.get(), 9, base);
    total.apply(3, haste.get(), 9, base);
    check({"two hastes", 16, 10, 0, 0, 10, 4, 0, 0});
}

TEST_F(TotalUpgradeTest, DeapplyMatchesSourceNameAndReceiver) {
    const std::unique_ptr<UpgradeTypeBase> rally = upgrade("rally", {{"sight", 2, false, 0}});
    // The values equal those of rally, so a match that looked at the bonus and not at the name
    // would wrongly take out a boost here.
    const std::unique_ptr<UpgradeTypeBase> otherName = upgrade("other", {{"sight", 2, false, 0}});
    TotalUpgrade total;
    total.apply(5, rally.get(), 1, base);
    // An identical apply is not merged with the first: two records exist, each giving 2 sight, and
    // each needs a deapply of its own.
    total.apply(5, rally.get(), 1, base);
    EXPECT_EQ(total.getSight(), 4);

    struct Miss {
        int source;
        const UpgradeTypeBase *boost;
        int dest;
    };
    // Each miss differs from the applied boosts in one respect: the source, the upgrade or the
    // receiver. None of them may remove anything, so the count stays at 2.
    for (const Miss &miss : {Miss{6, rally.get(), 1}, Miss{5, otherName.get(), 1}, Miss{5, rally.get(), 2}}) {
        // A miss is reported on standard output and not by an exception, so the output is captured
        // around the call and read back right after it.
        testing::internal::CaptureStdout();
        total.deapply(miss.source, miss.boost, miss.dest);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("!!!!!! de-apply boost NOT FOUND for sourceUnitId = " + std::to_string(miss.source) +
                           ", destUnitId = " + std::to_string(miss.dest)),
                  std::string::npos);
        EXPECT_NE(out.find("Boost #1"), std::string::npos);
        EXPECT_EQ(total.getBoostCount(), 2);
    }
    total.deapply(5, rally.get(), 1);
    total.deapply(5, rally.get(), 1);
    EXPECT_EQ(total.getBoostCount(), 0);
    testing::internal::CaptureStdout();
    // Both records are gone by now, so the very call that succeeded twice above becomes a miss.
    total.deapply(5, rally.get(), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("NOT FOUND"), std::string::npos);
}

TEST_F(TotalUpgradeTest, ProductionSpeedOfABoostedTotalStillRefusesOtherSkills) {
    TotalUpgrade total;
    total.apply(1, upgrade("work", {{"production-speed", 10, false, 0}}).get(), 2, base);
    EXPECT_EQ(total.getProdSpeed(make.get()), 10);
    // A boost to production speed must not soften the class check: walk is a move skill and is
    // refused as in a total without boosts.
    EXPECT_THROW(total.getProdSpeed(walk.get()), talvor_runtime_error);
    // reset keeps the boosts: they belong to the units that give them.
    total.reset();
    EXPECT_EQ(total.getProdSpeed(make.get()), 10);
}

TEST_F(TotalUpgradeTest, SaveLoadSaveGivesTheSameXmlAndTheSameAnswers) {
    // The two sums mix percentages, absolute values, a negative energy bonus and a negative
    // regeneration, so plain values and per-skill lists both carry something through the save.
    TotalUpgrade total;
    total.sum(upgrade("a", {{"max-hp", 20, true, 50}, {"attack-strength", 10, true, 0}, {"armor", 2, false, 0},
                            {"attack-speed", 25, true, 0}})
                  .get(),
              base);
    total.sum(upgrade("b", {{"attack-speed", 9, false, 0}, {"move-speed", 15, true, 0},
                            {"production-speed", 50, true, 0}, {"attack-range", 1, false, 0}, {"sight", 3, false, 0},
                            {"max-ep", -5, false, -1}})
                  .get(),
              base);
    total.incLevel(base);
    const std::string first = savedXml(total);

    XmlTree tree;
    // This reads the file left behind by the savedXml call above and has to happen before the next
    // one, which writes to the same path.
    tree.load(dir.file("total.xml"));
    TotalUpgrade restored;
    // loadGame is handed the parent and looks for the TotalUpgrade node below it, the counterpart
    // of saveGame, which adds that node to the parent.
    restored.loadGame(tree.getRootNode());
    EXPECT_EQ(savedXml(restored), first);
    EXPECT_TRUE(figures(restored) == figures(total));
    // The flag is compared separately because figures() does not include it.
    EXPECT_EQ(restored.getAttackSpeedIsMultiplier(), total.getAttackSpeedIsMultiplier());

    // Boosts are not saved.
    total.apply(3, upgrade("boost", {{"armor", 1, false, 0}}).get(), 4, base);
    EXPECT_EQ(savedXml(total), first);
}

TEST_F(TotalUpgradeTest, ASaveWithoutAttackSpeedLeavesThatGroupAlone) {
    TotalUpgrade saved;
    saved.sum(upgrade("hp", {{"max-hp", 10, false, 0}}).get(), base);
    XmlNode parent("unit");
    saved.saveGame(&parent);
    XmlNode *node = parent.getChild("TotalUpgrade");
    XmlNode older("unit");
    XmlNode *olderNode = older.addChild("TotalUpgrade");
    // Copies the saved attributes except those whose name starts with the 11 characters of
    // attackSpeed, which leaves a node that has the other values but says nothing about attack
    // speed.
    for (unsigned int i = 0; i < node->getAttributeCount(); ++i) {
        const Shared::Xml::XmlAttribute *attribute = node->getAttributeAt(i);
        if (attribute->getName().compare(0, 11, "attackSpeed") != 0) {
            olderNode->addAttribute(attribute->getName(), attribute->getValue());
        }
    }

    TotalUpgrade total;
    // The total has an attack-speed bonus before it loads, so the checks below can tell a group
    // left alone from one reset to zero: life becomes 10 from the node, while hit keeps 80 x 25% =
    // 20.
    total.sum(upgrade("fast", {{"attack-speed", 25, true, 0}}).get(), base);
    total.loadGame(&older);
    EXPECT_EQ(total.getMaxHp(), 10);
    EXPECT_TRUE(total.getAttackSpeedIsMultiplier());
    EXPECT_EQ(total.getAttackSpeed(hit.get()), 20);
}

TEST_F(TotalUpgradeTest, DamagedSavesAreRefused) {
    struct Damage {
        const char *label;
        const char *attribute;  // replaced on the node, or null
        const char *value;
        bool emptyKey;
    };
    const std::vector<Damage> damages = {
        {"missing node", nullptr, nullptr, false},
        {"not a number", "maxHp", "many", false},
        {"beyond int", "armor", "99999999999", false},
        {"below int", "sight", "-99999999999", false},
        {"list entry without skill", nullptr, nullptr, true},
    };
    for (const Damage &damage : damages) {
        TotalUpgrade saved;
        // A percentage is used so that the per-skill strength list has entries; the last case
        // needs such an entry in the save to blank its key.
        saved.sum(upgrade("s", {{"attack-strength", 10, true, 0}}).get(), base);
        XmlNode parent("unit");
        // The missing-node case names no attribute and no key, so nothing is saved and the parent
        // stays without a TotalUpgrade child.
        if (damage.attribute != nullptr || damage.emptyKey) {
            saved.saveGame(&parent);
        }
        // The pointer is null just in the missing-node case, and there neither of the two branches
        // below touches it.
        XmlNode *node = parent.hasChild("TotalUpgrade") ? parent.getChild("TotalUpgrade") : nullptr;
        if (damage.attribute != nullptr) {
            node->getAttribute(damage.attribute)->setValue(damage.value);
        }
        if (damage.emptyKey) {
            node->getChild("attackStrengthMultiplierValueList")->getAttribute("key")->setValue("");
        }
        TotalUpgrade total;
        EXPECT_THROW(total.loadGame(&parent), talvor_runtime_error) << damage.label;
    }
}

TEST_F(TotalUpgradeTest, TheTextFormAndChecksumReadTheValuesAsTheyStand) {
    // Here the upgrade itself is read, not a total: armour shows as the raw 3 with its percentage
    // flag set, since no base value has been applied to it.
    const std::unique_ptr<UpgradeTypeBase> keen =
        upgrade("keen", {{"max-hp", 10, false, 2}, {"sight", 2, false, 0}, {"armor", 3, true, 0},
                         {"attack-speed", 7, false, 0}});
    // Exact labels, blanks and all; attack speed is not part of the text.
    EXPECT_EQ("upgradename =keenmaxHp = 10maxHpIsMultiplier = 0maxHpRegeneration = 2 sight = 2sightIsMultiplier = 0"
              " maxEp = 0 maxEpIsMultiplier = 0 maxEpRegeneration = 0 armor = 3 armorIsMultiplier = 1"
              " attackStrength = 0 attackStrengthIsMultiplier = 0 attackRange = 0 attackRangeIsMultiplier = 0"
              " moveSpeed = 0 moveSpeedIsMultiplier = 0 prodSpeed = 0 prodSpeedIsMultiplier = 0",
              keen->toString());

    // The checksum: the name, the values and flags as integers, each
    // per-skill list's size as a 64-bit number.
    Shared::Util::Checksum expected;
    expected.addString("keen");
    // In order: life with flag and regeneration (10, 0, 2), sight with flag (2, 0), energy with
    // flag and regeneration (0, 0, 0), armour with flag (3, 1), attack strength with flag (0, 0).
    for (const int value : {10, 0, 2, 2, 0, 0, 0, 0, 3, 1, 0, 0}) {
        expected.addInt(value);
    }
    // From here on a list size follows each value and flag: strength first, then range and move
    // speed. The sizes are 0 because the record has never been summed against base values.
    expected.addInt64(0);
    expected.addInt(0);
    expected.addInt(0);
    expected.addInt64(0);
    expected.addInt(0);
    expected.addInt(0);
    expected.addInt64(0);
    expected.addInt(0);
    expected.addInt(0);
    // Production speed is followed by three list sizes, not one.
    for (int i = 0; i < 3; ++i) {
        expected.addInt64(0);
    }
    // Attack speed and its flag come last. The text form leaves them out, so a change in them
    // shows in the checksum alone.
    expected.addInt(7);
    expected.addInt(0);
    EXPECT_EQ(expected.getSum(), keen->getCRC().getSum());

    // A total tells what it holds with its boosts.
    TotalUpgrade total;
    total.sum(keen.get(), base);
    const std::unique_ptr<UpgradeTypeBase> shield = upgrade("shield", {{"armor", 4, false, 0}});
    total.apply(3, shield.get(), 1, base);
    ASSERT_EQ(4, total.getArmor()) << "3 % of -3 is nothing; the shield adds 4";
    // The text gives armour as 4, the figure with the boost included, although the total's own
    // share is 0.
    EXPECT_NE(std::string::npos, total.toString().find(" armor = 4 armorIsMultiplier = ")) << total.toString();
}
