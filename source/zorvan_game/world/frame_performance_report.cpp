#include "world/frame_performance_report.h"

#include <cinttypes>
#include <cstdio>

#include "global/config.h"

namespace Zorvan { namespace Game {

namespace {

// The world's own source file, as the report names it.
const char *const worldSourceName = "world_update.cpp";

// The setting as last read: every frame makes two reports, and would search
// the settings by text key for each. It is read again once any setting
// changed or the files were read again.
bool showPerfStats() {
    thread_local uint64_t readAtChange = 0;
    thread_local bool readOnce = false;
    thread_local bool value = false;
    const uint64_t changes = Config::getChangeCount();
    if (!readOnce || changes != readAtChange) {
        value = Config::getInstance().getBool("ShowPerfStats", "false");
        readAtChange = changes;
        readOnce = true;
    }
    return value;
}

}  // namespace

FramePerformanceReport::FramePerformanceReport() : FramePerformanceReport(showPerfStats()) {}

FramePerformanceReport::FramePerformanceReport(bool enabled) : enabled(enabled) {
    if (enabled) {
        chrono.start();
    }
}

void FramePerformanceReport::addPoint(const char *function, int line, const std::string &tail) {
    if (!enabled) {
        return;
    }
    char head[512];
    std::snprintf(head, sizeof(head), "In [%s::%s] Line: %d took msecs: %" PRId64, worldSourceName, function, line,
                  chrono.getMillis());
    lines.push_back(head + tail);
}

void FramePerformanceReport::addLine(const std::string &line) {
    if (enabled) {
        lines.push_back(line);
    }
}

void FramePerformanceReport::printIfSlow() {
    if (!enabled || chrono.getMillis() <= printAboveMilliseconds) {
        return;
    }
    for (const std::string &line : lines) {
        std::fputs(line.c_str(), stdout);
    }
}

}}  // namespace Zorvan::Game
