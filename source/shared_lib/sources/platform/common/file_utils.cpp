#include "platform/common/file_utils.h"

#include "platform/common/file_answer_scope.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Shared { namespace PlatformCommon {

namespace {

const char *const separators = "/\\";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Paths may carry Windows separators; the system here only knows '/'.
std::string toSystemPath(const std::string &path) {
    std::string result(path);
    for (char &c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    return result;
}

bool statPath(const std::string &path, struct stat &status) {
    return !path.empty() && ::stat(toSystemPath(path).c_str(), &status) == 0;
}

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Opens a file for reading as raw bytes. A folder does not count as a readable
// file, as on Windows, although POSIX lets it be opened.
FileHandle openForReading(const std::string &path) {
    if (path.empty()) {
        return nullptr;
    }
    FileHandle file(std::fopen(toSystemPath(path).c_str(), "rb"));
    struct stat status;
    if (file && (::fstat(fileno(file.get()), &status) != 0 || S_ISDIR(status.st_mode))) {
        file.reset();
    }
    return file;
}

FileHandle openForWriting(const std::string &path) {
    FileAnswerScope::forget();
    if (path.empty()) {
        return nullptr;
    }
    return FileHandle(std::fopen(toSystemPath(path).c_str(), "wb"));
}

[[noreturn]] void raiseCannotOpenInput(const std::string &path) {
    throw talvor_runtime_error("cannot open input file [" + path + "]");
}

[[noreturn]] void raiseCannotOpenOutput(const std::string &path) {
    throw talvor_runtime_error("cannot open output file [" + path + "]");
}

// Closes a file that was written and raises when any write or the close failed,
// so that a full disk is not reported as a complete file.
void closeWritten(FileHandle file, const std::string &path) {
    const bool writeFailed = std::ferror(file.get()) != 0;
    const bool closeFailed = std::fclose(file.release()) != 0;
    if (writeFailed || closeFailed) {
        throw talvor_runtime_error("cannot write output file [" + path + "]");
    }
}

bool sameFile(const std::string &first, const std::string &second) {
    struct stat firstStatus;
    struct stat secondStatus;
    return statPath(first, firstStatus) && statPath(second, secondStatus) && firstStatus.st_dev == secondStatus.st_dev &&
           firstStatus.st_ino == secondStatus.st_ino;
}

void copyBytes(FILE *source, FILE *destination, const std::string &sourcePath) {
    std::vector<char> buffer(64 * 1024);
    size_t bytesRead = 0;
    while ((bytesRead = std::fread(buffer.data(), 1, buffer.size(), source)) > 0) {
        if (std::fwrite(buffer.data(), 1, bytesRead, destination) != bytesRead) {
            return;  // the caller sees the error flag of the destination
        }
    }
    if (std::ferror(source) != 0) {
        throw talvor_runtime_error("cannot read input file [" + sourcePath + "]");
    }
}

// Creates one folder. The outcome only shows in the system log: an existing
// folder is as good as a new one to the callers.
void makeFolder(const std::string &path) {
    FileAnswerScope::forget();
    const int result = ::mkdir(toSystemPath(path).c_str(), 0777);
    const int error = result == 0 ? 0 : errno;
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] DirName [%s] result = %d, errno = %d\n",
                                 __FILE__, "Shared::PlatformCommon::createDirectoryPaths", __LINE__, path.c_str(), result,
                                 error);
    }
}

// Reads one line with its '\n' (when the file has one there); false at the end.
bool readPiece(std::ifstream &in, std::string &piece) {
    if (!std::getline(in, piece)) {
        return false;
    }
    if (!in.eof()) {
        piece += '\n';
    }
    return true;
}

// Writes piece with every occurrence of search replaced; true when one was found.
bool writeReplaced(std::ofstream &out, const std::string &piece, const std::string &search,
                   const std::string &replacement) {
    if (search.empty()) {
        out << piece;
        return false;
    }
    bool found = false;
    size_t from = 0;
    for (size_t match = piece.find(search); match != std::string::npos; match = piece.find(search, from)) {
        out.write(piece.data() + from, static_cast<std::streamsize>(match - from));
        out << replacement;
        from = match + search.size();
        found = true;
    }
    out.write(piece.data() + from, static_cast<std::streamsize>(piece.size() - from));
    return found;
}

}  // namespace

