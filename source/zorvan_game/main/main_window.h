#pragma once

#include <string>

#include "facilities/popup_menu.h"
#include "platform/sdl/window_gl.h"

namespace Zorvan { namespace Game {

class Program;
class ProgramState;

// The game's one window. It owns the program, turns window coordinates into
// the virtual screen of Metrics, passes every event to the program and its
// current state, and handles the global hot keys (settings reload,
// screenshots, the language switch, the system pointer, the debug overlay).
class MainWindow : public Shared::Platform::WindowGl {
public:
    explicit MainWindow(Program *program);
    ~MainWindow() override;

    Program *getProgram() { return program; }
    // The program was deleted by someone else (the error path).
    void releaseProgram() { program = nullptr; }

    bool isLanguageSwitchPending() const { return languageSwitchPending; }
    const std::string &getPendingLanguage() const { return pendingLanguage; }
    void clearLanguageSwitch() {
        languageSwitchPending = false;
        pendingLanguage.clear();
    }

    // The language pop-up (Ctrl with "SwitchLanguage"): every installed
    // language as "name-native name", then "Exit", which only closes it.
    void showLanguages();
    // Switches to language, or to the next installed one when it is empty;
    // the state rebuilds its texts and its console names the new language.
    void switchLanguage(std::string language);
    virtual void renderLanguageMenu();
    const PopupMenu &getLanguageMenu() const { return languageMenu; }
    int getLanguageMenuCancelIndex() const { return languageMenuCancelIndex; }

    int getDesiredScreenWidth();
    int getDesiredScreenHeight();
    // Leaving full screen returns to the size of the settings.
    int getWindowedWidth() override;
    int getWindowedHeight() override;
    void takeScreenshot();

    // Handlers of the window base, public for the event pump's tests.
    void eventMouseDown(int x, int y, Shared::Platform::MouseButton button) override;
    void eventMouseUp(int x, int y, Shared::Platform::MouseButton button) override;
    void eventMouseMove(int x, int y, const Shared::Platform::MouseState *state) override;
    void eventMouseDoubleClick(int x, int y, Shared::Platform::MouseButton button) override;
    void eventMouseWheel(int x, int y, int zDelta) override;
    void eventKeyDown(SDL_KeyboardEvent key) override;
    void eventKeyUp(SDL_KeyboardEvent key) override;
    void eventKeyPress(SDL_KeyboardEvent key) override;
    bool eventTextInput(std::string text) override;
    bool eventSdlKeyDown(SDL_KeyboardEvent key) override;
    void eventResize() override;
    void eventClose() override;
    void setFullscreen(bool fullscreen) override;
    void eventWindowEvent(SDL_WindowEvent event) override;

private:
    // The state's handlers of one mouse event, by button.
    struct ButtonHandlers {
        void (ProgramState::*left)(int, int);
        void (ProgramState::*center)(int, int);
        void (ProgramState::*right)(int, int);
    };
    void forwardMouseButton(const char *handler, int x, int y, Shared::Platform::MouseButton button,
                            const ButtonHandlers &handlers);
    Program *requireProgram(const char *handler);
    void toVirtual(int x, int y, int &virtualX, int &virtualY);
    bool testHotKeys(SDL_KeyboardEvent key);

    Program *program;
    // True when the click fell on the visible language pop-up.
    bool clickLanguageMenu(int x, int y);

    PopupMenu languageMenu;
    int languageMenuCancelIndex = -1;
    bool languageSwitchPending = false;
    std::string pendingLanguage;
};

}}  // namespace Zorvan::Game
