// Projectiles and splashes: the flight along its three path shapes, the
// arrival rule, the hand-over to the splash, the burst, the links of a pair,
// saved games and reproducible flights.
#include "graphics/projectile_particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/model.h"
#include "graphics/particle_manager.h"
#include "graphics/splash_particle_system.h"
#include "graphics/unit_particle_system.h"
#include "particle_test_tools.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using namespace ZorvanTest;
using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace {

class StubModel : public Model {
public:
    void init() override {}
    void end() override {}
};

class LoggingOwner : public Shared::Graphics::ParticleOwner {
public:
    std::vector<std::string> lines;
    void end(ParticleSystem *) override {}
    void logParticleInfo(const std::string &info) override { lines.push_back(info); }
};

class ProbeSplash : public Open<SplashParticleSystem> {
public:
    using Open<SplashParticleSystem>::Open;
    using Open<SplashParticleSystem>::initParticle;
};

// Notes the state of the splash at the moment the projectile tells it has
// arrived.
class ArrivalObserver : public CountingObserver {
public:
    explicit ArrivalObserver(const SplashParticleSystem *splash) : splash(splash) {}
    void update(ParticleSystem *system) override {
        CountingObserver::update(system);
        splashStateAtArrival = splash != nullptr ? splash->getState() : -1;
    }
    const SplashParticleSystem *splash;
    int splashStateAtArrival = -1;
};

bool isFinite(const Vec3f &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float length(const Vec3f &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

std::string savedText(const ParticleSystem &system) {
    XmlNode root("root");
    system.saveGame(&root);
    return elementText(*root.getChildAt(0));
}

TEST(ProjectileParticleSystem, TrajectoryWordsMatchExactly) {
    EXPECT_EQ(ProjectileParticleSystem::tLinear, ProjectileParticleSystem::strToTrajectory("linear"));
    EXPECT_EQ(ProjectileParticleSystem::tParabolic, ProjectileParticleSystem::strToTrajectory("parabolic"));
    EXPECT_EQ(ProjectileParticleSystem::tSpiral, ProjectileParticleSystem::strToTrajectory("spiral"));
    for (const char *word : {"Parabolic", "spirals", "straight", ""}) {
        try {
            ProjectileParticleSystem::strToTrajectory(word);
            ADD_FAILURE() << word;
        } catch (const talvor_runtime_error &error) {
            EXPECT_EQ(0u, std::string(error.what()).find(std::string("Unknown particle system trajectory: ") + word));
        }
    }
}

// The projectile arrives within 0.5 of the target or once the distance it
// covered reaches the path length less 0.5, whichever comes first, so that a
// step longer than the target zone still lands; its observer is told exactly
// once, in that update.
TEST(ProjectileParticleSystem, ArrivesOnceWhenCloseOrWhenItHasCoveredThePath) {
    const struct {
        int trajectory;
        float speed;
        Vec3f end;
        int arrivalUpdate;
    } cases[] = {
        {ProjectileParticleSystem::tLinear, 1.0f, Vec3f(10.0f, 0.0f, 0.0f), 10},
        // 3, 6, 9, 12: never within 0.5, but 12 is past 9.5.
        {ProjectileParticleSystem::tLinear, 3.0f, Vec3f(10.0f, 0.0f, 0.0f), 4},
        {ProjectileParticleSystem::tLinear, 2.2f, Vec3f(10.0f, 0.0f, 0.0f), 5},
        {ProjectileParticleSystem::tLinear, 1.0f, Vec3f(6.0f, 0.0f, 8.0f), 10},
        {ProjectileParticleSystem::tParabolic, 1.0f, Vec3f(10.0f, 0.0f, 0.0f), 10},
        {ProjectileParticleSystem::tSpiral, 1.0f, Vec3f(0.0f, 0.0f, -10.0f), 10},
        {ProjectileParticleSystem::tSpiral, 4.0f, Vec3f(0.0f, 0.0f, -10.0f), 3},
        // A path shorter than the target zone, and one of length 0.
        {ProjectileParticleSystem::tLinear, 1.0f, Vec3f(0.3f, 0.0f, 0.0f), 1},
        {ProjectileParticleSystem::tParabolic, 1.0f, Vec3f(0.0f, 0.0f, 0.0f), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.trajectory << " speed " << c.speed << " to " << c.end.getString());
        ProjectileParticleSystem projectile(1000);
        projectile.setTrajectory(c.trajectory);
        projectile.setTrajectorySpeed(c.speed);
        projectile.setPath(Vec3f(0.0f, 0.0f, 0.0f), c.end);
        auto *observer = new CountingObserver();
        projectile.setObserver(observer);
        for (int update = 1; update < c.arrivalUpdate; ++update) {
            projectile.update();
            ASSERT_EQ(0, observer->updates) << "update " << update;
            ASSERT_EQ(ParticleSystem::sPlay, projectile.getState());
        }
        projectile.update();
        EXPECT_EQ(ParticleSystem::sFade, projectile.getState());
        EXPECT_EQ(1, observer->updates);
        EXPECT_TRUE(isFinite(projectile.getPos()) && isFinite(projectile.getDirection()));
        // The system released the observer when it told it.
        EXPECT_EQ(nullptr, projectile.getObserver());
        delete observer;
        // A projectile that arrived no longer moves.
        const Vec3f landed = projectile.getPos();
        projectile.update();
        EXPECT_EQ(landed, projectile.getPos());
    }
}

TEST(ProjectileParticleSystem, StraightFlightStepsAlongTheLine) {
    ProjectileParticleSystem projectile(1000);
    projectile.setPath(Vec3f(0.0f, 0.0f, 0.0f), Vec3f(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vec3f(1.0f, 0.0f, 0.0f), projectile.getZVector());
    EXPECT_EQ(Vec3f(0.0f, 1.0f, 0.0f), projectile.getYVector());
    EXPECT_EQ(Vec3f(0.0f, 0.0f, 1.0f), projectile.getXVector());
    EXPECT_EQ(Vec3f(1.0f, 0.0f, 0.0f), projectile.getDirection());
    for (int update = 1; update <= 9; ++update) {
        projectile.update();
        EXPECT_EQ(Vec3f(static_cast<float>(update), 0.0f, 0.0f), projectile.getPos());
        EXPECT_EQ(projectile.getFlatPos(), projectile.getPos());
        EXPECT_EQ(static_cast<float>(10 - update), projectile.getArriveDestinationDistance());
    }
}

// The offset is measured in the path's frame: sideways, up, along.
TEST(ProjectileParticleSystem, OffsetShiftsTheStartInThePathFrame) {
    ProjectileParticleSystem projectile(1000);
    projectile.setOffset(Vec3f(1.0f, 2.0f, 3.0f));
    projectile.setPath(Vec3f(0.0f, 0.0f, 0.0f), Vec3f(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vec3f(3.0f, 2.0f, 1.0f), projectile.getStartPos());
    EXPECT_EQ(Vec3f(3.0f, 2.0f, 1.0f), projectile.getPos());
    EXPECT_EQ(Vec3f(10.0f, 0.0f, 0.0f), projectile.getEndPos());
    // Re-aimed from the shifted start at the target.
    const Vec3f z = projectile.getZVector();
    EXPECT_NEAR(1.0f, length(z), 1e-5f);
    EXPECT_NEAR(7.0f / std::sqrt(54.0f), z.x, 1e-5f);
    EXPECT_NEAR(-2.0f / std::sqrt(54.0f), z.y, 1e-5f);
}

TEST(ProjectileParticleSystem, ParabolaPeaksHalfWayAndStaysOnTheLineBeyondTheTarget) {
    ProjectileParticleSystem projectile(1000);
    projectile.setTrajectory(ProjectileParticleSystem::tParabolic);
    projectile.setTrajectoryScale(2.0f);
    projectile.setPath(Vec3f(0.0f, 0.0f, 0.0f), Vec3f(10.0f, 0.0f, 0.0f));
    std::vector<float> heights;
    for (int update = 1; update <= 10; ++update) {
        projectile.update();
        heights.push_back(projectile.getPos().y);
    }
    EXPECT_NEAR(0.72f, heights[0], 1e-5f);
    EXPECT_EQ(2.0f, heights[4]);
    EXPECT_EQ(0.0f, heights[9]);
    EXPECT_NEAR(heights[3], heights[5], 1e-5f);

    // Past the target the progress stays at 1: the height is 0, not below.
    ProjectileParticleSystem fast(1000);
    fast.setTrajectory(ProjectileParticleSystem::tParabolic);
    fast.setTrajectoryScale(2.0f);
    fast.setTrajectorySpeed(3.0f);
    fast.setPath(Vec3f(0.0f, 0.0f, 0.0f), Vec3f(10.0f, 0.0f, 0.0f));
    for (int update = 1; update <= 4; ++update) {
        fast.update();
    }
    EXPECT_EQ(Vec3f(12.0f, 0.0f, 0.0f), fast.getPos());
}

TEST(ProjectileParticleSystem, SpiralCirclesTheLineAtItsScale) {
    ProjectileParticleSystem projectile(1000);
    projectile.setTrajectory(ProjectileParticleSystem::tSpiral);
    projectile.setTrajectoryScale(0.75f);
    projectile.setTrajectoryFrequency(0.5f);
    projectile.setTrajectorySpeed(0.25f);
    projectile.setPath(Vec3f(1.0f, 2.0f, 3.0f), Vec3f(1.0f, 2.0f, 23.0f));
    for (int update = 1; update <= 70; ++update) {
        projectile.update();
        const Vec3f off = projectile.getPos() - projectile.getFlatPos();
        EXPECT_NEAR(0.75f, length(off), 1e-4f) << update;
        EXPECT_NEAR(0.0f, off.z, 1e-5f) << update;
        EXPECT_NEAR(1.0f, length(projectile.getDirection()), 1e-4f);
    }
}

// ---- Arrival and the splash ----

struct LinkedPair {
    ProjectileParticleSystem *projectile = new ProjectileParticleSystem(1000);
    SplashParticleSystem *splash = new SplashParticleSystem(1000);
    ArrivalObserver *observer = new ArrivalObserver(splash);
    StubModel model;

    explicit LinkedPair(bool visible = true) {
        projectile->setModel(&model);
        projectile->setPath(Vec3f(0.0f, 0.0f, 0.0f), Vec3f(4.0f, 0.0f, 3.0f));
        projectile->setObserver(observer);
        projectile->setVisible(visible);
        splash->setEmissionRate(10.0f);
        splash->initParticleSystem();
        splash->setPos(Vec3f(4.0f, 0.0f, 3.0f));
        projectile->link(splash);
    }
    // The projectile owns its observer until it has told it.
    ~LinkedPair() {
        if (projectile == nullptr || projectile->getObserver() == nullptr) {
            delete observer;
        }
        delete projectile;
        delete splash;
    }
    void update() {
        projectile->update();
        splash->update();
    }
};

TEST(ProjectileParticleSystem, SplashWaitsHiddenUntilTheArrivalThenPlaysAtTheTarget) {
    for (bool visible : {true, false}) {
        LinkedPair pair(visible);
        EXPECT_EQ(pair.splash, pair.projectile->getNextParticleSystem());
        EXPECT_EQ(pair.projectile, pair.splash->getPrevParticleSystem());
        for (int update = 1; update <= 4; ++update) {
            pair.update();
            EXPECT_FALSE(pair.splash->isVisible());
            EXPECT_EQ(ParticleSystem::sPause, pair.splash->getState());
            EXPECT_EQ(0, pair.splash->getAliveParticleCount());
            EXPECT_EQ(0, pair.splash->getRandom().getLastNumber());
            EXPECT_EQ(10.0f, pair.splash->getEmissionRate());
        }
        pair.update();  // 5 units away: the fifth update arrives
        EXPECT_EQ(1, pair.observer->updates);
        // The observer applied its damage before the splash started.
        EXPECT_EQ(ParticleSystem::sPause, pair.observer->splashStateAtArrival);
        EXPECT_EQ(ParticleSystem::sPlay, pair.splash->getState());
        EXPECT_EQ(visible, pair.splash->isVisible());
        EXPECT_EQ(Vec3f(4.0f, 0.0f, 3.0f), pair.splash->getPos());
        EXPECT_GT(pair.splash->getAliveParticleCount(), 0);
    }
}

TEST(ProjectileParticleSystem, ModelIsDroppedAtArrivalWhileTheTrailFadesOut) {
    LinkedPair pair;
    RecordingParticleRenderer renderer;
    pair.projectile->render(&renderer, nullptr);
    EXPECT_EQ((std::vector<std::string>{"model", "quads"}), renderer.calls);
    for (int update = 0; update < 5; ++update) {
        pair.update();
    }
    ASSERT_EQ(ParticleSystem::sFade, pair.projectile->getState());
    EXPECT_EQ(nullptr, pair.projectile->getModel());
    EXPECT_GT(pair.projectile->getAliveParticleCount(), 0);
    renderer.calls.clear();
    pair.projectile->render(&renderer, nullptr);
    EXPECT_EQ((std::vector<std::string>{"quads"}), renderer.calls);
}

TEST(ProjectileParticleSystem, OwnerHearsTheDistanceAndTheRunningRate) {
    LinkedPair pair;
    LoggingOwner owner;
    pair.projectile->setParticleOwner(&owner);
    pair.splash->setParticleOwner(&owner);
    for (int update = 0; update < 6; ++update) {
        pair.update();
    }
    ASSERT_GE(owner.lines.size(), 7u);
    EXPECT_EQ("LINE: 1842 arriveDestinationDistance = 4.000000", owner.lines[0]);
    EXPECT_EQ("LINE: 1842 arriveDestinationDistance = 0.000000", owner.lines[4]);
    EXPECT_EQ("LINE: 2176 emissionRate = 9.000000", owner.lines[5]);
    EXPECT_EQ("LINE: 2176 emissionRate = 8.000000", owner.lines[6]);
}

// The base update runs before the rate is lowered: the rates 10, 9, ..., 0
// emit in the first eleven playing updates, and the rate of -1 fades it.
TEST(SplashParticleSystem, BurstRunsDownItsRateAndAnimatesTowardHalfWay) {
    StubModel model;
    Open<SplashParticleSystem> splash(1000);
    splash.setModel(&model);
    splash.setEmissionRate(10.0f);
    splash.setEmissionRateFade(1.0f);
    splash.initParticleSystem();
    splash.recording = true;
    std::vector<size_t> emitted;
    for (int update = 1; update <= 11; ++update) {
        const size_t before = splash.emitted.size();
        splash.update();
        emitted.push_back(splash.emitted.size() - before);
        EXPECT_EQ(update < 11 ? ParticleSystem::sPlay : ParticleSystem::sFade, splash.getState()) << update;
        EXPECT_NEAR(0.05f * static_cast<float>(update), splash.getTween(), 1e-5f) << update;
    }
    // The first update adds the carried particle of a new system.
    EXPECT_EQ((std::vector<size_t>{11, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), emitted);
    EXPECT_EQ(-1.0f, splash.getEmissionRate());

    // A burst from a rate of 0 counts as run down, not as 0 / 0.
    Open<SplashParticleSystem> empty(10);
    empty.setModel(&model);
    empty.setEmissionRate(0.0f);
    empty.initParticleSystem();
    empty.update();
    EXPECT_EQ(1.0f, empty.getTween());
    EXPECT_EQ(ParticleSystem::sFade, empty.getState());
}

TEST(SplashParticleSystem, ParticlesStartWithFullEnergyAtTheBurstSpeed) {
    const struct {
        float horizontalA, horizontalB, verticalA, verticalB;
    } spreads[] = {{1.0f, 0.0f, 1.0f, 0.0f}, {0.2f, 0.0f, 3.0f, 1.0f}, {5.0f, -1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f, 0.5f}};
    for (const auto &spread : spreads) {
        ProbeSplash splash(10);
        splash.setSpeed(0.25f);
        splash.setGravity(0.5f);
        splash.setHorizontalSpreadA(spread.horizontalA);
        splash.setHorizontalSpreadB(spread.horizontalB);
        splash.setVerticalSpreadA(spread.verticalA);
        splash.setVerticalSpreadB(spread.verticalB);
        splash.setPos(Vec3f(1.0f, 2.0f, 3.0f));
        for (int i = 0; i < 20; ++i) {
            Particle p;
            splash.initParticle(&p, i);
            EXPECT_EQ(100, p.energy);
            EXPECT_EQ(Vec3f(1.0f, 2.0f, 3.0f), p.pos);
            EXPECT_NEAR(0.25f, length(p.speed), 2e-6f) << spread.horizontalA << " " << spread.verticalA;
            EXPECT_EQ(Vec3f(0.0f, -0.5f, 0.0f), p.accel);
        }
    }
    // Spreads that cancel out give no direction: the particle stays put.
    ProbeSplash still(10);
    still.setHorizontalSpreadA(0.0f);
    still.setVerticalSpreadA(0.0f);
    Particle p;
    still.initParticle(&p, 0);
    EXPECT_EQ(Vec3f(0.0f, 0.0f, 0.0f), p.speed);
}

// A rate of 0 still emits the carried particle of the first update; it starts
// on the projectile rather than at 0 / 0.
TEST(ProjectileParticleSystem, TrailOfRateZeroStartsOnTheProjectile) {
    Open<ProjectileParticleSystem> projectile(100);
    projectile.setEmissionRate(0.0f);
    projectile.setPath(Vec3f(0.0f, 0.0f, 0.0f), Vec3f(10.0f, 0.0f, 0.0f));
    projectile.update();
    ASSERT_EQ(1, projectile.getAliveParticleCount());
    EXPECT_TRUE(isFinite(projectile.getParticle(0)->pos));
    EXPECT_NEAR(1.0f, projectile.getParticle(0)->pos.x, 0.1f);
}

// ---- Links and saved games ----

TEST(ProjectileParticleSystem, DeletingEitherPartnerClearsTheOthersLink) {
    {
        LinkedPair pair;
        delete pair.projectile;
        pair.projectile = nullptr;
        EXPECT_EQ(nullptr, pair.splash->getPrevParticleSystem());
        pair.observer = nullptr;  // deleted with the projectile
    }
    {
        LinkedPair pair;
        delete pair.splash;
        pair.splash = nullptr;
        pair.observer->splash = nullptr;
        EXPECT_EQ(nullptr, pair.projectile->getNextParticleSystem());
        // Arriving without a splash is fine.
        for (int update = 0; update < 5; ++update) {
            pair.projectile->update();
        }
        EXPECT_EQ(1, pair.observer->updates);
    }
}

TEST(ProjectileParticleSystem, DumpsMarkALinkedPartner) {
    LinkedPair pair;
    EXPECT_NE(std::string::npos, pair.projectile->toString().find("\nnextParticleSystem = NOT NULL\n\nlastPos = "));
    EXPECT_NE(std::string::npos, pair.splash->toString().find("\nprevParticleSystem = NOT NULL\n\nemissionRateFade = "));
    ProjectileParticleSystem alone(10);
    EXPECT_EQ(std::string::npos, alone.toString().find("NOT NULL"));
    EXPECT_NE(std::string::npos, alone.toString().find("\nAttackParticleSystem \nsizeNoEnergy = 0.00\ngravity = 0.00"));
}

int countElements(const XmlNode &node, const std::string &name) {
    int count = node.getName() == name ? 1 : 0;
    for (unsigned int i = 0; i < node.getChildCount(); ++i) {
        count += countElements(*node.getChildAt(i), name);
    }
    return count;
}

// Each partner is written once, inside the other's element, without its link
// back; reading links the pair both ways and keeps the partner until a manager
// takes both.
TEST(ProjectileParticleSystem, SavedPairNestsOnceAndIsRestoredLinkedBothWays) {
    LinkedPair pair;
    // A restored system has its model name only; the renderer loads it.
    pair.projectile->setModel(nullptr);
    for (int update = 0; update < 2; ++update) {
        pair.update();
    }
    LoggingOwner owner;
    const struct {
        const AttackParticleSystem *saved;
        const char *element;
    } sides[] = {{pair.projectile, "ProjectileParticleSystem"}, {pair.splash, "SplashParticleSystem"}};
    for (const auto &side : sides) {
        SCOPED_TRACE(side.element);
        XmlNode root("root");
        side.saved->saveGame(&root);
        EXPECT_EQ(1, countElements(root, "ProjectileParticleSystem"));
        EXPECT_EQ(1, countElements(root, "SplashParticleSystem"));

        std::unique_ptr<AttackParticleSystem> restored;
        if (side.saved == pair.projectile) {
            restored = std::make_unique<ProjectileParticleSystem>(10);
        } else {
            restored = std::make_unique<SplashParticleSystem>(10);
        }
        restored->setParticleOwner(&owner);
        restored->loadGame(root.getChild(side.element));
        EXPECT_EQ(elementText(*root.getChildAt(0)), savedText(*restored));
        EXPECT_TRUE(restored->hasUnmanagedPartner());

        const ProjectileParticleSystem *projectile = dynamic_cast<ProjectileParticleSystem *>(restored.get());
        const SplashParticleSystem *splash = dynamic_cast<SplashParticleSystem *>(restored.get());
        if (projectile != nullptr) {
            splash = projectile->getNextParticleSystem();
        } else {
            projectile = splash->getPrevParticleSystem();
        }
        ASSERT_NE(nullptr, projectile);
        ASSERT_NE(nullptr, splash);
        EXPECT_EQ(splash, projectile->getNextParticleSystem());
        EXPECT_EQ(projectile, splash->getPrevParticleSystem());
        EXPECT_EQ(1000, (projectile == restored.get() ? splash->getPoolSize() : projectile->getPoolSize()));
        EXPECT_EQ(&owner, projectile->getParticleOwner());
        EXPECT_EQ(&owner, splash->getParticleOwner());
        EXPECT_EQ(ParticleSystem::sPause, splash->getState());
        // Deleting the restored system deletes the partner no manager holds
        // (the leak check of the sanitizer build would catch a leak here).
    }
}

TEST(ProjectileParticleSystem, RestoredPartnerIsHandedToTheManager) {
    LinkedPair pair;
    XmlNode root("root");
    pair.projectile->saveGame(&root);

    auto *restored = new ProjectileParticleSystem(10);
    restored->loadGame(root.getChild("ProjectileParticleSystem"));
    ParticleManager manager;
    AttackParticleSystem::manageRestored(manager, restored);
    EXPECT_FALSE(restored->hasUnmanagedPartner());
    ASSERT_EQ(2, manager.getParticleSystemCount());
    EXPECT_EQ(restored, manager.getParticleSystems()[0]);
    EXPECT_EQ(restored->getNextParticleSystem(), manager.getParticleSystems()[1]);
    // The manager now deletes both, in either order, without dangling links.
    for (int update = 0; update < 400 && manager.getParticleSystemCount() > 0; ++update) {
        manager.update();
    }
    EXPECT_EQ(0, manager.getParticleSystemCount());

    // A damaged partner element fails the load; the partner stays linked and
    // goes with the system.
    XmlNode *splashElement = root.getChild("ProjectileParticleSystem")->getChild("SplashParticleSystem");
    splashElement->removeChildren("AttackParticleSystem");
    ProjectileParticleSystem refused(10);
    EXPECT_THROW(refused.loadGame(root.getChild("ProjectileParticleSystem")), talvor_runtime_error);
    EXPECT_NE(nullptr, refused.getNextParticleSystem());
}

// A saved projectile or burst larger than the particle types make, or with
// more child effects than a few, comes from a damaged or hostile file: it is
// refused with a clear error before its pools are allocated.
TEST(ProjectileParticleSystem, OversizedSavedEffectsAreRefused) {
    const struct {
        const char *name;
        int pool;
        int children;
        int childPool;
        const char *error;
    } cases[] = {
        {"the largest accepted", 1000, 16, 2000, nullptr},
        {"a pool beyond the types'", 1001, 0, 10, "a pool of 1001 particles (0 to 1000)"},
        {"a negative pool", -1, 0, 10, "a pool of -1 particles"},
        {"seventeen child effects", 10, 17, 10, "more than 16 child effects"},
        {"a child beyond a loaded child's pool", 10, 1, 2001, "a child of 2001 particles (0 to 2000)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinkedPair pair;
        XmlNode root("root");
        pair.projectile->saveGame(&root);
        XmlNode *gameNode =
            root.getChild("ProjectileParticleSystem")->getChild("AttackParticleSystem")->getChild("GameParticleSystem");
        gameNode->getChild("ParticleSystem")->getAttribute("particleCount")->setValue(std::to_string(c.pool));
        UnitParticleSystem child(c.childPool);
        for (int i = 0; i < c.children; ++i) {
            child.saveGame(gameNode);
        }
        // Deleted with what loading made for it, which the sanitizer build checks.
        const std::unique_ptr<ProjectileParticleSystem, void (*)(AttackParticleSystem *)> restored(
            new ProjectileParticleSystem(10), &AttackParticleSystem::deleteRestored);
        if (c.error == nullptr) {
            restored->loadGame(root.getChild("ProjectileParticleSystem"));
            EXPECT_EQ(c.children, restored->getChildCount());
            continue;
        }
        try {
            restored->loadGame(root.getChild("ProjectileParticleSystem"));
            ADD_FAILURE() << "loaded";
        } catch (const talvor_runtime_error &error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.error)) << error.what();
        }
    }
}

// Particles are not saved, but everything else is: after a load the pair flies
// on, arrives, bursts and emits exactly as the pair that went on, draw for draw.
// The path and scales keep every value within the six significant digits of
// the vector texts.
TEST(ProjectileParticleSystem, SaveLoadContinueEqualsPlainContinue) {
    for (int trajectory = 0; trajectory < 3; ++trajectory) {
        SCOPED_TRACE(trajectory);
        auto configure = [trajectory](Open<ProjectileParticleSystem> &projectile, SplashParticleSystem &splash) {
            projectile.setTrajectory(trajectory);
            projectile.setTrajectorySpeed(0.5f);
            projectile.setTrajectoryScale(0.75f);
            projectile.setTrajectoryFrequency(0.25f);
            projectile.setGravity(0.0625f);
            projectile.setSizeNoEnergy(0.125f);
            projectile.setPath(Vec3f(0.0f, 0.0f, 0.0f), Vec3f(10.0f, 0.0f, 0.0f));
            splash.setEmissionRate(6.0f);
            splash.setEmissionRateFade(0.5f);
            splash.setVerticalSpreadB(0.25f);
            splash.initParticleSystem();
            splash.setPos(Vec3f(10.0f, 0.0f, 0.0f));
            projectile.link(&splash);
        };
        Open<ProjectileParticleSystem> plain(1000);
        SplashParticleSystem plainSplash(1000);
        configure(plain, plainSplash);
        for (int update = 0; update < 6; ++update) {
            plain.update();
            plainSplash.update();
        }
        XmlNode root("root");
        plain.saveGame(&root);

        Open<ProjectileParticleSystem> restored(1000);
        restored.loadGame(root.getChild("ProjectileParticleSystem"));
        std::unique_ptr<SplashParticleSystem> restoredSplash(restored.getNextParticleSystem());
        ASSERT_TRUE(restoredSplash);
        EXPECT_EQ(elementText(*root.getChildAt(0)), savedText(restored));

        plain.recording = restored.recording = true;
        for (int update = 0; update < 40; ++update) {
            plain.update();
            plainSplash.update();
            restored.update();
            restoredSplash->update();
            ASSERT_EQ(plain.getPos(), restored.getPos()) << update;
            ASSERT_EQ(plain.getDirection(), restored.getDirection()) << update;
            ASSERT_EQ(plain.getState(), restored.getState()) << update;
            ASSERT_EQ(plain.getRandom().getLastNumber(), restored.getRandom().getLastNumber()) << update;
            ASSERT_EQ(plainSplash.getState(), restoredSplash->getState()) << update;
            ASSERT_EQ(plainSplash.getRandom().getLastNumber(), restoredSplash->getRandom().getLastNumber()) << update;
            ASSERT_EQ(plainSplash.getEmissionRate(), restoredSplash->getEmissionRate()) << update;
        }
        EXPECT_EQ(ParticleSystem::sFade, plain.getState());
        EXPECT_EQ(ParticleSystem::sFade, plainSplash.getState());
        EXPECT_GT(plain.emitted.size(), 200u);
        EXPECT_TRUE(plain.emitted == restored.emitted);
        // The splash is deleted here; the restored projectile must not keep it.
        restoredSplash.reset();
        EXPECT_EQ(nullptr, restored.getNextParticleSystem());
    }
}

// Every path shape with a diagonal path, gravity and speed-ups: two runs give
// the same particles bit for bit, and the sum is the one every peer computes.
TEST(ProjectileParticleSystem, SameSettingsGiveBitIdenticalFlights) {
    const auto run = []() {
        Shared::Util::Checksum crc;
        for (int trajectory = 0; trajectory < 3; ++trajectory) {
            ProjectileParticleSystem projectile(1000);
            SplashParticleSystem splash(1000);
            projectile.setTrajectory(trajectory);
            projectile.setTrajectorySpeed(0.37f);
            projectile.setTrajectoryScale(1.3f);
            projectile.setTrajectoryFrequency(0.7f);
            projectile.setGravity(0.003f);
            projectile.setOffset(Vec3f(0.2f, 0.9f, -0.4f));
            projectile.setPath(Vec3f(12.3f, 4.5f, -7.1f), Vec3f(31.7f, 0.2f, 5.9f));
            splash.setSpeedUpRelative(0.01f);
            splash.setSpeedUpConstant(0.02f);
            splash.setGravity(0.001f);
            splash.setHorizontalSpreadB(0.3f);
            splash.setEmissionRate(12.0f);
            splash.setEmissionRateFade(0.2f);
            splash.initParticleSystem();
            splash.setPos(Vec3f(31.7f, 0.2f, 5.9f));
            projectile.link(&splash);
            for (int update = 0; update < 200; ++update) {
                projectile.update();
                splash.update();
                addLiveParticles(crc, projectile);
                addLiveParticles(crc, splash);
            }
            EXPECT_EQ(ParticleSystem::sFade, projectile.getState());
        }
        return crc.getSum();
    };
    const uint32_t first = run();
    EXPECT_EQ(first, run());
    EXPECT_EQ(2254835867u, first);
}

// A pair nobody draws (a headless match's) skips its particles' looks, but
// lives exactly as a drawn one: the same live counts, draws, states and saved
// form in every update, and it leaves its manager in the same update.
TEST(ProjectileParticleSystem, UndrawnPairLivesAndSavesAsADrawnOne) {
    struct Pair {
        ProjectileParticleSystem *projectile;
        SplashParticleSystem *splash;
    };
    const auto makePair = [](ParticleManager &manager) {
        Pair pair{new ProjectileParticleSystem(1000), new SplashParticleSystem(1000)};
        pair.projectile->setTrajectory(ProjectileParticleSystem::tParabolic);
        pair.projectile->setTrajectorySpeed(0.37f);
        pair.projectile->setTrajectoryScale(1.3f);
        pair.projectile->setGravity(0.003f);
        pair.projectile->setPath(Vec3f(12.3f, 4.5f, -7.1f), Vec3f(31.7f, 0.2f, 5.9f));
        pair.splash->setEmissionRate(12.0f);
        pair.splash->setEmissionRateFade(0.2f);
        pair.splash->setSpeedUpConstant(0.02f);
        pair.splash->initParticleSystem();
        pair.splash->setPos(Vec3f(31.7f, 0.2f, 5.9f));
        pair.projectile->link(pair.splash);
        manager.manage(pair.projectile);
        manager.manage(pair.splash);
        return pair;
    };
    ParticleManager drawnManager;
    ParticleManager undrawnManager;
    undrawnManager.setUndrawn(true);
    const Pair drawn = makePair(drawnManager);
    const Pair undrawn = makePair(undrawnManager);
    EXPECT_TRUE(drawn.projectile->isDrawn());
    EXPECT_FALSE(undrawn.projectile->isDrawn());
    EXPECT_FALSE(undrawn.splash->isDrawn());

    int updates = 0;
    for (; updates < 400 && drawnManager.getParticleSystemCount() > 0; ++updates) {
        drawnManager.update();
        undrawnManager.update();
        SCOPED_TRACE(updates);
        ASSERT_EQ(drawnManager.getParticleSystemCount(), undrawnManager.getParticleSystemCount());
        const std::pair<ParticleSystem *, ParticleSystem *> systems[] = {{drawn.projectile, undrawn.projectile},
                                                                         {drawn.splash, undrawn.splash}};
        for (const auto &system : systems) {
            ASSERT_EQ(drawnManager.hasParticleSystem(system.first), undrawnManager.hasParticleSystem(system.second));
            if (!drawnManager.hasParticleSystem(system.first)) {
                continue;
            }
            ASSERT_EQ(system.first->getAliveParticleCount(), system.second->getAliveParticleCount());
            ASSERT_EQ(system.first->getCRC().getSum(), system.second->getCRC().getSum());
            ASSERT_EQ(savedText(*system.first), savedText(*system.second));
        }
    }
    EXPECT_EQ(0, undrawnManager.getParticleSystemCount());
    EXPECT_GT(updates, 60) << "the flight, the burst and the fading out take a while";
}

// A pool is made as emission reaches it: its size stays the configured one
// and the records not reached yet read as zeroed ones.
TEST(ProjectileParticleSystem, PoolKeepsItsSizeWhileOnlyLiveRecordsAreMade) {
    ProjectileParticleSystem projectile(1000);
    projectile.setPath(Vec3f(0.0f, 0.0f, 0.0f), Vec3f(40.0f, 0.0f, 0.0f));
    for (int update = 0; update < 5; ++update) {
        projectile.update();
    }
    ASSERT_GT(projectile.getAliveParticleCount(), 0);
    EXPECT_EQ(1000, projectile.getPoolSize());
    const Particle *unreached = projectile.getParticle(999);
    EXPECT_EQ(0, unreached->energy);
    EXPECT_EQ(Vec3f(0.0f, 0.0f, 0.0f), unreached->pos);
    EXPECT_EQ(Vec4f(0.0f, 0.0f, 0.0f, 0.0f), unreached->color);
}

}  // namespace
