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

    // Reports an error that reached the main body and ends by throwing the
    // message as a std::string; a second entry while one runs ends the process.
    [[noreturn]] static void handleRuntimeError(const char *message, bool getStackTrace);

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
    static std::string firstNotice();
};

}}  // namespace Zorvan::Game
