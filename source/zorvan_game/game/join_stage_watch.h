#pragma once

#include <array>
#include <cstdint>

#include "facilities/game_constants.h"

namespace Zorvan { namespace Game {

class Config;

// The host's bound on each stage of a player's join of the running match,
// which the match waits for paused: from the player's request until it
// begins to fetch the saved match, the fetch (until the player's first Ready
// says it has the save loaded: bytes the network took are not yet bytes the
// player has), and from there until its second Ready. A player past a bound
// is dropped, so that no joiner holds the match up for good.
class JoinStageWatch {
public:
    enum Stage { requested, fetching, loading };
    // What the host sees of a joining player's fetch of the saved match.
    enum Fetch { notFetched, fetchBegun, fetchDone };
    struct Bounds {
        int requestSeconds = 30;
        int transferSeconds = 120;
        int readySeconds = 60;
    };

    JoinStageWatch() = default;
    explicit JoinStageWatch(const Bounds &bounds) : bounds(bounds) {}
    // The settings "JoinRequestTimeoutSeconds", "JoinTransferTimeoutSeconds"
    // and "JoinReadyTimeoutSeconds"; a value below 1 counts as 1.
    static Bounds readBounds(const Config &config);

    // One look at a slot whose player joins: its stage starts its clock when
    // first seen. The seconds of the bound it has passed, or 0.
    int overdueSeconds(int slot, Fetch fetch, int64_t nowMillis);
    // The slot's player is ready, left or was dropped: not watched again
    // until the next join.
    void finish(int slot);

private:
    struct Clock {
        bool watched = false;
        bool finished = false;
        Stage stage = requested;
        int64_t sinceMillis = 0;
    };

    int boundSeconds(Stage stage) const;

    Bounds bounds;
    std::array<Clock, GameConstants::maxPlayers> clocks{};
};

}}  // namespace Zorvan::Game
