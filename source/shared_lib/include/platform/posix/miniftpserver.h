#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "platform/common/base_thread.h"
#include "platform/posix/ftp_client_validation_interface.h"

namespace Shared { namespace Platform {

// The file server of a hosting game: runs the process's one Larkspur FTP core
// on its own thread and gives it one read-only account per served folder
// ("maps", "maps_custom", "temp", "tilesets", "tilesets_custom", "techtrees",
// "techtrees_custom"), all with the one file-server password. The owner's
// validation interface decides which peers and files are served; without one,
// nobody and nothing is.
//
// A process has one file server at a time: the validation interface and the
// table of addresses by which players reach this host are process-wide.
class FTPServerThread : public Shared::PlatformCommon::BaseThread {
public:
    typedef std::pair<std::string, std::string> FolderPair;

    // Every account's rights: read, list and change directory, never write.
    static const int ACCOUNT_RIGHTS = 13;

    FTPServerThread(const FolderPair &mapsPath, const FolderPair &tilesetsPath, const FolderPair &techtreesPath,
                    bool internetEnabled, bool allowInternetTilesetXfer, bool allowInternetTechtreeXfer,
                    int portNumber, int maxPlayers, FTPClientValidationInterface *ftpValidationIntf,
                    const std::string &tempFilesPath, const std::string &password = DEFAULT_FTP_SERVER_PASSWORD);
    ~FTPServerThread() override;

    void execute() override;
    void signalQuit() override;
    bool shutdownAndWait() override;

    // Creates or removes the tileset and tech tree accounts: on the LAN they
    // are always served, on the internet only as the transfer switches allow.
    // Without force, a call that changes nothing does nothing.
    void setInternetEnabled(bool value, bool force = false);
    bool getInternetEnabled();
    // Offers the scenario folders (installed, user) as the accounts
    // "scenarios" and "scenarios_custom", which a joining player asks for the
    // host's network scenario; an empty folder is not offered.
    void serveScenarios(const FolderPair &scenariosPath);

    // The address by which a player reaches this host, announced to that
    // player in passive-mode replies.
    static void setServerAddressForClient(uint32_t clientIp, uint32_t serverIp);
    // 0 when the player has no entry.
    static uint32_t getServerAddressForClient(uint32_t clientIp);

private:
    void createAccount(const char *name, const std::string &folder);
    void applyTransferAccounts(bool create, const char *name, const char *customName, const FolderPair &folders);

    const FolderPair mapsPath;
    const FolderPair tilesetsPath;
    const FolderPair techtreesPath;
    const std::string tempFilesPath;
    const std::string password;
    bool internetEnabled = false;
    const bool allowInternetTilesetXfer;
    const bool allowInternetTechtreeXfer;
    const int portNumber;
    const int maxPlayers;
    std::recursive_mutex settingsMutex;
};

}}  // namespace Shared::Platform
