#include "platform/common/shell_commands.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "util/system_flags.h"
#include "util/text_search.h"

using Shared::Util::SystemFlags;

namespace Shared { namespace PlatformCommon {

namespace {

typedef std::vector<std::pair<std::string, std::string>> Placeholders;

// Settings written on Windows use '\\' (often doubled) where the system needs '/'.
std::string normalisedPathValue(std::string value) {
    Shared::Util::replaceAllOccurrences(value, "\\\\", "\\");
    Shared::Util::replaceAllOccurrences(value, "\\", "/");
    return value;
}

// One pass over the argument: an inserted value is never searched again, so a
// file name that holds a placeholder text stays as it is. A value that would
// begin the argument with '-' (an archive or content name from a download) is
// passed as "./-...", so that the tool reads it as a file, never as an option.
std::string fillPlaceholders(const std::string &argument, const Placeholders &placeholders) {
    std::string filled;
    size_t position = 0;
    while (position < argument.size()) {
        bool replaced = false;
        for (const auto &placeholder : placeholders) {
            if (argument.compare(position, placeholder.first.size(), placeholder.first) == 0) {
                if (filled.empty() && !placeholder.second.empty() && placeholder.second[0] == '-') {
                    filled += "./";
                }
                filled += placeholder.second;
                position += placeholder.first.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            filled += argument[position++];
        }
    }
    return filled;
}

CommandArguments makeArchiveCommand(const std::string &command, const std::string &parameters,
                                    const Placeholders &placeholders) {
    CommandArguments arguments = splitCommandTemplate(command);
    for (const std::string &parameter : splitCommandTemplate(parameters)) {
        arguments.push_back(fillPlaceholders(parameter, placeholders));
    }
    return arguments;
}

bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// Writes one of this file's trace lines to the system log and, in verbose
// mode, to standard output.
__attribute__((format(printf, 1, 2))) void trace(const char *format, ...) {
    const bool logOn = systemLogOn();
    if (!logOn && !SystemFlags::VERBOSE_MODE_ENABLED) {
        return;
    }
    char text[SystemFlags::LOG_LINE_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (logOn) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "%s", text);
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        fputs(text, stdout);
    }
}

// Starts the program with its standard output on a new pipe and standard input
// from /dev/null (an archive tool that asks a question must not wait for an
// answer). The program is killed when the thread that started it ends, so
// that a game that is killed or crashes never leaves a tool writing on with
// nobody to bound it; that thread waits for the program, so an honest run is
// never cut. Returns the read end of the pipe, or -1.
int spawnWithOutputPipe(const CommandArguments &arguments, pid_t &child) {
    int pipeEnds[2];
    // Close-on-exec, so that programs started by other threads at the same time
    // do not hold the write end open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return -1;
    }
    // Tells the parent why the program could not be started; closed by a
    // successful exec.
    int startErrorEnds[2];
    if (pipe2(startErrorEnds, O_CLOEXEC) != 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1;
    }
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    child = fork();
    if (child == 0) {
        // Only calls that are safe after a fork in a program with threads.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        const int input = open("/dev/null", O_RDONLY);
        if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(pipeEnds[1], STDOUT_FILENO) < 0) {
            _exit(127);
        }
        execvp(argv[0], argv.data());
        const int error = errno;
        ssize_t ignored = write(startErrorEnds[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(pipeEnds[1]);
    close(startErrorEnds[1]);
    int startError = 0;
    ssize_t got = -1;
    do {
        got = child > 0 ? read(startErrorEnds[0], &startError, sizeof startError) : 0;
    } while (got < 0 && errno == EINTR);
    close(startErrorEnds[0]);
    if (child < 0 || got > 0) {
        if (child > 0) {
            waitpid(child, nullptr, 0);
        }
        close(pipeEnds[0]);
        return -1;
    }
    return pipeEnds[0];
}

// Hands one piece of output to the trace and the receiver.
void deliverPiece(const std::string &piece, const std::string &commandText,
                  ShellCommandOutputCallbackInterface *callback) {
    trace("%s", piece.c_str());
    if (callback != nullptr) {
        void *userData = callback->userDataForCommand(commandText);
        callback->onCommandOutputBytes(commandText, piece, userData);
    }
}

// Bytes up to each line break, whatever they hold: a zero byte in a line
// must reach a receiver that checks it, never end the line early. The watch,
// when given, is asked at least every watchMillis, also while the program
// prints nothing; false ends the reading early.
bool readOutputLines(int output, const std::string &commandText, ShellCommandOutputCallbackInterface *callback,
                     const std::function<bool()> &keepRunning) {
    const std::size_t pieceSize = 4094;
    const int watchMillis = 20;
    std::string piece;
    char buffer[4096];
    for (;;) {
        if (keepRunning && !keepRunning()) {
            return false;
        }
        struct pollfd ready = {output, POLLIN, 0};
        const int polled = poll(&ready, 1, keepRunning ? watchMillis : -1);
        if (polled < 0 && errno != EINTR) {
            break;
        }
        if (polled <= 0) {
            continue;
        }
        const ssize_t count = read(output, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        for (ssize_t i = 0; i < count; ++i) {
            piece.push_back(buffer[i]);
            if (buffer[i] == '\n' || piece.size() >= pieceSize) {
                deliverPiece(piece, commandText, callback);
                piece.clear();
            }
        }
    }
    if (!piece.empty()) {
        deliverPiece(piece, commandText, callback);
    }
    return true;
}

// Waits for the program's end; a watch that answers false meanwhile (a
// program may close its output and go on writing) kills it. False when the
// end could not be learned or the watch stopped the program.
bool waitForExitCode(pid_t child, int &exitCode, const std::function<bool()> &keepRunning = {}) {
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, keepRunning ? WNOHANG : 0);
        if (ended == child) {
            break;
        }
        if (ended < 0 && errno != EINTR) {
            return false;
        }
        if (ended == 0) {
            if (!keepRunning()) {
                kill(child, SIGKILL);
                waitForExitCode(child, exitCode);
                return false;
            }
            usleep(20000);
        }
    }
    if (WIFEXITED(status)) {
        exitCode = WEXITSTATUS(status);
        return true;
    }
    if (WIFSIGNALED(status)) {
        exitCode = 128 + WTERMSIG(status);
        return true;
    }
    return false;
}

}  // namespace

CommandArguments splitCommandTemplate(const std::string &text) {
    CommandArguments arguments;
    std::string current;
    bool inArgument = false;
    char quote = '\0';
    for (const char c : text) {
        if (quote != '\0') {
            if (c == quote) {
                quote = '\0';
            } else {
                current += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inArgument = true;
        } else if (c == ' ' || c == '\t') {
            if (inArgument) {
                arguments.push_back(current);
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.push_back(current);
    }
    return arguments;
}

CommandArguments makeArchiveCompressCommand(const std::string &command, const std::string &parameters,
                                            const std::string &archiveName, const std::string &archiveFiles) {
    return makeArchiveCommand(command, parameters,
                              {{"{archivename}", normalisedPathValue(archiveName)},
                               {"{archivefiles}", normalisedPathValue(archiveFiles)}});
}

CommandArguments makeArchiveExtractCommand(const std::string &command, const std::string &parameters,
                                           const std::string &outputPath, const std::string &archiveName) {
    return makeArchiveCommand(command, parameters,
                              {{"{outputpath}", normalisedPathValue(outputPath)},
                               {"{archivename}", normalisedPathValue(archiveName)}});
}

std::string commandArgumentsText(const CommandArguments &arguments) {
    std::string text;
    for (const std::string &argument : arguments) {
        if (!text.empty()) {
            text += ' ';
        }
        const bool needsQuotes = argument.empty() || argument.find_first_of(" \t\"'") != std::string::npos;
        text += needsQuotes ? "\"" + argument + "\"" : argument;
    }
    return text;
}

bool runShellCommand(const CommandArguments &arguments, int expectedExitCode,
                     ShellCommandOutputCallbackInterface *callback, const std::function<bool()> &keepRunning) {
    const std::string commandText = commandArgumentsText(arguments);
    trace("About to run [%s]\n", commandText.c_str());
    if (arguments.empty() || arguments[0].empty()) {
        return false;
    }
    pid_t child = -1;
    const int outputPipe = spawnWithOutputPipe(arguments, child);
    if (outputPipe < 0) {
        return false;
    }
    const bool ranToItsEnd = readOutputLines(outputPipe, commandText, callback, keepRunning);
    if (!ranToItsEnd) {
        trace("Stopping [%s]\n", commandText.c_str());
        kill(child, SIGKILL);
    }
    close(outputPipe);
    int exitCode = -1;
    if (!waitForExitCode(child, exitCode, ranToItsEnd ? keepRunning : std::function<bool()>()) || !ranToItsEnd) {
        return false;
    }
    trace("Process returned %d\n", exitCode);
    return expectedExitCode == kAnyExitCode || exitCode == expectedExitCode;
}

}}  // namespace Shared::PlatformCommon
