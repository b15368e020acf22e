/*
 * Times moments of the start against one shared steady-clock mark and writes each to a file that a
 * setting names. markProcessStart sets the mark; each accessor hands out one function-local
 * report, whose reached call reads the setting, takes the elapsed time and passes both to
 * writeReport.
 */
#include "global/start_moment_report.h"

#include <chrono>
#include <cstdio>

#include "global/config.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

std::chrono::steady_clock::time_point &processStart() {
    // Initialised by whichever call comes first; markProcessStart makes such a call too and then
    // overwrites the value through the reference.
    static std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}

}  // namespace

StartMomentReport &StartMomentReport::windowOpen() {
    static StartMomentReport report("WindowOpenFile");
    return report;
}

StartMomentReport &StartMomentReport::firstFrame() {
    static StartMomentReport report("FirstFrameFile");
    return report;
}

StartMomentReport &StartMomentReport::firstMenuFrame() {
    static StartMomentReport report("FirstMenuFrameFile");
    return report;
}

void StartMomentReport::markProcessStart() { processStart() = std::chrono::steady_clock::now(); }

bool StartMomentReport::writeReport(const std::string &file, long long elapsedMs) {
    const std::string partial = file + ".part";
    std::FILE *out = std::fopen(partial.c_str(), "w");
    if (out == nullptr) return false;
    const bool complete = std::fprintf(out, "%lld\n", elapsedMs) > 0;
    // Buffered output can fail as late as fclose, so its result counts too. It stands first in the
    // condition so that the file is closed on every path before it is renamed or removed.
    if (std::fclose(out) != 0 || !complete || std::rename(partial.c_str(), file.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

void StartMomentReport::reached() {
    if (written) return;
    // Set before anything can fail: a missing setting or a failed write is not tried again.
    written = true;
    // Frames drawn before the settings are read (a test's own window) have
    // nobody to tell.
    const Config *config = Config::findInstance();
    const std::string file = config != nullptr ? config->getString(settingKey, "") : std::string();
    if (file.empty()) return;
    // The cast drops the fraction: 1234.9 ms is reported as 1234.
    const long long elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - processStart())
                                    .count();
    if (!writeReport(file, elapsedMs)) {
        SystemFlags::handleDebug(SystemFlags::debugError, "The start moment [%s] could not be reported in [%s]\n",
                                 settingKey, file.c_str());
    }
}

}}  // namespace Zorvan::Game
