// The end of a match: its quit (once), the hand-over of its statistics, the
// end of its use of the process-wide services, and the way from the match to
// the battle-end screen.

#include <chrono>
#include <cstdio>
#include <thread>

#include "game/end_game_player_stats.h"
#include "game/game.h"
#include "global/config.h"
#include "graphics/renderer.h"
#include "main/battle_end.h"
#include "main/program/program.h"
#include "network/network_manager.h"
#include "platform/sdl/window.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "world/world.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

Stats Game::buildEndStats() const {
    Stats endStats = world != nullptr ? *world->getStats() : Stats();
    endStats.setHostedHeadless(headlessServerMode);
    endStats.setEndedByLostHost(endedByLostHost);
    endStats.setHostEndResultKey(hostEndResultKey);
    return endStats;
}

Stats Game::quitGame() {
    if (!quitGameDone) {
        quitGameDone = true;
        if (world != nullptr && SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
            world->dumpWorldToLog();
        }
        // The automatic test keeps each match it played; a save that fails
        // is logged and the match is still left.
        if (world != nullptr && Config::getInstance().getBool("AutoTest", "false")) {
            try {
                saveGame("talvor-auto-saved_%s.xml", "saved/");
            } catch (const std::exception &error) {
                SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE_NAME__,
                                         __FUNCTION__, __LINE__, error.what());
            }
        }
        writeWorldCrcLog(NetworkManager::getInstance().getRole() == nrServer ? "_server" : "_client");
        worldChecksumLog.write();
        if (GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false)) {
            network->quitGame(true);
        }
        if (!headlessServerMode && !Shared::Util::headlessMode && program != nullptr) {
            Shared::Platform::Window::setMouseCapture(false);
        }
    }
    return buildEndStats();
}

// The world, the computer players and the game's resources stay: the
// battle-end screen still reads the match, whose destructor ends them.
void Game::endGame() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d]\n", __FILE_NAME__, "Zorvan::Game::Game::endGame", __LINE__);
    }
    quitGame();
    std::this_thread::sleep_for(std::chrono::milliseconds(0));
    endProcessWideUse(Config::getInstance().getInt("GameStartStopFadeSoundMilliseconds", "3500"));
    gui.end();
    if (initialised) {
        if (Renderer *renderer = Renderer::getInitialised()) {
            renderer->endGame(false);
        }
    }
}

void Game::exitGameState(Program *program, Stats &endStats) {
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n", __FILE_NAME__,
                             "Zorvan::Game::Game::exitGameState", __LINE__);
    Game *game = dynamic_cast<Game *>(program->getState());
    if (game != nullptr) {
        game->decideWinnersOnExit();
        game->endGame();
        // The statistics were collected when the match asked to quit: the
        // results and the leaving time settled just now belong in them.
        endStats = game->buildEndStats();
    }
    // A missing setting reads as off: an exception here would leave the
    // program on an ended match.
    if ((game != nullptr && game->isHeadlessServerMode()) || Config::getInstance().getBool("AutoTest", "false")) {
        std::printf("Game ending with stats:\n");
        std::printf("-----------------------\n");
        std::printf("%s", endStats.getStats().c_str());
        std::printf("-----------------------\n");
    }
    storeEndGameStats(endStats, game != nullptr && game->getGameSettings()->isNetworkMatch());
    // The battle-end screen owns an ended match; any other quitting state is
    // deleted by the switch.
    ProgramState *battleEnd = new BattleEnd(program, endStats, game);
    program->setState(battleEnd, game == nullptr);
}

}}  // namespace Zorvan::Game
