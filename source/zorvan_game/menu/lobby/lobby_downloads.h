#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/ftp_client_callback_interface.h"

namespace Shared { namespace Platform {
class FTPClientThread;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

class ClientInterface;

// The joining player's downloads of missing content from the host's file
// server or from the mod server's catalogue addresses. The download worker reports on its own thread: its events are only
// recorded here, and the lobby takes them on the main thread, so nothing of
// the screen is touched by the worker. The progress table is guarded by the
// worker's progress mutex, which the worker holds while it reports.
class LobbyDownloads : public Shared::Platform::FTPClientCallbackInterface {
public:
    enum Kind { map = 0, tileset = 1, techTree = 2, scenario = 3 };
    static constexpr int kindCount = 4;

    // What the worker reported, as the lobby takes it.
    struct Event {
        enum Type { finished, progressStep, extracting };
        Type type = finished;
        Kind kind = map;
        std::string name;
        bool success = false;
        // The host refused the data connection.
        bool hostNotAccepting = false;
        // The worker's message: why a download failed.
        std::string text;
        int percent = 0;
    };
    // One running download as drawn: its name and percent.
    struct Progress {
        std::string name;
        int percent = 0;
    };

    // A worker for the host's file server, with the archive tool of the
    // settings, started at once.
    explicit LobbyDownloads(ClientInterface &client);
    ~LobbyDownloads() override;
    LobbyDownloads(const LobbyDownloads &) = delete;
    LobbyDownloads &operator=(const LobbyDownloads &) = delete;

    // Queues a download of a name the caller has checked to be plain: from
    // the host without an address, else from the address (http or https, as
    // the catalogue gives it). With the catalogue's CRC the download must sum
    // to it, or it is removed before it replaces anything and fails with the
    // reason.
    void request(Kind kind, const std::string &name, const std::string &url = "",
                 const std::string &catalogueCrc = "");
    bool isRunning(Kind kind) const;
    // Whether any download is queued or under way.
    bool hasRunning() const;
    // Drops every queued and running download: the worker is stopped (one
    // still inside a transfer ends by itself, unheard) and a fresh one started.
    void cancelAll();
    // The events since the last call, oldest first.
    std::vector<Event> takeEvents();
    // The running downloads, copied under the worker's progress mutex into a
    // list the caller keeps, so that drawing allocates nothing once it grew.
    void copyProgress(std::vector<Progress> &into);

    void FTPClient_CallbackEvent(const std::string &itemName, Shared::Platform::FtpClientEventKind kind,
                                 const Shared::Platform::FtpClientResultPair &result, void *userData) override;

    // The percent of a progress report; 0 without a known total.
    static int percentOf(double received, double total);
    // Whether going from one percent to the next reaches a new quarter.
    static bool reachesNewQuarter(int before, int now) { return before / 25 < now / 25; }

private:
    void record(const Event &event);
    void startWorker();
    void stopWorker();
    // On the worker's thread, before a download replaces anything.
    bool checkDownload(Shared::Platform::FtpClientEventKind kind, const std::string &name, const std::string &path,
                       std::string &reason);

    std::unique_ptr<Shared::Platform::FTPClientThread> worker;
    int hostFilePort;
    std::string hostAddress;
    std::string archiveExtension;
    // name -> percent of each running download, under the worker's mutex.
    std::map<std::string, int> progress;
    bool running[kindCount] = {false, false, false, false};
    std::mutex eventsMutex;
    std::vector<Event> events;
    // (kind, name) -> the CRC the catalogue gives for a queued download.
    std::mutex checksumsMutex;
    std::map<std::pair<int, std::string>, uint32_t> expectedChecksums;
};

}}  // namespace Zorvan::Game
