/*
 * Plays matches without a user: it steps through the menus, starts a random scenario or the match
 * of a settings file, and ends it at a frame or time limit. The limits and the file name live in
 * the configuration, while the start time of the running match is kept here, with -1 meaning that
 * none is being timed.
 */
#include "global/auto_test.h"

#include <ctime>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/stats.h"
#include "global/config.h"
#include "global/core_data.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/menu_state_new_game.h"
#include "menu/games/menu_state_scenario.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

namespace {

const char *const maxSecondsKey = "AutoTestMaxGameSeconds";
const char *const settingsFileKey = "AutoTestGameSettingsFile";
const char *const endAfterFirstKey = "AutoTestExitAfterGame";
const char *const maxFramesKey = "AutoTestMaxGameFrames";

int64_t wallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

GameSettings AutoTest::settingsToPlay;

// The clock and the way a match is ended are held as callables. The clock has to be set before the
// body runs, since the random generator is seeded from it.
AutoTest::AutoTest()
    : matchEnder([](Game &game, const Stats &) { game.requestQuit(); }), clock(wallClockSeconds) {
    generator.init(static_cast<int32_t>(clock()));
}

AutoTest &AutoTest::getInstance() {
    static AutoTest instance;
    return instance;
}

int64_t AutoTest::getMaxMatchSeconds() {
    // The default is passed as text, hence the conversion of the number.
    return Config::getInstance().getInt(maxSecondsKey, std::to_string(defaultMaxMatchSeconds).c_str());
}

void AutoTest::setMaxMatchSeconds(int64_t seconds) {
    Config::getInstance().setInt(maxSecondsKey, static_cast<int>(seconds), true);
}

int AutoTest::getMaxMatchFrames() { return Config::getInstance().getInt(maxFramesKey, "0"); }

std::string AutoTest::getSettingsFileToPlay() { return Config::getInstance().getString(settingsFileKey, ""); }

void AutoTest::setSettingsFileToPlay(const std::string &file) {
    Config::getInstance().setString(settingsFileKey, file, true);
}

bool AutoTest::getEndAfterFirstMatch() { return Config::getInstance().getBool(endAfterFirstKey, "false"); }

void AutoTest::setEndAfterFirstMatch(bool value) { Config::getInstance().setBool(endAfterFirstKey, value, true); }

void AutoTest::enterMainMenu(Program *program) { program->setState(new MainMenu(program)); }

void AutoTest::enterNewGameMenu(Program *program, MainMenu *mainMenu) {
    mainMenu->setState(new MenuStateNewGame(program, mainMenu));
}

// Without a settings file the scenario menu is opened; with one, the custom game menu gets the
// loaded settings. A file that cannot be loaded throws before the menu changes.
void AutoTest::updateNewGame(Program *program, MainMenu *mainMenu) {
    const std::string file = getSettingsFileToPlay();
    if (file.empty()) {
        const std::vector<std::string> folders = Config::getInstance().getPathListForType(ptScenarios, "");
        mainMenu->setState(new MenuStateScenario(program, mainMenu, false, folders, ""));
        return;
    }
    resetMatchTime();
    if (!CoreData::getInstance().loadGameSettingsFromFile(file, settingsToPlay)) {
        throw Shared::Platform::talvor_runtime_error("Specified game settings file [" + file + "] was NOT found!");
    }
    // The menu receives a pointer, so the settings are a static member that outlives this call.
    mainMenu->setState(new MenuStateCustomGame(program, mainMenu, false, pNewGame, true, &settingsToPlay));
}

// The upper bound is count - 1: for 5 scenarios the range asked for is 0 to 4.
int AutoTest::chooseScenarioIndex(int count) { return generator.randRange(0, count - 1); }

void AutoTest::launchRandomScenario(MenuStateScenario *scenarioMenu) {
    resetMatchTime();
    scenarioMenu->selectScenario(chooseScenarioIndex(scenarioMenu->getScenarioCount()));
    scenarioMenu->launchGame();
}

// Returns true only in the update that ends the match, and false while it runs or without a game.
bool AutoTest::updateGame(Game *game) {
    if (game == nullptr) {
        return false;
    }
    const int64_t now = clock();
    if (matchStartTime == -1) {
        matchStartTime = now;
        // Done only in the match's first update, so a game saved while paused is set going once
        // and a later pause is left alone.
        if (game->wasLoadedFromSavedGame() && game->getPaused()) {
            game->setPaused(false, true);
        }
    }
    const int maxFrames = getMaxMatchFrames();
    // A limit of 0 turns the frame test off, and the world is checked for null before its frame
    // count is read.
    const bool framesReached =
        maxFrames > 0 && game->getWorld() != nullptr && game->getWorld()->getFrameCount() >= maxFrames;
    // The time limit itself still belongs to the match: started at 1000 with a limit of 60, it
    // goes on at 1060 and ends at 1061. Reaching the frame limit ends it whatever the time.
    if (!framesReached && now - matchStartTime <= getMaxMatchSeconds()) {
        return false;
    }
    // The next match is timed from its own first update.
    matchStartTime = -1;
    // The statistics are taken into a local object before the ender runs, because the ender is
    // handed them together with the game. The pending flag is also set by then, so it already
    // holds while the ender works.
    const Stats stats = game->quitGame();
    if (getEndAfterFirstMatch()) {
        endProgramPending = true;
    }
    matchEnder(*game, stats);
    return true;
}

}}  // namespace Zorvan::Game
