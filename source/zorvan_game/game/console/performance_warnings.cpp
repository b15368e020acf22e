/*
 * Filters the running step times by two configured thresholds into one report string, and prints
 * the same lines as console warnings when both the caller and the settings allow it.
 */
#include "game/console/performance_warnings.h"

#include <cstdio>

#include "global/config.h"

namespace Zorvan { namespace Game {

namespace {

const char *const renderStepName = "TALVOR.RENDER";

}  // namespace

std::string reportPerformanceCounts(const PerformanceCounts &performanceCounts, const Config &config,
                                    bool displayWarnings, int worldFrameCount) {
    if (performanceCounts.empty()) {
        return std::string();
    }
    const bool warningsEnabled = config.getBool("PerformanceWarningEnabled", "false");
    const int64_t stepMillis = config.getInt("PerformanceWarningMillis", "7");
    const int64_t renderMillis = config.getInt("PerformanceWarningRenderMillis", "40");
    const bool print = displayWarnings && warningsEnabled;
    std::string report;
    bool headerPrinted = false;
    for (const auto &entry : performanceCounts) {
        // The key is a std::string, so this compares characters, not pointers. With the default
        // thresholds a render time of 39 is left out, while another step is reported from 7 on.
        const int64_t threshold = entry.first == renderStepName ? renderMillis : stepMillis;
        if (entry.second < threshold) {
            continue;
        }
        if (!report.empty()) {
            report += "\n";
        }
        const std::string line = entry.first + " = avg millis: " + std::to_string(entry.second);
        if (print) {
            // Printed only once a slow step is found, so a pass without one prints nothing.
            if (!headerPrinted) {
                std::printf("=====================================\nPERFORMANCE WARNINGS for World Frame: %d\n",
                            worldFrameCount);
                headerPrinted = true;
            }
            std::printf("*PERFORMANCE WARNING* %s\n", line.c_str());
        }
        report += line;
    }
    return report;
}

}}  // namespace Zorvan::Game
