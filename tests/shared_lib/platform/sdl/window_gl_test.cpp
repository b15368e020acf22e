/*
 * Checks the SDL window and its OpenGL context with real GL calls: opening, drawing and reading
 * back, changing the video mode, full screen and teardown. The WindowGlTest cases work on the
 * fixture's window and compare it with the process-wide state in Window and GraphicsInterface. The
 * tests after them need no screen window: they use headless mode, bare objects or plain
 * calculations. The screen setup steps run in a child process whose exit code is their failure
 * count.
 */
#include "platform/sdl/window_gl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gl_test_window.h"
#include "graphics/graphics_interface.h"
#include "platform/sdl/gl_wrap.h"

using namespace Shared::Platform;
using Shared::Graphics::GraphicsInterface;
using ZorvanTest::GlWindowFixture;

namespace {

// The field order matches what GL_RGBA with GL_UNSIGNED_BYTE writes, so glReadPixels can fill the
// struct directly; reordering the fields would swap channels.
struct Rgba {
    GLubyte r, g, b, a;
};

// Call this before swapBuffersGl, since the content of the back buffer is undefined after a swap.
// In GL, y counts from the bottom row.
Rgba readPixel(int x, int y) {
    Rgba pixel = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

// glGenTextures only reserves a name; glIsTexture reports true once the name has been bound, so
// the bind is what makes the texture usable as a witness. The texture stays bound and is left to
// go with its context.
GLuint makeTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLubyte texel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return texture;
}

}  // namespace

using WindowGlTest = GlWindowFixture;

TEST_F(WindowGlTest, OpensAWindowWithAContextThatReportsItsVersion) {
    ASSERT_NE(window->getScreenWindow(), nullptr);
    EXPECT_EQ(Window::getSDLWindow(), window->getScreenWindow());
    EXPECT_NE(window->getContext().getPlatformContextGl().getGlContext(), nullptr);
    EXPECT_EQ(GraphicsInterface::getInstance().getCurrentContext(), &window->getContext());

    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    int major = 0;
    int minor = 0;
    // The version string may go on after the numbers, as in "4.6.0 ..."; sscanf stops after the
    // two it needs and returns 2.
    ASSERT_EQ(std::sscanf(version, "%d.%d", &major, &minor), 2) << version;
    RecordProperty("GL_VERSION", version);
    // Version 1.3 gives 1 * 10 + 3 = 13, the lowest value accepted.
    EXPECT_GE(major * 10 + minor, 13) << version;
    // GLEW is started by the window: its entry points exist.
    EXPECT_TRUE(GLEW_VERSION_1_3);
    EXPECT_NE(glActiveTexture, nullptr);
}

TEST_F(WindowGlTest, ClearsAndReadsBackAPixel) {
    int actualWidth = 0;
    int actualHeight = 0;
    SDL_GetWindowSize(window->getScreenWindow(), &actualWidth, &actualHeight);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Entries 0 and 1 of the viewport are its origin, 2 and 3 its width and height.
    EXPECT_EQ(viewport[2], actualWidth);
    EXPECT_EQ(viewport[3], actualHeight);

    // Channels of exactly 0 and 1 come back as exactly 0 and 255, so the checks need no tolerance.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const Rgba red = readPixel(actualWidth / 2, actualHeight / 2);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);

    // A second colour shows that the read follows the latest clear and not the red left from
    // before.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(readPixel(0, 0).b, 255);
    window->swapBuffersGl();
    // GL keeps an error flag until it is read, so this one check also covers the earlier calls of
    // the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The texture is the witness here: its name would mean nothing in a newly created context, so
// finding it again shows that the old context lived on.
TEST_F(WindowGlTest, ChangingTheVideoModeKeepsTheContextItsObjectsAndTheTitle) {
    const GLuint texture = makeTexture();
    ASSERT_TRUE(glIsTexture(texture));
    window->setText("Zorvan window test");
    SDL_Window *oldWindow = window->getScreenWindow();
    const SDL_GLContext oldContext = window->getContext().getPlatformContextGl().getGlContext();

    ASSERT_TRUE(window->ChangeVideoMode(true, 96, 72, false, 32, 24, 8, false, false, 0.0f));

    EXPECT_EQ(window->getContext().getPlatformContextGl().getGlContext(), oldContext);
    // An equal handle is not enough: the context must also be current, and current on the window
    // that exists after the change, or later GL calls would miss that window.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), oldContext);
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), window->getScreenWindow());
    EXPECT_EQ(Window::getSDLWindow(), window->getScreenWindow());
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_STREQ(SDL_GetWindowTitle(window->getScreenWindow()), "Zorvan window test");
    EXPECT_EQ(window->getClientWidth(), 96);
    EXPECT_EQ(window->getClientHeight(), 72);
    EXPECT_EQ(window->getContext().getStencilBits(), 8);
    EXPECT_EQ(GraphicsInterface::getInstance().getCurrentContext(), &window->getContext());
    (void)oldWindow;  // destroyed by the change; only its title was carried over
}

