#pragma once

#include <string>

#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "menu/menu_state.h"

namespace Zorvan { namespace Game {

// The frame of a screen that the game does not have yet: its title, a line
// saying that it is not built yet, and Return (or the exit key) back to the
// top menu.
class MenuStateStandIn : public MenuState {
public:
    // titleKey: the language key of the screen's name.
    MenuStateStandIn(Program *program, MainMenu *mainMenu, const std::string &screenName, const char *container,
                     const std::string &titleKey);

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override { console.update(); }
    void keyDown(SDL_KeyboardEvent key) override;
    void reloadUI() override;

    const GraphicLabel &getLabelTitle() const { return labelTitle; }
    const GraphicLabel &getLabelNotBuilt() const { return labelNotBuilt; }
    const GraphicButton &getButtonReturn() const { return buttonReturn; }

private:
    void returnToTopMenu();
    void setTexts();

    std::string titleKey;
    GraphicLabel labelTitle;
    GraphicLabel labelNotBuilt;
    GraphicButton buttonReturn;
};

}}  // namespace Zorvan::Game
