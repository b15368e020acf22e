// Fire, rain and snow: their emission, aging, drawing and saved games, and the
// bit-for-bit reproducibility of all three.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "graphics/fire_particle_system.h"
#include "graphics/particle_math.h"
#include "graphics/rain_particle_system.h"
#include "graphics/snow_particle_system.h"
#include "particle_test_tools.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using namespace ZorvanTest;
using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::RandomGen;
using Shared::Xml::XmlNode;

namespace {

using OpenFire = Open<FireParticleSystem>;

// One kind, made ready to run: placed above the ground, seeded.
struct Kind {
    const char *name;
    // Makes a new system at each call, so two calls with one seed give independent systems to
    // compare.
    std::function<std::unique_ptr<ParticleSystem>(int32_t seed)> make;
};

// Places the system at y 10, so that rain and snow have room to fall before they reach the ground.
// The count is the size of the particle pool.
template <class System>
std::unique_ptr<ParticleSystem> placed(int32_t seed, int count) {
    auto system = std::make_unique<Open<System>>(count);
    system->seed(seed);
    system->setPos(Vec3f(3.5f, 10.0f, -2.0f));
    return system;
}

// The checksum test picks a kind by its position here: 0 is fire, 1 rain and 2 snow. Reordering
// the entries would pair its sums with the wrong kinds. The casts are valid because placed has
// just made that very type.
const Kind kinds[] = {
    {"fire", [](int32_t seed) { return placed<FireParticleSystem>(seed, 5000); }},
    {"rain",
     [](int32_t seed) {
         auto system = placed<RainParticleSystem>(seed, 2000);
         static_cast<RainParticleSystem *>(system.get())->setWind(30.0f, 0.05f);
         return system;
     }},
    {"snow",
     [](int32_t seed) {
         auto system = placed<SnowParticleSystem>(seed, 2000);
         static_cast<SnowParticleSystem *>(system.get())->setWind(200.0f, 0.01f);
         return system;
     }},
};

// The sum of every live record after each of 1000 updates.
uint32_t runCrc(ParticleSystem &system) {
    Shared::Util::Checksum crc;
    for (int step = 0; step < 1000; ++step) {
        system.update();
        addLiveParticles(crc, system);
        // The generator's state is summed too, so an extra or missing draw shows even when no live
        // particle reveals it.
        crc.addInt(system.getRandom().getLastNumber());
    }
    return crc.getSum();
}

TEST(WeatherAndFire, SameSeedsGiveTheSameParticlesBitForBit) {
    struct Case {
        int kind;
        int32_t seed;
        // The recorded sum of a whole run. It changes with any difference in the order of draws,
        // the arithmetic or the particle records, down to one bit.
        uint32_t crc;
    } cases[] = {{0, 17, 145957227u}, {1, 17, 2885548276u}, {2, 17, 4067884576u}, {0, 4242, 2823834779u}};
    for (const Case &c : cases) {
        auto first = kinds[c.kind].make(c.seed);
        auto second = kinds[c.kind].make(c.seed);
        const uint32_t firstCrc = runCrc(*first);
        // Comparing two fresh systems shows that a run depends on nothing left over from another
        // one. The recorded sum below then ties the result to a fixed value.
        EXPECT_EQ(firstCrc, runCrc(*second)) << kinds[c.kind].name;
        EXPECT_EQ(firstCrc, c.crc) << kinds[c.kind].name << " seed " << c.seed;
    }
}

// Particles are not saved (the restored records are zeros that die out), but
// everything else is: after a load the system goes on emitting exactly the
// particles the uninterrupted one emits, draw for draw, and saves the same.
template <class System>
void checkSaveLoadContinue(int poolSize, const std::function<void(System &)> &restoreUnsaved,
                           const std::function<const XmlNode *(const XmlNode &)> &element) {
    Open<System> plain(poolSize);
    plain.setPos(Vec3f(3.5f, 10.0f, -2.0f));
    restoreUnsaved(plain);
    // Running on before the save makes it catch the system mid-course, with its generator and
    // emission state moved on from their starting values.
    for (int step = 0; step < 120; ++step) {
        plain.update();
    }
    XmlNode root("root");
    plain.saveGame(&root);

    // No position is set here: it has to come out of the save.
    Open<System> restored(poolSize);
    restored.loadGame(element(root));
    // Whatever the save leaves out must be set again before the two systems run side by side, or
    // their new particles would differ.
    restoreUnsaved(restored);
    XmlNode again("root");
    restored.saveGame(&again);
    // Saving straight after loading must give the same text, so a value that is lost or rounded
    // differently on the way shows here.
    EXPECT_EQ(elementText(again), elementText(root));

    // Recording starts after the load, so the lists hold new particles and leave out the restored
    // records, which do differ.
    plain.recording = restored.recording = true;
    for (int step = 0; step < 400; ++step) {
        plain.update();
        restored.update();
        // The assertion stops at the first step where the draws part, which is nearer to the cause
        // than a difference in the final lists.
        ASSERT_EQ(restored.getRandom().getLastNumber(), plain.getRandom().getLastNumber());
    }
    EXPECT_EQ(restored.emitted.size(), plain.emitted.size());
    // Guards against two empty lists comparing equal: 400 updates must have emitted more than one
    // particle each on average.
    EXPECT_GT(plain.emitted.size(), 400u);
    EXPECT_TRUE(restored.emitted == plain.emitted);
    EXPECT_EQ(restored.getEmissionState(), plain.getEmissionState());
}

TEST(WeatherAndFire, SaveLoadContinueEqualsPlainContinue) {
    // Rain and snow save straight into the node they are given, while fire adds an element of its
    // own, which its case below has to fetch. The returned pointer stays valid because the root
    // belongs to the caller.
    const auto rootElement = [](const XmlNode &root) { return &root; };
    {
        SCOPED_TRACE("fire");
        // Fire needs nothing set again, as its save includes the wind.
        checkSaveLoadContinue<FireParticleSystem>(
            5000, [](FireParticleSystem &) {}, [](const XmlNode &root) { return root.getChild("FireParticleSystem"); });
    }
    {
        SCOPED_TRACE("rain");
        // The wind is no part of a weather save; the game sets it again.
        checkSaveLoadContinue<RainParticleSystem>(
            2000, [](RainParticleSystem &rain) { rain.setWind(30.0f, 0.05f); }, rootElement);
    }
    {
        SCOPED_TRACE("snow");
        checkSaveLoadContinue<SnowParticleSystem>(
            2000, [](SnowParticleSystem &snow) { snow.setWind(200.0f, 0.01f); }, rootElement);
    }
}

TEST(WeatherAndFire, RestoredRecordsDieOut) {
    // The plus turns each lambda into a plain function pointer, so the three share one type and
    // can stand in one list.
    for (auto make : {+[]() -> std::unique_ptr<ParticleSystem> { return std::make_unique<FireParticleSystem>(100); },
                      +[]() -> std::unique_ptr<ParticleSystem> { return std::make_unique<RainParticleSystem>(100); },
                      +[]() -> std::unique_ptr<ParticleSystem> { return std::make_unique<SnowParticleSystem>(100); }}) {
        auto saved = make();
        saved->setPos(Vec3f(0.0f, 50.0f, 0.0f));
        saved->update();
        saved->update();
        XmlNode root("root");
        saved->saveGame(&root);
        auto restored = make();
        restored->loadGame(root.hasChild("FireParticleSystem") ? root.getChild("FireParticleSystem") : &root);
        ASSERT_GT(restored->getAliveParticleCount(), 0);
        // Fading stops new particles, so the count below covers the restored records alone.
        restored->fade();
        // A dead record's place goes to the last live one, which waits for the
        // next update, so each update halves the restored records.
        for (int step = 0; step < 8; ++step) {
            // Eight updates are enough for the whole pool: even 100 records would go 50, 25, 12,
            // 6, 3, 1, 0 in seven.
            restored->update();
        }
        EXPECT_EQ(restored->getAliveParticleCount(), 0) << restored->getParticleSystemType();
    }
}

TEST(WeatherAndFire, WindFromHeadingAndSpeed) {
    struct Case {
        float angle, speed;
        Vec3f wind;
    } cases[] = {{90.0f, 1.0f, {1.0f, 0.0f, 0.0f}}, {0.0f, 1.0f, {0.0f, 0.0f, 1.0f}}, {180.0f, 2.0f, {0.0f, 0.0f, -2.0f}}};
    for (const Case &c : cases) {
        RainParticleSystem rain(1);
        // The angle is in degrees, measured from the z axis towards x: x is speed times sine and z
        // is speed times cosine. So 180 at speed 2 gives z = 2 × -1 = -2.
        rain.setWind(c.angle, c.speed);
        EXPECT_NEAR(rain.getWindSpeed().x, c.wind.x, 1e-6f) << c.angle;
        EXPECT_EQ(rain.getWindSpeed().y, 0.0f);
        // The tolerance covers the rounding of sine and cosine, which need not give an exact 0 at
        // 90 degrees.
        EXPECT_NEAR(rain.getWindSpeed().z, c.wind.z, 1e-6f) << c.angle;
    }
}

// The draws of a fire particle: energy variation, angle, distance from the
// centre. A chosen generator state puts the distance draw at the rim (the
// range's upper end) or the centre.
TEST(FireParticleSystem, RimParticlesAreBrightestAndLiveLongest) {
    struct Case {
        int32_t distanceDrawState;
        // The distance from the centre as a share of the radius, without sign. Both ends of the
        // generator's range, 0 and modulus - 1, therefore mean the rim with 1, and the middle
        // state means the centre with 0.
        float radiusRatio;
    } cases[] = {{RandomGen::modulus - 1, 1.0f}, {0, 1.0f}, {(RandomGen::modulus - 1) / 2, 0.0f}};
    for (const Case &c : cases) {
        OpenFire fire(10);
        // Even at rate 0 the first update emits one particle, which gives the test a single one to
        // examine.
        fire.setEmissionRate(0.0f);
        fire.setMaxParticleEnergy(200);
        fire.setVarParticleEnergy(10);
        // Sets the generator three draws back, so that the third draw of the update arrives at the
        // chosen state.
        fire.seed(randomStateBefore(c.distanceDrawState, 3));
        fire.update();
        ASSERT_EQ(fire.getAliveParticleCount(), 1);

        RandomGen after;
        after.setLastNumber(c.distanceDrawState);
        // The variation that ends up in the energy is the draw after the distance, so a second
        // generator carries on from the chosen state to predict it.
        const int variation = after.randRange(-10, 10);
        const Particle &particle = *fire.getParticle(0);
        // At the rim this is 200 plus the variation, at the centre the variation alone.
        EXPECT_EQ(particle.energy, static_cast<int>(200 * c.radiusRatio) + variation) << c.distanceDrawState;
        // Half of the brightness is fixed and half grows with the distance: red is 0.5 at the
        // centre and 1.0 at the rim, green 0.25 and 0.5. Alpha follows red.
        const float red = 1.0f * 0.5f * c.radiusRatio + 0.5f;
        const float green = 0.5f * 0.5f * c.radiusRatio + 0.25f;
        EXPECT_EQ(particle.color, Vec4f(red, green, 0.0f, red)) << c.distanceDrawState;
        // The previous position starts at the system's centre, not at the particle's own place.
        EXPECT_EQ(particle.lastPos, fire.getPos());
        EXPECT_EQ(particle.size, 0.6f);
    }
}

TEST(FireParticleSystem, BlueKeepsWhileTheRestDecays) {
    OpenFire fire(10);
    fire.setEmissionRate(0.0f);
    // A white end colour would show up if the colour were blended towards it. The expected values
    // below only shrink.
    fire.setColorNoEnergy(Vec4f(1.0f, 1.0f, 1.0f, 1.0f));
    fire.update();
    Vec4f expected = fire.getParticle(0)->color;
    const float startSpeedX = fire.getParticle(0)->speed.x;
    for (int step = 0; step < 5; ++step) {
        fire.update();
        // Multiplying step by step repeats the system's own rounding, which the exact comparison
        // needs; one multiplication by the fifth power could differ in the last bit. A red of 1.0
        // goes to 0.98, then 0.9604.
        expected = Vec4f(expected.x * 0.98f, expected.y * 0.98f, expected.z, expected.w * 0.98f);
    }
    EXPECT_EQ(fire.getParticle(0)->color, expected);
    EXPECT_EQ(fire.getParticle(0)->speed.x, startSpeedX);  // no wind: 0 × 1.001 stays 0
}

TEST(FireParticleSystem, ZeroRadiusGivesAColumnOfFullEnergy) {
    OpenFire fire(100);
    fire.setRadius(0.0f);
    // Without variation the energy can be compared exactly.
    fire.setVarParticleEnergy(0);
    fire.update();
    for (int i = 0; i < fire.getAliveParticleCount(); ++i) {
        // With radius 0 the share of the radius would be 0 / 0. The full energy of 250 and the
        // full colour show that it counts as 1, as at the rim.
        EXPECT_EQ(fire.getParticle(i)->energy, 250);
        EXPECT_EQ(fire.getParticle(i)->pos.x, 0.0f);
        EXPECT_EQ(fire.getParticle(i)->color, Vec4f(1.0f, 0.5f, 0.0f, 1.0f));
    }
}

TEST(WeatherAndFire, NegativeRadiusOrSpeedMakesEmissionRaise) {
    FireParticleSystem fire(10);
    // The setters accept negative values without complaint; the error comes with the first update
    // that has to emit.
    fire.setRadius(-1.0f);
    EXPECT_THROW(fire.update(), talvor_runtime_error);
    RainParticleSystem rain(10);
    rain.setSpeed(-0.2f);
    EXPECT_THROW(rain.update(), talvor_runtime_error);
    SnowParticleSystem snow(10);
    snow.setRadius(-3.0f);
    EXPECT_THROW(snow.update(), talvor_runtime_error);
}

TEST(RainParticleSystem, DropDiesWhenItFallsBelowTheGroundWhateverItsEnergy) {
    RainParticleSystem rain(10);
    rain.setEmissionRate(0.0f);
    // A drop falls by 0.2 in an update. The first update emits it at 0.3 without moving it, the
    // second takes it to 0.1 and the third to -0.1, below the ground.
    rain.setPos(Vec3f(0.0f, 0.3f, 0.0f));
    rain.update();
    ASSERT_EQ(rain.getAliveParticleCount(), 1);
    // With this much energy left after one update, the early death below can only come from the
    // height.
    EXPECT_EQ(rain.getParticle(0)->energy, 10000);
    EXPECT_EQ(rain.getParticle(0)->color, Vec4f(0.5f, 0.5f, 0.5f, 0.3f));
    rain.update();
    EXPECT_EQ(rain.getAliveParticleCount(), 1);  // at 0.1
    rain.update();
    EXPECT_EQ(rain.getAliveParticleCount(), 0);  // at -0.1
}

TEST(SnowParticleSystem, FlakesStartInTheSquareAndFallSlowly) {
    SnowParticleSystem snow(100);
    snow.setPos(Vec3f(100.0f, 20.0f, 100.0f));
    snow.update();
    ASSERT_EQ(snow.getAliveParticleCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Particle &flake = *snow.getParticle(i);
        // The square reaches 30 to either side of the system's position, which is the default
        // radius of snow.
        EXPECT_LE(std::abs(flake.pos.x - 100.0f), 30.0f);
        EXPECT_LE(std::abs(flake.pos.z - 100.0f), 30.0f);
        EXPECT_EQ(flake.pos.y, 20.0f);
        // The fall speed varies by up to 0.005 around 0.05, and the extra 0.0001 leaves room for
        // rounding. Sideways drift has the same spread around 0.
        EXPECT_NEAR(flake.speed.y, -0.05f, 0.0051f);
        EXPECT_NEAR(flake.speed.x, 0.0f, 0.0051f);
        EXPECT_EQ(flake.speed.z, 0.0f);
    }
}

TEST(WeatherAndFire, RainIsDrawnAsLinesEvenWhenInactive) {
    struct Case {
        std::function<std::unique_ptr<ParticleSystem>()> make;
        // The renderer calls expected while the system is active and after it is switched off. An
        // empty list means that nothing is drawn.
        std::vector<std::string> active, inactive;
    } cases[] = {
        {[] { return std::make_unique<RainParticleSystem>(1); }, {"alphaLines"}, {"alphaLines"}},
        {[] { return std::make_unique<SnowParticleSystem>(1); }, {"quads"}, {}},
        {[] { return std::make_unique<FireParticleSystem>(1); }, {"quads"}, {}},
    };
    for (const Case &c : cases) {
        auto system = c.make();
        RecordingParticleRenderer renderer;
        system->render(&renderer, nullptr);
        EXPECT_EQ(renderer.calls, c.active);
        // Cleared so that the second comparison sees the calls of the inactive system alone.
        renderer.calls.clear();
        system->setActive(false);
        system->render(&renderer, nullptr);
        EXPECT_EQ(renderer.calls, c.inactive);
    }
}

TEST(WeatherAndFire, SavedGameKeepsTheFiresRadiusAndWindButNotTheWeathers) {
    XmlNode root("root");
    FireParticleSystem fire(10);
    fire.setRadius(1.75f);
    fire.saveGame(&root);
    XmlNode *fireElement = root.getChild("FireParticleSystem");
    // The state common to all particle systems sits in a nested element, beside the fire's own
    // attributes.
    ASSERT_TRUE(fireElement->hasChild("ParticleSystem"));
    EXPECT_EQ(fireElement->getAttribute("radius")->getValue(), "1.750000");
    // This fire has no wind of its own, so a value written into the save by hand proves that
    // loading reads the attribute.
    fireElement->getAttribute("windSpeed")->setValue("x [0.5] y [0] z [-0.25]");
    FireParticleSystem loadedFire(10);
    loadedFire.loadGame(fireElement);
    EXPECT_EQ(loadedFire.getRadius(), 1.75f);
    EXPECT_EQ(loadedFire.getWindSpeed(), Vec3f(0.5f, 0.0f, -0.25f));

    RainParticleSystem rain(10);
    rain.setRadius(5.0f);
    rain.setWind(90.0f, 1.0f);
    XmlNode rainRoot("root");
    rain.saveGame(&rainRoot);
    // Rain adds the common element and nothing else, so there is no place for its radius or wind.
    EXPECT_EQ(rainRoot.getChildCount(), 1u);
    RainParticleSystem loadedRain(10);
    loadedRain.loadGame(&rainRoot);
    // The loaded rain has the default radius of 20, not the 5 set before saving, and no wind.
    // Whoever loads a weather system has to set both again.
    EXPECT_EQ(loadedRain.getRadius(), 20.0f);
    EXPECT_EQ(loadedRain.getWindSpeed(), Vec3f(0.0f, 0.0f, 0.0f));

    FireParticleSystem partial(10);
    // This alters the element that was loaded above, so it has to come last. A fire without the
    // common part is refused rather than started from defaults.
    fireElement->removeChildren("ParticleSystem");
    EXPECT_THROW(partial.loadGame(fireElement), talvor_runtime_error);
}

TEST(WeatherAndFire, DumpEndsWithTheKindsOwnLines) {
    FireParticleSystem fire(1);
    const std::string fireText = fire.toString();
    // The newline in the search text finds the start of the kind's own block. If it were absent,
    // substr would throw and the test would fail.
    EXPECT_EQ(fireText.substr(fireText.find("\nFireParticleSystem ")),
              "\nFireParticleSystem \nradius = 0.50\nwindSpeed = x [0] y [0] z [0]");
    SnowParticleSystem snow(1);
    const std::string snowText = snow.toString();
    EXPECT_EQ(snowText.substr(snowText.find("\nSnowParticleSystem ")),
              "\nSnowParticleSystem \nwindSpeed = x [0] y [0] z [0]\nradius = 30.00");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // dump begins with the common lines.
    EXPECT_EQ(snowText.rfind("ParticleSystem particles = 1\nrandom = 0\n", 0), 0u);
}

}  // namespace
