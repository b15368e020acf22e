/*
 * Runs the top menu, where clicks, keys and the events of the update check either open one of
 * three message boxes or hand over to another screen. Clicks go to the popup menu and the boxes
 * first and reach the six buttons only while no box is open; render draws the one box that
 * frontBox picks by the same priority. On each update the screen starts the update check if this
 * run has not done so, turns the waiting events into boxes and console lines, and then advances
 * the console. In the automatic test, update hands control to AutoTest instead, so no update check
 * starts.
 */
#include "menu/menu_state_root.h"

#include <cstdio>
#include <exception>

#include "facilities/game_util.h"
#include "global/auto_test.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "main/program/program.h"
#include "main/platform_services/steam.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "menu/update/update_check.h"
#include "facilities/game_paths.h"
#include "util/properties.h"
#include "platform/common/cache_manager.h"
#include "sound/sound_renderer.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/error_reason.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Registers the widgets and is also the prefix of the logo settings, such as MainMenu_MainLogo_x,
// so a new name here would leave existing settings unread.
const char *const container = "MainMenu";
const int buttonX = 400;
const int buttonW = 200;
const int buttonH = 22;

// The size test must come first: for a text shorter than four characters the subtraction would
// wrap around and compare would throw. "v1.2-dev" has 8 characters, so the comparison starts at 4
// and matches.
bool isDevelopmentVersion(const std::string &version) {
    const std::string suffix = "-dev";
    return version.size() >= suffix.size() && version.compare(version.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void playClick(Shared::Sound::StaticSound *sound) { SoundRenderer::getInstance().playFx(sound); }

// Set before the setting is read, so that no later top menu of the run checks.
bool updateCheckStarted = false;

// Settings that are missing become empty texts, and the tool's success result becomes 0. An empty
// URL does not get this far, because startUpdateCheckOnce returns before calling this.
UpdateCheck::Settings updateSettings(const Config &config) {
    UpdateCheck::Settings settings;
    settings.url = config.getString("UpdateCheckURL", "");
    settings.publicKeyHex = config.getString("UpdatePublicKey", "");
    settings.localVersion = getGameVersion();
    settings.platform = getPlatformNameString();
    settings.programPath = Shared::Util::Properties::getApplicationPath();
    settings.tempFolder = getGameUserWritePath() + "temp/";
    settings.tool.command = config.getString("FileArchiveExtractCommand", "");
    settings.tool.parameters = config.getString("FileArchiveExtractCommandParameters", "");
    settings.tool.successResult = config.getInt("FileArchiveExtractCommandSuccessResult", "0");
    return settings;
}

}  // namespace

MenuStateRoot::MenuStateRoot(Program *program, MainMenu *mainMenu)
    : MenuState(program, mainMenu, "root"),
      buttonNewGame(container, "buttonNewGame"),
      buttonLoadGame(container, "buttonLoadGame"),
      buttonMods(container, "buttonMods"),
      buttonOptions(container, "buttonOptions"),
      buttonAbout(container, "buttonAbout"),
      buttonExit(container, "buttonExit"),
      labelVersion(container, "labelVersion"),
      labelGreeting(container, "labelGreeting"),
      mainMessageBox(container, "mainMessageBox"),
      errorMessageBox(container, "errorMessageBox"),
      ftpMessageBox(container, "ftpMessageBox"),
      popupMenu(container, "popupMenu") {
    containerName = container;
    // y falls by 40 for each button in the order of the list: New Game at 385, Load Game at 345,
    // and so on to Exit at 385 - 5 * 40 = 185.
    int y = 385;
    for (GraphicButton *button : {&buttonNewGame, &buttonLoadGame, &buttonMods, &buttonOptions, &buttonAbout,
                                  &buttonExit}) {
        button->init(buttonX, y, buttonW, buttonH);
        y -= 40;
    }
    // The text of a development version also carries the revision in brackets, so it is longer and
    // starts further left.
    const int labelX = isDevelopmentVersion(getGameVersion()) ? 400 : 525;
    labelVersion.init(labelX, 440);
    labelGreeting.init(labelX, 440 - 16);
    if (const Steam *steam = Shared::PlatformCommon::CacheManager::getCachedItem<Steam *>(Steam::steamInstanceCacheKey)) {
        labelGreeting.setText("Welcome Steam Player: " + steam->userName());
    }
    mainMessageBox.setEnabled(false);
    errorMessageBox.setEnabled(false);
    ftpMessageBox.setEnabled(false);
    popupMenu.init("Test Menu", {"1", "2", "3"});
    popupMenu.setEnabled(false);
    popupMenu.setVisible(false);
    setTexts();
    // Comes after the init calls and setTexts, so that the defaults above do not overwrite the
    // custom properties.
    GraphicComponent::applyAllCustomProperties(containerName);
}

MenuStateRoot::~MenuStateRoot() {
    // Leaving the top menu ends a running update download: the player is
    // told so on the next screen rather than left waiting for it.
    if (updateCheck != nullptr && updateCheck->isDownloading()) {
        const char *const notice = "The update download was cancelled: the top menu was left.";
        std::printf("%s\n", notice);
        // During a shutdown only the printed line remains, since no next screen will be there to
        // show the box.
        if (program != nullptr && !program->isShutdownRequested()) program->showMessage(notice, "Update");
    }
    updateCheck.reset();
}

bool MenuStateRoot::hasStartedUpdateCheck() { return updateCheckStarted; }

// The flag is set even when the URL is empty, so a URL entered later in the same run has no effect
// until the program starts again. The check belongs to this object: a top menu opened later has a
// null updateCheck and receives no events.
void MenuStateRoot::startUpdateCheckOnce() {
    if (updateCheckStarted) return;
    updateCheckStarted = true;
    const Config &config = Config::getInstance();
    if (config.getString("UpdateCheckURL", "").empty()) return;
    updateCheck = std::make_unique<UpdateCheck>(updateSettings(config));
    updateCheck->start();
}

// Handles the events in the order they come. There is one update box for both questions and
// notices, so if a batch holds two such events, the later one takes over the box.
void MenuStateRoot::takeUpdateEvents() {
    if (updateCheck == nullptr) return;
    for (const UpdateCheck::Event &event : updateCheck->takeEvents()) {
        switch (event.kind) {
        case UpdateCheck::EventKind::error:
            // No toggle here: a second error must not close the box that shows the first.
            showErrorMessageBox(event.text, "ERROR", false);
            break;
        case UpdateCheck::EventKind::askDownload:
            showFTPMessageBox(event.text, "Update", false, false);
            break;
        case UpdateCheck::EventKind::notice:
            showFTPMessageBox(event.text, "Update", false, true);
            break;
        // The console's x is taken off twice, to leave the same margin on the right as on the
        // left: with a virtual width of 1000 and x at 20, lines break at 960.
        case UpdateCheck::EventKind::consoleLine:
            // Broken at the window's edge: an update's lines can be long.
            addWrappedConsoleLine(event.text, true,
                                  Metrics::getInstance().getVirtualW() - 2 * console.getXPos());
            break;
        }
    }
}

// Either answer closes the box. The test of updateBoxAsks keeps the Ok of a mere notice from
// starting a download.
void MenuStateRoot::answerUpdateBox(int button) {
    ftpMessageBox.setEnabled(false);
    if (button == 0 && updateBoxAsks && updateCheck != nullptr) updateCheck->startDownload();
}

void MenuStateRoot::showFTPMessageBox(const std::string &message, const std::string &header, bool toggle,
                                      bool okOnly) {
    if (!toggle) ftpMessageBox.setEnabled(false);
    // The same box serves questions and notices, so its buttons are set up again on each call.
    if (okOnly) {
        ftpMessageBox.init(text("Ok"));
    } else {
        ftpMessageBox.init2(text("Yes"), text("No"));
    }
    // Kept for later: answerUpdateBox needs it to judge a click, and reloadUI to choose the same
    // buttons again.
    updateBoxAsks = !okOnly;
    showMessageBox(ftpMessageBox, message, header, toggle);
}

// With the revision abc123, the version "1.4-dev" gives "1.4-dev [abc123]", while "1.4" stays as
// it is.
std::string MenuStateRoot::versionText() const {
    const std::string version = getGameVersion();
    return isDevelopmentVersion(version) ? version + " [" + getRevisionString() + "]" : version;
}

// Called by the constructor and again by reloadUI. The update box is left out because its buttons
// depend on updateBoxAsks; showFTPMessageBox and reloadUI set them.
void MenuStateRoot::setTexts() {
    buttonNewGame.setText(text("NewGame"));
    buttonLoadGame.setText(text("LoadGame"));
    buttonMods.setText(text("Mods"));
    buttonOptions.setText(text("Options"));
    buttonAbout.setText(text("About"));
    buttonExit.setText(text("Exit"));
    labelVersion.setText(versionText());
    mainMessageBox.init2(text("Yes"), text("No"));
    errorMessageBox.init(text("Ok"));
}

// Exceptions from handleClick stop here: the log gets the place and the full error, the player a
// reason in the error box. A screen that fails to build leaves this menu in place, because
// makeMenuScreen runs before setState.
void MenuStateRoot::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    try {
        handleClick(x, y);
    } catch (const std::exception &error) {
        char line[8096];
        // snprintf cuts off a message too long for the buffer.
        std::snprintf(line, sizeof(line), "In [%s::%s Line: %d]\nError in menu event:\n%s\n", __FILE__,
                      __FUNCTION__, __LINE__, error.what());
        SystemFlags::handleDebug(SystemFlags::debugError, "%s", line);
        showErrorMessageBox(Shared::Util::errorReason(error), "", true);
    }
}

