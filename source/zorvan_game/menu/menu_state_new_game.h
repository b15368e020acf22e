#pragma once

#include "facilities/graphic_button.h"
#include "menu/menu_state.h"

namespace Zorvan { namespace Game {

// The chooser between the top menu and every way into a match: tutorial,
// scenario, custom game, internet games, LAN or direct join, and Return.
// Opening it ends any network role left from an earlier lobby or match.
class MenuStateNewGame : public MenuState {
public:
    MenuStateNewGame(Program *program, MainMenu *mainMenu);

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override;
    void keyDown(SDL_KeyboardEvent key) override;
    void reloadUI() override;

    const GraphicButton &getButtonTutorial() const { return buttonTutorial; }
    const GraphicButton &getButtonScenario() const { return buttonScenario; }
    const GraphicButton &getButtonCustomGame() const { return buttonCustomGame; }
    const GraphicButton &getButtonMasterserverGame() const { return buttonMasterserverGame; }
    const GraphicButton &getButtonJoinGame() const { return buttonJoinGame; }
    const GraphicButton &getButtonReturn() const { return buttonReturn; }

private:
    void setTexts();
    void endPreviousNetwork();
    // The screen the internet button opens: the browser, or the blocking
    // scenario when the settings name one that exists.

    GraphicButton buttonCustomGame;
    GraphicButton buttonScenario;
    GraphicButton buttonJoinGame;
    GraphicButton buttonMasterserverGame;
    GraphicButton buttonTutorial;
    GraphicButton buttonReturn;
    bool networkEnded = false;
};

}}  // namespace Zorvan::Game
