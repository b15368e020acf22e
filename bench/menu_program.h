#pragma once

// The game's program and window as the process's start makes them, for the
// benchmarks of the menu screens (run under a display, e.g. xvfb-run): the
// shipped settings and key bindings at a virtual screen of 1000 x 750, user
// files in a folder of its own, the shipped data and the English texts.

#include <SDL.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "bench_paths.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "global/logger.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "main/main_window.h"
#include "main/program/program.h"
#include "platform/common/crc_cache.h"
#include "util/headless_mode.h"

namespace ZorvanBench {

inline std::string contentRoot() { return std::string(sourceRootDir()) + "/"; }

class MenuProgram {
public:
    // prepare runs with the settings and the user folder before the window
    // opens.
    explicit MenuProgram(
        const std::function<void(Zorvan::Game::Config &, const std::string &)> &prepare = nullptr) {
        using namespace Zorvan::Game;
        // A benchmark keeps this object in a function's static: the logger,
        // which the screens' destructors still write to, is made before it so
        // that the exit ends it after.
        Logger::getInstance();
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0' || SDL_Init(SDL_INIT_VIDEO) != 0) return;
        char folder[] = "/tmp/zorvan_menu_bench_XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        const std::string userFolder = folder;
        setenv("HOME", folder, 1);
        Config &config = Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                                             Config::FileNamePair(contentRoot() + "data/zorvan.ini",
                                                                  userFolder + "/user.ini"),
                                             Config::FlagPair(true, false), "");
        config.setBool("FirstTime", false, true);
        config.setInt("ScreenWidth", 1000, true);
        config.setInt("ScreenHeight", 750, true);
        config.setString("UserData_Root", userFolder + "/", true);
        Config::getInstance(Config::TypePair(cfgMainKeys, cfgUserKeys),
                            Config::FileNamePair(contentRoot() + "data/zorvankeys.ini", userFolder + "/keys.ini"),
                            Config::FlagPair(true, false), "");
        setenv(gameDataEnvironmentVariable, contentRoot().c_str(), 1);
        // The content checksums' cache, else written to the working directory.
        Shared::PlatformCommon::setCrcCacheFolder(userFolder + "/");
        if (prepare) prepare(config, userFolder);
        Shared::Util::headlessMode = false;
        Shared::Graphics::Font::resetToDefaults();
        Lang::getInstance().loadLanguage("english", false, false);
        program = new Program();
        window = new MainWindow(program);
        Renderer::getInstance().setProgram(program);
        program->init(window, false, false);
    }
    ~MenuProgram() { delete window; }
    MenuProgram(const MenuProgram &) = delete;
    MenuProgram &operator=(const MenuProgram &) = delete;

    // Null without a display.
    Zorvan::Game::Program *get() const { return window != nullptr ? program : nullptr; }

private:
    Zorvan::Game::Program *program = nullptr;
    Zorvan::Game::MainWindow *window = nullptr;
};

}  // namespace ZorvanBench
