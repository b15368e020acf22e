// The particle manager: ownership, the update and removal order, the frozen
// systems of units out of sight, cleanups and the end of a match.
#include "graphics/particle_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "graphics/fire_particle_system.h"
#include "graphics/rain_particle_system.h"
#include "particle_test_tools.h"
#include "util/talvor_runtime_error.h"

using namespace ZorvanTest;
using namespace Shared::Graphics;

namespace {

// Drives a particle manager with systems that write every update and deletion into a journal, so
// the order of its work can be compared as a list of strings. The systems emit nothing by
// themselves; a test places a particle where it needs one and then fades, hides or pauses the
// system. An owner that records the endings it is told of shows whether each removal was reported.
// Once handed over, a system belongs to the manager, which deletes it on removal.
struct Journal {
    std::vector<std::string> entries;
};

// A system whose steps and deletion are written down; it may have children
// of its own and may claim any kind code.
class JournalSystem : public ParticleSystem {
public:
    JournalSystem(Journal &journal, std::string name, int kind = 0)
        : ParticleSystem(10), journal(journal), name(std::move(name)), kind(kind) {
        // With rate and state at zero no particle appears unasked, so a system holds just what
        // holdDyingParticle() puts there.
        setEmissionRate(0.0f);
        emissionState = 0.0f;
    }
    ~JournalSystem() override { journal.entries.push_back("delete " + name); }

    int getParticleSystemType() const override { return kind; }
    void update() override {
        // Written before the throw, so a failing update appears in the journal too.
        journal.entries.push_back("update " + name);
        if (throwOnUpdate) {
            throw Shared::Platform::talvor_runtime_error("update failed");
        }
        ParticleSystem::update();
    }
    int getChildCount() const override { return static_cast<int>(children.size()); }
    ParticleSystem *getChild(int index) override { return children.at(static_cast<size_t>(index)); }

    // One live particle that dies in the energy-th update from now.
    void holdDyingParticle(int energy = 1) {
        // Each update uses up one unit of energy: with 3 the particle survives two updates and
        // dies in the third.
        particles[0].energy = energy;
        aliveParticleCount = 1;
    }

    std::vector<ParticleSystem *> children;
    bool throwOnUpdate = false;

private:
    Journal &journal;
    std::string name;
    int kind;
};

class ParticleManagerTest : public ::testing::Test {
protected:
    Journal journal;
    // Declared before the manager and so destroyed after it; systems deleted late can still reach
    // the owner and the journal.
    CountingOwner owner;
    ParticleManager manager;

    // The manager owns the system from here on. After a removal the returned pointer dangles, and
    // the tests use it merely as an address to look up.
    JournalSystem *add(const std::string &name, int kind = 0) {
        auto *system = new JournalSystem(journal, name, kind);
        system->setParticleOwner(&owner);
        manager.manage(system);
        return system;
    }
};

TEST_F(ParticleManagerTest, ManagesParentThenChildrenLastFirstAndEachOnce) {
    auto *parent = new JournalSystem(journal, "parent");
    auto *first = new JournalSystem(journal, "first");
    auto *second = new JournalSystem(journal, "second");
    auto *grandchild = new JournalSystem(journal, "grandchild");
    // The tree is complete before manage() is called, because that call takes in the descendants
    // along with the parent.
    first->children.push_back(grandchild);
    parent->children = {first, second};
    manager.manage(parent);
    // Children are taken from the last to the first, each followed by its own: second has none,
    // then first brings grandchild.
    EXPECT_EQ(manager.getParticleSystems(), (std::vector<ParticleSystem *>{parent, second, first, grandchild}));

    // Handing a managed system over again changes nothing, so it can never be
    // deleted twice.
    manager.manage(first);
    manager.manage(parent);
    manager.manage(nullptr);
    EXPECT_EQ(manager.getParticleSystemCount(), 4);
    manager.end();
    // The list is emptied from the back, so children are deleted before their parent.
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"delete grandchild", "delete first", "delete second", "delete parent"}));
}

