// Projectile and splash particle types: their files, the systems they create,
// their refused values and their saved games.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "graphics/particle_owner.h"
#include "graphics/particle_system_type_projectile.h"
#include "graphics/particle_system_type_splash.h"
#include "graphics/projectile_particle_system.h"
#include "graphics/splash_particle_system.h"
#include "graphics/unit_particle_system.h"
#include "particle_type_test_support.h"
#include "xml/xml_node.h"

namespace {

using Shared::Graphics::ParticleOwner;
using Shared::Graphics::ParticleSystem;
using Shared::Graphics::ProjectileParticleSystem;
using Shared::Graphics::SplashParticleSystem;
using Shared::Graphics::UnitParticleSystem;
using Shared::Xml::XmlNode;
using Zorvan::Game::LoadedFileList;
using Zorvan::Game::ParticleSystemTypeProjectile;
using Zorvan::Game::ParticleSystemTypeSplash;
using ZorvanTest::particleFixture;
using ZorvanTest::particleFixtureDir;
using ZorvanTest::ReferringElement;
using ZorvanTest::TestRenderer;

// Each test loads XML fixtures into a projectile or splash type through loadFixture, then checks
// the values the type holds, the system that create builds from them, or the text of the
// exception. The renderer and file list are local to a test; the renderer owns the textures it
// hands out, so it is declared before the type and outlives it. The save test sends a loaded type
// through an XML file and compares the copy. Systems that carry children are taken apart with
// deleteSystemTree, because a parent does not own them.
class NullOwner : public ParticleOwner {
public:
    // Does nothing with the system, so a test stays the one that has to delete it.
    void end(ParticleSystem *) override {}
    void logParticleInfo(const std::string &) override {}
};

// Without a referring element the fixture's own values stand alone. With one, its children take
// the place of the elements of the same name in the fixture, which lets a test change one value
// without a file of its own.
template <typename Type>
void loadFixture(Type &type, const std::string &name, TestRenderer &renderer, LoadedFileList &files,
                 const XmlNode *referring = nullptr) {
    type.load(referring, particleFixtureDir(), particleFixture(name), &renderer, files, "skill shoot",
              particleFixtureDir());
}

TEST(ParticleSystemTypeProjectile, LoadsItsFileAndCreatesAConfiguredProjectile) {
    TestRenderer renderer;
    LoadedFileList files;
    ParticleSystemTypeProjectile type;
    loadFixture(type, "projectile.xml", renderer, files);
    EXPECT_EQ("parabolic", type.getTrajectory());
    EXPECT_FLOAT_EQ(0.2f, type.getTrajectorySpeed());  // 8 per second
    EXPECT_FLOAT_EQ(2.5f, type.getTrajectoryScale());
    EXPECT_FLOAT_EQ(1.0f, type.getTrajectoryFrequency());  // not spiral: no frequency needed

    NullOwner owner;
    // The pointer covers just the root system. A child made along with it is not freed through it,
    // hence the explicit release at the end of the block.
    std::unique_ptr<ProjectileParticleSystem> system(type.create(&owner));
    EXPECT_EQ(1000, system->getParticleCount());
    EXPECT_EQ(&owner, system->getParticleOwner());
    // Type and system share one texture pointer, and the renderer keeps the ownership. The check
    // after this one rules out that both are merely null.
    EXPECT_EQ(type.getTexture(), system->getTexture());
    EXPECT_NE(nullptr, system->getTexture());
    // The type keeps the trajectory as text and create turns it into a number: "parabolic" becomes
    // 1.
    EXPECT_EQ(1, system->getTrajectory());
    EXPECT_FLOAT_EQ(0.2f, system->getTrajectorySpeed());
    EXPECT_FLOAT_EQ(2.5f, system->getTrajectoryScale());
    EXPECT_FLOAT_EQ(1.0f, system->getTrajectoryFrequency());
    EXPECT_FLOAT_EQ(0.15f, system->getSpeed());
    EXPECT_FLOAT_EQ(0.5f, system->getSpeedUpConstant());
    EXPECT_FLOAT_EQ(0.03f, system->getGravity());
    EXPECT_FLOAT_EQ(0.4f, system->getParticleSize());
    EXPECT_FLOAT_EQ(0.8f, system->getSizeNoEnergy());
    EXPECT_FLOAT_EQ(20.0f, system->getEmissionRate());
    EXPECT_EQ(30, system->getMaxParticleEnergy());
    EXPECT_EQ(5, system->getVarParticleEnergy());
    EXPECT_FLOAT_EQ(0.5f, system->getColor().w);
    EXPECT_FLOAT_EQ(1.0f, system->getOffset().z);
    EXPECT_EQ(ParticleSystem::bmNormal, system->getBlendMode());

    // The trail child plays with the projectile's owner.
    ASSERT_EQ(1, system->getChildCount());
    // The cast is unchecked and getChild(0) needs a child to exist, so the count is asserted
    // first, which leaves the test when it is wrong.
    auto *child = static_cast<UnitParticleSystem *>(system->getChild(0));
    EXPECT_EQ(2000, child->getParticleCount());
    EXPECT_EQ(&owner, child->getParticleOwner());
    EXPECT_EQ(ParticleSystem::sPlay, child->getState());
    EXPECT_FLOAT_EQ(0.2f, child->getSpeed());
    // Ownership is released first, otherwise the unique_ptr would delete the root a second time.
    ZorvanTest::deleteSystemTree(system.release());

    // An owner is optional: null is passed on to the system as it is.
    std::unique_ptr<ProjectileParticleSystem> ownerless(type.create(nullptr));
    EXPECT_EQ(nullptr, ownerless->getParticleOwner());
    ZorvanTest::deleteSystemTree(ownerless.release());
}

// A trajectory element with the scale and frequency the type should hold after loading; 1.0 is
// what remains when a value is not read.
struct TrajectoryCase {
    const char *trajectory;
    float scale;
    float frequency;
};

// Both cases offer scale 3 and frequency 2. Linear ignores them and keeps 1 and 1, spiral takes
// both, and the speed is read either way.
TEST(ParticleSystemTypeProjectile, TrajectoriesReadOnlyTheValuesTheyUse) {
    const TrajectoryCase cases[] = {
        {"<trajectory type=\"linear\"><speed value=\"4\"/><scale value=\"3\"/><frequency value=\"2\"/></trajectory>",
         1.0f, 1.0f},
        {"<trajectory type=\"spiral\"><speed value=\"4\"/><scale value=\"3\"/><frequency value=\"2\"/></trajectory>",
         3.0f, 2.0f},
    };
    for (const TrajectoryCase &c : cases) {
        SCOPED_TRACE(c.trajectory);
        TestRenderer renderer;
        LoadedFileList files;
        ParticleSystemTypeProjectile type;
        // Must stay alive during the load, since node() points into the tree this object owns.
        ReferringElement referring(std::string("<projectile>") + c.trajectory + "</projectile>");
        loadFixture(type, "projectile.xml", renderer, files, referring.node());
        // The file gives a speed per second and the type holds it per update, a fortieth: 4
        // becomes 0.1, just as the fixture's 8 becomes 0.2.
        EXPECT_FLOAT_EQ(0.1f, type.getTrajectorySpeed());
        EXPECT_FLOAT_EQ(c.scale, type.getTrajectoryScale());
        EXPECT_FLOAT_EQ(c.frequency, type.getTrajectoryFrequency());
    }
}

// The file also decides which type is loaded; the message is a fragment expected somewhere in the
// error text.
struct RefusedCase {
    const char *file;
    const char *elements;
    const char *message;
};

TEST(ParticleSystemTypeProjectile, RefusedValuesNameTheFile) {
    // The capital letter in "Linear" is refused during loading, whereas an unknown lower-case name
    // gets as far as create. The spread values lie just outside limits that the splash fixture's
    // own values respect, such as 0 for the vertical a. The 61 has to stay above the energy-max in
    // splash.xml, so raising that maximum means raising this number too.
    const RefusedCase cases[] = {
        {"projectile.xml", "<trajectory type=\"Linear\"><speed value=\"1\"/></trajectory>", "not allowed"},
        {"projectile.xml", "<trajectory type=\"linear\"/>", "speed"},
        // The speed inside the trajectory element is not taken from the file.
        {"projectile.xml", "<trajectory type=\"parabolic\"><speed value=\"1\"/></trajectory>", "scale"},
        {"projectile.xml", "<trajectory type=\"spiral\"><speed value=\"1\"/><scale value=\"1\"/></trajectory>",
         "frequency"},
        {"splash.xml", "<vertical-spread a=\"-0.1\" b=\"0\"/>", "Xml attribute float out of range: a"},
        {"splash.xml", "<horizontal-spread a=\"0.5\" b=\"1.5\"/>", "Xml attribute float out of range: b"},
        {"splash.xml", "<alternations value=\"61\"/>", "cannot be bigger than energy-max"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.elements);
        TestRenderer renderer;
        LoadedFileList files;
        ReferringElement referring(std::string("<attack>") + c.elements + "</attack>");
        try {
            if (std::string(c.file) == "splash.xml") {
                ParticleSystemTypeSplash type;
                loadFixture(type, c.file, renderer, files, referring.node());
            } else {
                ParticleSystemTypeProjectile type;
                loadFixture(type, c.file, renderer, files, referring.node());
            }
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run; FAIL
            // would leave the whole test.
            ADD_FAILURE() << "loaded";
        } catch (const std::exception &e) {
            const std::string text = e.what();
            // Position 0 means the text has to begin with the file's full path on a line of its
            // own; the reason may follow at any depth.
            EXPECT_EQ(0u, text.find("Error loading ParticleSystem: " + particleFixture(c.file) + "\n")) << text;
            EXPECT_NE(std::string::npos, text.find(c.message)) << text;
        }
    }
}

// Loading does not check the name against the known trajectories, so the error appears only when a
// system is asked for.
TEST(ParticleSystemTypeProjectile, AnUnknownTrajectoryFailsInCreate) {
    TestRenderer renderer;
    LoadedFileList files;
    ParticleSystemTypeProjectile type;
    ReferringElement referring("<projectile><trajectory type=\"zigzag\"><speed value=\"1\"/></trajectory></projectile>");
    loadFixture(type, "projectile.xml", renderer, files, referring.node());
    // No scale was given and none was demanded: at load an unknown name is treated like linear,
    // and the scale stays at 1.
    EXPECT_FLOAT_EQ(1.0f, type.getTrajectoryScale());
    try {
        type.create(nullptr);
        FAIL() << "created";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("Unknown particle system trajectory: zigzag"));
    }
}

