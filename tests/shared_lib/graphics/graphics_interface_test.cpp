/*
 * Tests the defaults of a new context, the null answers of the base factories and the pointers
 * kept by GraphicsInterface, with no window or driver. CountingContext replaces a real context and
 * records how often it is made current. GraphicsInterface is one shared instance, so its fixture
 * clears both pointers after each test.
 */
#include "graphics/graphics_interface.h"

#include <gtest/gtest.h>

#include "graphics/context.h"
#include "graphics/graphics_factory.h"
#include "sound/sound_factory.h"

using namespace Shared::Graphics;

namespace {

class CountingContext : public Context {
public:
    int makeCurrentCalls = 0;
    void init() override {}
    void end() override {}
    void reset() override {}
    // The one override with an effect: the count tells setting a context apart from merely storing
    // it.
    void makeCurrent() override { ++makeCurrentCalls; }
    void swapBuffers() override {}
};

class GraphicsInterfaceTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local contexts and factory are already destroyed. Setting
    // null must therefore work without touching the context that was set before.
    void TearDown() override {
        GraphicsInterface::getInstance().setCurrentContext(nullptr);
        GraphicsInterface::getInstance().setFactory(nullptr);
    }
};

}  // namespace

TEST(Context, StartsWithTheDefaultFrameBuffer) {
    CountingContext context;
    EXPECT_EQ(context.getColorBits(), 32);
    EXPECT_EQ(context.getDepthBits(), 24);
    EXPECT_EQ(context.getStencilBits(), 0);
    EXPECT_FALSE(context.getHardwareAcceleration());
    EXPECT_FALSE(context.getFullscreenAntiAliasing());
    EXPECT_EQ(context.getGammaValue(), 0.0f);
}

TEST(GraphicsFactory, TheBaseMakesNothing) {
    GraphicsFactory factory;
    EXPECT_EQ(factory.newContext(), nullptr);
    EXPECT_EQ(factory.newTextureManager(), nullptr);
    EXPECT_EQ(factory.newTexture1D(), nullptr);
    EXPECT_EQ(factory.newTexture2D(), nullptr);
    EXPECT_EQ(factory.newTexture3D(), nullptr);
    EXPECT_EQ(factory.newTextureCube(), nullptr);
    EXPECT_EQ(factory.newModelManager(), nullptr);
    EXPECT_EQ(factory.newModelRenderer(), nullptr);
    GraphicsFactory::LoadedFiles loaded;
    std::string loader = "test";
    // Besides returning null, the base must leave the list of loaded files as it was, which the
    // next check shows.
    EXPECT_EQ(factory.newModel("unit.z3m", nullptr, false, &loaded, &loader), nullptr);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(factory.newFontManager(), nullptr);
    EXPECT_EQ(factory.newTextRenderer2D(), nullptr);
    EXPECT_EQ(factory.newTextRenderer3D(), nullptr);
    EXPECT_EQ(factory.newFont2D(), nullptr);
    EXPECT_EQ(factory.newFont3D(), nullptr);
    EXPECT_EQ(factory.newParticleManager(), nullptr);
    EXPECT_EQ(factory.newParticleRenderer(), nullptr);

    Shared::Sound::SoundFactory sound;
    EXPECT_EQ(sound.newSoundPlayer(), nullptr);
}

TEST_F(GraphicsInterfaceTest, MakesTheContextCurrentWhenItIsSet) {
    GraphicsInterface &graphics = GraphicsInterface::getInstance();
    EXPECT_EQ(&graphics, &GraphicsInterface::getInstance());
    CountingContext first;
    CountingContext second;
    graphics.setCurrentContext(&first);
    EXPECT_EQ(graphics.getCurrentContext(), &first);
    EXPECT_EQ(first.makeCurrentCalls, 1);
    graphics.setCurrentContext(&second);
    EXPECT_EQ(graphics.getCurrentContext(), &second);
    EXPECT_EQ(second.makeCurrentCalls, 1);
    // Still 1: switching to the second context does not call the first one again.
    EXPECT_EQ(first.makeCurrentCalls, 1);
}

TEST_F(GraphicsInterfaceTest, KeepsTheFactoryWithoutOwningIt) {
    // The factory is a local object, so an interface that deleted it would free memory that was
    // not allocated with new.
    GraphicsFactory factory;
    GraphicsInterface::getInstance().setFactory(&factory);
    EXPECT_EQ(GraphicsInterface::getInstance().getFactory(), &factory);
}
