/*
 * Matches command line arguments against option names by prefix and takes option values out of
 * them. Both the single-option search and the unknown-argument check rest on one comparison that
 * ignores letter case, so they agree on what selects an option. Reading a value first runs the
 * search for the name with "=" appended, then for the bare name, and cuts the argument it finds
 * into pieces. Nothing is kept between calls.
 */
#include "main/command_line.h"

#include <cctype>
#include <cstdio>

#include "util/text_search.h"

namespace Zorvan { namespace Game {

// Exactly commandOptionCount names are needed: with fewer, the rest of the array would be null
// pointers, from which findUnknownArguments would build strings.
const char *const commandOptionNames[commandOptionCount] = {
    "--help", "--autostart-lastgame", "--load-saved-game", "--auto-test", "--connect", "--connecthost",
    "--starthost", "--headless-server-mode", "--headless-server-status", "--server-title", "--use-ports",
    "--load-scenario", "--load-mod", "--preview-map", "--version", "--opengl-info", "--sdl-info", "--lua-info",
    "--lua-debug", "--curl-info", "--xerces-info", "--validate-techtrees", "--validate-factions",
    "--validate-scenario", "--validate-tileset", "--translate-techtrees", "--list-maps", "--list-techtrees",
    "--list-scenarios", "--list-tilesets", "--list-tutorials", "--data-path", "--ini-path", "--log-path",
    "--font-path", "--show-ini-settings", "--convert-models", "--use-language", "--show-map-crc",
    "--show-tileset-crc", "--show-techtree-crc", "--show-scenario-crc", "--show-path-crc", "--disable-backtrace",
    "--disable-sigsegv-handler", "--disable-vbo", "--disable-vertex-interpolation", "--disable-sound",
    "--enable-legacyfonts", "--resolution", "--colorbits", "--depthbits", "--fullscreen", "--set-gamma",
    "--use-font", "--font-basesize", "--disable-videos", "--disable-opengl-checks", "--disable-streflop-checks",
    "--debug-network-packets", "--debug-network-packet-sizes", "--debug-network-packet-stats",
    "--enable-new-protocol", "--create-data-archives", "--steam", "--steam-debug", "--steam-reset-stats",
    "--verbose"};

namespace {

// Either text being shorter than length is a mismatch, so the loop cannot read past an end.
bool beginsWithIgnoringCase(const std::string &argument, const std::string &option, std::size_t length) {
    if (argument.size() < length || option.size() < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        // The casts matter because tolower is undefined for negative values, which a plain char
        // can hold for non-ASCII letters.
        if (std::tolower(static_cast<unsigned char>(argument[i])) !=
            std::tolower(static_cast<unsigned char>(option[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool findCommandOption(int argc, char **argv, std::string option, int *foundIndex, int startIndex,
                       bool useArgumentLength) {
    if (foundIndex != nullptr) {
        *foundIndex = -1;
    }
    for (int i = startIndex; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        // Normally the whole option name must match, so "--connecthost=x" also selects
        // "--connect". With the argument's length, a shortened "--conn" selects "--connect".
        const std::size_t length = useArgumentLength ? argument.size() : option.size();
        if (beginsWithIgnoringCase(argument, option, length)) {
            if (foundIndex != nullptr) {
                *foundIndex = i;
            }
            return true;
        }
    }
    return false;
}

std::vector<std::string> findUnknownArguments(int argc, char **argv) {
    std::vector<std::string> unknown;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        bool known = false;
        for (const char *option : commandOptionNames) {
            // An empty or null argument is shorter than every name and is therefore reported as
            // unknown.
            known = known || beginsWithIgnoringCase(argument, option, std::string(option).size());
        }
        if (!known) {
            unknown.push_back(argument);
        }
    }
    return unknown;
}

CommandOptionValue readCommandOptionValue(int argc, char **argv, const std::string &option) {
    CommandOptionValue result;
    int index = -1;
    // The "=" form goes first so that, with "--connecthost=a --connect=b", reading "--connect"
    // finds the second argument and not the first.
    if (findCommandOption(argc, argv, option + "=", &index) || findCommandOption(argc, argv, option, &index)) {
        result.present = true;
        result.argument = argv[index];
        Shared::Util::tokenizeText(result.argument, result.pieces, "=");
    }
    return result;
}

std::string commandProgramName(const char *programPath) {
    const std::string path = programPath != nullptr ? programPath : "";
    // Both separators count, so "/usr/bin/game" gives "game"; a null path gives an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}}  // namespace Zorvan::Game
