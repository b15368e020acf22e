/*
 * Takes a GL context wrapper through its life in two tests: one calls it with no window at all,
 * the other runs init, draws through it and ends it. The second test gives a window object its
 * size first, because the window that init makes takes its client size from there. Both objects
 * live in an inner scope, so they are gone before SDL_Quit.
 */
#include "graphics/gl/context_gl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "../../platform/sdl/gl_test_window.h"
#include "graphics/graphics_interface.h"
#include "platform/sdl/window_gl.h"

using Shared::Graphics::GraphicsInterface;
using Shared::Graphics::Gl::ContextGl;

TEST(ContextGl, CanBeMadeCurrentAndEndedBeforeItHasAWindow) {
    ContextGl context;
    context.makeCurrent();
    context.swapBuffers();
    context.end();
    EXPECT_EQ(context.getPlatformContextGlPtr()->getScreenWindow(), nullptr);
}

TEST(ContextGl, InitCreatesTheWindowWithTheStoredValues) {
    if (!ZorvanTest::hasDisplay()) GTEST_SKIP() << "no display";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    {
        // Only for the client size, which the context's window takes.
        Shared::Platform::WindowGl window;
        window.setSize(80, 60);

        ContextGl context;
        context.setDepthBits(16);
        context.setStencilBits(8);
        context.init();
        // A context has to exist by now, since only loaded driver modules can be pinned, and the
        // first draw is still to come.
        ZorvanTest::pinGlDriverModules();
        SDL_Window *sdlWindow = context.getPlatformContextGl().getScreenWindow();
        ASSERT_NE(sdlWindow, nullptr);
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(sdlWindow, &w, &h);
        EXPECT_EQ(w, 80);
        EXPECT_EQ(h, 60);
        GLint stencil = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        // At least 8, not exactly 8: SDL treats the requested bits as a minimum.
        EXPECT_GE(stencil, 8);

        GraphicsInterface::getInstance().setCurrentContext(&context);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        GraphicsInterface::getInstance().getCurrentContext()->swapBuffers();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The context is a local, so the shared interface must let go of its address before the
        // scope ends.
        GraphicsInterface::getInstance().setCurrentContext(nullptr);

        context.end();
        EXPECT_EQ(context.getPlatformContextGl().getScreenWindow(), nullptr);
        EXPECT_NE(context.getPlatformContextGl().getGlContext(), nullptr);  // kept for the next init
    }
    SDL_Quit();
}
