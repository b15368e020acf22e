/*
 * Turns fatal signals, uncaught exceptions, unexpected errors and deliberate refusals into log
 * entries, console text and message boxes. Signals and uncaught exceptions become a text with
 * stack frames and end the process here, without returning to the caller. handleRuntimeError and
 * handleRefusal instead delete the program, return exit code 1 and leave their text in
 * lastErrorText, which a later fatalErrorExit adds in brackets. Messages raised on other threads
 * wait in a locked queue until the main thread calls deliverQueuedMessages.
 */
#include "main/exception_handler.h"

#include <GL/glew.h>
#include <SDL.h>
#include <cxxabi.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "global/config.h"
#include "main/process_cleanup.h"
#include "main/program/program.h"
#include "main/test_hooks.h"
#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "platform/common/stack_frames.h"
#include "platform/sdl/thread.h"
#include "platform/sdl/window.h"
#include "platform/win32/platform_services.h"
#include "util/conversion.h"
#include "util/error_reason.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Util::SystemFlags;
using Shared::Util::formatInt64;

namespace Zorvan { namespace Game {

const char *const applicationName = "Talvor";
bool gameInitialized = false;
Program *mainProgram = nullptr;
bool rendererInitInProgress = false;
bool rendererInitDone = false;
bool unattendedRun = false;

namespace {

// Empty until handleRuntimeError or handleRefusal has finished. Both fill it after deleting the
// program, so a fatal error during that deletion still shows the previous text.
std::string lastErrorText;
// Shared by handleRuntimeError and handleRefusal: an error that arrives through either while one
// of them runs ends the process instead of nesting.
bool inErrorHandler = false;
// Counts entries into fatalErrorExit, whose own teardown may fail and enter it again. The first
// entry may show a box, entries two to five only log and print, and from the sixth on reporting is
// skipped.
int fatalErrorCount = 0;
int exitCodeAfterRefusal = 0;

std::mutex queuedMessagesMutex;
// Each entry is the text and its exitApp flag; read and written only under queuedMessagesMutex.
std::vector<std::pair<std::string, bool>> queuedMessages;

const char *const errorLogRule = "======================================================";

void logOnErrorAndSystem(const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "%s\n", text.c_str());
    SystemFlags::handleDebug(SystemFlags::debugSystem, "%s\n", text.c_str());
}

std::string readableTypeName(const std::type_info &type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it is released with std::free. If it
    // fails, the mangled name is used. Example: "St13runtime_error" becomes "std::runtime_error".
    std::unique_ptr<char, void (*)(void *)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

// The low 32 bits of an address read as a signed number, as crash texts show it.
std::string shortAddress(const void *address) {
    // Example: 0x7fffdeadbeef keeps 0xdeadbeef, which is 3735928559 unsigned and is printed as
    // -559038737.
    return formatInt64(static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address))));
}

void deliverCrashText(const std::string &text, bool raise) {
    if (raise) {
        // The log keeps the whole text, with the error reported before it (the
        // message of the text the error handler threw), which the fatal box
        // can only show cut.
        const std::string whole = lastErrorText.empty() ? text : text + " [" + lastErrorText + "]";
        // The log has to be written first, because fatalErrorExit does not return. For the same
        // reason the write below is reached only without raise.
        writeRuntimeErrorLog(whole.c_str(), true);
        fatalErrorExit("%s", text.c_str());
    }
    writeRuntimeErrorLog(text.c_str(), true);
}

[[noreturn]] void endProcess(int exitCode) {
    // _exit runs no exit handlers or static destructors and does not flush stdio, so buffered
    // output would be lost without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(exitCode);
}

}  // namespace

std::string bugReportAddress() {
    // An error may come before a configuration exists; the fixed text then stands in for the
    // setting.
    const Config *config = Config::findInstance();
    return config != nullptr ? config->getString("BugReportAddress", "the Zorvan developers")
                             : std::string("the Zorvan developers");
}

void writeRuntimeErrorLog(const char *text, bool confirmOnConsole) {
    std::string path = getGameReadWritePath(gamePathKindLogs);
    if (path.empty()) {
        const Config *config = Config::findInstance();
        path = config != nullptr ? config->getString("UserData_Root", "") : std::string();
        // Only a non-empty root gets a slash. An empty one leaves the bare name "error.log", which
        // is opened relative to the current folder.
        if (!path.empty()) {
            Shared::PlatformCommon::ensureTrailingSlash(path);
        }
    }
    path += "error.log";
    FILE *file = std::fopen(path.c_str(), "w");
    if (file != nullptr) {
        const struct tm now = Shared::PlatformCommon::localTime(Shared::PlatformCommon::currentTime());
        char stamp[64];
        std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &now);
        std::fprintf(file, "[%s] Runtime Error information:\n", stamp);
        // Flushed after each piece, so that what is already written survives if the process dies
        // before the file is closed.
        std::fflush(file);
        std::fprintf(file, "%s\n", errorLogRule);
        std::fflush(file);
        std::fprintf(file, "%s\n", text != nullptr ? text : "null");
        std::fflush(file);
        std::fclose(file);
    }
    if (confirmOnConsole) {
        if (file != nullptr) {
            std::printf("Error saved to logfile [%s]\n", path.c_str());
        } else {
            std::printf("COULD NOT SAVE TO ERROR logfile [%s]\n", path.c_str());
        }
        std::fflush(stdout);
    }
}