TEST_F(ParticleManagerTest, FadedEmptySystemsGoAfterEveryoneWasUpdated) {
    JournalSystem *dying = add("dying");
    JournalSystem *playing = add("playing");
    JournalSystem *paused = add("paused");
    dying->holdDyingParticle();
    dying->fade();
    paused->setState(ParticleSystem::sPause);

    manager.update();
    // dying is first in the list, yet its deletion comes last: removal waits until the whole list
    // was updated.
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"update dying", "update playing", "update paused", "delete dying"}));
    EXPECT_EQ(owner.endCount(dying), 1);
    EXPECT_FALSE(manager.hasParticleSystem(dying));

    // A paused system never leaves through update, even when it is empty.
    for (int step = 0; step < 3; ++step) {
        // playing is just as empty as paused, but it has not been faded, so it stays as well.
        manager.update();
    }
    EXPECT_TRUE(manager.hasParticleSystem(paused));
    EXPECT_TRUE(manager.hasParticleSystem(playing));
}

TEST_F(ParticleManagerTest, FadedSystemStaysUntilItsLastParticleDies) {
    JournalSystem *fading = add("fading");
    // The counter goes from 3 to 2 to 1 in the first two updates, which keeps the faded system,
    // and reaches 0 in the third, which removes it.
    fading->holdDyingParticle(3);
    fading->fade();
    manager.update();
    manager.update();
    EXPECT_TRUE(manager.hasParticleSystem(fading));
    manager.update();
    EXPECT_FALSE(manager.hasParticleSystem(fading));
}

// Unit systems (kind 2) and fires of units out of sight stay frozen: neither
// updated nor removed, until they fade.
TEST_F(ParticleManagerTest, InvisibleUnitAndFireSystemsWaitUntilTheyFade) {
    struct Case {
        int kind;
        bool frozen;
    } cases[] = {{ParticleSystem::pstUnit, true}, {ParticleSystem::pstFire, true},
                 {ParticleSystem::pstRain, false}, {ParticleSystem::pstProjectile, false}};
    for (const Case &c : cases) {
        // Cleared for each case, so that an empty journal means that this system was not updated.
        journal.entries.clear();
        JournalSystem *system = add("s", c.kind);
        system->setVisible(false);
        system->holdDyingParticle();
        manager.update();
        EXPECT_EQ(journal.entries.empty(), c.frozen) << c.kind;
        // The particle had energy for one update: a frozen system still has it, the others have
        // lost it.
        EXPECT_EQ(system->getAliveParticleCount(), c.frozen ? 1 : 0) << c.kind;

        // Fading lifts the freeze, so the next update uses up the remaining particle and removes
        // the system. Those that were not frozen are already empty and go too.
        system->fade();
        manager.update();
        EXPECT_FALSE(manager.hasParticleSystem(system)) << c.kind;
    }
}

TEST_F(ParticleManagerTest, ActiveSystemsOfAKindCountHiddenUnitsAndFiresOnlyWhileFading) {
    // Kind 0 asks for a system of any kind, and an empty manager has none.
    EXPECT_FALSE(manager.hasActiveParticleSystem(0));
    JournalSystem *unit = add("unit", ParticleSystem::pstUnit);
    unit->setVisible(false);
    JournalSystem *fire = add("fire", ParticleSystem::pstFire);
    fire->setVisible(false);
    add("splash", ParticleSystem::pstSplash)->setVisible(false);
    EXPECT_FALSE(manager.hasActiveParticleSystem(ParticleSystem::pstUnit));
    EXPECT_FALSE(manager.hasActiveParticleSystem(ParticleSystem::pstFire));
    EXPECT_TRUE(manager.hasActiveParticleSystem(ParticleSystem::pstSplash));
    EXPECT_FALSE(manager.hasActiveParticleSystem(ParticleSystem::pstProjectile));
    // The splash alone makes this true, since the hidden unit and fire do not count yet.
    EXPECT_TRUE(manager.hasActiveParticleSystem(0));

    // Two different ways to count again: the unit stays hidden but fades, the fire becomes visible
    // without fading.
    unit->fade();
    fire->setVisible(true);
    EXPECT_TRUE(manager.hasActiveParticleSystem(ParticleSystem::pstUnit));
    EXPECT_TRUE(manager.hasActiveParticleSystem(ParticleSystem::pstFire));
    manager.end();
    EXPECT_FALSE(manager.hasActiveParticleSystem(0));
}

