// Unit particle systems: emitter shapes and their draws, a child's delay,
// lifetime and refused fades, energy pulses, day and night, saved games and
// reproducible runs.
#include "graphics/unit_particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/particle_manager.h"
#include "graphics/particle_math.h"
#include "graphics/particle_time_flow.h"
#include "particle_test_tools.h"
#include "util/random_gen.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using namespace ZorvanTest;
using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::RandomGen;
using Shared::Xml::XmlNode;

namespace {

// Makes initParticle and updateParticle callable from the tests, so a single particle can be
// started or aged without running a whole system update.
class ProbeUnit : public Open<UnitParticleSystem> {
public:
    using Open<UnitParticleSystem>::Open;
    using Open<UnitParticleSystem>::initParticle;
    using Open<UnitParticleSystem>::updateParticle;
};

// The time of day is shared by every unit system: each test starts at day
// with white light and leaves it so.
class UnitParticleSystemTest : public ::testing::Test {
protected:
    // Reset on both sides of a test: before, so that it doesn't depend on what ran earlier, and
    // after, so that its night or tint doesn't reach other tests in the process.
    void SetUp() override { resetTimeOfDay(); }
    void TearDown() override { resetTimeOfDay(); }
    static void resetTimeOfDay() {
        UnitParticleSystem::isNight = false;
        UnitParticleSystem::lightColor = Vec3f(1.0f, 1.0f, 1.0f);
    }
};

// Leaves out the height, because the linear emitter is checked as an upright column whose radius
// is measured in the x-z plane.
float horizontalDistance(const Vec3f &a, const Vec3f &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

float length(const Vec3f &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float distance(const Vec3f &a, const Vec3f &b) { return length(a - b); }

TEST_F(UnitParticleSystemTest, ShapeWordsMatchExactly) {
    EXPECT_EQ(UnitParticleSystem::sLinear, UnitParticleSystem::strToShape("linear"));
    EXPECT_EQ(UnitParticleSystem::sSpherical, UnitParticleSystem::strToShape("spherical"));
    EXPECT_EQ(UnitParticleSystem::sConical, UnitParticleSystem::strToShape("conical"));
    // The words cover wrong case, a shortened word, a related word, a trailing space and the empty
    // string.
    for (const char *word : {"Linear", "line", "sphere", "conical ", ""}) {
        try {
            UnitParticleSystem::strToShape(word);
            // Records the failure without leaving the test, so the remaining words are still
            // tried.
            ADD_FAILURE() << word;
        } catch (const talvor_runtime_error &error) {
            // Finding the text at position 0 means that the message starts with it; anything after
            // the word is left open.
            EXPECT_EQ(0u, std::string(error.what()).find(std::string("Unknown particle shape: ") + word));
        }
    }
}

// Each shape makes its own number of draws per particle: base energy, angle,
// distance and energy variation, then linear 4, spherical 2, conical 1.
TEST_F(UnitParticleSystemTest, EachShapeDrawsItsFixedNumberOfRandomSteps) {
    const struct {
        int shape;
        int drawsPerParticle;
    } cases[] = {{UnitParticleSystem::sLinear, 8}, {UnitParticleSystem::sSpherical, 6}, {UnitParticleSystem::sConical, 5}};
    for (const auto &c : cases) {
        UnitParticleSystem system(100);
        system.setShape(c.shape);
        system.setEmissionRate(4.0f);
        system.update();  // 5 particles: the carried 1 plus the rate
        // Counts draws indirectly: a generator fresh from its constructor is advanced by the
        // expected number of steps and must end on the same number as the system's own. For the
        // linear shape that is 5 * 8 = 40 steps, so a single extra or missing draw shows up.
        RandomGen reference;
        for (int i = 0; i < 5 * c.drawsPerParticle; ++i) {
            reference.rand();
        }
        EXPECT_EQ(5, system.getAliveParticleCount());
        EXPECT_EQ(reference.getLastNumber(), system.getRandom().getLastNumber()) << c.shape;
    }
}

TEST_F(UnitParticleSystemTest, LinearEmitterFillsAColumnAroundPosPlusOffset) {
    ProbeUnit system(500);
    system.setPos(Vec3f(1.0f, 2.0f, 3.0f));
    system.setOffset(Vec3f(0.5f, 0.0f, 0.0f));
    system.setRadius(2.0f);
    system.setGravity(0.25f);
    // With the carried 1, a rate of 199 starts exactly 200 particles in the first update, enough
    // to probe the random ranges.
    system.setEmissionRate(199.0f);
    system.update();
    // A fatal check, since the loop below relies on having particles to look at.
    ASSERT_EQ(200, system.getAliveParticleCount());
    const Vec3f centre(1.5f, 2.0f, 3.0f);
    for (int i = 0; i < system.getAliveParticleCount(); ++i) {
        const Particle &p = *system.getParticle(i);
        EXPECT_LE(horizontalDistance(p.pos, centre), 2.0f + 1e-5f);
        EXPECT_LE(std::fabs(p.pos.y - centre.y), 1.0f + 1e-5f);
        // Direction (0, 1, 0) at speed 0.01, each component varied by half.
        EXPECT_EQ(0.0f, p.speed.x);
        EXPECT_EQ(0.0f, p.speed.z);
        // The variation by half puts 0.01 between 0.005 and 0.015. The x and z components stay
        // exactly 0 because half of nothing is nothing.
        EXPECT_GE(p.speed.y, 0.005f - 1e-6f);
        EXPECT_LE(p.speed.y, 0.015f + 1e-6f);
        // Gravity is given as a positive number and ends up as a downward acceleration.
        EXPECT_EQ(Vec3f(0.0f, -0.25f, 0.0f), p.accel);
        // No energy setter was called, so this range comes from the system's own defaults.
        EXPECT_GE(p.energy, 200);
        EXPECT_LE(p.energy, 300);
        EXPECT_FLOAT_EQ(0.6f, p.size);
    }
}

TEST_F(UnitParticleSystemTest, ConicalAndSphericalEmittersSendParticlesOutwardAtTheConeAngle) {
    ProbeUnit cone(500);
    cone.setShape(UnitParticleSystem::sConical);
    cone.setAngle(30.0f);
    cone.setMinRadius(1.0f);
    cone.setRadius(2.0f);
    cone.setSpeed(0.5f);
    cone.setPos(Vec3f(4.0f, 0.0f, -2.0f));
    cone.setEmissionRate(99.0f);
    cone.update();
    ASSERT_EQ(100, cone.getAliveParticleCount());
    for (int i = 0; i < cone.getAliveParticleCount(); ++i) {
        const Particle &p = *cone.getParticle(i);
        // The minimum radius of 1 keeps r away from zero, which the division by r below needs.
        const float r = distance(p.pos, cone.getPos());
        EXPECT_GE(r, 1.0f - 1e-4f);
        EXPECT_LE(r, 2.0f + 1e-4f);
        // The speed keeps its full length of 0.5 here, unlike the linear emitter, which varies it.
        EXPECT_NEAR(0.5f, length(p.speed), 1e-5f);
        // Each particle leaves along the line from the emitter through its
        // start point.
        const Vec3f out = (p.pos - cone.getPos()) / r;
        // Dividing by the known speed gives a unit vector, which can be compared with the unit
        // vector from the emitter to the particle.
        const Vec3f heading = p.speed / 0.5f;
        EXPECT_NEAR(out.x, heading.x, 1e-4f);
        EXPECT_NEAR(out.y, heading.y, 1e-4f);
        EXPECT_NEAR(out.z, heading.z, 1e-4f);
    }

    // A spherical emitter draws a new whole angle for every particle and
    // keeps the last one; the saved "angle" is that one.
    ProbeUnit sphere(50);
    sphere.setShape(UnitParticleSystem::sSpherical);
    std::vector<float> angles;
    for (int i = 0; i < 20; ++i) {
        Particle p;
        sphere.initParticle(&p, 0);
        angles.push_back(sphere.getAngle());
        // A value equal to its own floor has no fraction, so this checks that the angle is whole.
        EXPECT_EQ(std::floor(sphere.getAngle()), sphere.getAngle());
        EXPECT_GE(sphere.getAngle(), 0.0f);
        EXPECT_LE(sphere.getAngle(), 360.0f);
    }
    // A first and last angle that differ show that the angle isn't drawn once and then reused.
    EXPECT_NE(angles.front(), angles.back());
    XmlNode root("root");
    sphere.saveGame(&root);
    // The saved value must match the angle of the last particle started, not the one the emitter
    // had before.
    EXPECT_EQ(angles.back(), root.getChild("UnitParticleSystem")->getAttribute("angle")->getFloatValue());
}

TEST_F(UnitParticleSystemTest, RelativeEmitterTurnsItsOffsetAndSpeedWithTheOwner) {
    ProbeUnit system(10);
    system.setPos(Vec3f(5.0f, 1.0f, 5.0f));
    system.setOffset(Vec3f(1.0f, 0.0f, 0.0f));
    // A radius of 0 removes the random spread, so the start position depends on the offset and the
    // rotation alone.
    system.setRadius(0.0f);
    system.setRelative(true);
    system.setDirection(Vec3f(1.0f, 0.0f, 0.0f));
    system.setSpeed(1.0f);
    system.setRotation(90.0f);
    Particle p;
    // Turning the offset (1, 0, 0) by 90 degrees gives (0, 0, -1), and added to (5, 1, 5) that is
    // (5, 1, 4).
    system.initParticle(&p, 0);
    // One unit along -z of the emitter; the speed along +x turned to -z.
    EXPECT_NEAR(5.0f, p.pos.x, 1e-5f);
    EXPECT_NEAR(1.0f, p.pos.y, 1e-5f);
    EXPECT_NEAR(4.0f, p.pos.z, 1e-5f);
    EXPECT_NEAR(0.0f, p.speed.x, 1e-5f);
    // The speed of 1 is varied by half, so at least 0.5 remains; the limit of 0.49 leaves room for
    // rounding.
    EXPECT_LT(p.speed.z, -0.49f);

    // With this off the speed keeps the direction as it was set, along +x, although the emitter is
    // still relative and rotated.
    system.setRelativeDirection(false);
    system.initParticle(&p, 0);
    EXPECT_GT(p.speed.x, 0.49f);
    EXPECT_EQ(0.0f, p.speed.z);
}

TEST_F(UnitParticleSystemTest, MissingMeshPositionIsReportedOncePerSystem) {
    UnitParticleSystem system(100);
    system.setRelative(true);
    system.setMeshName("barrel");
    system.setEmissionRate(9.0f);
    // The report goes to standard output, so the capture has to begin before the first update.
    testing::internal::CaptureStdout();
    system.update();
    system.update();
    // Two updates ran with the mesh position missing, yet the line appears a single time.
    EXPECT_EQ("meshPosFail\n", testing::internal::GetCapturedStdout());
    // The missing position doesn't stop emission: 9 + 1 particles in the first update and 9 in the
    // second.
    EXPECT_EQ(19, system.getAliveParticleCount());
}

// An emitter of radius 0 has no rim to measure a distance against: its
// particles take the full start energy and sit on the emitter.
TEST_F(UnitParticleSystemTest, RadiusZeroGivesFullStartEnergyAndNoNaN) {
    for (int shape : {UnitParticleSystem::sLinear, UnitParticleSystem::sSpherical, UnitParticleSystem::sConical}) {
        ProbeUnit system(10);
        system.setShape(shape);
        system.setRadius(0.0f);
        system.setRadiusBasedStartenergy(true);
        // Without variation the start energy can be compared exactly with the maximum of 80.
        system.setVarParticleEnergy(0);
        system.setMaxParticleEnergy(80);
        system.setPos(Vec3f(1.0f, 1.0f, 1.0f));
        Particle p;
        system.initParticle(&p, 0);
        EXPECT_EQ(80, p.energy) << shape;
        // Checked apart from the comparison below, so that a failure tells a division by a zero
        // radius from a particle that is merely misplaced.
        EXPECT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.pos.y) && std::isfinite(p.pos.z)) << shape;
        EXPECT_EQ(Vec3f(1.0f, 1.0f, 1.0f), p.pos) << shape;
    }
}

TEST_F(UnitParticleSystemTest, BadShapeAndInvertedRadiiFailTheUpdate) {
    UnitParticleSystem badShape(10);
    // The valid shapes are 0 to 2. The setter is called outside the try block, so the error is
    // expected from the update.
    badShape.setShape(3);
    try {
        badShape.update();
        FAIL();
    } catch (const talvor_runtime_error &error) {
        EXPECT_EQ(0u, std::string(error.what()).find("bad shape"));
    }

    UnitParticleSystem negativeRadius(10);
    negativeRadius.setRadius(-1.0f);
    EXPECT_THROW(negativeRadius.update(), talvor_runtime_error);

    UnitParticleSystem inverted(10);
    inverted.setShape(UnitParticleSystem::sConical);
    // Both radii are valid on their own; it is the minimum lying above the maximum that makes the
    // update throw.
    inverted.setMinRadius(2.0f);
    inverted.setRadius(1.0f);
    EXPECT_THROW(inverted.update(), talvor_runtime_error);
}

// ---- A child's own life ----

struct Family {
    // The parent links to the child but doesn't delete it, so the destructor deletes both. The
    // child goes first and unlinks itself; with the parent first, the child would be left without
    // a parent and told to fade.
    UnitParticleSystem *parent = new UnitParticleSystem(100);
    UnitParticleSystem *child = new UnitParticleSystem(100);
    Family() { parent->addChild(child); }
    ~Family() {
        delete child;
        delete parent;
    }
};

TEST_F(UnitParticleSystemTest, ChildWaitsItsDelayWithoutAnyWork) {
    Family family;
    family.child->setDelay(3);
    family.child->setEmissionRateFade(1.0f);
    family.child->setLifetime(10);
    for (int i = 0; i < 3; ++i) {
        family.child->update();
        EXPECT_EQ(0, family.child->getAliveParticleCount());
        // A last number of 0 means that the generator hasn't been used, so waiting doesn't shift
        // the random sequence.
        EXPECT_EQ(0, family.child->getRandom().getLastNumber());
        // The rate fade of 1 per update is held back as well: 15 is still the default rate.
        EXPECT_EQ(15.0f, family.child->getEmissionRate());
        EXPECT_EQ(10, family.child->getLifetime());
    }
    EXPECT_EQ(0, family.child->getDelay());
    // The delay of 3 used up exactly three updates, and the fourth is the first that emits.
    family.child->update();
    EXPECT_GT(family.child->getAliveParticleCount(), 0);
    // The lifetime starts to count only now, from 10 to 9, so the delay isn't taken out of it.
    EXPECT_EQ(9, family.child->getLifetime());

    // A top-level system does not count its delay.
    UnitParticleSystem alone(100);
    alone.setDelay(3);
    alone.update();
    EXPECT_GT(alone.getAliveParticleCount(), 0);
    // The delay stays at 3 instead of running down, because there is no parent.
    EXPECT_EQ(3, alone.getDelay());
}

TEST_F(UnitParticleSystemTest, ChildFadesWhenItsLifetimeRunsOut) {
    Family family;
    family.child->setLifetime(5);
    for (int i = 1; i <= 4; ++i) {
        family.child->update();
        EXPECT_EQ(ParticleSystem::sPlay, family.child->getState()) << i;
    }
    // Four updates leave 1 of the 5; the fifth brings the lifetime to 0 and starts the fade.
    family.child->update();
    EXPECT_EQ(ParticleSystem::sFade, family.child->getState());

    UnitParticleSystem alone(100);
    alone.setLifetime(5);
    for (int i = 0; i < 10; ++i) {
        // Twice as many updates as the lifetime, to show that a system without a parent neither
        // counts it down nor fades because of it.
        alone.update();
    }
    EXPECT_EQ(ParticleSystem::sPlay, alone.getState());
    EXPECT_EQ(5, alone.getLifetime());
}

TEST_F(UnitParticleSystemTest, ChildWithFadingRateRefusesItsParentsFadeAndEndsByItself) {
    Family family;
    family.child->setEmissionRate(10.0f);
    family.child->setEmissionRateFade(2.0f);
    // The parent fades at once. The child holds out because its own falling rate will end it.
    family.parent->fade();
    EXPECT_EQ(ParticleSystem::sFade, family.parent->getState());
    EXPECT_EQ(ParticleSystem::sPlay, family.child->getState());
    // The rate drops by 2 in each update from 10. These values are exact in binary, so they can be
    // compared without a tolerance.
    for (float rate : {8.0f, 6.0f, 4.0f, 2.0f, 0.0f}) {
        family.child->update();
        EXPECT_EQ(rate, family.child->getEmissionRate());
        EXPECT_EQ(ParticleSystem::sPlay, family.child->getState());
    }
    // A rate of exactly 0 hasn't ended the child yet; the change comes in the update that takes
    // the rate below zero.
    family.child->update();
    EXPECT_EQ(-2.0f, family.child->getEmissionRate());
    EXPECT_EQ(ParticleSystem::sFade, family.child->getState());
}

TEST_F(UnitParticleSystemTest, LinksFollowDeletionsAndRotationReachesEveryDescendant) {
    // Plain pointers, because the order of the deletions is what the test is about.
    UnitParticleSystem *parent = new UnitParticleSystem(10);
    UnitParticleSystem *first = new UnitParticleSystem(10);
    UnitParticleSystem *second = new UnitParticleSystem(10);
    UnitParticleSystem *grandchild = new UnitParticleSystem(10);
    parent->addChild(first);
    parent->addChild(second);
    second->addChild(grandchild);

    // Set on the parent alone; the grandchild can only receive it by way of second.
    parent->setRotation(45.0f);
    for (const UnitParticleSystem *system : {first, second, grandchild}) {
        EXPECT_EQ(45.0f, system->getRotation());
    }

    delete first;
    // Must hold before the next line asks for child 0: the remaining child moves up into the freed
    // place.
    ASSERT_EQ(1, parent->getChildCount());
    EXPECT_EQ(second, parent->getChild(0));

    // Without its parent a child's lifetime no longer holds the fade back.
    second->setLifetime(50);
    // Deleting the parent clears the child's link to it and sends the child into its fade, with 50
    // updates of lifetime still left.
    delete parent;
    EXPECT_EQ(nullptr, second->getParentParticleSystem());
    EXPECT_EQ(ParticleSystem::sFade, second->getState());
    // The grandchild keeps its own parent, which passed the fade down.
    EXPECT_EQ(second, grandchild->getParentParticleSystem());
    EXPECT_EQ(ParticleSystem::sFade, grandchild->getState());
    delete grandchild;
    // The deletion of grandchild has to take it off second's list, or second would keep a pointer
    // to freed memory.
    EXPECT_EQ(0, second->getChildCount());
    delete second;
}

// ---- Energy ----

TEST_F(UnitParticleSystemTest, EnergyShareDrivesSizeAndPulsesWithAlternations) {
    // The three rows with a cycle of 100 / 2 = 50 agree with 1 - (energy mod 50) / 50. For energy
    // 60 the remainder is 10, which gives 0.8. Without alternations the share is energy /
    // maxEnergy, held between 0 and 1: 150 counts as 1 and -5 as 0.
    const struct {
        int alternations;
        int maxEnergy;
        int energy;
        float share;
    } cases[] = {
        {2, 100, 100, 1.0f}, {2, 100, 75, 0.5f}, {2, 100, 60, 0.8f},  // cycle 50
        {0, 100, 50, 0.5f},  {0, 100, 150, 1.0f}, {0, 100, -5, 0.0f},
        // More alternations than energy: the cycle is one update long.
        {300, 100, 7, 1.0f},
        // No full energy: a live particle counts as full, a dead one as empty.
        {0, 0, 5, 1.0f},     {0, 0, 0, 0.0f},     {3, 0, 5, 1.0f},
    };
    for (const auto &c : cases) {
        ProbeUnit system(1);
        system.setAlternations(c.alternations);
        system.setMaxParticleEnergy(c.maxEnergy);
        // A size of 0 without energy and 1 at full energy makes the resulting size equal to the
        // share, so one field is enough to read it.
        system.setSizeNoEnergy(0.0f);
        system.setParticleSize(1.0f);
        Particle p;
        p.energy = c.energy;
        system.updateParticle(&p);
        EXPECT_FLOAT_EQ(c.share, p.size) << c.alternations << " " << c.maxEnergy << " " << c.energy;
        // The energy drops by one in each row, including those that start at zero or below.
        EXPECT_EQ(c.energy - 1, p.energy);
    }
}

TEST_F(UnitParticleSystemTest, StaticParticlesPulseBetweenOneAndTheFullEnergyUntilTheSystemFades) {
    ProbeUnit system(1);
    system.setStaticParticleCount(1);
    system.setMaxParticleEnergy(10);
    Particle p;
    p.energy = 5;
    std::vector<int> energies;
    // Sixteen updates take the particle from 5 down to its turn at 1, up to its turn at 10 and a
    // few steps down again, so both turning points are seen.
    for (int i = 0; i < 16; ++i) {
        system.updateParticle(&p);
        energies.push_back(p.energy);
    }
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7}), energies);

    // Once the system fades, the pulse ends and the energy just runs down: 7, then 6, then 5.
    system.fade();
    system.updateParticle(&p);
    system.updateParticle(&p);
    EXPECT_EQ(5, p.energy);

    ProbeUnit small(1);
    small.setStaticParticleCount(1);
    // A full energy of 2 leaves no room to swing, so the particle keeps the 5 it has.
    small.setMaxParticleEnergy(2);
    p.energy = 5;
    small.updateParticle(&p);
    EXPECT_EQ(5, p.energy);
}

