#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The core file a setting names: the value must be a single file name, which
// is looked for in folder below the mod's core folder, the user data folder and
// dataRoot (getGameCustomCoreDataPath). Empty when the setting is empty, and
// when it names anything that could reach outside that folder (logged).
std::string coreFileFromSetting(const char *key, const std::string &folder, const std::string &dataRoot);

}}  // namespace Zorvan::Game
