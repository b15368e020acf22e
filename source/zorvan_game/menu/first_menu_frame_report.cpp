#include "menu/first_menu_frame_report.h"

#include <chrono>
#include <cstdio>

#include "global/config.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Without a mark (a test that draws menus in process) the count starts with
// the first use.
std::chrono::steady_clock::time_point &processStart() {
    static std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}

}  // namespace

bool FirstMenuFrameReport::written = false;

void FirstMenuFrameReport::markProcessStart() { processStart() = std::chrono::steady_clock::now(); }

bool FirstMenuFrameReport::writeReport(const std::string &file, long long elapsedMs) {
    const std::string partial = file + ".part";
    std::FILE *out = std::fopen(partial.c_str(), "w");
    if (out == nullptr) return false;
    const bool complete = std::fprintf(out, "%lld\n", elapsedMs) > 0;
    if (std::fclose(out) != 0 || !complete || std::rename(partial.c_str(), file.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

void FirstMenuFrameReport::menuFrameDrawn() {
    if (written) return;
    written = true;
    const std::string file = Config::getInstance().getString("FirstMenuFrameFile", "");
    if (file.empty()) return;
    const long long elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - processStart())
                                    .count();
    if (!writeReport(file, elapsedMs)) {
        SystemFlags::handleDebug(SystemFlags::debugError, "The first menu frame could not be reported in [%s]\n",
                                 file.c_str());
    }
}

}}  // namespace Zorvan::Game
