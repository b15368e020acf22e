/*
 * Turns the start options of the command line into the program's first state. startChosenMode
 * calls startMode, which tests the options in a fixed order and either initialises the program
 * itself or hands over to a helper that first reads and checks the option's value. A helper that
 * refuses its value returns 1 before any init call, so the program is then left without a new
 * state. The value parsers and the preview settings need no Program and can be called separately.
 */
#include "main/start_mode_choice.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "facilities/game_constants.h"
#include "game/game.h"
#include "global/config.h"
#include "global/control_type.h"
#include "global/game_settings.h"
#include "main/command_line.h"
#include "main/command_line_overrides.h"
#include "main/program/program.h"
#include "main/startup_settings.h"
#include "main/test_hooks.h"
#include "menu/main_menu.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/games/menu_state_scenario.h"
#include "platform/common/file_utils.h"
#include "util/string_utils.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

constexpr int observerTeam = 8;
const char *const observerName = "*Observer*";

// Keeps empty pieces and so returns at least one: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty piece. startMapPreview relies on this when it reads pieces[0], and
// isDottedIPv4Address when it refuses "1..2.3", whose second piece is empty.
std::vector<std::string> splitAt(const std::string &text, char separator) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return pieces;
        start = end + 1;
    }
}

// The limit of three characters keeps atoi far from overflow. Leading zeros are accepted, so "007"
// counts as 7, while "256" passes the digit checks and fails at the last comparison.
bool isDecimalByte(const std::string &part) {
    if (part.empty() || part.size() > 3 || !Shared::Util::isNumericText(part, false)) return false;
    for (char digit : part) {
        if (digit < '0' || digit > '9') return false;
    }
    return std::atoi(part.c_str()) <= 255;
}

// port is written before its range is checked: "70000" returns false but leaves 70000 in port. A
// text that is empty, longer than five characters or not all digits leaves port untouched. Five
// digits always fit an int, so atoi cannot overflow.
bool parsePortNumber(const std::string &text, int &port) {
    if (text.empty() || text.size() > 5) return false;
    for (char digit : text) {
        if (digit < '0' || digit > '9') return false;
    }
    port = std::atoi(text.c_str());
    return port >= 1 && port <= 65535;
}

