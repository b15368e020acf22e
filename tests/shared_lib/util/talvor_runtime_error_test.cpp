#include "util/talvor_runtime_error.h"

#include <gtest/gtest.h>

using Shared::Platform::captureStackTrace;
using Shared::Platform::disableBacktrace;
using Shared::Platform::talvor_runtime_error;

namespace {

class BacktraceSwitch : public ::testing::Test {
protected:
    void TearDown() override { disableBacktrace = false; }
};

// The usual handler: put context before the caught message, keep its trace choice.
talvor_runtime_error rethrowWithContext(const talvor_runtime_error &caught) {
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
    EXPECT_TRUE(error.wantStackTrace());
}

TEST_F(BacktraceSwitch, EmptyMessageStartsWithTraceHeader) {
    const talvor_runtime_error error("");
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
