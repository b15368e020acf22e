#pragma once

#include <cstdint>
#include <string>

// The Larkspur FTP server core: a small FTP server (a subset of RFC 959 and a few
// later commands) with a fixed table of accounts and of sessions, driven one
// pass at a time by the thread that calls ftpExecute. Every session, command and
// transfer step runs on that thread; only the account table may be changed from
// other threads (the changes are serialised with the passes).
namespace Shared { namespace Platform {

// Access-right bits of an account.
enum FtpAccessRights : int {
    FTP_ACCESS_READ = 1,     // fetch files, working directory, size and date
    FTP_ACCESS_WRITE = 2,    // store, delete, make and remove directories
    FTP_ACCESS_LIST = 4,     // directory listings
    FTP_ACCESS_CHDIR = 8,    // change directory
};

const int FTP_MAX_ACCOUNTS = 10;
const int FTP_MAX_SESSIONS = 20;
const int FTP_ACCOUNT_NAME_LENGTH = 40;
const int FTP_ACCOUNT_ROOT_LENGTH = 1024;
const int FTP_RX_BUFFER_SIZE = 1034;
const int FTP_BLOCK_SIZE = 1024;
const int FTP_DEFAULT_SESSION_TIMEOUT_SECONDS = 600;

// The hooks through which the owner answers questions of the core. Addresses
// are IPv4 in host byte order. A trust or file hook that is not registered
// refuses: the core serves nobody and nothing until its owner says otherwise.
typedef uint32_t (*FtpServerAddressForClientHook)(uint32_t clientIp);
typedef void (*FtpPortForwardHook)(int internalPort, int externalPort);
typedef bool (*FtpTrustedClientHook)(uint32_t clientIp);
// loginPassword: what the session logged in with (an account without a
// password of its own takes any and lets this hook judge it).
typedef bool (*FtpFileAllowedHook)(uint32_t clientIp, const char *accountName, const char *loginPassword,
                                   const char *realPath);

// The open transfer of a session.
struct FtpTransfer {
    int op = 0;  // 0 none, 1 sending a file, 2 receiving a file
    int fsHandle = -1;
    int activeDataSocket = -1;
    uint32_t remainingBytes = 0;
};

struct FtpSession {
    bool inUse = false;
    bool loggedIn = false;
    int accountId = 0;  // account slot + 1; 0 none
    // The account's name when the login succeeded: a session whose account slot
    // has since been freed or given to another account is no longer logged in.
    std::string accountName;
    // The password the login gave: a credential of its own where the account
    // has none.
    std::string loginPassword;
    int rxLength = 0;
    char rxBuffer[FTP_RX_BUFFER_SIZE] = {};
    std::string workingDir;
    uint32_t remoteIp = 0;
    uint16_t remotePort = 0;
    uint16_t activeDataPort = 0;
    bool passiveMode = false;
    bool binaryType = true;
    int64_t lastActivity = 0;
    int ctrlSocket = -1;
    int passiveDataSocket = -1;
    uint32_t passiveIp = 0;
    uint16_t passivePort = 0;
    FtpTransfer transfer;
};

// Adds an account (an existing one of the same name is replaced): 0, or -1 when
// all slots are taken. Name and password are cut to 40 characters, the root to
// 1024. An empty password accepts any password.
int ftpAddAccount(const char *name, const char *password, const char *ftpRoot, int rights);
// 0, or -1 when the name is empty or unknown.
int ftpRemoveAccount(const char *name);

void ftpSetCallbacks(FtpServerAddressForClientHook serverAddressForClient, FtpPortForwardHook addPortForward,
                     FtpPortForwardHook removePortForward, FtpTrustedClientHook trustedClient,
                     FtpFileAllowedHook fileAllowed);

// Listens on the port (every local address); passive data ports are port + 1 +
// session slot. 0, or -1 when the listening socket cannot be made.
int ftpServerStart(int port);
// One serving pass: 1 when a socket was ready, otherwise whether a transfer step
// ran. Waits at most 1 ms, and not at all while a transfer is open.
int ftpExecute();
// Closes the listening socket and every session. Harmless when not started.
int ftpServerShutdown();

// A copy of the session slot (for diagnostics and tests).
FtpSession ftpGetSession(int sessionId);

// Console trace lines of the core (the process's verbose mode).
void ftpSetVerbose(bool verbose);
bool ftpIsVerbose();
// Seconds without an accepted command or transfer step after which a session
// is closed (600 unless changed; values below 1 count as 1).
void ftpSetSessionTimeout(int seconds);
// How long a data connection may take to be made, and a send or receive on a
// data or control connection to progress, before it is given up.
void ftpSetDataTimeout(int milliseconds);

// The virtual path a client's path names from the working directory: absolute,
// runs of "/" collapsed, "." and ".." resolved without ever rising above "/",
// no final "/" but for "/" itself.
std::string ftpNormalizeVirtualPath(const std::string &workingDir, const std::string &path);
// The account root joined to a normalised virtual path, runs of "/" collapsed
// and a final "/" dropped: the virtual root names the root folder itself.
std::string ftpJoinRealPath(const std::string &ftpRoot, const std::string &virtualPath);

}}  // namespace Shared::Platform
