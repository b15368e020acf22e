/*
 * Turns a list of folders into a choice of scenarios and starts the chosen one as a match.
 * scenarioFiles and the list box are filled in the same order, so one index serves both, while
 * scenarioInfo holds the summary read last. Clicks, hovering and the start by name all go through
 * loadScenarioInfo, which drops the old picture and restarts the delay that update waits for.
 * launchGame builds match settings from scenarioInfo and hands a new Game to the program, after
 * which no member may be touched. An error passed to showError opens the message box, which takes
 * the clicks until it is closed.
 */
#include "menu/games/menu_state_scenario.h"

#include <cstdio>
#include <exception>

#include "facilities/game_util.h"
#include "game/game.h"
#include "global/auto_test.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/game_settings.h"
#include "global/metrics.h"
#include "graphics/font.h"
#include "graphics/font_metrics.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "network/network_manager.h"
#include "platform/common/folder_listing.h"
#include "sound/sound_renderer.h"
#include "types/tech_tree.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/scenario.h"
#include "util/error_reason.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The widgets are constructed with this name and containerName repeats it, so custom properties
// and font reloads asked for by container name reach them.
const char *const container = "Scenario";
// The reference the missing-tech-tree message has always carried.
const int missingTechTreeReference = 417;

void playClick(Shared::Sound::StaticSound *sound) { SoundRenderer::getInstance().playFx(sound); }

// The wrapped text without the blanks the wrapping leaves at its lines' ends.
std::string withoutTrailingBlanks(const std::string &text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // Blanks are taken off the result before the newline is added, so "ab  \ncd " becomes
        // "ab\ncd". The popping stops at an earlier newline, so a line of blanks only becomes an
        // empty line and is not lost. The last line has no newline after it and is trimmed after
        // the loop.
        if (c == '\n') {
            while (!result.empty() && result.back() == ' ') result.pop_back();
        }
        result += c;
    }
    while (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

}  // namespace

MenuStateScenario::MenuStateScenario(Program *program, MainMenu *mainMenu, bool isTutorialMode,
                                     std::vector<std::string> dirList, std::string autoloadName)
    : MenuState(program, mainMenu, "scenario"),
      buttonReturn(container, "buttonReturn"),
      buttonPlayNow(container, "buttonPlayNow"),
      labelInfo(container, "labelInfo"),
      labelScenario(container, "labelScenario"),
      listBoxScenario(container, "listBoxScenario"),
      labelScenarioName(container, "labelScenarioName"),
      mainMessageBox(container, "mainMessageBox"),
      tutorialMode(isTutorialMode) {
    containerName = container;
    previewEnabled = Config::getInstance().getBool("EnableScenarioTexturePreview", "true");
    previewDelayStart = std::time(nullptr);
    // The catch keeps a failed network set-up from leaving the constructor, so the screen still
    // opens.
    try {
        // A started scenario runs through the host side, with no clients.
        NetworkManager::getInstance().end();
        NetworkManager::getInstance().init(nrServer, false);
    } catch (const std::exception &error) {
        showError(__FUNCTION__, __LINE__, error);
    }
    // An error of the network set-up stays in the log only.
    mainMessageBox.init(text("Ok"));
    // mouseClick and render both choose their path by this flag, so the box has to start disabled
    // for the list and buttons to work.
    mainMessageBox.setEnabled(false);
    mainMessageBoxState = 0;
    autoloadScenarioName = std::move(autoloadName);
    scenarioFolders = std::move(dirList);

    buttonReturn.init(50, 50, 125, 22);
    buttonPlayNow.init(200, 50, 125, 22);
    labelScenario.init(50, 700, 70, 20, false, menuTextColor);
    listBoxScenario.init(50, 680, 290, 22, menuTextColor);
    listBoxScenario.setPopupLineCount(30);
    labelScenarioName.init(500, 700, 70, 20, false, menuTextColor);
    labelScenarioName.setFont(CoreData::getInstance().getMenuFontBig());
    labelScenarioName.setFont3D(CoreData::getInstance().getMenuFontBig3D());
    labelInfo.init(500, 670, 70, 20, false, menuTextColor);
    labelInfo.setFont(CoreData::getInstance().getMenuFontNormal());
    labelInfo.setFont3D(CoreData::getInstance().getMenuFontNormal3D());
    setTexts();
    labelScenario.setText(text(tutorialMode ? "Tutorial" : "Scenario"));

    // The search uses the member because dirList has already been moved from.
    Shared::PlatformCommon::findFoldersInPaths(scenarioFolders, scenarioFiles, false);
    if (scenarioFiles.empty()) {
        // State 1 together with an empty scenarioFiles makes the box's Ok lead back to the
        // new-game screen, as there is nothing to choose here.
        mainMessageBoxState = 1;
        showMessageBox(tutorialMode ? "Error: There are no tutorials found to load"
                                    : "Error: There are no scenarios found to load",
                       "Error detected", false);
    }
    // The box gets display names, while scenarioFiles keeps the folder names that the path lookup
    // needs. Neither may be sorted or filtered alone: entry 3 of the box must stay
    // scenarioFiles[3].
    std::vector<std::string> items;
    for (const std::string &name : scenarioFiles) {
        items.push_back(formatNameForDisplay(name));
    }
    listBoxScenario.setItems(items);
    if (!items.empty()) {
        listBoxScenario.setSelectedItemIndex(0);
    }
    // Unlike the network error above, an error caught here is seen by the player, because the box
    // is initialised by now and nothing below disables it. With an empty list the read does
    // nothing, so the message about missing scenarios stays.
    try {
        readSelectedScenario();
        GraphicComponent::applyAllCustomProperties(containerName);
    } catch (const std::exception &error) {
        showError(__FUNCTION__, __LINE__, error);
    }
}

