/*
 * Lists the key bindings in a scrolling column and lets the player give a binding a new key. A
 * click on a row selects it, keyDown() notes the key and shows its details, and keyUp() stores the
 * key's name for the selected row and ends the selection. Changes gather in userProperties and
 * reach the key file only through save(); leaving by Return drops them. Bindings, buttons and
 * labels are parallel lists that share one index, and the scroll bar picks the part of them that
 * is placed, drawn and clickable.
 */
#include "menu/options/menu_state_keysetup.h"

#include <cstdio>

#include <algorithm>

#include "global/config.h"
#include "global/core_data.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"
#include "platform/sdl/key_codes.h"
#include "platform/sdl/text_encoding.h"
#include "sound/sound_renderer.h"
#include "platform/common/file_utils.h"
#include "util/headless_mode.h"
#include "util/error_reason.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const char *const container = "KeySetup";
const char *const unknownKeyName = "unknown key";
const Shared::Graphics::Vec4f selectedRowColour(1.0f, 1.0f, 0.0f, 1.0f);

// Reading, saving and resetting all go through this one pair of files: the standard keys and the
// player's own.
Config &keysConfig() {
    return Config::getInstance(Config::TypePair(cfgMainKeys, cfgUserKeys),
                               Config::FileNamePair("zorvankeys.ini", "zorvanuserkeys.ini"));
}

// A key without a name can come back as an empty text or as the placeholder; neither may be shown
// or stored as a key.
bool usableName(const std::string &name) { return !name.empty() && name != unknownKeyName; }

void playClickB() { SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundB()); }

}  // namespace

MenuStateKeysetup::MenuStateKeysetup(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot)
    : OptionScreen(program, mainMenu, parentStateSlot, container, tabKeyboard),
      buttonDefaults(container, "buttonDefaults"),
      labelTitle(container, "labelTitle"),
      labelTestTitle(container, "labelTestTitle"),
      labelTestValue(container, "labelTestValue"),
      keyScrollBar(container, "keyScrollBar") {
    // Caught inside the constructor, because a constructor that throws does not run the
    // destructor, which frees the rows.
    try {
        build();
    } catch (const std::exception &error) {
        // The screen stays usable with the rows built before the failure.
        showError(error);
    }
}

MenuStateKeysetup::~MenuStateKeysetup() { cleanup(); }

// The vectors own their elements through plain pointers. Clearing them after the deletes leaves
// nothing for a second call to delete.
void MenuStateKeysetup::cleanup() {
    for (size_t i = bindingButtons.size(); i-- > 0;) delete bindingButtons[i];
    for (size_t i = bindingLabels.size(); i-- > 0;) delete bindingLabels[i];
    bindingButtons.clear();
    bindingLabels.clear();
}

void MenuStateKeysetup::build() {
    CoreData &coreData = CoreData::getInstance();
    initFrame();
    buttonDefaults.init(400, 50, 125, buttonOk.getH());
    labelTitle.init(375, 650, 70, 20, false, menuTextColor);
    labelTitle.setFont(coreData.getMenuFontVeryBig());
    labelTitle.setFont3D(coreData.getMenuFontVeryBig3D());
    labelTestTitle.init(listX, 155, 70, 20, false, menuTextColor);
    labelTestValue.init(listX, 127, 70, 20, false, menuTextColor);
    labelTestValue.setFont(coreData.getMenuFontBig());
    labelTestValue.setFont3D(coreData.getMenuFontBig3D());
    labelTestValue.setRenderBackground(true);
    labelTestValue.setMaxEditRenderWidth(bindingButtonWidth);
    setTexts();
    keyScrollBar.init(listX + bindingButtonWidth + 120, 200, false, 400, 20);
    keyScrollBar.setVisibleSize(visibleRowCount);
    mergedBindings = keysConfig().getMergedProperties();
    userProperties.clear();
    keyScrollBar.setElementCount(static_cast<int>(mergedBindings.size()));
    keyScrollBar.setVisibleStart(0);
    buildRows();
}

// All rows start at the same height; update() gives the visible ones their places.
void MenuStateKeysetup::buildRows() {
    for (size_t i = 0; i < mergedBindings.size(); ++i) {
        const std::string shown = displayName(mergedBindings[i].second);
        auto *button = new GraphicButton(container, "ScrollButton" + std::to_string(i));
        button->init(listX, firstRowY, bindingButtonWidth, rowHeight);
        button->setText(mergedBindings[i].first);
        bindingButtons.push_back(button);
        auto *label = new GraphicLabel(container, "ScrollLabel" + std::to_string(i));
        label->init(listX + bindingButtonWidth + 5, firstRowY, 100, 20, false, menuTextColor);
        label->setRenderBackground(true);
        label->setMaxEditRenderWidth(105);
        label->setText("  " + shown);
        bindingLabels.push_back(label);
    }
}

