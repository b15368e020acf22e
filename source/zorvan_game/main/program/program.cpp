#include "main/program/program.h"

#include <GL/glew.h>

#include <cstdio>
#include <exception>
#include <vector>

#include "facilities/game_constants.h"
#include "facilities/graphic_component.h"
#include "global/core_data.h"
#include "global/metrics.h"
#include "global/start_moment_report.h"
#include "graphics/renderer.h"
#include "game/game.h"
#include "game/stats.h"
#include "global/config.h"
#include "global/lang.h"
#include "global/logger.h"
#include "main/exception_handler.h"
#include "main/program/frame_drawing.h"
#include "main/main_window.h"
#include "main/program/program_rates.h"
#include "main/start_modes.h"
#include "main/program/startup_state.h"
#include "network/network_manager.h"
#include "platform/common/chrono.h"
#include "platform/common/display_queries.h"
#include "platform/common/simple_task_thread.h"
#include "platform/sdl/window_gl.h"
#include "sound/sound_renderer.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/error_reason.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::Chrono;
using Shared::PlatformCommon::SimpleTaskThread;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

Program *Program::instance = nullptr;

namespace {

const uint16_t altModifiers = KMOD_LALT | KMOD_RALT;

bool configBool(const char *key, const char *defaultText) {
    const Config *config = Config::findInstance();
    return config != nullptr ? config->getBool(key, defaultText) : std::string(defaultText) == "true";
}

// The player's language's text of the key, or the English one before a
// language is loaded.
std::string translatedOr(const char *key, const char *english) {
    const std::string text = Lang::getInstance().getString(key);
    return text.empty() || text[0] == '?' ? std::string(english) : text;
}

std::string okText() { return translatedOr("Ok", "Ok"); }

// The keys of the loop's performance counts, made once: a count is added in
// every pass of the loop.
const std::string renderCountKey = "TALVOR.RENDER";
const std::string cameraCountKey = "programState->updateCamera()";
const std::string tickCountKey = "programState->tick()";
const std::string soundCountKey = "SoundRenderer::getInstance().update()";
const std::string networkCountKey = "NetworkManager::getInstance().update()";

// The lines of a pass that ShowPerfStats prints when the pass was slow.
class PassReport {
public:
    explicit PassReport(bool enabled) : enabled(enabled), clock(enabled) {}
    void note(int line, int updateCount = -1) {
        if (!enabled) {
            return;
        }
        char text[256];
        if (updateCount < 0) {
            std::snprintf(text, sizeof(text), "In [%s::%s] Line: %d took msecs: %lld\n", __FILE__, "loopWorker", line,
                          static_cast<long long>(clock.getMillis()));
        } else {
            std::snprintf(text, sizeof(text), "In [%s::%s] Line: %d took msecs: %lld updateCount: %d\n", __FILE__,
                          "loopWorker", line, static_cast<long long>(clock.getMillis()), updateCount);
        }
        lines.emplace_back(text);
    }
    void printWhenSlow() {
        if (enabled && clock.getMillis() > 99) {
            for (const std::string &line : lines) {
                std::fputs(line.c_str(), stdout);
            }
        }
    }

private:
    bool enabled;
    Chrono clock;
    std::vector<std::string> lines;
};

int64_t millisSince(Chrono &chrono) { return chrono.getMillis(); }

// The pointer's place in the game's window, asked of the display itself:
// SDL's own record of it stays at (0, 0) until a pointer event reaches the
// window, which a match started from the command line may never have had.
// False when the pointer is outside the window (or there is none).
bool pointerInWindow(int &x, int &y, bool virtualUnits = false) {
    SDL_Window *window = Shared::Platform::Window::getSDLWindow();
    if (Shared::Util::headlessMode || window == nullptr) {
        return false;
    }
    int screenX = 0, screenY = 0, left = 0, top = 0, width = 0, height = 0;
    SDL_GetGlobalMouseState(&screenX, &screenY);
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetWindowSize(window, &width, &height);
    x = screenX - left;
    y = screenY - top;
    const bool inside = x >= 0 && y >= 0 && x < width && y < height;
    if (inside && virtualUnits) {
        // As the window's events have them: virtual units, y upwards.
        const Metrics &metrics = Metrics::getInstance();
        const int windowY = y;
        x = metrics.pointerToVirtualX(x);
        y = metrics.pointerToVirtualY(height - 1 - windowY);
    }
    return inside;
}

}  // namespace