// ---- Day and night ----

TEST_F(UnitParticleSystemTest, VisibilityFollowsTheTimeOfDay) {
    // A system is shown when it is visible and the flag for the current time of day is set; the
    // flag for the other half doesn't matter. The last two rows show that setVisible(false) wins
    // over both.
    const struct {
        bool night;
        bool atNight;
        bool atDay;
        bool visible;
        bool shown;
    } cases[] = {
        {true, false, true, true, false}, {true, true, false, true, true},  {false, true, false, true, false},
        {false, false, true, true, true}, {false, true, true, false, false}, {true, true, true, false, false},
    };
    for (const auto &c : cases) {
        UnitParticleSystem::isNight = c.night;
        UnitParticleSystem system(10);
        system.setIsVisibleAtNight(c.atNight);
        system.setIsVisibleAtDay(c.atDay);
        system.setVisible(c.visible);
        EXPECT_EQ(c.shown, system.isVisible()) << c.night << c.atNight << c.atDay << c.visible;
    }
}

TEST_F(UnitParticleSystemTest, ClockCrossingsSetNightAndTheManagerFreezesHiddenSystems) {
    // The flag changes only when the step reaches 18 or passes 6. From 12.0 to 12.1 it stays true
    // although it is noon, and from 18.0 to 18.2 it stays false because the step starts on 18
    // instead of arriving there. The step over midnight, 23.9 to 0.1, crosses neither hour.
    const struct {
        float lastTime;
        float time;
        bool nightBefore;
        bool nightAfter;
    } cases[] = {
        {17.9f, 18.0f, false, true}, {5.9f, 6.1f, true, false}, {12.0f, 12.1f, true, true},
        {23.9f, 0.1f, true, true},   {18.0f, 18.2f, false, false},
    };
    for (const auto &c : cases) {
        UnitParticleSystem::isNight = c.nightBefore;
        ParticleTimeFlow::update(c.lastTime, c.time, Vec3f(0.25f, 0.5f, 1.0f));
        EXPECT_EQ(c.nightAfter, UnitParticleSystem::isNight) << c.lastTime << " " << c.time;
        // The light colour is taken over on every call, whether or not the hour crosses into day
        // or night.
        EXPECT_EQ(Vec3f(0.25f, 0.5f, 1.0f), UnitParticleSystem::lightColor);
    }

    ParticleManager manager;
    UnitParticleSystem *dayOnly = new UnitParticleSystem(100);
    dayOnly->setIsVisibleAtNight(false);
    manager.manage(dayOnly);
    // Arriving exactly at 18.0 already counts as night, which hides the system before its first
    // update.
    ParticleTimeFlow::update(17.9f, 18.0f, Vec3f(1.0f, 1.0f, 1.0f));
    manager.update();
    EXPECT_EQ(0, dayOnly->getAliveParticleCount());
    ParticleTimeFlow::update(5.9f, 6.0f, Vec3f(1.0f, 1.0f, 1.0f));
    manager.update();
    // The default rate of 15 plus the carried 1 gives 16. The update skipped at night isn't made
    // up for.
    EXPECT_EQ(16, dayOnly->getAliveParticleCount());
}

