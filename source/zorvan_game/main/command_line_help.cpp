/*
 * Prints the command line help from a fixed table of texts. The table is built on first use, and
 * the printing loop walks it in order, writing each entry's head line and then its indented
 * description lines. The texts double as printf formats: the head takes the option name, and
 * example lines take the program's file name and the option name. The number of placeholders in a
 * text must therefore agree with the arguments the loop passes. Nothing here reads or checks the
 * user's arguments.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "main/command_line.h"

namespace Zorvan { namespace Game {

namespace {

// The indentation of every description line after an entry's head line.
const char *const descriptionIndent = "\n\n                     \t";

// One entry of the help: its head line (the option stands for %s) and the
// description lines below it. A line with "%s %s" is an example: the program's
// file name and the option take their places.
struct HelpEntry {
    // Written out again here and not taken from commandOptionNames, so a renamed option has to be
    // changed in both places. The two lists are not compared: an option such as "--steam-debug" is
    // known to the argument check but has no entry in the help.
    const char *option;
    // Used directly as a printf format with the option name as its one argument, so it needs
    // exactly one %s, and a literal percent sign would have to be written as %%. It brings its own
    // two leading line feeds, and the spaces and tabs after the name are part of the text, as no
    // code aligns the columns. "\n\n%s=x  \tSet server title." with "--server-title" prints
    // "--server-title=x" and then the description.
    const char *head;
    // May be empty when the head says it all. A line holds no line feeds of its own, because the
    // printing loop puts the indentation with its line feeds before each one. Lines that begin
    // with four spaces carry on the sentence of the line above. A line without "%s %s" is printed
    // literally, so a percent sign in it needs no doubling.
    std::vector<const char *> lines;
};

// The order of the entries is the order of the printed help and has no other effect. Some texts
// repeat facts that code elsewhere decides: the note on "--use-ports" speaks of ports x+1 to x+9,
// which parsePortList enforces through fileTransferPortSpan, and the words exit, vps and lan are
// the ones applyHeadlessServerMode compares. A change there has to be carried over here by hand.
const std::vector<HelpEntry> &helpEntries() {
    // Built once, at the first call, and kept until the program ends, so a run that never prints
    // the help never builds it. The entries hold only pointers to string literals, which live as
    // long as the program, so there is nothing to free.
    static const std::vector<HelpEntry> entries = {
        {"--help", "\n\n%s  \t\t\tDisplays this help text.", {}},
        {"--autostart-lastgame", "\n\n%s  \tAutomatically starts a game with the last game", {"    settings you played."}},
        {"--load-saved-game", "\n\n%s=x  \tLoads the last saved game.",
         {"Where x is an optional name of the saved game file to load.",
          "If x is not specified we load the last game that was saved.",
          "example: %s %s=saved/zorvan_autosave.xml"}},
        {"--auto-test", "\n\n%s=x,y,z  \tRun in auto test mode.",
         {"Where x is an optional maximum # seconds to play.",
          "If x is not specified the default is 1200 seconds (20 minutes).",
          "Where y is an optional game settings file to play.",
          "If y is not specified (or is empty) then auto test cycles through playing scenarios.",
          "Where z is the word exit indicating the game should exit after the game is finished or the time runs out.",
          "If z is not specified (or is empty) then auto test continues to cycle.",
          "example: %s %s=600,,exit"}},
        {"--connect", "\n\n%s=x:y  \t\tAuto connect to host server at IP or hostname x using",
         {"    port y. Shortcut version of using --connecthost and --use-ports.",
          "*NOTE: to automatically connect to the first LAN host you may use: --connect=auto-connect",
          "example: %s %s=127.0.0.1:61357"}},
        {"--connecthost", "\n\n%s=x  \tAuto connect to host server at IP or hostname x.",
         {"*NOTE: to automatically connect to the first LAN host you may use: --connecthost=auto-connect",
          "example: %s %s=192.168.0.10"}},
        {"--starthost", "\n\n%s  \t\tAuto create a host server.", {}},
        {"--headless-server-mode", "\n\n%s=x,x  ",
         {"Run as a headless server.",
          "Where x is an optional comma delimited command list of one or more of the following:",
          "exit - which quits the application after a game has no more connected players.",
          "vps  - which does NOT read commands from the local console (for some vps's).",
          "lan  - which does not broadcast the hosting server to the masterserver (for local LAN games).",
          "example: %s %s=exit,vps"}},
        {"--headless-server-status", "\n\n%s  ", {"Check the current status of a headless server."}},
        {"--use-ports", "\n\n%s=x,y,z  \tForce hosted games to listen internally on port",
         {"    x, externally on port y and for status on port z.",
          "Where x is the internal port # on the local machine to listen for connects.",
          "      y is the external port # on the router/proxy to forward connection",
          "        from to the internal port #.",
          "      z is the port # on the local machine to listen for status requests",
          "        (optional, the default is 61355).",
          "*NOTE: If enabled the FTP Server port #'s will be set to x+1 to x+9.",
          "example: %s %s=61357,61357,61355"}},
        {"--server-title", "\n\n%s=x  \tSet server title.", {"example: %s %s=MyServer"}},
        {"--load-scenario", "\n\n%s=x  \tAuto load a scenario by scenario name.",
         {"example: %s %s=first_watch"}},
        {"--load-mod", "\n\n%s=x  \t\tAuto load a mod by mod pathname.",
         {"example: %s %s=mymod/"}},
        {"--preview-map", "\n\n%s=Map,Tileset  ",
         {"Auto preview a map by map name. (tileset is optional)", "example: %s %s=four_meres,fenland"}},
        {"--version", "\n\n%s  \t\tDisplays the version string of this program.", {}},
        {"--opengl-info", "\n\n%s  \t\tDisplays your video driver's OpenGL info.", {}},
        {"--sdl-info", "\n\n%s  \t\tDisplays your SDL version information.", {}},
        {"--lua-info", "\n\n%s  \t\tDisplays your LUA version information.", {}},
        {"--lua-debug", "\n\n%s  \t\tDisplays LUA debug information.", {}},
        {"--curl-info", "\n\n%s  \t\tDisplays your CURL version information.", {}},
        {"--xerces-info", "\n\n%s  \t\tDisplays your XERCES version information.", {}},
        {"--validate-techtrees", "\n\n%s=x=purgeunused=purgeduplicates=gitdelete=hideduplicates  ",
         {"Display a report detailing any known problems related to your selected techtrees game data.",
          "Where x is a comma-delimited list of techtrees to validate.",
          "Where purgeunused is an optional parameter telling the validation to delete extra files in the techtree that are not used.",
          "Where purgeduplicates is an optional parameter telling the validation to merge duplicate files in the techtree.",
          "Where gitdelete is an optional parameter telling the validation to call 'git rm' on duplicate / unused files.",
          "Where hideduplicates is an optional parameter telling the validation to NOT SHOW duplicate files in the techtree.",
          "example:", "%s %s=emberfield"}},
        {"--validate-factions", "\n\n%s=x=purgeunused=purgeduplicates=hideduplicates  ",
         {"Display a report detailing any known problems related to your selected factions game data.",
          "Where x is a comma-delimited list of factions to validate.",
          "Where purgeunused, purgeduplicates and hideduplicates are the same as for --validate-techtrees.",
          "*NOTE: leaving the list empty is the same as running --validate-techtrees",
          "example:", "%s %s=highguard,marshfolk"}},
        {"--validate-scenario", "\n\n%s=x=purgeunused=gitdelete  ",
         {"Display a report detailing any known problems related to your selected scenario game data.",
          "Where x is a single scenario to validate.",
          "Where purgeunused and gitdelete are the same as for --validate-techtrees.",
          "example:", "%s %s=first_watch"}},
        {"--validate-tileset", "\n\n%s=x=purgeunused=gitdelete  ",
         {"Display a report detailing any known problems related to your selected tileset game data.",
          "Where x is a single tileset to validate.",
          "Where purgeunused and gitdelete are the same as for --validate-techtrees.",
          "example:", "%s %s=fenland"}},
        {"--translate-techtrees", "\n\n%s=x  ",
         {"Produces a default lng file for the specified techtree to prepare for translation into other languages.",
          "Where x is a techtree name.", "example: %s %s=emberfield"}},
        {"--list-maps", "\n\n%s=x  \t\tDisplay a list of game content: maps.",
         {"Where x is an optional name filter.", "example: %s %s=twin*"}},
        {"--list-techtrees", "\n\n%s=showfactions  ",
         {"Display a list of game content: techtrees.",
          "Where showfactions is an optional parameter to display factions in each techtree.",
          "example: %s %s=showfactions"}},
        {"--list-scenarios", "\n\n%s=x  \tDisplay a list of game content: scenarios.",
         {"Where x is an optional name filter.", "example: %s %s=first*"}},
        {"--list-tilesets", "\n\n%s=x  \tDisplay a list of game content: tilesets.",
         {"Where x is an optional name filter.", "example: %s %s=f*"}},
        {"--list-tutorials", "\n\n%s=x  \tDisplay a list of game content: tutorials.",
         {"Where x is an optional name filter.", "example: %s %s=*"}},
        {"--data-path", "\n\n%s=x  \t\tSets the game data path to x.", {"example: %s %s=/usr/local/game_data/"}},
        {"--ini-path", "\n\n%s=x  \t\tSets the game ini path to x.", {"example: %s %s=~/game_config/"}},
        {"--log-path", "\n\n%s=x  \t\tSets the game logs path to x.", {"example: %s %s=~/game_logs/"}},
        {"--font-path", "\n\n%s=x  \t\tSets the game fonts path to x.", {"example: %s %s=~/myfonts/"}},
        {"--show-ini-settings", "\n\n%s=x  \tDisplay merged ini settings information.",
         {"Where x is an optional property name to filter (default shows all).", "example:",
          "%s %s=DebugMode"}},
        {"--convert-models", "\n\n%s=x=textureformat=keepsmallest  ",
         {"Convert a model file or folder to the current z3m version format.",
          "Where x is a z3m model file or folder containing z3m model files.",
          "Where textureformat is an optional supported texture format to convert to (tga,bmp,jpg,png).",
          "Where keepsmallest is an optional flag indicating to keep original texture if its filesize is smaller than the converted format.",
          "example:", "%s %s=techs/emberfield/factions/highguard/", "units/citadel/models/built.z3m=png=keepsmallest"}},
        {"--use-language", "\n\n%s=x  \tForce the language to be the language specified",
         {"    by x.", "Where x is a language filename or ISO639-1 code.", "example: %s %s=english",
          "example: %s %s=en"}},
        {"--show-map-crc", "\n\n%s=x  \tShow the calculated CRC for the map named x.",
         {"example: %s %s=four_meres"}},
        {"--show-tileset-crc", "\n\n%s=x  \tShow the calculated CRC for the tileset named x.",
         {"example: %s %s=fenland"}},
        {"--show-techtree-crc", "\n\n%s=x  \tShow the calculated CRC for the techtree named x.",
         {"example: %s %s=emberfield"}},
        {"--show-scenario-crc", "\n\n%s=x  \tShow the calculated CRC for the scenario named x.",
         {"example: %s %s=first_watch"}},
        {"--show-path-crc", "\n\n%s=x=y  \tShow the calculated CRC for files in the path",
         {"    located in x using file filter y.", "example:", "%s %s=techs/emberfield=.xml"}},
        {"--disable-backtrace", "\n\n%s  \tDisables stack backtrace on errors.", {}},
        {"--disable-sigsegv-handler", "\n\n%s  ", {"Disables the sigsegv error handler."}},
        {"--disable-vbo", "\n\n%s  \t\tDisables trying to use Vertex Buffer Objects.", {}},
        {"--disable-vertex-interpolation", "\n\n%s  ", {"Disables interpolating animations to make them smoother."}},
        {"--disable-sound", "\n\n%s  \t\tDisables the sound system.", {}},
        {"--enable-legacyfonts", "\n\n%s  \tEnables using the legacy font system.", {}},
        {"--resolution", "\n\n%s=x  \tOverride the video resolution.",
         {"Where x is a string with the following format:", "'width x height'", "example: %s %s=1024x768"}},
        {"--colorbits", "\n\n%s=x  \t\tOverride the video colorbits.",
         {"Where x is a valid colorbits value supported by your video driver", "example: %s %s=32"}},
        {"--depthbits", "\n\n%s=x  \t\tOverride the video depthbits.",
         {"Where x is a valid depthbits value supported by your video driver", "example: %s %s=24"}},
        {"--fullscreen", "\n\n%s=x  \tOverride the video fullscreen mode.",
         {"Where x either true or false", "example: %s %s=true"}},
        {"--set-gamma", "\n\n%s=x  \t\tOverride the video gamma (contrast) value.",
         {"Where x a floating point value", "example: %s %s=1.5"}},
        {"--use-font", "\n\n%s=x  \t\tOverride the font to use.",
         {"Where x is the path and name of a font file supported by your platform.",
          "example: %s %s=$APPLICATIONDATAPATH/data/core/fonts/DejaVuSansMono.ttf"}},
        {"--font-basesize", "\n\n%s=x  \tOverride the font base size.",
         {"Where x is the numeric base font size to use.", "example: %s %s=5"}},
        {"--disable-videos", "\n\n%s  \t\tDisables video playback.", {}},
        {"--disable-opengl-checks", "\n\n%s  ",
         {"Disables opengl capability checks (for corrupt or flaky video", "    drivers)."}},
        {"--create-data-archives", "\n\n%s=x=y  ",
         {"Creates data archives for game content.",
          "Where x is one of the following: techtrees, tilesets, scenarios or all",
          "(techtrees and tilesets).", "Where y = include_main to include main (non mod) data.",
          "example: %s %s=all"}},
        {"--steam", "\n\n%s  ", {"Run with Steam Client Integration."}},
        {"--verbose", "\n\n%s  \t\tDisplays verbose information in the console.", {}},
    };
    // Returning a reference avoids copying the table and its vectors; it stays valid after the
    // call because the table is static.
    return entries;
}

}  // namespace

// Writes to standard output only and returns normally: ending the program is left to the caller.
// applyLoadMod, for example, prints its own error message, calls this without the leading line
// feed and then returns 1 itself.
void printCommandLineHelp(const char *programPath, bool leadingNewline) {
    // The same name is used in the usage line and in every example, so a path such as
    // "/usr/bin/game" shows as "game". A null path gives an empty name, which leaves the usage
    // line starting with a comma.
    const std::string program = commandProgramName(programPath);
    if (leadingNewline) {
        // The usage line begins with one line feed already, so this one adds an empty line above
        // it.
        std::printf("\n");
    }
    std::printf("\n%s, usage", program.c_str());
    std::printf("\n\nCommandline Parameter:  Description:");
    std::printf("\n\n- - - - - - - - - - -   - - - - - - - - - - - - - - - - - - - - - - - -");
    for (const HelpEntry &entry : helpEntries()) {
        // The format comes from the table, so nothing at this call shows how many arguments it
        // expects: a head with a second %s would make printf read an argument that was not passed,
        // which is undefined behaviour.
        std::printf(entry.head, entry.option);
        for (const char *line : entry.lines) {
            // The indentation starts with two line feeds, so it both ends the previous line and
            // leaves an empty one before this description line. It has to come before the text in
            // either of the branches below.
            std::printf("%s", descriptionIndent);
            // Only this exact sequence, two placeholders with one space between them, marks an
            // example. A line with a single %s, or with another gap between two, would go to the
            // literal branch and show its placeholders to the user.
            if (std::string(line).find("%s %s") != std::string::npos) {
                // The program name comes first and the option second. For "--set-gamma" and a
                // program called "game", the line "example: %s %s=1.5" prints as "example: game
                // --set-gamma=1.5". An example line must contain no further conversion, since only
                // these two arguments are passed.
                std::printf(line, program.c_str(), entry.option);
            } else {
                // Printing through "%s" keeps the text from being read as a format, so characters
                // such as the # and the quotes in the port descriptions, or a percent sign added
                // later, come out unchanged.
                std::printf("%s", line);
            }
        }
    }
    // No head or description line ends with a line feed, so the last entry needs this to finish
    // its line and to set the help apart from whatever is printed next.
    std::printf("\n\n");
}

}}  // namespace Zorvan::Game