Program::Program() : msgBox("Program", "msgBox") {
    instance = this;
    msgBox.init(okText());
    msgBox.setEnabled(false);
}

Program::~Program() {
    delete programState;
    programState = nullptr;
    // The renderer set up by init ends its global scope with the program,
    // while the window's OpenGL context still exists.
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->cleanup();
        CoreData::getInstance().cleanupWaterSounds();
        if (!configBool("Windowed", "true")) {
            Shared::PlatformCommon::restoreDisplayState(Shared::Platform::Window::getSDLWindow(), true);
        }
    }
    if (instance == this) {
        instance = nullptr;
    }
    if (mainProgram == this) {
        mainProgram = nullptr;
    }
    if (releaseCallback != nullptr) {
        releaseCallback(this);
    }
    stopSoundThread();
}

// ---- The main loop ----

void Program::loop() { loopWorker(); }

void Program::loopWorker() {
    PassReport report(configBool("ShowPerfStats", "false"));
    // A language chosen by key or click is switched between passes, never
    // inside the event handler that asked for it.
    if (!Shared::Util::headlessMode) {
        if (auto *mainWindow = dynamic_cast<MainWindow *>(window)) {
            if (mainWindow->isLanguageSwitchPending()) mainWindow->switchLanguage(mainWindow->getPendingLanguage());
        }
    }
    if (programState == nullptr) {
        return;
    }
    loadCoreDataStep();
    ProgramState *const state = programState;
    if (returnAfterMessage) {
        // The state whose switch failed is neither updated nor ticked while its
        // error is shown: only the box and the pointer are drawn.
        state->ProgramState::render();
        return;
    }
    if (state->isQuitRequested()) {
        Stats endStats = state->quitAndCollectStats();
        exitGameState(this, endStats);
        return;
    }
    Chrono stepClock(true);
    state->render();
    state->addPerformanceCount(renderCountKey, millisSince(stepClock));
    report.note(__LINE__);

    stepClock.reset();
    while (programState == state && cameraTimer.isTime()) {
        state->updateCamera();
    }
    if (programState == state) {
        state->addPerformanceCount(cameraCountKey, millisSince(stepClock));
    }
    report.note(__LINE__);

    int updateCount = 0;
    while (programState == state && updateTimer.isTime()) {
        GraphicComponent::update();
        state->update();
        if (programState == state) {
            updateServices();
        }
        report.note(__LINE__, updateCount++);
    }
    if (programState == state) {
        stepClock.reset();
        while (tickTimer.isTime()) {
            state->tick();
        }
        state->addPerformanceCount(tickCountKey, millisSince(stepClock));
    }
    report.note(__LINE__);
    report.printWhenSlow();
}

void Program::updateServices() {
    if (soundThread == nullptr || soundThread->isThreadExecutionLagging()) {
        if (soundThread != nullptr) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s %d] ERROR / WARNING soundThreadManager->isThreadExecutionLagging is TRUE\n",
                                     __FILE__, __FUNCTION__, __LINE__);
        }
        Chrono soundClock(true);
        SoundRenderer::getInstance().update();
        programState->addPerformanceCount(soundCountKey, millisSince(soundClock));
    }
    // The role's interface is served once per step whatever the state: a
    // host's lobby, a menu that holds a role and a match alike. The match's
    // own network duties only read what this update gathered.
    Chrono networkClock(true);
    NetworkManager::getInstance().update();
    programState->addPerformanceCount(networkCountKey, millisSince(networkClock));
}

