// The eight-player match of 1,600 extra units (mostly idle) as a player's
// process runs it, headless: the match program state built from its settings,
// loaded and set up by its own load and init, then stepped by its own update
// (order checksums, computer players, the world frame, the key frame, the
// interface, the network's and the markers' duties) and its once-a-second
// tick (frame rates, winner checks). The local player's minimap keeps its fog
// pixmaps and texture as with a window, so the fog step feeds them.
//
// Reported in thread CPU milliseconds: every update call (mean, median, 99th
// percentile, longest), apart the calls whose world frame ran the world's
// once-a-second tick and the ones between, and the match's own tick. Arg 0:
// no computer players; Arg 1: eight computer players stepped inline.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/zorvan_game/world/settings_match.h"
#include "bench_timing.h"
#include "frame_times.h"
#include "eight_hollows_match.h"
#include "game_bench_content.h"
#include "game/game.h"
#include "global/config.h"
#include "global/game_settings.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;

const int framesPerSecond = 40;
const int measuredSeconds = 30;

// Textures that are pixmaps only: what the minimap's fog needs of a window's
// renderer. Models are not made.
class PixmapTexture2D : public Shared::Graphics::Texture2D {
public:
    void init(FilterType, int) override {}
    void end(bool) override {}
};

class PixmapTextureLoader : public Shared::Graphics::RendererInterface {
public:
    Shared::Graphics::Texture2D *newTexture2D(Shared::Graphics::ResourceScope) override {
        textures.emplace_back(new PixmapTexture2D());
        return textures.back().get();
    }
    Shared::Graphics::Model *newModel(Shared::Graphics::ResourceScope, const std::string &, bool,
                                      Shared::Graphics::GraphicsFactory::LoadedFiles *, std::string *) override {
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<PixmapTexture2D>> textures;
};

// The renderer's loader interface for the object's lifetime.
class LoaderInterfaceFor {
public:
    explicit LoaderInterfaceFor(Shared::Graphics::RendererInterface *loader) : saved(Renderer::getLoaderInterface()) {
        Renderer::setLoaderInterface(loader);
    }
    ~LoaderInterfaceFor() { Renderer::setLoaderInterface(saved); }
    LoaderInterfaceFor(const LoaderInterfaceFor &) = delete;
    LoaderInterfaceFor &operator=(const LoaderInterfaceFor &) = delete;

private:
    Shared::Graphics::RendererInterface *saved;
};

void BM_MatchStepEightHollows8x200(benchmark::State &state) {
    ZorvanBench::GameBenchContent content("/tmp/zorvan_match_step_bench_XXXXXX");
    if (content.getTree() == nullptr) {
        state.SkipWithError("the game's content did not load");
        return;
    }
    ZorvanBench::configureEightHollowsMatch();
    Config &config = Config::getInstance();
    config.setInt("AiLog", 0, true);
    config.setBool("AiRedir", false, true);
    config.setBool("EnableAIWorkerThreads", false, true);
    // The interface lays itself out for a screen.
    config.setInt("ScreenWidth", 1280, true);
    config.setInt("ScreenHeight", 1024, true);
    Shared::Platform::setMainThreadId();

    PixmapTextureLoader loader;
    std::unique_ptr<Game> game(new Game(nullptr, ZorvanBench::eightHollowsSettings(state.range(0) != 0), false));
    // The content loads without textures or models; the tileset's ground
    // pictures stay as pixmaps for the map's surface.
    game->load();
    LoaderInterfaceFor minimapTextures(&loader);
    game->init();
    if (!game->getErrorMessage().empty()) {
        state.SkipWithError(("the match did not start: " + game->getErrorMessage()).c_str());
        return;
    }
    World *world = game->getWorld();
    if (world->getMinimap()->getFowTexture() == nullptr) {
        state.SkipWithError("the minimap has no fog texture");
        return;
    }
    const int added = ZorvanTest::SettingsMatch::addMobileUnitsTo(*world, ZorvanBench::extraUnitsPerFaction);

    std::vector<double> frames;
    std::vector<double> ticks;
    std::vector<double> others;
    std::vector<double> gameTicks;
    for (auto _ : state) {
        for (int call = 0; call < measuredSeconds * framesPerSecond; ++call) {
            const double ms = ZorvanBench::threadSecondsOf([&] { game->update(); }) * 1000.0;
            frames.push_back(ms);
            (world->getFrameCount() % framesPerSecond == 0 ? ticks : others).push_back(ms);
            if ((call + 1) % framesPerSecond == 0) {
                gameTicks.push_back(ZorvanBench::threadSecondsOf([&] { game->tick(); }) * 1000.0);
            }
        }
    }
    ZorvanBench::reportFrameTimes(state, "frame", frames, true);
    ZorvanBench::reportFrameTimes(state, "tick", ticks, false);
    ZorvanBench::reportFrameTimes(state, "between_ticks", others, false);
    ZorvanBench::reportFrameTimes(state, "game_tick", gameTicks, false);
    state.counters["units"] = static_cast<double>(added);
    state.counters["computer_players"] = static_cast<double>(game->getComputerPlayerCount());
    state.counters["world_frames"] = static_cast<double>(world->getFrameCount());
    if (!game->getErrorMessage().empty()) {
        state.SkipWithError(game->getErrorMessage().c_str());
    }
    game.reset();
}

}  // namespace

BENCHMARK(BM_MatchStepEightHollows8x200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
