#pragma once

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

    // The kept answers of the thread's outermost scope; null without one.
    struct Answers {
        std::unordered_map<std::string, bool> exists;
        std::unordered_map<std::string, bool> readable;
        std::unordered_map<std::string, bool> folder;
        std::unordered_map<std::string, std::string> resolved;
        // The lstat mode of each entry asked about, 0 for none: one answer
        // serves fileExists, isdir and resolvedPath for every path that is
        // not a link.
        std::unordered_map<std::string, unsigned int> entryModes;
    };
    static Answers *active();
    // Drops the thread's kept answers (after something was written).
    static void forget();

private:
    Answers answers;
    bool outermost;
};

}}  // namespace Shared::PlatformCommon
