/*
 * Checks both halves of an error's text: how talvor_runtime_error adds a stack trace when it is
 * built, and how errorReason takes traces and other developer detail out again for display. The
 * fixture tests steer the shared disableBacktrace switch. With the switch on, the trace is a fixed
 * marker and whole texts can be compared; with it off, the frames vary, so those tests look only
 * for a header or a name. Nested errors are made by putting one error's what() into the message of
 * the next, so one text can hold several traces.
 */
#include "util/talvor_runtime_error.h"

#include "util/error_reason.h"

#include <gtest/gtest.h>

using Shared::Platform::captureStackTrace;
using Shared::Platform::disableBacktrace;
using Shared::Platform::talvor_runtime_error;

namespace {

// Puts the shared switch back after each test, also when an ASSERT ended the test early. Otherwise
// a test that turned it on would leave later tests in the same process with the marker where they
// expect a walked trace.
class BacktraceSwitch : public ::testing::Test {
protected:
    void TearDown() override { disableBacktrace = false; }
};

// The usual handler: put context before the caught message, keep its trace choice.
talvor_runtime_error rethrowWithContext(const talvor_runtime_error &caught) {
    // The second constructor argument means "no trace", the opposite of wantStackTrace(), hence
    // the negation; without it an untraced error would gain a trace on its way up.
    return talvor_runtime_error(std::string("Error loading units: x\nMessage: ") + caught.what(), !caught.wantStackTrace());
}

}  // namespace

TEST_F(BacktraceSwitch, WithoutTraceKeepsMessageExactly) {
    const talvor_runtime_error error("abc", true);
    EXPECT_STREQ("abc", error.what());
    EXPECT_FALSE(error.wantStackTrace());
}

TEST_F(BacktraceSwitch, DisabledBacktraceAppendsMarker) {
    disableBacktrace = true;
    const talvor_runtime_error error("abc");
    EXPECT_EQ("abc\nStack Trace:\ndisabled...", std::string(error.what()));
    // The flag reports what the constructor was asked for, so it stays true although no stack was
    // walked.
    EXPECT_TRUE(error.wantStackTrace());
}

TEST_F(BacktraceSwitch, EmptyMessageStartsWithTraceHeader) {
    const talvor_runtime_error error("");
    // rfind with position 0 can match only at index 0, which makes this a "starts with" check; the
    // frames after the header differ from run to run.
    EXPECT_EQ(0u, std::string(error.what()).rfind("\nStack Trace:\n", 0));
}

TEST_F(BacktraceSwitch, TraceNamesTheRaisingFunction) {
    const std::string trace = captureStackTrace();
    EXPECT_NE(std::string::npos, trace.find("captureStackTrace")) << trace;
}

TEST_F(BacktraceSwitch, RethrowKeepsTheCaughtTraceChoice) {
    const talvor_runtime_error untraced("inner", true);
    const std::string combined = rethrowWithContext(untraced).what();
    EXPECT_EQ(std::string::npos, combined.find("Stack Trace:"));

    disableBacktrace = true;
    const talvor_runtime_error traced("inner");
    const std::string doubled = rethrowWithContext(traced).what();
    // The first header comes from the caught text, the second from the new error. The ASSERT
    // matters: npos + 1 wraps to 0, and the second search would then start again at the beginning.
    const size_t first = doubled.find("Stack Trace:");
    ASSERT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, doubled.find("Stack Trace:", first + 1));
}

TEST_F(BacktraceSwitch, IsAStandardRuntimeError) {
    try {
        throw talvor_runtime_error("boom", true);
    } catch (const std::runtime_error &caught) {
        EXPECT_STREQ("boom", caught.what());
    }
}

