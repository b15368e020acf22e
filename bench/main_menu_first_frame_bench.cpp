// The time from making the menu state to its first drawn frame, in the
// program's window at 1000 x 750 (run under a display, e.g. xvfb-run): the
// menu description file, the backdrop's models and textures, the top menu's
// widgets and one frame of backdrop and menu, ended by glFinish. The program,
// its window and the shared assets are set up once, as at the process's start;
// each iteration then opens the menus anew, as a return from a match does.
// Recorded, never a pass mark.

#include <GL/glew.h>

#include <chrono>

#include <benchmark/benchmark.h>

#include "main/program/program.h"
#include "menu_program.h"
#include "menu/main_menu.h"

namespace {

using namespace Zorvan::Game;

using ZorvanBench::MenuProgram;

MenuProgram &menuProgram() {
    static MenuProgram instance;
    return instance;
}

void BM_MainMenuToFirstFrame(benchmark::State &state) {
    Program *program = menuProgram().get();
    if (program == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        program->setState(new MainMenu(program));
        program->getState()->render();
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_MainMenuToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