TEST_F(UnitParticleSystemTest, DaylightTintsNewAndAgingParticles) {
    UnitParticleSystem::lightColor = Vec3f(0.5f, 0.5f, 1.0f);
    ProbeUnit system(10);
    system.setColor(Vec4f(1.0f, 1.0f, 1.0f, 0.75f));
    // Both ends of the colour range are equal, so aging alone can't change the colour and what is
    // seen is the tint.
    system.setColorNoEnergy(Vec4f(1.0f, 1.0f, 1.0f, 0.75f));
    system.setIsDaylightAffected(true);
    Particle p;
    system.initParticle(&p, 0);
    // The light multiplies red, green and blue; the alpha of 0.75 stays as it was.
    EXPECT_EQ(Vec4f(0.5f, 0.5f, 1.0f, 0.75f), p.color);
    system.updateParticle(&p);
    // Still 0.5 and not 0.25: aging starts again from the system's colour instead of tinting the
    // particle's current one.
    EXPECT_EQ(Vec4f(0.5f, 0.5f, 1.0f, 0.75f), p.color);

    system.setIsDaylightAffected(false);
    system.initParticle(&p, 0);
    EXPECT_EQ(Vec4f(1.0f, 1.0f, 1.0f, 0.75f), p.color);
}

TEST_F(UnitParticleSystemTest, FixedSystemCarriesItsLiveParticlesAlong) {
    ProbeUnit fixed(100);
    ProbeUnit loose(100);
    // Both systems get the same settings and the same number of draws, so particle i in one
    // matches particle i in the other. The first update emits at the origin, and the emitter moves
    // only afterwards.
    for (ProbeUnit *system : {&fixed, &loose}) {
        system->setSpeed(0.25f);
        system->update();
        system->setPos(Vec3f(1.0f, 0.0f, 0.0f));
    }
    fixed.setFixed(true);
    // The fixed system saw its emitter at the origin when it emitted.
    fixed.update();
    loose.update();
    EXPECT_EQ(Vec3f(1.0f, 0.0f, 0.0f), fixed.getFixedAddition());
    // Looks at the 16 particles of the first update only, since those were alive when the emitter
    // moved.
    for (int i = 0; i < 16; ++i) {
        const Particle &f = *fixed.getParticle(i);
        const Particle &l = *loose.getParticle(i);
        // The expected sum goes through truncateDecimal before the exact comparison, as the plain
        // sum could differ in its last digits.
        EXPECT_EQ(truncateDecimal(l.pos.x + 1.0f), f.pos.x);
        EXPECT_EQ(l.pos.y, f.pos.y);
        EXPECT_EQ(l.pos.z, f.pos.z);
    }
}

