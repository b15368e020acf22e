#include "menu/lobby/lobby_mod_lookup.h"

#include <chrono>
#include <exception>
#include <thread>

#include "global/checked_text_format.h"
#include "global/config.h"
#include "platform/common/base_thread.h"
#include "platform/sdl/mutex.h"
#include "util/system_flags.h"

using Shared::Platform::MutexLocker;
using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::SimpleTaskThread;
using Shared::Util::HttpResponse;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

typedef ModCatalogue::Kind Kind;

// The order the lists are requested in; their console numbers follow it.
const Kind requestOrder[] = {Kind::techTrees, Kind::tilesets, Kind::maps, Kind::scenarios};
// The lists the lobby reads, in the order it reads them.
const Kind readOrder[] = {Kind::tilesets, Kind::techTrees, Kind::maps};

int indexOf(Kind kind) { return static_cast<int>(kind); }

std::string folderAt(const std::vector<std::string> &list, std::size_t index) {
    return index < list.size() ? list[index] : "";
}

PathType pathTypeOf(Kind kind) {
    switch (kind) {
    case Kind::techTrees:
        return ptTechs;
    case Kind::tilesets:
        return ptTilesets;
    case Kind::maps:
        return ptMaps;
    case Kind::scenarios:
        return ptScenarios;
    }
    return ptMaps;
}

}  // namespace

LobbyModLookup::LobbyModLookup(const MasterServerRequests &requests, const std::array<ModContentFolders, 4> &folders,
                               const Texts &texts)
    : requests(requests), folders(folders), texts(texts) {
    taskThread = new SimpleTaskThread(this, 0, taskMillis, false, nullptr, false);
    taskThread->setThreadName("lobby_mod_lookup");
    taskThread->start();
}

std::array<ModContentFolders, 4> LobbyModLookup::foldersFromSettings() {
    const Config &config = Config::getInstance();
    std::array<ModContentFolders, 4> result;
    for (Kind kind : requestOrder) {
        const std::vector<std::string> list = config.getPathListForType(pathTypeOf(kind));
        result[indexOf(kind)] = ModContentFolders{folderAt(list, 0), folderAt(list, 1)};
    }
    return result;
}

// The cancel flag ends a request within about a second (the transfer's
// progress check), so the join below does not wait for the server. The task
// reads this object until it returns, so it is waited for even past the
// join's own limit: at worst one request's time bound.
LobbyModLookup::~LobbyModLookup() {
    cancel = true;
    taskThread->signalQuit();
    taskThread->setOwnerValid(false);
    if (!taskThread->shutdownAndWait()) {
        while (taskThread->getRunningStatus()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    delete taskThread;
}

bool LobbyModLookup::stopped(BaseThread *callingThread) const {
    return cancel || callingThread->getQuitStatus();
}

void LobbyModLookup::simpleTask(BaseThread *callingThread, void *) {
    if (callingThread == nullptr) return;
    {
        // Only asks whether the owner is still there: the requests below are
        // ended by the cancel flag, never waited for under this lock.
        MutexLocker ownerLock(callingThread->getOwnerValid(), CODE_AT_LINE);
        if (!ownerLock.isValidMutex() || stopped(callingThread)) return;
    }
    try {
        fetchAndRead(callingThread);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "The mod server lookup failed: %s\n", error.what());
    }
    finished = true;
    // One lookup per lobby.
    callingThread->signalQuit();
}

void LobbyModLookup::fetchAndRead(BaseThread *callingThread) {
    std::array<std::string, 4> replies;
    if (!requests.hasMasterServer()) {
        postConsoleLine(texts.masterServerMissing);
    } else {
        for (int number = 0; number < 4; ++number) {
            const Kind kind = requestOrder[number];
            const HttpResponse response =
                MasterServerRequests::fetch(requests.catalogueAddress(kind), ModCatalogue::replyLimit, &cancel);
            if (stopped(callingThread)) return;
            if (response.succeeded()) {
                replies[indexOf(kind)] = response.body;
                continue;
            }
            const std::string reason =
                response.transferred() ? "HTTP status " + std::to_string(response.httpStatus) : response.errorText;
            postConsoleLine("#" + std::to_string(number + 1) + " " +
                            CheckedTextFormat::format(texts.errorGettingData.first, texts.errorGettingData.second,
                                                      {reason}));
            if (kind == Kind::techTrees && MasterServerRequests::endsCatalogueFetch(response)) break;
        }
    }
    for (Kind kind : readOrder) {
        if (stopped(callingThread) || !readReply(callingThread, kind, replies[indexOf(kind)])) return;
    }
}

// Each line's entry and local CRC are worked out first; the lock is taken
// only to store the finished entry, so the main thread never waits for a sum.
bool LobbyModLookup::readReply(BaseThread *callingThread, Kind kind, const std::string &reply) {
    bool truncated = false;
    std::vector<std::string> replyLines = ModCatalogue::splitReply(reply, truncated);
    if (truncated) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "The mod server's list %d has more than %zu lines; the rest is dropped\n",
                                 indexOf(kind), ModCatalogue::lineLimit);
    }
    {
        std::lock_guard<std::mutex> lock(dataMutex);
        lines[indexOf(kind)] = replyLines;
    }
    const ModContentFolders &kindFolders = folders[indexOf(kind)];
    for (const std::string &line : replyLines) {
        if (stopped(callingThread)) return false;
        ModCatalogEntry entry;
        if (!ModCatalogue::readLine(kind, line, entry)) continue;
        try {
            // The lobby keeps no checked folders, so its sums never come
            // from the caches.
            entry.localCrc = ModCatalogue::localCrc(kind, entry.name, kindFolders, false);
        } catch (const std::exception &error) {
            SystemFlags::handleDebug(SystemFlags::debugError, "Catalogue entry [%s] skipped: %s\n",
                                     entry.name.c_str(), error.what());
            continue;
        }
        std::lock_guard<std::mutex> lock(dataMutex);
        tables[indexOf(kind)][entry.name] = entry;
    }
    return true;
}

void LobbyModLookup::postConsoleLine(const std::string &line) {
    std::lock_guard<std::mutex> lock(dataMutex);
    consoleLines.push_back(line);
}

bool LobbyModLookup::find(Kind kind, const std::string &name, ModCatalogEntry &entry) const {
    std::lock_guard<std::mutex> lock(dataMutex);
    const ModCatalogue::Table &table = tables[indexOf(kind)];
    const auto found = table.find(name);
    if (found == table.end()) return false;
    entry = found->second;
    return true;
}

std::size_t LobbyModLookup::entryCount(Kind kind) const {
    std::lock_guard<std::mutex> lock(dataMutex);
    return tables[indexOf(kind)].size();
}

std::size_t LobbyModLookup::lineCount(Kind kind) const {
    std::lock_guard<std::mutex> lock(dataMutex);
    return lines[indexOf(kind)].size();
}

std::vector<std::string> LobbyModLookup::takeConsoleLines() {
    std::vector<std::string> taken;
    std::lock_guard<std::mutex> lock(dataMutex);
    taken.swap(consoleLines);
    return taken;
}

}}  // namespace Zorvan::Game
