#include "platform/win32/platform_exception_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Platform {

namespace {

const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t fatalSignalCount = sizeof(fatalSignals) / sizeof(fatalSignals[0]);

// Room for the filter and the stack walk, with the sanitizers' larger frames.
constexpr std::size_t crashStackBytes = 256 * 1024;

std::atomic<PlatformExceptionHandler *> installedHandler{nullptr};
// The dispositions install() replaced, brought back by uninstall().
struct sigaction previousActions[fatalSignalCount];

const char *signalName(int signalNumber) {
    switch (signalNumber) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

// Async-signal-safe output: write(2) of texts and of numbers formatted by hand.
void writeText(int descriptor, const char *text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(descriptor, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void writeNumber(int descriptor, unsigned long value, unsigned int base) {
    char digits[32];
    std::size_t position = sizeof(digits) - 1;
    digits[position] = '\0';
    do {
        digits[--position] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && position > 0);
    writeText(descriptor, digits + position);
}

void writeReportHeader(int descriptor, const ExceptionPointers &pointers) {
    writeText(descriptor, "Crash report\nSignal: ");
    writeNumber(descriptor, static_cast<unsigned long>(pointers.signalNumber), 10);
    writeText(descriptor, " (");
    writeText(descriptor, signalName(pointers.signalNumber));
    writeText(descriptor, ")\n");
    if (pointers.signalInfo != nullptr) {
        writeText(descriptor, "Code: ");
        writeNumber(descriptor, static_cast<unsigned long>(pointers.signalInfo->si_code), 10);
        writeText(descriptor, "\nAddress: 0x");
        writeNumber(descriptor, reinterpret_cast<unsigned long>(pointers.signalInfo->si_addr), 16);
        writeText(descriptor, "\n");
    }
    writeText(descriptor, "Process: ");
    writeNumber(descriptor, static_cast<unsigned long>(::getpid()), 10);
    writeText(descriptor, "\n");
}

void writeCrashReport(const char *path, const ExceptionPointers &pointers) {
    const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor == -1) {
        return;
    }
    // The header is on disk before the one step that needs the heap.
    writeReportHeader(descriptor, pointers);
    try {
        const std::string trace = captureStackTrace();
        writeText(descriptor, trace.c_str());
        writeText(descriptor, "\n");
    } catch (...) {
        writeText(descriptor, "\nStack Trace:\nunavailable\n");
    }
    ::close(descriptor);
}

// The installing thread's stack for signal handlers, unless it has one large
// enough already. Mapped, never freed: it serves until the process ends.
void ensureCrashStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
        current.ss_size >= crashStackBytes) {
        return;
    }
    static void *memory = nullptr;
    if (memory == nullptr) {
        void *mapped = ::mmap(nullptr, crashStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            return;
        }
        memory = mapped;
    }
    stack_t crashStack{};
    crashStack.ss_sp = memory;
    crashStack.ss_size = crashStackBytes;
    crashStack.ss_flags = 0;
    ::sigaltstack(&crashStack, nullptr);
}

// Lets the signal take its default course: the process ends by it.
[[noreturn]] void endBySignal(int signalNumber) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

}  // namespace

PlatformExceptionHandler::~PlatformExceptionHandler() {
    PlatformExceptionHandler *self = this;
    if (installedHandler.compare_exchange_strong(self, nullptr)) {
        uninstall();
    }
}

void PlatformExceptionHandler::install(const std::string &fileName) {
    dumpFileName = fileName;
    // The first walk loads the unwinder; done here, not in the filter.
    void *frames[4];
    ::backtrace(frames, 4);
    ensureCrashStack();

    struct sigaction action {};
    action.sa_sigaction = &PlatformExceptionHandler::onFatalSignal;
    sigemptyset(&action.sa_mask);
    // Reset to the default at entry: a second fault inside the filter ends the
    // process instead of recursing.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    const bool replacing = installedHandler.exchange(this) != nullptr;
    for (std::size_t i = 0; i < fatalSignalCount; ++i) {
        ::sigaction(fatalSignals[i], &action, replacing ? nullptr : &previousActions[i]);
    }
}

void PlatformExceptionHandler::uninstall() {
    for (std::size_t i = 0; i < fatalSignalCount; ++i) {
        ::sigaction(fatalSignals[i], &previousActions[i], nullptr);
    }
}

PlatformExceptionHandler *PlatformExceptionHandler::getInstalledHandler() { return installedHandler.load(); }

int PlatformExceptionHandler::handleUnhandledException(const ExceptionPointers &pointers) {
    PlatformExceptionHandler *handler = installedHandler.load();
    if (handler != nullptr) {
        writeCrashReport(handler->dumpFileName.c_str(), pointers);
        // Nothing may unwind out of a signal handler.
        try {
            handler->handle(pointers);
        } catch (...) {
        }
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

void PlatformExceptionHandler::onFatalSignal(int signalNumber, siginfo_t *info, void *context) {
    ::alarm(reportTimeLimitSeconds);
    ExceptionPointers pointers;
    pointers.signalNumber = signalNumber;
    pointers.signalInfo = info;
    pointers.context = context;
    handleUnhandledException(pointers);
    endBySignal(signalNumber);
}

}}  // namespace Shared::Platform