void formatBounded(char *buffer, const char *format, va_list arguments, std::size_t size) {
    std::vsnprintf(buffer, size, format, arguments);
    // size must be at least 1: with 0, size - 1 would wrap round and the write would land far
    // outside the buffer.
    buffer[size - 1] = '\0';
}

void fatalErrorExit(const char *format, ...) {
    ++fatalErrorCount;
    if (fatalErrorCount <= 5) {
        char buffer[260];
        va_list arguments;
        va_start(arguments, format);
        formatBounded(buffer, format, arguments, sizeof(buffer));
        va_end(arguments);
        // Without an earlier reported error the text ends in empty brackets, " []".
        const std::string message = std::string(buffer) + " [" + lastErrorText + "]";
        const std::string caption = std::string(applicationName) + " fatal error";
        logOnErrorAndSystem(message);
        std::fprintf(stderr, "%s\n%s\n", caption.c_str(), message.c_str());
        if (fatalErrorCount == 1) {
            // Relative mode hides the pointer and holds it in the window, so it is switched off
            // before a box needs a click. SDL is asked first, since the error may come before
            // video is started.
            if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
                SDL_SetRelativeMouseMode(SDL_FALSE);
            }
            // A box blocks until somebody closes it, so it is shown only where a person can be
            // expected to see it.
            if (!Shared::Util::headlessMode && !unattendedRun && !testHookActive("no-message-box") &&
                Shared::Platform::hasDisplayForMessageBox()) {
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), message.c_str(), nullptr);
            }
        }
    }
    // Only the main thread may tear the program down; another thread just ends.
    if (mainProgram != nullptr && Shared::Platform::isMainThread()) {
        delete mainProgram;
    }
    shutdownSdlOnce();
    endProcess(1);
}

std::string describeSignal(const Shared::Platform::ExceptionPointers &pointers) {
    const void *instruction = Shared::Platform::signalContextInstruction(pointers.context);
    std::string text;
    // These two signals carry the faulting data address in si_addr; the others are reported by
    // number. Example: SIGABRT on Linux gives "Exception code: 6".
    if (pointers.signalNumber == SIGSEGV || pointers.signalNumber == SIGBUS) {
        const void *data = pointers.signalInfo != nullptr ? pointers.signalInfo->si_addr : nullptr;
        text = std::string("Access violation. Illegal ") +
               (Shared::Platform::signalContextWasWrite(pointers.context) ? "write" : "read") + " by " +
               shortAddress(instruction) + " at " + formatInt64(reinterpret_cast<intptr_t>(data));
    } else {
        text = "SEH exception thrown. Exception code: " + std::to_string(pointers.signalNumber) + " at " +
               shortAddress(instruction);
    }
    // A line of its own: run on, the fault address and the first frame's
    // address would read as one number.
    text += "\n";
    Shared::Platform::appendStackFrames(text, pointers.context, 0);
    return text;
}

std::string describeThrownException(std::exception_ptr exception) {
    std::string text;
    try {
        // Rethrowing is the way to reach the object behind an exception_ptr. The pointer must not
        // be null, which the terminate handler checks before it calls here.
        std::rethrow_exception(exception);
    } catch (const std::exception &error) {
        // typeid on the reference names the thrown class, not std::exception. Example:
        // std::runtime_error("no map") gives "std::runtime_error:no map".
        text = readableTypeName(typeid(error)) + ":" + error.what();
    } catch (...) {
        text = "Unknown C++ exception thrown.";
    }
    // The frames of the throw itself say nothing about the fault.
    text += "\n";
    Shared::Platform::appendStackFrames(text, nullptr, 2);
    return text;
}

void describeStructuredException(const Shared::Platform::ExceptionPointers *pointers, bool raise) {
    if (pointers == nullptr) {
        // Does not return, so pointers can be dereferenced below.
        fatalErrorExit("%s", "unknown type");
    }
    deliverCrashText(describeSignal(*pointers), raise);
}

void reportThrownException(std::exception_ptr exception, bool raise) {
    deliverCrashText(describeThrownException(exception), raise);
}

void showSystemMessage(const std::string &message) {
    Shared::Platform::printAndShowMessage(
        message, Shared::Util::headlessMode || unattendedRun || testHookActive("no-message-box"));
}