// ---- Saved games ----

void configureFamily(UnitParticleSystem *parent) {
    // Moves many fields off their defaults, so that a field lost in saving or loading changes the
    // result. The fractions used, such as 0.0625 and 0.75, are exact in binary.
    parent->setEmissionRate(2.0f);
    parent->setMaxParticleEnergy(60);
    parent->setVarParticleEnergy(10);
    parent->setFixed(true);
    parent->setRadius(1.5f);
    parent->setGravity(0.0625f);
    parent->setAlternations(3);
    parent->setMeshPos(Vec3f(0.5f, 0.25f, 0.0f));
    parent->setMeshName("turret");
    parent->setStartTime(0.25f);
    parent->setEndTime(0.75f);
    // The child is created here but not deleted by the parent, so whoever calls this must delete
    // it or hand the family to a manager.
    UnitParticleSystem *child = new UnitParticleSystem(2000);
    child->setShape(UnitParticleSystem::sConical);
    child->setAngle(30.0f);
    child->setMinRadius(0.5f);
    child->setEmissionRate(1.5f);
    child->setMaxParticleEnergy(40);
    child->setVarParticleEnergy(5);
    child->setDelay(2);
    child->setStaticParticleCount(0);
    child->setIsDaylightAffected(true);
    parent->addChild(child);
    parent->setOffset(Vec3f(0.0f, -0.5f, 0.0f));
}

