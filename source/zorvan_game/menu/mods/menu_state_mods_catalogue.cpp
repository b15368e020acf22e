// The mod center's catalogue: the task that reads the four lists once, on its
// own thread, and the main thread's side that takes what it read and builds
// the columns.
#include "menu/mods/menu_state_mods.h"

#include <algorithm>

#include "facilities/text_fit.h"
#include "global/checked_text_format.h"
#include "global/core_data.h"
#include "menu/main_menu.h"
#include "platform/common/folder_listing.h"
#include "platform/sdl/mutex.h"
#include "graphics/texture2d.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::MutexLocker;
using Shared::PlatformCommon::BaseThread;
using Shared::Util::HttpResponse;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The room a row keeps free around its text.
const int rowTextMargin = 10;

// The order the lists are requested in, and their console numbers.
const MasterServerRequests::Catalogue requestOrder[] = {
    MasterServerRequests::Catalogue::techTrees, MasterServerRequests::Catalogue::tilesets,
    MasterServerRequests::Catalogue::maps, MasterServerRequests::Catalogue::scenarios};
// The order the columns are built in.
const MasterServerRequests::Catalogue buildOrder[] = {
    MasterServerRequests::Catalogue::tilesets, MasterServerRequests::Catalogue::techTrees,
    MasterServerRequests::Catalogue::maps, MasterServerRequests::Catalogue::scenarios};

// A stop takes effect where the task asks for it, so the long loops below ask before each item and
// the fetch asks after each reply.
bool stopped(BaseThread *thread) { return thread->getQuitStatus(); }

}  // namespace

// One pass: fetch the lists, build a snapshot, leave it for takeHandOvers. On success
// catalogueState stays 2 until the main thread has taken the snapshot.
void MenuStateMods::simpleTask(BaseThread *callingThread, void *) {
    if (callingThread == nullptr) return;
    // Held for the whole run: the screen's teardown clears the flag under the
    // same lock, so it waits for the run to end before the screen goes.
    MutexLocker ownerLock(callingThread->getOwnerValid(), CODE_AT_LINE);
    // A stop that came before the lock was taken ends the run before anything is read.
    if (!ownerLock.isValidMutex() || stopped(callingThread)) return;
    try {
        fetchCatalogue(callingThread);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s %d] error [%s]\n", __FILE_NAME__, __FUNCTION__,
                                 __LINE__, error.what());
        // No snapshot will arrive after an error, so takeHandOvers would not put the state back to
        // 0; it is done here.
        catalogueState = 0;
    }
    // Asks the thread to quit, since the lists are read in a single pass.
    callingThread->signalQuit();
}

// Reads the lists one after another into replies. A list that fails leaves its reply empty and a
// line on the console, and the build still goes on, so the player's own items are listed even
// without a server.
void MenuStateMods::fetchCatalogue(BaseThread *callingThread) {
    if (!unpacker.isToolAvailable()) {
        // The notice is a message box of the main thread, so the task leaves just a flag. A
        // missing tool does not stop the lists from being read.
        std::lock_guard<std::mutex> lock(handOverMutex);
        pendingToolNotice = true;
    }
    catalogueState = 1;
    // Indexed by the kind's own value, not by the position in requestOrder, because buildSnapshot
    // looks the replies up by kind.
    std::array<std::string, 4> replies;
    if (!requests.hasMasterServer()) {
        postConsoleLine(textMasterServerMissing);
    } else {
        for (int number = 0; number < 4; ++number) {
            const Kind kind = requestOrder[number];
            const HttpResponse response =
                MasterServerRequests::fetch(requests.catalogueAddress(kind), ModCatalogue::replyLimit, &cancelFetch);
            // Asked before the response is looked at: a fetch ended through cancelFetch would
            // otherwise be reported to the player as a failed list.
            if (stopped(callingThread)) return;
            if (SystemFlags::VERBOSE_MODE_ENABLED) {
                std::printf("Catalogue %d: curlResult = %d, %zu bytes\n", number + 1,
                            static_cast<int>(response.curlResult), response.body.size());
            }
            if (response.succeeded()) {
                replies[static_cast<int>(kind)] = response.body;
                continue;
            }
            // A transfer that went through but was refused is told by its status, for example
            // "HTTP status 404"; one that broke off has the transfer's own error text.
            const std::string reason = response.transferred()
                                           ? "HTTP status " + std::to_string(response.httpStatus)
                                           : response.errorText;
            // The number is the place in requestOrder counted from 1, so a failure of the
            // tilesets, requested second, begins with "#2".
            postConsoleLine("#" + std::to_string(number + 1) + " " +
                            CheckedTextFormat::format(textErrorGettingData.first, textErrorGettingData.second,
                                                      {reason}));
            // Tech trees are requested first, so this break skips the other three requests. A
            // failure of a later list does not end the loop.
            if (kind == Kind::techTrees && MasterServerRequests::endsCatalogueFetch(response)) break;
        }
    }
    if (stopped(callingThread)) return;
    catalogueState = 2;
    if (!buildSnapshot(callingThread, replies)) return;
}

