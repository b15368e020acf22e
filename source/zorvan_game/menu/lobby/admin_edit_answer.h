#pragma once

#include <ctime>

#include "global/game_settings.h"

namespace Zorvan { namespace Game {

// The headless server's answer to its administrator's last edit. The server
// sends its settings again whenever anything changes (a player joins, a slot
// switches), so settings it sent before it read the edit can still be on
// their way once the edit went out: taken over, they would put the old
// choices back on the administrator's screen, and its next edit would send
// them to the server. Until the answer comes, or its bound passes, the lobby
// keeps its own choices.
class AdminEditAnswer {
public:
    // Longer than any answer of a server that took the edit; a server that
    // refused it (it says why in the chat) is followed once this passed.
    static constexpr int boundSeconds = 5;

    void editSent(const GameSettings &sent, std::time_t now);
    // Whether settings the server sent at `now` should wait: neither the
    // answer nor past the bound. The answer ends the wait.
    bool holdsBack(const GameSettings &received, std::time_t now);
    // The bound passed with the answer still missing: the server's latest
    // settings are taken after all.
    bool expired(std::time_t now) const;
    bool isAwaiting() const { return awaiting; }

    // The server keeps the edit's description even where it lacks the map
    // and keeps its own; the rows and choices come back as sent.
    static bool answers(const GameSettings &sent, const GameSettings &received);

private:
    GameSettings sentSettings;
    std::time_t sentAt = 0;
    bool awaiting = false;
};

}}  // namespace Zorvan::Game
