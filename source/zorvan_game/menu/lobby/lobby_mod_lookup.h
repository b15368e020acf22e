#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "network/master_server_requests.h"
#include "network/mod_catalogue.h"
#include "platform/common/simple_task_thread.h"

namespace Zorvan { namespace Game {

// The joining lobby's look at the mod server: once per lobby, on a task
// thread of its own, it reads the tech tree, tileset and map lists of the
// content catalogue, so that missing content can be fetched from there
// instead of from the host. The scenario list is fetched and left unread.
//
// Nothing here waits on the server while the lobby waits on it: every request
// is bounded in time and size and is cancelled when the lookup goes, the
// local CRCs are summed before the tables are locked, and the tables are held
// only to copy one entry in or out.
class LobbyModLookup : public Shared::PlatformCommon::SimpleTaskCallbackInterface {
public:
    typedef ModCatalogue::Kind Kind;
    // The lobby's language texts, taken on the main thread: the console line
    // without a master server, and the failed request's text (in the player's
    // language and in English) with one "%s" for the reason.
    struct Texts {
        std::string masterServerMissing;
        std::pair<std::string, std::string> errorGettingData;
    };
    // Between the task's passes.
    static constexpr unsigned taskMillis = 200;

    // Starts the task at once. folders are indexed by Kind.
    LobbyModLookup(const MasterServerRequests &requests, const std::array<ModContentFolders, 4> &folders,
                   const Texts &texts);
    // The installed (0) and user (1) content folders of the settings, by Kind.
    static std::array<ModContentFolders, 4> foldersFromSettings();
    // Cancels a request under way and waits for the task, which a cancelled
    // request lets go within about a second.
    ~LobbyModLookup() override;
    LobbyModLookup(const LobbyModLookup &) = delete;
    LobbyModLookup &operator=(const LobbyModLookup &) = delete;

    void simpleTask(Shared::PlatformCommon::BaseThread *callingThread, void *userData) override;

    // A copy of the catalogue's entry of a tech tree, tileset or map; false
    // while the lookup has not read it (or the catalogue lacks it).
    bool find(Kind kind, const std::string &name, ModCatalogEntry &entry) const;
    std::size_t entryCount(Kind kind) const;
    std::size_t lineCount(Kind kind) const;
    // Every list that will be read is read (or the lookup gave up).
    bool isFinished() const { return finished; }
    // The console lines since the last call, for the main thread to show.
    std::vector<std::string> takeConsoleLines();

private:
    void fetchAndRead(Shared::PlatformCommon::BaseThread *callingThread);
    bool readReply(Shared::PlatformCommon::BaseThread *callingThread, Kind kind, const std::string &reply);
    void postConsoleLine(const std::string &line);
    bool stopped(Shared::PlatformCommon::BaseThread *callingThread) const;

    const MasterServerRequests requests;
    const std::array<ModContentFolders, 4> folders;
    const Texts texts;
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};

    // Guards the line lists, the tables and the console lines.
    mutable std::mutex dataMutex;
    std::array<std::vector<std::string>, 4> lines;
    std::array<ModCatalogue::Table, 4> tables;
    std::vector<std::string> consoleLines;

    Shared::PlatformCommon::SimpleTaskThread *taskThread = nullptr;
};

}}  // namespace Zorvan::Game
