#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Zorvan { namespace Game {

class Config;

// The steps of a match that took too long, from the running milliseconds per
// step name that the program loop, the match and the world keep: one line
// "<name> = avg millis: <value>" per step at or above its threshold
// ("PerformanceWarningRenderMillis", default 40, for the render pass
// "TALVOR.RENDER"; "PerformanceWarningMillis", default 7, for the others), in
// name order, joined by "\n". With displayWarnings and
// "PerformanceWarningEnabled" on, the lines are also printed under a header
// with the world frame. No counts read no settings.
std::string reportPerformanceCounts(const std::map<std::string, int64_t> &performanceCounts, const Config &config,
                                    bool displayWarnings, int worldFrameCount);

}}  // namespace Zorvan::Game
