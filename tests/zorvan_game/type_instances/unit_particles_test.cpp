// The effects a unit wears, drawn into a particle manager of the test's own:
// damage effects by hit points (the archer of the test tree has one effect
// for 0..40 % and one without a range), fire and smoke of a burnable type,
// timed skill effects, and effects that end or outlive their unit.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../graphics/particle_type_test_support.h"
#include "fixture_match.h"
#include "graphics/fire_particle_system.h"
#include "graphics/particle_manager.h"
#include "graphics/renderer.h"
#include "graphics/unit_particle_system.h"
#include "types/skill_type.h"

using namespace Zorvan::Game;
using Shared::Graphics::FireParticleSystem;
using Shared::Graphics::ParticleSystem;
using Shared::Graphics::UnitParticleSystem;

namespace {

class UnitParticlesTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        Renderer::setLoaderInterface(&renderer);
        Renderer::setGameParticleManager(&manager);
        archerType = unitType(north, "archer");
    }
    void TearDown() override {
        FixtureMatch::TearDown();
        manager.end();
        Renderer::setGameParticleManager(nullptr);
        Renderer::setLoaderInterface(nullptr);
    }

    // A born archer of the north with that many hit points (of 250).
    Unit *archer(int hp) {
        Unit *unit = born(nextId, archerType, northFaction, Vec2i(2 * (nextId % 7), 2 * (nextId / 7)));
        ++nextId;
        unit->setHp(hp);
        return unit;
    }

    static bool fading(const ParticleSystem *particleSystem) {
        return particleSystem->getState() == ParticleSystem::sFade;
    }
    // The systems of the manager that the unit owns.
    int ownedBy(const Unit *unit) const {
        const auto &systems = manager.getParticleSystems();
        return static_cast<int>(std::count_if(systems.begin(), systems.end(), [unit](const ParticleSystem *system) {
            return system->getParticleOwner() == unit;
        }));
    }
    const UnitParticleSystem *damageEffect(const Unit *unit, int typeIndex) const {
        const auto found = unit->getDamageParticleSystemsInUse().find(typeIndex);
        return found == unit->getDamageParticleSystemsInUse().end() ? nullptr : found->second;
    }

    ZorvanTest::TestRenderer renderer{false};
    Shared::Graphics::ParticleManager manager;
    const UnitType *archerType = nullptr;
    int nextId = 1;
};

// Index 0 of the archer's damage effects has the 0..40 % range, index 1 none.
const int rangedEffect = 0;
const int plainEffect = 1;

TEST_F(UnitParticlesTest, DamageEffectsFireAndSmokeAppearBelowHalfTheMaximum) {
    const struct {
        int hp;
        bool plain, ranged;
    } cases[] = {
        {124, true, false},  // 124 < 250 / 2; 49 % is outside 0..40 %
        {100, true, true},   // 40 % is inside
        {1, true, true},
        {125, false, false},  // not below half
        {0, false, true},     // no fire at 0 hp; the range rule runs in every case
    };
    for (const auto &c : cases) {
        Unit *unit = archer(c.hp);
        unit->showDamageParticles();
        EXPECT_EQ(c.plain, damageEffect(unit, plainEffect) != nullptr) << c.hp;
        EXPECT_EQ(c.ranged, damageEffect(unit, rangedEffect) != nullptr) << c.hp;
        EXPECT_EQ(c.plain, unit->getFire() != nullptr) << c.hp;
        EXPECT_EQ(c.plain ? 1u : 0u, unit->getSmokeParticleSystems().size()) << c.hp;
        EXPECT_EQ(unit->getDamageParticleSystems().size(), unit->getDamageParticleSystemsInUse().size());
        EXPECT_EQ((c.plain ? 3 : 0) + (c.ranged ? 1 : 0), ownedBy(unit)) << c.hp;
    }
}

// A headless server draws no effects while its players' programs do: the
// same unit must give the same checksum on both.
TEST_F(UnitParticlesTest, EffectsAUnitWearsLeaveItsChecksumAsItIs) {
    Unit *unit = archer(10);
    const uint32_t plain = unit->getCRC().getSum();
    unit->showDamageParticles();
    ASSERT_NE(nullptr, unit->getFire());
    ASSERT_FALSE(unit->getDamageParticleSystems().empty());
    EXPECT_EQ(plain, unit->getCRC().getSum());
}

