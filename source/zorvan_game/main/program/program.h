#pragma once

#include <SDL.h>

#include <string>

#include "facilities/graphic_message_box.h"
#include "platform/common/interval_timer.h"

namespace Shared {
namespace Platform {
class WindowGl;
}
namespace PlatformCommon {
class SimpleTaskThread;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class GameSettings;
class MainMenu;
class ProgramState;

// The process's one program: it owns the current program state, paces it on
// fixed-rate timers (rendering once per pass, the camera 100 and the state 40
// times a second, a tick once a second) and shows its own message box above
// every state. The window owns the program and forwards input to it.
class Program {
public:
    static constexpr int catchUpLimit = 10;

    Program();
    virtual ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    static Program *getInstance() { return instance; }

    virtual void loop();
    virtual void consoleAddLine(const std::string &line);
    // The sound-update thread; with release the caller owns it from now on.
    virtual Shared::PlatformCommon::SimpleTaskThread *takeSoundThread(bool release);
    virtual void reloadUI();

    // One-time start with the window: its OpenGL context and the renderer.
    void init(Shared::Platform::WindowGl *window, bool initSound = true, bool reinitialising = false);
    // The plain start: init, then the first state, the intro, while the core
    // data load behind it.
    void initNormal(Shared::Platform::WindowGl *window);
    // Loads what is left of the core data's load (behind the first state).
    // The first state calls it before it makes the next one, whose widgets
    // take the fonts as they are made; a change of state calls it too.
    void finishCoreDataLoad();

    // The other start modes: init, the menus, then the screen the mode opens
    // in them. The host lobby (masterServerMode: the headless server's own).
    void initHostLobby(Shared::Platform::WindowGl *window, bool autostart, bool openNetworkSlots,
                       bool masterServerMode);
    void initServer(Shared::Platform::WindowGl *window, bool autostart, bool openNetworkSlots,
                    bool masterServerMode) {
        initHostLobby(window, autostart, openNetworkSlots, masterServerMode);
    }
    // The lobby with the given settings (copied), starting them at once.
    void initMapPreview(Shared::Platform::WindowGl *window, const GameSettings *settings);
    void initServerWithSettings(Shared::Platform::WindowGl *window, const GameSettings *settings) {
        initMapPreview(window, settings);
    }
    // The saved game at fileName; an empty name is the last saved game.
    void initLoadSavedGame(Shared::Platform::WindowGl *window, bool masterServerMode, std::string fileName);
    void initSavedGame(Shared::Platform::WindowGl *window, bool masterServerMode, const std::string &fileName) {
        initLoadSavedGame(window, masterServerMode, fileName);
    }
    // The join screen connecting at once to a dotted IPv4 address and port.
    void initJoinHost(Shared::Platform::WindowGl *window, const std::string &serverAddress, int port);
    void initClient(Shared::Platform::WindowGl *window, const std::string &serverAddress, int port) {
        initJoinHost(window, serverAddress, port);
    }
    // The join screen searching the local network for a host.
    void initJoinAutoFind(Shared::Platform::WindowGl *window);
    void initClientAutoFindHost(Shared::Platform::WindowGl *window) { initJoinAutoFind(window); }
    // The scenario screen over the scenario folders, loading the named one.
    void initScenario(Shared::Platform::WindowGl *window, const std::string &scenarioName);

    // Makes newState current, deleting the old one unless cleanupOld is false.
    // A null state is refused before anything changes; a state whose load or
    // init fails becomes a message in the program's box.
    void setState(ProgramState *newState, bool cleanupOld = true);
    void returnAfterStateError();
    // Where the player goes back to when the next switch of state fails and
    // deleted the state before it: the screen that asked for the switch,
    // made anew (without one, the intro). The next setState takes it,
    // whether the switch fails or not.
    typedef void (*ReturnScreen)(Program *program);
    void setReturnOnFailedSwitch(ReturnScreen screen) { returnOnFailedSwitch = screen; }

    void keyDown(SDL_KeyboardEvent key);
    void keyUp(SDL_KeyboardEvent key);
    void keyPress(SDL_KeyboardEvent key);
    bool sdlKeyDown(SDL_KeyboardEvent key);
    bool textInput(const std::string &text);
    // True when the click answered the program's message box: it then
    // belongs to no widget under the box.
    bool mouseDownLeft(int x, int y);
    void eventMouseMove(int x, int y, const void *mouseState);

    void showMessage(const std::string &message, const std::string &header = "");
    bool isMessageBoxShowing() const { return msgBox.getEnabled(); }
    const GraphicMessageBox &getMessageBox() const { return msgBox; }
    void renderProgramMessageBox();
    // Ends the main loop through the window's quit event.
    void exit();

    void startSoundThread();
    void stopSoundThread();

    ProgramState *getState() { return programState; }
    Shared::Platform::WindowGl *getWindow() { return window; }
    void setWindow(Shared::Platform::WindowGl *value) { window = value; }
    bool isShutdownRequested() const { return shutdownRequested; }
    void setShutdownRequested(bool value) { shutdownRequested = value; }
    // While set, a state that fails to start ends the program with its
    // error instead of showing it and going back (a start the command line
    // asked for, which has nothing to go back to).
    void setStateErrorsEndProgram(bool value) { stateErrorsEndProgram = value; }
    // True while the state whose switch failed waits behind the message box.
    bool isStateFailed() const { return returnAfterMessage; }

    // Told when the program is deleted by someone other than its owner (the
    // error path), so that the owner does not delete it again.
    typedef void (*ReleaseCallback)(Program *program);
    void setReleaseCallback(ReleaseCallback callback) { releaseCallback = callback; }

protected:
    // The per-step services of the update loop: the sound (unless its thread
    // keeps it fed) and the network.
    virtual void updateServices();
    void loopWorker();

private:
    void openWindow(bool reinitialising);
    void matchResolutionToWindow();
    void hideMessageAfterInput();
    void initTimers();
    void resetTimers();
    void reportStateError(ProgramState *failedState, const std::string &text);
    MainMenu *initMenus(Shared::Platform::WindowGl *window);
    // A step of the core data behind the first state, per pass of the loop.
    void loadCoreDataStep();

    Shared::PlatformCommon::SimpleTaskThread *soundThread = nullptr;
    ProgramState *programState = nullptr;
    Shared::PlatformCommon::IntervalTimer tickTimer;
    Shared::PlatformCommon::IntervalTimer updateTimer;
    Shared::PlatformCommon::IntervalTimer cameraTimer;
    Shared::Platform::WindowGl *window = nullptr;
    GraphicMessageBox msgBox;
    bool returnAfterMessage = false;
    ProgramState *previousState = nullptr;
    ReturnScreen returnOnFailedSwitch = nullptr;
    // The screen a failed switch waits behind its box to go back to.
    ReturnScreen returnAfterFailedSwitch = nullptr;
    bool shutdownRequested = false;
    bool stateErrorsEndProgram = false;
    // The plain start loads the core data behind its intro; the others, and
    // unattended runs, before their first state.
    bool coreDataBehindFirstState = false;
    ReleaseCallback releaseCallback = nullptr;

    static Program *instance;
};

}}  // namespace Zorvan::Game