// What a player reads of an error: the message alone, even when a handler put
// a caught error's text, trace and all, in the middle of its own.
TEST(ErrorReason, IsTheMessageWithoutTracesSourcePlacesOrErrno) {
    using Shared::Util::errorReason;
    const talvor_runtime_error inner("header.version is 7, not a version this program reads");
    const talvor_runtime_error outer(std::string("Error loading map: m.zmp\nMessage: ") + inner.what());
    EXPECT_NE(std::string::npos, std::string(outer.what()).find("Stack Trace:")) << "what() stays whole";
    // message() leaves out only the outer error's own trace; the inner trace is part of the
    // message passed in and stays.
    EXPECT_EQ(std::string("Error loading map: m.zmp\nMessage: ") + inner.what(), outer.message());

    struct Case {
        const char *what;
        std::string text;
        std::string reason;
    };
    // Texts that must lose a part stand beside near misses that must stay: "In [the lobby]" opens
    // like a source place, and "slot 3 left" follows a trace without being a frame.
    const Case cases[] = {
        {"a nested error's traces", errorReason(outer),
         "Error loading map: m.zmp\nMessage: header.version is 7, not a version this program reads"},
        {"a trace in the middle, text after it",
         "first\nStack Trace:\n55a1c0ffee00 00000000 00000000 00000000 f!talvor (0) +12\n"
         "00007f0000000000 00000000 00000000 00000000 g!libc.so.6 (0) +3\nafter",
         "first\nafter"},
        {"a disabled trace", "refused\nStack Trace:\ndisabled...", "refused"},
        {"a handler's source place",
         "In [../../source/zorvan_game/main/program/program.cpp::Zorvan::Game::Program::setState Line: 303]\n"
         "The match cannot start: not every player is ready",
         "The match cannot start: not every player is ready"},
        {"an errno with its words",
         "Error loading map file: [maps/a.zmp] msg: bad header errno [11] [Resource temporarily unavailable]",
         "Error loading map file: [maps/a.zmp] msg: bad header"},
        {"brackets that are no source place", "Cannot load '[x]' In [the lobby]", "Cannot load '[x]' In [the lobby]"},
        {"a source place without the word Line",
         "In [../../source/zorvan_game/menu/lobby/menu_state_custom_game.cpp::MenuStateCustomGame 202]\n"
         "Error detected:\nNo maps were found!",
         "Error detected:\nNo maps were found!"},
        {"a trace cut short in its last frame", "refused\nStack Trace:\n55a1c0ffee00 00000000 0000\n55a1c0ff",
         "refused"},
        {"a trace cut short in its header's words", "refused\nStack Trace:\ndisab", "refused"},
        {"a number on the last line after a trace is no frame", "refused\nStack Trace:\ndisabled...\nslot 3 left",
         "refused\nslot 3 left"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.reason, errorReason(c.text)) << c.what;
    // A plain std::runtime_error is accepted too, and its trailing line break is dropped.
    EXPECT_EQ("plain", errorReason(std::runtime_error("plain\n")));
}

// The whole text of an error (what() of one raised again with the text of
// another, trace and all) reads as its message does, walked or disabled
// trace, whatever the message's last line looks like: a trace's own header
// or frame, a hex number, a trace cut short.
TEST_F(BacktraceSwitch, AnErrorsWholeTextReadsAsItsMessage) {
    using Shared::Util::errorReason;
    const std::string messages[] = {
        "refused",
        "refused\nStack Trace:\ndisabled...",
        "refused\nStack Trace:\n55a1c0ffee00 00000000 00000000 00000000 f!talvor (0) +12",
        "refused\nStack Trace:\n55a1c0ffee00 junk\n",
        "refused\nStack Trace:",
        "refused\nStack Trace:\ndisab",
        "refused\n0000abcd",
        "refused\nStack Trace:\nunavailable\n\n",
    };
    for (const bool disabled : {false, true}) {
        disableBacktrace = disabled;
        for (const std::string &message : messages) {
            const talvor_runtime_error once(message);
            const talvor_runtime_error twice("Error loading map: m.zmp\n" + std::string(once.what()));
            // The expected value comes from errorReason itself, so the loop checks that added
            // traces change nothing. For "refused\nStack Trace:\ndisab" the reason is "refused",
            // and the twice raised text must give "Error loading map: m.zmp\nrefused". The last
            // check catches a header left standing on both sides of the comparison.
            const std::string reason = errorReason(message);
            EXPECT_EQ(reason, errorReason(once.what())) << message;
            EXPECT_EQ("Error loading map: m.zmp\n" + reason, errorReason(twice.what())) << message;
            EXPECT_EQ(std::string::npos, errorReason(twice.what()).find("Stack Trace")) << message;
        }
    }
}
