#include "platform/common/path_folding.h"

#include "util/system_flags.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utf8.h>
#include <vector>

namespace Shared { namespace PlatformCommon {

namespace {

const char noSeparator = '\0';

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// One component of a path with the separator that follows it (none for the
// last). A leading separator gives an empty first component, a trailing one an
// empty last component, a doubled one an empty component between.
struct PathStep {
    std::string name;
    char separator;
};

std::vector<PathStep> splitSteps(const std::string &path) {
    std::vector<PathStep> steps;
    std::string name;
    for (const char c : path) {
        if (isSeparator(c)) {
            steps.push_back(PathStep{name, c});
            name.clear();
        } else {
            name.push_back(c);
        }
    }
    steps.push_back(PathStep{name, noSeparator});
    return steps;
}

std::string joinSteps(const std::vector<PathStep> &steps) {
    std::string path;
    for (const PathStep &step : steps) {
        path += step.name;
        if (step.separator != noSeparator) {
            path.push_back(step.separator);
        }
    }
    return path;
}

bool isDriveName(const std::string &name) { return name.size() == 2 && name[1] == ':'; }

// The start of an absolute path ("/" or "C:"), above which ".." cannot climb.
bool isRoot(const std::vector<PathStep> &folded) {
    return folded.size() == 1 && (folded[0].name.empty() || isDriveName(folded[0].name));
}

// A component that a following ".." cancels: a real name, not a step or a gap.
bool isFoldableName(const std::string &name) { return !name.empty() && name != "." && name != ".."; }

// A "." between two separators goes, except in a leading "/./", which stays as
// written.
bool isRemovableCurrentStep(const std::vector<PathStep> &steps, size_t index) {
    const PathStep &step = steps[index];
    if (step.name != "." || step.separator == noSeparator || index == 0) {
        return false;
    }
    return !(index == 1 && steps[0].name.empty());
}

// Drops a step from the folded path; the separator that followed it now
// follows the component before it.
void dropStep(std::vector<PathStep> &folded, char separator) {
    if (!folded.empty()) {
        folded.back().separator = separator;
    }
}

// Bytes read per step when checking a file; a sequence cut by the end of a
// read is carried into the next one.
const size_t utf8ReadChunk = 64 * 1024;
const size_t maxUtf8SequenceLength = 4;

}  // namespace

void collapseRelativePath(std::string &path, bool foldParents) {
    const std::vector<PathStep> steps = splitSteps(path);
    std::vector<PathStep> folded;
    folded.reserve(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        const PathStep &step = steps[i];
        if (isRemovableCurrentStep(steps, i)) {
            dropStep(folded, step.separator);
        } else if (foldParents && step.name == ".." && !folded.empty() && isRoot(folded)) {
            // The parent of a root is the root itself.
        } else if (foldParents && step.name == ".." && !folded.empty() && isFoldableName(folded.back().name)) {
            folded.pop_back();
            dropStep(folded, step.separator);
        } else {
            folded.push_back(step);
        }
    }
    std::string result = joinSteps(folded);
    if (result.empty() && !path.empty()) {
        // Everything folded away: the relative path names the current folder.
        result = isSeparator(path.back()) ? std::string(".") + path.back() : std::string(".");
    }
    if (Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED && result != path) {
        std::printf("CHANGED relative path from [%s] to [%s]\n", path.c_str(), result.c_str());
    }
    path.swap(result);
}

bool isFileValidUtf8(const char *path) {
    if (path == nullptr) {
        return false;
    }
    const std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) {
        return false;
    }
    std::vector<char> buffer(maxUtf8SequenceLength + utf8ReadChunk);
    size_t pending = 0;
    for (;;) {
        const size_t got = std::fread(buffer.data() + pending, 1, utf8ReadChunk, file.get());
        // A folder opens on POSIX but cannot be read; it is no UTF-8 file.
        if (std::ferror(file.get())) {
            return false;
        }
        const bool atEnd = std::feof(file.get()) != 0;
        const char *begin = buffer.data();
        const char *end = begin + pending + got;
        const char *invalid = utf8::find_invalid(begin, end);
        if (invalid == end) {
            pending = 0;
        } else if (!atEnd && static_cast<size_t>(end - invalid) < maxUtf8SequenceLength) {
            pending = static_cast<size_t>(end - invalid);
            std::memmove(buffer.data(), invalid, pending);
        } else {
            return false;
        }
        if (atEnd) {
            return true;
        }
    }
}

}}  // namespace Shared::PlatformCommon
