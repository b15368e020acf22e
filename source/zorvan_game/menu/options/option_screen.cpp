/*
 * Carries what the options screens share: the row of tabs, Save and Return, a message box and the
 * handling of errors. A derived screen calls initFrame while it builds itself and offers its own
 * handleClick, which mouseClick wraps so that exceptions end in the message box. Inside it the
 * screen asks clickClosesMainMessageBox first and clickReturnOrTab later; true from either means
 * the click is used up. Changing tabs creates the next screen and hands it to the main menu.
 */
#include "menu/options/option_screen.h"

#include "global/core_data.h"
#include "graphics/renderer.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"
#include "menu/options/menu_state_keysetup.h"
#include "menu/options/menu_state_options.h"
#include "menu/options/menu_state_options_graphics.h"
#include "menu/options/menu_state_options_network.h"
#include "menu/options/menu_state_options_sound.h"
#include "sound/sound_renderer.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/error_reason.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Both arrays are indexed by the Tab value, as is tabButtons, so a new tab needs its entry at the
// same place in all three and a case in openTab.
const char *const tabNames[OptionScreen::tabCount] = {"buttonAudioSection", "buttonVideoSection", "buttonMiscSection",
                                                      "buttonNetworkSettings", "buttonKeyboardSetup"};
const char *const tabTextKeys[OptionScreen::tabCount] = {"Audio", "Video", "Misc", "Network", "Keyboardsetup"};

}  // namespace

// The container name keys the widgets to one screen, and ownTab marks the tab that belongs to it.
// No positions or texts are set here; that is left to initFrame.
OptionScreen::OptionScreen(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot, const char *container,
                           Tab ownTab)
    : MenuState(program, mainMenu, "config"),
      buttonOk(container, "buttonOk"),
      buttonReturn(container, "buttonReturn"),
      tabButtons{GraphicButton(container, tabNames[0]), GraphicButton(container, tabNames[1]),
                 GraphicButton(container, tabNames[2]), GraphicButton(container, tabNames[3]),
                 GraphicButton(container, tabNames[4])},
      mainMessageBox(container, "mainMessageBox"),
      parentStateSlot(parentStateSlot),
      ownTab(ownTab) {
    containerName = container;
    // The screens' own lines ("SettingsSaved") belong to nobody and are kept.
    console.setOnlyChatMessagesInStoredLines(false);
}

// Must run before the frame is drawn or clicked. The font is set on the tabs alone.
void OptionScreen::initFrame() {
    CoreData &coreData = CoreData::getInstance();
    for (int tab = 0; tab < tabCount; ++tab) {
        GraphicButton &button = tabButtons[tab];
        button.registerGraphicComponent(containerName, tabNames[tab]);
        // The screen's own tab is taller but ends at the same upper edge: 700 + 50 and 720 + 30
        // both give 750. The tabs stand side by side, 200 wide, from x 0 to 1000.
        if (tab == ownTab) {
            button.init(200 * tab, 700, 200, 50);
        } else {
            button.init(200 * tab, 720, 200, 30);
        }
        button.setFont(coreData.getMenuFontVeryBig());
        button.setFont3D(coreData.getMenuFontVeryBig3D());
        button.setText(text(tabTextKeys[tab]));
    }
    buttonOk.init(170, 50, 100, 22);
    buttonReturn.init(280, 50, 100, 22);
    mainMessageBox.init(text("Ok"));
    mainMessageBox.setEnabled(false);
    setFrameTexts();
}

// Also serves a change of language while the screen is open.
void OptionScreen::setFrameTexts() {
    for (int tab = 0; tab < tabCount; ++tab) tabButtons[tab].setText(text(tabTextKeys[tab]));
    buttonOk.setText(text("Save"));
    buttonReturn.setText(text("Return"));
    // The box is initialised again to renew its button text. Its state is read before and put back
    // after, so an open box stays open and a closed one closed.
    const bool shown = mainMessageBox.getEnabled();
    mainMessageBox.init(text("Ok"));
    mainMessageBox.setEnabled(shown);
}

void OptionScreen::renderTabs() const {
    Renderer &renderer = Renderer::getInstance();
    for (const GraphicButton &button : tabButtons) renderer.renderButton(&button);
}

void OptionScreen::renderSaveAndReturn() const {
    Renderer &renderer = Renderer::getInstance();
    renderer.renderButton(&buttonOk);
    renderer.renderButton(&buttonReturn);
}

