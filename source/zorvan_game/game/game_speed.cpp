// The match's speed steps: how many world steps one update call runs.

#include <string>

#include "game/game.h"
#include "global/config.h"
#include "global/lang.h"
#include "network/network_manager.h"

namespace Zorvan { namespace Game {

namespace {

std::string speedName(int speed) {
    if (speed == 0) {
        return Lang::getInstance().getString("Slow");
    }
    if (speed == 1) {
        return Lang::getInstance().getString("Normal");
    }
    return "x" + std::to_string(speed);
}

}  // namespace

void Game::raiseSpeed() {
    if (disableSpeedChange) {
        return;
    }
    // Read at every press: the settings may change while the match runs.
    if (speed < Config::getInstance().getInt("FastSpeedLoops")) {
        ++speed;
        console.addLine(Lang::getInstance().getString("GameSpeedSet") + " " + speedName(speed), false, -1,
                        Console::white(), false);
    }
}

void Game::lowerSpeed() {
    if (disableSpeedChange) {
        return;
    }
    if (speed > 0) {
        --speed;
        console.addLine(Lang::getInstance().getString("GameSpeedSet") + " " + speedName(speed), false, -1,
                        Console::white(), false);
    }
}

void Game::speedKeyPressed(bool increase) {
    // No message carries the speed: a network match keeps one pace for all.
    if (NetworkManager::getInstance().isNetworkGameWithConnectedClients() || gameSettings.isNetworkMatch()) {
        return;
    }
    if (increase) {
        raiseSpeed();
    } else {
        lowerSpeed();
    }
}

bool Game::isMatchPaused() const {
    if (NetworkManager::getInstance().isNetworkGame()) {
        return paused;
    }
    // A local match stands still while the player looks at its menus.
    return inGameMenuOpen || paused || currentUIState != nullptr;
}

int Game::getWorldStepsPerUpdate() const {
    if (isReplayPlaying()) {
        return 1;
    }
    if (isMatchPaused()) {
        return 0;
    }
    if (speed != 0) {
        return speed;
    }
    // Slow: the call count was raised for this call already, so the first
    // call of a second runs no step and the second one.
    return updateCallsThisSecond % 2 == 0 ? 1 : 0;
}

}}  // namespace Zorvan::Game