// ---- Core data behind the first state ----

void Program::loadCoreDataStep() {
    if (coreDataBehindFirstState && !CoreData::getInstance().loadNextStep()) finishCoreDataLoad();
}

void Program::finishCoreDataLoad() {
    CoreData &coreData = CoreData::getInstance();
    while (coreData.loadNextStep()) {
    }
    if (!coreDataBehindFirstState) return;
    coreDataBehindFirstState = false;
    // Only now has the renderer's start, with its core data, succeeded.
    rendererInitDone = true;
}

// ---- States ----

void Program::initTimers() {
    tickTimer.init(1.0f, catchUpLimit);
    updateTimer.init(static_cast<float>(ProgramRates::updateFps), catchUpLimit);
    cameraTimer.init(static_cast<float>(ProgramRates::cameraFps), catchUpLimit);
}

void Program::resetTimers() {
    updateTimer.reset();
    cameraTimer.reset();
    tickTimer.reset();
}

void Program::setState(ProgramState *newState, bool cleanupOld) {
    if (newState == nullptr) {
        // Refused before anything changes: the current state stays and runs on.
        throw talvor_runtime_error("programStateNew == NULL");
    }
    // Outside the state's own errors: a core data failure ends the start.
    if (programState != nullptr) finishCoreDataLoad();
    const ReturnScreen returnScreen = returnOnFailedSwitch;
    returnOnFailedSwitch = nullptr;
    try {
        previousState = programState;
        const bool messageShown = msgBox.getEnabled();
        // A match puts the pointer back where it was when it began, once its
        // first picture is drawn.
        int pointerX = 0, pointerY = 0;
        if (dynamic_cast<Game *>(newState) != nullptr && pointerInWindow(pointerX, pointerY)) {
            newState->rememberMousePosition(pointerX, pointerY);
        }
        if (cleanupOld && newState != programState) {
            previousState = nullptr;
            delete programState;
            programState = nullptr;
        }
        msgBox.init(okText());
        msgBox.setEnabled(messageShown);
        initTimers();
        programState = newState;
        newState->load();
        newState->init();
        // The new screen draws its pointer where the pointer rests, not at
        // its own first place until the mouse moves.
        int restingX = 0, restingY = 0;
        if (pointerInWindow(restingX, restingY, true)) {
            newState->placePointer(restingX, restingY);
        }
        resetTimers();
        if (!Shared::Util::headlessMode) {
            SDL_ShowCursor(configBool("No2DMouseRendering", "false") ? SDL_ENABLE : SDL_DISABLE);
        }
        previousState = nullptr;
    } catch (const std::exception &error) {
        returnAfterFailedSwitch = returnScreen;
        reportStateError(newState, error.what());
    }
}

void Program::reportStateError(ProgramState *failedState, const std::string &text) {
    char line[8096];
    std::snprintf(line, sizeof(line), "In [%s::%s Line: %d]\nError [%s]\n", __FILE__,
                  "Zorvan::Game::Program::setState", __LINE__, text.c_str());
    SystemFlags::handleDebug(SystemFlags::debugSystem, "%s", line);
    failedState->setErrorDisplayed(true);
    if (unattendedRun || stateErrorsEndProgram) {
        // Nobody is there to dismiss a box: the run ends with the reason,
        // told once.
        endRunAfterRefusal(text);
        return;
    }
    SystemFlags::handleDebug(SystemFlags::debugError, "%s", line);
    returnAfterMessage = true;
    showMessage(Shared::Util::errorReason(text), translatedOr("Error", "Error"));
}

void Program::returnAfterStateError() {
    returnAfterMessage = false;
    const ReturnScreen returnScreen = returnAfterFailedSwitch;
    returnAfterFailedSwitch = nullptr;
    if (previousState == nullptr && returnScreen != nullptr) {
        returnScreen(this);
        return;
    }
    ProgramState *target = previousState != nullptr ? previousState : newIntroState(this);
    previousState = nullptr;
    setState(target, true);
}