// Builds the snapshot where the main thread cannot see it and hands it over whole, with one move
// under the lock. Returns false when stopped halfway; nothing is handed over then.
bool MenuStateMods::buildSnapshot(BaseThread *callingThread, const std::array<std::string, 4> &replies) {
    auto snapshot = std::make_unique<ModCatalogueSnapshot>();
    for (Kind kind : buildOrder) {
        const int k = static_cast<int>(kind);
        if (!buildSnapshotKind(callingThread, snapshot->kinds[k], replies[k])) return false;
    }
    std::lock_guard<std::mutex> lock(handOverMutex);
    pendingSnapshot = std::move(snapshot);
    return true;
}

// Rows come in two groups: the catalogue's items in the order of the reply, then the user's items
// the catalogue does not have. Returns false only when the thread was told to stop.
bool MenuStateMods::buildSnapshotKind(BaseThread *callingThread, ModCatalogueSnapshot::Kind &built,
                                      const std::string &reply) {
    const Kind kind = built.catalogue.getKind();
    // True means the reply had too many lines. The lines that were kept are still used.
    if (built.catalogue.setReply(reply)) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "The content catalogue %d sent more than %zu lines; the rest is dropped\n",
                                 static_cast<int>(kind), ModCatalogue::lineLimit);
    }
    refreshInstalled(kind, built.installed, built.user);
    const ModContentFolders kindFolders = contentFolders(kind);
    // The task reads the paths the main thread may add to: it starts before
    // any install check can, and a run is one pass.
    const ModCatalogue::CheckedPaths checked;
    for (const std::string &line : built.catalogue.getLines()) {
        if (stopped(callingThread)) return false;
        // Caught for each line, so that a malformed line costs its own row and not the whole list.
        try {
            const std::string name = built.catalogue.parseLine(line, kindFolders, checked);
            // The entry is dereferenced unchecked: parseLine must have stored it under the name it
            // returns. An empty name means the line gives no row.
            if (!name.empty()) built.rows.emplace_back(name, built.catalogue.find(name)->count);
        } catch (const std::exception &error) {
            SystemFlags::handleDebug(SystemFlags::debugError, "Catalogue line [%s] skipped: %s\n", line.c_str(),
                                     error.what());
        }
    }
    for (const std::string &name : built.user) {
        if (stopped(callingThread)) return false;
        // With "a" and "b" in the user's folder and "a" in the catalogue, only "b" is added here;
        // "a" already has its row.
        if (built.catalogue.find(name) != nullptr) continue;
        try {
            // The count is worked out before the row is added, so an item whose count throws
            // leaves no half-filled row behind.
            built.rows.emplace_back(name, localItemCount(kind, name));
        } catch (const std::exception &error) {
            SystemFlags::handleDebug(SystemFlags::debugError, "Local item [%s] skipped: %s\n", name.c_str(),
                                     error.what());
        }
    }
    return true;
}

// What the count label shows for an item known only from the user's folder: the number of faction
// folders of a tech tree ("3" for three), the players of a map, nothing for the other kinds.
std::string MenuStateMods::localItemCount(Kind kind, const std::string &name) const {
    const std::string folder = userFolder(kind) + "/" + name;
    if (kind == Kind::techTrees) {
        std::vector<std::string> factions;
        Shared::PlatformCommon::findFoldersInPath(folder + "/factions", factions, false);
        return std::to_string(factions.size());
    }
    if (kind == Kind::maps) {
        Shared::Map::MapInfo info;
        if (!Shared::Map::MapPreview::loadMapInfo(folder, &info, "", "", true)) {
            // The caller catches this and skips the item, so a map that cannot be read gets no
            // row.
            throw Shared::Platform::talvor_runtime_error("Error loading map file: [" + folder + "]");
        }
        return std::to_string(info.players);
    }
    return "";
}

