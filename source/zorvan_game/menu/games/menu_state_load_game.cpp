/*
 * Shows the saved games as a scrolling list with a preview, and loads or deletes the chosen one.
 * Picking a row locks the list and starts a background read; update() polls for the result, and
 * showSummary() fills in the texts and unlocks the rows. The row buttons are owned here through
 * raw pointers and selectedSlot points at one of them, so rebuilding the list after a deletion
 * also clears the selection. Loading hands over to Game::loadGame, with reopen() registered
 * beforehand as the way back.
 */
#include "menu/games/menu_state_load_game.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "facilities/text_fit.h"
#include "game/game.h"
#include "global/auto_test.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "graphics/scoped_resource_renderer.h"
#include "graphics/texture2d.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "sound/sound_renderer.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/version_compare.h"
#include "util/error_reason.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

bool isRegularFile(const std::string &path) {
    // Asked of the file's kind, which opens nothing: opening a pipe or a
    // device would wait for a writer on the main thread.
    std::error_code failure;
    // The overload with an error code reports failure by returning false instead of throwing, so a
    // missing file or an unreadable folder simply counts as not regular. Symbolic links are
    // followed.
    return std::filesystem::is_regular_file(path, failure);
}

// The widgets register under this name, and the calls that apply custom properties and reload
// fonts find them by it, so they must all use the same one.
const char *const container = "LoadGame";
const Shared::Graphics::Vec4f selectedColour(1.0f, 1.0f, 0.0f, 1.0f);

// A language text with its placeholders filled only when they fit the values
// (translations can be downloaded); else the English text.
std::string filled(const std::string &key, const std::string &english, const CheckedTextFormat::Arguments &values) {
    Lang &lang = Lang::getInstance();
    return CheckedTextFormat::formatLanguageText(lang, key, lang.getLanguage(), english, values);
}

void playClick(Shared::Sound::StaticSound *sound) { SoundRenderer::getInstance().playFx(sound); }

// The right of the preview column: its texts (a long path, a long warning)
// are broken into lines that end before it, inside the window.
constexpr int columnRight = 985;

// The width depends on where the label stands at the time of the call: at x 550 a line gets 985 -
// 550 = 435. Without a font there is nothing to measure with, and the text comes back unbroken.
std::string inColumn(const GraphicLabel &label, const std::string &text) {
    const Shared::Graphics::Font *font = label.getFont();
    return font == nullptr ? text : wrappedText(*font->getMetrics(), text, columnRight - label.getX());
}

}  // namespace

MenuStateLoadGame::MenuStateLoadGame(Program *program, MainMenu *mainMenu)
    : MenuState(program, mainMenu, "root"),
      autoTest(Config::getInstance().getBool("AutoTest")),
      headerLabel(container, "headerLabel"),
      noSavedGamesLabel(container, "noSavedGamesLabel"),
      savedGamesLabel(container, "savedGamesLabel"),
      infoHeaderLabel(container, "infoHeaderLabel"),
      versionWarningLabel(container, "versionWarningLabel"),
      infoTextLabel(container, "infoTextLabel"),
      abortButton(container, "abortButton"),
      loadButton(container, "loadButton"),
      deleteButton(container, "deleteButton"),
      mainMessageBox(container, "mainMessageBox") {
    containerName = container;
    CoreData &coreData = CoreData::getInstance();
    const struct {
        GraphicLabel *label;
        int x, y;
    } bigLabels[] = {{&headerLabel, 400, 730}, {&noSavedGamesLabel, 20, 400}, {&savedGamesLabel, 150, 690},
                     {&infoHeaderLabel, 600, 690}};
    for (const auto &entry : bigLabels) {
        entry.label->init(entry.x, entry.y, 70, 20, false, menuTextColor);
        entry.label->setFont(coreData.getMenuFontBig());
        entry.label->setFont3D(coreData.getMenuFontBig3D());
    }
    versionWarningLabel.init(550, 350, 70, 20, false, Shared::Graphics::Vec3f(1.0f, 0.5f, 0.5f));
    infoTextLabel.init(550, 310, 70, 20, false, menuTextColor);
    abortButton.init(20, 40, 120, 22);
    loadButton.init(160, 40, 200, 22);
    deleteButton.init(380, 40, 120, 22);
    mainMessageBox.init(text("Ok"), 450);
    mainMessageBox.setEnabled(false);
    // Twenty rows of 30 run from y 650 down to 650 - 19 * 30 = 80, so the bar starts at 80 and is
    // 600 high. The 19 and 20 here go with visibleRows and have to change together with it.
    slotsScrollBar.init(480, slotListTopY - 19 * slotRowHeight, false, 20 * slotRowHeight, 20);
    slotsScrollBar.setVisibleSize(visibleRows);
    // The two lines frame the list: one at 650 + 30 = 680, on the top row's upper edge, the other
    // at 80 - 5 = 75, just below the last row.
    lines[0].init(0, slotListTopY + slotRowHeight, 1000, 5);
    lines[1].init(0, slotListTopY - 19 * slotRowHeight - 5, 1000, 5);
    setTexts();
    // Where the match saves: the logs folder, else "UserData_Root".
    savedGamesFolder = getGameUserWritePath() + "saved/";
    // Comes before the scroll bar's element count, which is taken from the buttons made here.
    listSavedGames();
    slotsScrollBar.setElementCount(static_cast<int>(slotButtons.size()));
    slotsScrollBar.setVisibleStart(0);
    // Left until last, since the init() calls above set the built-in positions and would overwrite
    // a customised layout.
    GraphicComponent::applyAllCustomProperties(containerName);
}

