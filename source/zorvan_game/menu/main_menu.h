#pragma once

#include "graphics/vec.h"
#include "main/program/program_state.h"
#include "menu/menu_backdrop.h"

namespace Shared { namespace Graphics {
class VideoPlayer;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

class MenuState;

// The text colour of the menus' labels and buttons: white, or the setting
// "CustomMenuTextColor" while a MainMenu exists.
extern Shared::Graphics::Vec3f menuTextColor;

// The program state of the menus: it owns the current menu screen, hands it
// every input event, the update tick and the frame, and draws the animated
// backdrop under it. A screen replaces itself with setState from inside its
// own handlers: the screen left stays alive until the switch after it.
class MainMenu : public ProgramState {
public:
    // Widgets ignore clicks until their fade-in passes this.
    static constexpr float clickFadeThreshold = 0.2f;

    // Starts with the top menu. Raises talvor_runtime_error when the menu
    // description file or the top menu's camera is missing or malformed.
    explicit MainMenu(Program *program);
    ~MainMenu() override;

    // Makes newScreen (made with new; this menu owns it from now) current,
    // deletes the screen left at the switch before and starts the backdrop's
    // glide to the new screen's camera.
    void setState(MenuState *newScreen);
    void startMenuVideo();

    void render() override;
    void update() override;
    void init() override;
    void mouseDownLeft(int x, int y) override;
    void mouseDownRight(int x, int y) override;
    void mouseUpLeft(int x, int y) override;
    void mouseDoubleClickLeft(int x, int y) override;
    void mouseDoubleClickRight(int x, int y) override;
    void mouseMove(int x, int y, const void *mouseState) override;
    void eventMouseWheel(int x, int y, int zDelta) override;
    bool textInput(std::string text) override;
    void keyDown(SDL_KeyboardEvent key) override;
    void keyPress(SDL_KeyboardEvent key) override;
    void keyUp(SDL_KeyboardEvent key) override;
    bool isCapturingKeys() override;
    void consoleAddLine(const std::string &line) override;
    void reloadUI() override;

    MenuState *getCurrentScreen() const { return currentScreen; }
    static MenuState *getPreviousScreen() { return previousScreen; }
    // setState keeps the screen it replaces alive, since the handler that
    // asked for the change may still be running in it. Once the new screen
    // runs, that handler is over: the screen may go, and with it every task
    // thread it still runs.
    void deletePreviousScreen();
    const MenuBackdrop &getBackdrop() const { return backdrop; }
    MenuBackdrop &getBackdrop() { return backdrop; }

private:
    static bool clicksAllowed();

    MenuBackdrop backdrop;
    Shared::Graphics::VideoPlayer *menuVideo = nullptr;
    MenuState *currentScreen = nullptr;
    // One slot for the process: only one MainMenu exists at a time.
    static MenuState *previousScreen;
};

}}  // namespace Zorvan::Game
