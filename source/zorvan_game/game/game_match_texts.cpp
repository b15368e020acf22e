// The match's performance report: the steps over their thresholds.

#include <ctime>
#include <string>

#include "game/game.h"
#include "game/console/performance_warnings.h"
#include "global/config.h"
#include "global/config_change_watch.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

namespace {

// The 2D pass reports the slow steps this often at most.
const int64_t performanceReportSeconds = 3;

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

std::string Game::reportPerformanceCounts(bool displayWarnings) {
    return Zorvan::Game::reportPerformanceCounts(performanceCounts, Config::getInstance(), displayWarnings,
                                                  world != nullptr ? world->getFrameCount() : 0);
}

void Game::reportSlowSteps() {
    // The report is only printed, and only with the warnings on: without them
    // it is not made at all (it is text, and the 2D pass runs every frame).
    thread_local WatchedSetting<bool> warningsEnabled("PerformanceWarningEnabled", "false");
    if (!warningsEnabled.get()) return;
    const int64_t now = nowSeconds();
    if (lastPerformanceReportSeconds == 0) {
        lastPerformanceReportSeconds = now;
    } else if (now - lastPerformanceReportSeconds >= performanceReportSeconds) {
        lastPerformanceReportSeconds = now;
        reportPerformanceCounts(true);
    }
}

}}  // namespace Zorvan::Game