void stepFamily(ParticleManager &manager, UnitParticleSystem *parent, int frame) {
    // The position depends on the frame number alone, so two families stepped with the same frame
    // stand in the same place. It is set before the update, which emits from it.
    parent->setPos(Vec3f(0.5f * static_cast<float>(frame), 1.0f, 2.0f));
    manager.update();
}

// A deep copy of source under parent, leaving out the named attributes of
// source itself.
void copyElement(const XmlNode &source, XmlNode *parent, const std::vector<std::string> &leftOut = {}) {
    XmlNode *copy = parent->addChild(source.getName());
    for (unsigned int i = 0; i < source.getAttributeCount(); ++i) {
        const auto *attribute = source.getAttributeAt(i);
        if (std::find(leftOut.begin(), leftOut.end(), attribute->getName()) == leftOut.end()) {
            copy->addAttribute(attribute->getName(), attribute->getValue());
        }
    }
    for (unsigned int i = 0; i < source.getChildCount(); ++i) {
        // leftOut isn't passed on, so nested elements keep attributes of the same name.
        copyElement(*source.getChildAt(i), copy);
    }
}

std::string savedText(const ParticleSystem &system) {
    XmlNode root("root");
    system.saveGame(&root);
    // The temporary root has the saved system as its only child, so child 0 is that system's
    // element with everything below it.
    return elementText(*root.getChildAt(0));
}