// Offers the click from front to back and stops at the first taker. An open box swallows the click
// even if it misses the box's buttons, so nothing beneath it reacts. The order of the three boxes
// must stay the same as in frontBox, or clicks would go to a box that is not drawn.
void MenuStateRoot::handleClick(int x, int y) {
    CoreData &coreData = CoreData::getInstance();
    if (popupMenu.mouseClick(x, y)) {
        popupMenu.mouseClickedMenuItem(x, y);
        return;
    }
    // Filled in by the box that takes the click; 0 is its first button, which is Yes in a
    // question.
    int button = -1;
    // The program's box (a start-up warning) comes before the screen's own.
    if (program != nullptr && program->isMessageBoxShowing()) return;
    if (mainMessageBox.getEnabled()) {
        if (mainMessageBox.mouseClick(x, y, button)) {
            if (button == 0) {
                playClick(coreData.getClickSoundA());
                program->exit();
            } else {
                mainMessageBox.setEnabled(false);
            }
        }
        return;
    }
    if (errorMessageBox.getEnabled()) {
        if (errorMessageBox.mouseClick(x, y, button)) errorMessageBox.setEnabled(false);
        return;
    }
    if (ftpMessageBox.getEnabled()) {
        if (ftpMessageBox.mouseClick(x, y, button)) answerUpdateBox(button);
        return;
    }
    // Quits at once, without the question that the exit key opens.
    if (buttonExit.mouseClick(x, y)) {
        playClick(coreData.getClickSoundA());
        program->exit();
        return;
    }
    const char *next = nullptr;
    if (buttonNewGame.mouseClick(x, y)) {
        next = "new-game";
    } else if (buttonLoadGame.mouseClick(x, y)) {
        next = "load-game";
    } else if (buttonMods.mouseClick(x, y)) {
        next = "mods";
    } else if (buttonOptions.mouseClick(x, y)) {
        next = "options";
    } else if (buttonAbout.mouseClick(x, y)) {
        next = "about";
    }
    // The sound plays before the screen is built, so it is heard even when building fails.
    // setState stays the last step, as this screen is then no longer the current one.
    if (next != nullptr) {
        playClick(coreData.getClickSoundB());
        mainMenu->setState(makeMenuScreen(next, program, mainMenu));
    }
}

