/*
 * Feeds events into SDL's queue, runs the pump Window::handleEvent and checks which handlers it
 * calls, in what order and with what values. RecordingWindow turns the calls into text lines,
 * while WindowPumpTest sets up the queue, a clock the tests can move and helpers that push events.
 * Its pump() drains the queue and hands over the lines gathered since the last drain. Key, mouse
 * and full-screen state is read through static Window calls, apart from the recorded lines. The
 * last two tests do without the fixture.
 */
#include "platform/sdl/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/common/chrono.h"
#include "platform/sdl/key_codes.h"
#include "sdl_leak_suppressions.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Platform;
using Shared::PlatformCommon::Chrono;

namespace {

// The clock the pump reads, driven by the tests.
uint32_t fakeNow = 0;
// Handed to Chrono as its tick source; it reads fakeNow at each call, so a test moves time by
// assigning to that variable.
uint32_t fakeTicks() { return fakeNow; }

// Writes down every handler call as one line, in order.
class RecordingWindow : public Window {
public:
    // pump() empties this list; a test that calls Window::handleEvent itself finds the lines still
    // here.
    std::vector<std::string> calls;
    // The answer of eventTextInput: true keeps the pump from delivering the text as a key as well.
    bool consumeText = false;
    // The answer of eventSdlKeyDown: true stops the key before eventKeyDown and eventKeyPress.
    bool consumeSdlKey = false;
    // Counted apart from the lines because pump() clears those, while this total must last over
    // several drains.
    int fullscreenCalls = 0;
    std::string throwOnKeyUp;  // "logic" or "talvor": what eventKeyUp raises

    int getClientWidth() override { return clientWidth; }
    int getClientHeight() override { return clientHeight; }
    bool ChangeVideoMode(bool, int, int, bool, int, int, int, bool, bool, float) override { return true; }

protected:
    // The last number of a button line is the MouseButton value: 1 for left, 3 for right and 0 for
    // a button reported as none.
    void eventMouseDown(int x, int y, MouseButton button) override { record("down", x, y, button); }
    void eventMouseUp(int x, int y, MouseButton button) override { record("up", x, y, button); }
    void eventMouseMove(int x, int y, const MouseState *state) override {
        // The last number of a "move" line tells whether the left button is held, 0 or 1.
        record("move", x, y, state->get(mbLeft));
    }
    void eventMouseDoubleClick(int x, int y, MouseButton button) override { record("double", x, y, button); }
    void eventMouseWheel(int x, int y, int zDelta) override { record("wheel", x, y, zDelta); }
    void eventKeyDown(SDL_KeyboardEvent key) override { recordKey("keydown", key); }
    void eventKeyUp(SDL_KeyboardEvent key) override {
        // Both throws come before the recording, so a failing call leaves no line behind.
        if (throwOnKeyUp == "logic") throw std::logic_error("broken handler");
        if (throwOnKeyUp == "talvor") throw talvor_runtime_error("handler failed", true);
        recordKey("keyup", key);
    }
    void eventKeyPress(SDL_KeyboardEvent key) override { recordKey("keypress", key); }
    bool eventTextInput(std::string text) override {
        // Recorded before the answer is given, so consumed text still shows up in the list.
        calls.push_back("text " + text);
        return consumeText;
    }
    bool eventSdlKeyDown(SDL_KeyboardEvent key) override {
        recordKey("sdlkeydown", key);
        return consumeSdlKey;
    }
    void setFullscreen(bool fullscreen) override {
        ++fullscreenCalls;
        calls.push_back(std::string("fullscreen ") + (fullscreen ? "on" : "off"));
    }
    void eventWindowEvent(SDL_WindowEvent event) override {
        record("window", event.event, event.data1, event.data2);
    }

private:
    void record(const std::string &what, int a, int b, int c) {
        calls.push_back(what + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    // Key code and modifiers are written as decimal numbers: ESC without modifiers gives "keydown
    // 27 mod 0".
    void recordKey(const std::string &what, const SDL_KeyboardEvent &key) {
        calls.push_back(what + " " + std::to_string(key.keysym.sym) + " mod " + std::to_string(key.keysym.mod));
    }
};

// SDL's event queue without a display: the pump needs nothing else.
class WindowPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If this fails, SetUp returns at once and the window stays null.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        fakeNow = 0;
        // The fake clock is in place before the window is built, so whatever reads ticks from then
        // on sees fakeNow.
        Chrono::replaceTickSource(fakeTicks);
        // SDL holds the modifier state outside the events, so it is cleared to keep one test's
        // held keys out of the next.
        SDL_SetModState(KMOD_NONE);
        window = std::make_unique<RecordingWindow>();
    }
    void TearDown() override {
        // The window goes first, while SDL and the fake clock are still there. SDL_Quit comes last
        // and also drops events left in the queue, so they cannot reach the next test.
        window.reset();
        Chrono::replaceTickSource(nullptr);
        SDL_Quit();
    }

