// The host's bounds on a join of the running match: a joining player past the
// bound of its stage is dropped, and the match goes on without it.

#include <chrono>
#include <cstdio>
#include <string>

#include "game/game.h"
#include "game/join_slot_state.h"
#include "global/checked_text_format.h"
#include "global/lang.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// What the host sees of a joiner's fetch: the file server was asked for the
// save, and the joiner's first Ready says it has loaded it.
JoinStageWatch::Fetch fetchSeen(ServerInterface &server, int slot, const JoinSlotState &state) {
    if (!state.joining) {
        return JoinStageWatch::fetchDone;
    }
    return server.getTempFileFetchBegun(slot) ? JoinStageWatch::fetchBegun : JoinStageWatch::notFetched;
}

int64_t steadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void Game::dropOverdueJoiners(ServerInterface &server) {
    // Once the others are asked to go on, nothing waits for the joiners.
    if (joinResumeRequestSent) {
        return;
    }
    const int64_t now = steadyMillis();
    for (int slot : joinBatch.getSlots()) {
        const JoinSlotState state = JoinSlotState::read(server, slot);
        if (!state.connected || state.unpauseRequested || joinBatch.isIn(slot)) {
            joinStageWatch.finish(slot);
            continue;
        }
        // A player still in its lobby has not asked: its clock starts with
        // its request.
        if (!joinBatch.waitsFor(slot, state.seen())) {
            continue;
        }
        const int bound = joinStageWatch.overdueSeconds(slot, fetchSeen(server, slot, state), now);
        if (bound == 0) {
            continue;
        }
        joinStageWatch.finish(slot);
        std::string name;
        std::string language;
        JoinSlotState::change(server, slot, [&name, &language](ConnectionSlot &s) {
            name = s.getName();
            language = s.getLanguage();
        });
        SystemFlags::handleDebug(SystemFlags::debugError, "Join: the joining player [%s] of slot %d took longer than "
                                 "its %d seconds; dropped\n", name.c_str(), slot, bound);
        std::printf("Join: the joining player [%s] of slot %d took longer than its %d seconds; dropped\n",
                    name.c_str(), slot, bound);
        std::fflush(stdout);
        sendToEveryLanguage("JoinStageTimedOut",
                            "Player %s did not finish joining within %d seconds and was dropped; the game goes on.",
                            {name, bound}, 0);
        // The dropped player reads why in its own box, not "host lost".
        Lang &lang = Lang::getInstance();
        server.sendDroppedNotice(
            slot, CheckedTextFormat::formatLanguageText(
                      lang, "DroppedByHostJoinBound", language.empty() ? lang.getLanguage() : language,
                      "The host dropped you: you did not finish joining within %d seconds.", {bound}));
        // Closed with the slot's lock let go, as the lag check closes one.
        if (ConnectionSlot *connection = server.getSlot(slot, true)) {
            connection->closeAfterSending();
        }
    }
}

}}  // namespace Zorvan::Game