// Unlike clicks, moves are not held back by an open box: the buttons and each enabled box all
// receive them.
void MenuStateRoot::mouseMove(int x, int y, const void *) {
    popupMenu.mouseMove(x, y);
    for (GraphicButton *button : {&buttonNewGame, &buttonLoadGame, &buttonMods, &buttonOptions, &buttonAbout,
                                  &buttonExit}) {
        button->mouseMove(x, y);
    }
    if (mainMessageBox.getEnabled()) mainMessageBox.mouseMove(x, y);
    if (errorMessageBox.getEnabled()) errorMessageBox.mouseMove(x, y);
    if (ftpMessageBox.getEnabled()) ftpMessageBox.mouseMove(x, y);
}

// Works out the logo rectangles once and stores them, so that renderLogos need not read the
// settings on each frame.
void MenuStateRoot::placeLogos() {
    CoreData &coreData = CoreData::getInstance();
    const Config &config = Config::getInstance();
    const int virtualW = Metrics::getInstance().getVirtualW();
    logoPlacements.clear();
    const std::string prefix = container;
    // Centres the default width of 400: a virtual width of 1000 gives x = 300. It does not follow
    // MainLogo_w, so a setting that changes the width needs a matching x.
    const std::string centredX = std::to_string((virtualW - 400) / 2);
    logoPlacements.push_back({coreData.getLogoTexture(), config.getInt(prefix + "_MainLogo_x", centredX.c_str()),
                              config.getInt(prefix + "_MainLogo_y", "410"),
                              config.getInt(prefix + "_MainLogo_w", "400"),
                              config.getInt(prefix + "_MainLogo_h", "200")});
    // The first pass only adds up the widths, which must be known before the row of extra logos
    // can be centred.
    const int extraCount = static_cast<int>(coreData.getLogoTextureExtraCount());
    int totalWidth = 0;
    for (int i = 0; i < extraCount; ++i) {
        if (const Shared::Graphics::Texture2D *logo = coreData.getLogoTextureExtra(i)) {
            totalWidth += logo->getTextureWidth();
        }
    }
    // Widths of 100 and 200 in a virtual width of 1000 make a row of 300, so the logos start at
    // 350 and 450.
    int x = (virtualW - totalWidth) / 2;
    for (int i = 0; i < extraCount; ++i) {
        const Shared::Graphics::Texture2D *logo = coreData.getLogoTextureExtra(i);
        if (logo == nullptr) continue;
        // The settings count from 1, as in MainMenu_ExtraLogo1_x. A missing texture still uses up
        // its number, so the logos after it keep their own settings.
        const std::string key = prefix + "_ExtraLogo" + std::to_string(i + 1) + "_";
        logoPlacements.push_back({logo, config.getInt(key + "x", std::to_string(x).c_str()),
                                  config.getInt(key + "y", "50"),
                                  config.getInt(key + "w", std::to_string(logo->getTextureWidth()).c_str()),
                                  config.getInt(key + "h", std::to_string(logo->getTextureHeight()).c_str())});
        // Advances by the texture's width, not the configured one, so moving or resizing one logo
        // does not shift the next.
        x += logo->getTextureWidth();
    }
    logosPlacedForWidth = virtualW;
}

