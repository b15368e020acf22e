#pragma once

#include <memory>
#include <string>

#include "global/game_settings.h"
#include "menu/menu_state_stand_in.h"

namespace Zorvan { namespace Game {

// The screen a lobby's Return leads to.
enum ParentMenuState { pNewGame = 0, pMasterServer = 1, pLanGame = 2 };

// The lobby host: not built yet; the screen says so and leads back to the top
// menu. It keeps what it was opened with: whether network slots open, the
// parent screen, automatic start, the given game settings (a copy, or none),
// the headless server's mode and the scenario to load. In the headless mode
// it draws nothing and says on standard output that the lobby is not built,
// while the server's console goes on running.
class MenuStateCustomGame : public MenuStateStandIn {
public:
    MenuStateCustomGame(Program *program, MainMenu *mainMenu, bool openNetworkSlots = false,
                        ParentMenuState parentMenuState = pNewGame, bool autostart = false,
                        const GameSettings *settings = nullptr, bool masterserverMode = false,
                        const std::string &autoloadScenarioName = "");

    bool isHeadlessServerMode() const override { return masterserverMode; }

    bool getOpenNetworkSlots() const { return openNetworkSlots; }
    ParentMenuState getParentMenuState() const { return parentMenuState; }
    bool getAutostart() const { return autostart; }
    const GameSettings *getSettings() const { return settings.get(); }
    bool getMasterserverMode() const { return masterserverMode; }
    const std::string &getAutoloadScenarioName() const { return autoloadScenarioName; }

private:
    bool openNetworkSlots;
    ParentMenuState parentMenuState;
    bool autostart;
    std::unique_ptr<GameSettings> settings;
    bool masterserverMode;
    std::string autoloadScenarioName;
};

}}  // namespace Zorvan::Game
