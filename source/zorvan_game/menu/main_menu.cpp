/*
 * Runs the menus as one program state: input, ticks and frames arrive here and go on to the
 * current screen. The constructor builds the first screen, and init later loads the backdrop and
 * starts the background video, once the renderer's menu scope is free. While a video player exists
 * it takes the place of the 3D backdrop, which is then neither stepped nor drawn. Screens are
 * switched through setState, which keeps the screen just left in the static previousScreen so that
 * its running handler can finish.
 */
#include "menu/main_menu.h"

#include "facilities/graphic_component.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/start_moment_report.h"
#include "graphics/renderer.h"
#include "graphics/video_player.h"
#include "main/program/program.h"
#include "menu/menu_state.h"
#include "menu/menu_state_root.h"
#include "platform/sdl/window_gl.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"

using Shared::Graphics::Vec3f;
using Shared::Graphics::VideoPlayer;
using Shared::Platform::mbLeft;
using Shared::Platform::mbRight;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

Vec3f menuTextColor(1.0f, 1.0f, 1.0f);

MenuState *MainMenu::previousScreen = nullptr;

namespace {
const Vec3f white(1.0f, 1.0f, 1.0f);
}  // namespace

MainMenu::MainMenu(Program *program) : ProgramState(program) {
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s %d]\n", __FILE__, __FUNCTION__, __LINE__);
    // The cursor is drawn at this spot until the first mouseMove.
    mouseX = 100;
    mouseY = 100;
    const std::string customColor = Config::getInstance().getString("CustomMenuTextColor", "");
    // Applied before the first screen is built, so the colour is in place when its constructor
    // runs.
    if (!customColor.empty()) {
        menuTextColor = Vec3f::strToVec3(customColor);
    }
    setState(new MenuStateRoot(program, this));
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s %d]\n", __FILE__, __FUNCTION__, __LINE__);
}

MainMenu::~MainMenu() {
    if (menuVideo != nullptr) {
        menuVideo->closePlayer();
        delete menuVideo;
        menuVideo = nullptr;
    }
    // Setting the current screen again can leave both pointers on one object; clearing one avoids
    // deleting it twice.
    if (previousScreen == currentScreen) {
        previousScreen = nullptr;
    }
    delete currentScreen;
    // Cleared before previousScreen is deleted, so a console line written during that destructor
    // is dropped by consoleAddLine.
    currentScreen = nullptr;
    delete previousScreen;
    previousScreen = nullptr;
    // A menu that never drew (its set-up failed, or no window) has nothing
    // of the renderer's to give back. Nor has one whose menu scope a later
    // state has taken over: an intro made before this menu is deleted loads
    // its models into the scope at once, and ending it here would free them
    // under the intro (it ends the scope itself when it leaves).
    Renderer *renderer = Renderer::getInitialised();
    if (renderer != nullptr && renderer->getMainMenu() == this) {
        renderer->endMenu();
    }
    // The colour is a global and the constructor writes it only when the setting is not empty, so
    // without this the next menu could inherit a custom colour.
    menuTextColor = white;
}

// With B previous and A current, setState(C) deletes B and leaves A previous and C current. Going
// back with setState(B) instead swaps the two and deletes nothing, since B is needed again.
void MainMenu::setState(MenuState *newScreen) {
    if (previousScreen != nullptr && previousScreen != newScreen) {
        MenuState *deleted = previousScreen;
        delete deleted;
        // If both pointers named one object, the delete above has freed the current screen too, so
        // it must not be kept as previous.
        previousScreen = deleted == currentScreen ? nullptr : currentScreen;
    } else {
        previousScreen = currentScreen;
    }
    currentScreen = newScreen;
    // Restarts the fade that clicksAllowed tests, so the click that opened a screen does not also
    // press something on it.
    GraphicComponent::resetFade();
    if (newScreen != nullptr) {
        // The backdrop keeps this pointer, not a copy, so the camera must live until the glide
        // ends or another target replaces it.
        backdrop.moveToCamera(newScreen->getCamera());
    }
}

void MainMenu::deletePreviousScreen() {
    // When both pointers are equal, deleting would free the screen in use.
    if (previousScreen == nullptr || previousScreen == currentScreen) return;
    MenuState *deleted = previousScreen;
    // Cleared first, so that code run by the screen's destructor does not find a pointer to a
    // half-destroyed object.
    previousScreen = nullptr;
    delete deleted;
}

void MainMenu::init() {
    // The menus before this one have ended the menu scope by now.
    backdrop.loadResources();
    Renderer::getInstance().initMenu(this);
    startMenuVideo();
}

