#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The kinds of writable root that start-up records in the path cache.
extern const char *const gamePathKindData;  // "data"
extern const char *const gamePathKindIni;   // "ini"
extern const char *const gamePathKindLogs;  // "logs"

// The CacheManager key of the path cache: kind text -> folder.
extern const char *const gamePathCacheKey;  // "pathCache_"

// The environment variable naming the folder for the game's writable data
// when start-up has recorded no path for a kind.
extern const char *const gameDataEnvironmentVariable;  // "RAVAVEZORI"

// The runtime value holding the folder of the mod given with --load-mod.
extern const char *const currentModRuntimeKey;  // "current_mod_name"

// The writable root for files of a kind ("data", "ini" or "logs"), ending in a
// separator, or empty when none is known. An empty kind skips the path cache.
std::string getGameReadWritePath(const std::string &kind);
// Where the game writes the player's files (saved games, logs of a match):
// the "logs" root, else the setting "UserData_Root" with a separator added,
// else empty (the working folder).
std::string getGameUserWritePath();

// Where a core data file is read from: the first of the current mod folder,
// the user data root and basePath that holds filePath (basePath without test).
// An empty filePath names the first of those folders that is set.
std::string getGameCustomCoreDataPath(std::string basePath, const std::string &filePath);

}}  // namespace Zorvan::Game
