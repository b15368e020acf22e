#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Zorvan { namespace Game {

class Config;

// Running milliseconds per step name. Found by a name's characters too, so
// that the samples every frame adds under its fixed names make no strings.
typedef std::map<std::string, int64_t, std::less<>> PerformanceCounts;

// The steps of a match that took too long, from the running milliseconds per
// step name that the program loop, the match and the world keep: one line
// "<name> = avg millis: <value>" per step at or above its threshold
// ("PerformanceWarningRenderMillis", default 40, for the render pass
// "TALVOR.RENDER"; "PerformanceWarningMillis", default 7, for the others), in
// name order, joined by "\n". With displayWarnings and
// "PerformanceWarningEnabled" on, the lines are also printed under a header
// with the world frame. No counts read no settings.
std::string reportPerformanceCounts(const PerformanceCounts &performanceCounts, const Config &config,
                                    bool displayWarnings, int worldFrameCount);

}}  // namespace Zorvan::Game
