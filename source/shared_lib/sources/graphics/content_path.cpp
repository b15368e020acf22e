#include "graphics/content_path.h"

#include "graphics/graphics_error.h"
#include "platform/common/file_utils.h"
#include "util/path_component.h"

namespace Shared { namespace Graphics {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Appends the name's steps joined with '/' to out; false when the name may
// not be used (out is then of no use). Every file a tech tree names passes
// here: the steps are checked in place.
bool appendConfinedName(std::string &out, std::string_view name) {
    if (name.empty() || isSeparator(name[0])) {
        return false;
    }
    const size_t first = out.size();
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) {
            ++end;
        }
        const std::string_view step(name.data() + start, end - start);
        if (!step.empty() && step != ".") {
            if (!Shared::Util::isSafePathStep(step)) {
                return false;
            }
            if (out.size() > first) {
                out += '/';
            }
            out += step;
        }
        start = end + 1;
    }
    return out.size() > first;
}

// The folder with a trailing separator (unless it is empty), with room kept
// for that many more characters.
std::string folderPrefix(const std::string &folder, size_t room) {
    const bool needsSlash = !folder.empty() && !isSeparator(folder.back());
    std::string path;
    path.reserve(folder.size() + (needsSlash ? 1 : 0) + room);
    path += folder;
    if (needsSlash) {
        path += '/';
    }
    return path;
}

// The folder with a trailing separator (unless it is empty) and the name.
std::string joined(const std::string &folder, const std::string &name) {
    std::string path = folderPrefix(folder, name.size());
    path += name;
    return path;
}

}  // namespace

std::string resolveContentPath(const std::string &contentFolder, std::string_view name,
                               const std::vector<std::string> &dataRoots) {
    // The path below the content folder is made in one piece, the name's
    // steps written straight after the folder.
    std::string local = folderPrefix(contentFolder, name.size());
    const size_t folderLength = local.size();
    if (!appendConfinedName(local, name)) {
        throwGraphicsError(true, "Refused content file name [%s] given in [%s]: it must name a file below that folder",
                           std::string(name).c_str(), contentFolder.c_str());
    }
    // Without other roots the answer is the local path either way: asking the
    // file system would only cost a call per content file.
    if (dataRoots.empty() || Shared::PlatformCommon::fileExists(local)) {
        return local;
    }
    const std::string relative = local.substr(folderLength);
    for (const std::string &root : dataRoots) {
        const std::string candidate = joined(root, relative);
        if (Shared::PlatformCommon::fileExists(candidate)) {
            return candidate;
        }
    }
    return local;
}

}}  // namespace Shared::Graphics