// Turns a stored key text into the name shown: the text becomes a key code, and the code becomes
// the name SDL has for it. A text that gives no usable name is shown as stored.
std::string MenuStateKeysetup::displayName(const std::string &value) {
    if (value.empty()) return value;
    int code = 0;
    try {
        code = Config::translateKeyName(value);
    } catch (const std::exception &error) {
        // A key text the bindings cannot read (a hand-edited file) is listed
        // as it is written, so that the player sees it and can bind the key.
        SystemFlags::handleDebug(SystemFlags::debugError, "The key set-up lists the key text [%s] as written: %s\n",
                                 value.c_str(), Shared::Util::errorReason(error).c_str());
        return value;
    }
    std::string name;
    // Only codes from 1 to 511 are looked up; any other code leaves the name empty, and the stored
    // text is returned.
    if (code >= 1 && code <= 511) {
        // SDL's key codes for letters are the lower-case ones: 65 for A becomes 97.
        if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
        name = SDL_GetKeyName(code);
    }
    return usableName(name) ? name : value;
}

// A single digit is stored in quotes, 5 as '5'; longer names such as F5 pass unchanged.
std::string MenuStateKeysetup::storedName(const std::string &keyName) {
    if (keyName.size() == 1 && keyName[0] >= '0' && keyName[0] <= '9') return "'" + keyName + "'";
    return keyName;
}

void MenuStateKeysetup::setTexts() {
    labelTitle.setText(text("KeyboardsetupL"));
    labelTestTitle.setText(text("KeyboardsetupTest"));
    buttonDefaults.setText(text("Defaults"));
    labelTestValue.setText("");
}

int MenuStateKeysetup::visibleEnd() const {
    // The rows built, which are every binding's unless building them failed.
    return std::min(getRowCount(), keyScrollBar.getVisibleStart() + visibleRowCount);
}

void MenuStateKeysetup::update() {
    const int start = keyScrollBar.getVisibleStart();
    for (int i = start; i < visibleEnd(); ++i) {
        // The first visible row sits at firstRowY and each next one rowPitch lower. Rows outside
        // the range keep an old height, so drawing and clicks have to use the same range.
        const int y = firstRowY - (i - start) * rowPitch;
        bindingButtons[i]->setY(y);
        bindingLabels[i]->setY(y);
    }
    console.update();
}

void MenuStateKeysetup::handleClick(int x, int y) {
    // While the message box is open, the scroll bar, the bottom buttons and the rows get no click.
    if (mainMessageBox.getEnabled()) {
        int button = -1;
        if (mainMessageBox.mouseClick(x, y, button)) {
            playClick();
            if (button == 0) mainMessageBox.setEnabled(false);
        }
    } else if (keyScrollBar.mouseClick(x, y)) {
        playClickB();
    } else if (clickBottomButtons(x, y)) {
        if (parentStateSlot != nullptr) return;
    } else {
        for (int i = keyScrollBar.getVisibleStart(); i < visibleEnd(); ++i) {
            if (bindingButtons[i]->mouseClick(x, y)) {
                selectedBindingIndex = i;
                // A key noted before the selection must not count for it: with 0 here, keyUp()
                // binds nothing until a new keyDown().
                hotkeyChar = 0;
                break;
            }
        }
    }
    if (!showsTabs()) return;
    const Tab tab = tabAt(x, y);
    if (tab != tabCount) openTab(tab, parentStateSlot);
}

bool MenuStateKeysetup::clickBottomButtons(int x, int y) {
    if (buttonReturn.mouseClick(x, y)) {
        playClickB();
        leave();
    } else if (buttonDefaults.mouseClick(x, y)) {
        playClickB();
        restoreDefaults();
    } else if (buttonOk.mouseClick(x, y)) {
        playClickB();
        save();
    } else {
        return false;
    }
    return true;
}

void MenuStateKeysetup::leave() {
    if (parentStateSlot != nullptr) {
        // The match deletes its menu, and this screen with it, once the
        // event has returned.
        *parentStateSlot = nullptr;
        return;
    }
    mainMenu->setState(new MenuStateRoot(program, mainMenu));
}

// The order matters: the player's key file is removed, the settings are reloaded without it, and
// only then is a new screen built, which lists the bindings it reads at that moment. With a parent
// slot the screen closes instead.
void MenuStateKeysetup::restoreDefaults() {
    Config &keys = keysConfig();
    const std::string userFile = keys.getFileName(true);
    const bool removed = Shared::PlatformCommon::removeFile(userFile);
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] delete file [%s] returned %d\n", __FILE__,
                             __FUNCTION__, __LINE__, userFile.c_str(), removed);
    keys.reload();
    if (parentStateSlot != nullptr) {
        leave();
        return;
    }
    mainMenu->setState(new MenuStateKeysetup(program, mainMenu, nullptr));
}

void MenuStateKeysetup::save() {
    // Without changes no file is written, but reportSaved() still runs.
    if (!userProperties.empty()) {
        Config &keys = keysConfig();
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] save file [%s] userProperties.size() = %zu\n", __FILE__,
                                 __FUNCTION__, __LINE__, keys.getFileName(true).c_str(), userProperties.size());
        keys.setUserEntries(userProperties);
        keys.save();
        keys.reload();
    }
    reportSaved();
}