TEST(ParticleSystemTypeSplash, LoadsItsFileAndCreatesAConfiguredSplash) {
    TestRenderer renderer;
    LoadedFileList files;
    ParticleSystemTypeSplash type;
    loadFixture(type, "splash.xml", renderer, files);
    EXPECT_FLOAT_EQ(0.5f, type.getEmissionRateFade());
    EXPECT_FLOAT_EQ(0.0f, type.getVerticalSpreadA());
    EXPECT_FLOAT_EQ(-1.0f, type.getVerticalSpreadB());
    EXPECT_FLOAT_EQ(1.0f, type.getHorizontalSpreadA());
    EXPECT_FLOAT_EQ(1.0f, type.getHorizontalSpreadB());
    // The renderer hands out textures here, so null means that the type holds none, not that
    // graphics are off.
    EXPECT_EQ(nullptr, type.getTexture());

    NullOwner owner;
    // A plain unique_ptr is enough, because this splash has no children, as the last check
    // confirms.
    std::unique_ptr<SplashParticleSystem> system(type.create(&owner));
    EXPECT_EQ(1000, system->getParticleCount());
    EXPECT_EQ(&owner, system->getParticleOwner());
    EXPECT_FLOAT_EQ(4.0f, system->getEmissionRate());
    // The starting rate is held apart from the current one. They are equal here since no update
    // has run and the fade of 0.5 has not been applied.
    EXPECT_FLOAT_EQ(4.0f, system->getStartEmissionRate());
    EXPECT_FLOAT_EQ(0.5f, system->getEmissionRateFade());
    EXPECT_FLOAT_EQ(0.0f, system->getVerticalSpreadA());
    EXPECT_FLOAT_EQ(-1.0f, system->getVerticalSpreadB());
    EXPECT_FLOAT_EQ(1.0f, system->getHorizontalSpreadA());
    EXPECT_FLOAT_EQ(1.0f, system->getHorizontalSpreadB());
    EXPECT_FLOAT_EQ(0.003f, system->getSpeed());
    EXPECT_FLOAT_EQ(0.01f, system->getGravity());
    EXPECT_FLOAT_EQ(1.5f, system->getSizeNoEnergy());
    EXPECT_EQ(ParticleSystem::bmBlack, system->getBlendMode());
    EXPECT_EQ(0, system->getChildCount());
}

