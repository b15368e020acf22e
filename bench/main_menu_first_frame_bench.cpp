// The time from making the menu state to its first drawn frame, in the
// program's window at 1000 x 750 (run under a display, e.g. xvfb-run): the
// menu description file, the backdrop's models and textures, the top menu's
// widgets and one frame of backdrop and menu, ended by glFinish. The program,
// its window and the shared assets are set up once, as at the process's start;
// each iteration then opens the menus anew, as a return from a match does.
// Recorded, never a pass mark.

#include <GL/glew.h>
#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "main/main_window.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "util/headless_mode.h"

namespace {

using namespace Zorvan::Game;

const std::string contentRoot = std::string(ZorvanBench::sourceRootDir()) + "/";

class MenuProgram {
public:
    MenuProgram() {
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0' || SDL_Init(SDL_INIT_VIDEO) != 0) return;
        char folder[] = "/tmp/zorvan_menu_bench_XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        const std::string userFolder = folder;
        setenv("HOME", folder, 1);
        Config &config = Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                                             Config::FileNamePair(contentRoot + "data/zorvan.ini",
                                                                  userFolder + "/user.ini"),
                                             Config::FlagPair(true, false), "");
        config.setBool("FirstTime", false, true);
        config.setInt("ScreenWidth", 1000, true);
        config.setInt("ScreenHeight", 750, true);
        config.setString("UserData_Root", userFolder + "/", true);
        Config::getInstance(Config::TypePair(cfgMainKeys, cfgUserKeys),
                            Config::FileNamePair(contentRoot + "data/zorvankeys.ini", userFolder + "/keys.ini"),
                            Config::FlagPair(true, false), "");
        setenv(gameDataEnvironmentVariable, contentRoot.c_str(), 1);
        Shared::Util::headlessMode = false;
        Shared::Graphics::Font::resetToDefaults();
        Lang::getInstance().loadLanguage("english", false, false);
        program = new Program();
        window = new MainWindow(program);
        Renderer::getInstance().setProgram(program);
        program->init(window, false, false);
    }
    ~MenuProgram() { delete window; }
    Program *get() const { return window != nullptr ? program : nullptr; }

private:
    Program *program = nullptr;
    MainWindow *window = nullptr;
};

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
