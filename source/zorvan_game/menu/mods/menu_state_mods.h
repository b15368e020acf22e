#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_line.h"
#include "facilities/graphic_message_box.h"
#include "global/checked_text_format.h"
#include "map/map_preview.h"
#include "menu/menu_state.h"
#include "menu/mods/mod_catalogue_snapshot.h"
#include "menu/mods/mod_column.h"
#include "network/master_server_requests.h"
#include "platform/common/simple_task_thread.h"
#include "platform/posix/archive_unpacker.h"
#include "platform/posix/ftp_client_callback_interface.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics
namespace Shared { namespace Platform {
class FTPClientThread;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

// The mod center: the tech trees, tilesets, maps and scenarios that the
// master server's catalogue offers, beside what is installed, with a
// description and a preview of the selected row; it installs, replaces and
// removes items in the user's data folder.
//
// Two workers serve it. The catalogue task reads the four lists once and
// hands the finished columns over; the download worker fetches items and
// preview pictures and reports each step. Neither touches a widget: what they
// have goes into hand-over queues that update drains on the main thread. The
// one table the worker writes itself, the downloads in progress, is guarded
// by the worker's callback mutex.
class MenuStateMods : public MenuState,
                      public Shared::Platform::FTPClientCallbackInterface,
                      public Shared::PlatformCommon::SimpleTaskCallbackInterface {
public:
    typedef ModCatalogue::Kind Kind;
    typedef std::map<std::string, std::pair<int, std::string>> DownloadProgress;

    static const char *const containerTitle;

    MenuStateMods(Program *program, MainMenu *mainMenu);
    ~MenuStateMods() override;

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseUp(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseMove(int x, int y, const void *mouseState) override;
    void eventMouseWheel(int x, int y, int zDelta) override;
    void render() override;
    void update() override;
    void keyDown(SDL_KeyboardEvent key) override;
    void keyUp(SDL_KeyboardEvent) override {}
    void reloadUI() override;

    void simpleTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) override;
    void FTPClient_CallbackEvent(const std::string &itemName, Shared::Platform::FtpClientEventKind kind,
                                 const Shared::Platform::FtpClientResultPair &result, void *userData) override;

    // Stops both workers and deletes the rows; a second call does nothing.
    void cleanUp();

    int getCatalogueState() const { return catalogueState; }
    const ModColumn &getColumn(Kind kind) const { return *columns[static_cast<int>(kind)]; }
    const GraphicMessageBox &getMessageBox() const { return mainMessageBox; }
    int getMessageBoxAction() const { return messageBoxAction; }
    const GraphicButton &getButtonReturn() const { return buttonReturn; }
    const std::string &getDescription() const { return modDescrLabel.getText(); }
    const Shared::Graphics::Texture2D *getPreviewImage() const { return modPreviewImage; }
    bool getMapPreviewShown() const { return mapPreviewShown; }
    std::size_t getDownloadCount();
    // The cache file of an entry's preview picture; empty when it has none.
    std::string previewImageCacheFile(const ModCatalogEntry &entry) const;

private:
    // A finished download (or the start of its unpacking) as the worker
    // reported it, waiting for the main thread.
    struct WorkerReport {
        std::string itemName;
        Shared::Platform::FtpClientEventKind kind;
        Shared::Platform::FtpClientResultPair result;
    };
    // The catalogue's CRCs of the downloads in progress, which the worker's
    // check compares with what it fetched before it replaces anything.
    struct ExpectedChecksums {
        std::mutex mutex;
        std::map<std::pair<int, std::string>, uint32_t> crcs;
    };

    ModColumn &column(Kind kind) { return *columns[static_cast<int>(kind)]; }
    ModContentFolders contentFolders(Kind kind) const;
    std::string userFolder(Kind kind) const;

    // Construction and layout.
    void placeWidgets();
    void setTexts();
    void resetScrollBars();
    void startWorkers();
    void stopListTask();
    void stopDownloadWorker();
    void deleteAllRowWidgets();
    void layoutColumnRows(ModColumn &column);
    bool scrollColumnByWheel(ModColumn &column, int x, int y, int zDelta);

    // Drawing.
    void renderColumn(ModColumn &column);
    void renderDownloads();
    void renderBusyText();
    void renderPreviewImage();
    void renderMapPreview();

    // The catalogue task (on its thread) and the hand-over of its result.
    void fetchCatalogue(Shared::PlatformCommon::BaseThread *callingThread);
    bool buildSnapshot(Shared::PlatformCommon::BaseThread *callingThread, const std::array<std::string, 4> &replies);
    bool buildSnapshotKind(Shared::PlatformCommon::BaseThread *callingThread, ModCatalogueSnapshot::Kind &kind,
                           const std::string &reply);
    std::string localItemCount(Kind kind, const std::string &name) const;
    void postConsoleLine(const std::string &line);
    // A line of the console, broken into lines that end before the Return
    // button's column (a word too long for one is cut).
    void addConsoleLine(const std::string &line, bool playSound);
    void takeHandOvers();
    void takeSnapshot(ModCatalogueSnapshot &snapshot);
    void addRow(ModColumn &column, const std::string &name, const std::string &count);
    void refreshInstalled(Kind kind, std::vector<std::string> &installed, std::vector<std::string> &user) const;
    void reparseCatalogue(Kind kind);

    // Downloads.
    void finishDownload(const WorkerReport &report);
    void finishContentDownload(Kind kind, const WorkerReport &report);
    void resetCrcCaches(Kind kind, const std::string &name);
    bool checkDownload(Shared::Platform::FtpClientEventKind kind, const std::string &itemName,
                       const std::string &path, std::string &reason);
    void queueDownload(Kind kind);

    // A language text with its placeholders filled only when they fit the
    // values (translations are downloaded); else the English one.
    static std::string languageText(const std::string &key, const CheckedTextFormat::Arguments &values);

    // Clicks.
    bool answerMessageBox(int x, int y);
    void leaveScreen();
    void install(Kind kind);
    bool installedCopyDiffers(Kind kind, const ModCatalogEntry &entry);
    // Whether the game's own data folder holds an item of that name, which
    // the game uses before any of the user's.
    bool isShipped(Kind kind, const std::string &name) const;
    void askRemoval(Kind kind);
    void remove(Kind kind);
    bool selectRow(int x, int y);
    void showNotice(const std::string &text);
    void showQuestion(int action, const std::string &text, const std::string &header);

    // Description and previews.
    void showModDescription(const ModCatalogEntry &entry);
    void showLocalDescription(const std::string &name);
    Shared::Map::MapInfo loadMapInfo(const std::string &path);
    void loadMapPreview(const std::string &name);
    void cleanupPreviewTexture();
    void cleanupMapPreviewTexture();

    GraphicButton buttonReturn;
    GraphicLine lineHorizontal;
    GraphicLine lineVertical;
    GraphicLine lineHorizontal2;
    GraphicLine lineReturn;
    GraphicMessageBox mainMessageBox;
    int messageBoxAction = 0;
    std::array<std::unique_ptr<ModColumn>, 4> columns;
    int titleLabelWidth = 5;
    int columnBaseY = 700;
    int listHeight = 200;
    GraphicLabel modDescrLabel;
    Shared::Graphics::Texture2D *modPreviewImage = nullptr;
    // The selected row's entry, by kind and name: the table it lies in is
    // replaced when the catalogue is read again.
    std::pair<Kind, std::string> selectedModInfo;
    bool hasSelectedModInfo = false;
    std::map<std::string, bool> readyPreviewImages;
    GraphicButton buttonInstalled;
    GraphicButton buttonAvailable;
    GraphicButton buttonConflict;
    GraphicButton buttonOnlyLocal;
    GraphicLabel pleaseWaitLabel;
    std::atomic<int> catalogueState{0};
    int shownCatalogueState = 0;
    bool mapPreviewEnabled = true;
    bool mapPreviewShown = false;
    Shared::Map::MapInfo mapInfo;
    Shared::Map::MapPreview mapPreview;
    Shared::Graphics::Texture2D *mapPreviewTexture = nullptr;
    int listRowsVisible = 10;
    int listTopY = 700;
    int listRowStep = 20;
    int listRowHeight = 20;
    ModCatalogue::CheckedPaths crcCheckedPaths;

    // Read once on the main thread, so that the task needs no setting nor
    // language text: the main thread may load another language meanwhile.
    std::string textMasterServerMissing;
    std::pair<std::string, std::string> textErrorGettingData;  // the player's language, English
    MasterServerRequests requests;
    std::array<ModContentFolders, 4> folders;
    std::string tempFilesPath;
    std::string archiveExtension;
    Shared::Platform::ArchiveUnpacker unpacker;

    Shared::Platform::FTPClientThread *ftpClientThread = nullptr;
    DownloadProgress downloadProgress;
    // The downloads whose archive is being unpacked; under the worker's
    // callback mutex as downloadProgress.
    std::set<std::string> unpackingItems;
    std::shared_ptr<ExpectedChecksums> expectedChecksums;
    Shared::PlatformCommon::SimpleTaskThread *listTaskThread = nullptr;
    std::atomic<bool> cancelFetch{false};

    std::mutex handOverMutex;
    std::unique_ptr<ModCatalogueSnapshot> pendingSnapshot;
    std::vector<std::string> pendingConsoleLines;
    std::vector<WorkerReport> pendingReports;
    bool pendingToolNotice = false;
};

}}  // namespace Zorvan::Game