// ---- Input ----

void Program::hideMessageAfterInput() {
    msgBox.setEnabled(false);
    if (returnAfterMessage) {
        returnAfterStateError();
    }
}

void Program::keyDown(SDL_KeyboardEvent key) {
    const bool escape = key.keysym.sym == SDLK_ESCAPE;
    const bool plainReturn = key.keysym.sym == SDLK_RETURN && (key.keysym.mod & altModifiers) == 0;
    if (msgBox.getEnabled() && (escape || plainReturn)) {
        // The key that closes the box is not also the first key of the state
        // behind it (a new intro would be skipped at once).
        hideMessageAfterInput();
        return;
    }
    if (programState != nullptr) {
        programState->keyDown(key);
    }
}

void Program::keyUp(SDL_KeyboardEvent key) {
    if (programState != nullptr) programState->keyUp(key);
}

void Program::keyPress(SDL_KeyboardEvent key) {
    if (programState != nullptr) programState->keyPress(key);
}

bool Program::sdlKeyDown(SDL_KeyboardEvent key) {
    return programState != nullptr && programState->sdlKeyDown(key);
}

bool Program::textInput(const std::string &text) {
    if (msgBox.getEnabled() || programState == nullptr) {
        return false;
    }
    return programState->textInput(text);
}

bool Program::mouseDownLeft(int x, int y) {
    int button = 0;
    if (msgBox.getEnabled() && msgBox.mouseClick(x, y, button)) {
        hideMessageAfterInput();
        return true;
    }
    return false;
}

void Program::eventMouseMove(int x, int y, const void *mouseState) {
    (void)mouseState;
    // The box's buttons light up under the pointer.
    if (msgBox.getEnabled()) {
        msgBox.mouseMove(x, y);
    }
}

// ---- Messages ----

void Program::showMessage(const std::string &message, const std::string &header) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s %d] msg [%s]\n", __FILE__, __FUNCTION__,
                                 __LINE__, message.c_str());
    }
    msgBox.setHeader(header);
    msgBox.setText(message);
    msgBox.setEnabled(true);
    if (Shared::Util::headlessMode) {
        std::printf("Message:\n%s\n", message.c_str());
        std::fflush(stdout);
        if (returnAfterMessage) {
            returnAfterMessage = false;
            msgBox.setEnabled(false);
            restartHeadlessLobby(this);
        }
    }
}

void Program::renderProgramMessageBox() {
    // The widgets' own drawing of the box comes with the widget set.
    drawProgramMessageBox(msgBox);
    if (!Shared::Util::headlessMode) {
        if (auto *mainWindow = dynamic_cast<MainWindow *>(window)) mainWindow->renderLanguageMenu();
    }
}

void Program::exit() {
    if (window != nullptr) {
        window->destroy();
    } else {
        shutdownRequested = true;
    }
}

void Program::consoleAddLine(const std::string &line) {
    if (programState != nullptr) programState->consoleAddLine(line);
}

void Program::reloadUI() {
    if (programState != nullptr) programState->reloadUI();
}

// ---- Sound thread ----

SimpleTaskThread *Program::takeSoundThread(bool release) {
    SimpleTaskThread *thread = soundThread;
    if (release) {
        soundThread = nullptr;
    }
    return thread;
}

void Program::startSoundThread() {
    stopSoundThread();
    SoundRenderer &soundRenderer = SoundRenderer::getInstance();
    if (soundRenderer.isRunThreadSafe()) {
        soundThread = new SimpleTaskThread(&soundRenderer, 0, 25);
        soundThread->setThreadName("soundThread");
        soundThread->start();
    }
}

void Program::stopSoundThread() {
    if (soundThread != nullptr) {
        soundThread->shutdownAndWait();
        delete soundThread;
        soundThread = nullptr;
    }
}

// ---- Start ----

namespace {

int glVersionNumber() {
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
        return 0;
    }
    return major * 10 + minor;
}

}  // namespace

