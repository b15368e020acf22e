#include "menu/mods/menu_state_mods.h"

#include <algorithm>
#include <exception>

#include "facilities/game_paths.h"
#include "facilities/text_fit.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/download_limits.h"
#include "global/lang.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/renderer.h"
#include "graphics/scoped_resource_renderer.h"
#include "graphics/texture2d.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "platform/posix/miniftpclient.h"
#include "platform/sdl/window.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::FTPClientThread;
using Shared::PlatformCommon::SimpleTaskThread;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const int taskMillis = 200;
const int messageBoxWidth = 450;
// The room between a console line's end and the Return button's column.
const int consoleReturnGap = 10;

std::string folderAt(const std::vector<std::string> &list, std::size_t index) {
    return index < list.size() ? list[index] : std::string();
}

}  // namespace

const char *const MenuStateMods::containerTitle = "Mods";

MenuStateMods::MenuStateMods(Program *program, MainMenu *mainMenu)
    : MenuState(program, mainMenu, "mods"),
      buttonReturn(containerTitle, "buttonReturn"),
      lineHorizontal(containerTitle, "lineHorizontal"),
      lineVertical(containerTitle, "lineVertical"),
      lineHorizontal2(containerTitle, "lineHorizontal2"),
      lineReturn(containerTitle, "lineReturn"),
      mainMessageBox(containerTitle, "mainMessageBox"),
      columns{std::make_unique<ModColumn>(Kind::techTrees, ptTechs, containerTitle, "Tech", true),
              std::make_unique<ModColumn>(Kind::tilesets, ptTilesets, containerTitle, "Tileset", false),
              std::make_unique<ModColumn>(Kind::maps, ptMaps, containerTitle, "Map", true),
              std::make_unique<ModColumn>(Kind::scenarios, ptScenarios, containerTitle, "Scenario", false)},
      modDescrLabel(containerTitle, "modDescrLabel"),
      buttonInstalled(containerTitle, "buttonInstalled"),
      buttonAvailable(containerTitle, "buttonAvailable"),
      buttonConflict(containerTitle, "buttonConflict"),
      buttonOnlyLocal(containerTitle, "buttonOnlyLocal"),
      pleaseWaitLabel(containerTitle, "pleaseWaitLabel"),
      requests(MasterServerRequests::fromSettings(Config::getInstance())),
      unpacker(Config::getInstance().getString("FileArchiveExtractCommand", ""),
               Config::getInstance().getString("FileArchiveExtractCommandParameters", ""),
               Config::getInstance().getInt("FileArchiveExtractCommandSuccessResult", "0")),
      expectedChecksums(std::make_shared<ExpectedChecksums>()) {
    containerName = containerTitle;
    const Config &config = Config::getInstance();
    mapPreviewEnabled = config.getBool("MapPreview", "true");
    archiveExtension = config.getString("FileArchiveExtension", "");
    for (const auto &column : columns) {
        const std::vector<std::string> list = config.getPathListForType(column->pathType);
        folders[static_cast<int>(column->kind)] = ModContentFolders{folderAt(list, 0), folderAt(list, 1)};
    }
    const std::string logs = getGameReadWritePath(gamePathKindLogs);
    if (!logs.empty()) {
        tempFilesPath = logs + "temp/";
    } else {
        tempFilesPath = config.getString("UserData_Root", "");
        if (!tempFilesPath.empty()) Shared::PlatformCommon::ensureTrailingSlash(tempFilesPath);
        tempFilesPath += "temp/";
    }
    textMasterServerMissing = text("MasterServerMissing");
    textErrorGettingData = std::make_pair(text("ModErrorGettingServerData"),
                                          Lang::getInstance().getString("ModErrorGettingServerData", "english"));
    placeWidgets();
    setTexts();
    resetScrollBars();
    GraphicComponent::applyAllCustomProperties(containerName);
    // The console's frame: under the lower border of the lists, left of the
    // Return button's column.
    console.setTopEdge(lineHorizontal2.getY());
    console.setRightEdge(lineReturn.getX() - consoleReturnGap);
    for (const auto &column : columns) {
        if (column->kind == Kind::techTrees || column->kind == Kind::tilesets) {
            refreshInstalled(column->kind, column->installed, column->user);
        }
    }
    startWorkers();
}

MenuStateMods::~MenuStateMods() { cleanUp(); }

// ---- Construction ----