MenuStateLoadGame::~MenuStateLoadGame() {
    // A read still running finds nobody to give its result to.
    preview.abandon();
    deleteSlotButtons();
    endPreviewTexture();
}

void MenuStateLoadGame::setTexts() {
    headerLabel.setText(text("LoadGameMenu"));
    noSavedGamesLabel.setText(text("NoSavedGames"));
    savedGamesLabel.setText(text("SavedGames"));
    infoHeaderLabel.setText(text("SavegameInfo"));
    abortButton.setText(text("Abort"));
    loadButton.setText(text("LoadGame"));
    deleteButton.setText(text("Delete"));
}

// The two lists hold the same pointers and selectedSlot may be one of them, so all three are reset
// together; whatever was left would point at a deleted button.
void MenuStateLoadGame::deleteSlotButtons() {
    for (GraphicButton *button : slotButtons) delete button;
    slotButtons.clear();
    slotComponents.clear();
    selectedSlot = nullptr;
}

// The folder must end in a separator, because the path is made by plain joining: "saved/" and "a"
// give "saved/a.xml". An empty result is valid and makes render() show the label for no saved
// games.
std::vector<std::string> MenuStateLoadGame::listSavedGameNames(const std::string &folder) {
    std::vector<std::string> found;
    Shared::PlatformCommon::findAllInPaths({folder}, "*.xml", found, true, false);
    std::vector<std::string> names;
    for (const std::string &name : found) {
        if (isRegularFile(folder + name + ".xml")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void MenuStateLoadGame::listSavedGames() {
    deleteSlotButtons();
    savedGameNames = listSavedGameNames(savedGamesFolder);
    // Names end in the date and time they were saved: the last is the newest.
    for (auto name = savedGameNames.rbegin(); name != savedGameNames.rend(); ++name) {
        GraphicButton *button = new GraphicButton();
        // Each row gets the same starting position; spreading them out is left to
        // arrangeComponents() in update().
        button->init(2, slotListTopY, 476, slotRowHeight);
        button->setText(*name);
        slotButtons.push_back(button);
        // A second view of the same button for the scroll bar, which takes components. Ownership
        // stays with slotButtons, and only that list is used for deleting.
        slotComponents.push_back(button);
    }
}

// Clearing the pointer lets this be called repeatedly, as select(), deleteSelected() and the
// destructor do without checking first whether a picture is shown.
void MenuStateLoadGame::endPreviewTexture() {
    if (previewTexture != nullptr) Renderer::getInstance().endTexture(rsGlobal, previewTexture, false);
    previewTexture = nullptr;
}

void MenuStateLoadGame::openMessageBox(const std::string &message, const std::string &header, bool toggle) {
    showMessageBox(mainMessageBox, message, header, toggle);
}

void MenuStateLoadGame::enableSlots(bool enabled) {
    for (GraphicButton *button : slotButtons) button->setEnabled(enabled);
}

void MenuStateLoadGame::update() {
    // The automatic test drives the program itself, so the preview, the list and the console are
    // not updated in that mode.
    if (autoTest) {
        AutoTest::getInstance().updateNewGame(program, mainMenu);
        return;
    }
    SavedGamePreview::Summary summary;
    // The read runs in the background, and its result reaches the widgets only here, in the
    // screen's own update.
    if (preview.take(summary)) showSummary(summary);
    slotsScrollBar.arrangeComponents(slotComponents);
    console.update();
}

void MenuStateLoadGame::showSummary(const SavedGamePreview::Summary &summary) {
    // Drops a result that no longer belongs to the selection, such as one for a game deleted in
    // the meantime. Comparing paths rather than buttons keeps this independent of rebuilt rows.
    if (selectedSlot == nullptr || summary.path != pathOf(selectedSlot->getText())) return;
    if (!summary.valid) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] saved game [%s]: %s\n", __FILE__,
                                 __FUNCTION__, __LINE__, summary.path.c_str(), summary.error.c_str());
        infoTextLabel.setText(inColumn(infoTextLabel, "Invalid XML saved game file: [" + summary.path + "]"));
        // The rows are released so another game can be picked, but Load stays disabled as select()
        // left it, because this file could not be read.
        enableSlots(true);
        return;
    }
    const std::string gameVersion = getGameVersion();
    // Equal versions skip the compatibility check. Versions that differ yet are compatible also
    // end in the other branch, which removes the warning.
    if (summary.version != gameVersion && !Shared::Util::checkVersionComptability(summary.version, gameVersion)) {
        versionWarningLabel.setText(inColumn(versionWarningLabel,
                                             filled("SavedGameBadVersion",
                                                    "This saved game was written by version %s and cannot be loaded "
                                                    "by version %s.",
                                                    {summary.version, gameVersion})));
    } else {
        versionWarningLabel.setText("");
    }
    // Content names as every other screen shows them ("Twin Fords", not
    // "twin_fords").
    infoTextLabel.setText(filled("LoadSavedGameInfo",
                                 "Map: %s\nTileset: %s\nTech tree: %s\nScenario: %s\n# players: %d\nFaction: %s",
                                 {formatNameForDisplay(summary.map), formatNameForDisplay(summary.tileset),
                                  formatNameForDisplay(summary.techTree), formatNameForDisplay(summary.scenario),
                                  summary.factionCount, formatNameForDisplay(summary.faction)}));
    enableSlots(true);
    loadButton.setEnabled(true);
}