// Opening the file tests the permission to read it as well as its existence.
bool isReadable(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// The value of an option whose argument must be given as "option=value".
std::string valueAfterEquals(int argc, char **argv, const std::string &option) {
    int index = -1;
    // A missing option and an option with nothing after the equals sign both end as an empty
    // string, which findSavedGameFile hands back unchanged.
    if (!findCommandOption(argc, argv, option + "=", &index) || index < 0) return std::string();
    const std::string argument = argv[index];
    const std::string::size_type equals = argument.find('=');
    // The split is at the first equals sign, so the value may contain more of them:
    // "--load-saved-game=a=b" gives "a=b".
    return equals == std::string::npos ? std::string() : argument.substr(equals + 1);
}

// format must hold exactly two %s, filled with the argument and then the shown value. The result
// is the exit code, which callers return as it is.
int failWithHelp(const char *programPath, const char *format, const CommandOptionValue &value) {
    std::printf(format, value.argument.c_str(), value.shownValue().c_str());
    printCommandLineHelp(programPath, false);
    return 1;
}

int startConnection(int argc, char **argv, Program &program, Shared::Platform::WindowGl *window,
                    const Config &config) {
    // "--connecthost" begins with "--connect": the one search finds both.
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--connect");
    ConnectTarget target;
    if (!value.hasValue() || !parseConnectValue(value.value(), config.getInt("PortServer", "61357"), target)) {
        // A good host with a bad port is the port's fault, and says so.
        const std::string::size_type colon = value.value().find(':');
        int port = 0;
        if (colon != std::string::npos && colon + 1 < value.value().size() &&
            !parsePortNumber(value.value().substr(colon + 1), port) &&
            parseConnectValue(value.value().substr(0, colon), 0, target)) {
            std::printf("\nInvalid port specified on commandline [%s] port [%s]\n\n", value.argument.c_str(),
                        value.value().substr(colon + 1).c_str());
            printCommandLineHelp(argv[0], false);
            return 1;
        }
        return failWithHelp(argv[0], "\nInvalid host specified on commandline [%s] host [%s]\n\n", value);
    }
    std::printf("Connecting to host [%s] using port: %d\n", target.host.c_str(), target.port);
    // With "auto-connect" neither host nor port is passed on to the program, although a port
    // written after it has still been checked and printed.
    if (target.autoFind()) {
        program.initJoinAutoFind(window);
    } else {
        program.initJoinHost(window, target.host, target.port);
    }
    return continueStartup;
}

int startMapPreview(int argc, char **argv, Program &program, Shared::Platform::WindowGl *window,
                    const Config &config) {
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--preview-map");
    if (!value.hasValue()) {
        return failWithHelp(argv[0], "\nInvalid map name specified on commandline [%s] map [%s]\n\n", value);
    }
    // "map" alone gives one piece and an empty tileset, for which fillMapPreviewSettings has a
    // default. Pieces after the second are ignored.
    const std::vector<std::string> pieces = splitAt(value.value(), ',');
    GameSettings settings;
    fillMapPreviewSettings(pieces[0], pieces.size() > 1 ? pieces[1] : std::string(), config, settings);
    program.initMapPreview(window, &settings);
    return continueStartup;
}

int startScenario(int argc, char **argv, Program &program, Shared::Platform::WindowGl *window) {
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--load-scenario");
    if (!value.hasValue()) {
        return failWithHelp(argv[0], "\nInvalid scenario name specified on commandline [%s] scenario [%s]\n\n",
                            value);
    }
    program.initScenario(window, value.value());
    return continueStartup;
}

// What the process tests read of the first screen: its kind and the
// arguments it was opened with.
void reportStartScreen(Program &program) {
    // dynamic_cast turns a null state into null, so this chain needs no separate test for it. A
    // state that is neither a match nor a MainMenu is reported as "intro" at the end.
    if (const auto *match = dynamic_cast<const Game *>(program.getState())) {
        std::printf("Start screen: match at frame %d paused %d\n",
                    match->getWorld() != nullptr ? match->getWorld()->getFrameCount() : -1, match->getPaused());
        // Standard output is usually fully buffered when it goes to a pipe; without the flush a
        // reading process might not see the line until much later.
        std::fflush(stdout);
        return;
    }
    MainMenu *menu = dynamic_cast<MainMenu *>(program.getState());
    // A null screen fails the three casts below, so a menu without a current screen is reported as
    // "menus".
    const MenuState *screen = menu != nullptr ? menu->getCurrentScreen() : nullptr;
    if (const auto *lobby = dynamic_cast<const MenuStateCustomGame *>(screen)) {
        std::printf("Start screen: host lobby autostart %d slots %d headless %d settings [%s]\n",
                    lobby->getAutostart(), lobby->getOpenNetworkSlots(), lobby->isHeadlessServerMode(),
                    lobby->getSettings() != nullptr ? lobby->getSettings()->getMap().c_str() : "");
    } else if (const auto *join = dynamic_cast<const MenuStateJoinGame *>(screen)) {
        std::printf("Start screen: join connect %d address [%s] port %d autofind %d\n", join->getConnect(),
                    join->getServerAddress().c_str(), join->getPortNumberOverride(), join->getAutoFindHost());
    } else if (const auto *scenario = dynamic_cast<const MenuStateScenario *>(screen)) {
        std::printf("Start screen: scenario [%s] tutorial %d\n", scenario->getAutoloadScenarioName().c_str(),
                    scenario->isTutorialMode());
    } else {
        std::printf("Start screen: %s\n", menu != nullptr ? "menus" : "intro");
    }
    std::fflush(stdout);
}

// The order of this chain is the precedence, whatever the order on the command line: with both
// "--connect" and "--starthost" given, the host lobby starts and the connect value is not even
// checked. A new option therefore has to be placed with care.
int startMode(int argc, char **argv, Program &program, Shared::Platform::WindowGl *window, const Config &config) {
    if (findCommandOption(argc, argv, "--starthost")) {
        program.initHostLobby(window, false, true, false);
    } else if (findCommandOption(argc, argv, "--headless-server-mode")) {
        program.initHostLobby(window, false, true, true);
    } else if (findCommandOption(argc, argv, "--autostart-lastgame")) {
        program.initHostLobby(window, true, false, false);
    } else if (findCommandOption(argc, argv, "--load-saved-game")) {
        // The lookup throws for a name it cannot find, and does so before the program is
        // initialised.
        const std::string file = findSavedGameFile(valueAfterEquals(argc, argv, "--load-saved-game"), config);
        program.initLoadSavedGame(window, false, file);
    } else if (findCommandOption(argc, argv, "--preview-map")) {
        return startMapPreview(argc, argv, program, window, config);
    } else if (findCommandOption(argc, argv, "--connect")) {
        return startConnection(argc, argv, program, window, config);
    } else if (findCommandOption(argc, argv, "--load-scenario")) {
        return startScenario(argc, argv, program, window);
    } else {
        program.initNormal(window);
    }
    return continueStartup;
}

}  // namespace