void MenuStateMods::placeWidgets() {
    const int columnX[] = {5, 530, 260, 755};  // in Kind order: techs, tilesets, maps, scenarios
    const int buttonWidth[] = {200, 195, 215, 220};
    const int installX[] = {45, 30, 50, 45};
    for (const auto &column : columns) {
        const int k = static_cast<int>(column->kind);
        column->x = columnX[k];
        column->buttonWidth = buttonWidth[k];
        column->title1.init(column->x + (column->kind == Kind::scenarios ? 0 : 5), columnBaseY + 30, titleLabelWidth,
                            20);
        column->title2.init(column->x + column->buttonWidth - 10, columnBaseY + 17, titleLabelWidth, 20);
        column->buttonInstall.init(column->x + installX[k], 490, 125, 22);
        column->buttonRemove.init(column->x + installX[k], 460, 125, 22);
    }
    mainMessageBox.init2("", "", messageBoxWidth);
    mainMessageBox.setEnabled(false);
    lineHorizontal.init(0, 420, 1000, 5);
    lineVertical.init(500, 80, 5, 340);
    lineVertical.setHorizontal(false);
    lineHorizontal2.init(0, 80, 1000, 5);
    modDescrLabel.init(15, 400, 450, 20, false, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f), true);
    pleaseWaitLabel.init(50, 360, 450, 20);
    buttonReturn.init(800, 50, 125, 22);
    lineReturn.init(buttonReturn.getX() - 10, 0, 5, 81);
    lineReturn.setHorizontal(false);
    CoreData &coreData = CoreData::getInstance();
    const struct {
        GraphicButton *button;
        int x;
        Shared::Graphics::Texture2D *icon;
    } legend[] = {{&buttonInstalled, 5, coreData.getOnServerInstalledTexture()},
                  {&buttonAvailable, 255, coreData.getOnServerTexture()},
                  {&buttonOnlyLocal, 505, coreData.getNotOnServerTexture()},
                  {&buttonConflict, 755, coreData.getOnServerDifferentTexture()}};
    for (const auto &entry : legend) {
        entry.button->init(entry.x, 430, 240, 22);
        entry.button->setUseCustomTexture(true);
        entry.button->setCustomTexture(entry.icon);
    }
}

void MenuStateMods::setTexts() {
    CoreData &coreData = CoreData::getInstance();
    const char *kindNames[] = {"Tech", "Tileset", "Map", "Scenario"};
    for (const auto &column : columns) {
        const std::string kindName = kindNames[static_cast<int>(column->kind)];
        column->title1.setText(text(kindName + "Title1"));
        column->title1.setFont(coreData.getMenuFontBig());
        column->title1.setFont3D(coreData.getMenuFontBig3D());
        if (column->hasCountLabels) {
            column->title2.setText(text(kindName + "Title2"));
            column->title2.setFont(coreData.getMenuFontNormal());
            column->title2.setFont3D(coreData.getMenuFontNormal3D());
        }
        column->buttonInstall.setText(text("Install"));
        column->buttonRemove.setText(text("Remove"));
    }
    pleaseWaitLabel.setText("");
    pleaseWaitLabel.setFont(coreData.getMenuFontBig());
    pleaseWaitLabel.setFont3D(coreData.getMenuFontBig3D());
    shownCatalogueState = 0;
    mainMessageBox.init2(text("Yes"), text("No"), messageBoxWidth);
    modDescrLabel.setText("description is empty");
    buttonReturn.setText(text("Return"));
    buttonInstalled.setText(" " + text("ModInstalled"));
    buttonAvailable.setText(" " + text("ModAvailable"));
    buttonOnlyLocal.setText(" " + text("ModOnlyLocal"));
    buttonConflict.setText(" " + text("ModHasConflict"));
}

void MenuStateMods::resetScrollBars() {
    for (const auto &column : columns) {
        GraphicScrollBar &bar = column->scrollBar;
        const int x = column->x + column->buttonWidth + (column->hasCountLabels ? titleLabelWidth + 20 : 0);
        bar.init(x, columnBaseY + listRowStep - listHeight, false, listHeight, 20);
        bar.setLength(listHeight);
        bar.setElementCount(static_cast<int>(column->rows.size()));
        bar.setVisibleSize(listRowsVisible);
        bar.setVisibleStart(0);
    }
}