TEST_F(WindowGlTest, FullScreenAdoptsTheDesktopSizeAndKeepsTheContext) {
    SDL_Rect desktop = {};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0) << SDL_GetError();
    const GLuint texture = makeTexture();
    const SDL_GLContext oldContext = window->getContext().getPlatformContextGl().getGlContext();

    // The ALT-ENTER path: the pump's toggle hands the new state to the window.
    testing::internal::CaptureStdout();
    Window::toggleFullscreen();
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(Window::getFullscreenState());
    EXPECT_TRUE(Window::getFullscreenFlag());
    EXPECT_EQ(window->getClientWidth(), desktop.w);
    EXPECT_EQ(window->getClientHeight(), desktop.h);
    // On a 1920 x 1080 desktop the line begins "Auto Change resolution to (1920 x 1080) from (",
    // followed by the fixture's size.
    const std::string expected = "Auto Change resolution to (" + std::to_string(desktop.w) + " x " +
                                 std::to_string(desktop.h) + ") from (" + std::to_string(width) + " x " +
                                 std::to_string(height) + ")\n";
    EXPECT_NE(output.find(expected), std::string::npos) << output;
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so a non-zero result
    // means either kind of full screen, and the zero expected after the second toggle rules out
    // both.
    EXPECT_NE(SDL_GetWindowFlags(window->getScreenWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(window->getContext().getPlatformContextGl().getGlContext(), oldContext);
    EXPECT_TRUE(glIsTexture(texture));

    Window::toggleFullscreen();
    EXPECT_FALSE(Window::getFullscreenState());
    EXPECT_EQ(SDL_GetWindowFlags(window->getScreenWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_TRUE(glIsTexture(texture));
}

TEST_F(WindowGlTest, DestroyingTheWindowClearsWhatPointsAtIt) {
    // The window pointer is null from here on, so the checks use only the static and singleton
    // accessors.
    window.reset();
    EXPECT_EQ(Window::getSDLWindow(), nullptr);
    EXPECT_EQ(GraphicsInterface::getInstance().getCurrentContext(), nullptr);
}

TEST(WindowGlHeadless, CreatesAndSwapsNothing) {
    Shared::Util::headlessMode = true;
    {
        // The inner block destroys the window while headless mode is still on.
        WindowGl window;
        window.initContext(32, 16, 4, false, false, 0.0f);
        EXPECT_EQ(window.getScreenWindow(), nullptr);
        EXPECT_EQ(Window::getSDLWindow(), nullptr);
        window.swapBuffersGl();
        window.setFullscreen(true);
        EXPECT_EQ(window.getScreenWindow(), nullptr);
        // The frame-buffer sizes are still kept for a later window.
        EXPECT_EQ(Window::getGraphicsScreenDepthBits(), 16);
        EXPECT_EQ(Window::getGraphicsScreenStencilBits(), 4);
    }
    // The flag is process-wide; left on, it would reach the tests that run afterwards.
    Shared::Util::headlessMode = false;
}

// Runs the steps from the first call on; returns the number of wrong results.
int runScreenSetupSteps() {
    Shared::Util::headlessMode = true;  // keeps SDL out of it
    struct Step {
        int depthBits, stencilBits, keptDepth, keptStencil;
    };
    const Step steps[] = {
        {-1, -1, -1, -1},  // the first call's values are kept, negative or not
        {-1, 8, -1, 8},
        {24, -1, 24, 8},
        {16, 0, 16, 0},
    };
    int failures = 0;
    // The kept sizes carry over from step to step, so the order matters: after (-1, 8), the pair
    // (24, -1) sets the depth to 24 and leaves the stencil at 8. Zero counts as a real size, so
    // (16, 0) replaces that 8.
    for (const Step &step : steps) {
        Window::setupGraphicsScreen(step.depthBits, step.stencilBits, false, false);
        if (Window::getGraphicsScreenDepthBits() != step.keptDepth ||
            Window::getGraphicsScreenStencilBits() != step.keptStencil) {
            std::fprintf(stderr, "after (%d, %d): kept (%d, %d)\n", step.depthBits, step.stencilBits,
                         Window::getGraphicsScreenDepthBits(), Window::getGraphicsScreenStencilBits());
            ++failures;
        }
    }
    return failures;
}

// The kept sizes are process-wide and start with the first call, so the steps
// run in a fresh process of their own.
TEST(WindowGlScreenSetupDeathTest, NegativeSizesKeepTheValuesGivenBefore) {
    // The "threadsafe" style starts the test program again for the child, so its statics begin
    // fresh instead of being copied from a process where other tests have run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(runScreenSetupSteps()), testing::ExitedWithCode(0), "");
}

TEST(WindowGlGamma, TheRampIsClampedAndTheValueKeptAsGiven) {
    struct Case {
        float given, applied;
    };
    // The limits are 0.1 and 10: 0.05 is raised, 20 is lowered and 1.5 passes unchanged.
    const Case cases[] = {{0.05f, 0.1f}, {20.0f, 10.0f}, {1.5f, 1.5f}};
    WindowGl window;
    for (const Case &c : cases) {
        Uint16 ramp[256];
        Uint16 expected[256];
        WindowGl::computeGammaRamp(c.given, ramp);
        SDL_CalculateGammaRamp(c.applied, expected);
        EXPECT_TRUE(std::equal(ramp, ramp + 256, expected)) << c.given;
        window.setGamma(c.given);  // no window yet: only stored
        // The unclamped value is kept, so 0.05 reads back as 0.05 although its ramp is that of
        // 0.1.
        EXPECT_EQ(window.getContext().getGammaValue(), c.given);
    }
}

TEST(PlatformContextGlInfo, HasNoPlatformExtensionsAndAnyCharacterSet) {
    PlatformContextGl context;
    EXPECT_EQ(getPlatformExtensionText(context), "");
    EXPECT_EQ(PlatformContextGl::charSet, 1);
    EXPECT_EQ(context.getScreenSurface(), nullptr);
    context.swapBuffers();  // no window: nothing to swap
    context.end();
}
