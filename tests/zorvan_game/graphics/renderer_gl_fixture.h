#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gl_driver_pin.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "platform/sdl/window_gl.h"
#include "renderer_fixture.h"
#include "util/headless_mode.h"

namespace ZorvanTest {

// A window of w x h with its OpenGL context current and the drivers'
// modules pinned; the screen metrics take its size and the game draws from
// then on (not headless).
inline std::unique_ptr<Shared::Platform::WindowGl> openTestWindow(int w, int h) {
    Shared::Util::headlessMode = false;
    auto window = std::make_unique<Shared::Platform::WindowGl>();
    window->setSize(w, h);
    window->initContext(32, 24, 8, false, false, 0.0f);
    window->makeContextCurrent();
    pinGlDriverModules();
    Zorvan::Game::Metrics::getInstance().reload(w, h);
    return window;
}

// A window with an OpenGL context whose size the screen metrics take, and a
// renderer of its own set up for it (tests run under Xvfb; without a display
// they skip). The window is as large as the virtual screen, so one virtual
// unit of the 2D set-up is one pixel of the read-back frame.
class RendererGlFixture : public ::testing::Test {
protected:
    static constexpr int screenW = 1000;
    static constexpr int screenH = 750;

    void SetUp() override {
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display";
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
        shippedGameConfig();
        window = openTestWindow(screenW, screenH);
        renderer = std::make_unique<Zorvan::Game::Renderer>();
        renderer->init();
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
        SDL_Quit();
    }

    struct Frame {
        std::vector<uint8_t> rgb;  // rows bottom first
        const uint8_t *at(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * screenW + x)]; }
        bool inked(int x, int y) const {
            const uint8_t *p = at(x, y);
            return p[0] > 64 || p[1] > 64 || p[2] > 64;
        }
    };

    Frame readFrame() const {
        Frame frame;
        frame.rgb.resize(static_cast<size_t>(screenW) * screenH * 3);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, screenW, screenH, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
        return frame;
    }

    // Black screen, 2D state.
    void clearTo2d() {
        renderer->reset2d();
        glClearColor(0, 0, 0, 1);
        renderer->clearBuffers();
    }

    std::unique_ptr<Shared::Platform::WindowGl> window;
    std::unique_ptr<Zorvan::Game::Renderer> renderer;
};

}  // namespace ZorvanTest
