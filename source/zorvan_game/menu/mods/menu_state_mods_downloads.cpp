// The mod center's downloads: the worker's events, which arrive on its
// thread, and what the main thread does once one has ended.
#include "menu/mods/menu_state_mods.h"

#include <curl/curl.h>

#include <mutex>

#include "global/checked_text_format.h"
#include "global/lang.h"
#include "network/downloaded_content_check.h"
#include "platform/common/folder_checksum.h"
#include "platform/posix/miniftpclient.h"
#include "util/checksum.h"
#include "util/system_flags.h"

using Shared::Platform::FtpClientEventKind;
using Shared::Platform::FtpClientResultPair;
using Shared::Platform::FTPClientThread;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

bool kindOfEvent(FtpClientEventKind event, ModCatalogue::Kind &kind) {
    switch (event) {
    case Shared::Platform::fceMap:
        kind = ModCatalogue::Kind::maps;
        return true;
    case Shared::Platform::fceTileset:
        kind = ModCatalogue::Kind::tilesets;
        return true;
    case Shared::Platform::fceTechtree:
        kind = ModCatalogue::Kind::techTrees;
        return true;
    case Shared::Platform::fceScenario:
        kind = ModCatalogue::Kind::scenarios;
        return true;
    default:
        return false;
    }
}

const char *kindKey(ModCatalogue::Kind kind) {
    switch (kind) {
    case ModCatalogue::Kind::maps:
        return "Map";
    case ModCatalogue::Kind::tilesets:
        return "Tileset";
    case ModCatalogue::Kind::techTrees:
        return "Tech";
    case ModCatalogue::Kind::scenarios:
        return "Scenario";
    }
    return "";
}

}  // namespace

// On the worker's thread, which holds its callback mutex: progress is written
// here, everything else waits in the hand-over queue.
void MenuStateMods::FTPClient_CallbackEvent(const std::string &itemName, FtpClientEventKind kind,
                                            const FtpClientResultPair &result, void *userData) {
    if (kind == Shared::Platform::fceDownloadProgress) {
        const auto *stats = static_cast<const Shared::Platform::FtpDownloadStats *>(userData);
        if (stats == nullptr) return;
        const int percent =
            stats->downloadTotal > 0 ? static_cast<int>(stats->downloadNow / stats->downloadTotal * 100.0) : 0;
        downloadProgress[itemName] = std::make_pair(percent, stats->currentFileName);
        return;
    }
    WorkerReport report{itemName, kind, result};
    if (kind == Shared::Platform::fceExtractProgress) {
        // The archive tool's own lines, with the player's paths in them, go to
        // the log; an event without one is the start of the unpacking.
        if (userData != nullptr) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "Unpacking [%s]: %s\n", itemName.c_str(),
                                     static_cast<const char *>(userData));
            return;
        }
    } else if (kind == Shared::Platform::fceTempFile || kind > Shared::Platform::fceExtractProgress) {
        return;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Got FTP Callback for [%s] result = %d [%s]\n", itemName.c_str(), result.first,
                    result.second.c_str());
    }
    std::lock_guard<std::mutex> lock(handOverMutex);
    pendingReports.push_back(report);
}

// The console keeps one line for each item, the one that tells how it ended:
// the start of the unpacking shows on the item's bar.
void MenuStateMods::finishDownload(const WorkerReport &report) {
    if (report.kind == Shared::Platform::fceExtractProgress) {
        std::unique_lock<std::recursive_mutex> lock;
        if (ftpClientThread != nullptr) {
            lock = std::unique_lock<std::recursive_mutex>(*ftpClientThread->getCallbackMutex());
        }
        unpackingItems.insert(report.itemName);
        return;
    }
    // A download counts as running until its result is taken here, so that
    // its row and the line that tells how it ended go in the same frame, and
    // leaving meanwhile still asks first.
    {
        std::unique_lock<std::recursive_mutex> lock;
        if (ftpClientThread != nullptr) {
            lock = std::unique_lock<std::recursive_mutex>(*ftpClientThread->getCallbackMutex());
        }
        downloadProgress.erase(report.itemName);
        unpackingItems.erase(report.itemName);
    }
    if (report.kind == Shared::Platform::fceUrlFile) {
        if (report.result.first == Shared::Platform::fcrSuccess) readyPreviewImages[report.itemName] = true;
        return;
    }
    Kind kind = Kind::maps;
    if (kindOfEvent(report.kind, kind)) finishContentDownload(kind, report);
}

