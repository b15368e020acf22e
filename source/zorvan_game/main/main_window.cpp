/*
 * Turns window events into calls on the owned program and its current state, after mapping pointer
 * positions from window pixels to the virtual screen. A left press is offered to the language
 * pop-up first, then to the program, then to the state. A key press goes to the program first and
 * to the hot keys afterwards, unless the state is capturing keys. Choosing a language only records
 * it as pending; switchLanguage does the loading when it is called. The program pointer becomes
 * null on close, destruction or release, so most handlers fetch it through requireProgram, which
 * throws when it is gone.
 */
#include "main/main_window.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "main/program/program_state.h"
#include "main/screenshot_name.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "platform/sdl/key_codes.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::MouseButton;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const int shiftModifiers = KMOD_LSHIFT | KMOD_RSHIFT;
const int ctrlModifiers = KMOD_LCTRL | KMOD_RCTRL;
const int altModifiers = KMOD_LALT | KMOD_RALT;

// True when at least one key of the mask is down, so a mask of the left and right keys matches
// either side.
bool held(const SDL_KeyboardEvent &key, int modifiers) { return (key.keysym.mod & modifiers) != 0; }

bool isEnter(const SDL_KeyboardEvent &key) {
    return key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
}

// Looks the key up in the key files' configuration on each call, not in the settings that
// getInstance() without arguments returns below.
bool bindingPressed(const char *binding, SDL_KeyboardEvent key) {
    const Config &keys = Config::getInstance(Config::TypePair(cfgMainKeys, cfgUserKeys),
                                             Config::FileNamePair("zorvankeys.ini", "zorvanuserkeys.ini"));
    return Shared::Platform::isKeyPressed(keys.getSDLKey(binding), key, true);
}

// The format must hold exactly one "%s", as value is the only argument passed to printf.
void verbosePrint(const char *format, const std::string &value) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf(format, value.c_str());
    }
}

// After Alt+Enter switched the window mode, when the setting allows the
// switch: the textures of every scope are made again, as a driver may have
// dropped them with the mode.
void refreshTexturesAfterAltEnter() {
    // The renderer may not be initialised yet when the mode switches; then there are no textures
    // to make again.
    Renderer *renderer = Renderer::getInitialised();
    if (renderer != nullptr && Shared::Platform::Window::getAllowAltEnterFullscreenToggle()) {
        renderer->reinitTextures();
    }
}

// The language text of the screenshot notice, with the path in place of "%s"
// (the text is never used as a format).
std::string screenshotNotice(const std::string &path) {
    // A text that is empty or starts with '?' counts as not translated and gives way to the
    // English one.
    std::string text = Lang::getInstance().getString("ScreenshotSavedTo");
    if (text.empty() || text[0] == '?') {
        text = "Screenshot will be saved to: %s";
    }
    // Only the first "%s" is replaced, its 2 characters giving way to the whole path; a
    // translation without the marker is shown as it stands.
    const std::size_t marker = text.find("%s");
    if (marker != std::string::npos) {
        text.replace(marker, 2, path);
    }
    // Caps the notice at 8095 bytes; substr returns a shorter text whole.
    return text.substr(0, 8095);
}

}  // namespace


namespace {
// The window that owns the program, told when the error path deletes it.
MainWindow *programOwner = nullptr;
}  // namespace

// A null program is accepted here, but the handlers that need one will throw. The window takes
// ownership of the program it is given.
MainWindow::MainWindow(Program *program) : program(program) {
    // The language pop-up stays hidden until the hot key asks for it.
    languageMenu.setEnabled(false);
    languageMenu.setVisible(false);
    programOwner = this;
    if (program != nullptr) {
        program->setWindow(this);
        // The callback captures nothing and finds the window through programOwner, so it reaches
        // the window built last. It only forgets the pointer, since the program is being deleted
        // elsewhere and must not be deleted again by this window.
        program->setReleaseCallback([](Program *) {
            if (programOwner != nullptr) {
                programOwner->releaseProgram();
            }
        });
    }
}

