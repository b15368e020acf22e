// The match draws itself: 300 frames of the match's own render slot with
// the camera following a unit, read back at projected points: the ground,
// the followed unit in its team colour, and the minimap over the view.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../world/settings_match.h"
#include "game/game.h"
#include "global/game_settings.h"
#include "graphics/particle_system.h"
#include "world/tileset.h"
#include "world/world.h"
#include "world_drawing_gl_fixture.h"

namespace ZorvanTest { namespace WorldView {

namespace {

using GameRenderingGl = WorldDrawingGl;

}  // namespace

TEST_F(GameRenderingGl, TheMatchDrawsItsWorldAndInterfaceWhileTheCameraFollowsAUnit) {
    startMatch("Disabled");
    Zorvan::Game::Game *game = match.game.get();
    Unit *followed = table[0];
    game->setCameraFollowUnit(followed);
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 300; ++frame) {
        game->stepWorld();
        game->render();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("The match drew 300 frames at %.1f frames a second\n", 300.0 / seconds);
    EXPECT_EQ(300, match.world->getFrameCount());
    const Vec3f camera = game->getGameCamera()->getPos();
    const Vec3f unit = followed->getCurrVector();
    EXPECT_LT(std::fabs(camera.x - unit.x) + std::fabs(camera.z - unit.z), 8.0f) << "the camera follows the unit";

    // One more frame without the swap, from the camera over the units'
    // table, read back; and the same view without the interface to see
    // where the interface covers it.
    game->setCameraFollowUnit(nullptr);
    lookAt(center);
    game->render3d();
    const std::vector<uint8_t> viewOnly = readFrame();
    game->render3d();
    game->render2d();
    const std::vector<uint8_t> frame = readFrame();

    const Vec2i unitPixel = pixelOf(followed->getCurrMidHeightVector());
    ASSERT_GE(unitPixel.x, 0);
    ASSERT_LT(unitPixel.x, screenW);
    const Rgb team = teamColor(followed->getFaction());
    float bestLikeness = 0.0f;
    for (int dy = -12; dy <= 12; ++dy) {
        for (int dx = -12; dx <= 12; ++dx) {
            bestLikeness = std::max(bestLikeness, hueLikeness(pixel(frame, unitPixel.x + dx, unitPixel.y + dy), team));
        }
    }
    EXPECT_GT(bestLikeness, 0.9f) << "the unit shows in its team colour at its projected point";

    const Vec2i groundPixel = pixelOf(unit + Vec3f(3.0f, 0.0f, 0.0f));
    const Rgb ground = pixel(frame, groundPixel.x, groundPixel.y);
    EXPECT_GT(ground.r + ground.g + ground.b, 30.0f) << "the terrain is drawn";

    // The minimap's middle, at the top left of the virtual screen.
    const int minimapX = (10 + 64) * screenW / 1000;
    const int minimapY = (750 - 10 - 64) * screenH / 750;
    int changed = 0;
    for (int dy = -20; dy <= 20; dy += 4) {
        for (int dx = -20; dx <= 20; dx += 4) {
            const Rgb a = pixel(frame, minimapX + dx, minimapY + dy);
            const Rgb b = pixel(viewOnly, minimapX + dx, minimapY + dy);
            changed += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 30.0f ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 60) << "the minimap covers the view at its place";
}

// The HUD picture of the local player's faction is laid over the whole view
// before the panels: an opaque picture shows where the 2D pass draws nothing
// else, the middle of the screen.
TEST_F(GameRenderingGl, TheHudPictureIsDrawnOverTheView) {
    startMatch("Disabled");
    Zorvan::Game::Game *game = match.game.get();
    ZorvanTest::TempDir pictures;
    const std::string path = std::string(pictures.path()) + "/hud_magenta.png";
    const std::string command = "convert -size 64x64 xc:'#ff00ff' '" + path + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    game->render3d();
    game->render2d();
    const Rgb without = pixel(readFrame(), screenW / 2, screenH / 2);
    game->getGui()->setHudTexture(renderer->findTexture(path));
    game->render3d();
    game->render2d();
    const Rgb with = pixel(readFrame(), screenW / 2, screenH / 2);
    EXPECT_GT(with.r, 0.9f * 255.0f) << without.r;
    EXPECT_LT(with.g, 0.1f * 255.0f) << without.g;
    EXPECT_GT(with.b, 0.9f * 255.0f) << without.b;
    game->getGui()->setHudTexture(nullptr);
}

// A match set up under a window snows over its camera on a snowy tileset,
// the renderer's game scope holding the flakes; with rain effects off a
// rainy tileset stays clear.
TEST_F(GameRenderingGl, ASnowyMatchSnowsOverTheCameraAndRainWithoutEffectsIsClear) {
    Shared::Platform::setMainThreadId();
    renderer = std::make_unique<Renderer>();
    renderer->init();
    const Zorvan::Game::GameSettings settings = ZorvanTest::twinFordsPlayerAgainstComputer();
    Config &config = ZorvanTest::shippedGameConfig();
    for (const bool effects : {true, false}) {
        SCOPED_TRACE(effects ? "snow, effects on" : "rain, effects off");
        config.setBool("RainEffect", effects, true);
        Zorvan::Game::Game game(nullptr, settings, false);
        game.load();
        game.getWorld()->getTileset()->setWeather(effects ? Zorvan::Game::wSnowy : Zorvan::Game::wRainy);
        game.init();
        const Shared::Graphics::ParticleSystem *weather = game.getWeatherParticleSystem();
        if (!effects) {
            EXPECT_EQ(nullptr, weather);
            EXPECT_EQ(Zorvan::Game::wSunny, game.getWorld()->getTileset()->getWeather());
            continue;
        }
        ASSERT_NE(nullptr, weather);
        EXPECT_TRUE(renderer->hasParticleSystem(weather, Zorvan::Game::rsGame));
        game.getGameCamera()->setPos(Vec3f(30.0f, 18.0f, 40.0f));
        game.stepWorld();
        EXPECT_EQ(30.0f, weather->getPos().x) << "the snow moves with the camera";
        EXPECT_EQ(40.0f, weather->getPos().z);
    }
    config.setBool("RainEffect", true, true);
}

}}  // namespace ZorvanTest::WorldView
