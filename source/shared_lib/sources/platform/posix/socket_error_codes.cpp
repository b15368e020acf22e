/*
 * Translates POSIX errno values into socket error numbers in the 10000 range, and those numbers
 * into English text. The two steps are separate table lookups with no shared state: a caller first
 * passes errno through socketErrorNumberFromErrno, then hands the result to socketErrorMessage.
 * Both tables are constant, so the functions can run on several threads at once.
 */
#include "platform/posix/socket_error_codes.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace Shared { namespace Platform {

namespace {

struct ErrnoMapping {
    int errnoValue;
    int errorNumber;
};

// Searched from top to bottom, so the order matters only where two names share one errno value:
// the first row then wins. Several rows may give the same number, as EMFILE and ENFILE both do
// with 10024, so a number can't be turned back into one errno.
const ErrnoMapping errnoMappings[] = {
    {0, 0},
    {EINTR, 10004},
    {EBADF, 10009},
    {EACCES, 10013},
    {EFAULT, 10014},
    {EINVAL, 10022},
    {EMFILE, 10024},
    {ENFILE, 10024},
    {EWOULDBLOCK, 10035},
    {EINPROGRESS, 10036},
    {EALREADY, 10037},
    {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ENETRESET, 10052},
    {ECONNABORTED, 10053},
    {ECONNRESET, 10054},
    // A send to a peer that has gone: the same as a reset stream.
    {EPIPE, 10054},
    {ENOBUFS, 10055},
    {EISCONN, 10056},
    {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},
    {ELOOP, 10062},
    {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066},
    {EUSERS, 10068},
    {EDQUOT, 10069},
    {ESTALE, 10070},
    {EREMOTE, 10071},
};

// The text is a string literal that lives as long as the program, so callers may keep the pointer
// and must not free it.
struct ErrorMessage {
    int errorNumber;
    const char *message;
};

// Sorted by number.
const ErrorMessage errorMessages[] = {
    {0, "No error"},
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open sockets"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported"},
    {10048, "Address already in use"},
    {10049, "Can't assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Net connection reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10059, "Too many references, can't splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc quota exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"},
    {10091, "Network system is unavailable"},
    {10092, "Winsock version out of range"},
    {10093, "WSAStartup not yet called"},
    {10101, "Graceful shutdown in progress"},
    {11001, "Host not found"},
    {11004, "No host data of that type was found"},
};

}  // namespace

int socketErrorNumberFromErrno(int errnoValue) {
    for (const ErrnoMapping &mapping : errnoMappings) {
        if (mapping.errnoValue == errnoValue) {
            return mapping.errorNumber;
        }
    }
    // A value without a row passes through unchanged: ENOENT, 2 on Linux, comes back as 2, for
    // which socketErrorMessage has only its fallback text.
    return errnoValue;
}

// Binary search, which is why the table must stay sorted. It also knows numbers that no errno maps
// to, such as 10067.
const char *socketErrorMessage(int errorNumber) {
    const ErrorMessage *end = std::end(errorMessages);
    const ErrorMessage *found = std::lower_bound(
        std::begin(errorMessages), end, errorNumber,
        [](const ErrorMessage &entry, int number) { return entry.errorNumber < number; });
    // lower_bound gives the first entry not below the number, which need not be equal: 10005 lands
    // on 10009 and is rejected. Above 11004 it gives the end, so that test must come first or the
    // read would go past the table.
    if (found == end || found->errorNumber != errorNumber) {
        return "unknown socket error";
    }
    return found->message;
}

}}  // namespace Shared::Platform