void MenuStateMods::startWorkers() {
    const std::string base = Shared::PlatformCommon::extractFileNameFromPath(__FILE__);
    listTaskThread = new SimpleTaskThread(this, 0, taskMillis);
    listTaskThread->setThreadName(base + "_catalogue");
    listTaskThread->start();

    auto pair = [this](Kind kind) {
        const ModContentFolders &kindFolders = folders[static_cast<int>(kind)];
        // Without a user data folder downloads go to the game's own one.
        return FTPClientThread::FolderPair(kindFolders.installed, userFolder(kind));
    };
    const Config &config = Config::getInstance();
    ftpClientThread = new FTPClientThread(
        -1, "", pair(Kind::maps), pair(Kind::tilesets), pair(Kind::techTrees), pair(Kind::scenarios), this,
        archiveExtension, config.getString("FileArchiveExtractCommand", ""),
        config.getString("FileArchiveExtractCommandParameters", ""),
        config.getInt("FileArchiveExtractCommandSuccessResult", "0"), tempFilesPath);
    ftpClientThread->setDownloadLimits(downloadLimits(config));
    ftpClientThread->setDownloadCheck([this](Shared::Platform::FtpClientEventKind kind, const std::string &name,
                                             const std::string &path, std::string &reason) {
        return checkDownload(kind, name, path, reason);
    });
    ftpClientThread->start();
}

ModContentFolders MenuStateMods::contentFolders(Kind kind) const { return folders[static_cast<int>(kind)]; }

std::string MenuStateMods::userFolder(Kind kind) const {
    const ModContentFolders &kindFolders = folders[static_cast<int>(kind)];
    return kindFolders.user.empty() ? kindFolders.installed : kindFolders.user;
}

// ---- Teardown ----

void MenuStateMods::cleanUp() {
    stopListTask();
    stopDownloadWorker();
    deleteAllRowWidgets();
    cleanupPreviewTexture();
    cleanupMapPreviewTexture();
}

// A run under way holds the task's owner-valid lock; clearing the flag waits
// for it, and the cancel flag ends its request within about a second, so the
// screen never goes while the task still reads or writes it.
void MenuStateMods::stopListTask() {
    if (listTaskThread == nullptr) return;
    SimpleTaskThread *task = listTaskThread;
    listTaskThread = nullptr;
    cancelFetch = true;
    task->signalQuit();
    task->setOwnerValid(false);
    task->setCallbackValid(false);
    if (task->canShutdown(true) && task->shutdownAndWait()) {
        delete task;
        return;
    }
    task->setDeleteSelf(true);
    Shared::Platform::Thread::deleteWhenFinished(task);
}

void MenuStateMods::stopDownloadWorker() {
    if (ftpClientThread == nullptr) return;
    FTPClientThread *worker = ftpClientThread;
    worker->setCallbackInterface(nullptr);
    worker->setDownloadCheck(nullptr);
    worker->signalQuit();
    Shared::PlatformCommon::sleepMillis(0);
    if (worker->shutdownAndWait()) {
        // The progress table is read under the worker's mutex: forget the
        // worker only once nothing can hold it.
        ftpClientThread = nullptr;
        delete worker;
        return;
    }
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s %d] Error cannot shutdown ftpClientThread\n",
                             __FILE_NAME__, __FUNCTION__, __LINE__);
    ftpClientThread = nullptr;
    worker->setDeleteSelf(true);
    Shared::Platform::Thread::deleteWhenFinished(worker);
}

void MenuStateMods::deleteAllRowWidgets() {
    for (const auto &column : columns) column->deleteRows();
}

// ---- Update ----

void MenuStateMods::update() {
    takeHandOvers();
    for (Kind kind : {Kind::maps, Kind::techTrees, Kind::tilesets, Kind::scenarios}) layoutColumnRows(column(kind));
    console.update();
}

void MenuStateMods::layoutColumnRows(ModColumn &column) {
    for (int i = column.firstVisibleRow(); i < column.endVisibleRow(); ++i) {
        const int y = listTopY - (i - column.firstVisibleRow()) * listRowStep;
        column.rows[i]->setY(y);
        if (column.hasCountLabels && i < static_cast<int>(column.countLabels.size())) column.countLabels[i]->setY(y);
    }
}

std::size_t MenuStateMods::getDownloadCount() {
    if (ftpClientThread == nullptr) return downloadProgress.size();
    std::lock_guard<std::recursive_mutex> lock(*ftpClientThread->getCallbackMutex());
    return downloadProgress.size();
}

// ---- Input ----