// scenarioLogoTexture is a plain pointer, so the texture has to be given back to the renderer
// explicitly.
MenuStateScenario::~MenuStateScenario() { cleanupPreviewTexture(); }

// Shared by the constructor and reloadUI. The caption of labelScenario is left to them, since it
// is not the same in both.
void MenuStateScenario::setTexts() {
    buttonReturn.setText(text("Return"));
    buttonPlayNow.setText(text("PlayNow"));
}

bool MenuStateScenario::isSelectionValid() const {
    const int index = listBoxScenario.getSelectedItemIndex();
    // With three scenarios the indices 0 to 2 pass, and -1 or 3 do not. The callers rely on this
    // before they cast the index to size_t, where -1 would become a huge number.
    return listBoxScenario.getItemCount() > 0 && index >= 0 && index < getScenarioCount();
}

// Does no range check of its own: call it only after isSelectionValid has returned true.
std::string MenuStateScenario::selectedScenarioPath() const {
    return Scenario::getScenarioPath(scenarioFolders,
                                     scenarioFiles[static_cast<size_t>(listBoxScenario.getSelectedItemIndex())]);
}

void MenuStateScenario::loadScenarioInfo(const std::string &path, ScenarioInfo *info) {
    const bool isTutorial = Scenario::isTutorialPath(path);
    if (path.empty()) {
        info->description = "Error: scenario broken! Xml-File Not Found";
        return;
    }
    Scenario::loadScenarioInfo(path, info, isTutorial);
    // The old picture goes only after the new summary has been read. If the read throws, the
    // picture and the running delay stay as they were.
    cleanupPreviewTexture();
    // Each summary read starts the wait again, so running the pointer down the open list reads
    // many summaries but does not load a picture for each of them.
    previewDelayStart = std::time(nullptr);
    previewPending = true;
}

void MenuStateScenario::showScenarioLabels(const std::string &listText) {
    // A scenario's own description may be one long line: it is wrapped to
    // what is left of the screen right of the label's start.
    const Shared::Graphics::Font *font = font3DRenderingEnabled ? labelInfo.getFont3D() : labelInfo.getFont();
    // With a virtual width of 1000 and the label at x 500, the text gets 1000 - 500 - 20 = 480
    // units.
    const int width = Metrics::getInstance().getVirtualW() - labelInfo.getX() - infoRightMargin;
    // Wrapping needs the metrics of the font the label is drawn with, 2D or 3D. Without a font the
    // description is shown unwrapped.
    labelInfo.setText(font != nullptr
                          ? withoutTrailingBlanks(font->getMetrics()->wordWrapText(scenarioInfo.description, width))
                          : scenarioInfo.description);
    // A scenario without a display name of its own is titled with the text of its list entry.
    labelScenarioName.setText(!scenarioInfo.displayName.empty() ? scenarioInfo.displayName : listText);
}

void MenuStateScenario::readSelectedScenario() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] listBoxScenario.getSelectedItemIndex() = %d scenarioFiles.size() = %d\n",
                    __FILE__, __FUNCTION__, __LINE__, listBoxScenario.getSelectedItemIndex(), getScenarioCount());
    }
    // The labels are filled from scenarioInfo, so the summary must be read first. An invalid
    // selection leaves both the summary and the labels unchanged.
    if (isSelectionValid()) {
        loadScenarioInfo(selectedScenarioPath(), &scenarioInfo);
        showScenarioLabels(listBoxScenario.getSelectedItem());
    }
}