void Program::init(Shared::Platform::WindowGl *newWindow, bool initSound, bool reinitialising) {
    window = newWindow;
    Renderer &renderer = Renderer::getInstance();
    const bool windowed = !Shared::Util::headlessMode && window != nullptr;
    if (windowed) {
        rendererInitInProgress = true;
        openWindow(reinitialising);
        matchResolutionToWindow();
        renderer.setGammaWindow(window);
    }
    // Headless this reads the renderer's settings only.
    renderer.init();
    if (windowed) {
        // The window shows the loading picture, not a black client area,
        // while the core data load (the fonts take most of it).
        if (!reinitialising) Logger::getInstance().redrawLoadingScreen();
        CoreData &coreData = CoreData::getInstance();
        if (coreDataBehindFirstState && !reinitialising) {
            coreData.beginLoad();
        } else {
            coreData.load();
            // Set after the core data: their failure still ends the start as
            // one of the renderer's (its message, exit code 1).
            rendererInitDone = true;
        }
        if (!reinitialising) {
            renderer.loadPlayerColourTextures(CoreData::getDataPath());
        }
    }
    if (initSound && !reinitialising && !Shared::Util::headlessMode) {
        if (!SoundRenderer::getInstance().init(window)) {
            showMessage("Sound System could not be initialized!");
        }
        startSoundThread();
    }
}

void Program::openWindow(bool reinitialising) {
    const Config &config = Config::getInstance();
    window->setSize(config.getInt("ScreenWidth"), config.getInt("ScreenHeight"));
    if (!reinitialising) {
        Shared::Platform::Window::setFullscreenFlag(!config.getBool("Windowed"));
    }
    window->initContext(config.getInt("ColorBits"), config.getInt("DepthBits"), config.getInt("StencilBits"),
                        config.getBool("HardwareAcceleration", "false"),
                        config.getBool("FullScreenAntiAlias", "false"), config.getFloat("GammaValue", "0.0"));
    window->makeContextCurrent();
    // The window exists only now; its title is set on it.
    window->setText(applicationName);
    StartMomentReport::windowOpen().reached();
    const int version = glVersionNumber();
    if (version < 13) {
        const char *text = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        throw talvor_runtime_error(std::string("OpenGL 1.3 or later is needed; this driver offers [") +
                                       (text != nullptr ? text : "none") + "]",
                                   true);
    }
}

void Program::matchResolutionToWindow() {
    Metrics &metrics = Metrics::getInstance();
    const int width = window->getClientWidth();
    const int height = window->getClientHeight();
    if (metrics.getScreenW() == width && metrics.getScreenH() == height) {
        return;
    }
    // The run uses the size the window really got; the saved settings keep
    // what the player chose.
    Config &config = Config::getInstance();
    const int formerWidth = metrics.getScreenW();
    const int formerHeight = metrics.getScreenH();
    config.setInt("ScreenWidth", width, true);
    config.setInt("ScreenHeight", height, true);
    metrics.reload(width, height);
    std::printf("MainWindow forced change of resolution to desktop values (%d x %d) instead of (%d x %d)\n", width,
                height, formerWidth, formerHeight);
}

void Program::initNormal(Shared::Platform::WindowGl *newWindow) {
    // The intro needs little of the core data (its texts' fonts, when it
    // draws 2D ones, it looks up as it draws): the window shows the loading
    // picture and then the intro while they load. Unattended runs (content
    // tools, the automatic test) have them before they go on.
    coreDataBehindFirstState = !Shared::Util::headlessMode && newWindow != nullptr && !unattendedRun;
    init(newWindow);
    setState(newIntroState(this));
    // Without the game's own pointer the system's shows.
    if (!Shared::Util::headlessMode && window != nullptr) {
        SDL_ShowCursor(configBool("No2DMouseRendering", "false") ? SDL_ENABLE : SDL_DISABLE);
    }
}

}}  // namespace Zorvan::Game
