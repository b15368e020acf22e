#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/chrono.h"

namespace Zorvan { namespace Game {

// The optional report of one slow world step ("ShowPerfStats"): lines with
// the milliseconds since the step began, printed to standard output only
// when the whole step took more than 49 ms, so that a smooth match prints
// nothing.
class FramePerformanceReport {
public:
    static constexpr int64_t printAboveMilliseconds = 49;

    // Reads the setting; the report stays off without it.
    FramePerformanceReport();
    explicit FramePerformanceReport(bool enabled);

    bool isEnabled() const { return enabled; }
    // "In [file::function] Line: n took msecs: m" plus a tail of its own
    // (which ends the line).
    void addPoint(const char *function, int line, const std::string &tail = "\n");
    void addLine(const std::string &line);
    // Prints the lines when the step was slow enough.
    void printIfSlow();

    int64_t getMillis() { return enabled ? chrono.getMillis() : 0; }
    const std::vector<std::string> &getLines() const { return lines; }

private:
    bool enabled;
    Shared::PlatformCommon::Chrono chrono;
    std::vector<std::string> lines;
};

}}  // namespace Zorvan::Game
