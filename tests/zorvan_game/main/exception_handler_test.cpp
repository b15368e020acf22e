/*
 * Checks the texts and the log file that the game leaves when it crashes, from bounded formatting
 * up to the final exit. The description tests build signal records and exceptions by hand, without
 * a real fault. The log tests point the logs folder at a temporary one and read error.log back;
 * the last of them lets child processes exit and inspects their exit code, output and log.
 */
#include "main/exception_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/common/file_utils.h"
#include "temp_dir.h"
#include "util/headless_mode.h"

using namespace Zorvan::Game;
using ZorvanTest::TempDir;

namespace {

// The buffer holds 260 bytes, that is 259 characters and the closing zero. Returning a std::string
// copies the text out before the local buffer is gone.
std::string bounded(const char *format, ...) {
    char buffer[260];
    va_list arguments;
    va_start(arguments, format);
    formatBounded(buffer, format, arguments, sizeof(buffer));
    va_end(arguments);
    return buffer;
}

// error.log lands in the logs folder, here the one the environment names.
class ErrorLogTest : public testing::Test {
protected:
    // The variable holds for the whole process, so TearDown must remove it or later tests would
    // still log into this folder.
    void SetUp() override { ::setenv("RAVAVEZORI", folder.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("RAVAVEZORI"); }
    std::string log() const { return ZorvanTest::readFileBytes(folder.file("error.log")); }
    TempDir folder;
};

}  // namespace

TEST(CrashText, BoundedFormattingKeepsTwoHundredFiftyNineCharacters) {
    const std::string longText(300, 'x');
    EXPECT_EQ(bounded("%s", longText.c_str()), std::string(259, 'x'));
    EXPECT_EQ(bounded("%s", "100% sure"), "100% sure");
}

TEST(CrashText, SignalDescriptionsNameTheFaultAndListFrames) {
    siginfo_t info{};
    info.si_addr = nullptr;
    Shared::Platform::ExceptionPointers segv;
    segv.signalNumber = SIGSEGV;
    segv.signalInfo = &info;
    const std::string read = describeSignal(segv);
    EXPECT_EQ(read.rfind("Access violation. Illegal read by 0 at 0\n", 0), 0u) << read;

    Shared::Platform::ExceptionPointers fpe;
    // SIGFPE is 8 on Linux, the code expected in the text; with no signal info set here, the
    // address reads 0.
    fpe.signalNumber = SIGFPE;
    const std::string other = describeSignal(fpe);
    EXPECT_EQ(other.rfind("SEH exception thrown. Exception code: 8 at 0\n", 0), 0u) << other;
    // Without a context the walk lists the describing thread's own frames.
    EXPECT_NE(other.find("|"), std::string::npos);
}

TEST(CrashText, ThrownObjectsAreDescribedByTypeAndText) {
    const std::string runtime = describeThrownException(std::make_exception_ptr(std::runtime_error("disk full")));
    EXPECT_EQ(runtime.rfind("std::runtime_error:disk full\n", 0), 0u) << runtime;
    // An int does not derive from std::exception, so there is no what() to quote.
    const std::string plain = describeThrownException(std::make_exception_ptr(42));
    EXPECT_EQ(plain.rfind("Unknown C++ exception thrown.\n", 0), 0u) << plain;
}

TEST_F(ErrorLogTest, EachWriteReplacesTheLogAndNullReadsNull) {
    testing::internal::CaptureStdout();
    writeRuntimeErrorLog("first", true);
    writeRuntimeErrorLog(nullptr, false);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Error saved to logfile [" + folder.file("error.log") + "]\n");
    const std::string text = log();
    const std::size_t firstLineEnd = text.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos);
    EXPECT_EQ(text.front(), '[');
    EXPECT_EQ(text.substr(firstLineEnd - 28, 28), "] Runtime Error information:");
    // Only "null" follows the line of 54 signs, so the second write replaced "first" and was not
    // appended to it.
    EXPECT_EQ(text.substr(firstLineEnd + 1), std::string(54, '=') + "\nnull\n");
}

TEST_F(ErrorLogTest, AnUnwritableLogIsReportedOnTheConsole) {
    ::setenv("RAVAVEZORI", (folder.path() + "missing/").c_str(), 1);
    testing::internal::CaptureStdout();
    writeRuntimeErrorLog("text", true);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("COULD NOT SAVE TO ERROR logfile [", 0), 0u);
}

TEST_F(ErrorLogTest, FatalExitCutsTheMessageLogsTheWholeCrashTextAndEndsWithOne) {
    // Set before the exits so that the child processes have it too, and cleared at the end because
    // it is global.
    Shared::Util::headlessMode = true;
    const std::string longText(300, 'y');
    EXPECT_EXIT(fatalErrorExit("%s", longText.c_str()), testing::ExitedWithCode(1),
                "Talvor fatal error\n" + std::string(259, 'y') + " \\[\\]");
    EXPECT_EXIT(describeStructuredException(nullptr, true), testing::ExitedWithCode(1), "unknown type \\[\\]");
    // Has to stay the last exit: a write replaces the log, and the check below reads what this
    // child left on disk.
    EXPECT_EXIT(reportThrownException(std::make_exception_ptr(std::runtime_error(longText)), true),
                testing::ExitedWithCode(1), "std::runtime_error:yyy");
    // The child wrote the whole text, not the cut message, to the log.
    EXPECT_NE(log().find("std::runtime_error:" + longText), std::string::npos);
    Shared::Util::headlessMode = false;
}