void MenuStateScenario::selectScenario(int index) {
    // The selection has to move first, because selectedScenarioPath takes its index from the box.
    listBoxScenario.setSelectedItemIndex(index, true);
    if (isSelectionValid()) {
        loadScenarioInfo(selectedScenarioPath(), &scenarioInfo);
    }
}

void MenuStateScenario::showMessageBox(const std::string &message, const std::string &header, bool toggle) {
    // The call must name MenuState, since this method hides the base's method of the same name.
    MenuState::showMessageBox(mainMessageBox, message, header, toggle);
}

void MenuStateScenario::showError(const char *function, int line, const std::exception &error) {
    // The log gets the source position and the full error text, while the player sees only the
    // reason made from it below.
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s %d] Error detected:\n%s\n", __FILE__, function, line,
                             error.what());
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s %d] Error detected:\n%s\n", __FILE__, function,
                                 line, error.what());
    }
    // With scenarios in the list, Ok merely closes the box. The way back to the new-game screen
    // also needs an empty scenarioFiles.
    mainMessageBoxState = 1;
    showMessageBox(std::string("Error: ") + Shared::Util::errorReason(error), "Error detected", false);
}

void MenuStateScenario::returnToNewGame() { mainMenu->setState(makeMenuScreen("new-game", program, mainMenu)); }

void MenuStateScenario::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    CoreData &coreData = CoreData::getInstance();
    // While the box is open it swallows every click, even one that misses it, so nothing behind it
    // can be pressed.
    if (mainMessageBox.getEnabled()) {
        int button = -1;
        if (mainMessageBox.mouseClick(x, y, button)) {
            playClick(coreData.getClickSoundA());
            // Button 0 is Ok. The starting value -1 matches no button, so the box stays open
            // unless the click set the number.
            if (button == 0) {
                mainMessageBox.setEnabled(false);
                if (scenarioFiles.empty() && mainMessageBoxState == 1) {
                    returnToNewGame();
                }
            }
        }
        return;
    }
    if (buttonReturn.mouseClick(x, y)) {
        playClick(coreData.getClickSoundA());
        returnToNewGame();
        return;
    }
    if (buttonPlayNow.mouseClick(x, y)) {
        playClick(coreData.getClickSoundC());
        launchGame();
        return;
    }
    // The summary is read again after any click the list accepts, without comparing the old and
    // new selection.
    if (listBoxScenario.mouseClick(x, y)) {
        try {
            readSelectedScenario();
        } catch (const std::exception &error) {
            showError(__FUNCTION__, __LINE__, error);
        }
    }
}

void MenuStateScenario::mouseMove(int x, int y, const void *mouseState) {
    if (mainMessageBox.getEnabled()) {
        mainMessageBox.mouseMove(x, y);
    }
    const auto *state = static_cast<const Shared::Platform::MouseState *>(mouseState);
    // The mouse state may be null, in which case the move is handled without dragging.
    if (state != nullptr && state->get(Shared::Platform::mbLeft)) {
        listBoxScenario.mouseDrag(x, y);
    }
    // Pointing at an entry of the open list already shows its summary and labels. The hovered
    // index is used here, not the selected one, so scenarioInfo can describe an entry that has not
    // been chosen yet.
    if (listBoxScenario.getDropDownOpen()) {
        listBoxScenario.mouseMove(x, y);
        const int hovered = listBoxScenario.getHoveredItemIndex();
        // A hovered index of -1 or one past the last folder name is ignored, and the labels keep
        // what they showed.
        if (listBoxScenario.getItemCount() > 0 && hovered >= 0 && hovered < getScenarioCount()) {
            loadScenarioInfo(Scenario::getScenarioPath(scenarioFolders, scenarioFiles[static_cast<size_t>(hovered)]),
                             &scenarioInfo);
            showScenarioLabels(formatNameForDisplay(scenarioFiles[static_cast<size_t>(hovered)]));
        }
    }
    buttonReturn.mouseMove(x, y);
    buttonPlayNow.mouseMove(x, y);
}

void MenuStateScenario::eventMouseWheel(int x, int y, int zDelta) { listBoxScenario.mouseWheel(x, y, zDelta); }

