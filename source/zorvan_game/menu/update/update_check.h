#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "menu/update/update_installer.h"

namespace Zorvan { namespace Game {

// The top menu's update check: once per run it asks the update server which
// version is current and, when the user accepts, downloads the signed archive
// for this platform, checks its signature and installs it. Both run on worker
// threads that never touch the screen: what they find reaches the main thread
// as events that the top menu takes in its update and shows, the download's
// progress among them ("Downloaded 25% of file: ..."). Every request is
// bounded in time, and leaving the top menu ends a request in progress within
// about a second.
class UpdateCheck {
public:
    struct Settings {
        std::string url;            // "UpdateCheckURL"
        std::string publicKeyHex;   // "UpdatePublicKey", the publisher's Ed25519 key
        std::string localVersion;   // this build's version text
        std::string platform;       // "Linux-X64"
        std::string programPath;    // the running program's file
        std::string tempFolder;     // the user-data temp folder, with a trailing "/"
        UpdateInstaller::ArchiveTool tool;
    };

    enum class EventKind {
        error,        // for the error box, header "ERROR"
        askDownload,  // the update question (Yes / No), header "Update"
        notice,       // a newer version without a download (Ok), header "Update"
        consoleLine,  // a line for the screen's console
    };
    struct Event {
        EventKind kind;
        std::string text;
    };

    // The built-in key of the publisher, used when "UpdatePublicKey" is empty.
    static const char *const defaultPublicKeyHex;
    static constexpr int checkSeconds = 10;
    static constexpr int downloadSeconds = 600;

    explicit UpdateCheck(Settings settings);
    // Ends the requests in progress and waits for the workers a little; a
    // worker still busy then ends on its own, touching only state it shares.
    ~UpdateCheck();
    UpdateCheck(const UpdateCheck &) = delete;
    UpdateCheck &operator=(const UpdateCheck &) = delete;

    void start();
    // The user accepted the offer: download, verify and install it (once at
    // a time; a second call while one runs does nothing).
    void startDownload();
    // The events since the last call, in order (main thread).
    std::vector<Event> takeEvents();
    // Whether a download is running (leaving the top menu ends it).
    bool isDownloading() const;

    // The last quarter (25, 50, 75 or 100) a download has passed once it has
    // received that much of total, when it is above the last one told; else
    // 0. The player sees the lines for 25, 50, 75 and 100, each once.
    static int progressToTell(int lastTold, std::int64_t received, std::int64_t total);

    // The check and the install, as the workers run them (shared state only).
    struct State;
    static void runCheck(const std::shared_ptr<State> &state);
    static void runDownload(const std::shared_ptr<State> &state);

private:
    static void stopWorker(std::thread &worker, const std::shared_ptr<State> &state);

    std::shared_ptr<State> state;
    std::thread updateCheckThread;
    std::thread updateDownloadThread;
};

}}  // namespace Zorvan::Game