// The count of pieces refuses "1.2.3" as well as "1.2.3.4.", whose final dot produces a fifth,
// empty piece.
bool isDottedIPv4Address(const std::string &text) {
    const std::vector<std::string> parts = splitAt(text, '.');
    if (parts.size() != 4) return false;
    for (const std::string &part : parts) {
        if (!isDecimalByte(part)) return false;
    }
    return true;
}

// target is filled in even when the result is false, so callers must test the result before they
// use it.
bool parseConnectValue(const std::string &value, int defaultPort, ConnectTarget &target) {
    const std::string::size_type colon = value.find(':');
    // Without a colon find returns npos, and the substring is then the whole value.
    target.host = value.substr(0, colon);
    target.port = defaultPort;
    if (colon != std::string::npos && colon + 1 < value.size() &&
        !parsePortNumber(value.substr(colon + 1), target.port)) {
        return false;
    }
    return !target.host.empty() && (target.autoFind() || isDottedIPv4Address(target.host));
}

void fillMapPreviewSettings(const std::string &map, const std::string &tileset, const Config &config,
                            GameSettings &settings) {
    settings.setMap(map);
    settings.setTileset(tileset.empty() ? std::string("forest") : tileset);
    settings.setTech("corepack");
    settings.setDefaultUnits(false);
    settings.setDefaultResources(false);
    settings.setDefaultVictoryConditions(true);
    settings.setFogOfWar(false);
    settings.setAllowObservers(true);
    settings.setPathFinderType(0);
    // Every slot is closed first and slot 0 is opened afterwards. The order matters, because the
    // loop also writes slot 0 and would undo the observer's values if it ran later.
    for (int slot = 0; slot < GameConstants::maxPlayers; ++slot) {
        settings.setNetworkPlayerStatuses(slot, 0);
        settings.setFactionControl(slot, ctClosed);
        settings.setStartLocationIndex(slot, slot);
        settings.setResourceMultiplierIndex(slot, 10);
        settings.setNetworkPlayerName(slot, "Closed");
    }
    // The one open slot is a human player whose faction type and player name are both the observer
    // name; the faction count of 1 below matches it.
    settings.setFactionControl(0, ctHuman);
    settings.setFactionTypeName(0, observerName);
    settings.setTeam(0, observerTeam);
    settings.setStartLocationIndex(0, 0);
    settings.setNetworkPlayerName(0, observerName);
    settings.setFactionCount(1);
    settings.setEnableServerControlledAI(config.getBool("ServerControlledAI", "true"));
    settings.setNetworkFramePeriod(config.getInt("NetworkSendFrameCount", "20"));
}

std::string findSavedGameFile(const std::string &name, const Config &config) {
    // A name that is readable as given wins over one of the same name in the saved folder. For
    // "a.sav" and the root "/home/u/" the order is "a.sav" in the working directory, then
    // "/home/u/saved/a.sav".
    if (name.empty() || isReadable(name)) return name;
    // userDataRoot returns either an empty string or a path ending in a slash, so the parts can
    // simply be joined.
    const std::string candidate = userDataRoot(config) + "saved/" + name;
    if (isReadable(candidate)) return candidate;
    // The whole name, however long: no fixed buffer cuts it.
    const std::string text = "File specified for loading a saved game cannot be found: [" + name + "]";
    std::printf("\n\n======================================================================================\n%s\n"
                "======================================================================================\n\n\n",
                text.c_str());
    throw talvor_runtime_error(text);
}

int startChosenMode(int argc, char **argv, Program &program, Shared::Platform::WindowGl *window,
                    const Config &config) {
    const int result = startMode(argc, argv, program, window, config);
    // The report reads the program's state, so it has to wait until startMode has succeeded.
    if (result == continueStartup && testHookActive("report-start-screen")) reportStartScreen(program);
    return result;
}

}}  // namespace Zorvan::Game
