#pragma once

#include <signal.h>

#include <string>

namespace Shared { namespace Platform {

// What the crash filter knows of a crash: the signal, and the kernel's details
// of it and the interrupted thread's context (a ucontext_t) when a real signal
// delivered them; both are null when the filter is called directly.
struct ExceptionPointers {
    int signalNumber = 0;
    const siginfo_t *signalInfo = nullptr;
    const void *context = nullptr;
};

// The process's crash handling. install() makes a handler the filter of the
// fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT): at a crash the filter
// writes a text report (signal, fault address and the stack trace) to the
// handler's dump file, hands the crash to handle(), and then lets the signal end
// the process, so that it still dies by that signal.
//
// The report is written with plain system calls; only the stack trace needs the
// heap, and a time limit ends the process should that step hang (a crash inside
// the allocator). A fatal signal on the thread that installed the handler is
// handled on a stack of its own, so a stack overflow is reported too.
class PlatformExceptionHandler {
public:
    // What the filter returns: the process is to end.
    static constexpr int EXCEPTION_EXECUTE_HANDLER = 1;
    // The filter ends the process by this time even if the report hangs.
    static constexpr unsigned int reportTimeLimitSeconds = 10;

    PlatformExceptionHandler() = default;
    // Uninstalls the handler when it is the installed one, bringing back the
    // signal dispositions it replaced.
    virtual ~PlatformExceptionHandler();
    PlatformExceptionHandler(const PlatformExceptionHandler &) = delete;
    PlatformExceptionHandler &operator=(const PlatformExceptionHandler &) = delete;

    // The game's report of the crash; runs inside the filter after the crash
    // report was written. It runs in a signal handler: it should write with plain
    // system calls and must not return to code that could crash again.
    virtual void handle(const ExceptionPointers &pointers) = 0;

    // Makes this the process's crash handler, writing its report to
    // dumpFileName (truncated when it exists).
    void install(const std::string &dumpFileName);
    const std::string &getDumpFileName() const { return dumpFileName; }

    // The filter: writes the report of the installed handler and calls its
    // handle(); does nothing when none is installed. Returns
    // EXCEPTION_EXECUTE_HANDLER; the signal handler then ends the process.
    static int handleUnhandledException(const ExceptionPointers &pointers);
    static PlatformExceptionHandler *getInstalledHandler();

private:
    static void onFatalSignal(int signalNumber, siginfo_t *info, void *context);
    static void uninstall();

    std::string dumpFileName;
};

}}  // namespace Shared::Platform