TEST_F(UnitParticleSystemTest, SaveAndLoadRestoreEveryFieldAndTheChildren) {
    auto parent = std::make_unique<UnitParticleSystem>(2000);
    configureFamily(parent.get());
    // Takes over the deletion of the child. Being declared after parent, it is destroyed first,
    // while the parent it unlinks from still exists.
    std::unique_ptr<UnitParticleSystem> child(static_cast<UnitParticleSystem *>(parent->getChild(0)));
    // Parent and child are updated by separate calls, in the same order in each round, so that the
    // saved state is no longer the starting state.
    for (int i = 0; i < 5; ++i) {
        parent->update();
        child->update();
    }
    XmlNode root("root");
    parent->saveGame(&root);

    // Built with a different pool size and without any settings, so matching text has to come from
    // the load.
    UnitParticleSystem restored(10);
    restored.loadGame(root.getChild("UnitParticleSystem"));
    EXPECT_EQ(elementText(*root.getChildAt(0)), savedText(restored));
    EXPECT_EQ(nullptr, restored.getParentParticleSystem());
    EXPECT_EQ(nullptr, restored.getParticleSystemTypeInterface());
    EXPECT_EQ("turret", restored.getMeshName());
    EXPECT_EQ(0.25f, restored.getStartTime());
    ASSERT_EQ(1, restored.getChildCount());
    UnitParticleSystem *restoredChild = static_cast<UnitParticleSystem *>(restored.getChild(0));
    EXPECT_EQ(&restored, restoredChild->getParentParticleSystem());
    // The size of 2000 was given to the original child's constructor and reaches the new child
    // through the saved data.
    EXPECT_EQ(2000, restoredChild->getPoolSize());
    EXPECT_EQ(UnitParticleSystem::sConical, restoredChild->getShape());
    // loadGame created this child, and the restored parent won't delete it.
    delete restoredChild;

    // The mesh attributes may be missing: the fields keep their values.
    XmlNode withoutMesh("root");
    copyElement(*root.getChild("UnitParticleSystem"), &withoutMesh, {"meshPos", "meshName"});
    UnitParticleSystem keeper(10);
    keeper.setMeshName("kept");
    keeper.setMeshPos(Vec3f(1.0f, 2.0f, 3.0f));
    keeper.loadGame(withoutMesh.getChild("UnitParticleSystem"));
    EXPECT_EQ("kept", keeper.getMeshName());
    EXPECT_EQ(Vec3f(1.0f, 2.0f, 3.0f), keeper.getMeshPos());
    // A field that was present in the data shows that the load took place and didn't merely leave
    // everything untouched.
    EXPECT_EQ(1.5f, keeper.getRadius());
    delete keeper.getChild(0);

    // Every other attribute is required.
    XmlNode withoutLifetime("root");
    copyElement(*root.getChild("UnitParticleSystem"), &withoutLifetime, {"lifetime"});
    UnitParticleSystem refused(10);
    EXPECT_THROW(refused.loadGame(withoutLifetime.getChild("UnitParticleSystem")), talvor_runtime_error);
    delete refused.getChild(0);
}

