#pragma once

#include <exception>
#include <string>

#include "facilities/graphic_button.h"
#include "facilities/graphic_message_box.h"
#include "menu/menu_state.h"

namespace Zorvan { namespace Game {

// What the option screens share: the tab row along the top that leads from
// one to the next, Save and Return at the bottom, the main message box, and
// parentStateSlot, the opener's pointer to the menu that shows the options
// over a running match (null from the top menu).
//
// Leaving over a match only clears that pointer: the match deletes the menu,
// and the screen with it, once the event that left has returned, so a
// screen never deletes itself inside its own handler.
class OptionScreen : public MenuState {
public:
    enum Tab { tabAudio, tabVideo, tabMisc, tabNetwork, tabKeyboard, tabCount };

    MainMenu **getParentStateSlot() const { return parentStateSlot; }
    const GraphicButton &getButtonOk() const { return buttonOk; }
    const GraphicButton &getButtonReturn() const { return buttonReturn; }
    const GraphicButton &getTabButton(Tab tab) const { return tabButtons[tab]; }
    const GraphicMessageBox &getMainMessageBox() const { return mainMessageBox; }

    // Every click goes through handleClick; an error inside it is shown in
    // the main message box and the screen stays.
    void mouseClick(int x, int y, Shared::Platform::MouseButton button) final;

protected:
    OptionScreen(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot, const char *container,
                 Tab ownTab);

    // Places Save, Return, the tab row (the own tab lower and taller) and the
    // message box with its one "Ok" button, hidden.
    void initFrame();
    // The texts of the frame's widgets, every tab's among them.
    void setFrameTexts();
    void renderTabs() const;
    void renderSaveAndReturn() const;
    void moveOverFrame(int x, int y);
    // The tab under the point, or tabCount.
    Tab tabAt(int x, int y);
    // Plays the click and opens the tab's screen (its own tab only clicks);
    // slot is what the new screen is given.
    void openTab(Tab tab, MainMenu **slot);
    // Return: clears the opener's slot (the match takes its input back and
    // deletes the menu later), then shows the top menu in this menu.
    void returnToTopMenu();
    // An error inside a handler: shown in the main message box and logged;
    // the screen stays.
    void showError(const std::exception &error);
    // The screen's console gets the "SettingsSaved" line.
    void reportSaved();
    void showMainMessageBox(const std::string &message, const std::string &header);
    void playClick() const;

    virtual void handleClick(int x, int y) = 0;
    // What a screen undoes when a click fails, before the error is shown.
    virtual void abandonClick() {}
    // A click while the main message box shows goes to the box alone; its
    // button closes it. False when the box is hidden.
    bool clickClosesMainMessageBox(int x, int y);
    // Return, or a tab of the row (opened with tabSlot): true when the click
    // was one of them.
    bool clickReturnOrTab(int x, int y, MainMenu **tabSlot);

    // The construction guard's failure: logged, then raised as
    // talvor_runtime_error("Error loading options msg: " + what).
    [[noreturn]] static void failLoading(const std::exception &error, const char *function);

    GraphicButton buttonOk;
    GraphicButton buttonReturn;
    GraphicButton tabButtons[tabCount];
    GraphicMessageBox mainMessageBox;
    MainMenu **parentStateSlot;
    const Tab ownTab;
};

}}  // namespace Zorvan::Game