void MainMenu::startMenuVideo() {
    const CoreData &coreData = CoreData::getInstance();
    // Returning early leaves menuVideo null, which makes render draw the 3D backdrop. It also
    // makes render call this again each frame while no preview plays, so these checks should stay
    // cheap.
    if (Shared::Util::headlessMode || !VideoPlayer::hasBackEnd() || !coreData.hasMainMenuVideoFilename()) {
        return;
    }
    Shared::Platform::WindowGl *window = program != nullptr ? program->getWindow() : nullptr;
    if (window == nullptr) {
        return;
    }
    // The size is read once here; the player is made for the client area the window has at this
    // moment.
    menuVideo = new VideoPlayer(&Renderer::getInstance(), coreData.getMainMenuVideoFilename(),
                                coreData.getMainMenuVideoFilenameFallback(), Shared::Platform::Window::getSDLWindow(),
                                0, 0, window->getClientWidth(), window->getClientHeight(),
                                Config::getInstance().getInt("ColorBits", "32"), 1,
                                SystemFlags::VERBOSE_MODE_ENABLED);
    menuVideo->initPlayback();
}

void MainMenu::render() {
    checkFrameCap(true);
    countFrame();
    // The frame cap and the frame count above still run for a headless server, which draws
    // nothing.
    if (currentScreen->isHeadlessServerMode()) {
        return;
    }
    Renderer &renderer = Renderer::getInstance();
    const bool drawing = !Shared::Util::headlessMode;
    if (drawing) {
        if (currentScreen->isPreviewVideoPlaying()) {
            // A screen's preview takes over from the menu video. The player is deleted, so the
            // backdrop shows meanwhile, and a new player is made once the preview has ended.
            if (menuVideo != nullptr && menuVideo->isPlaying()) {
                menuVideo->closePlayer();
                delete menuVideo;
                menuVideo = nullptr;
            }
        } else if (menuVideo == nullptr) {
            startMenuVideo();
        }
        renderer.clearBuffers();
        renderer.reset3dMenu();
        renderer.clearZBuffer();
        if (menuVideo == nullptr) {
            renderer.loadCameraMatrix(backdrop.getCamera());
            renderer.renderMenuScene(backdrop);
            renderer.renderParticleManager(rsMenu);
        }
        // The video and the screen's widgets are drawn in 2D, after the 3D scene and therefore
        // over it.
        renderer.reset2d();
        if (menuVideo != nullptr) {
            if (menuVideo->isPlaying()) {
                menuVideo->drawFrame(false);
            } else {
                menuVideo->stop();
            }
        }
    }
    // Called without drawing as well, so work a screen does in its render also happens in headless
    // mode.
    currentScreen->render();
    if (drawing) {
        // Drawn after the screen so that the cursor lies on top.
        renderer.renderMouse2d(mouseX, mouseY, mouse2dAnim, 0.0f);
        renderer.renderFps(lastFps);
        renderer.swapBuffers();
        StartMomentReport::firstMenuFrame().reached();
    }
}

void MainMenu::update() {
    if (menuVideo == nullptr) {
        Renderer::getInstance().updateParticleManager(rsMenu, -1);
    }
    // Counts 0 to 99 and starts over.
    mouse2dAnim = (mouse2dAnim + 1) % 100;
    if (menuVideo == nullptr) {
        backdrop.update();
    }
    currentScreen->update();
}

// Gates presses, double clicks and the left button's release; moves, the wheel and keys reach the
// screen at any fade.
bool MainMenu::clicksAllowed() { return GraphicComponent::getFade() >= clickFadeThreshold; }

void MainMenu::mouseDownLeft(int x, int y) {
    if (clicksAllowed()) currentScreen->mouseClick(x, y, mbLeft);
}

void MainMenu::mouseDownRight(int x, int y) {
    if (clicksAllowed()) currentScreen->mouseClick(x, y, mbRight);
}

void MainMenu::mouseUpLeft(int x, int y) {
    if (clicksAllowed()) currentScreen->mouseUp(x, y, mbLeft);
}

void MainMenu::mouseDoubleClickLeft(int x, int y) {
    if (clicksAllowed()) currentScreen->mouseDoubleClick(x, y, mbLeft);
}

void MainMenu::mouseDoubleClickRight(int x, int y) {
    if (clicksAllowed()) currentScreen->mouseDoubleClick(x, y, mbRight);
}

void MainMenu::mouseMove(int x, int y, const void *mouseState) {
    mouseX = x;
    mouseY = y;
    currentScreen->mouseMove(x, y, mouseState);
}

void MainMenu::eventMouseWheel(int x, int y, int zDelta) { currentScreen->eventMouseWheel(x, y, zDelta); }

bool MainMenu::textInput(std::string text) { return currentScreen->textInput(text); }

void MainMenu::keyDown(SDL_KeyboardEvent key) { currentScreen->keyDown(key); }

void MainMenu::keyPress(SDL_KeyboardEvent key) { currentScreen->keyPress(key); }

void MainMenu::keyUp(SDL_KeyboardEvent key) { currentScreen->keyUp(key); }

bool MainMenu::isCapturingKeys() { return currentScreen->isCapturingKeys(); }

void MainMenu::consoleAddLine(const std::string &line) {
    // The screen is null while the constructor builds the first one and after the destructor has
    // deleted it; lines that come then are dropped.
    if (currentScreen != nullptr) currentScreen->consoleAddLine(line);
}

void MainMenu::reloadUI() {
    if (currentScreen != nullptr) currentScreen->reloadUI();
}

}}  // namespace Zorvan::Game
