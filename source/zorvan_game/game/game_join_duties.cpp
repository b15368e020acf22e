// The host's part when players join a running match: the match pauses, each
// joiner who asked is sent a save of the paused frame (those who asked
// together one save) and its own Ready, and the match resumes once every
// player the pause is for plays or has gone. The slots' set-up and the
// factions' hand-over are in game_join_takeover.cpp, the save in
// game_join_save.cpp, the stages' bounds in game_join_bounds.cpp.

#include <cstdio>
#include <vector>

#include "game/game.h"
#include "game/join_slot_state.h"
#include "type_instances/faction.h"
#include "util/system_flags.h"
#include "world/world.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

bool Game::updateJoinDuties(ServerInterface *server) {
    if (server == nullptr || world == nullptr) {
        return false;
    }
    // What an ended join pause left is forgotten first: a new pause may be
    // asked for on this very update, and must not take the last one's
    // resume as its own.
    if (!pausedForJoinGame) {
        joinResumeRequestSent = false;
        if (!joinPauseRequestSent) {
            joinBatch.clear();
        }
    }
    dropOverdueJoiners(*server);
    if (JoinSlotState::any(*server, &JoinSlotState::pauseRequested)) {
        setUpJoiningSlots(*server);
    } else if (JoinSlotState::any(*server, &JoinSlotState::readyToLaunch)) {
        if (takeOverJoiningFactions(*server)) {
            return true;
        }
    }
    if (pausedForJoinGame) {
        pauseStateChanged = false;
        noteJoinersIn(*server);
        const std::vector<int> due =
            joinResumeRequestSent ? std::vector<int>() : joinBatch.dueForSave(JoinSlotState::seenOf(*server));
        if (!due.empty()) {
            sendSavedGameToJoiners(*server, due);
        } else if (joinBatch.finished(JoinSlotState::seenOf(*server))) {
            resumeAfterJoin();
        }
    }
    return false;
}

void Game::noteJoinersIn(ServerInterface &server) {
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const int slot = world->getFaction(i)->getStartLocationIndex();
        if (!JoinSlotState::read(server, slot).unpauseRequested) {
            continue;
        }
        JoinSlotState::change(server, slot, [](ConnectionSlot &s) { s.setReadyToResume(false); });
        if (i < static_cast<int>(disconnectHandled.size())) {
            disconnectHandled[i] = false;
        }
        joinBatch.markIn(slot);
    }
}

void Game::resumeAfterJoin() {
    if (!joinBatch.anyIn()) {
        // Said on the console too: a server's administrator sees why the
        // match went on.
        SystemFlags::handleDebug(SystemFlags::debugSystem, "Join: the joining players left; the match resumes\n");
        std::printf("Join: the joining players left; the match resumes\n");
        std::fflush(stdout);
    }
    // Said once: a match paused before the join stays paused, and its
    // player resumes it.
    joinBatch.clear();
    if (!pausedBeforeJoinGame && !joinResumeRequestSent) {
        commander.tryResumeGame(true, true);
        joinResumeRequestSent = true;
    }
}

}}  // namespace Zorvan::Game