    // The modifiers go into the event only. The state SDL reports as held is set with
    // SDL_SetModState, and the two may differ on purpose.
    static void pushKey(Uint32 type, SDL_Keycode code, Uint16 modifiers = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event event = {};
        event.type = type;
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = code;
        event.key.keysym.mod = modifiers;
        // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a
        // negative value on error. A failed ASSERT leaves only this helper; the calling test goes
        // on.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void pushText(const std::string &text) {
        // Text events only flow while text input is on, as the pump has it while polling.
        SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        // The event has a fixed text array; longer text is cut to fit and still ends in a zero
        // byte.
        SDL_strlcpy(event.text.text, text.c_str(), sizeof(event.text.text));
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void pushButton(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event event = {};
        event.type = type;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void pushQuit() {
        SDL_Event event = {};
        event.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // Only for drains that should go on running, since a false result fails the test; tests that
    // expect the end of the program call Window::handleEvent directly. The list is copied before
    // it is cleared, so each call returns just its own lines.
    std::vector<std::string> pump() {
        EXPECT_TRUE(Window::handleEvent());
        std::vector<std::string> calls = window->calls;
        window->calls.clear();
        return calls;
    }

    // A test may reset this to run the pump without a window, but must then avoid pump(), which
    // reads the list through this pointer.
    std::unique_ptr<RecordingWindow> window;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(WindowPumpTest, EmptyQueueCallsNoHandler) {
    EXPECT_EQ(pump(), Calls{});
}

TEST_F(WindowPumpTest, QuitEndsThePumpAndLeavesLaterEventsQueued) {
    pushQuit();
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_FALSE(Window::handleEvent());
    EXPECT_EQ(window->calls, Calls{});
    // The key pushed behind the quit survived the first drain. It also shows the order of the
    // three key-down handlers.
    EXPECT_EQ(pump(), (Calls{"sdlkeydown 27 mod 0", "keydown 27 mod 0", "keypress 27 mod 0"}));
}

// A window closed while a match loads: the loading loop's pump meets the
// quit, and the main loop must still end the program after the load.
TEST_F(WindowPumpTest, AQuitMetByALoadingLoopStillEndsTheMainLoop) {
    pushQuit();
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    // The pump stops at the quit before reaching ESC and queues the quit again, now behind ESC.
    // That is why ESC still gets its three calls before the main loop ends.
    Window::handleEventKeepingQuit();
    EXPECT_EQ(window->calls, Calls{});
    // SDL ends a drain at the mark it set when the drain began, so the quit
    // queued again may come one pass of the main loop later.
    bool ended = false;
    // The limit of three passes turns a lost quit into a failed check instead of an endless loop.
    for (int pass = 0; pass < 3 && !ended; ++pass) ended = !Window::handleEvent();
    EXPECT_TRUE(ended);
    EXPECT_EQ(window->calls, (Calls{"sdlkeydown 27 mod 0", "keydown 27 mod 0", "keypress 27 mod 0"}));
}

TEST_F(WindowPumpTest, DestroyEndsTheProgramThroughThePump) {
    window->destroy();
    // Nothing else was pushed, so the false result can only come from destroy().
    EXPECT_FALSE(Window::handleEvent());
}

TEST_F(WindowPumpTest, TypedLetterReachesTheHandlersThroughItsText) {
    // For a printable key the key event reaches just eventSdlKeyDown. The text event that follows
    // brings keydown and keypress, with the character as the key code: 'a' is 97. The key-up needs
    // no text.
    pushKey(SDL_KEYDOWN, SDLK_a);
    pushText("a");
    pushKey(SDL_KEYUP, SDLK_a);
    EXPECT_EQ(pump(), (Calls{"sdlkeydown 97 mod 0", "text a", "keydown 97 mod 0", "keypress 97 mod 0",
                             "keyup 97 mod 0"}));
}

TEST_F(WindowPumpTest, ConsumedTextIsNotDeliveredAsAKey) {
    window->consumeText = true;
    pushText("a");
    EXPECT_EQ(pump(), (Calls{"text a"}));
}

TEST_F(WindowPumpTest, NonAsciiTextGivesTheSignExtendedFirstByte) {
    // These two bytes are one UTF-8 character. The first, 0xC3, is 195, which as a signed char is
    // 195 - 256 = -61; the second byte yields no key of its own.
    pushText("\xC3\xA9");
    EXPECT_EQ(pump(), (Calls{"text \xC3\xA9", "keydown -61 mod 0", "keypress -61 mod 0"}));
}

TEST_F(WindowPumpTest, ControlKeysCarryTheModifiersHeldWhenHandled) {
    // SDL's held state says shift while the event says no modifier, so the expected lines show
    // which of the two each handler was given.
    SDL_SetModState(KMOD_LSHIFT);
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_NONE);
    const std::string shift = std::to_string(KMOD_LSHIFT);
    // The first handler sees the key as delivered, the others with the state at handling.
    EXPECT_EQ(pump(), (Calls{"sdlkeydown 8 mod 0", "keydown 8 mod " + shift, "keypress 8 mod " + shift}));
    EXPECT_EQ(Window::getKeystate().sym, SDLK_BACKSPACE);
    EXPECT_EQ(Window::getLastKeyCode(), 8);
}

TEST_F(WindowPumpTest, ConsumedKeyDownGoesNoFurther) {
    window->consumeSdlKey = true;
    pushKey(SDL_KEYDOWN, SDLK_F2);
    EXPECT_EQ(pump(), (Calls{"sdlkeydown " + std::to_string(SDLK_F2) + " mod 0"}));
    // The code is stored even though the handler consumed the key. SDL marks keys without a
    // character with a high bit, which the mask removes: F2 is 0x4000003B and leaves 0x3B, or 59.
    EXPECT_EQ(Window::getLastKeyCode(), SDLK_F2 & 0xFFFF);
}

TEST_F(WindowPumpTest, AltEnterTogglesFullScreenAtMostOncePerHundredMilliseconds) {
    SDL_SetModState(KMOD_LALT);
    struct Press {
        uint32_t at;
        Uint8 repeat;
        int togglesSoFar;
    };
    // The wait is measured from the last toggle, not from the last press: the press at 100 is
    // refused, yet the one at 101 succeeds because 101 - 0 exceeds 100. At 500 the wait of 399 ms
    // would be long enough, so the repeat flag alone blocks it.
    const Press presses[] = {
        {0, 0, 1},    // the first toggle after start always happens, even at tick 0
        {50, 0, 1},
        {100, 0, 1},  // 100 ms after the toggle is still too soon
        {101, 0, 2},
        {500, 1, 2},  // a held key's auto-repeat never toggles
    };
    for (const Press &press : presses) {
        fakeNow = press.at;
        pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, press.repeat);
        // ENTER never reaches the key handlers while ALT is held.
        for (const std::string &call : pump()) {
            // rfind with position 0 looks only at the start of the line, so this is a prefix test;
            // 13 is the code of ENTER.
            EXPECT_EQ(call.rfind("sdlkeydown 13", 0) == 0 || call.rfind("fullscreen", 0) == 0, true) << call;
        }
        EXPECT_EQ(window->fullscreenCalls, press.togglesSoFar) << "at " << press.at;
    }
    EXPECT_FALSE(Window::getFullscreenState());  // on, then off again
}

TEST_F(WindowPumpTest, AltF4EndsTheProgram) {
    SDL_SetModState(KMOD_RALT);
    pushKey(SDL_KEYDOWN, SDLK_F4, KMOD_RALT);
    EXPECT_FALSE(Window::handleEvent());
    // The first handler still sees the key before the pump ends; the later key handlers do not.
    EXPECT_EQ(window->calls, (Calls{"sdlkeydown " + std::to_string(SDLK_F4) + " mod " + std::to_string(KMOD_RALT)}));
}

TEST_F(WindowPumpTest, KeyUpRecordsTheModifiersHeldWhenHandled) {
    SDL_SetModState(KMOD_RALT);
    pushKey(SDL_KEYUP, SDLK_q, KMOD_NONE);
    EXPECT_EQ(pump(), (Calls{"keyup 113 mod " + std::to_string(KMOD_RALT)}));
    // The event itself carried no modifier, so the answer comes from the state SDL held at
    // handling. One bit of the mask is enough: only the right ALT is down, yet asking for either
    // ALT gives true.
    EXPECT_TRUE(isKeyStateModPressed(KMOD_LALT | KMOD_RALT));
    EXPECT_FALSE(isKeyStateModPressed(KMOD_LCTRL | KMOD_RCTRL));
    EXPECT_EQ(Window::getLastKeyCode(), 'q');
}

TEST_F(WindowPumpTest, CtrlVWithAnEmptyClipboardEndsLikeAnyPrintableKey) {
    testing::internal::CaptureStdout();
    // SDL's clipboard belongs to its video side, which this fixture does not start, so the pump
    // finds no text to paste and eventTextInput is not called.
    pushKey(SDL_KEYDOWN, SDLK_v, KMOD_LCTRL);
    const Calls calls = pump();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls, (Calls{"sdlkeydown 118 mod " + std::to_string(KMOD_LCTRL)}));
    EXPECT_NE(output.find("Clipboard text is empty\n"), std::string::npos) << output;
}

TEST_F(WindowPumpTest, DoubleClickNeedsTheSameSpotWithinHalfASecond) {
    struct Case {
        uint32_t delay;
        int dx;
        int dy;
        bool isDouble;
    };
    // The time limit excludes 500 ms, while an offset of 4 pixels is still accepted. Each axis is
    // checked by itself: (4, 4) passes although the straight distance is about 5.7, and a 5 on
    // either axis fails.
    const Case cases[] = {
        {499, 4, 4, true}, {499, -4, -4, true}, {500, 0, 0, false}, {100, 5, 0, false}, {100, 0, -5, false},
    };
    uint32_t start = 10000;
    for (const Case &c : cases) {
        fakeNow = start;
        pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
        // Handles the first press at its own time, before the clock moves on, and drops its line
        // so the list compared below holds just the second press.
        pump();
        fakeNow = start + c.delay;
        pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100 + c.dx, 100 + c.dy);
        const std::string at = std::to_string(100 + c.dx) + " " + std::to_string(100 + c.dy);
        // The plain press is reported in both cases; a double click adds a second line after it.
        Calls expected = {"down " + at + " 1"};
        if (c.isDouble) expected.push_back("double " + at + " 1");
        EXPECT_EQ(pump(), expected) << "delay " << c.delay << " dx " << c.dx << " dy " << c.dy;
        // Ten seconds between cases keep a press of one case from pairing with the next.
        start += 10000;
    }
}

TEST_F(WindowPumpTest, AThirdQuickPressIsAnotherDoubleClick) {
    for (int press = 0; press < 3; ++press) {
        fakeNow = 5000 + 100 * static_cast<uint32_t>(press);
        pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 8);
    }
    // A double click does not clear the history: the second press ends one pair and begins the
    // next, so three presses give two double clicks.
    EXPECT_EQ(pump(), (Calls{"down 7 8 3", "down 7 8 3", "double 7 8 3", "down 7 8 3", "double 7 8 3"}));
}

