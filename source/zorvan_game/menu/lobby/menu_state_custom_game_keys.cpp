// The lobby host's keyboard: an edited label first, then the chat line of a
// network game, then the hot keys of the key bindings.
#include "menu/lobby/menu_state_custom_game.h"

#include <ctime>

#include "facilities/graphic_component.h"
#include "global/config.h"
#include "global/core_data.h"
#include "sound/sound.h"

using Shared::Platform::MutexLocker;

namespace Zorvan { namespace Game {

namespace {

// Routes key events and typed text to one receiver at a time, with activeInputLabel as the switch.
// While it is set, the edit helpers get its address, so they can end the edit by clearing it;
// otherwise the chat manager gets the input when the lobby has network settings. A changed label
// goes through markLabelEdit, which flags the settings as changed.
const Shared::Graphics::Vec3f consoleWhite(1.0f, 1.0f, 1.0f);

}  // namespace

// The flag and its time are written together under the task locks, as in PlayNow. Without network
// settings both stay as they are.
void MenuStateCustomGame::markLabelEdit() {
    TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
    if (hasNetworkGameSettings()) {
        needToSetChangedGameSettings = true;
        lastSetChangedGameSettings = std::time(nullptr);
    }
    releaseLocks(locks);
}

void MenuStateCustomGame::keyDown(SDL_KeyboardEvent key) {
    if (headlessServerMode) return;
    if (activeInputLabel != nullptr) {
        // Every key belongs to the label while it is edited.
        if (editLabelKeyDown(key, &activeInputLabel)) markLabelEdit();
        return;
    }
    // The chat goes first, so the test below sees the edit state this key leaves behind.
    if (hasNetworkGameSettings()) chatManager.keyDown(key);
    if (chatManager.getEditEnabled() || shiftHeld()) return;
    if (isBoundKey("ShowFullConsole", key)) {
        showFullConsole = true;
    } else if (isBoundKey("ToggleMusic", key)) {
        const std::string line = toggleMenuMusic();
        if (!line.empty()) console.addLine(line, false, -1, consoleWhite);
    } else if (isBoundKey("SaveGUILayout", key)) {
        const bool saved = GraphicComponent::saveAllCustomProperties(containerName);
        console.addLine(text("GUILayoutSaved") + " [" + text(saved ? "Yes" : "No") + "]", false, -1, consoleWhite);
    }
}

void MenuStateCustomGame::keyPress(SDL_KeyboardEvent key) {
    if (headlessServerMode) return;
    if (activeInputLabel != nullptr) {
        // The helper may clear activeInputLabel; the copy still tells which label's name has to be
        // shown again.
        GraphicLabel *edited = activeInputLabel;
        if (editLabelKeyPress(key, &activeInputLabel)) markLabelEdit();
        if (activeInputLabel == nullptr) showNameOfEndedEdit(edited);
        return;
    }
    if (hasNetworkGameSettings()) chatManager.keyPress(key);
}

void MenuStateCustomGame::keyUp(SDL_KeyboardEvent key) {
    if (headlessServerMode || activeInputLabel != nullptr) return;
    if (hasNetworkGameSettings()) chatManager.keyUp(key);
    // Shift is not tested here as it is in keyDown, so letting go of the key while shift is down
    // still ends the full console.
    if (!chatManager.getEditEnabled() && isBoundKey("ShowFullConsole", key)) showFullConsole = false;
}

bool MenuStateCustomGame::textInput(const std::string &typed) {
    if (activeInputLabel == nullptr) {
        if (hasNetworkGameSettings()) chatManager.textInput(typed);
        return false;
    }
    const GraphicLabel *edited = activeInputLabel;
    // Typing the game name is no change of the match's settings.
    if (editLabelTextInput(typed, &activeInputLabel) && edited != &labelGameName) markLabelEdit();
    return false;
}

bool MenuStateCustomGame::isCapturingKeys() { return activeInputLabel != nullptr || chatManager.getEditEnabled(); }

}}  // namespace Zorvan::Game