// The member is cleared before the delete, so that anything calling back into the window while the
// program is destroyed sees no program instead of a half-destroyed one. programOwner is reset only
// if it still names this window, which keeps a window built later registered.
MainWindow::~MainWindow() {
    Program *owned = program;
    program = nullptr;
    delete owned;
    if (programOwner == this) {
        programOwner = nullptr;
    }
}

// The handler's name goes into the error text, so the exception tells which event arrived without
// a program.
Program *MainWindow::requireProgram(const char *handler) {
    if (program == nullptr) {
        throw talvor_runtime_error(std::string("In [MainWindow::") + handler + "] ERROR, program == NULL!");
    }
    return program;
}

// Window y counts down from the top, so it is flipped before the conversion: with a client height
// of 600, y 0 becomes 599 and y 599 becomes 0.
void MainWindow::toVirtual(int x, int y, int &virtualX, int &virtualY) {
    const Metrics &metrics = Metrics::getInstance();
    virtualX = metrics.pointerToVirtualX(x);
    virtualY = metrics.pointerToVirtualY(getClientHeight() - 1 - y);
}

// Takes raw window coordinates and converts them itself. The caller supplies one member function
// per button, so press, release and double click share this single dispatch.
void MainWindow::forwardMouseButton(const char *handler, int x, int y, MouseButton button,
                                    const ButtonHandlers &handlers) {
    Program *owner = requireProgram(handler);
    int vx = 0, vy = 0;
    toVirtual(x, y, vx, vy);
    ProgramState *state = owner->getState();
    // A missing state drops the event quietly, unlike a missing program, which has already thrown
    // above.
    if (state == nullptr) return;
    switch (button) {
        case Shared::Platform::mbLeft: (state->*handlers.left)(vx, vy); break;
        case Shared::Platform::mbCenter: (state->*handlers.center)(vx, vy); break;
        case Shared::Platform::mbRight: (state->*handlers.right)(vx, vy); break;
        default: break;
    }
}

void MainWindow::eventMouseDown(int x, int y, MouseButton button) {
    Program *owner = requireProgram("eventMouseDown");
    if (button == Shared::Platform::mbLeft) {
        int vx = 0, vy = 0;
        toVirtual(x, y, vx, vy);
        if (clickLanguageMenu(vx, vy)) return;
        // A click on the program's message box first: its OK closes that
        // box alone, not a box of the screen that lies under it too.
        if (owner->mouseDownLeft(vx, vy)) return;
    }
    // Passes on the raw x and y, not vx and vy, because forwardMouseButton does the conversion and
    // would otherwise apply it twice. Centre and right presses come straight here, past the pop-up
    // and the message box.
    forwardMouseButton("eventMouseDown", x, y, button,
                       {&ProgramState::mouseDownLeft, &ProgramState::mouseDownCenter, &ProgramState::mouseDownRight});
}

void MainWindow::eventMouseUp(int x, int y, MouseButton button) {
    forwardMouseButton("eventMouseUp", x, y, button,
                       {&ProgramState::mouseUpLeft, &ProgramState::mouseUpCenter, &ProgramState::mouseUpRight});
}

void MainWindow::eventMouseDoubleClick(int x, int y, MouseButton button) {
    forwardMouseButton("eventMouseDoubleClick", x, y, button,
                       {&ProgramState::mouseDoubleClickLeft, &ProgramState::mouseDoubleClickCenter,
                        &ProgramState::mouseDoubleClickRight});
}

void MainWindow::eventMouseMove(int x, int y, const Shared::Platform::MouseState *mouseState) {
    Program *owner = requireProgram("eventMouseMove");
    int vx = 0, vy = 0;
    toVirtual(x, y, vx, vy);
    owner->eventMouseMove(vx, vy, mouseState);
    // The state is asked for after the program has handled the move, so a state change made there
    // is respected.
    if (ProgramState *state = owner->getState()) {
        state->mouseMove(vx, vy, mouseState);
    }
}