std::string refusalText(const std::string &message) { return Shared::Util::errorReason(message); }

void endRunAfterRefusal(const std::string &message) {
    // The whole text, stack included, stays in the log for whoever looks
    // into it; the console gets the reason alone.
    writeRuntimeErrorLog(message.c_str(), false);
    SystemFlags::handleDebug(SystemFlags::debugSystem, "%s\n", message.c_str());
    std::fprintf(stderr, "%s\n", refusalText(message).c_str());
    std::fflush(stderr);
    // Set whether or not a program exists, so a refusal during startup still reaches the exit
    // code. The program is only asked to stop here; deleting it is left to others, such as
    // handleRefusal.
    exitCodeAfterRefusal = 1;
    if (mainProgram != nullptr) {
        mainProgram->setShutdownRequested(true);
    }
}

int refusalExitCode() { return exitCodeAfterRefusal; }

// ---- ExceptionHandler ----

namespace {

// The crash report as the installed handler writes it.
std::string crashDumpPath() {
    const Shared::Platform::PlatformExceptionHandler *handler =
        Shared::Platform::PlatformExceptionHandler::getInstalledHandler();
    // The installed handler's own file name wins, so that the notice names the file that handler
    // uses; the default serves when there is no handler or its name is empty.
    return handler != nullptr && !handler->getDumpFileName().empty() ? handler->getDumpFileName()
                                                                      : getCrashDumpFileName();
}

}  // namespace

std::string ExceptionHandler::firstNotice() {
    return std::string("#1 An error occurred and ") + applicationName + " will close.\nPlease report this bug to: " +
           bugReportAddress() + ", attaching the generated " + crashDumpPath() + " file.";
}

void ExceptionHandler::handle(const Shared::Platform::ExceptionPointers &pointers) {
    // The notice is logged before the stack is walked, so a trace remains even if describing the
    // crash fails. The process then ends through endProcess, without deleting the program or
    // shutting SDL down.
    logOnErrorAndSystem(firstNotice());
    const std::string text = describeSignal(pointers);
    writeRuntimeErrorLog(text.c_str(), true);
    // The program is not drawn from inside a signal handler: the framed text
    // (and a box where there is a display) is what the user gets.
    showSystemMessage(text);
    endProcess(1);
}

// Unlike handle, this one returns to its caller and leaves the program in place. The notice goes
// to the program's box, if the game is initialised, and to the system message as well.
void ExceptionHandler::handleNoContext() {
    const std::string notice = firstNotice();
    logOnErrorAndSystem(notice);
    if (mainProgram != nullptr && gameInitialized) {
        mainProgram->showMessage(notice);
    }
    showSystemMessage(notice);
}

int ExceptionHandler::handleRuntimeError(const char *text, bool getStackTrace) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d]\n", __FILE__, __FUNCTION__, __LINE__);
    }
    if (inErrorHandler) {
        std::printf("\n=====================================\n");
        std::printf("\n** Already in error handler aborting, msg [%s]\n", text != nullptr ? text : "null");
        // abort() would reach our own crash handler: end here.
        endProcess(1);
    }
    inErrorHandler = true;
    // Saves the bare text before the stack is captured, in case the capture fails. The second
    // write below replaces it with text and stack, and stays silent because the result has already
    // been printed here.
    writeRuntimeErrorLog(text, true);
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] [%s] gameInitialized = %d, program = %p\n",
                             __FILE__, __FUNCTION__, __LINE__, text != nullptr ? text : "null", gameInitialized,
                             static_cast<void *>(mainProgram));
    std::string message = text != nullptr ? text : "null";
    if (getStackTrace && !Shared::Platform::disableBacktrace && !isSdlShutDown()) {
        message += Shared::Platform::captureStackTrace();
    }
    writeRuntimeErrorLog(message.c_str(), false);
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] [%s]\n", __FILE__, __FUNCTION__, __LINE__,
                             message.c_str());
    // The program can draw its own box only once the game is initialised. An unattended run takes
    // the other branch, since nobody would dismiss that box.
    if (mainProgram != nullptr && gameInitialized && !unattendedRun) {
        showInProgramUntilDismissed(message);
    } else {
        std::string shown = "#2 An error occurred and ";
        shown += isSdlShutDown() ? std::string("the game") : std::string(applicationName);
        shown += " will close.\nError msg = [" + message + "]\n\n";
        if (!isSdlShutDown()) {
            shown += "Please report this bug to " + bugReportAddress() + ", attaching the generated " +
                     crashDumpPath() + " file.";
        }
        showSystemMessage(shown);
    }
    // Comes after the message, because the program draws the box and runs the loop that waits for
    // it.
    deleteProgram();
    lastErrorText = message;
    inErrorHandler = false;
    // The report above is the one the user gets: nothing is thrown on to be
    // reported a second time.
    return 1;
}

