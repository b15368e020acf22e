#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Shared { namespace PlatformCommon {

// Told about every line an external command prints, for example to show the
// progress of an archive extraction.
class ShellCommandOutputCallbackInterface {
public:
    virtual ~ShellCommandOutputCallbackInterface() = default;
    // Called before every line; the result comes back with that line.
    virtual void *userDataForCommand(const std::string &commandText) = 0;
    virtual void onCommandOutputLine(const std::string &commandText, const char *line, void *userData) = 0;
    // The same piece as the program wrote it, zero bytes included; by default
    // handed to onCommandOutputLine as text, which ends at a zero byte. A
    // receiver that checks what it reads takes the bytes.
    virtual void onCommandOutputBytes(const std::string &commandText, const std::string &piece, void *userData) {
        onCommandOutputLine(commandText, piece.c_str(), userData);
    }
};

// A command as the program and its arguments, one text per argument. Commands
// never pass through a shell, so no text is ever read as shell syntax.
typedef std::vector<std::string> CommandArguments;

// The expected exit code that accepts every exit code.
const int kAnyExitCode = -999999;

// Splits a command or parameter setting into arguments: runs of spaces and
// tabs separate them; a part in double or single quotes keeps its spaces and
// loses the quotes ("-o\"a b\"" gives -oa b). No other character is special.
CommandArguments splitCommandTemplate(const std::string &text);

// The archive tool's command from the settings: the split command, then the
// split parameters with "{archivename}" and "{archivefiles}" filled in. Each
// value lands inside the argument that holds its placeholder, whatever it
// contains (spaces, quotes, placeholders). Backslashes in the values become '/'.
CommandArguments makeArchiveCompressCommand(const std::string &command, const std::string &parameters,
                                            const std::string &archiveName, const std::string &archiveFiles);
// As above with "{outputpath}" and "{archivename}".
CommandArguments makeArchiveExtractCommand(const std::string &command, const std::string &parameters,
                                           const std::string &outputPath, const std::string &archiveName);

// The arguments joined by spaces, each one holding a space or quote put in
// double quotes; for logs and callbacks only.
std::string commandArgumentsText(const CommandArguments &arguments);

// Runs the program (searched in PATH when it names no folder) with the
// arguments, standard input from /dev/null, and hands its standard output to
// the callback line by line, each up to and with its line break, zero bytes
// included (a line longer than 4094 bytes comes in pieces).
// True when the program ran and its exit code equals expectedExitCode, or
// expectedExitCode is kAnyExitCode; a program killed by signal N exits with
// 128 + N. False when it could not be started. Blocks until the program ends.
// keepRunning, when given, is asked every few milliseconds while the program
// runs; once it answers false the program is killed and the result is false.
// The program is killed too when the calling thread ends (the game killed or
// crashed meanwhile).
bool runShellCommand(const CommandArguments &arguments, int expectedExitCode,
                     ShellCommandOutputCallbackInterface *callback,
                     const std::function<bool()> &keepRunning = std::function<bool()>());

}}  // namespace Shared::PlatformCommon
