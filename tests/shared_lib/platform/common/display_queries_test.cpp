#include "platform/common/display_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Shared::PlatformCommon;

// SDL's video start on X11 opens a D-Bus connection whose buffer libdbus never
// frees; the leak checker of sanitizer builds is told to ignore it.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

SDL_DisplayMode displayMode(int width, int height, Uint32 format, int refreshRate) {
    SDL_DisplayMode mode{};
    mode.w = width;
    mode.h = height;
    mode.format = format;
    mode.refresh_rate = refreshRate;
    return mode;
}

std::vector<std::string> texts(const std::vector<VideoModeInfo> &modes) {
    std::vector<std::string> result;
    for (const VideoModeInfo &mode : modes) {
        result.push_back(mode.getText());
    }
    return result;
}

TEST(VideoModeTest, ModesFoldByDepthAndSortBySize) {
    const std::vector<SDL_DisplayMode> offered = {
        displayMode(1920, 1080, SDL_PIXELFORMAT_ARGB8888, 144),
        displayMode(800, 600, SDL_PIXELFORMAT_RGB565, 60),
        displayMode(1920, 1080, SDL_PIXELFORMAT_ARGB8888, 60),
        displayMode(1920, 1080, SDL_PIXELFORMAT_ABGR8888, 60),  // another format of the same depth
        displayMode(1280, 1024, SDL_PIXELFORMAT_ARGB8888, 75),
        displayMode(1280, 720, SDL_PIXELFORMAT_ARGB8888, 60),
        displayMode(1280, 720, SDL_PIXELFORMAT_RGB565, 60),
    };
    std::vector<VideoModeInfo> modes;
    appendFullscreenVideoModes(offered, modes);
    EXPECT_EQ((std::vector<std::string>{"800x600-16", "1280x720-16", "1280x720-32", "1280x1024-32", "1920x1080-32"}),
              texts(modes));
    EXPECT_EQ("800x600-16", VideoModeInfo(800, 600, 16).getText());
}

TEST(KeyStateTest, SpecialKeysAreDownWhenAnyOfTheirKeysIs) {
    struct Case {
        int key;
        SDL_Scancode held;
        bool down;
    };
    const Case cases[] = {
        {keyShift, SDL_SCANCODE_LSHIFT, true},
        {keyShift, SDL_SCANCODE_RSHIFT, true},
        {-5, SDL_SCANCODE_RSHIFT, true},  // the same byte as a signed char
        {keyControl, SDL_SCANCODE_RCTRL, true},
        {keyControl, SDL_SCANCODE_LSHIFT, false},
        {keyAlt, SDL_SCANCODE_RALT, true},
        {keyReturn, SDL_SCANCODE_RETURN, true},
        {keyReturn, SDL_SCANCODE_KP_ENTER, true},
        {keyMinus, SDL_SCANCODE_KP_MINUS, true},
        {keyPause, SDL_SCANCODE_PAUSE, true},
        {keyPrintScreen, SDL_SCANCODE_PRINTSCREEN, true},
        {keyDelete, SDL_SCANCODE_BACKSPACE, false},
        {keyBackspace, SDL_SCANCODE_BACKSPACE, true},
        {keyEscape, SDL_SCANCODE_ESCAPE, true},
        {keyUpArrow, SDL_SCANCODE_UP, true},
        {keyDownArrow, SDL_SCANCODE_DOWN, true},
        {keyLeftArrow, SDL_SCANCODE_LEFT, true},
        {keyRightArrow, SDL_SCANCODE_RIGHT, true},
        {keyRightArrow, SDL_SCANCODE_LEFT, false},
    };
    for (const Case &c : cases) {
        Uint8 state[SDL_NUM_SCANCODES] = {};
        state[c.held] = 1;
        EXPECT_EQ(c.down, isKeyDownInState(c.key, state, SDL_NUM_SCANCODES)) << c.key << " with " << c.held;
    }
}

TEST(KeyStateTest, UnknownSpecialCodesWarnAndAreUp) {
    Uint8 state[SDL_NUM_SCANCODES];
    memset(state, 1, sizeof state);
    for (int key : {255, 231, 128}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(isKeyDownInState(key, state, SDL_NUM_SCANCODES)) << key;
        EXPECT_EQ("isKeyDown called with unknown key.\n", testing::internal::GetCapturedStderr()) << key;
    }
    // A state array shorter than a key's scancode never reads past its end.
    EXPECT_FALSE(isKeyDownInState(keyShift, state, SDL_SCANCODE_LSHIFT));
}

// SDL's video part on the test display (a virtual X server in the test runs).
class SdlVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            GTEST_SKIP() << "no display for SDL video: " << SDL_GetError();
        }
        videoStarted = true;
    }
    void TearDown() override {
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        if (videoStarted) {
            SDL_Quit();
        }
    }

    bool videoStarted = false;
    SDL_Window *window = nullptr;
};

TEST_F(SdlVideoTest, DisplayModesAreListedOnceInOrder) {
    std::vector<VideoModeInfo> modes;
    getFullscreenVideoModes(modes);
    ASSERT_FALSE(modes.empty());
    for (size_t i = 1; i < modes.size(); ++i) {
        EXPECT_TRUE(modes[i - 1] < modes[i]) << modes[i - 1].getText() << " before " << modes[i].getText();
    }
    SDL_DisplayMode desktop;
    ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &desktop));
    bool desktopListed = false;
    for (const VideoModeInfo &mode : modes) {
        desktopListed = desktopListed || (mode.width == desktop.w && mode.height == desktop.h);
    }
    EXPECT_TRUE(desktopListed) << desktop.w << "x" << desktop.h;
}

TEST_F(SdlVideoTest, KeyboardStateOfIdleKeyboardHasNothingDown) {
    for (int key : {int(keyShift), int(keyControl), int(keyAlt), int('a'), int('Z')}) {
        EXPECT_FALSE(isKeyDown(key)) << key;
    }
    // Plain characters are looked up by the key they are printed on.
    Uint8 state[SDL_NUM_SCANCODES] = {};
    state[SDL_SCANCODE_Q] = 1;
    EXPECT_TRUE(isKeyDownInState('q', state, SDL_NUM_SCANCODES));
    EXPECT_TRUE(isKeyDownInState('Q', state, SDL_NUM_SCANCODES));
    EXPECT_FALSE(isKeyDownInState('w', state, SDL_NUM_SCANCODES));
}

TEST_F(SdlVideoTest, CursorFollowsTheRequest) {
    for (bool show : {false, false, true, true, false}) {
        showCursor(show);
        EXPECT_EQ(show ? SDL_ENABLE : SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
    }
    showCursor(true);
}

TEST_F(SdlVideoTest, RestoreTurnsRelativeMouseModeOffOnlyWhenAsked) {
    window = SDL_CreateWindow("restore", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
    ASSERT_NE(nullptr, window) << SDL_GetError();
    SDL_RaiseWindow(window);
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0 || !SDL_GetRelativeMouseMode()) {
        GTEST_SKIP() << "relative mouse mode unavailable: " << SDL_GetError();
    }
    const bool dimmed = SDL_SetWindowBrightness(window, 0.5f) == 0;

    restoreDisplayState(window, false);
    EXPECT_TRUE(SDL_GetRelativeMouseMode());

    restoreDisplayState(window, true);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    if (dimmed) {
        EXPECT_FLOAT_EQ(1.0f, SDL_GetWindowBrightness(window));
    }
}

TEST(DisplayStateTest, RestoreBeforeVideoStartsDoesNothing) {
    ASSERT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO));
    restoreDisplayState(nullptr, true);
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO));
}

}  // namespace