TEST_F(WindowPumpTest, TheFirstPressIsNeverADoubleClick) {
    // Right after start, at the spot and time of the empty click history.
    fakeNow = 0;
    // Against a history of zeros this press is 0 ms and 0 pixels away, inside both limits, so the
    // pump has to know that no press came before.
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0);
    EXPECT_EQ(pump(), (Calls{"down 0 0 1"}));
}

TEST_F(WindowPumpTest, SideButtonsAreReportedAsNone) {
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 3, 4);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 3, 4);
    EXPECT_EQ(pump(), (Calls{"down 3 4 0", "up 3 4 0"}));
    EXPECT_EQ(Window::getMouseButton(SDL_BUTTON_MIDDLE), mbCenter);
}

TEST_F(WindowPumpTest, PointerEventsReachTheirHandlers) {
    fakeNow = 1234;
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 40;
    motion.motion.y = 30;
    SDL_PushEvent(&motion);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 41, 31);
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    // One wheel step counts as 120, so -2 steps arrive as -240.
    wheel.wheel.y = -2;
    SDL_PushEvent(&wheel);

    // Without a display the pointer rests at (0, 0), which is where the wheel reports.
    EXPECT_EQ(pump(), (Calls{"move 40 30 0", "up 41 31 1", "wheel 0 0 -240"}));
    int x = 0;
    int y = 0;
    Window::getLastMousePos(x, y);
    // The button release at (41, 31) came after the motion to (40, 30) and replaced it; the wheel
    // event, reported at (0, 0), left the position alone.
    EXPECT_EQ(x, 41);
    EXPECT_EQ(y, 31);
    EXPECT_EQ(Window::getLastMouseEventTicks(), 1234);
}

