#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "game/stats.h"

namespace Zorvan { namespace Game {

class Program;

// One screen of the program (intro, menus, match, battle end): it is drawn,
// updated and ticked by the main loop and receives the window's input. The
// base keeps what every screen shares: the pointer position and animation and
// the frame count behind the frame-rate cap.
class ProgramState {
public:
    explicit ProgramState(Program *program) : program(program) {}
    virtual ~ProgramState() = default;
    ProgramState(const ProgramState &) = delete;
    ProgramState &operator=(const ProgramState &) = delete;

    // True while the last second's frame count is within the cap; otherwise
    // sleeps the configured time when allowed and answers false.
    virtual bool checkFrameCap(bool sleepWhenOver);
    // The frame of a screen with nothing of its own: the program's message box
    // and the pointer.
    virtual void render();
    virtual void update() { mouse2dAnim = (mouse2dAnim + 1) % 100; }
    virtual void updateCamera() {}
    virtual void tick() {
        lastFps = fps;
        fps = 0;
    }
    virtual void init() {}
    virtual void load() {}
    virtual void spareHook() {}
    virtual void mouseDownLeft(int, int) {}
    virtual void mouseUpLeft(int, int) {}
    virtual void mouseUpRight(int, int) {}
    virtual void mouseUpCenter(int, int) {}
    virtual void mouseDownRight(int, int) {}
    virtual void mouseDownCenter(int, int) {}
    virtual void mouseDoubleClickLeft(int, int) {}
    virtual void mouseDoubleClickRight(int, int) {}
    virtual void mouseDoubleClickCenter(int, int) {}
    virtual void eventMouseWheel(int, int, int) {}
    virtual void mouseMove(int x, int y, const void *mouseState);
    virtual bool textInput(std::string) { return false; }
    virtual void keyDown(SDL_KeyboardEvent) {}
    virtual bool sdlKeyDown(SDL_KeyboardEvent) { return false; }
    virtual void keyUp(SDL_KeyboardEvent) {}
    virtual void keyPress(SDL_KeyboardEvent) {}
    virtual void rememberMousePosition(int x, int y) {
        startX = x;
        startY = y;
        mousePositionRemembered = true;
    }
    // Where the pointer is drawn until the next mouse event (virtual units).
    void placePointer(int x, int y) {
        mouseX = x;
        mouseY = y;
    }
    // Warps the pointer back to the remembered place; without one it stays
    // where it is.
    virtual void restoreMousePosition();
    virtual bool isCapturingKeys() { return false; }
    virtual bool isQuitRequested() { return false; }
    virtual Stats quitAndCollectStats() { return Stats(); }
    virtual Program *getProgram() { return program; }
    virtual const Program *getProgramReadOnly() const { return program; }
    virtual void setErrorDisplayed(bool value) { errorDisplayed = value; }
    virtual void consoleAddLine(const std::string &) {}
    virtual void reloadUI() {}
    virtual void addPerformanceCount(const std::string &, int64_t) {}
    virtual void countFrame() { ++fps; }

    bool isErrorDisplayed() const { return errorDisplayed; }
    int getMouseX() const { return mouseX; }
    int getMouseY() const { return mouseY; }
    int getMouse2dAnim() const { return mouse2dAnim; }
    int getLastFps() const { return lastFps; }
    int getFps() const { return fps; }

protected:
    Program *program;
    int mouseX = 0;
    int mouseY = 0;
    int mouse2dAnim = 0;
    int startX = 0;
    int startY = 0;
    bool mousePositionRemembered = false;
    bool errorDisplayed = false;
    int fps = 0;
    int lastFps = 0;
};

}}  // namespace Zorvan::Game
