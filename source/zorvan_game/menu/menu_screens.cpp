/*
 * Turns a screen's name into a newly allocated screen. makeMenuScreen looks the name up in a table
 * of maker functions and runs the one it finds with the caller's program and main menu. A screen
 * is built only when its maker runs, so the settings and folder lists a maker reads are those of
 * that moment. The internet game list has a maker function of its own, because the settings decide
 * which screen it gives.
 */
#include "menu/menu_screens.h"

#include <functional>
#include <map>
#include <vector>

#include "global/config.h"
#include "menu/browser/menu_state_masterserver.h"
#include "menu/games/menu_state_load_game.h"
#include "menu/games/menu_state_scenario.h"
#include "menu/lobby/menu_state_connected_game.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/menu_state_about.h"
#include "menu/menu_state_new_game.h"
#include "menu/menu_state_root.h"
#include "menu/mods/menu_state_mods.h"
#include "menu/options/menu_state_options.h"
#include "util/talvor_runtime_error.h"
#include "world/scenario.h"

namespace Zorvan { namespace Game {

namespace {

using ScreenMaker = std::function<MenuState *(Program *, MainMenu *)>;

std::vector<std::string> folders(PathType type) { return Config::getInstance().getPathListForType(type, ""); }

// A settings file may put one scenario in place of the internet games
// ("InternetGamesBlockScenario") unless it allows them.
MenuState *internetGamesScreen(Program *program, MainMenu *mainMenu) {
    const Config &config = Config::getInstance();
    const std::string blockScenario = config.getString("InternetGamesBlockScenario", "");
    // Without the second key the games count as not allowed, so naming a scenario is enough to
    // block them. With that key true the scenario is ignored.
    if (!blockScenario.empty() && !config.getBool("InternetGamesAllowed", "false")) {
        const std::vector<std::string> dirList = folders(ptScenarios);
        // A scenario found in none of the folders blocks nothing: control falls through to the
        // internet list.
        if (!Scenario::getScenarioPath(dirList, blockScenario).empty()) {
            return new MenuStateScenario(program, mainMenu, false, dirList, blockScenario);
        }
    }
    return new MenuStateMasterserver(program, mainMenu);
}

// Built at the first call and kept until the program ends, so the returned reference stays valid.
// Were a name listed twice, std::map would keep the first entry and silently drop the second.
const std::map<std::string, ScreenMaker> &screenMakers() {
    static const std::map<std::string, ScreenMaker> makers = {
        {"root", [](Program *p, MainMenu *m) -> MenuState * { return new MenuStateRoot(p, m); }},
        {"new-game", [](Program *p, MainMenu *m) -> MenuState * { return new MenuStateNewGame(p, m); }},
        {"load-game", [](Program *p, MainMenu *m) -> MenuState * { return new MenuStateLoadGame(p, m); }},
        {"mods", [](Program *p, MainMenu *m) -> MenuState * { return new MenuStateMods(p, m); }},
        {"options", [](Program *p, MainMenu *m) -> MenuState * { return new MenuStateOptions(p, m, nullptr); }},
        {"about", [](Program *p, MainMenu *m) -> MenuState * { return new MenuStateAbout(p, m); }},
        {"custom-game",
         [](Program *p, MainMenu *m) -> MenuState * { return new MenuStateCustomGame(p, m, false, pNewGame); }},
        {"scenario",
         [](Program *p, MainMenu *m) -> MenuState * {
             return new MenuStateScenario(p, m, false, folders(ptScenarios), "");
         }},
        {"tutorial",
         [](Program *p, MainMenu *m) -> MenuState * {
             return new MenuStateScenario(p, m, true, folders(ptTutorials), "");
         }},
        {"join-game",
         [](Program *p, MainMenu *m) -> MenuState * { return new MenuStateJoinGame(p, m, false, "0.0.0.0", -1); }},
        {"internet-games", internetGamesScreen},
        {"internet-host",
         [](Program *p, MainMenu *m) -> MenuState * { return new MenuStateCustomGame(p, m, true, pMasterServer); }},
        {"internet-lobby",
         [](Program *p, MainMenu *m) -> MenuState * { return new MenuStateConnectedGame(p, m, 1); }},
    };
    return makers;
}

}  // namespace

// The caller gets a raw pointer to a new screen and has to hand it on to an owner. Names match
// exactly, so "Root" throws where "root" works, and an exception from a screen's constructor
// passes through.
MenuState *makeMenuScreen(const std::string &name, Program *program, MainMenu *mainMenu) {
    const auto found = screenMakers().find(name);
    if (found == screenMakers().end()) {
        throw Shared::Platform::talvor_runtime_error("No menu screen is named [" + name + "]");
    }
    return found->second(program, mainMenu);
}

}}  // namespace Zorvan::Game
