#include "menu/lobby/menu_state_join_game.h"

namespace Zorvan { namespace Game {

namespace {
const char *const cameraName = "join-game";
const char *const container = "JoinGame";
}  // namespace

MenuStateJoinGame::MenuStateJoinGame(Program *program, MainMenu *mainMenu, bool connect,
                                     const std::string &serverAddress, int portNumberOverride)
    : MenuStateStandIn(program, mainMenu, cameraName, container, "JoinGame"),
      connect(connect),
      serverAddress(serverAddress),
      portNumberOverride(portNumberOverride) {}

MenuStateJoinGame::MenuStateJoinGame(Program *program, MainMenu *mainMenu, bool autoFindHost)
    : MenuStateStandIn(program, mainMenu, cameraName, container, "JoinGame"), autoFindHost(autoFindHost) {}

}}  // namespace Zorvan::Game