std::string extractFileNameFromPath(const std::string &path) {
    const size_t last = path.find_last_of(separators);
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string extractDirectoryPath(const std::string &path) {
    const size_t last = path.find_last_of(separators);
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string getFileExtension(const std::string &path) {
    const size_t dot = path.find_last_of('.');
    const size_t last = path.find_last_of(separators);
    if (dot == std::string::npos || (last != std::string::npos && dot < last)) {
        return std::string();
    }
    return path.substr(dot + 1);
}

std::string folderNameFromPath(const std::string &folderPath) { return extractFileNameFromPath(folderPath); }

void ensureTrailingSlash(std::string &path) {
    if (path.empty() || !isSeparator(path.back())) {
        path += '/';
    }
}

std::string withTrailingSlash(const std::string &path) {
    std::string result;
    result.reserve(path.size() + 1);
    result += path;
    ensureTrailingSlash(result);
    return result;
}

std::string quoteFreePath(const std::string &path) {
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (c != '"') {
            result += c;
        }
    }
    for (size_t pos = result.find("//"); pos != std::string::npos; pos = result.find("//", pos + 1)) {
        result.erase(pos, 1);
    }
    return result;
}

void removeLeadingSlash(std::string &path) {
    if (!path.empty() && isSeparator(path.front())) {
        path.erase(0, 1);
    }
}

namespace {

using PathAnswers = FileAnswerScope::PathAnswers;

// The kept answers of path in the active scope (an empty entry the first
// time), null without a scope. Entries stay where they are while others are
// added, so one may be held while more paths are asked about.
PathAnswers *keptAnswers(const std::string &path) {
    FileAnswerScope::Answers *answers = FileAnswerScope::active();
    return answers == nullptr ? nullptr : &(*answers)[path];
}

// The path as the system takes it: the path itself unless it holds a '\\',
// else converted (kept in converted), so that the common case copies nothing.
const std::string &systemFormOf(const std::string &path, std::string &converted) {
    if (path.find('\\') == std::string::npos) {
        return path;
    }
    converted = toSystemPath(path);
    return converted;
}

// The lstat mode of the entry at a system path, 0 when there is none; asked
// once per entry of answers.
unsigned int entryMode(PathAnswers &answers, const std::string &systemPath) {
    if (!answers.entryModeKnown) {
        struct stat status;
        answers.entryMode = !systemPath.empty() && ::lstat(systemPath.c_str(), &status) == 0 ? status.st_mode : 0u;
        answers.ownReadableFile = answers.entryMode != 0 && S_ISREG(answers.entryMode) &&
                                  (answers.entryMode & S_IRUSR) != 0 &&
                                  status.st_uid == FileAnswerScope::effectiveUser();
        answers.entryModeKnown = true;
    }
    return answers.entryMode;
}

// The kept answers that hold path's entry, whose own answers are given: the
// entry is kept under the system form, which is the path itself unless it
// holds '\\'. Its lstat has been asked once this returns.
PathAnswers &keptEntryAnswers(PathAnswers &answers, const std::string &path) {
    if (path.find('\\') == std::string::npos) {
        entryMode(answers, path);
        return answers;
    }
    const std::string systemPath = toSystemPath(path);
    PathAnswers &systemAnswers = *keptAnswers(systemPath);
    entryMode(systemAnswers, systemPath);
    return systemAnswers;
}

// The kept lstat mode of path, whose own answers are given.
unsigned int keptEntryMode(PathAnswers &answers, const std::string &path) {
    return keptEntryAnswers(answers, path).entryMode;
}

// The stat mode of what the path names, 0 when there is nothing. In a scope
// (answers are the path's kept ones) the kept lstat answer serves unless the
// entry is a link: where lstat finds nothing, stat finds nothing either.
unsigned int followedMode(const std::string &path, PathAnswers *answers) {
    if (answers != nullptr) {
        const unsigned int mode = keptEntryMode(*answers, path);
        if (mode == 0 || !S_ISLNK(mode)) {
            return mode;
        }
    }
    struct stat status;
    return statPath(path, status) ? status.st_mode : 0u;
}

// The yes/no answer kept in flag of the path's answers, else ask(answers).
template <typename Ask>
bool keptFlag(signed char PathAnswers::*flag, const std::string &path, Ask ask) {
    PathAnswers *answers = keptAnswers(path);
    if (answers == nullptr) {
        return ask(nullptr);
    }
    if (answers->*flag < 0) {
        answers->*flag = ask(answers) ? 1 : 0;
    }
    return answers->*flag == 1;
}

bool askIsdir(const std::string &path, PathAnswers *answers) {
    // One trailing separator is allowed; the root itself keeps its slash.
    if (path.size() > 1 && isSeparator(path.back())) {
        const std::string folder(path, 0, path.size() - 1);
        return S_ISDIR(followedMode(folder, keptAnswers(folder)));
    }
    return S_ISDIR(followedMode(path, answers));
}

}  // namespace

bool isdir(const std::string &path) {
    return keptFlag(&PathAnswers::folder, path, [&path](PathAnswers *answers) { return askIsdir(path, answers); });
}

namespace {

// In a scope the kept lstat answer tells what the path names unless it is a
// link, so that only the permission is left to ask (a tech tree's load asks it
// of every model it names). For a file of the effective user the owner's read
// bit answers it, as the system's own check does for the owner (access lists
// speak only of other users); else it is asked with the effective ids, as an
// open checks it, in one call instead of an open and a close.
bool askIsFileReadable(const std::string &path, PathAnswers *answers) {
    if (answers == nullptr || path.empty()) {
        return openForReading(path) != nullptr;
    }
    const PathAnswers &entry = keptEntryAnswers(*answers, path);
    const unsigned int mode = entry.entryMode;
    if (mode == 0 || S_ISDIR(mode)) {
        return false;
    }
    if (S_ISLNK(mode)) {
        return openForReading(path) != nullptr;
    }
    if (entry.ownReadableFile) {
        return true;
    }
    std::string converted;
    return ::faccessat(AT_FDCWD, systemFormOf(path, converted).c_str(), R_OK, AT_EACCESS) == 0;
}

}  // namespace

bool isFileReadable(const std::string &path) {
    return keptFlag(&PathAnswers::readable, path,
                    [&path](PathAnswers *answers) { return askIsFileReadable(path, answers); });
}

bool fileExists(const std::string &path) {
    return keptFlag(&PathAnswers::exists, path,
                    [&path](PathAnswers *answers) { return followedMode(path, answers) != 0; });
}

namespace {

// Walks every step of the path through the file system.
std::string resolveWholePath(const std::string &path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return "";
    }
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    if (error) {
        return "";
    }
    std::string text = canonical.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// An existing last step that is neither a link nor "." or ".." lies in the
// folder before it as named: the path resolves to that folder's resolution
// (kept once for all its files) and the name, for one lstat instead of a walk
// of every step. A trailing '/' asks for a folder, so only a folder takes that
// way then. Anything else takes the whole walk. answers are the path's own.
std::string resolvePathByLastStep(const std::string &path, PathAnswers &answers) {
    // The kept entry answers are asked with '/' for '\\', which this walk
    // takes as part of a name.
    if (path.find('\\') != std::string::npos) {
        return resolveWholePath(path);
    }
    const std::size_t end = path.find_last_not_of('/');
    const std::size_t slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
    if (slash == std::string::npos || slash == 0) {
        return resolveWholePath(path);
    }
    const bool trailingSlash = end + 1 < path.size();
    const std::size_t nameLength = end - slash;
    if ((nameLength == 1 && path[slash + 1] == '.') ||
        (nameLength == 2 && path[slash + 1] == '.' && path[slash + 2] == '.')) {
        return resolveWholePath(path);
    }
    unsigned int mode = 0;
    if (trailingSlash) {
        const std::string entry(path, 0, end + 1);
        mode = entryMode(*keptAnswers(entry), entry);
    } else {
        mode = entryMode(answers, path);
    }
    if (mode == 0 || S_ISLNK(mode) || (trailingSlash && !S_ISDIR(mode))) {
        return resolveWholePath(path);
    }
    std::string folderStorage;
    const std::string &folder = keptResolvedPath(path.substr(0, slash), folderStorage);
    if (folder.empty()) {
        return resolveWholePath(path);
    }
    std::string result;
    result.reserve(folder.size() + 1 + nameLength);
    result += folder;
    if (folder != "/") {
        result += '/';
    }
    result.append(path, slash + 1, nameLength);
    return result;
}

}  // namespace

const std::string &keptResolvedPath(const std::string &path, std::string &storage) {
    if (path.empty()) {
        storage.clear();
        return storage;
    }
    // Each answer walks every step of the path through the file system, and a
    // content load asks for the same few folders with every file it names.
    PathAnswers *answers = keptAnswers(path);
    if (answers == nullptr) {
        storage = resolveWholePath(path);
        return storage;
    }
    if (!answers->resolvedKnown) {
        answers->resolved = resolvePathByLastStep(path, *answers);
        answers->resolvedKnown = true;
    }
    return answers->resolved;
}

std::string resolvedPath(const std::string &path) {
    std::string storage;
    return keptResolvedPath(path, storage);
}

int64_t getFileSizeBytes(const std::string &path) {
    struct stat status;
    if (!statPath(path, status) || S_ISDIR(status.st_mode)) {
        return 0;
    }
    return static_cast<int64_t>(status.st_size);
}

std::string getExecutablePath(const std::string &argv0, bool fullPath) {
    std::string executable;
    // The link's length is not known in advance: grow until it fits.
    for (size_t capacity = 256; capacity <= 1024 * 1024; capacity *= 4) {
        std::vector<char> buffer(capacity);
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            break;
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            executable.assign(buffer.data(), static_cast<size_t>(length));
            break;
        }
    }
    if (executable.empty()) {
        executable = argv0;
    }
    return fullPath ? executable : extractDirectoryPath(executable);
}