// Particles are not saved (the restored records are zeros that die out), but
// everything else is: after a load the family goes on emitting exactly the
// particles the uninterrupted one emits, draw for draw, and saves the same but
// for the live counts.
std::string withoutAliveCounts(std::string text) {
    // The leading space makes the search match the start of a whole attribute, not the end of a
    // longer name.
    const std::string key = " aliveParticleCount=\"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        // Removes everything from the space to the closing quote, so a="1" aliveParticleCount="12"
        // b="2" becomes a="1" b="2". The next search starts at the same position because the rest
        // of the text has moved up to it.
        text.erase(at, text.find('"', at + key.size()) + 1 - at);
    }
    return text;
}

TEST_F(UnitParticleSystemTest, SaveLoadContinueEqualsPlainContinue) {
    ParticleManager plainManager;
    auto *plain = new Open<UnitParticleSystem>(2000);
    configureFamily(plain);
    plainManager.manage(plain);
    int frame = 0;
    // The counter is declared outside the loop and stands at 40 afterwards, so the second half
    // continues the movement without a jump.
    for (; frame < 40; ++frame) {
        stepFamily(plainManager, plain, frame);
    }
    XmlNode root("root");
    plain->saveGame(&root);

    ParticleManager restoredManager;
    auto *restored = new Open<UnitParticleSystem>(2000);
    restored->loadGame(root.getChild("UnitParticleSystem"));
    // Compared before any further step, so a fault in the load itself is told apart from one that
    // appears while running on.
    EXPECT_EQ(elementText(*root.getChildAt(0)), savedText(*restored));
    restoredManager.manage(restored);
    // Only the parent was handed over; the count of 2 shows that the manager took the child as
    // well.
    ASSERT_EQ(2, restoredManager.getParticleSystemCount());

    // Recording starts in both after the load, so the lists don't contain the plain system's first
    // 40 frames.
    plain->recording = restored->recording = true;
    for (int end = frame + 120; frame < end; ++frame) {
        stepFamily(plainManager, plain, frame);
        stepFamily(restoredManager, restored, frame);
        // Compared after each frame and fatal, so the test stops at the frame where the two first
        // differ.
        ASSERT_EQ(plain->getRandom().getLastNumber(), restored->getRandom().getLastNumber());
        ASSERT_EQ(plain->getChild(0)->getRandom().getLastNumber(), restored->getChild(0)->getRandom().getLastNumber());
    }
    EXPECT_EQ(withoutAliveCounts(savedText(*plain)), withoutAliveCounts(savedText(*restored)));
    EXPECT_EQ(plain->emitted.size(), restored->emitted.size());
    // Two empty lists would be equal too. At 2 particles per update, 120 frames give about 240, so
    // more than 200 must be there.
    EXPECT_GT(plain->emitted.size(), 200u);
    EXPECT_TRUE(plain->emitted == restored->emitted);
}