bool MenuStateScenario::startNamedScenario() {
    // The path is looked up with the name as given, so this must come before the name is turned
    // into its display form below.
    const std::string scenarioPath = Scenario::getScenarioPath(scenarioFolders, autoloadScenarioName);
    std::printf("[%s:%s] Line: %d this->autoloadScenarioName [%s] scenarioPath [%s]\n", __FILE__, __FUNCTION__,
                __LINE__, autoloadScenarioName.c_str(), scenarioPath.c_str());
    loadScenarioInfo(scenarioPath, &scenarioInfo);
    // The list entries went through the same formatting, so only this form can match one of them.
    autoloadScenarioName = formatNameForDisplay(autoloadScenarioName);
    std::printf("[%s:%s] Line: %d this->autoloadScenarioName [%s] scenarioPath [%s] file [%s]\n", __FILE__,
                __FUNCTION__, __LINE__, autoloadScenarioName.c_str(), scenarioPath.c_str(),
                scenarioInfo.file.c_str());
    listBoxScenario.setSelectedItem(autoloadScenarioName, false);
    // Whether the name was found is learnt by reading the selection back and comparing it.
    if (listBoxScenario.getSelectedItem() != autoloadScenarioName) {
        mainMessageBoxState = 1;
        showMessageBox("Could not find scenario name: " + autoloadScenarioName, "Scenario Missing", false);
        // update tries again for as long as the name is not empty, so without this the error would
        // be raised anew on each update.
        autoloadScenarioName.clear();
        return false;
    }
    try {
        // Cleared before the start, because the screen may be gone after launchGame, and so that a
        // failure below is not repeated by the next update.
        autoloadScenarioName.clear();
        if (!isSelectionValid()) {
            return false;
        }
        std::printf("[%s:%s] Line: %d scenarioFiles[listBoxScenario.getSelectedItemIndex()] [%s]\n", __FILE__,
                    __FUNCTION__, __LINE__,
                    scenarioFiles[static_cast<size_t>(listBoxScenario.getSelectedItemIndex())].c_str());
        loadScenarioInfo(selectedScenarioPath(), &scenarioInfo);
        std::printf("[%s:%s] Line: %d scenarioInfo.file [%s]\n", __FILE__, __FUNCTION__, __LINE__,
                    scenarioInfo.file.c_str());
        showScenarioLabels(listBoxScenario.getSelectedItem());
        playClick(CoreData::getInstance().getClickSoundC());
        // After this call only a constant is returned, as the members may no longer exist.
        launchGame();
        return true;
    } catch (const std::exception &error) {
        showError(__FUNCTION__, __LINE__, error);
        return false;
    }
}

void MenuStateScenario::update() {
    if (Config::getInstance().getBool("AutoTest")) {
        // The screen is gone once the match has started.
        AutoTest::getInstance().launchRandomScenario(this);
        return;
    }
    if (!autoloadScenarioName.empty() && startNamedScenario()) {
        // The screen is gone once the match has started.
        return;
    }
    // A summary read at second 10 gets its picture at second 12: at 11 the difference is 1, which
    // is too short.
    if (previewPending && std::difftime(std::time(nullptr), previewDelayStart) >= previewDelaySeconds) {
        loadScenarioPreviewTexture();
        // One attempt is made for each summary read, also when the preview is switched off or no
        // picture is found.
        previewPending = false;
    }
    console.update();
}

void MenuStateScenario::loadScenarioPreviewTexture() {
    if (!previewEnabled || !isSelectionValid()) {
        return;
    }
    GameSettings settings;
    // Settings are built here only to find the picture file. The check above rules out the invalid
    // index for which fillGameSettings throws.
    fillGameSettings(scenarioInfo, &settings);
    std::string scenarioLogo;
    bool loadingImageUsed = false;
    Game::extractScenarioLogoFile(&settings, scenarioLogo, loadingImageUsed, nullptr, "loading_screen*.*");
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] scenarioLogo [%s]\n", __FILE__, __FUNCTION__, __LINE__, scenarioLogo.c_str());
    }
    // The old texture must be released before the pointer is overwritten, or it could no longer be
    // given back.
    cleanupPreviewTexture();
    // In headless mode the renderer is not asked for a texture, and the pointer stays null from
    // the cleanup.
    if (!scenarioLogo.empty() && !Shared::Util::headlessMode) {
        scenarioLogoTexture = Renderer::getInstance().findTexture(scenarioLogo);
    }
}

void MenuStateScenario::cleanupPreviewTexture() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] scenarioLogoTexture [%p]\n", __FILE__, __FUNCTION__, __LINE__,
                    static_cast<void *>(scenarioLogoTexture));
    }
    if (scenarioLogoTexture != nullptr) {
        Renderer::getInstance().endTexture(rsGlobal, scenarioLogoTexture, false);
    }
    // Null tells render that there is nothing to draw and makes a second cleanup, such as the
    // destructor's, harmless.
    scenarioLogoTexture = nullptr;
}