void MenuStateMods::mouseMove(int x, int y, const void *mouseState) {
    buttonReturn.mouseMove(x, y);
    if (mainMessageBox.getEnabled()) mainMessageBox.mouseMove(x, y);
    for (const auto &column : columns) {
        column->buttonInstall.mouseMove(x, y);
        column->buttonRemove.mouseMove(x, y);
    }
    const auto *state = static_cast<const Shared::Platform::MouseState *>(mouseState);
    const bool dragging = state != nullptr && state->get(Shared::Platform::mbLeft);
    for (Kind kind : {Kind::maps, Kind::techTrees, Kind::tilesets, Kind::scenarios}) {
        ModColumn &shown = column(kind);
        if (dragging) {
            shown.scrollBar.mouseDrag(x, y);
        } else {
            shown.scrollBar.mouseMove(x, y);
        }
        for (int i = shown.firstVisibleRow(); i < shown.endVisibleRow(); ++i) shown.rows[i]->mouseMove(x, y);
    }
}

void MenuStateMods::mouseUp(int x, int y, Shared::Platform::MouseButton button) {
    if (button != Shared::Platform::mbLeft) return;
    for (const auto &column : columns) column->scrollBar.mouseUp(x, y);
}

void MenuStateMods::eventMouseWheel(int x, int y, int zDelta) {
    for (Kind kind : {Kind::maps, Kind::techTrees, Kind::scenarios, Kind::tilesets}) {
        if (scrollColumnByWheel(column(kind), x, y, zDelta)) return;
    }
}

bool MenuStateMods::scrollColumnByWheel(ModColumn &column, int x, int y, int zDelta) {
    bool overRow = false;
    for (int i = column.firstVisibleRow(); i < column.endVisibleRow() && !overRow; ++i) {
        overRow = column.rows[i]->mouseMove(x, y);
    }
    const bool scrolled = column.scrollBar.mouseWheel(x, y, zDelta, overRow);
    if (!scrolled) return false;
    layoutColumnRows(column);
    for (int i = column.firstVisibleRow(); i < column.endVisibleRow(); ++i) column.rows[i]->mouseMove(x, y);
    return true;
}

void MenuStateMods::keyDown(SDL_KeyboardEvent key) { handleLayoutSaveKey(key); }

