#include "menu/menu_state_new_game.h"

#include <exception>

#include "global/auto_test.h"
#include "global/config.h"
#include "global/core_data.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "network/network_manager.h"
#include "sound/sound_renderer.h"
#include "util/headless_mode.h"
#include "util/error_reason.h"

namespace Zorvan { namespace Game {

namespace {

const char *const container = "NewGame";

}  // namespace

MenuStateNewGame::MenuStateNewGame(Program *program, MainMenu *mainMenu)
    // The top menu's camera, so that the backdrop stays still.
    : MenuState(program, mainMenu, "root") {
    containerName = container;
    const struct {
        GraphicButton *button;
        const char *name;
        int y;
    } layout[] = {{&buttonTutorial, "buttonTutorial", 465},
                  {&buttonScenario, "buttonScenario", 425},
                  {&buttonCustomGame, "buttonCustomGame", 385},
                  {&buttonMasterserverGame, "buttonMasterserverGame", 345},
                  {&buttonJoinGame, "buttonJoinGame", 305},
                  {&buttonReturn, "buttonReturn", 265}};
    for (const auto &entry : layout) {
        entry.button->registerGraphicComponent(container, entry.name);
        entry.button->init(400, entry.y, 200, 22);
    }
    setTexts();
    GraphicComponent::applyAllCustomProperties(containerName);
}

void MenuStateNewGame::setTexts() {
    buttonCustomGame.setText(text("CustomGame"));
    buttonScenario.setText(text("Scenario"));
    buttonJoinGame.setText(text("JoinGame"));
    buttonMasterserverGame.setText(text("JoinInternetGame"));
    buttonTutorial.setText(text("Tutorial"));
    buttonReturn.setText(text("Return"));
}

void MenuStateNewGame::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    endPreviousNetwork();
    const char *next = nullptr;
    if (buttonCustomGame.mouseClick(x, y)) {
        next = "custom-game";
    } else if (buttonScenario.mouseClick(x, y)) {
        next = "scenario";
    } else if (buttonJoinGame.mouseClick(x, y)) {
        next = "join-game";
    } else if (buttonMasterserverGame.mouseClick(x, y)) {
        next = "internet-games";
    } else if (buttonTutorial.mouseClick(x, y)) {
        next = "tutorial";
    } else if (buttonReturn.mouseClick(x, y)) {
        next = "root";
    }
    if (next == nullptr) return;
    MenuState *screen = nullptr;
    try {
        screen = makeMenuScreen(next, program, mainMenu);
    } catch (const std::exception &error) {
        // A screen that could not be built (the lobby stops all it started
        // first) leaves the chooser in place, which says why.
        program->showMessage(Shared::Util::errorReason(error));
        return;
    }
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundB());
    mainMenu->setState(screen);
}

void MenuStateNewGame::mouseMove(int x, int y, const void *) {
    for (GraphicButton *button : {&buttonCustomGame, &buttonScenario, &buttonJoinGame, &buttonMasterserverGame,
                                  &buttonTutorial, &buttonReturn}) {
        button->mouseMove(x, y);
    }
}

void MenuStateNewGame::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    for (const GraphicButton *button : {&buttonCustomGame, &buttonScenario, &buttonJoinGame,
                                        &buttonMasterserverGame, &buttonTutorial, &buttonReturn}) {
        renderer.renderButton(button);
    }
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

// The network of the screen before is ended once this screen is the menu's,
// not at construction: that screen still lives while this one is built, and a
// lobby's task threads use its server until its destructor has stopped them.
// The menu keeps that screen a while longer still, so it goes first.
void MenuStateNewGame::endPreviousNetwork() {
    if (networkEnded) return;
    if (mainMenu != nullptr && mainMenu->getCurrentScreen() == this) mainMenu->deletePreviousScreen();
    NetworkManager::getInstance().end();
    networkEnded = true;
}

void MenuStateNewGame::update() {
    endPreviousNetwork();
    if (Config::getInstance().getBool("AutoTest")) {
        // The automatic test goes on to the scenario list or the lobby.
        AutoTest::getInstance().updateNewGame(program, mainMenu);
        return;
    }
    console.update();
}

void MenuStateNewGame::keyDown(SDL_KeyboardEvent key) { handleLayoutSaveKey(key); }

void MenuStateNewGame::reloadUI() {
    setTexts();
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
