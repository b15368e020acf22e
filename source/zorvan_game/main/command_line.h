#pragma once

#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// The options of the game's command line, in the order of the unknown-argument
// check. An argument selects an option when it begins with the option's name,
// letters compared without regard to case; a value follows after "=".
constexpr int commandOptionCount = 68;
extern const char *const commandOptionNames[commandOptionCount];

// True when an argument from startIndex on begins with option (case ignored);
// foundIndex, when given, receives its index or -1. With useArgumentLength the
// argument's own length is compared instead of the option's.
bool findCommandOption(int argc, char **argv, std::string option, int *foundIndex = nullptr, int startIndex = 1,
                       bool useArgumentLength = false);

// The arguments after the program path that select no option, in order.
std::vector<std::string> findUnknownArguments(int argc, char **argv);

// The argument that carries an option's value: the first that begins with
// option + "=", else the first that begins with option; cut at every "=".
struct CommandOptionValue {
    bool present = false;
    std::string argument;
    std::vector<std::string> pieces;

    // Piece 1, the value; empty when there is none.
    std::string value() const { return pieces.size() > 1 ? pieces[1] : std::string(); }
    bool hasValue() const { return pieces.size() > 1 && !pieces[1].empty(); }
    // The value as the invalid-value messages print it: "(null)" when missing.
    std::string shownValue() const { return pieces.size() > 1 ? pieces[1] : std::string("(null)"); }
};
CommandOptionValue readCommandOptionValue(int argc, char **argv, const std::string &option);

// The program's file name: the path after its last '/' or '\'.
std::string commandProgramName(const char *programPath);

// Writes the help text of the command line to standard output; a leading line
// feed when it follows the report of an unknown argument.
void printCommandLineHelp(const char *programPath, bool leadingNewline);

}}  // namespace Zorvan::Game
