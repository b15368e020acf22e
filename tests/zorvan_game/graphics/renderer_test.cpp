// The renderer without a display: the text forms of its settings, the report's
// line wrapping, what the settings read does, and a headless run.
#include "graphics/renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/particle_manager.h"
#include "renderer_fixture.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using Zorvan::Game::Renderer;
using Zorvan::Game::ShadowMode;

TEST(RendererTextForms, ShadowAndFilterNamesConvertExactly) {
    const struct {
        const char *text;
        ShadowMode mode;
    } shadowCases[] = {{"Projected", Zorvan::Game::shadowsProjected},
                       {"ShadowMapping", Zorvan::Game::shadowsShadowMapping},
                       {"Disabled2", Zorvan::Game::shadowsDisabled},
                       {"projected", Zorvan::Game::shadowsDisabled},
                       {"", Zorvan::Game::shadowsDisabled}};
    for (const auto &shadowCase : shadowCases) {
        EXPECT_EQ(shadowCase.mode, Renderer::strToShadows(shadowCase.text)) << shadowCase.text;
    }
    EXPECT_EQ("Disabled2", Renderer::shadowsToStr(Zorvan::Game::shadowsDisabled));
    EXPECT_EQ("ShadowMapping", Renderer::shadowsToStr(Zorvan::Game::shadowsShadowMapping));
    EXPECT_EQ("", Renderer::shadowsToStr(static_cast<ShadowMode>(3)));

    EXPECT_EQ(Shared::Graphics::Texture::bilinear, Renderer::strToTextureFilter("Bilinear"));
    EXPECT_EQ(Shared::Graphics::Texture::trilinear, Renderer::strToTextureFilter("Trilinear"));
    try {
        Renderer::strToTextureFilter("bilinear");
        FAIL() << "a filter name of the wrong case converted";
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        const std::string expected = "Error converting from string to FilterType, found: bilinear";
        EXPECT_EQ(expected, std::string(error.what()).substr(0, expected.size()));
    }
}

TEST(RendererReport, ExtensionListsBreakOnlyAfterASpaceOnceALineIsLong) {
    const std::string shortList(120, 'x');
    EXPECT_EQ(shortList, Renderer::wrapExtensionText(shortList));

    // 130 characters without a space stay on one line; the break follows the
    // next space.
    const std::string longRun = std::string(130, 'a') + " b c";
    EXPECT_EQ(std::string(130, 'a') + " \n   b c", Renderer::wrapExtensionText(longRun));

    // A space within the first 121 characters breaks nothing.
    const std::string names = std::string(60, 'a') + " " + std::string(60, 'b') + " " + std::string(5, 'c') + " d";
    EXPECT_EQ(std::string(60, 'a') + " " + std::string(60, 'b') + " \n   " + std::string(5, 'c') + " d",
              Renderer::wrapExtensionText(names));
    EXPECT_EQ("", Renderer::wrapExtensionText(""));
}

class HeadlessRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        ZorvanTest::shippedGameConfig();
        Shared::Util::headlessMode = true;
    }
    void TearDown() override {
        // Back to the shipped values.
        Zorvan::Game::Config &config = ZorvanTest::shippedGameConfig();
        config.setString("Shadows", "Disabled2");
        config.setString("ShadowTextureSize", "512");
        config.setString("Filter", "Bilinear");
        Shared::Util::headlessMode = false;
    }
};

TEST_F(HeadlessRenderer, MakesOnlyParticleManagersAndDrawsNothing) {
    Renderer renderer;
    for (Zorvan::Game::ResourceScope scope : {Zorvan::Game::rsGlobal, Zorvan::Game::rsMenu, Zorvan::Game::rsGame}) {
        EXPECT_NE(nullptr, renderer.getParticleManager(scope));
        EXPECT_EQ(nullptr, renderer.getTextureManager(scope));
        EXPECT_EQ(nullptr, renderer.getModelManager(scope));
        EXPECT_EQ(nullptr, renderer.getFontManager(scope));
    }
    EXPECT_EQ(nullptr, Renderer::getLoaderInterface()) << "loaders of a headless run get no textures";

    renderer.init();
    EXPECT_EQ(4, renderer.getMaxLights()) << "the settings are read headless too";
    renderer.initMenu(nullptr);
    renderer.initGame(nullptr, nullptr);
    EXPECT_EQ(nullptr, renderer.newTexture2D(Zorvan::Game::rsGame));
    EXPECT_EQ(nullptr, renderer.findTexture("data/core/menu/textures/logo.tga"));
    EXPECT_EQ(nullptr, renderer.preloadTexture(""));
    EXPECT_FALSE(renderer.saveScreen("headless.jpg", 800, 600)) << "a headless host's save takes no thumbnail";
    EXPECT_EQ(0, renderer.getSaveScreenQueueSize());
    EXPECT_EQ("", renderer.getGlInfo());
    EXPECT_EQ("", renderer.getGlMoreInfo());
    EXPECT_EQ(0u, renderer.getTexturesMemorySize(3));
    renderer.swapBuffers();
    renderer.endGame(false);
    renderer.endGame(true);
    renderer.endMenu();
    renderer.cleanup();
    EXPECT_TRUE(renderer.isEnded());
    renderer.cleanup();
}

TEST_F(HeadlessRenderer, ShadowSizesAreReadOnlyWithShadowsOnAndABadFilterFailsTheRead) {
    Zorvan::Game::Config &config = ZorvanTest::shippedGameConfig();
    Renderer renderer;
    config.setString("ShadowTextureSize", "not a number");
    config.setString("Shadows", "Disabled2");
    EXPECT_NO_THROW(renderer.loadConfig());
    EXPECT_EQ(Zorvan::Game::shadowsDisabled, renderer.getShadows());

    config.setString("Shadows", "Projected");
    EXPECT_ANY_THROW(renderer.loadConfig());
    config.setString("ShadowTextureSize", "1024");
    renderer.loadConfig();
    EXPECT_EQ(Zorvan::Game::shadowsProjected, renderer.getShadows());
    EXPECT_EQ(1024, renderer.getShadowTextureSize());

    config.setString("Filter", "Anisotropic");
    EXPECT_THROW(renderer.loadConfig(), Shared::Platform::talvor_runtime_error);
}

TEST_F(HeadlessRenderer, DebugLevelAlternatesBetweenOneAndThree) {
    Renderer renderer;
    EXPECT_EQ(1, renderer.getDebugUILevel());
    renderer.cycleDebugUILevel();
    EXPECT_EQ(3, renderer.getDebugUILevel());
    renderer.cycleDebugUILevel();
    EXPECT_EQ(1, renderer.getDebugUILevel());
}

TEST_F(HeadlessRenderer, ParticleWrappersWorkHeadlessAndANullSystemIsNotHeld) {
    Renderer renderer;
    EXPECT_FALSE(renderer.hasParticleSystem(nullptr, Zorvan::Game::rsGame));
    EXPECT_TRUE(renderer.takeDeferredParticleSystems().empty());
    renderer.updateParticleManager(Zorvan::Game::rsMenu, -1);
}
