// The match's pause as scripts switch it.

#include "game/game.h"
#include "global/lang.h"

namespace Zorvan { namespace Game {

void Game::setPaused(bool value, bool forceAllowPauseStateChange, bool /*clearCaches*/, bool joinNetworkGame) {
    if (networkGame && !forceAllowPauseStateChange) {
        return;
    }
    if (joinNetworkGame) {
        if (value && !pausedForJoinGame) {
            pausedBeforeJoinGame = paused;
        }
        pausedForJoinGame = value;
    }
    if (value != paused) {
        pauseStateChanged = true;
        // The console comes with the in-game interface; until then the line
        // goes where the units' console lines go.
        addConsoleLangLine(value ? "GamePaused" : "GameResumed");
    }
    paused = value;
    // Only a pause for a joining player holds the players' orders back.
    commander.setPauseNetworkCommands(value && joinNetworkGame);
}

}}  // namespace Zorvan::Game