void MenuStateRoot::renderLogos() {
    const bool widthChanged = Metrics::getInstance().getVirtualW() != logosPlacedForWidth;
    // readDue stands first so that it is called on every frame, even when the width has changed.
    // The initial width of -1 makes the first frame place the logos.
    if (logoSettingsWatch.readDue() || widthChanged) placeLogos();
    Renderer &renderer = Renderer::getInstance();
    const float alpha = GraphicComponent::getFade();
    for (const LogoPlacement &logo : logoPlacements) {
        renderer.renderTexturedQuad(logo.x, logo.y, logo.w, logo.h, logo.texture, alpha);
    }
}

// Draws from back to front, so the boxes come last and the program's own box lies on top.
void MenuStateRoot::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    renderLogos();
    for (const GraphicButton *button : {&buttonNewGame, &buttonLoadGame, &buttonMods, &buttonOptions, &buttonAbout,
                                        &buttonExit}) {
        renderer.renderButton(button);
    }
    renderer.renderLabel(&labelVersion);
    renderer.renderLabel(&labelGreeting);
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    renderer.renderPopupMenu(&popupMenu);
    // One box at a time: each waits for the one before it to be closed.
    if (GraphicMessageBox *box = frontBox()) renderer.renderMessageBox(box);
    if (program != nullptr) program->renderProgramMessageBox();
}