// Load is disabled and the rows are locked until the file has been read, so one read is under way
// at a time. The rows are released by showSummary(), or at the end of this method when there is no
// file to read.
void MenuStateLoadGame::select(GraphicButton *slot) {
    loadButton.setEnabled(false);
    playClick(CoreData::getInstance().getClickSoundB());
    // The old picture has to go before previewTexture is overwritten below, or the pointer needed
    // to end it would be lost.
    endPreviewTexture();
    selectedSlot = slot;
    enableSlots(false);
    const std::string path = pathOf(slot->getText());
    // The extension is added to the full file name, so "a.xml" has its screenshot in "a.xml.jpg".
    // deleteSelected() relies on the same naming.
    const std::string image = path + ".jpg";
    if (isRegularFile(image) && Shared::PlatformCommon::isFileReadable(image) && !Shared::Util::headlessMode) {
        try {
            previewTexture = Renderer::getInstance().findTexture(image);
        } catch (const std::exception &error) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE__, __FUNCTION__,
                                     __LINE__, error.what());
            // A broken screenshot does not stop the selection: the message box opens, and the
            // summary is still read below.
            endPreviewTexture();
            openMessageBox(Shared::Util::errorReason(error), text("Notice"), false);
        }
    }
    if (isRegularFile(path) && Shared::PlatformCommon::isFileReadable(path)) {
        versionWarningLabel.setText("");
        infoTextLabel.setText("Loading...");
        preview.start(path);
    } else {
        // The file has gone or become unreadable since the list was made. No read is started, so
        // the rows are released here and Load remains disabled.
        infoTextLabel.setText("");
        enableSlots(true);
    }
}