void MenuStateScenario::fillGameSettings(const ScenarioInfo &info, GameSettings *settings) const {
    const int index = listBoxScenario.getSelectedItemIndex();
    if (index < 0) {
        throw Shared::Platform::talvor_runtime_error("listBoxScenario.getSelectedItemIndex() < 0, = " + std::to_string(index));
    }
    // The message names both numbers: index 5 in a list of five ends in "[5][5]".
    if (index >= getScenarioCount()) {
        throw Shared::Platform::talvor_runtime_error("listBoxScenario.getSelectedItemIndex() >= scenarioFiles.size(), = [" +
                                       std::to_string(index) + "][" + std::to_string(getScenarioCount()) + "]");
    }
    // The summary comes from the caller but the scenario's name from the selected entry, so the
    // two should belong together.
    Scenario::buildGameSettings(scenarioFolders, info, settings,
                                formatNameForDisplay(scenarioFiles[static_cast<size_t>(index)]));
}

void MenuStateScenario::launchGame() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] scenarioInfo.file [%s] [%s][%s][%s]\n", __FILE__, __FUNCTION__, __LINE__,
                    scenarioInfo.file.c_str(), scenarioInfo.tilesetName.c_str(), scenarioInfo.mapName.c_str(),
                    scenarioInfo.techTreeName.c_str());
    }
    if (scenarioInfo.file.empty() || scenarioInfo.tilesetName.empty() || scenarioInfo.mapName.empty() ||
        scenarioInfo.techTreeName.empty()) {
        return;
    }
    GameSettings settings;
    fillGameSettings(scenarioInfo, &settings);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] gameSettings.getScenarioDir() [%s]\n", __FILE__, __FUNCTION__, __LINE__,
                    settings.getScenarioDir().c_str());
    }
    // A tech tree inside the scenario's own folder counts too.
    const std::vector<std::string> techFolders =
        Config::getInstance().getPathListForType(ptTechs, settings.getScenarioDir());
    // The tech tree is checked before the Game is created, so a missing one leaves this screen in
    // place with a message.
    if (TechTree::exists(settings.getTech(), techFolders)) {
        // The program deletes the menus with this screen: nothing of it is
        // used after this call.
        program->setState(new Game(program, settings, false), true);
        return;
    }
    char message[8096];
    // snprintf cuts a very long name to fit the buffer and still ends it with a zero.
    std::snprintf(message, sizeof(message), "Line ref: %d Error: cannot find techtree [%s]\n",
                  missingTechTreeReference, scenarioInfo.techTreeName.c_str());
    // The text is passed as an argument, so a percent sign in a tech tree name is not read as a
    // format.
    SystemFlags::handleDebug(SystemFlags::debugError, "%s", message);
    mainMessageBoxState = 1;
    showMessageBox(message, "Error detected", false);
}

void MenuStateScenario::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    // Drawn first and outside the choice below, so the picture stays visible behind an open
    // message box.
    if (scenarioLogoTexture != nullptr) {
        renderer.renderTexturedQuad(previewX, previewY, previewW, previewH, scenarioLogoTexture, 1.0f);
    }
    if (mainMessageBox.getEnabled()) {
        renderer.renderMessageBox(&mainMessageBox);
    } else {
        renderer.renderLabel(&labelInfo);
        renderer.renderLabel(&labelScenarioName);
        renderer.renderLabel(&labelScenario);
        renderer.renderComboBox(&listBoxScenario);
        renderer.renderButton(&buttonReturn);
        renderer.renderButton(&buttonPlayNow);
    }
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

void MenuStateScenario::keyDown(SDL_KeyboardEvent key) { handleLayoutSaveKey(key); }

void MenuStateScenario::reloadUI() {
    console.resetFonts();
    // The open or closed state is put back after init, so an error still being shown survives the
    // reload.
    const bool shown = mainMessageBox.getEnabled();
    mainMessageBox.init(text("Ok"));
    mainMessageBox.setEnabled(shown);
    for (GraphicLabel *label : {&labelInfo, &labelScenarioName}) {
        label->setFont(CoreData::getInstance().getMenuFontNormal());
        label->setFont3D(CoreData::getInstance().getMenuFontNormal3D());
    }
    setTexts();
    // The caption reads "Scenario" after a reload, in tutorial mode too.
    labelScenario.setText(text("Scenario"));
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
