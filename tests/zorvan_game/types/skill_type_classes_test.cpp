#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "skill_type_test_support.h"
#include "types/attack_boost.h"
#include "types/attack_skill_type.h"
#include "types/attack_type.h"
#include "types/be_built_skill_type.h"
#include "types/die_skill_type.h"
#include "types/fog_of_war_skill_type.h"
#include "types/produce_skill_type.h"
#include "types/projectile_type.h"
#include "types/total_upgrade.h"

using Zorvan::Game::AttackSkillType;
using Zorvan::Game::DieSkillType;
using Zorvan::Game::SkillType;
using Zorvan::Game::TotalUpgrade;

namespace ZorvanTest {
namespace {

// A total whose skill bonuses are fixed numbers, so that the skills' sums are
// checked against values of the test's own.
class FixedTotal : public TotalUpgrade {
public:
    // One number serves all five bonus getters below, which ignore the skill passed to them. A
    // test sets it directly before asking a skill for a total.
    int bonus = 0;
    // Decides whether the attack speed bonus counts as a percentage or as plain points. False
    // unless a test changes it.
    bool attackSpeedIsPercent = false;

    int getMoveSpeed(const Zorvan::Game::SkillType *) const override { return bonus; }
    int getProdSpeed(const Zorvan::Game::SkillType *) const override { return bonus; }
    int getAttackSpeed(const Zorvan::Game::SkillType *) const override { return bonus; }
    int getAttackStrength(const Zorvan::Game::SkillType *) const override { return bonus; }
    int getAttackRange(const Zorvan::Game::SkillType *) const override { return bonus; }
    bool getAttackSpeedIsMultiplier() const override { return attackSpeedIsPercent; }
};

// Text of the flight effect that SetUp stores as bolt.xml. The projectiles in the attack tests
// refer to it by that name.
const std::string projectileParticle =
    "<?xml version=\"1.0\"?>\n<projectile-particle-system><texture "
    "value=\"false\"/><primitive value=\"quad\"/>"
    "<offset x=\"0\" y=\"0\" z=\"0\"/><color red=\"1\" green=\"1\" blue=\"1\" "
    "alpha=\"1\"/>"
    "<color-no-energy red=\"0\" green=\"0\" blue=\"0\" alpha=\"0\"/><size "
    "value=\"1\"/>"
    "<size-no-energy value=\"2\"/><speed value=\"8\"/><gravity "
    "value=\"0\"/><emission-rate value=\"4\"/>"
    "<energy-max value=\"100\"/><energy-var value=\"10\"/><trajectory "
    "type=\"linear\"><speed value=\"8\"/>"
    "</trajectory></projectile-particle-system>\n";

// An entry for the list form. The percentage is written unchecked, so that tests can also build
// lists whose shares do not add up to 100.
std::string listedProjectile(int percent) {
    return "<projectile damage-percentage=\"" + std::to_string(percent) +
           "\"><particle path=\"bolt.xml\"/></projectile>";
}

class AttackSkillTypeTest : public SkillTypeTest {
protected:
    void SetUp() override {
        // gtest calls only the most derived SetUp, so the base version has to be called by hand.
        // It comes first, before this class writes into the unit folder.
        SkillTypeTest::SetUp();
        unit.write("warrior/bolt.xml", projectileParticle);
    }
    // The cast yields null if the loader built another class. Callers use the result without
    // deleting it.
    const AttackSkillType *loadAttack(const std::string &body) {
        return dynamic_cast<const AttackSkillType *>(load("attack", body));
    }
};

TEST_F(AttackSkillTypeTest, ReadsItsValuesUnderEitherStrengthSpelling) {
    // Both spellings of the strength element must lead to the same value, so the whole set of
    // checks runs once for either.
    for (const char *element : {"attack-strenght", "attack-strength"}) {
        // The land field is listed twice on purpose: a repeated field is accepted and simply stays
        // set, while air, which is not listed, stays off.
        const AttackSkillType *attack = loadAttack(std::string("<") + element +
                                                   " value=\"15\"/><attack-var value=\"0\"/><attack-range "
                                                   "value=\"4\"/><attack-type value=\"arrow\"/>"
                                                   "<attack-start-time value=\"0.5\"/><attack-fields><field "
                                                   "value=\"land\"/><field value=\"land\"/>"
                                                   "</attack-fields><unit value=\"Ghost Archer\" amount=\"2\"/>" +
                                                   noProjectile);
        EXPECT_EQ(15, attack->getAttackStrength()) << element;
        EXPECT_EQ(0, attack->getAttackVar());
        EXPECT_EQ(4, attack->getAttackRange());
        // Stops the test before the name is read through a null pointer.
        ASSERT_NE(nullptr, attack->getAttackType());
        EXPECT_EQ("arrow", attack->getAttackType()->getName(false));
        EXPECT_FLOAT_EQ(0.5f, attack->getAttackStartTime());
        EXPECT_TRUE(attack->getAttackField(Zorvan::Game::fLand));
        EXPECT_FALSE(attack->getAttackField(Zorvan::Game::fAir));
        // The spawned unit's name is taken as written, without the portable check.
        EXPECT_EQ("Ghost Archer", attack->getSpawnUnit());
        EXPECT_EQ(2, attack->getSpawnUnitCount());
        EXPECT_FALSE(attack->getSpawnUnitAtTarget());
        EXPECT_FALSE(attack->getProjectile());
        EXPECT_FALSE(attack->getSplash());
    }
}

TEST_F(AttackSkillTypeTest, LoadErrorsNameWhatFailed) {
    struct Case {
        std::string body;
        // Values are read in a fixed order and the first fault ends the load, so a body may break
        // off right after the bad element. The case with an attack-var of -1 has no range or type,
        // and the message still speaks only of the variance. An empty projectile list sums to 0
        // and the pair of 30 and 60 to 90, and both fail the check for exactly 100.
        std::string expectedStart;
    } const cases[] = {
        {"<attack-strength value=\"1\"/><attack-var value=\"-1\"/>",
         "The attack skill has an INVALID attack var value which is < 0 [-1] in "
         "file [" +
             unitDir + "]!"},
        {attackBasics("<field value=\"water\"/>") + noProjectile, "Not a valid field: water: " + unitDir},
        {"<attack-strength value=\"1\"/><attack-var value=\"0\"/><attack-range "
         "value=\"1\"/>"
         "<attack-type value=\"fire\"/>",
         "Attack Type not found: fire"},
        {attackBasics() + "<unit value=\"ghost\"/>" + noProjectile,
         "\"unit\" node doesn't have a attribute named \"amount\""},
        {attackBasics() + "<projectiles/><splash value=\"false\"/>",
         "Damages percentages of projectiles don't sum up to 100 %"},
        {attackBasics() + "<projectiles>" + listedProjectile(30) + listedProjectile(60) +
             "</projectiles><splash value=\"false\"/>",
         "Damages percentages of projectiles don't sum up to 100 %"},
        {attackBasics() + "<projectile value=\"true\"/><splash value=\"false\"/>", "\"sound\""},
        {attackBasics() + "<projectile value=\"false\"/>", "\"splash\""},
    };
    for (const Case &c : cases) {
        const std::string message = loadError("attack", c.body);
        // The text is searched for anywhere in the message, so words put in front of it by outer
        // loaders do not matter.
        EXPECT_NE(std::string::npos, message.find(c.expectedStart)) << message;
    }
}

TEST_F(AttackSkillTypeTest, ProjectilesInTheListFormShareTheDamage) {
    // The shares of 30 and 70 reach exactly 100, which the load demands.
    const AttackSkillType *attack =
        loadAttack(attackBasics() + "<projectiles>" + listedProjectile(30) + listedProjectile(70) +
                   "</projectiles><hitsound enabled=\"false\"/><splash value=\"false\"/>");
    EXPECT_TRUE(attack->getProjectile());
    ASSERT_EQ(2u, attack->getProjectileTypes().size());
    // Finding 70 at index 1 also shows that the list keeps the order of the XML.
    EXPECT_EQ(70, attack->getProjectileTypes()[1]->getDamagePercentage());
    // A disabled hitsound leaves no sound to play, and the getter answers with null.
    EXPECT_EQ(nullptr, attack->getProjSound());
}

// In the single form, the flag for having a projectile and the list of projectile types are
// separate. Without a particle the flag is true while the list stays empty, so code that reads the
// first entry must check the size and not the flag.
TEST_F(AttackSkillTypeTest, SingleProjectileBuildsItsTypeOnlyWithAParticle) {
    const AttackSkillType *bare =
        loadAttack(attackBasics() + "<projectile value=\"true\"><sound enabled=\"false\"/></projectile>" +
                   "<splash value=\"false\"/>");
    EXPECT_TRUE(bare->getProjectile());
    EXPECT_TRUE(bare->getProjectileTypes().empty());

    const AttackSkillType *withParticle =
        loadAttack(attackBasics() +
                   "<projectile value=\"true\"><particle value=\"true\" path=\"bolt.xml\"/>"
                   "<sound enabled=\"false\"/></projectile><splash value=\"false\"/>");
    // Guards the access to the first entry below.
    ASSERT_EQ(1u, withParticle->getProjectileTypes().size());
    const Zorvan::Game::ProjectileType *projectile = withParticle->getProjectileTypes()[0];
    // The single form states no share of its own, so its one projectile carries the full 100
    // percent. The start time is likewise not written in the projectile element.
    EXPECT_EQ(100, projectile->getDamagePercentage());
    EXPECT_FLOAT_EQ(0.25f, projectile->getAttackStartTime());
    EXPECT_NE(nullptr, projectile->getProjectileParticleSystemType());
    EXPECT_EQ(1u, loadedFiles.count(unitDir + "/bolt.xml"));
}

TEST_F(AttackSkillTypeTest, SplashReadsRadiusDamageAndParticle) {
    // Has to come before the load, which reads burst.xml from disk while it builds the splash
    // particle.
    copyParticle("splash.xml", "burst.xml");
    const AttackSkillType *attack = loadAttack(attackBasics() +
                                               "<projectile value=\"false\"/><splash "
                                               "value=\"true\"><radius value=\"2\"/>"
                                               "<damage-all value=\"true\"/><particle "
                                               "value=\"true\" path=\"burst.xml\"/>"
                                               "</splash>");
    EXPECT_TRUE(attack->getSplash());
    EXPECT_EQ(2, attack->getSplashRadius());
    EXPECT_TRUE(attack->getSplashDamageAll());
    EXPECT_NE(nullptr, attack->getSplashParticleType());
}

// The boost sits inside the attack element, next to the attack's own strength and range. Its
// upgrade must contain just what the boost itself lists, here a sight of 5. If values of the
// enclosing skill leaked in, boosted units would gain the attack's strength as a bonus.
TEST_F(AttackSkillTypeTest, BoostInsideAnAttackTakesNoneOfTheAttacksOwnValues) {
    const AttackSkillType *attack = loadAttack(attackBasics() + noProjectile +
                                               "<attack-boost><target value=\"all\"/><radius "
                                               "value=\"2\"/><sight value=\"5\"/></attack-boost>");
    const Zorvan::Game::UpgradeTypeBase &bonus = attack->getAttackBoost()->getBoostUpgrade();
    EXPECT_EQ(5, bonus.getSight());
    EXPECT_EQ(0, bonus.getAttackStrength());
    EXPECT_EQ(0, bonus.getAttackRange());
}

TEST_F(AttackSkillTypeTest, AnimationSpeedBoostIsPlainOrAShareTruncatedTowardZero) {
    struct Case {
        int animSpeed;
        int bonus;
        bool percent;
        // As a percentage the boost is a share of the animation speed: 150 * 20 / 100 = 30. For 3
        // and -50 the exact share is -1.5, and truncation gives -1 where rounding down would give
        // -2. As plain points the bonus comes back unchanged, whatever the animation speed.
        int expected;
    } const cases[] = {{150, 20, true, 30}, {150, 20, false, 20}, {3, -50, true, -1}, {3, -50, false, -50}};
    for (const Case &c : cases) {
        const AttackSkillType *attack =
            loadAttack(attackBasics() + noProjectile + "<anim-speed value=\"" + std::to_string(c.animSpeed) + "\"/>");
        FixedTotal total;
        total.bonus = c.bonus;
        total.attackSpeedIsPercent = c.percent;
        EXPECT_EQ(c.expected, attack->getAnimSpeedBoost(&total)) << c.animSpeed << " " << c.bonus;
    }
}

// All the skills start from a speed of 20. Move, attack, produce, upgrade and morph add the bonus,
// so -30 gives -10 and is raised to 0, and 5 gives 25. Adding the largest int would overflow, so
// the sum stays at that limit. The other classes ignore the bonus and remain at 20, whether it is
// -30 or 100.
TEST_F(SkillTypeTest, TotalsWithUpgradesAreFlooredAtZeroAndNeverWrap) {
    const int largest = std::numeric_limits<int>::max();
    struct Case {
        const char *className;
        int bonus;
        int expected;
    } const cases[] = {
        {"move", -30, 0},    {"move", 5, 25},       {"move", largest, largest},  {"attack", -30, 0},
        {"produce", 10, 30}, {"upgrade", -25, 0},   {"morph", largest, largest}, {"stop", -30, 20},
        {"build", 100, 20},  {"harvest", 1, 20},    {"repair", 1, 20},           {"be_built", 1, 20},
        {"die", 1, 20},      {"fog_of_war", 1, 20},
    };
    for (const Case &c : cases) {
        std::string body = "<speed value=\"20\"/>";
        // Three of the classes refuse to load with a speed alone, so the elements they require are
        // added here. None of them affects the total speed.
        if (std::string(c.className) == "attack")
            body += attackBasics() + noProjectile;
        if (std::string(c.className) == "die")
            body += "<fade value=\"true\"/>";
        if (std::string(c.className) == "fog_of_war")
            body +=
                "<enable-fog value=\"true\"/><apply-team "
                "value=\"false\"/><duration value=\"3\"/>";
        const SkillType *loaded = load(c.className, body);
        // The percent flag stays false, so the attack's speed bonus is added as points.
        FixedTotal total;
        total.bonus = c.bonus;
        EXPECT_EQ(c.expected, loaded->getTotalSpeed(&total)) << c.className << " " << c.bonus;
    }

    const AttackSkillType *attack =
        dynamic_cast<const AttackSkillType *>(load("attack", attackBasics() + noProjectile));
    FixedTotal total;
    total.bonus = -4;
    // The basic attack has a strength of 10, and 10 - 4 = 6. The same bonus takes its smaller
    // range down to the floor of 0.
    EXPECT_EQ(6, attack->getTotalAttackStrength(&total));
    EXPECT_EQ(0, attack->getTotalAttackRange(&total));
    // The attack strength must hold at the upper limit just as the speeds do, since a wrapped sum
    // would turn negative.
    total.bonus = largest;
    EXPECT_EQ(largest, attack->getTotalAttackStrength(&total));
}

TEST_F(SkillTypeTest, DieSpawnKeepsItsDefaultsWhereNothingIsGiven) {
    // With no spawn element the skill spawns nothing, and the unit name stays empty.
    const DieSkillType *bare = dynamic_cast<const DieSkillType *>(load("die", "<fade value=\"false\"/>"));
    EXPECT_FALSE(bare->getSpawn());
    EXPECT_EQ("", bare->getSpawnUnit());

    const DieSkillType *spawning =
        dynamic_cast<const DieSkillType *>(load("die",
                                                "<fade value=\"true\"/><spawn start-time=\"0.6\"><unit "
                                                "value=\"zombie\"/></spawn>"));
    EXPECT_TRUE(spawning->getFade());
    // No attribute switches spawning on: the presence of the spawn element is enough.
    EXPECT_TRUE(spawning->getSpawn());
    EXPECT_FLOAT_EQ(0.6f, spawning->getSpawnStartTime());
    EXPECT_EQ("zombie", spawning->getSpawnUnit());
    // An amount that is left out reads as 0 and not as 1, although a unit is named. Health and
    // probability fall back to 100 instead, so a unit would appear at full health and with
    // certainty.
    EXPECT_EQ(0, spawning->getSpawnUnitCount());
    EXPECT_EQ(100, spawning->getSpawnUnitHealthPercentMin());
    EXPECT_EQ(100, spawning->getSpawnUnitHealthPercentMax());
    EXPECT_EQ(100, spawning->getSpawnProbability());

    // Gives a value other than the default for all the optional elements, so that a getter
    // returning its default would be noticed.
    const DieSkillType *full =
        dynamic_cast<const DieSkillType *>(load("die",
                                                "<fade value=\"true\"/><spawn start-time=\"0\"><unit "
                                                "value=\"zombie\"/><amount value=\"3\"/>"
                                                "<health-percent min=\"20\" max=\"40\"/><probability "
                                                "value=\"55\"/></spawn>"));
    EXPECT_EQ(3, full->getSpawnUnitCount());
    EXPECT_EQ(20, full->getSpawnUnitHealthPercentMin());
    EXPECT_EQ(40, full->getSpawnUnitHealthPercentMax());
    EXPECT_EQ(55, full->getSpawnProbability());
}

// The newer anim-progress-bound wins wherever it is present, even when it says false and the older
// word says true. The older word counts only for be_built. A produce skill that has just the older
// word stays unbound, as does a skill with neither.
TEST_F(SkillTypeTest, ProgressBoundAcceptsTheOlderHealthWordOnlyWhenBeingBuilt) {
    struct Case {
        const char *className;
        const char *body;
        bool expected;
    } const cases[] = {
        {"be_built", "<anim-hp-bound value=\"true\"/>", true},
        {"be_built", "<anim-progress-bound value=\"false\"/><anim-hp-bound value=\"true\"/>", false},
        {"produce", "<anim-hp-bound value=\"true\"/>", false},
        {"morph", "<anim-progress-bound value=\"true\"/>", true},
        {"upgrade", "", false},
    };
    for (const Case &c : cases) {
        // The cast goes to the base class that these skills have in common, so one getter serves
        // all the rows.
        const auto *loaded = dynamic_cast<const Zorvan::Game::ProgressBoundSkillType *>(load(c.className, c.body));
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(c.expected, loaded->getAnimProgressBound()) << c.className << " " << c.body;
    }
}

TEST_F(SkillTypeTest, FogOfWarNeedsAllThreeValues) {
    // The duration is a fraction, which shows that it is not cut down to whole numbers.
    const auto *fog =
        dynamic_cast<const Zorvan::Game::FogOfWarSkillType *>(load("fog_of_war",
                                                                   "<enable-fog value=\"true\"/><apply-team "
                                                                   "value=\"true\"/><duration value=\"2.5\"/>"));
    EXPECT_TRUE(fog->getFowEnable());
    EXPECT_TRUE(fog->getApplyToTeam());
    EXPECT_FLOAT_EQ(2.5f, fog->getDuration());
    // The quotes are part of the search, so the message must name the missing element itself and
    // not merely contain the word.
    EXPECT_NE(std::string::npos,
              loadError("fog_of_war", "<enable-fog value=\"true\"/><apply-team value=\"true\"/>").find("\"duration\""));
}

}  // namespace
}  // namespace ZorvanTest
