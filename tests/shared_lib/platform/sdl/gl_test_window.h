#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "gl_driver_pin.h"
#include "platform/sdl/window_gl.h"
#include "sdl_leak_suppressions.h"
#include "util/headless_mode.h"

// An OpenGL window for tests that need a live context. Tests using it skip when
// there is no display to open it on (they run under Xvfb).
namespace ZorvanTest {

inline bool hasDisplay() {
    const char *display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

class GlWindowFixture : public ::testing::Test {
protected:
    static constexpr int width = 64;
    static constexpr int height = 48;

    void SetUp() override {
        if (!hasDisplay()) GTEST_SKIP() << "no display";
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
        Shared::Util::headlessMode = false;
        window = std::make_unique<Shared::Platform::WindowGl>();
        window->setSize(width, height);
        window->initContext(32, 24, 8, false, false, 0.0f);
        window->makeContextCurrent();
        pinGlDriverModules();
    }
    void TearDown() override {
        window.reset();
        SDL_Quit();
    }

    std::unique_ptr<Shared::Platform::WindowGl> window;
};

}  // namespace ZorvanTest
