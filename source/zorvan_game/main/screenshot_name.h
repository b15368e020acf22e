#pragma once

#include <functional>
#include <string>

namespace Zorvan { namespace Game {

// The first free screenshot path: folder + "screen" + number + "." + type, the
// numbers counted from the queue size; a name counts as taken when its file
// exists or a queued screenshot holds it. Empty when 5000 names are taken.
std::string chooseScreenshotPath(const std::string &folder, const std::string &type, int queueSize,
                                 const std::function<bool(const std::string &)> &isQueued);

}}  // namespace Zorvan::Game