TEST_F(WindowPumpTest, WindowEventsReachTheWindow) {
    SDL_Event resize = {};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_RESIZED;
    resize.window.data1 = 1024;
    resize.window.data2 = 768;
    SDL_PushEvent(&resize);
    EXPECT_EQ(pump(), (Calls{"window " + std::to_string(SDL_WINDOWEVENT_RESIZED) + " 1024 768"}));
}

TEST_F(WindowPumpTest, WithoutAWindowThePumpOnlyKeepsItsState) {
    window.reset();
    pushKey(SDL_KEYUP, SDLK_z);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6);
    // Called directly because pump() would go through the null window. No handler can run, but the
    // key code and mouse position are still updated.
    EXPECT_TRUE(Window::handleEvent());
    EXPECT_EQ(Window::getLastKeyCode(), 'z');
    int x = 0;
    int y = 0;
    Window::getLastMousePos(x, y);
    EXPECT_EQ(x, 5);
}

TEST_F(WindowPumpTest, AFailingHandlerEitherEndsThePumpOrIsSkipped) {
    // Any other exception is logged and the next event is still handled.
    window->throwOnKeyUp = "logic";
    pushKey(SDL_KEYUP, SDLK_a);
    pushKey(SDL_KEYDOWN, SDLK_TAB);
    // The key-up has no line because its handler threw first, and TAB behind it in the queue is
    // handled in the same drain.
    EXPECT_EQ(pump(), (Calls{"sdlkeydown 9 mod 0", "keydown 9 mod 0", "keypress 9 mod 0"}));

    // The program's own error ends the pump with its message.
    window->throwOnKeyUp = "talvor";
    pushKey(SDL_KEYUP, SDLK_a);
    try {
        Window::handleEvent();
        // Reached only if handleEvent returned normally, which would mean the error never got out
        // of the pump.
        FAIL() << "the handler's error was swallowed";
    } catch (const talvor_runtime_error &error) {
        EXPECT_EQ(std::string(error.what()), "handler failed");
    }
}

