#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "larkspur_ftp/larkspur_ftp.h"

// What the parts of the core share: the one core's state and its helpers.
namespace Shared { namespace Platform { namespace LarkspurInternal {

struct FtpAccount {
    std::string name;  // empty: the slot is free
    std::string password;
    std::string ftpRoot;
    int rights = 0;
};

struct FtpCore {
    int serverSocket = -1;
    int serverPort = 0;
    int passivePortBase = 0;
    uint32_t ownAddress = 0;
    int openTransfers = 0;
    // Settings other threads may change while the core serves.
    std::atomic<bool> verbose{false};
    std::atomic<int> sessionTimeoutSeconds{FTP_DEFAULT_SESSION_TIMEOUT_SECONDS};
    std::atomic<int> dataTimeoutMillis{10000};

    FtpServerAddressForClientHook serverAddressForClient = nullptr;
    FtpPortForwardHook addPortForward = nullptr;
    FtpPortForwardHook removePortForward = nullptr;
    FtpTrustedClientHook trustedClient = nullptr;
    FtpFileAllowedHook fileAllowed = nullptr;

    FtpSession sessions[FTP_MAX_SESSIONS];
    // Changed by other threads; read by the serving thread under the same lock.
    std::recursive_mutex accountMutex;
    FtpAccount accounts[FTP_MAX_ACCOUNTS];
};

FtpCore &core();

// Console trace of the core in verbose mode. The format is always a literal.
void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Seconds of a steady clock: the idle limit must not jump with the wall clock.
int64_t nowSeconds();

// A copy of the account a session is logged in under; false when the session
// is not logged in or its account is gone (removed or replaced since).
bool loggedInAccount(int sessionId, FtpAccount &account);

// The real path of a client's path for the session's account, links resolved;
// empty when the session has no account or the path leads out of its root.
std::string ftpGetRealPath(int sessionId, const std::string &path);

struct FtpPathInfo {
    int type = 0;  // 1 regular file, 2 directory, 4 anything else
    uint32_t size = 0;
    uint32_t links = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// False when the path cannot be examined or its size does not fit 31 bits.
bool ftpStatPath(const std::string &realPath, FtpPathInfo &info);

void ftpSendReply(int sessionId, int code, const std::string &text, bool quoted = false);
void ftpCloseSocket(int &socket);
void ftpCloseSession(int sessionId);
// Applies the data time-out to sends and receives of a socket.
void ftpSetSocketTimeouts(int socket);
std::string dottedAddress(uint32_t ip);

// Data side.
void ftpCloseTransmission(int sessionId);
int ftpExecTransmission(int sessionId);
int ftpCmdPort(int sessionId, const std::string &args);
int ftpCmdPasv(int sessionId, const std::string &args);
int ftpCmdRetr(int sessionId, const std::string &args);
int ftpCmdStor(int sessionId, const std::string &args);
int ftpCmdAbor(int sessionId, const std::string &args);
int ftpCmdList(int sessionId, const std::string &args);
int ftpCmdNlst(int sessionId, const std::string &args);
int ftpCmdMlsd(int sessionId, const std::string &args);

// Control side: runs one received line; -1 when the session is to end.
int execFtpCmd(int sessionId, const std::string &line);

}}}  // namespace Shared::Platform::LarkspurInternal