int ExceptionHandler::handleRefusal(const char *text) {
    if (inErrorHandler) {
        endProcess(1);
    }
    inErrorHandler = true;
    const std::string message = text != nullptr ? text : "null";
    // Log, standard error and exit code are settled before any box is shown, so they hold even if
    // showing it fails. This also requests a shutdown, which showInProgramUntilDismissed withdraws
    // for as long as the box is up.
    endRunAfterRefusal(message);
    if (mainProgram != nullptr && gameInitialized && !unattendedRun) {
        showInProgramUntilDismissed(refusalText(message));
    }
    deleteProgram();
    lastErrorText = message;
    inErrorHandler = false;
    return 1;
}

void ExceptionHandler::showInProgramUntilDismissed(const std::string &message) {
    mainProgram->showMessage(message);
    // GLEW fills this function pointer when it is initialised. While it is null nothing can be
    // drawn, and waiting for a dismissal would make no sense.
    if (glActiveTexture == nullptr) {
        return;
    }
    // The shutdown a refusal asks for must not end the wait before the
    // player has read the box.
    mainProgram->setShutdownRequested(false);
    // Runs the normal event and frame cycle until the box is dismissed, handleEvent returns false
    // or a frame throws.
    while (!Shared::Util::headlessMode && mainProgram != nullptr && mainProgram->isMessageBoxShowing()) {
        try {
            if (!Shared::Platform::Window::handleEvent()) {
                break;
            }
            mainProgram->loop();
        } catch (const std::exception &error) {
            // A failure while drawing the box ends the wait. Passed on, it would leave the handler
            // with inErrorHandler still set and the program not deleted.
            std::printf("\n=====================================\n");
            std::printf("\n** Already in error handler exiting error rendering, msg [%s]\n", error.what());
            std::fflush(stdout);
            break;
        }
    }
}

void ExceptionHandler::deleteProgram() {
    delete mainProgram;
    // Cleared so that later checks of mainProgram take the path for no program. Deleting a null
    // pointer does nothing, so a start that failed early may call this too.
    mainProgram = nullptr;
    if (!Shared::Util::headlessMode) {
        SDL_ShowCursor(SDL_ENABLE);
    }
}

int ExceptionHandler::DisplayMessage(const char *message, bool exitApp) {
    const std::string text = message != nullptr ? message : "null";
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] msg [%s] exitApp = %d\n", __FILE__,
                             __FUNCTION__, __LINE__, text.c_str(), exitApp);
    if (!Shared::Platform::isMainThread()) {
        {
            // Held for the append alone. If it were kept during the wait below,
            // deliverQueuedMessages could never take the lock and the process would not end.
            std::lock_guard<std::mutex> lock(queuedMessagesMutex);
            queuedMessages.emplace_back(text, exitApp);
        }
        // The main thread ends the process at its next pass; this thread must not
        // run on into code that expects the program to exist.
        while (exitApp) {
            Shared::PlatformCommon::sleepMillis(100);
        }
        return 0;
    }
    showMessageNow(text, exitApp);
    return 0;
}

void ExceptionHandler::deliverQueuedMessages() {
    std::vector<std::pair<std::string, bool>> pending;
    {
        std::lock_guard<std::mutex> lock(queuedMessagesMutex);
        // Taken out in one swap and shown after the lock is released, so other threads can go on
        // queueing while a box is open. What they add is shown at the next call.
        pending.swap(queuedMessages);
    }
    for (const auto &entry : pending) {
        // An entry with exitApp ends the process here, so entries queued behind it are not shown.
        showMessageNow(entry.first, entry.second);
    }
}

void ExceptionHandler::showMessageNow(const std::string &message, bool exitApp) {
    // A message that does not end the process goes to the program's box without waiting for an
    // answer. Before the game is initialised the system message takes its place, and the function
    // then returns.
    if (!exitApp && mainProgram != nullptr && gameInitialized) {
        mainProgram->showMessage(message);
        return;
    }
    // The program's own box would be gone with it: a message that ends the
    // process is shown in the system box.
    showSystemMessage(message);
    if (exitApp) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "%s\n", message.c_str());
        delete mainProgram;
        cleanupProcessObjects();
        shutdownSdlOnce();
        endProcess(1);
    }
}

void ExceptionHandler::installTerminateHandler() {
    std::set_terminate([] {
        // Null when terminate was called with no exception in flight, for example by destroying a
        // std::thread that is still joinable. A terminate handler must not return, and both paths
        // end in fatalErrorExit.
        const std::exception_ptr exception = std::current_exception();
        if (exception) {
            reportThrownException(exception, true);
        }
        fatalErrorExit("%s", "The program was ended without an exception to report.");
    });
}

}}  // namespace Zorvan::Game
