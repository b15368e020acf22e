#pragma once

#include "../game/scenario_game_settings.h"
#include "facilities/graphic_component.h"
#include "game/game.h"
#include "main/platform_services/game_server_registration.h"
#include "main/program/program.h"
#include "main/program/startup_state.h"
#include "network/network_manager.h"
#include "platform/sdl/thread.h"

namespace ZorvanTest {

// The shipped scenario First Watch as the program's state, started as the
// scenario screen starts one (the local player hosts), its widgets faded in
// (over the loop's first 100 steps). Null when the state is no match.
inline Zorvan::Game::Game *startFirstWatch(Zorvan::Game::Program *program) {
    using namespace Zorvan::Game;
    Shared::Platform::setMainThreadId();
    registerGameServerInterface();
    NetworkManager::getInstance().init(nrServer, false);
    program->setState(new Game(program, settingsOfScenario("first_watch"), false), true);
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    return dynamic_cast<Game *>(program->getState());
}

// Back to the start-up state, the host's role ended.
inline void endFirstWatch(Zorvan::Game::Program *program) {
    if (program != nullptr) program->setState(new Zorvan::Game::StartupState(program), true);
    Zorvan::Game::NetworkManager::getInstance().end();
}

// One frame as the main loop draws it, counted as enough frames for the next
// selection to be computed.
inline void drawMatchFrame(Zorvan::Game::Game &game) {
    game.render();
    for (int i = 0; i < 11; ++i) game.countRenderedFrame();
}

}  // namespace ZorvanTest
