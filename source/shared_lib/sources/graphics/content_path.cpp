#include "graphics/content_path.h"

#include "graphics/graphics_error.h"
#include "platform/common/file_utils.h"
#include "util/path_component.h"

namespace Shared { namespace Graphics {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The name's steps joined with '/', or empty when the name may not be used.
// Every file a tech tree names passes here: the steps are checked in place.
std::string confinedName(const std::string &name) {
    if (name.empty() || isSeparator(name[0])) {
        return "";
    }
    std::string result;
    result.reserve(name.size());
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) {
            ++end;
        }
        const std::string_view step(name.data() + start, end - start);
        if (!step.empty() && step != ".") {
            if (!Shared::Util::isSafePathStep(step)) {
                return "";
            }
            if (!result.empty()) {
                result += '/';
            }
            result += step;
        }
        start = end + 1;
    }
    return result;
}

// The folder with a trailing separator (unless it is empty) and the name.
std::string joined(const std::string &folder, const std::string &name) {
    const bool needsSlash = !folder.empty() && !isSeparator(folder.back());
    std::string path;
    path.reserve(folder.size() + (needsSlash ? 1 : 0) + name.size());
    path += folder;
    if (needsSlash) {
        path += '/';
    }
    path += name;
    return path;
}

}  // namespace

std::string resolveContentPath(const std::string &contentFolder, const std::string &name,
                               const std::vector<std::string> &dataRoots) {
    const std::string relative = confinedName(name);
    if (relative.empty()) {
        throwGraphicsError(true, "Refused content file name [%s] given in [%s]: it must name a file below that folder",
                           name.c_str(), contentFolder.c_str());
    }
    const std::string local = joined(contentFolder, relative);
    // Without other roots the answer is the local path either way: asking the
    // file system would only cost a call per content file.
    if (dataRoots.empty() || Shared::PlatformCommon::fileExists(local)) {
        return local;
    }
    for (const std::string &root : dataRoots) {
        const std::string candidate = joined(root, relative);
        if (Shared::PlatformCommon::fileExists(candidate)) {
            return candidate;
        }
    }
    return local;
}

}}  // namespace Shared::Graphics
