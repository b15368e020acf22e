// The world drawing of a match of the game's own content at 1280 x 720 (run
// under a display, e.g. xvfb-run; llvmpipe when nothing better exists):
//   - batched against per-cell terrain, drawn in turn in each iteration and
//     reported as the median ratio per-cell / batched;
//   - the three picking methods, each against colour picking, in turn;
//   - a frame of a 200-unit view: frames per second, and the CPU time of the
//     frame's preparation (the visible-area rebuild and the lights).
// Times are wall clock around glFinish, since the driver may draw on threads
// of its own. Recorded, never pass marks.

#include <GL/glew.h>
#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "../tests/zorvan_game/graphics/world_view_match.h"
#include "bench_timing.h"

#include "game/game_camera.h"
#include "global/config.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "platform/sdl/window_gl.h"
#include "util/headless_mode.h"
#include "world/map.h"

namespace {

using namespace Zorvan::Game;
using Shared::Graphics::Vec3f;

const std::string contentRoot = std::string(ZorvanBench::sourceRootDir()) + "/";

double wallSecondsOf(const std::function<void()> &call) {
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    call();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The window, the renderer and a drawn match with about 200 units in view.
class DrawnMatch {
public:
    DrawnMatch() : match(contentRoot) {
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0' || SDL_Init(SDL_INIT_VIDEO) != 0) return;
        char folder[] = "/tmp/zorvan_world_drawing_bench_XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        userFolder = folder;
        Config &config = Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                                             Config::FileNamePair(contentRoot + "data/zorvan.ini",
                                                                  userFolder + "/user.ini"),
                                             Config::FlagPair(true, false), "");
        config.setBool("FirstTime", false, true);
        config.setString("Shadows", "Disabled", true);
        ZorvanTest::setUpWorldViewGame(config, contentRoot, userFolder);
        Shared::Util::headlessMode = false;
        window = std::make_unique<Shared::Platform::WindowGl>();
        window->setSize(1280, 720);
        window->initContext(32, 24, 8, false, false, 0.0f);
        window->makeContextCurrent();
        Metrics::getInstance().reload(1280, 720);
        renderer = std::make_unique<Renderer>();
        renderer->init();
        match.start("twin_fords", 2);
        Map *map = match.world->getMap();
        for (int y = 0; y < map->getSurfaceH(); ++y) {
            for (int x = 0; x < map->getSurfaceW(); ++x) {
                map->getSurfaceCell(x, y)->setExplored(0, true);
                map->getSurfaceCell(x, y)->setVisible(0, true);
            }
        }
        match.addMobileUnits(100);
        renderer->initGame(match.game.get(), match.game->getGameCamera());
        for (int i = 0; i < 8; ++i) renderer->noteRenderFps(60);
        const Vec2i start = map->getStartLocation(0);
        GameCamera *camera = match.game->getGameCamera();
        camera->setPos(Vec3f(static_cast<float>(start.x), 20.0f, static_cast<float>(start.y) + 12.0f));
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
        renderer->renderParticleManager(rsGame);
        window->swapBuffersGl();
    }

    bool ready = false;
    std::string userFolder;
    ZorvanTest::WorldViewMatch match;
    std::unique_ptr<Shared::Platform::WindowGl> window;
    std::unique_ptr<Renderer> renderer;
};

DrawnMatch &drawnMatch() {
    static DrawnMatch match;
    return match;
}

void BM_TerrainPerCellAgainstBatched(benchmark::State &state) {
    DrawnMatch &drawn = drawnMatch();
    if (!drawn.ready) {
        state.SkipWithError("no display");
        return;
    }
    ZorvanBench::RatioSamples ratios;
    for (auto _ : state) {
        drawn.prepare();
        const double batched = wallSecondsOf([&] { drawn.renderer->renderSurfaceWith(true); });
        drawn.prepare();
        const double perCell = wallSecondsOf([&] { drawn.renderer->renderSurfaceWith(false); });
        ratios.add(perCell, batched);
    }
    state.counters["perCell_over_batched"] = ratios.median();
    state.counters["cells"] = static_cast<double>(drawn.renderer->getVisibleAreaCache().getScaledCells().size());
}
BENCHMARK(BM_TerrainPerCellAgainstBatched)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PickingMethodsAgainstColour(benchmark::State &state) {
    DrawnMatch &drawn = drawnMatch();
    if (!drawn.ready) {
        state.SkipWithError("no display");
        return;
    }
    const auto pickWith = [&](const char *method) {
        Config::getInstance().setString("SelectionType", method, true);
        std::vector<Unit *> units;
        Object *object = nullptr;
        drawn.drawFrame();
        return wallSecondsOf(
            [&] { drawn.renderer->computeSelected(units, object, true, Vec2i(300, 200), Vec2i(700, 500)); });
    };
    ZorvanBench::RatioSamples frustum;
    ZorvanBench::RatioSamples selectBuffer;
    for (auto _ : state) {
        const double colour = pickWith("color");
        frustum.add(pickWith("frustum"), colour);
        selectBuffer.add(pickWith("selectbuf"), colour);
    }
    state.counters["frustum_over_color"] = frustum.median();
    state.counters["selectbuf_over_color"] = selectBuffer.median();
}
BENCHMARK(BM_PickingMethodsAgainstColour)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FrameOf200Units(benchmark::State &state) {
    DrawnMatch &drawn = drawnMatch();
    if (!drawn.ready) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<double> preparation;
    std::vector<double> frames;
    for (auto _ : state) {
        drawn.renderer->invalidateQuadCache();
        preparation.push_back(ZorvanBench::threadSecondsOf([&] {
            drawn.prepare();
            drawn.renderer->getVisibleAreaCache();
        }));
        frames.push_back(wallSecondsOf([&] { drawn.drawFrame(); }));
    }
    const double frame = ZorvanBench::median(frames);
    state.counters["fps"] = frame > 0.0 ? 1.0 / frame : 0.0;
    state.counters["preparation_ms"] = ZorvanBench::median(preparation) * 1000.0;
    state.counters["units_in_view"] =
        static_cast<double>(drawn.renderer->getVisibleAreaCache().getQuadUnits().size());
}
BENCHMARK(BM_FrameOf200Units)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
