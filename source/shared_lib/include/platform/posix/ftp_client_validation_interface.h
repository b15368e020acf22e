#pragma once

#include <cstdint>
#include <string>

namespace Shared { namespace Platform {

// The owner of the file server answers for it which peers may use it and which
// files they may fetch. Addresses are IPv4 in host byte order.
class FTPClientValidationInterface {
public:
    // Asked for every control connection and every passive data connection.
    virtual bool isTrustedClient(uint32_t clientIp) = 0;
    // Asked before a file is sent to a peer logged in under the account.
    virtual bool isClientAllowedToGetFile(uint32_t clientIp, const char *accountName, const char *realPath) = 0;
    // The same with the password the peer's session logged in with, which
    // names the session where an account has no password of its own (the
    // "temp" account); by default the password plays no part.
    virtual bool isSessionAllowedToGetFile(uint32_t clientIp, const char *accountName, const char *loginPassword,
                                           const char *realPath) {
        (void)loginPassword;
        return isClientAllowedToGetFile(clientIp, accountName, realPath);
    }
    virtual ~FTPClientValidationInterface() = default;
};

// The password of the file server's accounts and of the download thread's FTP
// logins unless the setting "FTPServerPassword" names another.
const char *const DEFAULT_FTP_SERVER_PASSWORD = "kx_dlw_rotaly";

}}  // namespace Shared::Platform
