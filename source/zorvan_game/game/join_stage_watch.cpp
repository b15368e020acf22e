/*
 * Measures how long a joining player has stayed in its current stage and reports the bound once it
 * is exceeded. The caller supplies the time, so successive calls must use the same clock.
 */
#include "game/join_stage_watch.h"

#include <algorithm>

#include "global/config.h"

namespace Zorvan { namespace Game {

JoinStageWatch::Bounds JoinStageWatch::readBounds(const Config &config) {
    Bounds bounds;
    bounds.requestSeconds = std::max(1, config.getInt("JoinRequestTimeoutSeconds", "30"));
    bounds.transferSeconds = std::max(1, config.getInt("JoinTransferTimeoutSeconds", "120"));
    bounds.readySeconds = std::max(1, config.getInt("JoinReadyTimeoutSeconds", "60"));
    return bounds;
}

int JoinStageWatch::boundSeconds(Stage stage) const {
    switch (stage) {
    case requested:
        return bounds.requestSeconds;
    case fetching:
        return bounds.transferSeconds;
    default:
        return bounds.readySeconds;
    }
}

int JoinStageWatch::overdueSeconds(int slot, Fetch fetch, int64_t nowMillis) {
    if (slot < 0 || slot >= static_cast<int>(clocks.size())) {
        return 0;
    }
    Clock &clock = clocks[static_cast<std::size_t>(slot)];
    if (clock.finished) {
        return 0;
    }
    const Stage seen = fetch == fetchDone ? loading : fetch == fetchBegun ? fetching : requested;
    // Stages only move forward: notFetched after fetchBegun changes neither stage nor start time.
    // A player first seen at fetchDone starts directly in loading.
    if (!clock.watched || seen > clock.stage) {
        clock.watched = true;
        clock.stage = std::max(clock.stage, seen);
        clock.sinceMillis = nowMillis;
    }
    const int bound = boundSeconds(clock.stage);
    // The bound itself is still in time: with 30 seconds and a start at 1000, 31000 gives 0 and
    // 31001 gives 30.
    return nowMillis - clock.sinceMillis > static_cast<int64_t>(bound) * 1000 ? bound : 0;
}

// Nothing here clears the mark again; a newly made watch starts without it.
void JoinStageWatch::finish(int slot) {
    if (slot >= 0 && slot < static_cast<int>(clocks.size())) {
        clocks[static_cast<std::size_t>(slot)].finished = true;
    }
}

}}  // namespace Zorvan::Game
