#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "global/game_settings.h"
#include "util/random_gen.h"

namespace Zorvan { namespace Game {

class Game;
class MainMenu;
class MenuStateScenario;
class Program;
class Stats;

// The automatic test mode (setting "AutoTest"): the game plays without a
// human, cycle after cycle: from the intro or the battle-end screen into the
// menus, on to a random shipped scenario (or the lobby with a given
// game-settings file), into the match, which is left once its play time is
// over, and back. Each state and screen that takes part hands its update to
// one step here while the setting is on. The program ends at the top menu
// after the first match when asked to.
class AutoTest {
public:
    // How a match whose time is over is left: the statistics are those the
    // match's quit handed back. Until the battle-end screen takes over, the
    // match is asked to end through its own quit road, which the program's
    // loop follows to the end of the match.
    using MatchEnder = std::function<void(Game &game, const Stats &stats)>;

    static constexpr int64_t defaultMaxMatchSeconds = 1200;

    static AutoTest &getInstance();

    // The mode's settings, which start-up sets from "--auto-test" as
    // temporary settings: the play time of one match in seconds
    // ("AutoTestMaxGameSeconds", 1200 when unset), the game-settings file to
    // play ("AutoTestGameSettingsFile", empty: play scenarios) and whether the
    // program ends after the first match ("AutoTestExitAfterGame"). An ini
    // file may also bound a match by the world's frame count
    // ("AutoTestMaxGameFrames", 0: no bound), so that runs on machines of
    // any speed end at the same frame.
    static int64_t getMaxMatchSeconds();
    static void setMaxMatchSeconds(int64_t seconds);
    static int getMaxMatchFrames();
    static std::string getSettingsFileToPlay();
    static void setSettingsFileToPlay(const std::string &file);
    static bool getEndAfterFirstMatch();
    static void setEndAfterFirstMatch(bool value);
    static const GameSettings &getSettingsToPlay() { return settingsToPlay; }

    // The steps of one cycle, in the order they meet.
    // The intro's and the battle-end screen's update: the menus open.
    void enterMainMenu(Program *program);
    // The top menu's update, unless the program is to end: the chooser opens.
    void enterNewGameMenu(Program *program, MainMenu *mainMenu);
    // The chooser's (and the saved-games screen's) update: the scenario list,
    // or the lobby with the settings file. Raises talvor_runtime_error when
    // the settings file is not found.
    void updateNewGame(Program *program, MainMenu *mainMenu);
    // The scenario screen's update: a random entry is selected and started.
    // Raises the generator's range error for an empty list.
    void launchRandomScenario(MenuStateScenario *scenarioMenu);
    // Once per update of a match while "AutoTest" is on. The time runs from
    // the match's first update, not from the program's start. A saved game
    // waits paused for its player, and none is there: it is resumed at that
    // first update. True when it has ended the match (its time is over, or
    // its world reached the frame bound).
    bool updateGame(Game *game);
    // Read by the top menu: the program ends instead of a new cycle.
    bool isEndProgramPending() const { return endProgramPending; }

    // The list entry of the next scenario, 0 .. count - 1.
    int chooseScenarioIndex(int count);
    // The random source starts from the wall clock when the mode is first
    // used; tests start it from a seed of their own.
    void seedGenerator(int32_t seed) { generator.init(seed); }
    void setMatchEnder(MatchEnder ender) { matchEnder = std::move(ender); }
    // Wall-clock seconds; the system's unless a test gives another.
    void setClock(std::function<int64_t()> secondsClock) { clock = std::move(secondsClock); }
    // A new match is timed afresh.
    void resetMatchTime() { matchStartTime = -1; }
    // Back to the start of a run (tests).
    void setEndProgramPending(bool value) { endProgramPending = value; }

private:
    AutoTest();

    int64_t matchStartTime = -1;
    Shared::Util::RandomGen generator;
    bool endProgramPending = false;
    MatchEnder matchEnder;
    std::function<int64_t()> clock;

    static GameSettings settingsToPlay;
};

}}  // namespace Zorvan::Game
