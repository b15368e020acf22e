// The key set-up opened from the in-game menu: a menu of its own over the
// match, which gets every input event and the frame while it is open.

#include "game/game.h"
#include "graphics/renderer.h"
#include "menu/main_menu.h"
#include "menu/options/menu_state_keysetup.h"
#include "platform/sdl/window.h"

namespace Zorvan { namespace Game {

void Game::openKeySetup() {
    if (keySetupMenu != nullptr) return;
    keySetupMenu = new MainMenu(program);
    currentUIState = keySetupMenu;
    Renderer::getInstance().setCustomMainMenu(keySetupMenu);
    Shared::Platform::Window::setMouseCapture(false);
    keySetupMenu->init();
    // Opened with the match's slot, the screen shows no tabs and clears the
    // slot when it closes.
    keySetupMenu->setState(new MenuStateKeysetup(program, keySetupMenu, &currentUIState));
}

void Game::releaseClosedKeySetup() {
    if (currentUIState != nullptr || keySetupMenu == nullptr) return;
    MainMenu *closed = keySetupMenu;
    keySetupMenu = nullptr;
    Renderer::getInstance().setCustomMainMenu(nullptr);
    delete closed;
}

bool Game::isCapturingKeys() {
    return currentUIState != nullptr ? currentUIState->isCapturingKeys() : chatManager.getEditEnabled();
}

}}  // namespace Zorvan::Game
