// The renderer without a display: the text forms of its settings, the report's
// line wrapping, what the settings read does, and a headless run.
#include "graphics/renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "global/lang.h"
#include "graphics/particle_manager.h"
#include "renderer_fixture.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using Zorvan::Game::Renderer;
using Zorvan::Game::ShadowMode;

// The two conversions treat unknown text differently: a shadow name that does not match exactly,
// case included, falls back to disabled, while an unknown filter name throws.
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
    // A mode without a name gives an empty string instead of an exception.
    EXPECT_EQ("", Renderer::shadowsToStr(static_cast<ShadowMode>(3)));

    EXPECT_EQ(Shared::Graphics::Texture::bilinear, Renderer::strToTextureFilter("Bilinear"));
    EXPECT_EQ(Shared::Graphics::Texture::trilinear, Renderer::strToTextureFilter("Trilinear"));
    // Written as try and catch because the message is checked too; FAIL() reports the case where
    // nothing is thrown.
    try {
        Renderer::strToTextureFilter("bilinear");
        FAIL() << "a filter name of the wrong case converted";
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        const std::string expected = "Error converting from string to FilterType, found: bilinear";
        // Only the start of the message is compared, so text that the exception class may append
        // does not matter.
        EXPECT_EQ(expected, std::string(error.what()).substr(0, expected.size()));
    }
}

TEST(RendererReport, ExtensionListsBreakOnlyAfterASpaceOnceALineIsLong) {
    const std::string shortList(120, 'x');
    EXPECT_EQ(shortList, Renderer::wrapExtensionText(shortList));

    // 130 characters without a space stay on one line; the break follows the
    // next space.
    const std::string longRun = std::string(130, 'a') + " b c";
    // The count starts anew after a break, so the space between b and c, early in the second line,
    // breaks nothing.
    EXPECT_EQ(std::string(130, 'a') + " \n   b c", Renderer::wrapExtensionText(longRun));

    // A space within the first 121 characters breaks nothing.
    const std::string names = std::string(60, 'a') + " " + std::string(60, 'b') + " " + std::string(5, 'c') + " d";
    EXPECT_EQ(std::string(60, 'a') + " " + std::string(60, 'b') + " \n   " + std::string(5, 'c') + " d",
              Renderer::wrapExtensionText(names));
    EXPECT_EQ("", Renderer::wrapExtensionText(""));
}

// Raises the global headless flag before a test body constructs its Renderer. The local Renderer
// is destroyed at the end of the body, so it sees the same flag for its whole life, as TearDown
// lowers it only afterwards.
class HeadlessRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        ZorvanTest::shippedGameConfig();
        Shared::Util::headlessMode = true;
    }
    void TearDown() override {
        // Back to the shipped values.
        Zorvan::Game::Config &config = ZorvanTest::shippedGameConfig();
        // These are the keys the loadConfig() test changes. Resetting them here rather than in the
        // test restores them even when the test is left early.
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
    // Without a texture manager these calls return null instead of throwing, so code that also
    // runs headless has to accept a null texture.
    EXPECT_EQ(nullptr, renderer.newTexture2D(Zorvan::Game::rsGame));
    EXPECT_EQ(nullptr, renderer.findTexture("data/core/menu/textures/logo.tga"));
    EXPECT_EQ(nullptr, renderer.preloadTexture(""));
    EXPECT_FALSE(renderer.saveScreen("headless.jpg", 800, 600)) << "a headless host's save takes no thumbnail";
    EXPECT_EQ(0, renderer.getSaveScreenQueueSize());
    EXPECT_EQ("", renderer.getGlInfo());
    EXPECT_EQ("", renderer.getGlMoreInfo());
    EXPECT_EQ(0u, renderer.getTexturesMemorySize(3));
    // The calls from here to cleanup() have no result to compare; they pass by returning normally
    // although no window or context was made for them.
    renderer.swapBuffers();
    renderer.endGame(false);
    renderer.endGame(true);
    renderer.endMenu();
    renderer.cleanup();
    EXPECT_TRUE(renderer.isEnded());
    // A second clean-up after the renderer has ended must do no harm.
    renderer.cleanup();
}

TEST_F(HeadlessRenderer, ShadowSizesAreReadOnlyWithShadowsOnAndABadFilterFailsTheRead) {
    Zorvan::Game::Config &config = ZorvanTest::shippedGameConfig();
    Renderer renderer;
    // The unreadable number serves as a probe: loadConfig() throws if it reads this key, so the
    // quiet run with shadows disabled shows that the key is left alone.
    config.setString("ShadowTextureSize", "not a number");
    config.setString("Shadows", "Disabled2");
    EXPECT_NO_THROW(renderer.loadConfig());
    EXPECT_EQ(Zorvan::Game::shadowsDisabled, renderer.getShadows());

    config.setString("Shadows", "Projected");
    EXPECT_ANY_THROW(renderer.loadConfig());
    // A valid size is needed from here on, also for the filter check below, where the size would
    // otherwise be a second possible cause of the exception.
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
    // Goes from 1 straight to 3 and then back to 1; level 2 is not part of the cycle.
    renderer.cycleDebugUILevel();
    EXPECT_EQ(3, renderer.getDebugUILevel());
    renderer.cycleDebugUILevel();
    EXPECT_EQ(1, renderer.getDebugUILevel());
}