TEST_F(UnitParticlesTest, FireAndSmokeTakeTheirSizesFromTheUnitType) {
    Unit *unit = archer(10);
    unit->showDamageParticles();
    const auto *fire = dynamic_cast<const FireParticleSystem *>(unit->getFire());
    ASSERT_NE(nullptr, fire);
    // The archer's size is 1; sizes keep six decimals, radii all of them.
    const float third = 1.0f / 3.0f;
    EXPECT_FLOAT_EQ(third, fire->getRadius());
    EXPECT_FLOAT_EQ(0.333333f, fire->getParticleSize());
    EXPECT_FLOAT_EQ(2.5f / 40.0f, fire->getSpeed());
    ASSERT_EQ(1u, unit->getSmokeParticleSystems().size());
    const UnitParticleSystem *smoke = unit->getSmokeParticleSystems()[0];
    EXPECT_FLOAT_EQ(third, smoke->getRadius());
    EXPECT_FLOAT_EQ(0.8f, smoke->getParticleSize());
    EXPECT_FLOAT_EQ(0.6f, smoke->getSizeNoEnergy());
    EXPECT_EQ(ParticleSystem::bmBlack, smoke->getBlendMode());
    EXPECT_EQ(400, smoke->getParticleCount());
    EXPECT_EQ(150, smoke->getMaxParticleEnergy());

    unit->showDamageParticles();
    EXPECT_EQ(1u, unit->getFireParticleSystems().size()) << "one fire while it burns";
}

TEST_F(UnitParticlesTest, WithoutUnitParticlesOnlyTheFireBurns) {
    UnitSettings settings;
    settings.unitParticles = false;
    match->world.setUnitSettings(settings);
    Unit *unit = archer(10);
    unit->showDamageParticles();
    EXPECT_NE(nullptr, unit->getFire());
    EXPECT_TRUE(unit->getSmokeParticleSystems().empty());
    EXPECT_TRUE(unit->getDamageParticleSystems().empty());
    EXPECT_EQ(1, ownedBy(unit));
}

TEST_F(UnitParticlesTest, HealingAboveHalfFadesEveryEffectAndLeavesNoEntry) {
    Unit *unit = archer(100);
    unit->showDamageParticles();
    const UnitParticleSystem *plain = damageEffect(unit, plainEffect);
    const UnitParticleSystem *ranged = damageEffect(unit, rangedEffect);
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, ranged);
    const ParticleSystem *fire = unit->getFire();
    const UnitParticleSystem *smoke = unit->getSmokeParticleSystems()[0];

    unit->setHp(125);
    unit->hideDamageParticles(false);
    EXPECT_EQ(plain, damageEffect(unit, plainEffect)) << "at half the plain effect stays";
    EXPECT_EQ(nullptr, damageEffect(unit, rangedEffect)) << "50 % is outside 0..40 %";
    EXPECT_TRUE(fading(ranged));
    EXPECT_NE(nullptr, unit->getFire());
    unit->setHp(100);
    unit->showDamageParticles();
    ranged = damageEffect(unit, rangedEffect);
    ASSERT_NE(nullptr, ranged);

    unit->setHp(200);
    unit->hideDamageParticles(false);
    // The effect without a range goes first; the ranged one, standing after
    // it, must not be taken in its place and left running.
    EXPECT_TRUE(unit->getDamageParticleSystems().empty());
    EXPECT_TRUE(unit->getDamageParticleSystemsInUse().empty());
    EXPECT_TRUE(unit->getSmokeParticleSystems().empty());
    EXPECT_EQ(nullptr, unit->getFire());
    const ParticleSystem *effects[] = {plain, ranged, fire, smoke};
    for (const ParticleSystem *system : effects) {
        EXPECT_TRUE(fading(system));
    }
}

TEST_F(UnitParticlesTest, AnEffectThatEndedLeavesNoKeyAndStartsAgain) {
    Unit *unit = archer(100);
    unit->showDamageParticles();
    std::vector<ParticleSystem *> ended{const_cast<UnitParticleSystem *>(damageEffect(unit, plainEffect)),
                                        unit->getFire()};
    manager.cleanupParticleSystems(ended);
    EXPECT_EQ(nullptr, damageEffect(unit, plainEffect));
    EXPECT_NE(nullptr, damageEffect(unit, rangedEffect));
    EXPECT_EQ(1u, unit->getDamageParticleSystems().size());
    EXPECT_EQ(nullptr, unit->getFire());
    EXPECT_TRUE(unit->getFireParticleSystems().empty());

    unit->decHp(1);
    EXPECT_NE(nullptr, damageEffect(unit, plainEffect)) << "a later hit starts it again";
    EXPECT_NE(nullptr, unit->getFire());
    EXPECT_EQ(2u, unit->getDamageParticleSystems().size());
}

TEST_F(UnitParticlesTest, AttackEffectsAreForgottenWhenTheyEnd) {
    Unit *unit = archer(250);
    auto *first = new UnitParticleSystem(10);
    auto *second = new UnitParticleSystem(10);
    for (UnitParticleSystem *system : {first, second}) {
        system->setParticleOwner(unit);
        manager.manage(system);
        unit->addAttackParticleSystem(system);
    }
    std::vector<ParticleSystem *> ended{first};
    manager.cleanupParticleSystems(ended);
    ASSERT_EQ(1u, unit->getAttackParticleSystems().size());
    EXPECT_EQ(second, unit->getAttackParticleSystems()[0]);
}

