/*
 * Decides which peers may fetch which files, from an address, a session secret and a set of
 * offered file names held per slot. A slot is filled in order: address, then secret, then offers,
 * because a changed address clears the other two and a changed secret clears the offers. Requests
 * for the "temp" account are matched against that state, while other accounts go through rules on
 * the path and the network. Each slot has its own mutex and the temp folder another, so calls from
 * several threads can mix.
 */
#include "network/server_file_access.h"

#include <utility>
#include <vector>

#include "platform/posix/network_log.h"
#include "platform/posix/socket.h"
#include "util/text_search.h"

namespace Zorvan { namespace Game {

using Shared::Platform::Socket;

namespace {

// Splits at every dot and keeps empty parts, so the caller can tell a four-part address by the
// count.
std::vector<std::string> addressParts(const std::string &dotted) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : dotted + ".") {
        if (c == '.') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    return parts;
}

std::string dotted(uint32_t ip) {
    return std::to_string((ip >> 24) & 0xff) + "." + std::to_string((ip >> 16) & 0xff) + "." +
           std::to_string((ip >> 8) & 0xff) + "." + std::to_string(ip & 0xff);
}

// The path with runs of separators folded and without a trailing one.
std::string plainPath(const std::string &path) {
    std::string plain;
    for (char c : path) {
        if (c != '/' || plain.empty() || plain.back() != '/') {
            plain.push_back(c);
        }
    }
    // A lone "/" stays, since dropping it would turn the root into an empty path; "/a//b/" becomes
    // "/a/b".
    if (plain.size() > 1 && plain.back() == '/') {
        plain.pop_back();
    }
    return plain;
}

}  // namespace

ServerFileAccess::ServerFileAccess(bool disableUncompressedTilesetXfer)
    : disableUncompressedTilesetXfer(disableUncompressedTilesetXfer) {}

void ServerFileAccess::setSlotAddress(int slotIndex, uint32_t ip) {
    if (slotIndex < 0 || slotIndex >= SLOT_COUNT) {
        return;
    }
    std::lock_guard<std::mutex> lock(slotMutex[slotIndex]);
    // Setting the same address again keeps the secret and the offers, so repeating the call does
    // not disturb a running session.
    if (slotAddress[slotIndex] != ip) {
        offeredTempFiles[slotIndex].clear();
        slotSessionSecret[slotIndex].clear();
    }
    slotAddress[slotIndex] = ip;
}

void ServerFileAccess::setSlotSessionSecret(int slotIndex, const std::string &secret) {
    if (slotIndex < 0 || slotIndex >= SLOT_COUNT) {
        return;
    }
    std::lock_guard<std::mutex> lock(slotMutex[slotIndex]);
    // A new session may come from the same address, which setSlotAddress cannot notice; the
    // changed secret is what withdraws the earlier session's offers.
    if (slotSessionSecret[slotIndex] != secret) {
        offeredTempFiles[slotIndex].clear();
    }
    slotSessionSecret[slotIndex] = secret;
}

void ServerFileAccess::swapSlots(int firstSlot, int secondSlot) {
    // Equal slots must return here, as the lock below would otherwise take one mutex twice.
    if (firstSlot == secondSlot || firstSlot < 0 || firstSlot >= SLOT_COUNT || secondSlot < 0 ||
        secondSlot >= SLOT_COUNT) {
        return;
    }
    // Takes both mutexes without deadlock, even when another thread swaps the same slots in the
    // opposite order.
    std::scoped_lock lock(slotMutex[firstSlot], slotMutex[secondSlot]);
    std::swap(slotAddress[firstSlot], slotAddress[secondSlot]);
    std::swap(slotSessionSecret[firstSlot], slotSessionSecret[secondSlot]);
    std::swap(offeredTempFiles[firstSlot], offeredTempFiles[secondSlot]);
    std::swap(tempFileFetchBegun[firstSlot], tempFileFetchBegun[secondSlot]);
}

void ServerFileAccess::setTempFolder(const std::string &folder) {
    std::lock_guard<std::mutex> lock(tempFolderMutex);
    // Put in the same plain form as a requested path, because offeredTempFileSlot compares the two
    // as text.
    tempFolder = plainPath(folder);
}

void ServerFileAccess::offerTempFile(int slotIndex, const std::string &fileName) {
    // A name with a slash could never match, since lookups use the part after the last one.
    if (slotIndex < 0 || slotIndex >= SLOT_COUNT || fileName.empty() || fileName.find('/') != std::string::npos) {
        return;
    }
    std::lock_guard<std::mutex> lock(slotMutex[slotIndex]);
    offeredTempFiles[slotIndex].insert(fileName);
    // Each offer starts the wait anew, even for a name already in the set, so the flag speaks of
    // the latest offer.
    tempFileFetchBegun[slotIndex] = false;
}

bool ServerFileAccess::getTempFileFetchBegun(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= SLOT_COUNT) {
        return false;
    }
    std::lock_guard<std::mutex> lock(slotMutex[slotIndex]);
    return tempFileFetchBegun[slotIndex];
}

