#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/base_thread.h"
#include "platform/common/shell_commands.h"
#include "platform/posix/archive_unpacker.h"
#include "platform/posix/download_file.h"
#include "platform/posix/ftp_client_callback_interface.h"
#include "platform/posix/ftp_client_validation_interface.h"

namespace Shared { namespace Platform {

// The background worker that fetches content for a screen: maps, tilesets,
// tech trees and scenarios from another player's file server (FTP) or from a
// content server by URL, and single files. Archives are unpacked with the
// configured tool (argv only, never a shell). Every request ends with one
// completion event; progress and extraction events may come before it.
//
// Names that a peer, host or catalogue gives are single path components, and
// every download stays inside its content folder. A download is written to a
// file of its own beside its destination (DownloadFile) and renamed into place
// once complete, so that a failed one never leaves a partial file nor removes
// an existing one; an archive comes to its destination only once what it
// holds is in place, so that the archive beside an item is the one it came
// from.
//
// A server cannot turn a download against the player: each one is bounded in
// size (and by the free space), ends when it stays too slow for too long, and
// an archive may unpack to a bounded multiple of its size only, and to a
// bounded number of files. A refused or failed archive is deleted; what an
// unpacking or a download cut by a kill left is cleared when the worker
// starts. The worker serves one request at a time, so the
// speed bound is also how long a stalled item holds up the ones behind it.
class FTPClientThread : public Shared::PlatformCommon::BaseThread,
                        public Shared::PlatformCommon::ShellCommandOutputCallbackInterface {
public:
    typedef std::pair<std::string, std::string> FolderPair;
    typedef std::pair<std::string, std::string> Request;
    // Asked on the worker's thread about a downloaded map, tileset, tech tree
    // or scenario before it replaces anything: path is the map's downloaded
    // file or the item's unpacked folder. False, with a reason, refuses it.
    typedef std::function<bool(FtpClientEventKind kind, const std::string &itemName, const std::string &path,
                               std::string &reason)>
        DownloadCheck;
    // What one download may take. Zero in a field leaves that bound off.
    struct DownloadLimits {
        unsigned long long maxBytes = 512ull << 20;
        // Slower than this many bytes a second for lowSpeedSeconds ends it.
        long lowSpeedBytesPerSecond = 1024;
        long lowSpeedSeconds = 30;
        // An archive unpacks to at most this multiple of its own size (yet
        // always to 1 MiB), and never to more than maxUnpackedBytes.
        unsigned long long unpackedSizeFactor = 50;
        unsigned long long maxUnpackedBytes = 2048ull << 20;
        // The files and folders one archive may hold, far above any item's.
        unsigned long long maxUnpackedEntries = 20000;
    };

    FTPClientThread(int portNumber, const std::string &serverUrl, const FolderPair &mapsPath,
                    const FolderPair &tilesetsPath, const FolderPair &techtreesPath, const FolderPair &scenariosPath,
                    FTPClientCallbackInterface *callbackInterface, const std::string &fileArchiveExtension,
                    const std::string &fileArchiveExtractCommand,
                    const std::string &fileArchiveExtractCommandParameters,
                    int fileArchiveExtractCommandSuccessResult, const std::string &tempFilesPath,
                    const std::string &ftpPassword = DEFAULT_FTP_SERVER_PASSWORD);
    ~FTPClientThread() override;

    void execute() override;
    void signalQuit() override;
    bool shutdownAndWait() override;

    void addMapToRequests(const std::string &mapName, const std::string &url = "");
    void addTilesetToRequests(const std::string &tilesetName, const std::string &url = "");
    void addTechtreeToRequests(const std::string &techtreeName, const std::string &url = "");
    void addScenarioToRequests(const std::string &scenarioName, const std::string &url = "");
    void addUrlFileToRequests(const std::string &destinationPath, const std::string &url);
    void addFileToRequests(const std::string &fileName, const std::string &source);

    // Set before the worker starts.
    void setDownloadLimits(const DownloadLimits &value) { limits = value; }
    const DownloadLimits &getDownloadLimits() const { return limits; }

    void setCallbackInterface(FTPClientCallbackInterface *value);
    FTPClientCallbackInterface *getCallbackInterface();
    // Once this returns, a check set before is no longer running.
    void setDownloadCheck(DownloadCheck check);
    // Held while an event is delivered; receivers lock it around the data the
    // events update.
    std::recursive_mutex *getCallbackMutex() { return &callbackMutex; }

    void *userDataForCommand(const std::string &commandText) override;
    void onCommandOutputLine(const std::string &commandText, const char *line, void *userData) override;

    // Used by the transfer's write and progress functions.
    void raiseEvent(const std::string &itemName, FtpClientEventKind kind, const FtpClientResultPair &result,
                    void *userData);

private:
    struct Queue {
        std::mutex mutex;
        std::deque<Request> requests;
    };

    // Where and how one transfer goes.
    struct Transfer {
        FtpClientEventKind kind = fceMap;
        std::string itemName;
        std::string url;         // fetched as given when not empty
        std::string remotePath;  // on the peer's file server otherwise
        std::string user;
        std::string password;
        std::string destination;
        bool reportProgress = true;
        bool followRedirects = true;
        bool countWrittenAsPartial = true;
    };

    void addRequest(Queue &queue, const Request &request);
    bool takeRequest(Queue &queue, Request &request);

    // One transfer into a download file of its own. Whole, the file is
    // renamed to the destination; with archive given it is handed over there
    // instead, to be unpacked from.
    FtpClientResultPair getFileFromServer(const Transfer &transfer, std::unique_ptr<DownloadFile> *archive = nullptr);
    FtpClientResultPair fetch(const Transfer &transfer, bool &pathCreated, std::unique_ptr<DownloadFile> *archive);
    // An item (tileset, tech tree, scenario) is unpacked as its own folder
    // alone, with extraction events; any other archive is merged in quietly.
    // The archive goes to keptArchive once what it holds is in place.
    FtpClientResultPair unpack(FtpClientEventKind kind, const std::string &itemName, const std::string &archive,
                               const std::string &keptArchive, const std::string &folder, bool asItem);
    // Unpacks the request's downloaded archive, kept at the destination once
    // in place and deleted when it is refused.
    FtpClientResultPair unpackDownload(FtpClientEventKind kind, const std::string &itemName,
                                       std::unique_ptr<DownloadFile> archive, const std::string &destination,
                                       const std::string &folder, bool asItem);
    unsigned long long unpackedBound(const std::string &archive) const;
    bool passesDownloadCheck(FtpClientEventKind kind, const std::string &itemName, const std::string &path,
                             std::string &reason);

    // A name the game would never list, or would take for a file of its own
    // at the next start, ends the request with the reason before anything
    // is downloaded: true when it did.
    bool refuseUnlistedName(FtpClientEventKind kind, const Request &request);
    void getMapFromServer(const Request &request);
    FtpClientResultPair getMapAttempt(const Request &request, const std::string &fileName, const std::string &user);
    void getTilesetFromServer(const Request &request);
    void getTechtreeFromServer(const Request &request);
    void getScenarioFromServer(const Request &request);
    void getUrlFileFromServer(const Request &request);
    void getTempFileFromServer(const Request &request);
    // The archive request of tilesets, tech trees and scenarios: tries each
    // account in turn while the last attempt failed plainly.
    FtpClientResultPair getArchiveItem(FtpClientEventKind kind, const Request &request, const std::string &folder,
                                       const std::vector<std::string> &accounts);
    bool isArchiveName(const std::string &name) const;
    std::string ftpAddress(const std::string &remotePath) const;
    bool isFromHost(const std::string &url) const;

    const int portNumber;
    const std::string serverUrl;
    const FolderPair mapsPath;
    const FolderPair tilesetsPath;
    const FolderPair techtreesPath;
    const FolderPair scenariosPath;
    FTPClientCallbackInterface *callbackInterface;
    const std::string fileArchiveExtension;
    const ArchiveUnpacker unpacker;
    const std::string tempFilesPath;
    const std::string ftpPassword;
    Queue mapsQueue;
    Queue tilesetsQueue;
    Queue techtreesQueue;
    Queue scenariosQueue;
    Queue urlFilesQueue;
    Queue filesQueue;
    std::recursive_mutex callbackMutex;
    std::mutex downloadCheckMutex;
    DownloadCheck downloadCheck;
    std::string extractItemName;
    DownloadLimits limits;
};

}}  // namespace Shared::Platform