// The wheel goes to the state alone; the program has no part in it beyond supplying the state.
void MainWindow::eventMouseWheel(int x, int y, int zDelta) {
    Program *owner = requireProgram("eventMouseWheel");
    int vx = 0, vy = 0;
    toVirtual(x, y, vx, vy);
    if (ProgramState *state = owner->getState()) {
        state->eventMouseWheel(vx, vy, zDelta);
    }
}

void MainWindow::eventKeyDown(SDL_KeyboardEvent key) {
    Program *owner = requireProgram("eventKeyDown");
    owner->keyDown(key);
    if (held(key, altModifiers) && isEnter(key)) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] ALT-ENTER pressed\n", __FILE__,
                                 __FUNCTION__, __LINE__);
        // The event pump takes Alt+Enter itself and switches the mode through
        // setFullscreen, which refreshes the textures; a key handed here
        // directly switches nothing, so it only refreshes them.
        refreshTexturesAfterAltEnter();
    }
    // Tests the member again instead of using owner: if handling the key led to eventClose or to a
    // release, owner would point to a deleted program. Without a state the hot keys still work;
    // with one that captures keys they are held back, so that typed keys do not trigger them.
    if (program != nullptr && (program->getState() == nullptr || !program->getState()->isCapturingKeys())) {
        testHotKeys(key);
    }
}

// Runs at most one hot key, the first that matches in the order below, and returns whether one
// did. The debug key is tested before the others and accepts any modifiers, with Alt choosing the
// level instead of on or off.
bool MainWindow::testHotKeys(SDL_KeyboardEvent key) {
    const bool shift = held(key, shiftModifiers);
    const bool ctrl = held(key, ctrlModifiers);
    const bool alt = held(key, altModifiers);
    if (bindingPressed("HotKeyShowDebug", key)) {
        Renderer &renderer = Renderer::getInstance();
        if (alt) {
            renderer.cycleDebugUILevel();
            std::printf("**Cycled Debug UI level to: %d\n", renderer.getDebugUILevel());
        } else {
            renderer.setShowDebugUI(!renderer.getShowDebugUI());
        }
        return true;
    }
    // Ctrl is required here. With Shift as well, the pop-up is skipped and an empty pending name
    // is recorded, which switchLanguage reads as "the next installed language".
    if (ctrl && bindingPressed("SwitchLanguage", key)) {
        if (shift) {
            languageSwitchPending = true;
            pendingLanguage.clear();
        } else {
            showLanguages();
        }
        return true;
    }
    // This key and the screenshot key count only without Ctrl, Alt and Shift, so the same keys
    // stay free for combinations.
    if (!ctrl && !alt && !shift && bindingPressed("ReloadINI", key)) {
        Config::getInstance().reload();
        return true;
    }
    if (!ctrl && !alt && !shift && bindingPressed("Screenshot", key)) {
        takeScreenshot();
        return true;
    }
    return false;
}

