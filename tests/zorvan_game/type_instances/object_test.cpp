// Map objects and resource records: the dressing drawn from the position
// alone, the kind's options, animation and highlight, the particle effects'
// life with the game's particle manager, and the saved nodes of both.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../data/demo_content_fixture.h"
#include "runtime_error_text.h"
#include "global/config.h"
#include "graphics/particle_manager.h"
#include "graphics/renderer.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "types/object_model_type.h"
#include "types/object_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"
#include "world/tileset.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Graphics::Vec3f;
using Shared::Xml::XmlNode;

namespace {

using ZorvanTest::errorOf;

// The shipped tech tree (ore, timber) and tileset, loaded headless once.
class ObjectTest : public testing::Test {
protected:
    // The pointers come from get(), so the demo content keeps ownership and the suite has nothing
    // to free. Every test reads the same tree and tileset; a test that needs other options builds
    // its own ObjectType.
    static void SetUpTestSuite() {
        techTree = ZorvanTest::demoContentHeadless().techTree.get();
        tileset = ZorvanTest::demoContentHeadless().tileset.get();
    }
    // The effects test turns headless mode off, so the flag is saved before each test. Restoring
    // it in TearDown also covers a test that a failed ASSERT ends early.
    void SetUp() override { wasHeadless = Shared::Util::headlessMode; }
    // The tests after these in the program find the mode they left.
    void TearDown() override {
        // The manager registered by the effects test is a local of that test. Clearing the pointer
        // keeps the renderer from holding its address once the test has returned.
        Renderer::setGameParticleManager(nullptr);
        Shared::Util::headlessMode = wasHeadless;
    }

    // Several expectations rest on this type's default amount of 2000, so a change to the shipped
    // ore shows up in the resource tests.
    static const ResourceType *ore() { return techTree->getResourceType("ore"); }

