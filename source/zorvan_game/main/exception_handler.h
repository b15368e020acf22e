#pragma once

#include <cstdarg>
#include <cstddef>
#include <exception>
#include <string>

#include "platform/win32/platform_exception_handler.h"

namespace Zorvan { namespace Game {

class Program;

// Process-wide values of the error path, set by the main body.
extern const char *const applicationName;  // "Talvor"
extern bool gameInitialized;
extern Program *mainProgram;
// Set by the program's start while it sets the renderer up, and once that ended.
extern bool rendererInitInProgress;
extern bool rendererInitDone;
// Set by the main body for runs nobody sits in front of: the content tools,
// the information options and the automatic test. Such a run never waits
// behind a message box: its errors are printed and it ends.
extern bool unattendedRun;

// The text of an error for the person who caused it: the message without the
// stack trace a talvor_runtime_error may carry after it.
std::string refusalText(const std::string &message);

// An error that ends an unattended run, or a start that was asked to end on
// it: printed once on standard error and kept in "error.log"; the program is
// asked to shut down and the process then ends with refusalExitCode().
void endRunAfterRefusal(const std::string &message);
// 1 once endRunAfterRefusal ran, else 0.
int refusalExitCode();

// The address the fatal messages ask the user to report to (a setting).
std::string bugReportAddress();

// Replaces "error.log" in the logs folder (or the user data root, else the
// current folder) with a dated entry holding text ("null" for none); with
// confirmOnConsole prints whether that worked.
void writeRuntimeErrorLog(const char *text, bool confirmOnConsole);

// printf-style into buffer, cut to size - 1 characters and always terminated.
void formatBounded(char *buffer, const char *format, va_list arguments, std::size_t size);

// The last step of every fatal error: logs the message (cut to 259
// characters, with the last reported error after it), shows it once in a
// system box unless headless, deletes the program and ends the process with 1.
[[noreturn]] void fatalErrorExit(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The text of a crash: its description followed by one stack line per frame.
// For a fatal signal (pointers non-null) the description names the fault;
// without pointers the exception being handled (current) is described.
std::string describeSignal(const Shared::Platform::ExceptionPointers &pointers);
std::string describeThrownException(std::exception_ptr exception);

// Delivers a crash text: with raise it goes whole to "error.log" and then to
// fatalErrorExit; without, it goes to "error.log" with a confirmation line.
void describeStructuredException(const Shared::Platform::ExceptionPointers *pointers, bool raise);
void reportThrownException(std::exception_ptr exception, bool raise);

// Shows a message in a system box unless headless (or boxes are switched off
// for tests); always framed on standard error.
void showSystemMessage(const std::string &message);

// The game's crash and error handler.
class ExceptionHandler : public Shared::Platform::PlatformExceptionHandler {
public:
    // A fatal signal of any thread: reports it and ends the process with 1.
    void handle(const Shared::Platform::ExceptionPointers &pointers) override;
    void handleNoContext();

    // Reports a fault nobody expected that reached the main body: the crash
    // report with the stack, once. A second entry while one runs ends the
    // process. Deletes the program; returns the exit code, 1.
    static int handleRuntimeError(const char *message, bool getStackTrace);
    // Reports an error the game raised on purpose (a refused option, file or
    // content) that reached the main body: its text, without a stack or the
    // crash report's request, once on standard error and in "error.log";
    // while a player's window runs the game, the program's box shows it until
    // dismissed. Deletes the program; returns the exit code, 1.
    static int handleRefusal(const char *message);

    // The message hook of the network and the server browser. On the main
    // thread it shows the text at once; from another thread it is queued for
    // the main loop's next pass (with exitApp the caller then waits while the
    // main thread ends the process). Returns 0.
    static int DisplayMessage(const char *message, bool exitApp);
    // Shows the queued messages; called by the main loop on the main thread.
    static void deliverQueuedMessages();

    // Uncaught exceptions of any thread end in the crash report.
    static void installTerminateHandler();

private:
    static void showMessageNow(const std::string &message, bool exitApp);
    // Shows message in the program's own box and keeps the program running
    // until the player dismisses it, when a player's window runs the game.
    static void showInProgramUntilDismissed(const std::string &message);
    static void deleteProgram();
    static std::string firstNotice();
};

}}  // namespace Zorvan::Game
