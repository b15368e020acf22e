#include "platform/win32/platform_services.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/window.h"
#include "temp_dir.h"

using namespace Shared::Platform;

// SDL's video start on X11 opens a D-Bus connection whose buffer libdbus never
// frees; the leak checker of sanitizer builds is told to ignore it.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

const std::string border = "******************************************************\n";

// Unsets an environment variable for the life of the object.
class UnsetVariable {
public:
    explicit UnsetVariable(const char *name) : name(name) {
        if (const char *value = std::getenv(name)) {
            saved = value;
            wasSet = true;
        }
        unsetenv(name);
    }
    ~UnsetVariable() {
        if (wasSet) setenv(name, saved.c_str(), 1);
    }

private:
    const char *name;
    std::string saved;
    bool wasSet = false;
};

// Without a display no box can be shown (nor may the call wait for one): the
// message reaches standard error either way, exactly and not as a format.
TEST(PrintAndShowMessageTest, WritesToStandardErrorWithoutADisplay) {
    const UnsetVariable display("DISPLAY");
    const UnsetVariable wayland("WAYLAND_DISPLAY");
    ASSERT_FALSE(hasDisplayForMessageBox());
    for (const bool nonGraphical : {true, false}) {
        ::testing::internal::CaptureStderr();
        printAndShowMessage("abc %s %n", nonGraphical);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), border + "    abc %s %n\n" + border);
    }
}

TEST(PlatformServicesTest, NetworkThrottlingCheckPrintsNothing) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    checkNetworkThrottling();
    checkNetworkThrottling();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(WindowIconTest, LoadsABitmapAndFailsCleanlyOnAMissingOne) {
    const ZorvanTest::TempDir folder;
    const std::string iconFile = folder.file("icon.bmp");
    SDL_Surface *picture = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(SDL_SaveBMP(picture, iconFile.c_str()), 0);
    SDL_FreeSurface(picture);

    Window::setSDLWindow(nullptr);
    ASSERT_TRUE(initWindowIcon(iconFile));
    ASSERT_NE(getWindowIcon(), nullptr);
    EXPECT_EQ(getWindowIcon()->w, 32);
    EXPECT_FALSE(attachWindowIcon());  // no window yet

    EXPECT_FALSE(initWindowIcon(folder.file("missing.bmp")));
    EXPECT_EQ(getWindowIcon(), nullptr);
    destroyWindowIcon();
    destroyWindowIcon();
}

// A real SDL window on the test display (Xvfb in the test run).
class BorderlessWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
        window = SDL_CreateWindow("borderless", 40, 30, 320, 240, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        Window::setSDLWindow(window);
    }
    void TearDown() override {
        Window::setSDLWindow(nullptr);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    SDL_Window *window = nullptr;
};

TEST_F(BorderlessWindowTest, BecomesBorderlessTopMostAndTakesTheSize) {
    makeWindowBorderless(200, 150);
    SDL_PumpEvents();
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_NE(flags & SDL_WINDOW_ALWAYS_ON_TOP, 0u);
    EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0u);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 150);
}

TEST_F(BorderlessWindowTest, ZeroSizeKeepsTheSizeAndNoWindowIsANoOp) {
    makeWindowBorderless(0, 0);
    SDL_PumpEvents();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    Window::setSDLWindow(nullptr);
    makeWindowBorderless(100, 100);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 320);
}

}  // namespace