void MenuStateKeysetup::mouseUp(int x, int y, Shared::Platform::MouseButton button) {
    if (button == Shared::Platform::mbLeft) keyScrollBar.mouseUp(x, y);
}

void MenuStateKeysetup::mouseMove(int x, int y, const void *mouseState) {
    buttonOk.mouseMove(x, y);
    buttonReturn.mouseMove(x, y);
    buttonDefaults.mouseMove(x, y);
    if (showsTabs()) {
        for (GraphicButton &tab : tabButtons) tab.mouseMove(x, y);
    }
    for (int i = keyScrollBar.getVisibleStart(); i < visibleEnd(); ++i) bindingButtons[i]->mouseMove(x, y);
    const auto *state = static_cast<const Shared::Platform::MouseState *>(mouseState);
    // A missing mouse state counts as no button held, so the bar only gets the movement; with the
    // left button down the movement drags it.
    if (state != nullptr && state->get(Shared::Platform::mbLeft)) {
        keyScrollBar.mouseDrag(x, y);
    } else {
        keyScrollBar.mouseMove(x, y);
    }
}

void MenuStateKeysetup::eventMouseWheel(int x, int y, int zDelta) { keyScrollBar.mouseWheel(x, y, zDelta, true); }

void MenuStateKeysetup::keyDown(SDL_KeyboardEvent key) {
    // Stays set until a key is released, when keyUp() can turn it into a binding.
    hotkeyChar = Shared::Platform::extractKeyPressed(key);
    const std::string name = SDL_GetKeyName(hotkeyChar);
    char character[20] = "";
    std::snprintf(character, sizeof(character), "%c", static_cast<char>(hotkeyChar));
    char *utf8 = Shared::Platform::latin1ToUtf8(character);
    // The converted text is an array this method has to free; it is copied before the delete[],
    // and a null result becomes an empty text.
    const std::string characterText = utf8 != nullptr ? utf8 : "";
    delete[] utf8;
    // Reads as name [character][key symbol][noted key][modifiers], the last three as numbers.
    labelTestValue.setText("  " + name + " [" + characterText + "][" + std::to_string(key.keysym.sym) + "][" +
                           std::to_string(hotkeyChar) + "][" + std::to_string(key.keysym.mod) + "]");
}

// With a row selected, any release ends the selection, whether or not a key was bound. Without a
// key noted since the click, or with a key that has no usable name, the binding stays as it was.
void MenuStateKeysetup::keyUp(SDL_KeyboardEvent key) {
    if (selectedBindingIndex < 0) return;
    if (hotkeyChar != 0 && selectedBindingIndex < getRowCount()) {
        std::string name = SDL_GetKeyName(key.keysym.sym);
        // Keypad keys keep their own names rather than the character they make.
        if (name.compare(0, 7, "Keypad ") != 0) name = SDL_GetKeyName(hotkeyChar);
        if (usableName(name)) {
            bindingLabels[selectedBindingIndex]->setText(name);
            const std::string stored = storedName(name);
            const std::string &binding = mergedBindings[selectedBindingIndex].first;
            // A binding changed twice keeps one entry: first A, then B leaves only B to be saved.
            auto entry = std::find_if(userProperties.begin(), userProperties.end(),
                                      [&binding](const std::pair<std::string, std::string> &pair) {
                                          return pair.first == binding;
                                      });
            if (entry != userProperties.end()) {
                entry->second = stored;
            } else {
                userProperties.emplace_back(binding, stored);
            }
        }
    }
    selectedBindingIndex = -1;
    hotkeyChar = 0;
}

void MenuStateKeysetup::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    // The message box takes the place of the buttons and the list, while the console and the
    // program's own box are drawn in either case.
    if (mainMessageBox.getEnabled()) {
        renderer.renderMessageBox(&mainMessageBox);
    } else {
        renderer.renderButton(&buttonReturn);
        renderer.renderButton(&buttonDefaults);
        renderer.renderButton(&buttonOk);
        if (showsTabs()) renderTabs();
        renderer.renderLabel(&labelTitle);
        renderer.renderLabel(&labelTestTitle);
        renderer.renderLabelWithBackground(&labelTestValue);
        for (int i = keyScrollBar.getVisibleStart(); i < visibleEnd(); ++i) {
            // The row waiting for a key is drawn in yellow; the others pass no colour.
            renderer.renderButton(bindingButtons[i], i == selectedBindingIndex ? &selectedRowColour : nullptr);
            renderer.renderLabelWithBackground(bindingLabels[i]);
        }
        renderer.renderScrollBar(&keyScrollBar);
    }
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

void MenuStateKeysetup::reloadUI() {
    setTexts();
    buttonOk.setText(text("Save"));
    buttonReturn.setText(text("Return"));
    // The state is kept across init(), so a message open during the reload stays open with its new
    // button text.
    const bool shown = mainMessageBox.getEnabled();
    mainMessageBox.init(text("Ok"));
    mainMessageBox.setEnabled(shown);
}

}}  // namespace Zorvan::Game