void MenuStateMods::reloadUI() {
    console.resetFonts();
    setTexts();
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

// ---- Drawing ----

void MenuStateMods::render() {
    if (Shared::Util::headlessMode) return;
    try {
        Renderer &renderer = Renderer::getInstance();
        for (GraphicLine *line : {&lineHorizontal, &lineVertical, &lineHorizontal2, &lineReturn}) {
            renderer.renderLine(line);
        }
        renderer.renderButton(&buttonReturn);
        for (Kind kind : {Kind::techTrees, Kind::tilesets, Kind::maps, Kind::scenarios}) {
            renderer.renderButton(&column(kind).buttonInstall);
            renderer.renderButton(&column(kind).buttonRemove);
        }
        for (GraphicButton *button : {&buttonInstalled, &buttonAvailable, &buttonConflict, &buttonOnlyLocal}) {
            renderer.renderButton(button);
        }
        renderer.renderLabelWithBackground(&modDescrLabel);
        renderPreviewImage();
        for (Kind kind : {Kind::techTrees, Kind::tilesets, Kind::maps, Kind::scenarios}) renderColumn(column(kind));
        renderDownloads();
        renderer.renderConsole(&console, Renderer::consoleVisibleLines, 3);
        if (mainMessageBox.getEnabled()) renderer.renderMessageBox(&mainMessageBox);
        renderBusyText();
        renderMapPreview();
        if (program != nullptr) program->renderProgramMessageBox();
    } catch (const std::exception &error) {
        char message[8096];
        std::snprintf(message, sizeof message, "In [%s::%s %d] error [%s]\n", __FILE_NAME__, __FUNCTION__, __LINE__,
                      error.what());
        SystemFlags::handleDebug(SystemFlags::debugError, "%s", message);
        throw Shared::Platform::talvor_runtime_error(message);
    }
}

void MenuStateMods::addConsoleLine(const std::string &line, bool playSound) {
    addWrappedConsoleLine(line, playSound, lineReturn.getX() - consoleReturnGap - console.getXPos());
}

void MenuStateMods::renderColumn(ModColumn &column) {
    Renderer &renderer = Renderer::getInstance();
    CoreData &coreData = CoreData::getInstance();
    renderer.renderLabel(&column.title1);
    if (column.hasCountLabels) renderer.renderLabel(&column.title2);
    const Shared::Graphics::Vec4f selectedColour(1.0f, 1.0f, 1.0f, 1.0f);
    const Shared::Graphics::Vec4f availableColour(200.0f / 255.0f, 187.0f / 255.0f, 190.0f / 255.0f, 0.75f);
    const Shared::Graphics::Vec4f installedColour(1.0f, 1.0f, 1.0f, 0.75f);
    for (int i = column.firstVisibleRow(); i < column.endVisibleRow(); ++i) {
        GraphicButton &row = *column.rows[i];
        const std::string &name = column.rowNames[i];
        if (name == column.selected) {
            const bool lit = true;
            renderer.renderButton(&row, &selectedColour, &lit);
        } else if (!column.isInstalled(name)) {
            row.setCustomTexture(coreData.getOnServerTexture());
            renderer.renderButton(&row, &availableColour);
        } else {
            const ModCatalogEntry *entry = column.catalogue.find(name);
            row.setCustomTexture(entry == nullptr                  ? coreData.getNotOnServerTexture()
                                 : !ModCatalogue::differsFromServer(*entry) ? coreData.getOnServerInstalledTexture()
                                                                            : coreData.getOnServerDifferentTexture());
            renderer.renderButton(&row, &installedColour);
        }
        if (column.hasCountLabels && i < static_cast<int>(column.countLabels.size())) {
            renderer.renderLabel(column.countLabels[i].get());
        }
    }
    renderer.renderScrollBar(&column.scrollBar);
}

void MenuStateMods::renderDownloads() {
    if (ftpClientThread == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(*ftpClientThread->getCallbackMutex());
    if (downloadProgress.empty()) return;
    Renderer &renderer = Renderer::getInstance();
    CoreData &coreData = CoreData::getInstance();
    int y = buttonReturn.getY() - 12;
    for (const auto &download : downloadProgress) {
        const std::string &name = download.first;
        const std::size_t separator = name.find_last_of("/\\");
        const std::string shownName = separator == std::string::npos ? name : name.substr(separator + 1);
        const std::string caption = unpackingItems.count(name) != 0
                                        ? languageText("DataMissingExtractDownloadMod", {shownName}) + " "
                                        : text("ModDownloading") + " " + shownName + " ";
        if (font3DRenderingEnabled) {
            renderer.renderProgressBar3D(download.second.first, buttonReturn.getX(), y,
                                         static_cast<Shared::Graphics::Font3D *>(coreData.getDisplayFontSmall3D()),
                                         185, caption, false);
        } else {
            renderer.renderProgressBar(download.second.first, buttonReturn.getX(), y,
                                       static_cast<Shared::Graphics::Font2D *>(coreData.getDisplayFontSmall()), 185,
                                       caption, false);
        }
        y -= 14;
    }
}

void MenuStateMods::renderBusyText() {
    const int state = catalogueState;
    if (state == 0) return;
    if (state != shownCatalogueState) {
        if (state == 1) pleaseWaitLabel.setText(text("GettingModlistFromMasterserver"));
        if (state == 2) pleaseWaitLabel.setText(text("PleaseWaitCalculatingCRC"));
        shownCatalogueState = state;
    }
    const float anim = GraphicComponent::getAnim();
    const Shared::Graphics::Vec4f colour(1.0f, 0.7f, 0.0f, std::max(anim, 1.0f - anim));
    Renderer::getInstance().renderLabel(&pleaseWaitLabel, &colour);
}

// ---- Message box ----

std::string MenuStateMods::languageText(const std::string &key, const CheckedTextFormat::Arguments &values) {
    Lang &lang = Lang::getInstance();
    return CheckedTextFormat::format(lang.getString(key), lang.getString(key, "english"), values);
}

void MenuStateMods::showNotice(const std::string &message) {
    messageBoxAction = 0;
    mainMessageBox.init(text("Ok"), messageBoxWidth);
    showMessageBox(mainMessageBox, message, text("Notice"), false);
}

void MenuStateMods::showQuestion(int action, const std::string &message, const std::string &header) {
    messageBoxAction = action;
    mainMessageBox.init2(text("Yes"), text("No"), messageBoxWidth);
    showMessageBox(mainMessageBox, message, header, false);
}

}}  // namespace Zorvan::Game
