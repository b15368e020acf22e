/*
 * Crashes forked child processes on purpose and checks from the parent what they leave behind: the
 * wait status, the report file and the marker file. MarkingHandler stands in for the game's
 * reaction, and crashChild installs it in the child and raises the signal there, so the test
 * process itself survives. Files carry the results because memory written by the child is never
 * seen by the parent. The last two tests stay in the test process: they call the filter directly
 * or read the signal dispositions, and rely on the handler's destructor to undo the installation.
 */
#include "platform/win32/platform_exception_handler.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "temp_dir.h"

using Shared::Platform::ExceptionPointers;
using Shared::Platform::PlatformExceptionHandler;
using ZorvanTest::readFileBytes;
using ZorvanTest::TempDir;

namespace {

// The game's part of a crash: writes "handled <signal>" to its own file with
// plain system calls, as a handler running inside a signal handler must.
class MarkingHandler : public PlatformExceptionHandler {
public:
    explicit MarkingHandler(const std::string &markerFile) : markerFile(markerFile) {}

    void handle(const ExceptionPointers &pointers) override {
        const int descriptor = ::open(markerFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (descriptor == -1) return;
        const std::string text = "handled " + std::to_string(pointers.signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(descriptor, text.data(), text.size());
        ::close(descriptor);
    }

private:
    std::string markerFile;
};

// Runs a child that installs the handler and raises the signal; the status it
// ended with.
int crashChild(const std::string &reportFile, const std::string &markerFile, int signalNumber) {
    const pid_t child = fork();
    if (child == 0) {
        // Static, so the handler is still alive whenever the signal arrives. Its destructor never
        // runs in the child: the child ends by the signal, or by _exit, which skips static
        // destructors and does not flush the output buffers copied from the parent.
        static MarkingHandler handler(markerFile);
        handler.install(reportFile);
        ::raise(signalNumber);
        ::_exit(0);
    }
    // The raw wait status, for callers to decode with WIFSIGNALED and WTERMSIG. A child that
    // survives raise exits with 0, which the callers' WIFSIGNALED check rejects.
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(PlatformExceptionHandlerTest, CrashWritesReportCallsHandlerAndEndsBySignal) {
    struct SignalCase {
        int signalNumber;
        const char *name;
    };
    const SignalCase cases[] = {
        {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "SIGABRT"},
    };
    const TempDir folder;
    for (const SignalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = folder.file(std::string(c.name) + ".txt");
        const std::string marker = folder.file(std::string(c.name) + ".marker");
        const int status = crashChild(report, marker, c.signalNumber);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signalNumber);
        const std::string text = readFileBytes(report);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test: for SIGSEGV the file must begin with "Crash report", then "Signal: 11 (SIGSEGV)".
        EXPECT_EQ(text.rfind("Crash report\nSignal: " + std::to_string(c.signalNumber) + " (" + c.name + ")\n", 0), 0u)
            << text;
        EXPECT_NE(text.find("\nStack Trace:\n"), std::string::npos) << text;
        EXPECT_EQ(readFileBytes(marker), "handled " + std::to_string(c.signalNumber));
    }
}

TEST(PlatformExceptionHandlerTest, UnwritableReportStillRunsTheHandler) {
    const TempDir folder;
    const std::string marker = folder.file("marker");
    // Nothing here creates the folders in this path, so the report cannot be opened; the handler
    // must run and the signal must still end the child.
    const int status = crashChild(folder.file("missing/folder/report.txt"), marker, SIGSEGV);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(readFileBytes(marker), "handled 11");
}

TEST(PlatformExceptionHandlerTest, FilterCalledDirectlyReportsAndReturns) {
    const TempDir folder;
    {
        // The inner block ends the handler's life before the check for nullptr below.
        MarkingHandler handler(folder.file("marker"));
        handler.install(folder.file("report.txt"));
        EXPECT_EQ(PlatformExceptionHandler::getInstalledHandler(), &handler);
        ExceptionPointers pointers;
        pointers.signalNumber = SIGFPE;
        EXPECT_EQ(PlatformExceptionHandler::handleUnhandledException(pointers),
                  PlatformExceptionHandler::EXCEPTION_EXECUTE_HANDLER);
    }
    EXPECT_EQ(PlatformExceptionHandler::getInstalledHandler(), nullptr);
    EXPECT_NE(readFileBytes(folder.file("report.txt")).find("Signal: 8 (SIGFPE)\nProcess: "), std::string::npos);
    EXPECT_EQ(readFileBytes(folder.file("marker")), "handled 8");
}

// A handler that goes away must not stay behind in the signal dispositions.
TEST(PlatformExceptionHandlerTest, DestroyedHandlerRestoresTheDispositions) {
    struct sigaction before {};
    ::sigaction(SIGSEGV, nullptr, &before);
    {
        const TempDir folder;
        MarkingHandler handler(folder.file("marker"));
        handler.install(folder.file("report.txt"));
        struct sigaction during {};
        ::sigaction(SIGSEGV, nullptr, &during);
        // On Linux sa_sigaction and sa_handler share storage, so this comparison also works when
        // the earlier disposition was a plain handler or SIG_DFL.
        EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
    }
    struct sigaction after {};
    ::sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    // SA_SIGINFO decides how the shared handler field is called, so the pointer alone would not
    // prove that the disposition is back.
    EXPECT_EQ(after.sa_flags & SA_SIGINFO, before.sa_flags & SA_SIGINFO);
}

}  // namespace