TEST_F(HeadlessRenderer, ParticleWrappersWorkHeadlessAndANullSystemIsNotHeld) {
    Renderer renderer;
    // A null system is answered with false, so callers need no check of their own before asking.
    EXPECT_FALSE(renderer.hasParticleSystem(nullptr, Zorvan::Game::rsGame));
    EXPECT_TRUE(renderer.takeDeferredParticleSystems().empty());
    renderer.updateParticleManager(Zorvan::Game::rsMenu, -1);
}

TEST_F(HeadlessRenderer, TheClockLineJoinsThePartsItsSettingsAsk) {
    Zorvan::Game::Config &config = ZorvanTest::shippedGameConfig();
    Zorvan::Game::Lang &lang = Zorvan::Game::Lang::getInstance();
    // The local time of the clock line is read in UTC here.
    const char *savedZone = std::getenv("TZ");
    // Copied into a string because the pointer from getenv() may no longer be valid once setenv()
    // changes the variable.
    const std::string zone = savedZone != nullptr ? savedZone : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take over the changed TZ; the same is needed after the old zone is put
    // back.
    tzset();
    Renderer renderer;
    // A fixed time, three days after the epoch at 05:07:42 UTC, makes the local clock part
    // predictable: it shows 05:07, without the seconds.
    renderer.setWallClock([] { return int64_t{86400 * 3 + 5 * 3600 + 7 * 60 + 42}; });
    // The frame part shows the frame divided by 20 with the remainder dropped, so 1000 gives 50
    // and 39 gives 1. The game time counts 40 frames a second, so frame 39 is still 00:00:00.
    // Parts that are switched on are joined by one space in a fixed order, and with all of them
    // off the line is empty.
    const struct {
        const char *clock, *localClock, *frameCounter;
        int frame;
        std::string expected;
    } cases[] = {
        {"false", "false", "true", 1000, "Frame: 50"},
        {"false", "false", "false", 1000, ""},
        // 1 h 2 min 5 s at 40 frames a second.
        {"true", "false", "false", 40 * 3725, lang.getString("GameDurationTime") + " 01:02:05"},
        {"false", "true", "false", 0, lang.getString("LocalTime") + " 05:07"},
        {"true", "true", "true", 39, lang.getString("GameDurationTime") + " 00:00:00 " + lang.getString("LocalTime") +
                                         " 05:07 Frame: 1"},
    };
    for (const auto &c : cases) {
        config.setString("InGameClock", c.clock, true);
        config.setString("InGameLocalClock", c.localClock, true);
        config.setString("InGameFrameCounter", c.frameCounter, true);
        EXPECT_EQ(c.expected, renderer.clockLineText(c.frame)) << c.clock << c.localClock << c.frameCounter;
    }
    // TearDown does not cover the three clock keys, so they are reset here.
    for (const char *key : {"InGameClock", "InGameLocalClock"}) config.setString(key, "true", true);
    config.setString("InGameFrameCounter", "false", true);
    // A zone that was not set has to be unset again: an empty TZ is not the same as none, as glibc
    // reads it as UTC.
    if (savedZone != nullptr) {
        setenv("TZ", zone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// The gap has to be longer than three seconds. The first call, at 100, only starts the wait, 103
// is still too early and 104 asks; counted from there, 107 shows the kept text and 108 asks again.
TEST_F(HeadlessRenderer, ThePerformanceTextAsksForTheWarningsAtMostEveryThreeSeconds) {
    Renderer renderer;
    int64_t now = 100;
    // Captures now by reference, so assigning to it below moves the renderer's clock without any
    // real waiting.
    renderer.setWallClock([&now] { return now; });
    int reports = 0;
    std::string warnings = "A = avg millis: 9\nB = avg millis: 8";
    const std::function<std::string()> report = [&] {
        ++reports;
        return warnings;
    };
    EXPECT_EQ("Frame: 5\n", renderer.performanceInfoText(100, report));
    now = 103;
    EXPECT_EQ("Frame: 5\n", renderer.performanceInfoText(100, report));
    EXPECT_EQ(0, reports);
    now = 104;
    // The report has no newline at its end, so the one after the last warning is added by the
    // renderer.
    EXPECT_EQ("Frame: 6\nA = avg millis: 9\nB = avg millis: 8\n", renderer.performanceInfoText(120, report));
    now = 107;
    // From here on the report would return nothing, so the warnings still shown at 107 can only be
    // the kept ones.
    warnings.clear();
    EXPECT_EQ("Frame: 6\nA = avg millis: 9\nB = avg millis: 8\n", renderer.performanceInfoText(120, report));
    EXPECT_EQ(1, reports);
    now = 108;
    // An empty report clears the kept warnings and adds no blank line after the frame.
    EXPECT_EQ("Frame: 6\n", renderer.performanceInfoText(120, report));
    EXPECT_EQ(2, reports);
}
