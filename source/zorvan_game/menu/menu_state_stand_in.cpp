/*
 * Shows a title, a line of text and a return button, and leads back to the top menu: a click on
 * the button and the exit key both end in returnToTopMenu. The constructor and reloadUI share
 * setTexts, which is why the title's key is kept rather than its finished text.
 */
#include "menu/menu_state_stand_in.h"

#include "global/core_data.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "sound/sound_renderer.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

MenuStateStandIn::MenuStateStandIn(Program *program, MainMenu *mainMenu, const std::string &screenName,
                                   const char *container, const std::string &titleKey)
    : MenuState(program, mainMenu, screenName),
      titleKey(titleKey),
      labelTitle(container, "labelTitle"),
      labelNotBuilt(container, "labelNotBuilt"),
      buttonReturn(container, "buttonReturn") {
    containerName = container;
    labelTitle.init(500, 460, 70, 20, true, menuTextColor);
    labelTitle.setFont(CoreData::getInstance().getMenuFontBig());
    labelTitle.setFont3D(CoreData::getInstance().getMenuFontBig3D());
    labelNotBuilt.init(500, 400, 70, 20, true, menuTextColor);
    buttonReturn.init(400, 300, 200, 22);
    setTexts();
    // Comes after the init calls, so that the default positions do not overwrite the custom
    // properties.
    GraphicComponent::applyAllCustomProperties(containerName);
}

void MenuStateStandIn::setTexts() {
    labelTitle.setText(text(titleKey));
    labelNotBuilt.setText(text("ScreenNotBuiltYet"));
    buttonReturn.setText(text("Return"));
}

// The top menu is built while this screen is still the current one. Both callers stop after this
// call, since setState has by then put another screen in its place.
void MenuStateStandIn::returnToTopMenu() {
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundB());
    mainMenu->setState(makeMenuScreen("root", program, mainMenu));
}

void MenuStateStandIn::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    if (buttonReturn.mouseClick(x, y)) {
        returnToTopMenu();
    }
}

void MenuStateStandIn::mouseMove(int x, int y, const void *) { buttonReturn.mouseMove(x, y); }

void MenuStateStandIn::render() {
    // Leaves before the renderer is asked for, as headless mode draws nothing.
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    renderer.renderLabel(&labelTitle);
    renderer.renderLabel(&labelNotBuilt);
    renderer.renderButton(&buttonReturn);
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

void MenuStateStandIn::keyDown(SDL_KeyboardEvent key) {
    // Tested first, so that the exit key does not also reach the layout key handling.
    if (isBoundKey("ExitKey", key)) {
        returnToTopMenu();
        return;
    }
    handleLayoutSaveKey(key);
}

void MenuStateStandIn::reloadUI() {
    setTexts();
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
