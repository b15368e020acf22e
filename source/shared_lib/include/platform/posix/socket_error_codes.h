#pragma once

#include <string>

namespace Shared { namespace Platform {

// The socket error numbers the network layer reports and prints. They are the
// numbers players and server admins know from the game's logs on every platform,
// so the POSIX errno values are translated to them.
enum SocketErrorNumber {
    socketErrorNone = 0,
    socketErrorWouldBlock = 10035,
    socketErrorInProgress = 10036,
    socketErrorConnectionRefused = 10061
};

// The error number of an errno value; an errno with no counterpart is passed on
// unchanged (and then reads "unknown socket error").
int socketErrorNumberFromErrno(int errnoValue);

// The message of an error number, "unknown socket error" for a number not known.
const char *socketErrorMessage(int errorNumber);

}}  // namespace Shared::Platform
