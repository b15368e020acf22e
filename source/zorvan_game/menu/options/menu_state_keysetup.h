#pragma once

#include <string>
#include <utility>
#include <vector>

#include "facilities/graphic_label.h"
#include "facilities/graphic_scroll_bar.h"
#include "menu/options/option_screen.h"

namespace Zorvan { namespace Game {

// The hot keys: every entry of the key bindings as a row; a click on a row
// and the next key pressed bind that key to it, a live read-out shows every
// key pressed, and Save writes the changed entries into the user key file.
// Opened over a running match (with parentStateSlot) it shows no tabs, and
// Return or Defaults only clear the match's slot.
class MenuStateKeysetup : public OptionScreen {
public:
    typedef std::vector<std::pair<std::string, std::string>> Bindings;

    MenuStateKeysetup(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot);
    ~MenuStateKeysetup() override;

    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseUp(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseMove(int x, int y, const void *mouseState) override;
    // The wheel scrolls the list of a long key file.
    void eventMouseWheel(int x, int y, int zDelta) override;
    void render() override;
    void update() override;
    void keyDown(SDL_KeyboardEvent key) override;
    void keyUp(SDL_KeyboardEvent key) override;
    bool isCapturingKeys() override { return true; }
    void reloadUI() override;

    // The name a binding's key text shows: SDL's name of its key code, else
    // the text itself (also for a text that names no key, which is logged).
    static std::string displayName(const std::string &value);
    // What the key file stores for a captured key name: a digit between
    // apostrophes, any other name as it is.
    static std::string storedName(const std::string &keyName);

    const Bindings &getMergedBindings() const { return mergedBindings; }
    const Bindings &getUserProperties() const { return userProperties; }
    int getSelectedBindingIndex() const { return selectedBindingIndex; }
    int getRowCount() const { return static_cast<int>(bindingButtons.size()); }
    const GraphicButton &getBindingButton(int index) const { return *bindingButtons[index]; }
    const GraphicLabel &getBindingLabel(int index) const { return *bindingLabels[index]; }
    const GraphicButton &getButtonDefaults() const { return buttonDefaults; }
    const GraphicLabel &getLabelTestValue() const { return labelTestValue; }
    bool showsTabs() const { return parentStateSlot == nullptr; }
    // One past the last row shown.
    int getVisibleEnd() const { return visibleEnd(); }

private:
    void build();
    void buildRows();
    void setTexts();
    void handleClick(int x, int y) override;
    bool clickBottomButtons(int x, int y);
    void leave();
    void save();
    void restoreDefaults();
    int visibleEnd() const;
    void cleanup();

    GraphicButton buttonDefaults;
    GraphicLabel labelTitle;
    GraphicLabel labelTestTitle;
    GraphicLabel labelTestValue;
    GraphicScrollBar keyScrollBar;
    std::vector<GraphicButton *> bindingButtons;
    std::vector<GraphicLabel *> bindingLabels;
    Bindings mergedBindings;
    Bindings userProperties;
    int selectedBindingIndex = -1;
    SDL_Keycode hotkeyChar = 0;

    const int visibleRowCount = 13;
    const int firstRowY = 570;
    const int listX = 200;
    const int rowPitch = 30;
    const int rowHeight = 25;
    const int bindingButtonWidth = 400;
};

}}  // namespace Zorvan::Game