// Saved through a file and read back into a new type of the same kind.
template <typename Type>
std::unique_ptr<Type> savedAndRestored(const Type &saved, std::vector<std::string> &elementNames) {
    ZorvanTest::TempDir dir;
    Shared::Xml::XmlTree out;
    out.init("talvor-saved-game");
    saved.saveGame(out.getRootNode());
    // Collects the names directly under the root in the order they were written, which shows which
    // class levels saved themselves. Names are appended, so a caller that reuses the vector clears
    // it first.
    for (size_t i = 0; i < out.getRootNode()->getChildCount(); ++i) {
        elementNames.push_back(out.getRootNode()->getChildAt(static_cast<unsigned>(i))->getName());
    }
    out.save(dir.file("save.xml"));
    // A second tree makes sure that the values come from the file and not from the nodes still in
    // memory.
    Shared::Xml::XmlTree in;
    in.load(dir.file("save.xml"));
    std::unique_ptr<Type> restored(new Type());
    restored->loadGame(in.getRootNode());
    return restored;
}

TEST(ParticleSystemTypeSaveGame, ProjectileAndSplashValuesAreReadBack) {
    TestRenderer renderer;
    LoadedFileList files;
    ParticleSystemTypeProjectile projectile;
    loadFixture(projectile, "projectile.xml", renderer, files);
    std::vector<std::string> names;
    std::unique_ptr<ParticleSystemTypeProjectile> restoredProjectile = savedAndRestored(projectile, names);
    // The order counts: the base type's element comes first, then the derived one.
    EXPECT_EQ((std::vector<std::string>{"ParticleSystemType", "ParticleSystemTypeProjectile"}), names);
    EXPECT_EQ("parabolic", restoredProjectile->getTrajectory());
    EXPECT_FLOAT_EQ(0.2f, restoredProjectile->getTrajectorySpeed());
    EXPECT_FLOAT_EQ(2.5f, restoredProjectile->getTrajectoryScale());
    EXPECT_FLOAT_EQ(0.15f, restoredProjectile->getSpeed());
    EXPECT_EQ(1, restoredProjectile->getChildCount());
    // loadGame gets no renderer, so a restored type comes back without its texture although the
    // saved one had it.
    EXPECT_EQ(nullptr, restoredProjectile->getTexture());
    // A restored type still fires: the projectile it makes flies as loaded.
    std::unique_ptr<ProjectileParticleSystem> system(restoredProjectile->create(nullptr));
    EXPECT_EQ(1, system->getTrajectory());
    EXPECT_FLOAT_EQ(0.2f, system->getTrajectorySpeed());
    // The child type was restored as well, so the new system is deleted as a tree.
    ZorvanTest::deleteSystemTree(system.release());

    ParticleSystemTypeSplash splash;
    loadFixture(splash, "splash.xml", renderer, files);
    // Without this the vector would hold four names, the projectile's two in front.
    names.clear();
    std::unique_ptr<ParticleSystemTypeSplash> restoredSplash = savedAndRestored(splash, names);
    EXPECT_EQ((std::vector<std::string>{"ParticleSystemType", "ParticleSystemTypeSplash"}), names);
    EXPECT_FLOAT_EQ(0.5f, restoredSplash->getEmissionRateFade());
    EXPECT_FLOAT_EQ(0.0f, restoredSplash->getVerticalSpreadA());
    EXPECT_FLOAT_EQ(-1.0f, restoredSplash->getVerticalSpreadB());
    EXPECT_FLOAT_EQ(1.0f, restoredSplash->getHorizontalSpreadA());
    EXPECT_FLOAT_EQ(1.0f, restoredSplash->getHorizontalSpreadB());
    // The type keeps the blend mode as text; create is what turns "black" into bmBlack.
    EXPECT_EQ("black", restoredSplash->getMode());
}

}  // namespace