// The order of the list is the priority: with both an error and an update question open, the error
// is returned, and the question follows once the error is closed.
GraphicMessageBox *MenuStateRoot::frontBox() {
    if (program != nullptr && program->isMessageBoxShowing()) return nullptr;
    for (GraphicMessageBox *box : {&mainMessageBox, &errorMessageBox, &ftpMessageBox}) {
        if (box->getEnabled()) return box;
    }
    return nullptr;
}

void MenuStateRoot::update() {
    // No default: the shipped settings hold it.
    if (Config::getInstance().getBool("AutoTest")) {
        // The automatic test ends here after its last match, else plays on
        // from the new-game chooser.
        AutoTest &autoTest = AutoTest::getInstance();
        if (autoTest.isEndProgramPending()) {
            program->exit();
        } else {
            autoTest.enterNewGameMenu(program, mainMenu);
        }
        return;
    }
    startUpdateCheckOnce();
    takeUpdateEvents();
    console.update();
}

// The exit key opens and closes the exit question, even over an open error or update box, which
// then waits behind it.
void MenuStateRoot::keyDown(SDL_KeyboardEvent key) {
    if (isBoundKey("ExitKey", key)) {
        if (mainMessageBox.getEnabled()) {
            mainMessageBox.setEnabled(false);
        } else {
            mainMessageBox.setText(text("ExitGameQuestion"));
            mainMessageBox.setHeader("");
            mainMessageBox.setEnabled(true);
        }
        return;
    }
    // While the question is open, other keys go no further. Either Enter key means Yes, unless Alt
    // is held.
    if (mainMessageBox.getEnabled()) {
        const bool altHeld = (key.keysym.mod & KMOD_ALT) != 0;
        if ((key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) && !altHeld) {
            program->exit();
        }
        return;
    }
    handleLayoutSaveKey(key);
}

bool MenuStateRoot::isHeadlessServerMode() const { return Shared::Util::headlessMode; }

void MenuStateRoot::showErrorMessageBox(const std::string &message, const std::string &header, bool toggle) {
    showMessageBox(errorMessageBox, message, header, toggle);
}

// The init calls renew the button texts, so the open state of each box is saved before them and
// put back afterwards, whatever they do to it. The message inside an open box is not looked up
// again.
void MenuStateRoot::reloadUI() {
    console.resetFonts();
    const bool mainShown = mainMessageBox.getEnabled();
    const bool errorShown = errorMessageBox.getEnabled();
    const bool updateShown = ftpMessageBox.getEnabled();
    setTexts();
    if (updateBoxAsks) {
        ftpMessageBox.init2(text("Yes"), text("No"));
    } else {
        ftpMessageBox.init(text("Ok"));
    }
    mainMessageBox.setEnabled(mainShown);
    errorMessageBox.setEnabled(errorShown);
    ftpMessageBox.setEnabled(updateShown);
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