// Every shape and mode over a thousand updates: two runs give the same
// particles bit for bit, and the sum is the one every peer computes.
TEST_F(UnitParticleSystemTest, SameSettingsGiveBitIdenticalRuns) {
    const auto run = []() {
        // The light colour is static, so it is set inside the lambda and both runs start under the
        // same light.
        UnitParticleSystem::lightColor = Vec3f(0.8f, 0.7f, 0.9f);
        std::vector<std::unique_ptr<UnitParticleSystem>> systems;
        for (int shape = 0; shape < 3; ++shape) {
            // Mode 0 uses the radius-based start energy. Mode 1 turns on the relative, fixed and
            // daylight settings and 2 alternations. With three shapes that makes six systems.
            for (int mode = 0; mode < 2; ++mode) {
                auto system = std::make_unique<UnitParticleSystem>(300);
                system->setShape(shape);
                system->setRelative(mode == 1);
                system->setFixed(mode == 1);
                system->setIsDaylightAffected(mode == 1);
                system->setRadiusBasedStartenergy(mode == 0);
                system->setAlternations(mode * 2);
                system->setRadius(1.25f);
                system->setMinRadius(0.5f);
                system->setAngle(40.0f);
                system->setGravity(0.001f);
                system->setSpeedUpRelative(0.001f);
                system->setSpeedUpConstant(0.002f);
                system->setRotation(33.0f);
                system->setDirection(Vec3f(0.3f, 0.9f, 0.1f));
                // A fractional rate makes the number of new particles differ between updates, so
                // the carried remainder is part of the check.
                system->setEmissionRate(3.3f);
                system->setMaxParticleEnergy(120);
                systems.push_back(std::move(system));
            }
        }
        Shared::Util::Checksum crc;
        for (int step = 0; step < 1000; ++step) {
            for (auto &system : systems) {
                // Only the fixed systems move, 0.01 further in each step, which makes them carry
                // their live particles along.
                if (system->getFixed()) {
                    system->setPos(Vec3f(0.01f * static_cast<float>(step), 0.0f, 0.0f));
                }
                system->update();
                // Added after each update, not just at the end, so a difference in a particle that
                // has since died still changes the sum.
                addLiveParticles(crc, *system);
            }
        }
        return crc.getSum();
    };
    const uint32_t first = run();
    // A second run in the same process would differ if the first left anything behind in shared
    // state.
    EXPECT_EQ(first, run());
    // Two runs can agree with each other and still both have changed. The fixed sum also catches a
    // new order of draws or of calculations that is the same in both.
    EXPECT_EQ(887496532u, first);
}

}  // namespace