TEST_F(UnitParticlesTest, TimedSkillEffectsStartAndEndWithinTheCycle) {
    Unit *unit = archer(250);
    unit->setCurrSkill(archerType->getSkillType("shoot_skill", scAttack));
    EXPECT_TRUE(unit->getUnitParticleSystems().empty()) << "both effects wait for their start time";
    float started = -1.0f;
    float ended = -1.0f;
    for (int frame = 0; frame < 200 && ended < 0.0f; ++frame) {
        unit->updateTimedParticles();
        const float fraction = static_cast<float>(unit->getAnimProgress()) / 100000.0f;
        if (started < 0.0f && !unit->getUnitParticleSystems().empty()) started = fraction;
        if (started >= 0.0f && unit->getUnitParticleSystems().empty()) ended = fraction;
        unit->update();
    }
    // The dust of the skill runs from 0.1 to 0.9 of the cycle; the ranged
    // muzzle effect waits for a start time and is never queued.
    EXPECT_GE(started, 0.1f);
    EXPECT_LT(started, 0.2f);
    EXPECT_GE(ended, 0.9f);
    EXPECT_LT(ended, 1.0f);
}

TEST_F(UnitParticlesTest, ASkillChangeFadesTheSkillEffects) {
    Unit *unit = archer(250);
    unit->setCurrSkill(archerType->getSkillType("shoot_skill", scAttack));
    for (int frame = 0; frame < 200 && unit->getUnitParticleSystems().empty(); ++frame) {
        unit->updateTimedParticles();
        unit->update();
    }
    ASSERT_EQ(1u, unit->getUnitParticleSystems().size());
    const UnitParticleSystem *dust = unit->getUnitParticleSystems()[0];
    unit->setCurrSkill(scStop);
    EXPECT_TRUE(unit->getUnitParticleSystems().empty());
    EXPECT_TRUE(fading(dust));
}

TEST_F(UnitParticlesTest, HidingAUnitHidesEveryEffectItWears) {
    // Damage effects, fire and smoke, the dust of its attack, and the
    // rally it gives itself (its own and the received effect).
    Unit *unit = archer(10);
    unit->showDamageParticles();
    unit->setCurrSkill(archerType->getSkillType("shoot_skill", scAttack));
    for (int frame = 0; frame < 200 && unit->getUnitParticleSystems().empty(); ++frame) {
        unit->updateTimedParticles();
        unit->update();
    }
    ASSERT_FALSE(unit->getUnitParticleSystems().empty());
    ASSERT_EQ(1, unit->getAttackBoostEffectCount());
    ASSERT_NE(nullptr, unit->getAttackBoostEffect(0)->getParticleSystem());
    const int worn = ownedBy(unit);
    EXPECT_EQ(4 + static_cast<int>(unit->getUnitParticleSystems().size()) + 2, worn)
        << "the boost effects are owned by the unit too";
    for (const bool visible : {false, true}) {
        unit->setVisible(visible);
        EXPECT_EQ(visible, unit->isVisible());
        for (const ParticleSystem *system : manager.getParticleSystems()) {
            if (system->getParticleOwner() == unit) {
                EXPECT_EQ(visible, system->ParticleSystem::isVisible()) << system->toString();
            }
        }
    }
}

TEST_F(UnitParticlesTest, ABoostEffectWearsItsFactionsTeamColour) {
    ZorvanTest::TestTexture2D teamColours;
    teamColours.getPixmap()->init(2, 2, 3);
    teamColours.getPixmap()->setPixel(0, 0, Shared::Graphics::Vec3f(0.2f, 0.4f, 0.6f));
    northFaction->setTexture(&teamColours);
    Unit *unit = archer(250);
    unit->setCurrSkill(archerType->getSkillType("shoot_skill", scAttack));
    unit->update();
    ASSERT_EQ(1, unit->getAttackBoostEffectCount()) << "the archer rallies itself";
    const ParticleSystem *effect = unit->getAttackBoostEffect(0)->getParticleSystem();
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(unit, effect->getParticleOwner());
    EXPECT_NEAR(0.2f, effect->getFactionColor().x, 0.002f);
    EXPECT_NEAR(0.4f, effect->getFactionColor().y, 0.002f);
    EXPECT_NEAR(0.6f, effect->getFactionColor().z, 0.002f);
    northFaction->setTexture(nullptr);
}

TEST_F(UnitParticlesTest, EffectsThatOutliveTheirUnitForgetIt) {
    std::unique_ptr<Unit> unit = match->newUnit(90, archerType, northFaction, Vec2i(12, 12));
    unit->setHp(10);
    unit->showDamageParticles();
    ASSERT_EQ(4, ownedBy(unit.get()));
    const Unit *gone = unit.get();
    unit.reset();
    EXPECT_EQ(0, ownedBy(gone));
    for (const ParticleSystem *system : manager.getParticleSystems()) {
        EXPECT_TRUE(fading(system));
    }
    // They play out with no owner to tell (the sanitizer build sees any
    // call into the deleted unit).
    for (int frame = 0; frame < 2000 && manager.getParticleSystemCount() > 0; ++frame) {
        manager.update();
    }
    EXPECT_EQ(0, manager.getParticleSystemCount());
}

}  // namespace
