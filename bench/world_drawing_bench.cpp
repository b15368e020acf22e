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

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "drawn_match.h"

#include "global/config.h"
#include "graphics/renderer.h"
#include "world/map.h"

namespace {

using namespace Zorvan::Game;
using Shared::Graphics::Vec3f;

using ZorvanBench::DrawnMatch;
using ZorvanBench::wallSecondsOf;

// About 200 units in view: 100 of each faction around the first start.
DrawnMatch &drawnMatch() {
    static DrawnMatch match("twin_fords", [](ZorvanTest::WorldViewMatch &started) {
        started.addMobileUnits(100);
        return started.world->getMap()->getStartLocation(0);
    });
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
