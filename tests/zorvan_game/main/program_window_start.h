#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../graphics/renderer_fixture.h"
#include "facilities/game_paths.h"
#include "gl_driver_pin.h"
#include "global/config.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "platform/common/cache_manager.h"
#include "platform/common/crc_cache.h"
#include "main/main_window.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "platform/sdl/thread.h"
#include "platform/sdl/window.h"
#include "temp_dir.h"
#include "util/headless_mode.h"

namespace ZorvanTest {

// The game's window as the main body opens it, once for the tests of a
// process: the shipped settings at the given virtual screen size, the
// shipped key bindings (user files in a folder of the test's own), the
// shipped data, the English texts, then the program and its window.
struct ProgramWindowStart {
    TempDir *folder = nullptr;
    Zorvan::Game::Program *program = nullptr;
    Zorvan::Game::MainWindow *window = nullptr;

    // False, with nothing made, when there is no display.
    bool beginSettings(int screenW, int screenH) {
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0' || SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        folder = new TempDir();
        Zorvan::Game::Config &config = shippedGameConfig();
        config.setInt("ScreenWidth", screenW, true);
        config.setInt("ScreenHeight", screenH, true);
        config.setString("UserData_Root", folder->path(), true);
        return true;
    }

    void open() {
        using Zorvan::Game::Config;
        Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainKeys, Zorvan::Game::cfgUserKeys),
                            Config::FileNamePair(shippedRoot() + "data/zorvankeys.ini", folder->file("userkeys.ini")),
                            Config::FlagPair(true, false), "");
        setenv(Zorvan::Game::gameDataEnvironmentVariable, shippedRoot().c_str(), 1);
        // What the game writes (statistics, saved games, logs) goes to the
        // test's folder; without a logs folder it would go to the data path,
        // the checkout.
        Shared::PlatformCommon::CacheManager::getCachedItem<std::map<std::string, std::string>>(
            Zorvan::Game::gamePathCacheKey)["logs"] = folder->path();
        // The content checksums' cache too; without a folder it is the
        // working directory.
        Shared::PlatformCommon::setCrcCacheFolder(folder->path());
        Shared::Util::headlessMode = false;
        Shared::Graphics::Font::forceLegacyFonts = false;
        Shared::Graphics::Font::resetToDefaults();
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, false);
        // As the main body does: the world's and the units' state is only
        // touched from this thread.
        Shared::Platform::setMainThreadId();
        program = new Zorvan::Game::Program();
        window = new Zorvan::Game::MainWindow(program);
        Zorvan::Game::Renderer::getInstance().setProgram(program);
        program->init(window, false, false);
        pinGlDriverModules();
    }

    // The window opened at the top menu, the shipped settings first changed
    // by `configure` (a callable taking the settings); false, with nothing
    // made, when there is no display.
    template <class Configure>
    bool openAtTopMenu(int screenW, int screenH, Configure configure) {
        if (!beginSettings(screenW, screenH)) return false;
        configure(shippedGameConfig());
        open();
        program->setState(new Zorvan::Game::MainMenu(program));
        return true;
    }

    // The top menu the program shows, or null.
    Zorvan::Game::MainMenu *topMenu() const {
        return program == nullptr ? nullptr : dynamic_cast<Zorvan::Game::MainMenu *>(program->getState());
    }

    // The window owns the program.
    void close() {
        delete window;
        window = nullptr;
        program = nullptr;
        delete folder;
        folder = nullptr;
        SDL_Quit();
    }
};

// The RGB bytes of a rectangle of the current frame, rows from the bottom.
inline std::vector<unsigned char> readFrameRect(int left, int bottom, int right, int top) {
    std::vector<unsigned char> rgb(static_cast<size_t>(right - left) * (top - bottom) * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, right - left, top - bottom, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// A key as SDL delivers it to the event pump, which reads the modifiers from
// SDL's own state.
inline void pushKeyDown(SDL_Keycode key, SDL_Keymod modifiers = KMOD_NONE) {
    SDL_SetModState(modifiers);
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = static_cast<Uint16>(modifiers);
    ASSERT_EQ(1, SDL_PushEvent(&event));
    EXPECT_TRUE(Shared::Platform::Window::handleEvent());
    SDL_SetModState(KMOD_NONE);
}

// A printable key as a keyboard gives it: its key down, then its text, which
// is what the window hands on as the key.
inline void pushTextKey(char key) {
    pushKeyDown(static_cast<SDL_Keycode>(key));
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.text[0] = key;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    EXPECT_TRUE(Shared::Platform::Window::handleEvent());
}

// A mouse button going down or up at a pixel (y from the bottom, which is
// the virtual position on a screen of 1000 x 750) of a screen of the given
// height, through the pump.
inline void pushButtonEvent(Uint32 type, Uint8 button, int x, int y, int screenH) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = screenH - 1 - y;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    EXPECT_TRUE(Shared::Platform::Window::handleEvent());
}

// A click of a mouse button there, pressed and released.
inline void pushClick(Uint8 button, int x, int y, int screenH) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) pushButtonEvent(type, button, x, y, screenH);
}

inline void pushLeftClick(int x, int y, int screenH) { pushClick(SDL_BUTTON_LEFT, x, y, screenH); }

// A pointer move to a virtual position (y from the bottom) through the pump,
// no button held.
inline void pushPointerMove(int x, int y, int screenH) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = screenH - 1 - y;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    EXPECT_TRUE(Shared::Platform::Window::handleEvent());
}

// Wheel notches (up when positive) turned with the pointer at a virtual
// position, which the event carries (the shared display's real pointer is
// left alone: tests run side by side on it).
inline bool pushWheelAt(int x, int y, int notches, int screenH) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.mouseX = x;
    event.wheel.mouseY = screenH - 1 - y;
    if (SDL_PushEvent(&event) != 1) return false;
    return Shared::Platform::Window::handleEvent();
}

}  // namespace ZorvanTest