int ServerFileAccess::offeredTempFileSlot(uint32_t clientIp, const std::string &loginPassword,
                                          const std::string &realPath) {
    const std::string plain = plainPath(realPath);
    const std::size_t slash = plain.rfind('/');
    // Zero and the empty text are what a slot without a connection or secret holds, so neither may
    // count as a match.
    if (slash == std::string::npos || clientIp == 0 || loginPassword.empty()) {
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(tempFolderMutex);
        // Only a file right in the folder: never one below it.
        if (tempFolder.empty() || plain.substr(0, slash) != tempFolder) {
            return -1;
        }
    }
    // With folder "/t", the path "/t//a.7z" becomes "/t/a.7z" and is looked up as "a.7z".
    const std::string name = plain.substr(slash + 1);
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        std::lock_guard<std::mutex> lock(slotMutex[slot]);
        // Another program behind the player's address (the same machine, the
        // same NAT) lacks the session's secret.
        if (slotAddress[slot] == clientIp && slotSessionSecret[slot] == loginPassword &&
            offeredTempFiles[slot].count(name) > 0) {
            return slot;
        }
    }
    return -1;
}

bool ServerFileAccess::isTrustedClient(uint32_t clientIp) {
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        std::lock_guard<std::mutex> lock(slotMutex[slot]);
        // Empty slots hold 0, so a client address of 0 must not match them.
        if (slotAddress[slot] != 0 && slotAddress[slot] == clientIp) {
            return true;
        }
    }
    return false;
}

bool ServerFileAccess::isOnLocalNetwork(const std::string &clientIp) {
    const std::vector<std::string> client = addressParts(clientIp);
    for (const std::string &serverIp : Socket::getLocalIPAddressList()) {
        const std::vector<std::string> server = addressParts(serverIp);
        NETWORK_LOG("In [%s::%s] Line: %d clientIP [%s] serverIP [%s] %d / %d", __FILE_NAME__, __FUNCTION__, __LINE__,
                    clientIp.c_str(), serverIp.c_str(), static_cast<int>(client.size()),
                    static_cast<int>(server.size()));
        if (client.size() == 4 && server.size() == 4 && client[0] == server[0] && client[1] == server[1] &&
            client[2] == server[2]) {
            NETWORK_LOG("In [%s::%s] Line: %d clientIP [%s] IS NOT BLOCKED", __FILE_NAME__, __FUNCTION__, __LINE__,
                        clientIp.c_str());
            return true;
        }
    }
    return false;
}

bool ServerFileAccess::isClientAllowedToGetFile(uint32_t clientIp, const char *accountName, const char *realPath) {
    const std::string account = accountName ? accountName : "";
    const std::string path = realPath ? realPath : "";
    NETWORK_LOG("In [%s::%s] Line: %d username [%s] file [%s]", __FILE_NAME__, __FUNCTION__, __LINE__,
                account.c_str(), path.c_str());
    // This call carries no password to tie the request to a session, so "temp" is refused here and
    // decided in isSessionAllowedToGetFile.
    if (account == "temp") {
        return false;
    }
    if (account.empty() || path.empty()) {
        return true;
    }
    // From here on the request is for a tileset whose path does not end in "7z"; the setting is
    // tested first and overrides the network check.
    if (account != "tilesets" || Shared::Util::textEndsWith(path, "7z")) {
        return true;
    }
    if (disableUncompressedTilesetXfer) {
        return false;
    }
    return isOnLocalNetwork(dotted(clientIp));
}

bool ServerFileAccess::isSessionAllowedToGetFile(uint32_t clientIp, const char *accountName, const char *loginPassword,
                                                 const char *realPath) {
    if (accountName != nullptr && std::string(accountName) == "temp") {
        const int slot = offeredTempFileSlot(clientIp, loginPassword ? loginPassword : "", realPath ? realPath : "");
        if (slot < 0) {
            return false;
        }
        // The lookup has released its own lock by now, so taking this one does not block on
        // itself. The flag goes up when the request is granted, before the transfer has finished.
        std::lock_guard<std::mutex> lock(slotMutex[slot]);
        tempFileFetchBegun[slot] = true;
        return true;
    }
    return isClientAllowedToGetFile(clientIp, accountName, realPath);
}

}}  // namespace Zorvan::Game
