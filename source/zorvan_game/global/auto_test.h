#pragma once

#include <cstdint>
#include <functional>

namespace Zorvan { namespace Game {

class Game;
class Stats;

// The automatic test mode (setting "AutoTest"): the game plays without a
// human, and a match it started is left once its play time is over. This is
// the match's side of it; the menus' steps (into a scenario or a lobby and
// back) call in here as they are built.
class AutoTest {
public:
    // How a match whose time is over is left: the statistics are those the
    // match's quit handed back. Until the battle-end screen takes over, the
    // match is asked to end through its own quit road.
    using MatchEnder = std::function<void(Game &game, const Stats &stats)>;

    static AutoTest &getInstance();

    // The play time of one match, in seconds (setting
    // "AutoTestMaxGameSeconds", 1200 when unset); whether the program ends
    // after the first match (setting "AutoTestExitAfterGame").
    static int64_t getMaxMatchSeconds();
    static bool getEndAfterFirstMatch();

    // Once per update of a match while "AutoTest" is on. The time runs from
    // the match's first update, not from the program's start. True when it
    // has ended the match.
    bool updateGame(Game *game);
    bool isEndProgramPending() const { return endProgramPending; }

    void setMatchEnder(MatchEnder ender) { matchEnder = std::move(ender); }
    // Wall-clock seconds; the system's unless a test gives another.
    void setClock(std::function<int64_t()> secondsClock) { clock = std::move(secondsClock); }
    // A new match is timed afresh.
    void resetMatchTime() { matchStartTime = -1; }

private:
    AutoTest();

    int64_t matchStartTime = -1;
    bool endProgramPending = false;
    MatchEnder matchEnder;
    std::function<int64_t()> clock;
};

}}  // namespace Zorvan::Game