TEST_F(WindowPumpTest, ToggleFullscreenFlipsTheStateAndTellsTheWindow) {
    Window::toggleFullscreen();
    EXPECT_TRUE(Window::getFullscreenState());
    // The second toggle also leaves the shared state off for whatever runs next.
    Window::toggleFullscreen();
    EXPECT_FALSE(Window::getFullscreenState());
    EXPECT_EQ(window->calls, (Calls{"fullscreen on", "fullscreen off"}));
}

TEST(WindowState, SizeAndPositionAreOnlyKept) {
    class SizedWindow : public Window {
    public:
        int getClientWidth() override { return clientWidth; }
        int getClientHeight() override { return clientHeight; }
        bool ChangeVideoMode(bool, int, int, bool, int, int, int, bool, bool, float) override { return true; }
    } window;
    EXPECT_EQ(window.getClientWidth(), 800);  // the start values
    EXPECT_EQ(window.getClientHeight(), 600);
    window.setSize(1024, 768);
    EXPECT_EQ(window.getClientWidth(), 1024);
    EXPECT_EQ(window.getClientHeight(), 768);

    testing::internal::CaptureStdout();
    window.setPos(0, 0);
    // Two calls with different positions, yet one line is expected: the notice is not repeated on
    // each call.
    window.setPos(10, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Shared::Platform::Window::setPos not implemented.\n");
}

// The clipboard needs SDL's video side, so this runs only with a display.
TEST(WindowClipboard, CtrlVHandsTheClipboardTextToTheTextHandlerAndLogsOnlyThatAPasteHappened) {
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    {
        RecordingWindow window;
        // With the text consumed, no key calls follow from the paste.
        window.consumeText = true;
        ASSERT_EQ(SDL_SetClipboardText("pasted words"), 0) << SDL_GetError();
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_v;
        // The right CTRL key is used here and the left one in the empty clipboard test, so both
        // are seen to start a paste.
        event.key.keysym.mod = KMOD_RCTRL;
        SDL_PushEvent(&event);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(Window::handleEvent());
        const std::string output = testing::internal::GetCapturedStdout();
        // Guards the index below: entry 0 is the eventSdlKeyDown call, entry 1 the pasted text.
        ASSERT_GE(window.calls.size(), 2u);
        EXPECT_EQ(window.calls[1], "text pasted words");
        // The paste is logged, its text never is.
        EXPECT_NE(output.find("Clipboard text pasted (12 bytes)\n"), std::string::npos) << output;
        // "pasted words" is 6 + 1 + 5 = 12 bytes, the count in the log line. That line contains
        // "pasted" but not the whole phrase, so it does not trip this check.
        EXPECT_EQ(output.find("pasted words"), std::string::npos) << output;
    }
    // Runs after the inner block, so the window is destroyed while SDL is still up.
    SDL_Quit();
}