// Needs a selection, which actOnSelection() has checked before calling.
void MenuStateLoadGame::deleteSelected() {
    const std::string name = selectedSlot->getText();
    const std::string path = pathOf(name);
    console.addLine(filled("LoadGameDeletingFile", "Deleting saved game file: %s", {path}));
    // The saved game goes first. If it cannot be removed, its screenshot, its replay and the row
    // all stay, so the list still matches the folder.
    if (!Shared::PlatformCommon::removeFile(path)) return;
    Shared::PlatformCommon::removeFile(path + ".jpg");
    Shared::PlatformCommon::removeFile(path + ".replay");
    // A read of the deleted file may still be running, and its result is no longer wanted.
    preview.abandon();
    endPreviewTexture();
    infoTextLabel.setText("");
    versionWarningLabel.setText("");
    // Builds new buttons and leaves nothing selected, so the element count below must be set again
    // from the new list.
    listSavedGames();
    slotsScrollBar.setElementCount(static_cast<int>(slotButtons.size()));
    // Deleting during a read would otherwise leave Load disabled. With nothing selected, clicking
    // it just prints the "NothingSelected" line.
    loadButton.setEnabled(true);
}

void MenuStateLoadGame::loadSelected() {
    const std::string path = pathOf(selectedSlot->getText());
    console.addLine(filled("LoadGameLoadingFile", "Loading saved game file: %s", {path}));
    // Once the file is read, the match replaces the menus; a match whose
    // world then fails brings the player back to this list.
    program->setReturnOnFailedSwitch(&MenuStateLoadGame::reopen);
    try {
        Game::loadGame(path, program, false);
    } catch (const std::exception &error) {
        // The load failed while the menus were still up, so the way back is withdrawn; left in
        // place, it would also apply to a later switch that has nothing to do with this game.
        program->setReturnOnFailedSwitch(nullptr);
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d]\nError [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        openMessageBox(Shared::Util::errorReason(error), text("Notice"), false);
    }
}

void MenuStateLoadGame::reopen(Program *program) {
    MainMenu *menus = new MainMenu(program);
    program->setState(menus);
    // The program may have ended up in another state than the one just given to it. The menus are
    // touched only if they are really the current state.
    if (program->getState() == menus) menus->setState(new MenuStateLoadGame(program, menus));
}

// Both buttons share this path so that the action can use selectedSlot without a null check of its
// own.
void MenuStateLoadGame::actOnSelection(void (MenuStateLoadGame::*action)()) {
    playClick(CoreData::getInstance().getClickSoundB());
    if (selectedSlot == nullptr) {
        console.addLangLine("NothingSelected");
    } else {
        (this->*action)();
    }
}

void MenuStateLoadGame::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    CoreData &coreData = CoreData::getInstance();
    if (mainMessageBox.getEnabled()) {
        playClick(coreData.getClickSoundA());
        int button = -1;
        if (mainMessageBox.mouseClick(x, y, button)) {
            mainMessageBox.setEnabled(false);
            mainMessageBox.init(text("Ok"), 450);
        }
    }
    if (abortButton.mouseClick(x, y)) {
        playClick(coreData.getClickSoundA());
        mainMenu->setState(new MenuStateRoot(program, mainMenu));
        // Nothing more may be done here once the menu has been given its new state, as this screen
        // is being replaced.
        return;
    }
    if (deleteButton.mouseClick(x, y)) {
        actOnSelection(&MenuStateLoadGame::deleteSelected);
        return;
    }
    if (loadButton.mouseClick(x, y)) {
        actOnSelection(&MenuStateLoadGame::loadSelected);
        return;
    }
    if (slotsScrollBar.mouseClick(x, y)) {
        playClick(coreData.getClickSoundA());
        return;
    }
    // The bar's visible range can reach past a short list: with 3 saved games and 20 visible rows
    // the loop must stop at 3. The other loops over visible rows use the same limit.
    const int end = std::min(static_cast<int>(slotButtons.size()), slotsScrollBar.getVisibleEnd());
    for (int i = slotsScrollBar.getVisibleStart(); i < end; ++i) {
        GraphicButton *slot = slotButtons[static_cast<size_t>(i)];
        if (!slot->mouseClick(x, y)) continue;
        // Clicking the selected row again is ignored, which spares a second read of the same file.
        if (slot != selectedSlot) select(slot);
        return;
    }
}