TEST_F(ParticleManagerTest, CleanupDeletesNamedSystemsOnceAndLeavesStrangersAlone) {
    JournalSystem *a = add("a");
    JournalSystem *b = add("b");
    // It lives on the stack and is not managed, so a delete by the manager would be an error and
    // not just a wrong journal entry.
    JournalSystem stranger(journal, "stranger");
    // a appears twice; its second entry points to a system that is already deleted and must be
    // passed over, as must the null.
    std::vector<ParticleSystem *> doomed{a, &stranger, nullptr, b, a};
    manager.cleanupParticleSystems(doomed);
    EXPECT_TRUE(doomed.empty());
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"delete a", "delete b"}));
    EXPECT_EQ(owner.endCount(a), 1);
    EXPECT_EQ(owner.endCount(&stranger), 0);
    EXPECT_EQ(manager.getParticleSystemCount(), 0);
}

TEST_F(ParticleManagerTest, CleanupOfAnOwnerTakesOnlyItsSystems) {
    add("mine1");
    auto *other = new JournalSystem(journal, "other");
    manager.manage(other);
    add("mine2");
    // A null owner selects nothing, not even other, which was never given an owner.
    manager.cleanupOwnedParticleSystems(nullptr);
    EXPECT_EQ(manager.getParticleSystemCount(), 3);
    manager.cleanupOwnedParticleSystems(&owner);
    EXPECT_EQ(manager.getParticleSystems(), (std::vector<ParticleSystem *>{other}));
    // Going from the back to the front keeps the remaining positions valid while systems are
    // removed.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"delete mine2", "delete mine1"}));
}

TEST_F(ParticleManagerTest, EndTellsEveryOwnerOnceAndTheManagerCanBeFilledAgain) {
    // Ending an empty manager is allowed and does nothing.
    manager.end();
    EXPECT_TRUE(journal.entries.empty());
    JournalSystem *a = add("a");
    JournalSystem *b = add("b");
    manager.end();
    // The owner hears of the systems in the order of deletion, last added first.
    EXPECT_EQ(owner.ended, (std::vector<const ParticleSystem *>{b, a}));
    EXPECT_EQ(manager.getParticleSystemCount(), 0);
    add("c");
    EXPECT_EQ(manager.getParticleSystemCount(), 1);
}

TEST_F(ParticleManagerTest, AFailingUpdateKeepsTheCollectedSystemsForLater) {
    JournalSystem *dying = add("dying");
    JournalSystem *failing = add("failing");
    dying->holdDyingParticle();
    dying->fade();
    failing->throwOnUpdate = true;
    EXPECT_THROW(manager.update(), Shared::Platform::talvor_runtime_error);
    // dying was updated first and is due to go, but the exception ends the update before the
    // removal step. It must neither be lost nor deleted halfway.
    EXPECT_TRUE(manager.hasParticleSystem(dying));
    failing->throwOnUpdate = false;
    // The next update that runs to its end catches up on the removal.
    manager.update();
    EXPECT_FALSE(manager.hasParticleSystem(dying));
}

TEST_F(ParticleManagerTest, DrawsOnlyVisibleSystemsInListOrder) {
    auto *rain = new RainParticleSystem(1);
    auto *fire = new FireParticleSystem(1);
    auto *hidden = new FireParticleSystem(1);
    hidden->setVisible(false);
    manager.manage(rain);
    manager.manage(hidden);
    manager.manage(fire);
    RecordingParticleRenderer renderer;
    manager.render(&renderer, nullptr);
    // Rain draws lines and fire draws quads, in the order of the list. A second quads entry would
    // show that the hidden fire between them was drawn.
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"alphaLines", "quads"}));
}

}  // namespace
