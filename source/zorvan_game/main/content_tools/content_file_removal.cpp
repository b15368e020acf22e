/*
 * Deletes content files and rewrites attribute values inside them. A deletion first has to pass a
 * check on resolved paths against the folder being cleaned, and only then goes to git or to a
 * plain file removal. A refused or failed plain removal is reported by the return value, while a
 * failing git command raises an exception. Rewriting builds the complete new text in memory before
 * the file is replaced.
 */
#include "main/content_tools/content_file_removal.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/common/file_utils.h"
#include "platform/common/shell_commands.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// The character after the base must be a slash, so with the base "/data/mods" the path
// "/data/mods/a.xml" passes but "/data/mods2/a.xml" does not. The base itself does not count as
// below itself.
bool liesBelow(const std::string &resolved, const std::string &resolvedBase) {
    return !resolved.empty() && !resolvedBase.empty() && resolved.size() > resolvedBase.size() &&
           resolved.compare(0, resolvedBase.size(), resolvedBase) == 0 && resolved[resolvedBase.size()] == '/';
}

// With a slash at the end, lstat would follow a symbolic link to its target instead of describing
// the link. A lone "/" is kept.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace

bool isRemovableBelow(const std::string &path, const std::string &baseFolder) {
    const std::string plain = withoutTrailingSlashes(path);
    struct stat info {};
    if (plain.empty() || ::lstat(plain.c_str(), &info) != 0) return false;
    const std::string resolvedBase = Shared::PlatformCommon::resolvedPath(baseFolder);
    if (S_ISLNK(info.st_mode)) {
        // Resolving the link itself would lead to its target, so only the folder that holds the
        // link is resolved and compared.
        const std::string linkFolder =
            Shared::PlatformCommon::resolvedPath(Shared::PlatformCommon::extractDirectoryPath(plain));
        return linkFolder == resolvedBase || liesBelow(linkFolder, resolvedBase);
    }
    return S_ISREG(info.st_mode) && liesBelow(Shared::PlatformCommon::resolvedPath(plain), resolvedBase);
}

void gitRemoveFile(const std::string &path) {
    std::string folder = Shared::PlatformCommon::extractDirectoryPath(path);
    if (folder.empty()) folder = "./";
    // The "--" ends git's options, so a file name that begins with a dash is still taken as a
    // file.
    const Shared::PlatformCommon::CommandArguments command = {
        "git", "-C", folder, "rm", "--quiet", "--", Shared::PlatformCommon::extractFileNameFromPath(path)};
    if (!Shared::PlatformCommon::runShellCommand(command, 0, nullptr)) {
        throw talvor_runtime_error("Call to command failed [" +
                                   Shared::PlatformCommon::commandArgumentsText(command) + "]");
    }
}

bool removeContentFile(const std::string &path, const std::string &baseFolder, bool useGit) {
    // This test comes before the choice of method, so git removals are bound to the base folder
    // too.
    if (!isRemovableBelow(path, baseFolder)) {
        std::fprintf(stderr, "Not deleting [%s]: it is no file inside [%s]\n", path.c_str(), baseFolder.c_str());
        return false;
    }
    if (useGit) {
        gitRemoveFile(path);
        return true;
    }
    if (!Shared::PlatformCommon::removeFile(path)) {
        std::fprintf(stderr, "Could not delete [%s]\n", path.c_str());
        return false;
    }
    return true;
}

bool replaceAttributeValueInFile(const std::string &path, const std::string &value, const std::string &replacement,
                                 bool dryRun) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw talvor_runtime_error("cannot open input file [" + path + "]");
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // An empty value would match between the two quotes of every empty attribute, so nothing is
    // replaced. The file has been opened by then, so an unreadable one raises even in this case.
    if (value.empty()) return false;
    std::string result;
    result.reserve(text.size());
    bool found = false;
    std::size_t copied = 0;
    for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 1)) {
        const std::size_t end = at + value.size();
        // A match needs a character on both sides to hold its quotes. One that starts before
        // copied overlaps a value already replaced, and at - copied would wrap around.
        if (at == 0 || end >= text.size() || at < copied) continue;
        const char quote = text[at - 1];
        if ((quote != '"' && quote != '\'') || text[end] != quote) continue;
        result.append(text, copied, at - copied);
        result += replacement;
        // For a="x" b="x" and the value x, the first match at 3 copies a=" and sets copied to 4,
        // the closing quote; the second at 9 then copies from there up to its own opening quote.
        copied = end;
        found = true;
    }
    if (!found || dryRun) return found;
    result.append(text, copied, std::string::npos);
    if (!Shared::PlatformCommon::replaceFileContents(path, result)) {
        throw talvor_runtime_error("cannot write file [" + path + "]");
    }
    return true;
}

}}  // namespace Zorvan::Game
