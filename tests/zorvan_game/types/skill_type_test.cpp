/*
 * Single skills are loaded from short XML bodies and then asked for their values, error texts,
 * sounds, particles, boosts and animation picks. The fixture's load() owns the skill it returns
 * and replaces it on the next call, so a test keeps values, not pointers, across loads.
 * getAnimation() works on an index and a cycle counter that belong to the caller; tests set both
 * by hand to place a skill before its first pick, within a cycle or after a full one. Automatic
 * boost names come from a counter shared by all skills, which the fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include "graphics/unit_particle_system_type.h"
#include "skill_type_test_support.h"
#include "type_instances/unit.h"
#include "types/attack_boost.h"
#include "types/skill_sound_item.h"
#include "util/talvor_runtime_error.h"

using Zorvan::Game::SkillType;
using Zorvan::Game::SkillTypeFactory;
using Zorvan::Game::Unit;

namespace ZorvanTest {
namespace {

// Index 0 has no health range, index 1 covers 50 to 100 and index 2 covers 0 to 49. The picking
// tests compare these indexes, so the order must stay.
const std::string threeAnimations =
    "<animation path=\"models/idle.z3m\"/>"
    "<animation path=\"models/walk.z3m\" minHp=\"50\" maxHp=\"100\"/>"
    "<animation path=\"models/run.z3m\" minHp=\"0\" maxHp=\"49\"/>";

TEST_F(SkillTypeTest, FactoryMakesEveryClassByItsNameAndRefusesOthers) {
    // Listed in the order of the class values, so position i must produce a skill whose getClass()
    // is i.
    const char *const names[] = {"stop",     "move",    "attack",  "build", "harvest", "repair",
                                 "be_built", "produce", "upgrade", "morph", "die",     "fog_of_war"};
    for (int i = 0; i < Zorvan::Game::scCount; ++i) {
        std::unique_ptr<SkillType> made(SkillTypeFactory::getInstance().newInstance(names[i]));
        EXPECT_EQ(i, made->getClass()) << names[i];
    }
    // Caught by hand so that the message can be read. Class names are matched with their case:
    // Stop is refused although stop is known.
    try {
        SkillTypeFactory::getInstance().newInstance("Stop");
        FAIL();
    } catch (const Shared::Platform::talvor_runtime_error &e) {
        // The expected text is 30 characters long; whatever the message adds after it is not
        // compared.
        EXPECT_EQ("Unknown class identifier: Stop", std::string(e.what()).substr(0, 30));
    }
}

// Skills own their sounds, particle types and boost: a copy would delete them twice.
static_assert(!std::is_copy_constructible<SkillType>::value && !std::is_copy_assignable<SkillType>::value,
              "skill types are not copied");
static_assert(!std::is_copy_constructible<Zorvan::Game::SkillSoundItem>::value, "sound items are not copied");

TEST_F(SkillTypeTest, FieldNamesComeFromTheLanguageWhenItHasThem) {
    EXPECT_EQ("Land", SkillType::fieldToStr(Zorvan::Game::fLand));
    // Value 2 lies past the two fields and gives an empty text.
    EXPECT_EQ("", SkillType::fieldToStr(static_cast<Zorvan::Game::Field>(2)));
    // An entry in the language replaces the built-in name, which is what the first check got
    // without one.
    useEnglishTexts("FieldAir=Sky\n");
    EXPECT_EQ("Sky", SkillType::fieldToStr(Zorvan::Game::fAir));
}

TEST_F(SkillTypeTest, SkillWithOnlyANameTakesTheDefaults) {
    const SkillType *stop = load("stop", "");
    EXPECT_EQ("stop_skill", stop->getName());
    EXPECT_EQ(0, stop->getEpCost());
    EXPECT_EQ(0, stop->getHpCost());
    EXPECT_EQ(0, stop->getSpeed());
    EXPECT_EQ(0, stop->getAnimSpeed());
    EXPECT_EQ(-1, stop->getAnimationRandomCycleMaxcount());
    EXPECT_FALSE(stop->getShake());
    // Intensity, duration and enemy visibility have defaults of their own, even while shaking is
    // off.
    EXPECT_EQ(50, stop->getShakeIntensity());
    EXPECT_EQ(300, stop->getShakeDuration());
    EXPECT_TRUE(stop->getShakeEnemyVisible());
    EXPECT_FALSE(stop->isAttackBoostEnabled());
    EXPECT_EQ("", stop->getBoostDesc(false));
    // No animations: callers skip drawing, and a stored index is left alone.
    int last = -1;
    int cycles = 0;
    EXPECT_EQ(nullptr, stop->getAnimation(2.0f, nullptr, &last, &cycles));
    EXPECT_EQ(-1, last);
    EXPECT_EQ(nullptr, stop->getSound());
}

TEST_F(SkillTypeTest, ReadsCostsAnimationsAndTheirHealthRanges) {
    // idle.z3m is named by two animations, the first and the last, so that the list of loaded
    // files can be checked for repeated use below.
    const SkillType *move = load("move",
                                 "<ep-cost value=\"3\"/><hp-cost value=\"-2\"/><speed value=\"20\"/>"
                                 "<anim-speed value=\"70\"/><animation-random-cycle-maxcount "
                                 "value=\"4\"/>" +
                                     threeAnimations + "<animation path=\"models/idle.z3m\" minHp=\"7\"/>");
    EXPECT_EQ(3, move->getEpCost());
    EXPECT_EQ(-2, move->getHpCost());
    EXPECT_EQ(20, move->getSpeed());
    EXPECT_EQ(70, move->getAnimSpeed());
    EXPECT_EQ(4, move->getAnimationRandomCycleMaxcount());
    // The lookups below use indexes up to 3, so a wrong count ends the test here.
    ASSERT_EQ(4, move->getAnimationCount());
    EXPECT_EQ(50, move->getAnimationAttribute(1).minHp);
    EXPECT_EQ(100, move->getAnimationAttribute(1).maxHp);
    // One bound alone is ignored.
    EXPECT_FALSE(move->getAnimationAttribute(3).hasHpCondition());
    // Index 9 is past the four animations and gives an attribute without a health range instead of
    // failing.
    EXPECT_FALSE(move->getAnimationAttribute(9).hasHpCondition());

    const std::string idle = unitDir + "/models/idle.z3m";
    // Files are keyed by their full path. Each use adds a pair of the file that names it and the
    // path as written there, so idle.z3m has one key with two entries, both from the unit file.
    ASSERT_EQ(1u, loadedFiles.count(idle));
    EXPECT_EQ(2u, loadedFiles[idle].size());
    EXPECT_EQ("models/idle.z3m", loadedFiles[idle][0].second);
    EXPECT_EQ(unit.path() + "warrior/warrior.xml", loadedFiles[idle][0].first);
}

TEST_F(SkillTypeTest, LoadErrorsNameWhatFailed) {
    // Only the start of each message is compared, so the text after an opening bracket may vary.
    // The file name models/Idle.z3m is refused for its capital letter, before it matters that
    // idle.z3m exists, and a shake that is switched on must also give its intensity.
    struct Case {
        const char *body;
        const char *expectedStart;
    } const cases[] = {
        {"<animation path=\"models/missing.z3m\"/>", "Error: cannot load model ["},
        {"<animation path=\"../outside.z3m\"/>", "Refused content file name [../outside.z3m]"},
        {"<animation path=\"models/Idle.z3m\"/>", "The string \"models/Idle.z3m\" contains a character"},
        {"<shake enabled=\"true\" duration=\"10\"/>", "\"shake\" node doesn't have a attribute named \"intensity\""},
        {"<speed value=\"fast\"/>", "Error converting from string to int, found: [fast]"},
        {"<attack-boost><target value=\"friends\"/><radius "
         "value=\"2\"/></attack-boost>",
         "Unsupported target [friends] specified for attack boost for skill "
         "[stop_skill] in ["},
    };
    for (const Case &c : cases) {
        const std::string message = loadError("stop", c.body);
        // Position 0 means that the message begins with the expected text, not merely contains it.
        EXPECT_EQ(0u, message.find(c.expectedStart)) << message;
    }
    EXPECT_NE(std::string::npos, loadError("stop", cases[0].body).find("]  "));
}

TEST_F(SkillTypeTest, ShakeViewersAreReadWhereGiven) {
    // Gives self and team opposite values for three of their flags, so that mixing up two viewers
    // or two flags would show. The enemy element is left out on purpose for the checks at the end.
    const SkillType *stop = load("stop",
                                 "<shake enabled=\"true\" intensity=\"80\" duration=\"120\" "
                                 "start-time=\"0.5\">"
                                 "<self enabled=\"true\" visible=\"false\" in-camera-view=\"true\" "
                                 "camera-distance-affected=\"true\"/>"
                                 "<team enabled=\"true\" visible=\"true\" in-camera-view=\"false\" "
                                 "camera-distance-affected=\"false\"/></shake>");
    EXPECT_TRUE(stop->getShake());
    EXPECT_EQ(80, stop->getShakeIntensity());
    EXPECT_EQ(120, stop->getShakeDuration());
    EXPECT_FLOAT_EQ(0.5f, stop->getShakeStartTime());
    EXPECT_TRUE(stop->getShakeSelfEnabled());
    EXPECT_FALSE(stop->getShakeSelfVisible());
    EXPECT_TRUE(stop->getShakeSelfInCameraView());
    EXPECT_TRUE(stop->getShakeSelfCameraAffected());
    EXPECT_TRUE(stop->getShakeTeamEnabled());
    // No "enemy" element: its defaults stay.
    EXPECT_FALSE(stop->getShakeEnemyEnabled());
    EXPECT_TRUE(stop->getShakeEnemyVisible());
}

TEST_F(SkillTypeTest, NewPickPrefersAnimationsWhoseHealthRangeHoldsTheUnit) {
    const SkillType *move = load("move", threeAnimations);
    // 75 and 50 lie in 50 to 100 and allow index 1 alone; 49 lies in 0 to 49 and gives index 2.
    // 200 fits neither range, which leaves index 0, the animation without a range. A matching
    // range thus shuts out the unconditioned animation as well, and both bounds belong to their
    // range.
    struct Case {
        int hp;
        std::set<int> allowed;
    } const cases[] = {{75, {1}}, {49, {2}}, {50, {1}}, {200, {0}}};
    for (const Case &c : cases) {
        Unit &walker = *unitWithHp(c.hp);
        // Picks are random, so one right answer proves little; repeated draws make a wrongly
        // allowed animation likely to appear.
        for (int draw = 0; draw < 20; ++draw) {
            // Starting from -1 on each draw forces a new pick; a stored index could be kept within
            // the cycle.
            int last = -1;
            move->getAnimation(0.0f, &walker, &last, nullptr);
            EXPECT_EQ(1u, c.allowed.count(last)) << "hp " << c.hp << " gave " << last;
        }
    }
}

TEST_F(SkillTypeTest, WithoutUnconditionedAnimationsAnUnmatchedUnitDrawsFromAll) {
    const SkillType *move = load("move",
                                 "<animation path=\"models/walk.z3m\" minHp=\"50\" maxHp=\"100\"/>"
                                 "<animation path=\"models/run.z3m\" minHp=\"0\" maxHp=\"49\"/>");
    // 200 hit points fit neither range, and here no animation without a range is left to fall back
    // on.
    Unit &walker = *unitWithHp(200);
    std::set<int> seen;
    // Both indexes have to turn up. With this many draws between two animations, missing one by
    // chance is practically ruled out.
    for (int draw = 0; draw < 200; ++draw) {
        int last = -1;
        move->getAnimation(0.0f, &walker, &last, nullptr);
        seen.insert(last);
    }
    EXPECT_EQ((std::set<int>{0, 1}), seen);
}

TEST_F(SkillTypeTest, CycleLimitDecidesWhetherAFullCycleDrawsAgain) {
    const SkillType *move = load("move", "<animation-random-cycle-maxcount value=\"2\"/>" + threeAnimations);
    // At 49 hit points only index 2 matches. Starting from index 1, a result of 2 proves that a
    // new pick was made and a result of 1 that none was.
    Unit &walker = *unitWithHp(49);

    int last = 1;
    // Progress 1.5 is past a full cycle, which would normally bring a new pick, but the counter
    // has reached the limit of 2.
    int cycles = 2;
    move->getAnimation(1.5f, &walker, &last, &cycles);
    EXPECT_EQ(1, last) << "limit reached: the animation stays";

    // One cycle below the limit of 2, so the same call may draw again.
    cycles = 1;
    move->getAnimation(1.5f, &walker, &last, &cycles);
    EXPECT_EQ(2, last) << "below the limit a new pick is made";

    // Within a cycle the stored animation is kept.
    move->getAnimation(0.5f, &walker, &last, nullptr);
    EXPECT_EQ(2, last);

    // Without a counter there is nothing to hold against the limit, so another pick is allowed.
    EXPECT_TRUE(move->canCycleNextRandomAnimation(nullptr));
    // Without a stored index the first animation is given.
    EXPECT_EQ(move->getAnimations()[0], move->getAnimation(0.0f, nullptr, nullptr, nullptr));
}

TEST_F(SkillTypeTest, ForbiddenFirstPickStillGivesAValidAnimation) {
    const SkillType *move = load("move", "<animation-random-cycle-maxcount value=\"0\"/>" + threeAnimations);
    // With a limit of 0 the counter is at the limit from the start and no random pick is allowed.
    // Since -1 is not a usable index, the first animation is taken.
    int last = -1;
    int cycles = 0;
    move->getAnimation(0.0f, nullptr, &last, &cycles);
    EXPECT_EQ(0, last);
    last = 17;  // an index kept from another skill
    move->getAnimation(0.0f, nullptr, &last, &cycles);
    EXPECT_EQ(0, last);
}

TEST_F(SkillTypeTest, DisabledSoundsAddNothingAndAnEmptySetGivesNoSound) {
    // The disabled sound names a file that the unit folder does not have, and loading still
    // succeeds. The enabled one lists no files but keeps its start time.
    const SkillType *stop = load("stop",
                                 "<sound enabled=\"false\" start-time=\"0\"><sound-file "
                                 "path=\"nothing.wav\"/>"
                                 "</sound><sound enabled=\"true\" start-time=\"0.3\"/>");
    // Only the enabled element became an item, so index 0 below is the second element of the body.
    ASSERT_EQ(1u, stop->getSkillSoundItems().size());
    EXPECT_FLOAT_EQ(0.3f, stop->getSkillSoundItems()[0]->getStartTime());
    EXPECT_EQ(nullptr, stop->getSound());
}

TEST_F(SkillTypeTest, ParticlesTakeTheirTimesFromTheirOwnElementOrTheList) {
    copyParticle("minimal.xml", "glow.xml");
    // The list gives 0.2 and 0.9 as defaults. The first file overrides the start with 0.4 and
    // inherits the end of 0.9; the second inherits the start of 0.2. Giving both minHp and maxHp
    // is what switches on the health range for the first.
    const SkillType *stop = load("stop",
                                 "<particles value=\"true\" start-time=\"0.2\" end-time=\"0.9\">"
                                 "<particle-file path=\"glow.xml\" start-time=\"0.4\" minHp=\"5\" "
                                 "maxHp=\"60\" "
                                 "ispercentbased=\"true\"/><particle-file "
                                 "path=\"glow.xml\"/></particles>");
    ASSERT_EQ(2u, stop->getUnitParticleSystemTypes().size());
    const auto *first = stop->getUnitParticleSystemTypes()[0];
    const auto *second = stop->getUnitParticleSystemTypes()[1];
    EXPECT_FLOAT_EQ(0.4f, first->getStartTime());
    EXPECT_FLOAT_EQ(0.9f, first->getEndTime());
    EXPECT_TRUE(first->getMinmaxEnabled());
    EXPECT_EQ(60, first->getMaxHp());
    EXPECT_TRUE(first->getMinmaxIsPercent());
    EXPECT_FLOAT_EQ(0.2f, second->getStartTime());
    EXPECT_FALSE(second->getMinmaxEnabled());
}

TEST_F(SkillTypeTest, UnnamedBoostsAreNumberedPerTechTree) {
    const std::string boost =
        "<attack-boost><target value=\"all\"/><radius "
        "value=\"3\"/></attack-boost>";
    std::string names[3];
    for (int i = 0; i < 2; ++i) {
        // The name is copied into the array at once, because the next load() deletes the skill and
        // the boost it owns.
        names[i] = load("stop", boost)->getAttackBoost()->getName();
    }
    // Stands for the change to another tech tree: numbering starts again, so the third boost is
    // named like the first.
    SkillType::resetNextAttackBoostId();
    names[2] = load("stop", boost)->getAttackBoost()->getName();
    EXPECT_EQ("attack-boost-autoname-1", names[0]);
    EXPECT_EQ("attack-boost-autoname-2", names[1]);
    EXPECT_EQ("attack-boost-autoname-1", names[2]);
    EXPECT_TRUE(skill->isAttackBoostEnabled());
}

TEST_F(SkillTypeTest, NamedBoostTakesItsDefinitionFromTheUnitsBoostList) {
    // The skill's own element holds nothing but the name. The third argument puts the definition
    // list at unit level, where load() finds it and passes it to the skill, and the radius of 6
    // and the 40 extra hit points can come only from there.
    const SkillType *stop = load("stop", "<attack-boost name=\"war-cry\"/>",
                                 "<attack-boosts><attack-boost name=\"war-cry\"><target value=\"all\" "
                                 "include-self=\"true\"/><radius value=\"6\"/><max-hp value=\"40\"/>"
                                 "</attack-boost></attack-boosts>");
    const Zorvan::Game::AttackBoost *boost = stop->getAttackBoost();
    EXPECT_EQ("war-cry", boost->getName());
    EXPECT_EQ(6, boost->getRadius());
    EXPECT_TRUE(boost->isIncludeSelf());
    EXPECT_EQ(40, boost->getBoostUpgrade().getMaxHp());
}

}  // namespace
}  // namespace ZorvanTest