void OptionScreen::moveOverFrame(int x, int y) {
    if (mainMessageBox.getEnabled()) mainMessageBox.mouseMove(x, y);
    buttonOk.mouseMove(x, y);
    buttonReturn.mouseMove(x, y);
    for (GraphicButton &button : tabButtons) button.mouseMove(x, y);
}

// The one place where exceptions from a screen's click handling are caught, among them those of a
// next screen that fails to load. The click is abandoned before the error is shown.
void OptionScreen::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    try {
        handleClick(x, y);
    } catch (const std::exception &error) {
        abandonClick();
        showError(error);
    }
}

// Returns true whenever the box was open, even if the click missed its button, so that nothing
// beneath the box reacts. The box closes only when its button is hit.
bool OptionScreen::clickClosesMainMessageBox(int x, int y) {
    if (!mainMessageBox.getEnabled()) return false;
    int button = -1;
    if (mainMessageBox.mouseClick(x, y, button)) {
        playClick();
        mainMessageBox.setEnabled(false);
    }
    return true;
}

// Tells whether the click hit Return or a tab. After true the caller should return at once, since
// the main menu may already have a new state. tabSlot is what the next screen receives as its
// parent slot.
bool OptionScreen::clickReturnOrTab(int x, int y, MainMenu **tabSlot) {
    if (buttonReturn.mouseClick(x, y)) {
        returnToTopMenu();
        return true;
    }
    const Tab tab = tabAt(x, y);
    // tabCount is no tab but the answer for "none hit".
    if (tab == tabCount) return false;
    openTab(tab, tabSlot);
    return true;
}

OptionScreen::Tab OptionScreen::tabAt(int x, int y) {
    for (int tab = 0; tab < tabCount; ++tab) {
        if (tabButtons[tab].mouseClick(x, y)) return static_cast<Tab>(tab);
    }
    return tabCount;
}

void OptionScreen::playClick() const {
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
}

// A click on the screen's own tab gives the sound and nothing else, so unsaved choices stay.
void OptionScreen::openTab(Tab tab, MainMenu **slot) {
    playClick();
    if (tab == ownTab) return;
    MenuState *next = nullptr;
    switch (tab) {
    case tabAudio: next = new MenuStateOptionsSound(program, mainMenu, slot); break;
    case tabVideo: next = new MenuStateOptionsGraphics(program, mainMenu, slot); break;
    case tabMisc: next = new MenuStateOptions(program, mainMenu, slot); break;
    case tabNetwork: next = new MenuStateOptionsNetwork(program, mainMenu, slot); break;
    case tabKeyboard: next = new MenuStateKeysetup(program, mainMenu, slot); break;
    case tabCount: break;
    }
    // The next screen is fully constructed before the switch. If its constructor throws, this line
    // is not reached, the current screen stays and mouseClick shows the error.
    if (next != nullptr) mainMenu->setState(next);
}

void OptionScreen::returnToTopMenu() {
    playClick();
    // Clears the opener's pointer through the slot before leaving; a screen opened without a slot
    // skips this.
    if (parentStateSlot != nullptr) *parentStateSlot = nullptr;
    mainMenu->setState(new MenuStateRoot(program, mainMenu));
}

void OptionScreen::showMainMessageBox(const std::string &message, const std::string &header) {
    showMessageBox(mainMessageBox, message, header, false);
}

// The log gets the full error text, the player the shorter form from errorReason.
void OptionScreen::showError(const std::exception &error) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error detected:\n%s\n", __FILE__,
                             __FUNCTION__, __LINE__, error.what());
    showMainMessageBox(std::string("Error: ") + Shared::Util::errorReason(error), "Error detected");
}

void OptionScreen::reportSaved() {
    console.addLine(text("SettingsSaved"), false, -1, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));
}

// Never returns normally: it logs the cause and throws talvor_runtime_error with the cause's text
// appended. The caller passes its own name, as __FUNCTION__ here would name this helper.
void OptionScreen::failLoading(const std::exception &error, const char *function) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error loading options: %s\n", __FILE__,
                             function, __LINE__, error.what());
    throw Shared::Platform::talvor_runtime_error(std::string("Error loading options msg: ") + error.what());
}

}}  // namespace Zorvan::Game
