#include "network/rejoin_secret_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "global/config.h"
#include "platform/common/file_utils.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

const char *const RejoinSecretStore::fileName = "rejoin-secrets.txt";

namespace {

// Far above what maxHosts lines take.
const off_t maxFileBytes = 16 * 1024;
const std::size_t maxHostIdLength = 60;
const std::size_t secretLength = 32;
const char *const fileHeader =
    "# The secrets that give this player its seat back in a host's match. Keep them to yourself.\n";

// One program's lobby and join menu may ask from their threads; two stores
// of one folder share the file.
std::mutex &storeMutex() {
    static std::mutex *const mutex = new std::mutex();
    return *mutex;
}

std::map<std::string, std::string> &secretsInMemory() {
    static std::map<std::string, std::string> *const secrets = new std::map<std::string, std::string>();
    return *secrets;
}

bool isHostIdText(const std::string &text) {
    return !text.empty() && text.size() <= maxHostIdLength &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
           });
}

bool isSecretText(const std::string &text) {
    return text.size() == secretLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

void forgetHost(std::vector<std::pair<std::string, std::string>> &entries, const std::string &host) {
    const auto named = [&host](const std::pair<std::string, std::string> &entry) { return entry.first == host; };
    entries.erase(std::remove_if(entries.begin(), entries.end(), named), entries.end());
}

void logRefusal(const std::string &path, const std::string &why) {
    // Only where and why: never a byte of what the file holds.
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] The rejoin secrets [%s] are refused: %s\n",
                             __FILE_NAME__, __FUNCTION__, __LINE__, path.c_str(), why.c_str());
}

// Why the file is no plain file of this user's that no one else may read,
// within the size bound; empty when it is one.
std::string refusalOf(const struct stat &status) {
    if (!S_ISREG(status.st_mode)) return "not a plain file";
    if (status.st_uid != ::geteuid()) return "another user's file";
    if ((status.st_mode & 077) != 0) return "others may read or change it";
    if (status.st_size > maxFileBytes) return "larger than " + std::to_string(maxFileBytes) + " bytes";
    return std::string();
}

// Up to the end, or false past the size bound or on a failed read.
bool readWithinBound(int descriptor, std::string &text) {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return count == 0;
        text.append(buffer, static_cast<std::size_t>(count));
        if (text.size() > static_cast<std::size_t>(maxFileBytes)) return false;
    }
}

// The file's bytes when refusalOf finds nothing against it; false (with why,
// empty for a file that is not there) otherwise.
bool readOwnFile(const std::string &path, std::string &text, std::string &why) {
    // No link is followed and a pipe planted there never holds the read.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        why = errno == ENOENT ? "" : std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    struct stat status;
    why = ::fstat(descriptor, &status) != 0 ? "cannot read its status" : refusalOf(status);
    text.clear();
    if (why.empty() && !readWithinBound(descriptor, text)) {
        why = "cannot read it within " + std::to_string(maxFileBytes) + " bytes";
    }
    ::close(descriptor);
    return why.empty();
}

// Comment lines, empty lines and "<host id> <secret>" lines, and nothing
// else; a later line of a host replaces an earlier one.
bool parseEntries(const std::string &text, std::vector<std::pair<std::string, std::string>> &entries,
                  std::string &why) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find(' ');
        const std::string host = line.substr(0, space);
        const std::string secret = space == std::string::npos ? "" : line.substr(space + 1);
        if (!isHostIdText(host) || !isSecretText(secret)) {
            why = "a line is not a host's id and secret";
            return false;
        }
        forgetHost(entries, host);
        entries.emplace_back(host, secret);
        if (entries.size() > RejoinSecretStore::maxHosts) {
            why = "more hosts than " + std::to_string(RejoinSecretStore::maxHosts);
            return false;
        }
    }
    return true;
}

}  // namespace

RejoinSecretStore::RejoinSecretStore(std::string folder) : folder(std::move(folder)) {
    if (!this->folder.empty() && this->folder.back() != '/') {
        this->folder += '/';
    }
}

RejoinSecretStore RejoinSecretStore::ofUser() {
    return RejoinSecretStore(Config::getInstance().getString("UserData_Root", ""));
}

std::string RejoinSecretStore::filePath() const { return folder + fileName; }

std::string RejoinSecretStore::secretFor(const std::string &hostUUID) const {
    if (hostUUID.empty()) {
        return std::string();
    }
    std::lock_guard<std::mutex> lock(storeMutex());
    // This program's own latest secret goes first: the file may not have
    // taken it.
    const auto kept = secretsInMemory().find(memoryKey(hostUUID));
    if (kept != secretsInMemory().end()) {
        return kept->second;
    }
    if (folder.empty() || !isHostIdText(hostUUID)) {
        return std::string();
    }
    for (const auto &entry : readEntries()) {
        if (entry.first == hostUUID) {
            return entry.second;
        }
    }
    return std::string();
}

void RejoinSecretStore::keep(const std::string &hostUUID, const std::string &secret) const {
    if (hostUUID.empty()) {
        return;
    }
    std::lock_guard<std::mutex> lock(storeMutex());
    if (secret.empty()) {
        secretsInMemory().erase(memoryKey(hostUUID));
    } else {
        secretsInMemory()[memoryKey(hostUUID)] = secret;
    }
    if (folder.empty() || !isHostIdText(hostUUID) || (!secret.empty() && !isSecretText(secret))) {
        return;
    }
    Entries entries = readEntries();
    forgetHost(entries, hostUUID);
    if (!secret.empty()) {
        entries.emplace_back(hostUUID, secret);
    }
    if (entries.size() > maxHosts) {
        entries.erase(entries.begin(), entries.end() - maxHosts);
    }
    writeEntries(entries);
}

std::string RejoinSecretStore::memoryKey(const std::string &hostUUID) const { return folder + '\n' + hostUUID; }

RejoinSecretStore::Entries RejoinSecretStore::readEntries() const {
    const std::string path = filePath();
    std::string text;
    std::string why;
    Entries entries;
    if (!readOwnFile(path, text, why) || !parseEntries(text, entries, why)) {
        if (!why.empty()) {
            logRefusal(path, why);
        }
        return Entries();
    }
    return entries;
}

void RejoinSecretStore::writeEntries(const Entries &entries) const {
    std::string text = fileHeader;
    for (const auto &entry : entries) {
        text += entry.first + " " + entry.second + "\n";
    }
    if (!Shared::PlatformCommon::replaceOwnerOnlyFileContents(filePath(), text)) {
        const int reason = errno;
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] The rejoin secrets could not be written to [%s]: %s\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, filePath().c_str(), std::strerror(reason));
    }
}

}}  // namespace Zorvan::Game
