/*
 * Checks the text a stack walk appends: one line per frame, with two bars between address, module
 * and function. An exported helper walks the real stack, and fixed arguments cover the fallback
 * names and the empty result.
 */
#include "platform/common/stack_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Shared::Platform;

// Exported (the program links with -rdynamic), so its frame carries its name.
__attribute__((noinline)) std::string stackFramesTestWalk() {
    std::string text;
    appendStackFrames(text, nullptr, 0);
    // Leaves something to do after the call, so it cannot become a tail jump that would take this
    // function's frame off the stack before the walk.
    asm volatile("");
    return text;
}

TEST(StackFrames, EveryFrameIsAddressModuleAndFunction) {
    const std::string text = stackFramesTestWalk();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::size_t start = 0;
    int lines = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        EXPECT_NE(line.find_first_of("0123456789"), std::string::npos);
        EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 2) << line;
        start = end + 1;
        ++lines;
    }
    // At least the helper, the test body and a gtest frame that runs it.
    EXPECT_GE(lines, 3);
    // The walk's own frame is left out; the innermost one is the caller.
    EXPECT_NE(text.substr(0, text.find('\n') + 1).find("|stackFramesTestWalk[abi:cxx11]()\n"), std::string::npos) << text;
}

TEST(StackFrames, AnAddressOutsideEveryModuleGetsTheFallbacks) {
    std::string text;
    appendStackFrameLine(text, reinterpret_cast<const void *>(16));
    EXPECT_EQ(text, "16|Unknown module|Unknown function\n");
    text.clear();
    appendStackFrames(text, nullptr, 1000);
    EXPECT_EQ(text, "");
}