void MenuStateLoadGame::mouseDoubleClick(int x, int y, Shared::Platform::MouseButton button) {
    if (button != Shared::Platform::mbLeft || selectedSlot == nullptr) return;
    // A row that is still being read is disabled and takes no click.
    if (!selectedSlot->mouseClick(x, y)) return;
    // Goes through the ordinary click, one unit inside the Load button's corner, so a double-click
    // gets the same sound and checks as pressing Load, and a disabled Load refuses it too.
    mouseClick(loadButton.getX() + 1, loadButton.getY() + 1, button);
}

void MenuStateLoadGame::mouseUp(int x, int y, Shared::Platform::MouseButton button) {
    if (button == Shared::Platform::mbLeft) slotsScrollBar.mouseUp(x, y);
}

void MenuStateLoadGame::eventMouseWheel(int x, int y, int zDelta) {
    bool overList = false;
    const int end = std::min(static_cast<int>(slotButtons.size()), slotsScrollBar.getVisibleEnd());
    for (int i = slotsScrollBar.getVisibleStart(); i < end && !overList; ++i) {
        const GraphicButton &row = *slotButtons[i];
        // The far edges are excluded, so neighbouring rows neither overlap nor leave a gap: a row
        // at y 650 covers 650 to 679, and the one below it 620 to 649.
        overList = x >= row.getX() && x < row.getX() + row.getW() && y >= row.getY() && y < row.getY() + row.getH();
    }
    // The bar knows only its own area, so it is told separately whether the pointer is over the
    // rows.
    slotsScrollBar.mouseWheel(x, y, zDelta, overList);
}

void MenuStateLoadGame::mouseMove(int x, int y, const void *) {
    abortButton.mouseMove(x, y);
    deleteButton.mouseMove(x, y);
    loadButton.mouseMove(x, y);
    const int end = std::min(static_cast<int>(slotButtons.size()), slotsScrollBar.getVisibleEnd());
    for (int i = slotsScrollBar.getVisibleStart(); i < end; ++i) slotButtons[static_cast<size_t>(i)]->mouseMove(x, y);
    slotsScrollBar.mouseMove(x, y);
    if (mainMessageBox.getEnabled()) mainMessageBox.mouseMove(x, y);
}

void MenuStateLoadGame::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    renderer.renderLabel(&headerLabel);
    renderer.renderLabel(&savedGamesLabel);
    renderer.renderLabel(&infoHeaderLabel);
    renderer.renderLabel(&infoTextLabel);
    // In its own light red, not the widgets' colour.
    if (!versionWarningLabel.getText().empty()) {
        renderer.renderLabelRgb(&versionWarningLabel, &versionWarningLabel.getTextColor());
    }
    renderer.renderButton(&abortButton);
    renderer.renderButton(&deleteButton);
    renderer.renderButton(&loadButton);
    for (const GraphicLine &line : lines) renderer.renderLine(&line);
    if (slotButtons.empty()) {
        renderer.renderLabel(&noSavedGamesLabel);
    } else {
        const int end = std::min(static_cast<int>(slotButtons.size()), slotsScrollBar.getVisibleEnd());
        const bool lit = true;
        for (int i = slotsScrollBar.getVisibleStart(); i < end; ++i) {
            const GraphicButton *slot = slotButtons[static_cast<size_t>(i)];
            if (slot == selectedSlot) {
                // The selected row is drawn in yellow and lit, wherever the mouse is.
                renderer.renderButton(slot, &selectedColour, &lit);
            } else {
                renderer.renderButton(slot);
            }
        }
    }
    renderer.renderScrollBar(&slotsScrollBar);
    if (previewTexture != nullptr) {
        // The picture's lower edge is at 650 + 30 - 300 = 380 and its top at 680, level with the
        // upper line. The version warning at 350 and the summary at 310 start below it.
        renderer.renderTexturedQuad(550, slotListTopY + slotRowHeight - 300, 400, 300, previewTexture, 1.0f);
    }
    // Drawn after the list and the picture, so that the box lies on top of them.
    if (mainMessageBox.getEnabled()) renderer.renderMessageBox(&mainMessageBox);
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

void MenuStateLoadGame::keyDown(SDL_KeyboardEvent key) { handleLayoutSaveKey(key); }

void MenuStateLoadGame::reloadUI() {
    console.resetFonts();
    setTexts();
    // Setting the box up again gives its button the text of the current language, which setTexts()
    // does not cover.
    mainMessageBox.init(text("Ok"), 450);
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