// Writes to its arguments and not to the columns, because the task calls it for a snapshot while
// the main thread calls it for a column on show.
void MenuStateMods::refreshInstalled(Kind kind, std::vector<std::string> &installed,
                                     std::vector<std::string> &user) const {
    const ModContentFolders &kindFolders = folders[static_cast<int>(kind)];
    std::vector<std::string> all = {kindFolders.installed};
    if (!kindFolders.user.empty()) all.push_back(kindFolders.user);
    // Cleared first, so that without a user folder the list ends up empty instead of keeping old
    // names.
    user.clear();
    if (kind == Kind::maps) {
        const std::vector<std::string> maps = Shared::Map::MapPreview::listMapFiles(all, "", false, false);
        if (maps.empty()) return;
        installed = maps;
        if (!kindFolders.user.empty()) user = Shared::Map::MapPreview::listMapFiles(all, "", true, false);
        return;
    }
    Shared::PlatformCommon::findFoldersInPaths(all, installed, false);
    if (!kindFolders.user.empty()) Shared::PlatformCommon::findFoldersInPath(kindFolders.user, user, false);
}

// Called on the task's thread; the console itself is touched by the main thread alone, in
// takeHandOvers, which adds the lines in the order they were posted.
void MenuStateMods::postConsoleLine(const std::string &line) {
    std::lock_guard<std::mutex> lock(handOverMutex);
    pendingConsoleLines.push_back(line);
}

// ---- The main thread's side ----

void MenuStateMods::takeHandOvers() {
    std::unique_ptr<ModCatalogueSnapshot> snapshot;
    std::vector<std::string> lines;
    std::vector<WorkerReport> reports;
    bool toolNotice = false;
    {
        // Held for the swaps alone. The worker takes this lock while it holds its callback mutex,
        // and finishDownload below takes the callback mutex: keeping this lock until then could
        // deadlock the two threads.
        std::lock_guard<std::mutex> lock(handOverMutex);
        snapshot.swap(pendingSnapshot);
        lines.swap(pendingConsoleLines);
        reports.swap(pendingReports);
        std::swap(toolNotice, pendingToolNotice);
    }
    if (toolNotice) showNotice(text("ModRequires7z"));
    for (const std::string &line : lines) addConsoleLine(line, true);
    if (snapshot != nullptr) {
        takeSnapshot(*snapshot);
        catalogueState = 0;
    }
    // After the snapshot: a finished download refreshes its column from disk, and a snapshot taken
    // later would put the older lists back over it.
    for (const WorkerReport &report : reports) finishDownload(report);
}

// Empties the snapshot into the columns by moving, so it can be taken once. Old rows go first, and
// the scroll bars are reset when the new row numbers are known.
void MenuStateMods::takeSnapshot(ModCatalogueSnapshot &snapshot) {
    for (ModCatalogueSnapshot::Kind &built : snapshot.kinds) {
        ModColumn &shown = column(built.catalogue.getKind());
        shown.deleteRows();
        shown.catalogue = std::move(built.catalogue);
        shown.installed = std::move(built.installed);
        shown.user = std::move(built.user);
        for (const auto &row : built.rows) addRow(shown, row.first, row.second);
    }
    resetScrollBars();
}

// rows, rowNames and, where the column has them, countLabels run in parallel: one index means the
// same item in each. Selecting and removing rely on this, so add to them together.
void MenuStateMods::addRow(ModColumn &shown, const std::string &name, const std::string &count) {
    auto row = std::make_unique<GraphicButton>(containerTitle, "", false);
    row->init(shown.x, listTopY, shown.buttonWidth, listRowHeight);
    row->setText(cutToWidth(*row, name, shown.buttonWidth - rowTextMargin));
    row->setUseCustomTexture(true);
    row->setCustomTexture(CoreData::getInstance().getCustomTexture());
    shown.rows.push_back(std::move(row));
    // The full name is kept apart because the button's text may have been cut; lookups need the
    // uncut one.
    shown.rowNames.push_back(name);
    if (!shown.hasCountLabels) return;
    auto label = std::make_unique<GraphicLabel>(containerTitle, "", false);
    label->init(shown.x + shown.buttonWidth + 10, listTopY, titleLabelWidth, 20, false, menuTextColor, false);
    // The room up to the column's scroll bar.
    label->setText(cutToWidth(*label, count, titleLabelWidth + 10));
    shown.countLabels.push_back(std::move(label));
}

// Brings a column up to date after an install or a removal, from the reply it already holds and
// without a new request. The rows are not rebuilt; remove takes out the row of a local item
// itself.
void MenuStateMods::reparseCatalogue(Kind kind) {
    ModColumn &shown = column(kind);
    refreshInstalled(kind, shown.installed, shown.user);
    shown.catalogue.reparse(contentFolders(kind), crcCheckedPaths);
}

}}  // namespace Zorvan::Game
