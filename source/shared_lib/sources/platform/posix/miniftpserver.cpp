/*
 * Runs a file server on its own thread on top of an FTP core that is driven through plain
 * functions. The constructor sets up the tileset and techtree accounts and hands the core its
 * hooks; execute adds the map and temp accounts, opens the port and steps the core until quit is
 * signalled. The destructor ends that thread first and then takes back accounts, validator and
 * port forwards. The hooks carry no object, so the validator pointer and the client address table
 * are process-wide, each behind its own mutex.
 */
#include "platform/posix/miniftpserver.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>

#include "larkspur_ftp/larkspur_ftp.h"
#include "platform/common/chrono.h"
#include "platform/posix/network_log.h"
#include "platform/posix/server_socket.h"
#include "platform/posix/upnp_tools.h"
#include "util/system_flags.h"

namespace Shared { namespace Platform {

using Shared::Util::SystemFlags;

namespace {

// The process-wide state that the core's hooks reach.
std::mutex &validationMutex() {
    static std::mutex instance;
    return instance;
}
// Borrowed, not owned: the constructor sets it and the destructor clears it, and the object must
// stay alive in between. The hooks hold validationMutex through their whole call, so the
// destructor waits for a check in progress, and later checks find null and answer false.
FTPClientValidationInterface *validationInterface = nullptr;

std::mutex &addressTableMutex() {
    static std::mutex instance;
    return instance;
}
// Maps a client's address to the server address to give that client. It is shared by the process
// because getServerAddressForClient is handed to the core as a plain function.
std::map<uint32_t, uint32_t> &clientAddressTable() {
    static std::map<uint32_t, uint32_t> instance;
    return instance;
}

bool isTrustedClientHook(uint32_t clientIp) {
    std::lock_guard<std::mutex> lock(validationMutex());
    return validationInterface != nullptr && validationInterface->isTrustedClient(clientIp);
}

// Without an owner to ask, no file leaves.
bool isFileAllowedHook(uint32_t clientIp, const char *accountName, const char *loginPassword, const char *realPath) {
    std::lock_guard<std::mutex> lock(validationMutex());
    return validationInterface != nullptr &&
           validationInterface->isSessionAllowedToGetFile(clientIp, accountName, loginPassword, realPath);
}

void addPortForwardHook(int internalPort, int externalPort) {
    UPNP_Tools::AddUPNPPortForward(internalPort, externalPort);
}
void removePortForwardHook(int internalPort, int externalPort) {
    UPNP_Tools::RemoveUPNPPortForward(internalPort, externalPort);
}

void announce(const char *text) {
    printNetworkVerbose("%s\n", text);
    NETWORK_LOG("%s", text);
}

// How long the loop of a server that could not listen sleeps between looks
// at its quit flag.
const unsigned int refusedPortWaitMillis = 100;

// Printed as well as logged, and flushed at once so that the line appears even when stdout is
// buffered into a file or pipe.
void reportRefusedPort(int port) {
    const std::string text = "The file server cannot listen on port " + std::to_string(port) +
                             " (taken by another program?): downloads from this host are off.";
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    SystemFlags::handleDebug(SystemFlags::debugError, "%s\n", text.c_str());
}

}  // namespace

FTPServerThread::FTPServerThread(const FolderPair &mapsPath, const FolderPair &tilesetsPath,
                                 const FolderPair &techtreesPath, bool internetEnabled, bool allowInternetTilesetXfer,
                                 bool allowInternetTechtreeXfer, int portNumber, int maxPlayers,
                                 FTPClientValidationInterface *ftpValidationIntf, const std::string &tempFilesPath,
                                 const std::string &password)
    : mapsPath(mapsPath),
      tilesetsPath(tilesetsPath),
      techtreesPath(techtreesPath),
      tempFilesPath(tempFilesPath),
      password(password),
      allowInternetTilesetXfer(allowInternetTilesetXfer),
      allowInternetTechtreeXfer(allowInternetTechtreeXfer),
      portNumber(portNumber),
      maxPlayers(maxPlayers) {
    setThreadName("FTPServerThread");
    // Forced, because the accounts must be settled once even if internetEnabled already equals the
    // wanted value; the early return would otherwise skip them.
    setInternetEnabled(internetEnabled, true);
    {
        // The validator is in place before the hooks that ask it are registered below.
        std::lock_guard<std::mutex> lock(validationMutex());
        validationInterface = ftpValidationIntf;
    }
    ftpSetCallbacks(getServerAddressForClient, addPortForwardHook, removePortForwardHook, isTrustedClientHook,
                    isFileAllowedHook);
    ftpSetVerbose(SystemFlags::VERBOSE_MODE_ENABLED);
    printNetworkVerbose("***FTP SERVER STARTED [%p]\n", static_cast<void *>(this));
}

FTPServerThread::~FTPServerThread() {
    // The thread has to end while this object is still whole, since execute reads the folder paths
    // and the password. Only then are the core and the accounts taken down.
    endBodyBeforeDestruction();
    ftpServerShutdown();
    // A later file server starts from its own folders, not from these.
    for (const char *name : {"maps", "maps_custom", "temp", "tilesets", "tilesets_custom", "techtrees",
                             "techtrees_custom", "scenarios", "scenarios_custom"}) {
        ftpRemoveAccount(name);
    }
    {
        std::lock_guard<std::mutex> lock(validationMutex());
        validationInterface = nullptr;
    }
    // Both ends are included: the base port plus one port per player. With a base of 61358 and
    // maxPlayers 2, the redirects of 61358, 61359 and 61360 are removed.
    const int firstPort = ServerSocket::ftpServerPort;
    for (int port = firstPort; port <= firstPort + maxPlayers; ++port) {
        UPNP_Tools::upnp_rem_redirect(port);
    }
    printNetworkVerbose("***FTP SERVER ENDED [%p]\n", static_cast<void *>(this));
}

// An empty folder means there is nothing to offer, so no account is made. An account added earlier
// under the same name is not removed by such a call.
void FTPServerThread::createAccount(const char *name, const std::string &folder) {
    if (!folder.empty()) {
        ftpAddAccount(name, password.c_str(), folder.c_str(), ACCOUNT_RIGHTS);
    }
}

// Treats the standard and the custom folder as a pair, so that both accounts appear or vanish
// together. The folders matter only when creating; removal goes by name alone.
void FTPServerThread::applyTransferAccounts(bool create, const char *name, const char *customName,
                                            const FolderPair &folders) {
    if (create) {
        createAccount(name, folders.first);
        createAccount(customName, folders.second);
    } else {
        ftpRemoveAccount(name);
        ftpRemoveAccount(customName);
    }
}

// Brings the tileset and techtree accounts in line with the new setting. An unchanged value does
// nothing unless forced, and the lock keeps the flag and the accounts changing as one step for
// other callers.
void FTPServerThread::setInternetEnabled(bool value, bool force) {
    std::lock_guard<std::recursive_mutex> lock(settingsMutex);
    if (!force && value == internetEnabled) {
        return;
    }
    printNetworkVerbose("===> FTP Server thread, changing InternetEnabled = %d\n", value);
    internetEnabled = value;
    // Only internet play can withhold these folders. With value false both are served whatever the
    // allow flags say; with value true and allowInternetTilesetXfer false, tilesets is false and
    // its two accounts are removed.
    const bool tilesets = !value || allowInternetTilesetXfer;
    const bool techtrees = !value || allowInternetTechtreeXfer;
    applyTransferAccounts(tilesets, "tilesets", "tilesets_custom", tilesetsPath);
    printNetworkVerbose(tilesets ? "===> FTP Server thread, tilesets users created\n"
                                 : "===> FTP Server thread, tilesets users deleted\n");
    applyTransferAccounts(techtrees, "techtrees", "techtrees_custom", techtreesPath);
    printNetworkVerbose(techtrees ? "===> FTP Server thread, techtrees users created\n"
                                  : "===> FTP Server thread, techtrees users deleted\n");
}

// These accounts do not depend on the internet setting. The destructor removes them along with the
// others.
void FTPServerThread::serveScenarios(const FolderPair &scenariosPath) {
    createAccount("scenarios", scenariosPath.first);
    createAccount("scenarios_custom", scenariosPath.second);
}

bool FTPServerThread::getInternetEnabled() {
    std::lock_guard<std::recursive_mutex> lock(settingsMutex);
    return internetEnabled;
}

void FTPServerThread::signalQuit() {
    announce("===> FTP Server: signalQuit");
    BaseThread::signalQuit();
}

bool FTPServerThread::shutdownAndWait() {
    announce("===> FTP Server: shutdownAndWait");
    signalQuit();
    const bool result = BaseThread::shutdownAndWait();
    // Taken only after the wait: the address hook locks the same mutex, so holding it earlier
    // could keep the server thread from finishing. The table is emptied even when the wait reports
    // failure, so no address carries over to a later server.
    std::lock_guard<std::mutex> lock(addressTableMutex());
    clientAddressTable().clear();
    return result;
}

void FTPServerThread::execute() {
    setRunningStatus(true);
    Shared::PlatformCommon::ThreadRunningGuard runningGuard(this);
    logTrace(__FILE_NAME__, __FUNCTION__, __LINE__);
    // Quit may have been signalled before the thread got going; leaving here avoids adding
    // accounts for nothing.
    if (getQuitStatus()) {
        return;
    }
    try {
        printNetworkVerbose("===> FTP Server thread is running\n");
        NETWORK_LOG("FTP Server thread is running");
        createAccount("maps", mapsPath.first);
        createAccount("maps_custom", mapsPath.second);
        // The temp files are each for one player's session: the login's
        // password is that session's secret, judged file by file by the
        // owner, so the account takes any.
        if (!tempFilesPath.empty()) {
            // Added directly, not through createAccount, which would attach the server's password
            // to it.
            ftpAddAccount("temp", "", tempFilesPath.c_str(), ACCOUNT_RIGHTS);
        }
        // Looks again just before the port is opened, so that a quit during the account setup does
        // not start a server.
        if (getQuitStatus()) {
            return;
        }
        // A server that cannot listen says so once; its loop then serves
        // nobody and only waits until it is told to quit.
        const bool listening = ftpServerStart(portNumber) == 0;
        if (!listening) {
            reportRefusedPort(portNumber);
        }
        // Quit is noticed only between two passes, so a stop takes as long as the current
        // ftpExecute call, or up to about 100 ms when the port was refused.
        while (!getQuitStatus()) {
            if (listening) {
                ftpExecute();
            } else {
                Shared::PlatformCommon::sleepMillis(refusedPortWaitMillis);
            }
        }
        // Reached only on a normal quit. After an exception, the destructor's own call does the
        // shutdown.
        ftpServerShutdown();
        announce("===> FTP Server exiting!");
        NETWORK_LOG("FTP Server thread is exiting");
    } catch (const std::exception &error) {
        logThreadError(__FILE_NAME__, __FUNCTION__, __LINE__, error.what());
        NETWORK_LOG("In [%s::%s Line: %d] error [%s]", __FILE_NAME__, __FUNCTION__, __LINE__, error.what());
    } catch (...) {
        logThreadError(__FILE_NAME__, __FUNCTION__, __LINE__, "UNKNOWN Error");
        NETWORK_LOG("In [%s::%s Line: %d] unknown error", __FILE_NAME__, __FUNCTION__, __LINE__);
    }
}

// A repeated call for the same client replaces its earlier entry.
void FTPServerThread::setServerAddressForClient(uint32_t clientIp, uint32_t serverIp) {
    std::lock_guard<std::mutex> lock(addressTableMutex());
    clientAddressTable()[clientIp] = serverIp;
    printNetworkVerbose("===> FTP Server thread clientIp = %u, ServerIp = %u\n", clientIp, serverIp);
    NETWORK_LOG("===> FTP Server thread clientIp = %u, ServerIp = %u", clientIp, serverIp);
}

// Serves as the core's address hook. A client without an entry gets 0; find is used so that asking
// does not add one, as operator[] would.
uint32_t FTPServerThread::getServerAddressForClient(uint32_t clientIp) {
    std::lock_guard<std::mutex> lock(addressTableMutex());
    const auto found = clientAddressTable().find(clientIp);
    const uint32_t result = found == clientAddressTable().end() ? 0 : found->second;
    printNetworkVerbose("===> FTP Server thread clientIp = %u, result = %u\n", clientIp, result);
    NETWORK_LOG("===> FTP Server thread clientIp = %u, result = %u", clientIp, result);
    return result;
}

}}  // namespace Shared::Platform