namespace {

// Both builds the menu items and recognises the clicked one, so the two uses must keep giving the
// same text for the same language.
std::string languageItemText(const std::string &fileName, const std::string &nativeName) {
    return fileName + "-" + nativeName;
}

// The language files of the pattern below folder, without extension, sorted.
std::vector<std::string> languageFilesIn(const std::string &folder, bool errorWhenNone) {
    std::vector<std::string> names;
    // The folder is joined without a separator, so it must be empty or already end with a slash.
    Shared::PlatformCommon::findAll(folder + "data/lang/*.lng", names, true, errorWhenNone);
    std::sort(names.begin(), names.end());
    return names;
}

// The language after current in the installed list (the custom core data
// folder's first, then the data folder's), wrapping; current itself when it
// is not installed.
std::string nextLanguage(const std::string &current) {
    const std::string dataPath = getGameReadWritePath(gamePathKindData);
    // The custom folder may hold no languages, so an empty result is no error there; the data
    // folder is searched with errorWhenNone set.
    std::vector<std::string> names = languageFilesIn(getGameCustomCoreDataPath(dataPath, ""), false);
    for (const std::string &name : languageFilesIn(dataPath, true)) {
        // A language present in both folders is kept once, at its custom place. With de and fr in
        // the custom folder and de and en in the data folder the list is de, fr, en, so fr is
        // followed by en and en wraps to de.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    const auto found = std::find(names.begin(), names.end(), current);
    if (found == names.end()) return current;
    return std::next(found) == names.end() ? names.front() : *std::next(found);
}

}  // namespace

void MainWindow::showLanguages() {
    Lang &lang = Lang::getInstance();
    std::vector<std::string> items;
    for (const auto &language : lang.getDiscoveredLanguageList()) {
        items.push_back(languageItemText(language.first, language.second));
    }
    items.push_back(lang.getString("Exit"));
    // "Exit" is the last item, so its index is the count less one: three languages give four items
    // and index 3. clickLanguageMenu compares the clicked item with this number.
    languageMenuCancelIndex = static_cast<int>(items.size()) - 1;
    languageMenu.setW(100);
    languageMenu.setH(100);
    languageMenu.init(lang.getString("GameMenuTitle"), items);
    languageMenu.setEnabled(true);
    languageMenu.setVisible(true);
}

// Returns true when the click was used up, and the caller must then pass it no further. A click
// beside the pop-up returns false and leaves it open; a click on it closes it whatever was hit.
bool MainWindow::clickLanguageMenu(int x, int y) {
    if (!languageMenu.getVisible() || !languageMenu.mouseClick(x, y)) return false;
    const PopupMenu::MenuItem item = languageMenu.mouseClickedMenuItem(x, y);
    languageMenu.setEnabled(false);
    languageMenu.setVisible(false);
    if (item.first == languageMenuCancelIndex) return true;
    for (const auto &language : Lang::getInstance().getDiscoveredLanguageList()) {
        // The clicked item carries only its text, so each language's text is built again to find
        // the file name behind it. If none matches, the pop-up has simply closed and nothing is
        // pending.
        if (languageItemText(language.first, language.second) == item.second) {
            languageSwitchPending = true;
            pendingLanguage = language.first;
            break;
        }
    }
    return true;
}

// The name is taken by value because clearLanguageSwitch empties pendingLanguage: a reference
// obtained from getPendingLanguage would turn empty before it is read below.
void MainWindow::switchLanguage(std::string language) {
    languageMenu.setEnabled(false);
    languageMenu.setVisible(false);
    clearLanguageSwitch();
    Lang &lang = Lang::getInstance();
    const std::string current = lang.getLanguage();
    const std::string chosen = language.empty() ? nextLanguage(current) : language;
    // Also covers a current language that is not installed, for which nextLanguage returns current
    // itself; nothing is loaded then.
    if (chosen == current) return;
    lang.loadLanguage(chosen, true, false);
    if (program == nullptr) return;
    // Must follow loadLanguage, so that the rebuilt texts and the console label below come from
    // the new language.
    program->reloadUI();
    program->consoleAddLine(lang.getString("Language") + " " + chosen);
}

void MainWindow::renderLanguageMenu() {
    if (languageMenu.getVisible()) Renderer::getInstance().renderPopupMenu(&languageMenu);
}

void MainWindow::takeScreenshot() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Screenshot key pressed\n");
    }
    const Config &config = Config::getInstance();
    std::string folder = config.getString("UserData_Root", "");
    if (!folder.empty()) {
        Shared::PlatformCommon::ensureTrailingSlash(folder);
    }
    // Without a user data root the folder is the relative path "screens/".
    folder += "screens/";
    verbosePrint("Screenshot checking path [%s]\n", folder);
    if (!Shared::PlatformCommon::isdir(folder)) {
        Shared::PlatformCommon::createDirectoryPaths(folder);
    }
    // The second test catches a folder that could not be created; the screenshot is then given up
    // without a message.
    if (!Shared::PlatformCommon::isdir(folder)) {
        return;
    }
    verbosePrint("Screenshot path [%s]\n", folder);
    Renderer &renderer = Renderer::getInstance();
    // Saving goes through a queue, so a name may be taken before its file exists; the queue's size
    // and the test for queued names let the choice take this into account.
    const std::string path = chooseScreenshotPath(folder, config.getString("ScreenShotFileType", "jpg"),
                                                  renderer.getSaveScreenQueueSize(),
                                                  [&renderer](const std::string &candidate) {
                                                      return renderer.isSaveScreenQueued(candidate);
                                                  });
    // An empty path means that no name was found, and nothing is saved.
    if (path.empty()) {
        return;
    }
    const std::string notice = screenshotNotice(path);
    verbosePrint("Screenshot console [%s]\n", notice);
    if (!config.getBool("DisableScreenshotConsoleText", "false") && program != nullptr) {
        program->consoleAddLine(notice);
    }
    verbosePrint("Screenshot save to [%s]\n", path);
    renderer.saveScreen(path);
}

