#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The order of two game version texts such as "v1.2.3" and "v1.2.4-dev":
// every numeric field counts (missing fields are 0), and a "-dev" build comes
// before the release of the same numbers. -1 when local is older than remote,
// 1 when it is newer, 0 when they are the same. Two texts with the same
// numbers that differ otherwise (neither a development build) count remote as
// newer, so a re-release of a version is still offered.
int compareGameVersions(const std::string &local, const std::string &remote);

}}  // namespace Zorvan::Game