void MenuStateMods::finishContentDownload(Kind kind, const WorkerReport &report) {
    ModColumn &shown = column(kind);
    shown.selected.clear();
    shown.buttonInstall.setEnabled(true);
    {
        std::lock_guard<std::mutex> lock(expectedChecksums->mutex);
        expectedChecksums->crcs.erase(std::make_pair(static_cast<int>(kind), report.itemName));
    }
    const std::string keyBase = std::string("ModDownload") + kindKey(kind);
    if (report.result.first != Shared::Platform::fcrSuccess) {
        // The reason before the library's version, so that it shows first;
        // the version's first word is enough on the console, the log has it
        // whole. A failure outside the transfer (a name refused before it,
        // no archive tool, an archive that does not unpack, content refused)
        // names no library.
        const std::string version = curl_version();
        SystemFlags::handleDebug(SystemFlags::debugError, "Mod download [%s] failed: %s (%s)\n",
                                 report.itemName.c_str(), report.result.second.c_str(), version.c_str());
        const std::string reason =
            report.result.second.empty() ? text("ModDownloadNoReason") : report.result.second;
        if (report.result.first == Shared::Platform::fcrNotInstalled) {
            addConsoleLine(languageText(keyBase + "Refused", {report.itemName, reason}), true);
        } else {
            addConsoleLine(languageText(keyBase + "Fail", {report.itemName, reason, version.substr(0, version.find(' '))}),
                           true);
        }
        return;
    }
    // The copy just placed replaces what the caches know of the old one.
    resetCrcCaches(kind, report.itemName);
    reparseCatalogue(kind);
    addConsoleLine(languageText(keyBase + "Success", {report.itemName}), true);
}

void MenuStateMods::resetCrcCaches(Kind kind, const std::string &name) {
    std::unique_lock<std::recursive_mutex> lock;
    if (ftpClientThread != nullptr) lock = std::unique_lock<std::recursive_mutex>(*ftpClientThread->getCallbackMutex());
    Shared::Util::resetFolderCrcCaches();
    if (kind == Kind::maps) return;
    const ModContentFolders &kindFolders = folders[static_cast<int>(kind)];
    std::vector<std::string> all = {kindFolders.installed};
    if (!kindFolders.user.empty()) all.push_back(kindFolders.user);
    Shared::PlatformCommon::clearFolderTreeContentsCheckSum(all, "/" + name + "/*", ".xml");
    Shared::PlatformCommon::clearFolderTreeContentsCheckSumList(all, "/" + name + "/*", ".xml");
    for (const std::string &folder : all) {
        const std::string searchPath = ModCatalogue::itemFolderSearchPath(folder, name);
        Shared::PlatformCommon::clearFolderTreeContentsCheckSum(searchPath, ".xml");
        Shared::PlatformCommon::clearFolderTreeContentsCheckSumList(searchPath, ".xml");
    }
}

// On the worker's thread, before a download replaces anything: the
// catalogue's CRC, when it gives one, must be the CRC of what arrived.
bool MenuStateMods::checkDownload(FtpClientEventKind event, const std::string &itemName, const std::string &path,
                                  std::string &reason) {
    Kind kind = Kind::maps;
    if (!kindOfEvent(event, kind)) return true;
    // Read as the game reads it, whatever the catalogue says of it: an item
    // without a checksum is taken only when it reads.
    if (!DownloadedContentCheck::reads(event, itemName, path, reason)) return false;
    uint32_t expected = 0;
    {
        std::lock_guard<std::mutex> lock(expectedChecksums->mutex);
        const auto found = expectedChecksums->crcs.find(std::make_pair(static_cast<int>(kind), itemName));
        if (found == expectedChecksums->crcs.end()) return true;
        expected = found->second;
    }
    return ModCatalogue::matchesServerCrc(kind, path, itemName, expected, reason);
}

void MenuStateMods::queueDownload(Kind kind) {
    ModColumn &shown = column(kind);
    const std::string name = shown.selected;
    const ModCatalogEntry *entry = shown.catalogue.find(name);
    if (entry == nullptr) return;
    uint32_t crc = 0;
    if (ModCatalogue::serverCrc(entry->crc, crc)) {
        std::lock_guard<std::mutex> lock(expectedChecksums->mutex);
        expectedChecksums->crcs[std::make_pair(static_cast<int>(kind), name)] = crc;
    }
    if (ftpClientThread != nullptr) {
        switch (kind) {
        case Kind::techTrees:
            ftpClientThread->addTechtreeToRequests(name, entry->url);
            break;
        case Kind::tilesets:
            ftpClientThread->addTilesetToRequests(name, entry->url);
            break;
        case Kind::maps:
            ftpClientThread->addMapToRequests(name, entry->url);
            break;
        case Kind::scenarios:
            ftpClientThread->addScenarioToRequests(name, entry->url);
            break;
        }
        std::lock_guard<std::recursive_mutex> lock(*ftpClientThread->getCallbackMutex());
        downloadProgress[name] = std::make_pair(0, std::string());
    } else {
        downloadProgress[name] = std::make_pair(0, std::string());
    }
    shown.buttonInstall.setEnabled(false);
}

}}  // namespace Zorvan::Game
