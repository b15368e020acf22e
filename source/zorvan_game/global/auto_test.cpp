#include "global/auto_test.h"

#include <ctime>
#include <utility>

#include "game/game.h"
#include "game/stats.h"
#include "global/config.h"

namespace Zorvan { namespace Game {

AutoTest::AutoTest()
    : matchEnder([](Game &game, const Stats &) { game.requestQuit(); }),
      clock([] { return static_cast<int64_t>(std::time(nullptr)); }) {}

AutoTest &AutoTest::getInstance() {
    static AutoTest instance;
    return instance;
}

int64_t AutoTest::getMaxMatchSeconds() { return Config::getInstance().getInt("AutoTestMaxGameSeconds", "1200"); }

bool AutoTest::getEndAfterFirstMatch() { return Config::getInstance().getBool("AutoTestExitAfterGame", "false"); }

bool AutoTest::updateGame(Game *game) {
    if (game == nullptr) {
        return false;
    }
    const int64_t now = clock();
    if (matchStartTime == -1) {
        matchStartTime = now;
    }
    if (now - matchStartTime <= getMaxMatchSeconds()) {
        return false;
    }
    // The next match is timed from its own first update.
    matchStartTime = -1;
    const Stats stats = game->quitGame();
    if (getEndAfterFirstMatch()) {
        endProgramPending = true;
    }
    matchEnder(*game, stats);
    return true;
}

}}  // namespace Zorvan::Game