    static TechTree *techTree;
    static Tileset *tileset;
    bool wasHeadless = false;
};

// Static members need a definition outside the class. Both stay null until SetUpTestSuite has run.
TechTree *ObjectTest::techTree = nullptr;
Tileset *ObjectTest::tileset = nullptr;

// The random offset is not readable by itself, so the test gets it as getPos() minus the position
// passed in. The differing heights, 1 and 5, show that y takes no part in the seed.
TEST_F(ObjectTest, TheDressingDependsOnTheProductOfThePositionAlone) {
    // 2 x 6 and 3 x 4 give one seed, so one offset and rotation.
    const Object a(nullptr, Vec3f(2, 1, 6), Vec2i(2, 6));
    const Object b(nullptr, Vec3f(3, 5, 4), Vec2i(3, 4));
    // Subtracting the positions again costs some float precision, hence the tolerance. The
    // rotation has no position added to it and is compared exactly.
    EXPECT_NEAR(a.getPos().x - 2.0f, b.getPos().x - 3.0f, 1e-5);
    EXPECT_NEAR(a.getPos().z - 6.0f, b.getPos().z - 4.0f, 1e-5);
    EXPECT_EQ(a.getRotation(), b.getRotation());
    EXPECT_EQ(1.0f, a.getPos().y) << "the height is not moved";
    EXPECT_LE(std::abs(a.getPos().x - 2.0f), 0.6f);
    EXPECT_LE(std::abs(a.getPos().z - 6.0f), 0.6f);
    EXPECT_GE(a.getRotation(), 0.0f);
    EXPECT_LE(a.getRotation(), 360.0f);
    // x = 0 and z = 0 both seed 0.
    const Object c(nullptr, Vec3f(0, 0, 9), Vec2i(0, 9));
    const Object d(nullptr, Vec3f(7, 0, 0), Vec2i(7, 0));
    // Here d was placed at z = 0, so its z is the offset itself, while 9 must be taken off c's.
    // For x the roles are swapped.
    EXPECT_NEAR(c.getPos().z - 9.0f, d.getPos().z, 1e-5);
    EXPECT_NEAR(c.getPos().x, d.getPos().x - 7.0f, 1e-5);
    EXPECT_EQ(c.getRotation(), d.getRotation());
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(a.getWalkable()) << "no kind: not walkable";
    EXPECT_EQ(nullptr, a.getModelPtr()) << "headless: no model";
    EXPECT_EQ("x [2] y [6]", a.getPickName());

    // Kinds with two variations pick one of them, the same at the same spot.
    const ObjectType *willow = tileset->getObjectType(0);
    // The loop below accepts only variations 0 and 1, which is right only for a kind with exactly
    // two models.
    ASSERT_EQ(2u, willow->getModelCount());
    for (int x = 1; x < 20; ++x) {
        const Object first(willow, Vec3f(x, 0, 3), Vec2i(x, 3));
        const Object again(willow, Vec3f(x, 0, 3), Vec2i(x, 3));
        EXPECT_EQ(first.getVariation(), again.getVariation());
        EXPECT_TRUE(first.getVariation() == 0 || first.getVariation() == 1);
        EXPECT_FALSE(first.getWalkable());
        EXPECT_TRUE(first.isAnimated()) << "anim-speed 20";
    }
    // The kind at index 3 is walkable, which shows that the flag comes from the kind and that
    // false is not simply the answer for every object.
    EXPECT_TRUE(Object(tileset->getObjectType(3), Vec3f(1, 0, 1), Vec2i(1, 1)).getWalkable());
}

// The kind is built by hand with a single variation. All objects of this test point at that one
// kind, so each option set on the variation comes before the object that is to show it.
TEST_F(ObjectTest, AKindsOptionsFixTheDressingAndDriveTheAnimation) {
    ObjectType kind;
    kind.init(1, 4, true, 1);
    ObjectModelType *variation = kind.loadModel("", nullptr, "");
    // With rotation and random position both off, the object stands exactly where it was put, and
    // the checks below can compare without a tolerance.
    variation->setRotationAllowed(false);
    variation->setRandomPositionEnabled(false);
    variation->setAnimSpeed(40);
    Object object(&kind, Vec3f(5, 2, 7), Vec2i(5, 7));
    EXPECT_EQ(0, object.getVariation());
    EXPECT_EQ(0.0f, object.getRotation());
    EXPECT_EQ(Vec3f(5, 2, 7), object.getPos());
    ASSERT_TRUE(object.isAnimated());

    object.updateAnimation();
    EXPECT_EQ(0.01f, object.getAnimProgress());
    // Speed 40 adds 0.01 per update, so progress reaches 1 after about 100 updates and starts
    // again at 0. Summing 0.01 in floats may end just below or just above 1, so 101 is accepted
    // too. The count starts at 2 because one update was made above, and the limit of 110 ends the
    // loop if progress never wraps, leaving wrappedAt at 0.
    int wrappedAt = 0;
    for (int update = 2; update <= 110 && wrappedAt == 0; ++update) {
        object.updateAnimation();
        if (object.getAnimProgress() == 0.0f) wrappedAt = update;
    }
    EXPECT_TRUE(wrappedAt == 100 || wrappedAt == 101) << wrappedAt;

    // The smooth mode scales each step by a sine term plus 0.4. On the first update the sine is 0,
    // so the step is 0.01 * 0.4 = 0.004.
    variation->setSmoothTwoFrameAnim(true);
    Object smooth(&kind, Vec3f(5, 2, 7), Vec2i(5, 7));
    smooth.updateAnimation();
    EXPECT_FLOAT_EQ(0.01f * 0.4f, smooth.getAnimProgress()) << "|sin 0| + 0.4";

    variation->setAnimSpeed(0);
    Object still(&kind, Vec3f(1, 0, 1), Vec2i(1, 1));
    still.updateAnimation();
    EXPECT_EQ(0.0f, still.getAnimProgress());

    // A highlight fades in 20 world steps.
    object.resetHighlight();
    EXPECT_EQ(1.0f, object.getHighlight());
    // Each step takes off 1/20 = 0.05: after 19 steps about 0.05 is left, and the 20th brings it
    // to 0 but for rounding.
    for (int step = 0; step < 19; ++step) object.updateHighlight();
    EXPECT_GT(object.getHighlight(), 0.0f);
    object.updateHighlight();
    EXPECT_NEAR(0.0f, object.getHighlight(), 1e-5);
}

// decAmount() returns true once the amount is zero or less. It does not clamp: taking 3 from 2
// leaves -1.
TEST_F(ObjectTest, ResourcesCountDownDescribeThemselvesAndSum) {
    struct Case {
        int amount;
        int taken;
        bool usedUp;
        int left;
    } cases[] = {{2, 1, false, 1}, {1, 1, true, 0}, {2, 3, true, -1}, {2, 0, false, 2}};
    for (const Case &c : cases) {
        Resource resource;
        resource.init(ore(), c.amount);
        EXPECT_EQ(c.usedUp, resource.decAmount(c.taken)) << c.amount << " - " << c.taken;
        EXPECT_EQ(c.left, resource.getAmount());
    }

    Resource patch;
    // The balance is set before init() on purpose: the init() that takes a position leaves it
    // alone, while the one that takes an amount, used on the copy below, resets both balance and
    // position to zero.
    patch.setBalance(5);
    patch.init(ore(), Vec2i(6, 8));
    EXPECT_EQ(2000, patch.getAmount()) << "a patch holds the type's default amount";
    EXPECT_EQ(Vec2i(6, 8), patch.getPos());
    EXPECT_EQ(5, patch.getBalance()) << "a patch keeps the balance";
    EXPECT_EQ("resource name = ore\n2000/2000\namount = 2000\ntype = ore\ntype resources per patch = 2000\n"
              "pos = x [6] y [8]\nbalance = 5\n",
              patch.toString());
    // The checksum depends on the values held, so a copy has the same sum, and a balance of 6
    // instead of 5 is enough to change it.
    Resource copy = patch;
    EXPECT_EQ(patch.getCRC().getSum(), copy.getCRC().getSum());
    copy.setBalance(6);
    EXPECT_NE(patch.getCRC().getSum(), copy.getCRC().getSum());
    copy.init(ore(), 10);
    EXPECT_EQ(Vec2i(0, 0), copy.getPos());
    EXPECT_EQ(0, copy.getBalance());

    Object object(nullptr, Vec3f(3, 0, 4), Vec2i(3, 4));
    // Once the object holds a resource, its pick name is the resource's text instead of the bare
    // map position.
    object.setResource(ore(), Vec2i(3, 4));
    EXPECT_EQ("ore\n2000/2000 : x [3] y [4]", object.getPickName());
}

TEST_F(ObjectTest, SavedObjectsAndResourcesReadBack) {
    Object object(tileset->getObjectType(0), Vec3f(10, 3, 12), Vec2i(10, 12));
    object.setResource(techTree->getResourceType("timber"), Vec2i(10, 12));
    // A timber patch starts at 400, so 250 is left to be saved.
    object.getResource()->decAmount(150);
    object.setVisible(true);
    object.setLastRenderFrame(77);
    XmlNode cell("SurfaceCell42");
    object.saveGame(&cell);
    const XmlNode *node = cell.getChild("Object");
    EXPECT_EQ("0", node->getAttribute("objectType")->getValue());
    EXPECT_EQ("250", node->getChild("Resource")->getAttribute("amount")->getValue());
    EXPECT_EQ("timber", node->getChild("Resource")->getAttribute("type")->getValue());
    EXPECT_EQ("x [10] y [12]", node->getAttribute("mapPos")->getValue());
    EXPECT_EQ("1", node->getAttribute("visible")->getValue());

    // The map file makes the object again; the saved node restores the rest.
    Object restored(tileset->getObjectType(0), Vec3f(10, 3, 12), Vec2i(10, 12));
    // This resource starts with the full 400 again, so the 250 read below can only come from the
    // saved node.
    restored.setResource(techTree->getResourceType("timber"), Vec2i(10, 12));
    restored.loadGame(&cell, techTree);
    EXPECT_EQ(250, restored.getResource()->getAmount());
    EXPECT_TRUE(restored.isVisible());
    EXPECT_EQ(77, restored.getLastRenderFrame());
    EXPECT_EQ(object.getVariation(), restored.getVariation());
    // The values were written to the node as text and parsed back, so they are compared with a
    // tolerance.
    EXPECT_NEAR(object.getRotation(), restored.getRotation(), 1e-4);
    EXPECT_NEAR(object.getPos().x, restored.getPos().x, 1e-4);

    // Without a resource from the map file, the saved one is not read.
    Object bare(nullptr, Vec3f(10, 3, 12), Vec2i(10, 12));
    bare.loadGame(&cell, techTree);
    EXPECT_EQ(nullptr, bare.getResource());
    EXPECT_TRUE(bare.isVisible());

    // Resource nodes by index; too few leave the record alone, an unknown
    // type is an error.
    XmlNode faction("Faction");
    Resource first, second;
    first.init(ore(), 30);
    second.init(techTree->getResourceType("timber"), 40);
    first.saveGame(&faction);
    second.saveGame(&faction);
    Resource read;
    // Both records were saved as sibling Resource nodes, and the index counts from 0, so 1 names
    // the timber. With two nodes, index 2 below is already past the end.
    read.loadGame(&faction, 1, techTree);
    EXPECT_EQ(40, read.getAmount());
    EXPECT_EQ("timber", read.getType()->getName());
    read.loadGame(&faction, 2, techTree);
    EXPECT_EQ(40, read.getAmount());
    faction.getChild("Resource", 0)->getAttribute("type")->setValue("gold");
    // A find() result of 0 means that the message begins with this text. The node still holds
    // amount 30, so the 40 checked next shows that the type is resolved before any field is
    // overwritten.
    EXPECT_EQ(0u, errorOf([&] { read.loadGame(&faction, 0, techTree); }).find("Resource Type not found: gold"));
    EXPECT_EQ(40, read.getAmount()) << "a failed read changes nothing";
}

TEST_F(ObjectTest, EffectsLiveWithTheParticleManagerAndEndWithTheObject) {
    const ObjectType *brazier = tileset->getObjectType(7);
    // Every count of 1 below relies on the brazier having exactly one effect.
    ASSERT_EQ(1u, brazier->getModelType(0)->getParticleTypes().size());
    {
        Object headless(brazier, Vec3f(4, 0, 4), Vec2i(4, 4));
        headless.initParticles();
        EXPECT_EQ(0, headless.getParticleSystemCount()) << "no effects without a particle manager";
    }

    Shared::Util::headlessMode = false;
    // Declared before the objects, the manager outlives each of them, as it must: an object
    // destroyed with a live effect still has it dropped from the manager.
    Shared::Graphics::ParticleManager manager;
    Renderer::setGameParticleManager(&manager);
    {
        Object object(brazier, Vec3f(4, 0, 4), Vec2i(4, 4));
        object.initParticles();
        ASSERT_EQ(1, object.getParticleSystemCount());
        EXPECT_EQ(1, manager.getParticleSystemCount());
        object.initParticles();
        EXPECT_EQ(1, object.getParticleSystemCount()) << "an object with effects gets no more";
        object.setVisible(true);
        object.setHeight(2.5f);
        EXPECT_EQ(2.5f, object.getPos().y);
        // end() makes the object let go of its effect at once, but the manager still holds it.
        object.end();
        EXPECT_EQ(0, object.getParticleSystemCount());
        EXPECT_EQ(1, manager.getParticleSystemCount()) << "ended effects fade out in the manager";
    }
    {
        // The object goes before its effect: the manager drops the effect.
        Object object(brazier, Vec3f(6, 0, 4), Vec2i(6, 4));
        // Nothing is expected here; the point is to run the destructor while the effect is still
        // alive.
        object.initParticles();
    }
    {
        // The manager ends an effect: the object forgets it.
        Object object(brazier, Vec3f(8, 0, 4), Vec2i(8, 4));
        object.initParticles();
        ASSERT_EQ(1, object.getParticleSystemCount());
        // The object is passed as the owner whose effects are to go. Its own count must fall to 0
        // as well, or it would keep a pointer to an effect that no longer exists.
        manager.cleanupOwnedParticleSystems(&object);
        EXPECT_EQ(0, object.getParticleSystemCount());
    }
    // The configuration is shared by the whole program, so the option is switched on again right
    // after the block. Only an EXPECT stands between, which does not leave the test early.
    Config::getInstance().setBool("TilesetParticles", false, true);
    {
        Object object(brazier, Vec3f(9, 0, 4), Vec2i(9, 4));
        object.initParticles();
        EXPECT_EQ(0, object.getParticleSystemCount()) << "TilesetParticles off";
    }
    Config::getInstance().setBool("TilesetParticles", true, true);
    manager.end();
}

}  // namespace