std::string getUserHomePath() {
    const char *home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string();
}

void createDirectoryPaths(const std::string &path) {
    std::string prefix;
    prefix.reserve(path.size());
    for (char c : path) {
        // The empty prefix of an absolute path is the root, which exists.
        if (c == '/' && !prefix.empty() && !isdir(prefix)) {
            makeFolder(prefix);
        }
        prefix += c;
    }
    makeFolder(path);
}

void copyFileStream(const std::string &source, const std::string &destination) {
    // The source is opened and checked first, so that a missing source never
    // empties an existing destination.
    FileHandle in = openForReading(source);
    if (!in) {
        raiseCannotOpenInput(source);
    }
    // Opening the destination would empty the source itself.
    if (sameFile(source, destination)) {
        return;
    }
    FileHandle out = openForWriting(destination);
    if (!out) {
        raiseCannotOpenOutput(destination);
    }
    copyBytes(in.get(), out.get(), source);
    closeWritten(std::move(out), destination);
}

void writeTextToFile(const std::string &path, const std::string &data) {
    FileHandle out = openForWriting(path);
    if (!out) {
        raiseCannotOpenOutput(path);
    }
    std::fwrite(data.data(), 1, data.size(), out.get());
    closeWritten(std::move(out), path);
}

namespace {

bool writeAll(int descriptor, const std::string &data) {
    const char *next = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A new file beside path, or -1. The sequence number keeps threads of one
// process apart; O_EXCL skips files of other processes or crashed saves.
int createTemporaryBeside(const std::string &path, std::string &temporaryPath, mode_t mode) {
    static std::atomic<unsigned int> sequence{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = path + ".saving-" + std::to_string(getpid()) + "-" + std::to_string(sequence++);
        const int descriptor =
            ::open(toSystemPath(temporaryPath).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

}  // namespace

namespace {

// A rename puts a regular file in the target's place, whatever stood there:
// over a device, a pipe or a socket (a save aimed at /dev/null by a root
// process) that would destroy it, so only regular files, links and new names
// are replaced.
bool isReplaceableTarget(const std::string &path) {
    struct stat status;
    if (::lstat(toSystemPath(path).c_str(), &status) != 0) {
        return true;
    }
    return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
}

}  // namespace

namespace {

// ownerOnly: the new file is made readable and writable by its owner alone
// from its creation on, whatever the umask.
bool replaceFileContentsWithMode(const std::string &path, const std::string &data, bool ownerOnly) {
    FileAnswerScope::forget();
    if (!isReplaceableTarget(path)) {
        errno = EINVAL;
        return false;
    }
    std::string temporaryPath;
    const int descriptor = createTemporaryBeside(path, temporaryPath, ownerOnly ? 0600 : 0666);
    if (descriptor < 0) {
        return false;
    }
    const bool written = (!ownerOnly || ::fchmod(descriptor, 0600) == 0) && writeAll(descriptor, data) &&
                         ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    if (written && closed && renameFile(temporaryPath, path)) {
        return true;
    }
    const int reason = errno;
    removeFile(temporaryPath);
    errno = reason;
    return false;
}

}  // namespace

bool replaceFileContents(const std::string &path, const std::string &data) {
    return replaceFileContentsWithMode(path, data, false);
}

bool replaceOwnerOnlyFileContents(const std::string &path, const std::string &data) {
    return replaceFileContentsWithMode(path, data, true);
}

bool createNewFile(const std::string &path) {
    FileAnswerScope::forget();
    if (path.empty()) {
        errno = EINVAL;
        return false;
    }
    const int descriptor = ::open(toSystemPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return descriptor >= 0 && ::close(descriptor) == 0;
}

bool removeFile(const std::string &path) { return !path.empty() && ::unlink(toSystemPath(path).c_str()) == 0; }

bool renameFile(const std::string &oldPath, const std::string &newPath) {
    FileAnswerScope::forget();
    return !oldPath.empty() && !newPath.empty() &&
           ::rename(toSystemPath(oldPath).c_str(), toSystemPath(newPath).c_str()) == 0;
}

bool renameFileNoReplace(const std::string &oldPath, const std::string &newPath) {
    FileAnswerScope::forget();
    if (oldPath.empty() || newPath.empty()) {
        return false;
    }
    const std::string from = toSystemPath(oldPath);
    const std::string to = toSystemPath(newPath);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: a hard link is never made over an
    // existing entry either.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.c_str());
        errno = unlinkError;
        return false;
    }
    return true;
}

bool replaceTextInFile(const std::string &path, const std::string &search, const std::string &replacement,
                       bool simulateOnly) {
    const std::string tempPath = path + "_tmp";
    std::ifstream in;
    struct stat status;
    if (statPath(path, status) && !S_ISDIR(status.st_mode)) {
        in.open(toSystemPath(path));
    }
    // Checked before the temporary file exists, so a failure leaves nothing behind.
    if (!in.is_open()) {
        raiseCannotOpenInput(path);
    }
    std::ofstream out(toSystemPath(tempPath), std::ios::trunc);
    if (!out.is_open()) {
        raiseCannotOpenOutput(tempPath);
    }

    bool found = false;
    std::string piece;
    while (readPiece(in, piece)) {
        found = writeReplaced(out, piece, search, replacement) || found;
    }
    in.close();
    out.close();

    if (!found || simulateOnly) {
        removeFile(tempPath);
        return found;
    }
    if (out.fail()) {
        removeFile(tempPath);
        throw talvor_runtime_error("cannot write output file [" + tempPath + "]");
    }
    // Keep the file's permissions, then swap the new text in with one rename:
    // the file is never missing, and a failed rename leaves the new text under
    // the temporary path.
    ::chmod(toSystemPath(tempPath).c_str(), status.st_mode & 07777);
    renameFile(tempPath, path);
    return found;
}

}}  // namespace Shared::PlatformCommon
