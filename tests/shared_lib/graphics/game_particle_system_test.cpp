// Game particle systems: children that follow their parent, the model and its
// tween, drawing by primitive, and saved games with children.
#include "graphics/game_particle_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "graphics/model.h"
#include "graphics/particle_manager.h"
#include "graphics/unit_particle_system.h"
#include "particle_test_tools.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using namespace ZorvanTest;
using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace {

// A model with empty init and end, so that it can be loaded, saved and attached to effects with no
// drawing context.
class PlainModel : public Model {
public:
    void init() override {}
    void end() override {}
};

// The abstract game system with a kind of its own; exposes the turning of
// the children.
class Effect : public GameParticleSystem {
public:
    explicit Effect(int count = 100) : GameParticleSystem(count) {}
    int getParticleSystemType() const override { return pstSplash; }
    using GameParticleSystem::rotateChildren;
};

TEST(GameParticleSystem, PrimitiveWordsMatchExactly) {
    // These numbers are the ones setPrimitive takes and render chooses by.
    EXPECT_EQ(GameParticleSystem::strToPrimitive("quad"), 0);
    EXPECT_EQ(GameParticleSystem::strToPrimitive("line"), 1);
    // Wrong case, a plural, a leading space and the empty word are all refused: nothing is trimmed
    // or folded before the comparison.
    for (const char *word : {"Quad", "lines", "QUAD", " line", ""}) {
        try {
            GameParticleSystem::strToPrimitive(word);
            ADD_FAILURE() << "accepted [" << word << "]";
        } catch (const talvor_runtime_error &error) {
            // The message has to name the refused word straight after the fixed text; whatever
            // follows it is not checked.
            EXPECT_EQ(std::string(error.what()).rfind(std::string("Unknown particle primitive: ") + word, 0), 0u);
        }
    }
}

// The children are handed to the manager with their parent and deleted there.
class FamilyTest : public ::testing::Test {
protected:
    ParticleManager manager;
    // Raw pointers on purpose: once manage is called the manager owns all four systems, and a test
    // must not delete them itself.
    Effect *parent = new Effect();
    UnitParticleSystem *first = new UnitParticleSystem(50);
    UnitParticleSystem *second = new UnitParticleSystem(50);
    UnitParticleSystem *grandchild = new UnitParticleSystem(50);

    void SetUp() override {
        parent->addChild(first);
        parent->addChild(second);
        first->addChild(grandchild);
        // The family is linked first and only its head is handed over. The manager finds the
        // children and the grandchild through the links.
        manager.manage(parent);
    }
};

TEST_F(FamilyTest, ChildrenAreManagedAndLinkedToTheirParent) {
    // The list starts with the parent, the later child comes before the earlier one, and the
    // grandchild follows its own parent.
    EXPECT_EQ(manager.getParticleSystems(), (std::vector<ParticleSystem *>{parent, second, first, grandchild}));
    EXPECT_EQ(first->getParentParticleSystem(), parent);
    EXPECT_EQ(grandchild->getParentParticleSystem(), first);
    EXPECT_EQ(parent->getChildCount(), 2);
    EXPECT_EQ(parent->getChild(1), second);
    // Index 2 equals the child count and is the first one out of range. A negative index raises as
    // well.
    EXPECT_THROW(parent->getChild(2), std::out_of_range);
    EXPECT_THROW(parent->getChild(-1), std::out_of_range);
}

TEST_F(FamilyTest, ChildrenSitAtThePositionLessTheOffset) {
    parent->setPos(Vec3f(10.0f, 0.0f, 5.0f));
    parent->setOffset(Vec3f(1.0f, 2.0f, 3.0f));
    // Worked out per axis: 10 - 1 = 9, 0 - 2 = -2 and 5 - 3 = 2. The offset is set after the
    // position, so setOffset has to move the children again by itself.
    EXPECT_EQ(first->getPos(), Vec3f(9.0f, -2.0f, 2.0f));
    EXPECT_EQ(second->getPos(), Vec3f(9.0f, -2.0f, 2.0f));
    EXPECT_EQ(parent->getPos(), Vec3f(10.0f, 0.0f, 5.0f));
    first->setOffset(Vec3f(0.0f, 1.0f, 0.0f));
    // The grandchild starts from the place of its parent, not of the head: (9, -2, 2) less (0, 1,
    // 0) gives (9, -3, 2).
    EXPECT_EQ(grandchild->getPos(), Vec3f(9.0f, -3.0f, 2.0f));
}

TEST_F(FamilyTest, ChildrenFollowStateVisibilityActivityAndTeamColour) {
    // Set on one child before the faction colour arrives, so that the colour passed down also
    // becomes the particle colour checked at the end.
    first->setTeamcolorEnergy(true);
    parent->setVisible(false);
    parent->setActive(false);
    parent->setState(ParticleSystem::sPause);
    parent->setFactionColor(Vec3f(0.25f, 0.5f, 0.75f));
    // The grandchild is in the list to show that each setting travels down two levels, although
    // only the head was told.
    for (const ParticleSystem *system : {static_cast<ParticleSystem *>(first), static_cast<ParticleSystem *>(second),
                                         static_cast<ParticleSystem *>(grandchild)}) {
        EXPECT_FALSE(system->getVisible());
        EXPECT_FALSE(system->getActive());
        EXPECT_EQ(system->getState(), ParticleSystem::sPause);
        EXPECT_EQ(system->getFactionColor(), Vec3f(0.25f, 0.5f, 0.75f));
    }
    EXPECT_EQ(first->getColor(), Vec4f(0.25f, 0.5f, 0.75f, 1.0f));
}

// Every family member emits and ages as a system of its own; a fading
// parent takes its children along, and the manager deletes each once it is
// empty.
TEST_F(FamilyTest, AFadedFamilyLeavesTheManagerMemberByMember) {
    manager.update();
    for (const ParticleSystem *system : manager.getParticleSystems()) {
        // One update brings 16 living particles in every member, for the parent made with 100 as
        // well as for the children made with 50.
        EXPECT_EQ(system->getAliveParticleCount(), 16);
    }
    parent->fade();
    EXPECT_EQ(grandchild->getState(), ParticleSystem::sFade);
    // The step limit keeps a system that never empties from hanging the test; the count after the
    // loop then reports it.
    for (int step = 0; step < 400 && manager.getParticleSystemCount() > 0; ++step) {
        manager.update();
    }
    EXPECT_EQ(manager.getParticleSystemCount(), 0);
}

TEST_F(FamilyTest, DeletingAParentLeavesItsChildrenFadingOnTheirOwn) {
    // After the cleanup the parent pointer dangles, so the checks below go through the children
    // and the manager only.
    std::vector<ParticleSystem *> doomed{parent};
    manager.cleanupParticleSystems(doomed);
    EXPECT_EQ(first->getParentParticleSystem(), nullptr);
    EXPECT_EQ(second->getParentParticleSystem(), nullptr);
    EXPECT_EQ(first->getState(), ParticleSystem::sFade);
    EXPECT_EQ(second->getState(), ParticleSystem::sFade);
    // Of the four systems only the parent is gone. Its children and the grandchild stay with the
    // manager, which still has to delete them.
    EXPECT_EQ(manager.getParticleSystemCount(), 3);
}

TEST_F(FamilyTest, DeletingAChildTakesItOutOfItsParentsList) {
    // From the cleanup on, first must not be touched. The checks use the parent, the remaining
    // child and the grandchild, whose parent link has to be null and not dangling.
    std::vector<ParticleSystem *> doomed{first};
    manager.cleanupParticleSystems(doomed);
    ASSERT_EQ(parent->getChildCount(), 1);
    EXPECT_EQ(parent->getChild(0), second);
    EXPECT_EQ(grandchild->getParentParticleSystem(), nullptr);
    // Moving the parent walks its child list, so a leftover entry for the deleted child would be
    // used here.
    parent->setPos(Vec3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(second->getPos(), Vec3f(1.0f, 1.0f, 1.0f));
}

// The heading is cut to six decimals before it becomes degrees.
TEST_F(FamilyTest, ChildrenTurnToTheHeadingOfTheDirection) {
    struct Case {
        Vec3f direction;
        // Along +x the heading is pi/2 = 1.5707963, cut to 1.570796, which is about 89.99998
        // degrees and not 90. Along -z it is pi, cut to 3.141592, again just under the half turn.
        float degrees;
    } cases[] = {{{1.0f, 0.0f, 0.0f}, 89.999985f}, {{0.0f, 0.0f, 1.0f}, 0.0f}, {{0.0f, 0.0f, -1.0f}, 179.999985f},
                 // No heading at all turns nothing.
                 {{0.0f, 0.0f, 0.0f}, 0.0f}};
    // One family runs through all cases in order, so a turn is set afresh each time and not added
    // up: the zero direction follows the half turn and still has to give 0.
    for (const Case &c : cases) {
        parent->setDirection(c.direction);
        parent->rotateChildren();
        EXPECT_FLOAT_EQ(first->getRotation(), c.degrees);
        EXPECT_EQ(second->getRotation(), first->getRotation());
        EXPECT_EQ(grandchild->getRotation(), first->getRotation());
    }
}

TEST(GameParticleSystem, TweenFollowsTheModelCycle) {
    struct Case {
        float cycle, relative, absolute, tween;
    } cases[] = {
        {0.0f, 1.7f, 0.3f, 1.0f},      {0.0f, 0.25f, 9.0f, 0.25f}, {2.0f, 0.9f, 5.0f, 0.5f},
        {2.0f, 0.9f, 0.000005f, 0.0f}, {2.0f, 0.9f, -1.0f, 0.0f},  {0.0f, -0.5f, 0.0f, 0.0f},
    };
    PlainModel model;
    for (const Case &c : cases) {
        Effect effect;
        // The model has to be set before setTween, since an effect without one keeps its tween at
        // 0.
        effect.setModel(&model);
        effect.setModelCycle(c.cycle);
        effect.setTween(c.relative, c.absolute);
        EXPECT_EQ(effect.getTween(), c.tween) << c.cycle << " " << c.relative << " " << c.absolute;
    }
}

TEST(GameParticleSystem, TweenWithoutModelStillReachesTheChildren) {
    PlainModel model;
    ParticleManager manager;
    auto *parent = new Effect();
    auto *child = new UnitParticleSystem(10);
    child->setModel(&model);
    parent->addChild(child);
    manager.manage(parent);
    parent->setTween(0.4f, 0.0f);
    // The parent has no model and keeps 0, yet it passes the values on, and the child, which has
    // one, takes the relative 0.4.
    EXPECT_EQ(parent->getTween(), 0.0f);
    EXPECT_EQ(child->getTween(), 0.4f);
}

TEST(GameParticleSystem, DrawsTheModelThenParticlesByPrimitive) {
    struct Case {
        bool withModel;
        // Primitive 0 draws quads, 1 draws lines and 2 draws no particles, which leaves just the
        // model. An inactive effect draws nothing, not even its model.
        int primitive;
        bool active;
        std::vector<std::string> calls;
    } cases[] = {
        {false, 0, true, {"quads"}},         {false, 1, true, {"lines"}},  {true, 0, true, {"model", "quads"}},
        {true, 1, true, {"model", "lines"}}, {true, 2, true, {"model"}},   {true, 0, false, {}},
    };
    PlainModel model;
    for (const Case &c : cases) {
        // Effect and renderer are new for each case, so the recorded calls belong to a single
        // render.
        Effect effect;
        effect.setModel(c.withModel ? &model : nullptr);
        effect.setPrimitive(c.primitive);
        effect.setActive(c.active);
        RecordingParticleRenderer renderer;
        effect.render(&renderer, nullptr);
        EXPECT_EQ(renderer.calls, c.calls) << c.withModel << " " << c.primitive << " " << c.active;
    }
}

// ---- Saved games ----

TEST(GameParticleSystem, SavedFamilyComesBackWithItsChildren) {
    ParticleManager manager;
    auto *parent = new Effect(300);
    parent->setPrimitive(1);
    parent->setModelCycle(2.5f);
    parent->setOffset(Vec3f(0.5f, 1.0f, -1.5f));
    parent->setDirection(Vec3f(0.0f, 0.0f, 1.0f));
    auto *first = new UnitParticleSystem(2000);
    auto *second = new UnitParticleSystem(2000);
    first->setRadius(3.0f);
    parent->addChild(first);
    parent->addChild(second);
    manager.manage(parent);
    // The updates run before saving so that the family is written in the middle of its life and
    // not in its starting state.
    for (int step = 0; step < 20; ++step) {
        manager.update();
    }

    XmlNode root("root");
    parent->saveGame(&root);
    const XmlNode *element = root.getChild("GameParticleSystem");
    // With no model set the attribute is left out altogether instead of being written empty.
    EXPECT_FALSE(element->hasAttribute("model"));
    EXPECT_EQ(element->getChildList("UnitParticleSystem").size(), 2u);
    // The cycle is written with six decimals, while the offset below uses the short text form of a
    // vector.
    EXPECT_EQ(element->getAttribute("modelCycle")->getValue(), "2.500000");
    EXPECT_EQ(element->getAttribute("offset")->getValue(), "x [0.5] y [1] z [-1.5]");

    // Made with 1 and without children, so whatever matches the saved family below must have come
    // from loadGame.
    auto *restored = new Effect(1);
    restored->loadGame(&root);
    // Loading links the children first, so this one call takes them in too. The three old and
    // three new systems make the six counted below.
    manager.manage(restored);
    ASSERT_EQ(restored->getChildCount(), 2);
    EXPECT_EQ(manager.getParticleSystemCount(), 6);
    for (int i = 0; i < 2; ++i) {
        const auto *child = static_cast<const UnitParticleSystem *>(restored->getChild(i));
        EXPECT_EQ(child->getParentParticleSystem(), restored);
        EXPECT_EQ(child->getPoolSize(), 2000);
        EXPECT_EQ(child->getParticleOwner(), nullptr);
    }
    // The radius was set on the first child only, so this shows that the children come back in the
    // order they were added.
    EXPECT_EQ(static_cast<const UnitParticleSystem *>(restored->getChild(0))->getRadius(), 3.0f);
    EXPECT_EQ(restored->getModelFileLoadDeferred(), "");
    EXPECT_EQ(restored->getPrimitive(), 1);

    XmlNode again("root");
    restored->saveGame(&again);
    // Saving the restored family must give the same text again, which covers every written value
    // not checked one by one above.
    EXPECT_EQ(elementText(again), elementText(root));
}

TEST(GameParticleSystem, SavedModelPathIsKeptAsANameOnly) {
    TempDir dir;
    PlainModel written;
    // A model without meshes is enough here: the test needs only a loadable file, so that the
    // model has a path to be saved.
    written.resetMeshes(0);
    written.save(dir.file("effect.z3m"));
    PlainModel model;
    model.load(dir.file("effect.z3m"));

    Effect effect;
    effect.setModel(&model);
    XmlNode root("root");
    effect.saveGame(&root);
    // Not const, because the attribute is changed in place below, and loadGame then reads the
    // changed tree from root.
    XmlNode *element = root.getChild("GameParticleSystem");
    EXPECT_EQ(element->getAttribute("model")->getValue(), dir.file("effect.z3m"));

    element->getAttribute("model")->setValue("/etc/../etc/shadow");
    Effect restored;
    restored.loadGame(&root);
    EXPECT_EQ(restored.getModelFileLoadDeferred(), "/etc/../etc/shadow");
    // Loading stores the path as text and makes no model from it. Setting one is left to the
    // caller.
    EXPECT_EQ(restored.getModel(), nullptr);

    // Given its model from this machine's folders, a restored effect names
    // it again as its saved game did.
    element->getAttribute("model")->setValue("techs/emberfield/effect.z3m");
    Effect resumed;
    resumed.loadGame(&root);
    // This model was loaded from the temporary folder. The name from the saved game has to win
    // over that path when the effect is saved again.
    resumed.setModel(&model);
    XmlNode again("root");
    resumed.saveGame(&again);
    EXPECT_EQ("techs/emberfield/effect.z3m", again.getChild("GameParticleSystem")->getAttribute("model")->getValue());
}

TEST(GameParticleSystem, LoadingWithoutItsElementRaises) {
    XmlNode root("root");
    Effect effect;
    EXPECT_THROW(effect.loadGame(&root), talvor_runtime_error);
    // A temporary effect writes a complete element, from which the nested part of the base system
    // is then removed. Having the outer element alone is not enough to load.
    Effect(10).saveGame(&root);
    root.getChild("GameParticleSystem")->removeChildren("ParticleSystem");
    EXPECT_THROW(effect.loadGame(&root), talvor_runtime_error);
}

TEST(GameParticleSystem, DumpEndsWithTheGameLines) {
    Effect effect;
    effect.setModelCycle(1.25f);
    const std::string text = effect.toString();
    // The dump is cut at the heading of the game part, so lines before it may change freely. If
    // the heading is missing, find gives npos and substr throws, which fails the test.
    EXPECT_EQ(text.substr(text.find("\nGameParticleSystem ")),
              "\nGameParticleSystem \nchildren = 0\nprimitive = 0\nmodelCycle = 1.25\noffset = x [0] y [0] z [0]"
              "\ndirection = x [0] y [1] z [0]\ntween = 0.00");
}

}  // namespace
