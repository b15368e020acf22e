// The map editor's model on the largest map (1024 x 1024): a stroke, the
// whole-map commands, randomised heights, an undo point, the map file's
// write and read, and a canvas frame.

#include <GL/gl.h>
#include <SDL.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "map/map_preview.h"
#include "platform/sdl/window_gl.h"
#include "program/program.h"
#include "program/undo_point.h"
#include "program/whole_map_operations.h"

using Shared::Map::MapPreview;

namespace {

// Times edits, undo capture and file traffic on one 1024 x 1024 map, and drawn frames on a second
// map of the same side. All benchmarks but the canvas one reach the first map through largeMap(),
// which hands out the same object to each. The brush, whole-map and height benchmarks change it in
// place and nothing resets it, so a later benchmark works on what the earlier ones left, and a
// filtered run can start from a different map.
const int side = 1024;

// The static is filled by the lambda on the first call only. Callers ask for the map before their
// timed loop, so building it is in no measurement.
MapPreview &largeMap() {
    static MapPreview map = [] {
        MapPreview made;
        made.resetGrid(side, side, 10.0f, 1);
        made.resetStartLocations(8);
        made.randomizeStartLocations();
        return made;
    }();
    return map;
}

void BM_HeightStrokeRadius9(benchmark::State &state) {
    MapPreview &map = largeMap();
    int x = 100;
    // One iteration is two brush calls, height and then gradient. x walks from 100 to 900 and then
    // returns to 100, so with a reach of 9 the stroke covers columns 91 to 909 and stays clear of
    // the map's edges.
    for (auto _ : state) {
        map.brushHeight(x, 512, 3, 9);
        map.brushGradient(x, 530, 3, 9);
        x = x < 900 ? x + 1 : 100;
    }
}
BENCHMARK(BM_HeightStrokeRadius9);

// The operation is a template argument, so one body serves every command and each instantiation is
// registered under its own name. It must be a free function taking the map by reference.
template <void (*Operation)(MapPreview &)>
void BM_WholeMap(benchmark::State &state) {
    MapPreview &map = largeMap();
    for (auto _ : state) {
        Operation(map);
    }
}
// flipX and flipY are called on the map object and do not fit the template's function type, hence
// these two wrappers.
void flipX(MapPreview &map) { map.flipX(); }
void flipY(MapPreview &map) { map.flipY(); }
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::flipDiagonal)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, flipX)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, flipY)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::copyLeftToRight)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::copyTopToBottom)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::copyBottomLeftToTopRight)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::rotateLeftToRight)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::rotateTopToBottom)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::rotateBottomLeftToTopRight)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::rotateTopLeftCornerToTopRight)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::shiftLeft)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::shiftRight)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::shiftUp)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WholeMap, MapEditor::WholeMapOperations::shiftDown)->Unit(benchmark::kMillisecond);

void BM_RandomizeHeights50Passes(benchmark::State &state) {
    MapPreview &map = largeMap();
    for (auto _ : state) {
        map.randomizeHeights(true, -300, 400, 30, 50);
    }
}
// The fixed count of 2 stops the library from searching for an iteration count, which would repeat
// this slow call many more times.
BENCHMARK(BM_RandomizeHeights50Passes)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WholeMapUndoPoint(benchmark::State &state) {
    const MapPreview &map = largeMap();
    size_t bytes = 0;
    for (auto _ : state) {
        // A new point for each iteration puts its construction, the capture and the release of its
        // memory all inside the measured time.
        MapEditor::UndoPoint point;
        point.capture(map, MapEditor::ctAll);
        bytes = point.byteSize();
        benchmark::DoNotOptimize(bytes);
    }
    // The size is that of the last capture, reported as a plain value and not a rate: 3145728
    // bytes would show as 3.
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WholeMapUndoPoint)->Unit(benchmark::kMillisecond);

// The process id keeps two runs at the same time from writing to each other's file. The write and
// read benchmarks share the path, and each removes the file after its loop.
std::string benchMapPath() { return "/tmp/map_editor_bench_" + std::to_string(::getpid()) + ".qvm"; }

void BM_MapFileWrite(benchmark::State &state) {
    MapPreview &map = largeMap();
    const std::string path = benchMapPath();
    for (auto _ : state) {
        map.writeMapFile(path);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_MapFileWrite)->Unit(benchmark::kMillisecond);

void BM_MapFileRead(benchmark::State &state) {
    const std::string path = benchMapPath();
    largeMap().writeMapFile(path);
    // A separate map receives the file, so the shared one is not replaced. It is made once, so
    // from the second iteration on the read goes into a map that is already filled.
    MapPreview read;
    for (auto _ : state) {
        read.readMapFile(path);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_MapFileRead)->Unit(benchmark::kMillisecond);

// One canvas frame of the editor's largest map at the start view's cell size
// (5) and zoomed out to the smallest cells (2), where the most cells are drawn, on the display's OpenGL driver
// (llvmpipe under Xvfb); the editor throttles its frames to one per 30 ms.
void BM_CanvasFrame(benchmark::State &state) {
    // The order of the tests matters: the pointer is checked before its first character, and SDL
    // is started only when a display is named.
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0' || SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    const int width = 1000;
    const int height = 620;
    std::unique_ptr<Shared::Platform::WindowGl> window(new Shared::Platform::WindowGl());
    window->setSize(width, height);
    window->initContext(32, 24, 8, false, false, 0.0f);
    // The context has to be current on this thread before initRendering and the frames below make
    // OpenGL calls.
    window->makeContextCurrent();
    MapEditor::Program program(width, height, "");
    program.newMap(side, side, 10, 1);
    program.getMap()->randomizeHeights(true, -300, 400, 30, 3);
    program.initRendering(width, height);
    // zoomBy takes a difference, not a size: with a default of 5, the argument 5 gives 0 and the
    // argument 2 gives -3.
    program.zoomBy(static_cast<int>(state.range(0)) - MapEditor::Program::defaultCellSize);
    // The offsets are read after the zoom, so the pan starts from wherever zoomBy left the view.
    program.panBy(-program.getOffsetX(), program.getOffsetY());
    const int cursor[2] = {100, 100};
    const int radius = 9;
    for (auto _ : state) {
        program.renderMap(width, height, cursor, &radius);
        // Waits until the drawing is done; without it an iteration could end with the frame's
        // commands only queued.
        glFinish();
        window->swapBuffersGl();
    }
    window.reset();
}
// Wall time is used because the driver may draw outside this thread, where the thread's CPU time
// would not show it.
BENCHMARK(BM_CanvasFrame)->Arg(5)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
