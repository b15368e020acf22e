/*
 * Probes numbered file names in ascending order and returns the first one that neither the disk
 * nor the caller's queue holds.
 */
#include "main/screenshot_name.h"

#include <cstdio>

#include "platform/common/file_utils.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

namespace {
const int screenshotNameLimit = 5000;
}  // namespace

std::string chooseScreenshotPath(const std::string &folder, const std::string &type, int queueSize,
                                 const std::function<bool(const std::string &)> &isQueued) {
    const bool verbose = Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED;
    // With three queued screenshots the first number tried is 3 and the last is 5002.
    for (int n = 0; n < screenshotNameLimit; ++n) {
        const std::string path = folder + "screen" + std::to_string(queueSize + n) + "." + type;
        // An empty isQueued is allowed; the disk alone then decides.
        if (Shared::PlatformCommon::isFileReadable(path) || (isQueued && isQueued(path))) {
            if (verbose) {
                std::printf("CANNOT save Screenshot [%s]\n", path.c_str());
            }
            continue;
        }
        return path;
    }
    return std::string();
}

}}  // namespace Zorvan::Game
