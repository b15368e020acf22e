#pragma once

#include <string>

namespace Zorvan { namespace Game {

class Config;

// Applies the path options ("--data-path", "--ini-path", "--log-path",
// "--font-path"): 1 after the invalid-path message and the help for an option
// without value, else 0. Without settings it runs before they are loaded and
// also picks the folder the settings files are read from.
int setupGamePaths(int argc, char **argv, Config *config);
// The folder the game settings are read from (ends in '/' or is empty).
std::string startupIniFolder();

// The store-integration settings of this run.
void setupSteamSettings(bool steamEnabled, bool resetStats, bool debug);
// The debug switches and log files of the settings.
void setupLogging(const Config &config, bool informationOrToolRun);

// Makes the player id when none is stored and saves the user settings. True
// when one was made.
bool ensurePlayerId(Config &config);

// The user data root with a trailing slash (or empty): the logs path when one
// is set, else "UserData_Root".
std::string userDataRoot(const Config &config);
// Refuses a user data root equal to the game data path, makes the user
// folders, empties "temp/" and clears what cut installs left in the content
// folders. The wipe only runs below a non-empty root and never follows a
// symbolic link.
void prepareUserFolders(const Config &config);

// The two-letter language of the locale environment (LC_ALL, then
// LC_MESSAGES, then LANG); empty for "C", "POSIX" or none.
std::string localeLanguage();
std::string localeLanguageFrom(const char *lcAll, const char *lcMessages, const char *lang);

// The settings read at start that switch process-wide behaviour: the Lua
// sandbox, sockets, the gateway's port forwarding, fonts, textures, buffers,
// interpolation and video. Rows 1-5 run before the user folders, the rest
// after the video overrides.
void applyEarlySettings(const Config &config);
void applyGraphicsSettings(int argc, char **argv, const Config &config);
void applyLateSettings(int argc, char **argv, const Config &config);
// Vertex buffers, frame interpolation and vertical sync.
void applyBufferSettings(int argc, char **argv, const Config &config);

// A settings dump line: the value, or "***" for a secret key.
std::string shownSettingValue(const std::string &key, const std::string &value);

}}  // namespace Zorvan::Game
