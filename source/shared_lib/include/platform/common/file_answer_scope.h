#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

namespace Shared { namespace PlatformCommon {

// While one lives on a thread, that thread's answers of fileExists,
// isFileReadable, isdir and resolvedPath are kept per path: a content load asks about the
// same files many times over (every skill's model, every command's image) and
// changes none of them. The file writers of file_utils forget the answers.
// Scopes nest; the outermost one keeps the answers and drops them at its end.
class FileAnswerScope {
public:
    FileAnswerScope();
    ~FileAnswerScope();
    FileAnswerScope(const FileAnswerScope &) = delete;
    FileAnswerScope &operator=(const FileAnswerScope &) = delete;

    // What is known of one path. A load asks several questions of each path
    // (does it exist, where does it resolve to, can it be read), so all its
    // answers share one entry: one hash and one lookup serve them all.
    struct PathAnswers {
        // -1 while not asked, else 0 or 1.
        signed char exists = -1;
        signed char readable = -1;
        signed char folder = -1;
        bool entryModeKnown = false;
        bool resolvedKnown = false;
        // The lstat mode of the entry, 0 for none: one answer serves
        // fileExists, isdir and resolvedPath for every path that is not a
        // link. Kept under the path with '/' for '\\'. An entry a listing
        // found holds the type bits alone (see keepListedEntryType).
        unsigned int entryMode = 0;
        // The entry is a file of the effective user with the owner's read
        // bit: the owner's bits alone decide whether the owner may read, so
        // no further question is needed.
        bool ownReadableFile = false;
        std::string resolved;
    };
    // The paths of one load share long beginnings (the tech tree's folder)
    // and differ near their ends: the last 48 bytes and the length are
    // hashed, whole words first, for a fraction of the cost of hashing every
    // byte. Equal paths still compare whole.
    struct PathHash {
        std::size_t operator()(const std::string &path) const {
            const char *const end = path.data() + path.size();
            const char *const begin = end - (path.size() < 48 ? path.size() : 48);
            uint64_t hash = 0x9E3779B97F4A7C15ull ^ path.size();
            const char *next = end;
            for (; next - begin >= 8; next -= 8) {
                uint64_t word;
                std::memcpy(&word, next - 8, sizeof word);
                hash = mixed(hash ^ word);
            }
            for (; next != begin; --next) {
                hash = mixed(hash ^ static_cast<unsigned char>(next[-1]));
            }
            return static_cast<std::size_t>(hash);
        }
        static uint64_t mixed(uint64_t value) {
            value *= 0xFF51AFD7ED558CCDull;
            return value ^ (value >> 32);
        }
    };
    // The kept answers of the thread's outermost scope; null without one.
    using Answers = std::unordered_map<std::string, PathAnswers, PathHash>;
    static Answers *active();
    // A folder's listing reads the type of each entry (readdir's d_type,
    // here as the mode's type bits), which is what lstat would tell of it:
    // kept for the entry at path unless it was asked already, so that the
    // load does not ask again of each unit folder it listed. Only the type is
    // known, so the owner's read bit is asked of the system when needed. A
    // path holding '\\' is left to lstat.
    static void keepListedEntryType(const std::string &path, unsigned int typeBits);
    // Drops the thread's kept answers (after something was written).
    static void forget();
    // The effective user of the thread's outermost scope, asked once when it
    // began; 0 without a scope.
    static unsigned int effectiveUser();

private:
    Answers answers;
    bool outermost;
};

}}  // namespace Shared::PlatformCommon
