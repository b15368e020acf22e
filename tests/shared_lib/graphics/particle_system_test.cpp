// The particle system base: truncation, emission, aging, the pool's
// replacement rule, fading, the synchronisation sum and saved games.
#include "graphics/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include "graphics/particle_math.h"
#include "model_test_tools.h"
#include "particle_test_tools.h"
#include "util/talvor_runtime_error.h"
#include "xml_node_text.h"
#include "xml/xml_node.h"

using namespace ZorvanTest;
using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace {

// Adds nothing but a type number, so whatever the tests observe through it is the behaviour of
// ParticleSystem itself.
class BaseSystem : public ParticleSystem {
public:
    using ParticleSystem::ParticleSystem;
    int getParticleSystemType() const override { return 0; }
};
using OpenBase = Open<BaseSystem>;

// Gives each new particle the next energy of a script and notes the record
// it went into.
class ScriptedSystem : public OpenBase {
public:
    // The script must hold at least one energy, because initParticle takes the position modulo its
    // size. Inside the initialiser, std::move(script) names the parameter, not the member.
    ScriptedSystem(int count, std::vector<int> script) : OpenBase(count), script(std::move(script)) {}
    std::vector<int> chosen;

protected:
    // Replaces the base initialisation instead of extending it: no random number is drawn, and
    // energy is the one field written. The order of emissions alone therefore decides which energy
    // goes where.
    void initParticle(Particle *particle, int) override {
        particle->energy = script[next++ % script.size()];
        // Subtracting the address of record 0 gives the index in the pool, which relies on the
        // records lying in one contiguous array.
        chosen.push_back(static_cast<int>(particle - getParticle(0)));
    }

private:
    std::vector<int> script;
    size_t next = 0;
};

// The cut goes towards zero and does not round: 1.2345678 scaled by a million is 1234567.8, which
// becomes 1234567 and then 1.234567. For 1.0e14 the scaled value would be 1.0e20, above the
// roughly 9.2e18 a 64-bit integer holds, so the input comes back as it is.
TEST(ParticleMath, TruncationCutsToSixDecimalsAndLeavesUnconvertibleValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        float out;
    } cases[] = {
        {1.2345678f, 1.234567f}, {-1.2345678f, -1.234567f}, {0.0000009f, 0.0f}, {250.0f, 250.0f},
        // Scaled beyond 2^63: the conversion is undefined, the value stays.
        {1.0e14f, 1.0e14f},      {-3.0e20f, -3.0e20f},       {inf, inf},        {-inf, -inf},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(truncateDecimal(c.in), c.out) << c.in;
    }
    // NaN compares unequal even to itself, so it cannot stand in the table above, which uses
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(truncateDecimal(nan)));

    EXPECT_EQ(truncateToInt32(-2.9f), -2);
    // Values outside the int32 range end at the nearer limit: 3.0e9 becomes 2147483647. NaN has no
    // nearer limit and becomes 0.
    EXPECT_EQ(truncateToInt32(3.0e9f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(truncateToInt32(-inf), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(truncateToInt32(nan), 0);
    EXPECT_EQ(saturatingAdd(std::numeric_limits<int32_t>::max(), 5), std::numeric_limits<int32_t>::max());
    // The smallest int32 has no positive counterpart, since 2147483648 does not fit; the result
    // stops one short of it.
    EXPECT_EQ(saturatingNegate(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::max());
}

TEST(ParticleSystem, BlendModeWordsMatchExactly) {
    EXPECT_EQ(ParticleSystem::strToBlendMode("normal"), 0);
    EXPECT_EQ(ParticleSystem::strToBlendMode("black"), 1);
    for (const char *word : {"Normal", "nOrmal", " normal", "normal ", "blacK", ""}) {
        try {
            ParticleSystem::strToBlendMode(word);
            ADD_FAILURE() << "accepted [" << word << "]";
        } catch (const talvor_runtime_error &error) {
            // rfind with position 0 can match only at the start, so this tests a prefix: the
            // message must name the word exactly as given, but more text may follow it.
            EXPECT_EQ(std::string(error.what()).rfind(std::string("Unknown particle mode: ") + word, 0), 0u);
        }
    }
}

TEST(ParticleSystem, EmissionCarriesTheFraction) {
    // The emission state starts at 1, each update adds the rate, emits the whole part and keeps
    // the rest. At rate 0.5 the sums are 1.5, 1.0, 0.5, 1.0, 0.5 and 1.0, which emit 1, 1, 0, 1, 0
    // and 1. At rate 15 the initial 1 explains the single 16.
    struct Case {
        float rate;
        std::vector<int> emittedPerUpdate;
    } cases[] = {
        {15.0f, {16, 15, 15}},
        {0.5f, {1, 1, 0, 1, 0, 1}},
        {0.0f, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        BaseSystem system(1000);
        // The difference in live counts equals the emission only while no particle dies. With the
        // default spread of 50 the lowest energy is 50, far more than the six updates of the
        // longest case.
        system.setMaxParticleEnergy(100);
        system.setEmissionRate(c.rate);
        int before = 0;
        for (size_t u = 0; u < c.emittedPerUpdate.size(); ++u) {
            system.update();
            EXPECT_EQ(system.getAliveParticleCount() - before, c.emittedPerUpdate[u]) << c.rate << " update " << u;
            before = system.getAliveParticleCount();
        }
    }
}

TEST(ParticleSystem, NewParticleStartsAtTheEmitterWithDrawnEnergy) {
    BaseSystem system(10);
    system.setPos(Vec3f(1.0f, 2.0f, 3.0f));
    system.setParticleSize(0.25f);
    // With rate 0 the initial emission state of 1 still yields exactly one particle.
    system.setEmissionRate(0.0f);
    system.update();
    ASSERT_EQ(system.getAliveParticleCount(), 1);
    const Particle &particle = *system.getParticle(0);
    // A fresh generator starts in the same state as the system's own, so it predicts the draw.
    // That both end on the same number shows that emission took this one draw and no other; an
    // extra draw would shift every later value.
    Shared::Util::RandomGen expected;
    EXPECT_EQ(particle.energy, 250 + expected.randRange(-50, 50));
    EXPECT_EQ(system.getRandom().getLastNumber(), expected.getLastNumber());
    EXPECT_EQ(particle.pos, Vec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(particle.lastPos, Vec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(particle.color, Vec4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(particle.size, 0.25f);
}

// A record that dies takes the last live record, which is not aged again in
// the same update; speed is applied before acceleration.
TEST(ParticleSystem, DeadRecordTakesTheLastLiveOne) {
    OpenBase system(4);
    system.setEmissionRate(0.0f);
    // Left at its initial 1, the emission state would add a particle even at rate 0 and bring the
    // live count back to three.
    system.setEmissionState(0.0f);
    const int energies[] = {1, 5, 9};
    for (int i = 0; i < 3; ++i) {
        system.record(i).energy = energies[i];
        system.record(i).speed = Vec3f(1.0f, 0.0f, 0.0f);
        system.record(i).accel = Vec3f(0.5f, 0.0f, 0.0f);
    }
    system.setAliveCount(3);
    system.update();
    // Record 0 falls from 1 to 0 and dies, so record 2 with energy 9 moves into its place. The
    // loop goes on to record 1, which ages from 5 to 4, and then ends at the reduced count.
    ASSERT_EQ(system.getAliveParticleCount(), 2);
    EXPECT_EQ(system.getParticle(0)->energy, 9);  // moved, not aged
    EXPECT_EQ(system.getParticle(0)->pos, Vec3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(system.getParticle(1)->energy, 4);
    EXPECT_EQ(system.getParticle(1)->pos, Vec3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(system.getParticle(1)->speed, Vec3f(1.5f, 0.0f, 0.0f));
}

// The full pool's rule, against a plain reference that scans every record
// before every emission; the scripted energies tie often.
TEST(ParticleSystem, FullPoolReplacesTheLeastEnergeticRecordFirstIndexOnTie) {
    // The rates cover a pool that fills slowly, one that overflows at once (16 records, 41 wanted
    // in the first update) and fractional rates whose emission count varies between updates.
    struct Case {
        int poolSize;
        float rate;
    } cases[] = {{8, 1.0f}, {32, 3.7f}, {32, 31.0f}, {16, 40.0f}, {200, 12.5f}};
    std::vector<int> script;
    for (int k = 0; k < 97; ++k) {
        // Energies lie between 1000 and 1010, so there are many ties. In 40 updates a record loses
        // at most 40, so none dies and the reference below needs no rule for deaths.
        script.push_back(1000 + (k * 37) % 11);
    }
    for (const Case &c : cases) {
        ScriptedSystem system(c.poolSize, script);
        system.setEmissionRate(c.rate);

        // The zeros of records not yet used would win every search for the minimum, but the search
        // runs only once the pool is full.
        std::vector<int> energy(static_cast<size_t>(c.poolSize), 0);
        std::vector<int> expected;
        int alive = 0;
        float emissionState = 1.0f;
        size_t next = 0;
        for (int u = 0; u < 40; ++u) {
            system.update();
            // The reference ages before it emits, as the system does. Ageing afterwards would take
            // energy from new particles too and change which record is the weakest.
            for (int i = 0; i < alive; ++i) {
                --energy[i];
            }
            emissionState += c.rate;
            const int n = std::min(static_cast<int>(emissionState), c.poolSize);
            for (int k = 0; k < n; ++k) {
                int index = alive;
                if (alive < c.poolSize) {
                    ++alive;
                } else {
                    // min_element returns the first of several equal minima, which is the tie rule
                    // under test.
                    index = static_cast<int>(std::min_element(energy.begin(), energy.end()) - energy.begin());
                }
                energy[index] = script[next++ % script.size()];
                expected.push_back(index);
            }
            // The whole part is removed before the cap counts, so particles beyond the pool size
            // are lost, not owed to the next update: with rate 40 and 16 records, 41 leaves 0 and
            // not 25. The cut to six decimals must match the system's, or the fractions would
            // drift apart.
            emissionState = truncateDecimal(emissionState - static_cast<float>(static_cast<int>(emissionState)));
        }
        EXPECT_EQ(system.chosen, expected) << "pool " << c.poolSize << " rate " << c.rate;
    }
}

// The pool's rule as written, on energies alone: ageing with the last live
// record moving into a dead one's place, free records first, then the least
// energetic record (the first on a tie).
struct ReferencePool {
    explicit ReferencePool(int size) : energy(static_cast<size_t>(size), 0) {}

    void age() {
        for (int i = 0; i < alive; ++i) {
            // The live count drops inside the condition, so energy[alive] is then the last live
            // record. If the dying record is itself the last, the copy is onto itself; if none is
            // left, nothing is copied. The loop moves on, so the moved record is not aged: 1, 5, 9
            // becomes 9, 4.
            if (--energy[i] <= 0 && --alive > 0) {
                energy[i] = energy[alive];
            }
        }
    }
    // How many particles an update at this rate emits.
    int emissionCount(float rate) {
        emissionState += rate;
        const int whole = static_cast<int>(emissionState);
        emissionState = truncateDecimal(emissionState - static_cast<float>(whole));
        return std::min(whole, static_cast<int>(energy.size()));
    }
    // Claims a free record by raising the live count; in a full pool it changes nothing. The
    // caller must store the new energy before calling again, or the same minimum would be found
    // twice.
    int nextRecord() {
        if (alive < static_cast<int>(energy.size())) {
            return alive++;
        }
        return static_cast<int>(std::min_element(energy.begin(), energy.end()) - energy.begin());
    }

    std::vector<int> energy;
    int alive = 0;
    float emissionState = 1.0f;
};

// The records a full pool replaces are chosen while the pool is aged; here
// particles die in the same updates in which the pool overflows, and the
// system fades and plays again on the way.
TEST(ParticleSystem, ReplacementsChosenWhileAgeingMatchTheRuleWithDeathsAndRestarts) {
    struct Case {
        int poolSize;
        float rate;
    } cases[] = {{8, 3.0f}, {16, 9.5f}, {5, 5.0f}, {40, 7.25f}};
    std::vector<int> script;
    for (int k = 0; k < 89; ++k) {
        // Energies run 1, 6, 4, 2, 7, 5, 3 and repeat. In the pool of 5, the second update ages
        // the first five to 7, 5, 3, 1, then emits 5 into free record 4, 3 over record 3 and 1
        // over record 2. The next 6 goes over record 2 again: a particle can be replaced in the
        // update that emitted it.
        script.push_back(1 + (k * 5) % 7);
    }
    for (const Case &c : cases) {
        ScriptedSystem system(c.poolSize, script);
        system.setEmissionRate(c.rate);
        ReferencePool reference(c.poolSize);
        std::vector<int> expected;
        for (int u = 0; u < 60; ++u) {
            // Fades for updates 20 to 24, then plays again.
            const bool fading = u >= 20 && u < 25;
            system.setState(fading ? ParticleSystem::sFade : ParticleSystem::sPlay);
            system.update();
            reference.age();
            // While fading, emissionCount is not called at all, so the fraction stays frozen and
            // emission resumes from it. Ageing goes on, which empties records before the restart.
            for (int k = fading ? 0 : reference.emissionCount(c.rate); k > 0; --k) {
                const int index = reference.nextRecord();
                // One index is noted per emission, so the length of expected is also the position
                // in the script, in step with the counter in ScriptedSystem.
                reference.energy[static_cast<size_t>(index)] = script[expected.size() % script.size()];
                expected.push_back(index);
            }
        }
        EXPECT_EQ(system.chosen, expected) << "pool " << c.poolSize << " rate " << c.rate;
        EXPECT_EQ(system.getAliveParticleCount(), reference.alive) << "pool " << c.poolSize << " rate " << c.rate;
    }
}

TEST(ParticleSystem, EmptyPoolEmitsNothingAndNeverTouchesARecord) {
    BaseSystem system(0);
    for (int u = 0; u < 3; ++u) {
        system.update();
    }
    EXPECT_EQ(system.getAliveParticleCount(), 0);
    // The generator still shows its starting value 0, so no draw was made for a particle that has
    // no record.
    EXPECT_EQ(system.getRandom().getLastNumber(), 0);
}

TEST(ParticleSystem, StartDelayHoldsBackEveryState) {
    for (int state : {ParticleSystem::sPause, ParticleSystem::sPlay, ParticleSystem::sFade}) {
        BaseSystem system(100);
        system.setState(state);
        // Each update counts the delay down by one, even in a paused system, and does nothing
        // else. The three updates below use it up exactly.
        system.setParticleSystemStartDelay(3);
        for (int u = 0; u < 3; ++u) {
            system.update();
        }
        EXPECT_EQ(system.getParticleSystemStartDelay(), 0);
        EXPECT_EQ(system.getAliveParticleCount(), 0);
        EXPECT_EQ(system.getRandom().getLastNumber(), 0);
        system.setState(ParticleSystem::sPlay);
        system.update();
        // Sixteen is the initial emission state 1 plus the default rate of 15: the delayed updates
        // added nothing to the state, or more particles would appear here.
        EXPECT_EQ(system.getAliveParticleCount(), 16);
    }
}

TEST(ParticleSystem, PausedSystemNeitherAgesNorEmits) {
    BaseSystem system(100);
    // The first update emits particles, so the comparison below is not between two empty sets.
    system.update();
    system.setState(ParticleSystem::sPause);
    const auto before = liveParticleSet(system);
    system.update();
    EXPECT_EQ(liveParticleSet(system), before);
    EXPECT_FALSE(system.isEmpty());
}

TEST(ParticleSystem, FadeTellsTheObserverOnceAndStopsEmission) {
    bool deleted = false;
    auto *observer = new CountingObserver(&deleted);
    BaseSystem system(100);
    system.setObserver(observer);
    system.update();
    system.fade();
    // The first call notifies the observer and lets go of it, so the second finds nobody to tell.
    // Without the release the count would be 2.
    system.fade();
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(system.getObserver(), nullptr);
    EXPECT_EQ(system.getState(), ParticleSystem::sFade);
    const int alive = system.getAliveParticleCount();
    system.update();
    // Fading particles still age and may die, so the count can fall, but nothing new may join.
    EXPECT_LE(system.getAliveParticleCount(), alive);
    delete observer;  // released by the system, not deleted
    EXPECT_TRUE(deleted);
}

TEST(ParticleSystem, DestructorDeletesAnObserverThatWasNeverTold) {
    bool deleted = false;
    {
        BaseSystem system(1);
        // Ownership passes to the system with setObserver. Here fade is not called, so the
        // observer is still held when the scope ends and the destructor has to delete it.
        system.setObserver(new CountingObserver(&deleted));
    }
    EXPECT_TRUE(deleted);
}

TEST(ParticleSystem, FactionColourFollowsTheTeamColourFlags) {
    struct Case {
        bool energy, noEnergy;
        Vec4f color, colorNoEnergy;
    } cases[] = {
        {false, false, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}},
        {true, false, {0.9f, 0.8f, 0.7f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}},
        {false, true, {0.1f, 0.2f, 0.3f, 0.4f}, {0.9f, 0.8f, 0.7f, 0.8f}},
    };
    for (const Case &c : cases) {
        BaseSystem system(1);
        system.setColor(Vec4f(0.1f, 0.2f, 0.3f, 0.4f));
        system.setColorNoEnergy(Vec4f(0.5f, 0.6f, 0.7f, 0.8f));
        system.setTeamcolorEnergy(c.energy);
        system.setTeamcolorNoEnergy(c.noEnergy);
        // Flags and colours are set first, because this call applies the faction colour according
        // to them. It replaces red, green and blue where the flag is set and keeps alpha at 0.4 or
        // 0.8. The faction colour itself is stored in every case.
        system.setFactionColor(Vec3f(0.9f, 0.8f, 0.7f));
        EXPECT_EQ(system.getColor(), c.color);
        EXPECT_EQ(system.getColorNoEnergy(), c.colorNoEnergy);
        EXPECT_EQ(system.getFactionColor(), Vec3f(0.9f, 0.8f, 0.7f));
    }
}

TEST(ParticleSystem, ChildAccessOfTheBaseIsOutOfRange) {
    BaseSystem system(1);
    EXPECT_EQ(system.getChildCount(), 0);
    EXPECT_THROW(system.getChild(0), std::out_of_range);
}

TEST(ParticleSystem, UpdateRefusesALiveCountAboveThePool) {
    OpenBase system(4);
    // Sets the counter directly, without touching a record. Ageing five records in a pool of four
    // would run past its end, so update must raise before it ages, emits or draws anything.
    system.setAliveCount(5);
    EXPECT_THROW(system.update(), talvor_runtime_error);
    EXPECT_EQ(system.getAliveParticleCount(), 5);
    EXPECT_EQ(system.getRandom().getLastNumber(), 0);
}

// The sums are CRC-32s of the twelve little-endian integers, as python's
// zlib.crc32(struct.pack('<12i', ...)) gives them.
TEST(ParticleSystem, SynchronisationSumCoversIntegerStateOnly) {
    OpenBase system(100);
    EXPECT_EQ(system.getCRC().getSum(), 1152456280u);

    // Position, colour, size and rate are floating-point state; changing them must leave the sum
    // as it was.
    system.setPos(Vec3f(5.0f, 6.0f, 7.0f));
    system.setColor(Vec4f(0.0f, 0.0f, 0.0f, 0.0f));
    system.setParticleSize(9.0f);
    system.setEmissionRate(2.0f);
    EXPECT_EQ(system.getCRC().getSum(), 1152456280u);

    system.seed(123);
    system.setBlendMode(1);
    system.setState(ParticleSystem::sFade);
    system.setActive(false);
    // Only the count enters the sum, so no live records have to be prepared for it.
    system.setAliveCount(7);
    system.setMaxParticleEnergy(300);
    system.setVarParticleEnergy(20);
    system.setTeamcolorNoEnergy(true);
    system.setAlternations(4);
    system.setParticleSystemStartDelay(2);
    EXPECT_EQ(system.getCRC().getSum(), 3806273440u);
}

// ---- Saved games ----

class ParticleSystemSaveTest : public ::testing::Test {
protected:
    // Each test gets a fresh root, and the element that savedElement returns is a child of it.
    XmlNode root{"root"};

    XmlNode *savedElement(const ParticleSystem &system) {
        system.saveGame(&root);
        return root.getChild("ParticleSystem");
    }
};

TEST_F(ParticleSystemSaveTest, RestoresTheConfigurationWithZeroedLiveRecords) {
    OpenBase saved(50);
    saved.setPos(Vec3f(1.5f, -2.0f, 3.25f));
    saved.setColor(Vec4f(0.1f, 0.2f, 0.3f, 0.4f));
    saved.setEmissionRate(2.5f);
    saved.setVarParticleEnergy(7);
    saved.setVisible(false);
    saved.setTeamcolorEnergy(true);
    saved.setParticleSystemStartDelay(0);
    // Two updates at rate 2.5 emit 3 and 3 particles (sums 3.5 and 3.0), so six live records are
    // saved with an emission state of 0.
    saved.update();
    saved.update();
    savedElement(saved);

    // The pool of 3 differs from the saved 50 on purpose: loading has to replace the pool, not
    // fill the existing one.
    OpenBase loaded(3);
    loaded.loadGame(&root);
    EXPECT_EQ(loaded.getPoolSize(), 50);
    EXPECT_EQ(loaded.getAliveParticleCount(), saved.getAliveParticleCount());
    EXPECT_EQ(loaded.getCRC().getSum(), saved.getCRC().getSum());
    EXPECT_EQ(loaded.getPos(), saved.getPos());
    EXPECT_EQ(loaded.getColor(), saved.getColor());
    EXPECT_EQ(loaded.getEmissionState(), saved.getEmissionState());
    EXPECT_FALSE(loaded.getVisible());
    for (int i = 0; i < loaded.getAliveParticleCount(); ++i) {
        EXPECT_EQ(particleBytes(*loaded.getParticle(i)), particleBytes(Particle())) << i;
    }
    // The restored records are dead at once; emission goes on as in the saved system.
    loaded.update();
    saved.update();
    // Both systems emitted 2 particles from the same state and rate, so equal generators show that
    // the loaded one draws the same sequence.
    EXPECT_EQ(loaded.getRandom().getLastNumber(), saved.getRandom().getLastNumber());

    XmlNode again("root");
    loaded.saveGame(&again);
    EXPECT_FALSE(again.getChild("ParticleSystem")->hasAttribute("texture"));
}

// Remade for the picture of a paused loaded match, the live particles carry
// energy spread over their lives, while the system saves as it was read.
TEST_F(ParticleSystemSaveTest, RemadeLoadedParticlesLiveAndTheSystemSavesAsRead) {
    OpenBase saved(50);
    saved.setEmissionRate(20.0f);
    saved.setMaxParticleEnergy(40);
    // Without a spread each particle starts with exactly 40, so the saved system holds only the
    // energies 39 and 40. More than ten different values after the remake must come from the
    // remake.
    saved.setVarParticleEnergy(0);
    saved.setParticleSize(0.5f);
    saved.setParticleSystemStartDelay(0);
    saved.update();
    saved.update();
    XmlNode *element = savedElement(saved);
    const std::string savedText = ZorvanTest::xmlNodeText(element);
    OpenBase loaded(3);
    loaded.loadGame(&root);
    // The updates emit 21 and 20 particles, 41 in all, enough for a meaningful spread.
    ASSERT_GT(loaded.getAliveParticleCount(), 30);

    loaded.remakeLoadedParticles();
    std::set<int> energies;
    for (int i = 0; i < loaded.getAliveParticleCount(); ++i) {
        EXPECT_GT(loaded.getParticle(i)->energy, 0) << i;
        EXPECT_GT(loaded.getParticle(i)->size, 0.0f) << i;
        energies.insert(loaded.getParticle(i)->energy);
    }
    EXPECT_GT(energies.size(), 10u) << "spread over their lives";
    // Remaking must not advance the system's own generator, or the loaded match would continue
    // with other particles than the saved one.
    EXPECT_EQ(saved.getRandom().getLastNumber(), loaded.getRandom().getLastNumber());
    XmlNode again("root");
    loaded.saveGame(&again);
    EXPECT_EQ(savedText, ZorvanTest::xmlNodeText(again.getChild("ParticleSystem")));
}

TEST_F(ParticleSystemSaveTest, RefusesDamagedCountsBeforeChangingAnything) {
    // Live counts above the pool or below zero are refused, and so are pool sizes that are
    // negative or too large. In the last case three live records would fit, so the size alone
    // causes the refusal.
    struct Case {
        const char *particleCount;
        const char *aliveCount;
    } cases[] = {{"10", "11"}, {"10", "-1"}, {"-5", "0"}, {"2000000000", "0"}, {"100001", "3"}};
    for (const Case &c : cases) {
        XmlNode parent("root");
        // Starts from a valid save and alters just the two counts, so nothing else can raise the
        // error.
        BaseSystem(10).saveGame(&parent);
        XmlNode *element = parent.getChild("ParticleSystem");
        element->getAttribute("particleCount")->setValue(c.particleCount);
        element->getAttribute("aliveParticleCount")->setValue(c.aliveCount);
        BaseSystem loaded(4);
        EXPECT_THROW(loaded.loadGame(&parent), talvor_runtime_error) << c.particleCount << "/" << c.aliveCount;
        // The old pool is still in place, so the counts were checked before it was replaced.
        EXPECT_EQ(loaded.getPoolSize(), 4);
    }
}

TEST_F(ParticleSystemSaveTest, KeepsTheTexturePathAsAName) {
    BaseSystem(4).saveGame(&root);
    XmlNode *element = root.getChild("ParticleSystem");
    element->addAttribute("texture", "../../../../etc/passwd");
    element->addAttribute("textureid", "3");
    element->addAttribute("textureFormat", "4");
    BaseSystem loaded(4);
    loaded.loadGame(&root);
    EXPECT_EQ(loaded.getTextureFileLoadDeferred(), "../../../../etc/passwd");
    EXPECT_EQ(loaded.getTextureFileLoadDeferredSystemId(), 3);
    EXPECT_EQ(loaded.getTextureFileLoadDeferredFormat(), 4);
    // No attribute was added for the component count, and it reads as 0 instead of raising an
    // error.
    EXPECT_EQ(loaded.getTextureFileLoadDeferredComponents(), 0);
    EXPECT_EQ(loaded.getTexture(), nullptr);
}

// A loaded system draws with a texture read from this installation's
// folders (a path of this machine); saved again, it names the file as the
// save it came from did, relative to the content roots.
TEST_F(ParticleSystemSaveTest, ALoadedSystemSavesItsTextureByTheNameItWasLoadedWith) {
    BaseSystem(4).saveGame(&root);
    root.getChild("ParticleSystem")->addAttribute("texture", "techs/emberfield/flame.tga");
    for (const char *name : {"textureid", "textureFormat"}) root.getChild("ParticleSystem")->addAttribute(name, "0");
    BaseSystem loaded(4);
    loaded.loadGame(&root);
    ZorvanTest::CpuTexture2D texture;
    texture.setPath("/opt/zorvan/techs/emberfield/flame.tga");
    // The system receives the address of a local object, so it only borrows the texture and must
    // not delete it.
    loaded.setTexture(&texture);
    XmlNode again("root");
    loaded.saveGame(&again);
    EXPECT_EQ("techs/emberfield/flame.tga", again.getChild("ParticleSystem")->getAttribute("texture")->getValue());
}

TEST_F(ParticleSystemSaveTest, MissingAttributeRaises) {
    XmlNode broken("root");
    // The element exists but lacks nearly all its attributes; the second check has no element at
    // all. Both must raise the same error type.
    XmlNode *element = broken.addChild("ParticleSystem");
    element->addAttribute("particleCount", "4");
    BaseSystem loaded(4);
    EXPECT_THROW(loaded.loadGame(&broken), talvor_runtime_error);
    XmlNode empty("root");
    EXPECT_THROW(loaded.loadGame(&empty), talvor_runtime_error);
}

}  // namespace