void MainWindow::eventKeyUp(SDL_KeyboardEvent key) { requireProgram("eventKeyUp")->keyUp(key); }

void MainWindow::eventKeyPress(SDL_KeyboardEvent key) {
    Program *owner = requireProgram("eventKeyPress");
    owner->keyPress(key);
    // The member is tested first, as owner may be used only while the program still exists after
    // handling the key.
    if (program == nullptr || (owner->getState() != nullptr && owner->getState()->isCapturingKeys())) {
        return;
    }
    if (bindingPressed("HotKeyToggleOSMouseEnabled", key)) {
        // SDL_QUERY reads the pointer's visibility without changing it. The old value drives both
        // calls below, so the two pointers change over together.
        const bool wasShown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
        SDL_ShowCursor(wasShown ? SDL_DISABLE : SDL_ENABLE);
        // Exactly one pointer: the game draws its own while the system's is hidden.
        Renderer::getInstance().setNo2DMouseRendering(!wasShown);
    }
}

bool MainWindow::eventTextInput(std::string text) { return requireProgram("eventTextInput")->textInput(text); }

bool MainWindow::eventSdlKeyDown(SDL_KeyboardEvent key) { return requireProgram("eventSdlKeyDown")->sdlKeyDown(key); }

// Needs a program to exist but does no work of its own on a resize.
void MainWindow::eventResize() { requireProgram("eventResize"); }

// Deletes the program but leaves the window alive. The pointer is cleared first, as in the
// destructor, and a second close deletes null, which does nothing.
void MainWindow::eventClose() {
    Program *owned = program;
    program = nullptr;
    delete owned;
}

void MainWindow::eventWindowEvent(SDL_WindowEvent event) {
    (void)event;
    requireProgram("eventWindowEvent");
}

void MainWindow::setFullscreen(bool fullscreen) {
    // The base class switches first, because the client size read below must be that of the new
    // mode. Windowed mode takes its size from the settings instead. The textures come last, once
    // the mode and Metrics agree.
    WindowGl::setFullscreen(fullscreen);
    const Config &config = Config::getInstance();
    if (fullscreen) {
        Metrics::getInstance().reload(getClientWidth(), getClientHeight());
    } else {
        Metrics::getInstance().reload(config.getInt("ScreenWidth"), config.getInt("ScreenHeight"));
    }
    refreshTexturesAfterAltEnter();
}

int MainWindow::getDesiredScreenWidth() { return Config::getInstance().getInt("ScreenWidth"); }

int MainWindow::getWindowedWidth() { return getDesiredScreenWidth(); }

int MainWindow::getWindowedHeight() { return getDesiredScreenHeight(); }

int MainWindow::getDesiredScreenHeight() { return Config::getInstance().getInt("ScreenHeight"); }

}}  // namespace Zorvan::Game
