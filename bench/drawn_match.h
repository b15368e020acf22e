#pragma once

// A match of the game's own content drawn at 1280 x 720 in a window of its
// own (run under a display, e.g. xvfb-run; llvmpipe when nothing better
// exists), for the benchmarks of the world's drawing: the window, the renderer
// and the match, with every cell of the map explored and in view for the
// first player. The caller's populate puts units into the started match and
// names the cell the camera looks at.

#include <GL/glew.h>
#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bench_paths.h"
#include "../tests/zorvan_game/graphics/world_view_match.h"

#include "game/game_camera.h"
#include "global/config.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "platform/sdl/window_gl.h"
#include "util/headless_mode.h"
#include "world/map.h"

namespace ZorvanBench {

// The wall time of a call, the GL driver's work of it included: the driver may
// draw on threads of its own.
inline double wallSecondsOf(const std::function<void()> &call) {
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    call();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class DrawnMatch {
public:
    using Populate = std::function<Zorvan::Game::Vec2i(ZorvanTest::WorldViewMatch &)>;

    DrawnMatch(const std::string &mapName, const Populate &populate) : match(contentRoot()) {
        using namespace Zorvan::Game;
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0' || SDL_Init(SDL_INIT_VIDEO) != 0) return;
        char folder[] = "/tmp/zorvan_world_drawing_bench_XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        userFolder = folder;
        Config &config = Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                                             Config::FileNamePair(contentRoot() + "data/zorvan.ini",
                                                                  userFolder + "/user.ini"),
                                             Config::FlagPair(true, false), "");
        config.setBool("FirstTime", false, true);
        config.setString("Shadows", "Disabled", true);
        ZorvanTest::setUpWorldViewGame(config, contentRoot(), userFolder);
        Shared::Util::headlessMode = false;
        window = std::make_unique<Shared::Platform::WindowGl>();
        window->setSize(1280, 720);
        window->initContext(32, 24, 8, false, false, 0.0f);
        window->makeContextCurrent();
        Metrics::getInstance().reload(1280, 720);
        renderer = std::make_unique<Renderer>();
        renderer->init();
        match.start(mapName, 2);
        Map *map = match.world->getMap();
        for (int y = 0; y < map->getSurfaceH(); ++y) {
            for (int x = 0; x < map->getSurfaceW(); ++x) {
                map->getSurfaceCell(x, y)->setExplored(0, true);
                map->getSurfaceCell(x, y)->setVisible(0, true);
            }
        }
        const Vec2i focus = populate(match);
        renderer->initGame(match.game.get(), match.game->getGameCamera());
        for (int i = 0; i < 8; ++i) renderer->noteRenderFps(60);
        GameCamera *camera = match.game->getGameCamera();
        camera->setPos(Shared::Graphics::Vec3f(static_cast<float>(focus.x), 20.0f, static_cast<float>(focus.y) + 12.0f));
        camera->setHAng(0.0f);
        camera->setVAng(-60.0f);
        ready = true;
    }
    ~DrawnMatch() {
        if (renderer != nullptr) {
            renderer->endGame(false);
            match.world->end();
            match.endMatch();
            renderer->endGame(true);
        }
        renderer.reset();
        window.reset();
    }
    DrawnMatch(const DrawnMatch &) = delete;
    DrawnMatch &operator=(const DrawnMatch &) = delete;

    static std::string contentRoot() { return std::string(sourceRootDir()) + "/"; }

    void prepare() {
        renderer->reset3d();
        renderer->loadGameCameraMatrix();
        renderer->computeVisibleQuad();
        renderer->setupLighting();
        renderer->clearBuffers();
    }

    void drawFrame() {
        prepare();
        renderer->renderSurface();
        renderer->renderObjects();
        renderer->renderUnits(false);
        renderer->renderWater();
        renderer->renderUnits(true);
        renderer->renderParticleManager(Zorvan::Game::rsGame);
        window->swapBuffersGl();
    }

    bool ready = false;
    std::string userFolder;
    ZorvanTest::WorldViewMatch match;
    std::unique_ptr<Shared::Platform::WindowGl> window;
    std::unique_ptr<Zorvan::Game::Renderer> renderer;
};

}  // namespace ZorvanBench
