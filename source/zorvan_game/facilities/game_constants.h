#pragma once

#include <string>

namespace Zorvan { namespace Game {

// Fixed figures of a match that every peer must share.
struct GameConstants {
    // Logic updates per second; content gives speeds and times per second,
    // and loaders turn them into per-update figures with it.
    static constexpr int updateFps = 40;
    static constexpr int maxPlayers = 8;
};

// ---- Core data folders ----
//
// Relative to the data root (or the mod's or user's core folder, see
// getGameCustomCoreDataPath). Built before main, each from the folder before
// it; they are not meant to be read while other files are still initialised.

extern const std::string coreDataFolder;          // "data/core/"
extern const std::string coreMiscTexturesFolder;  // "data/core/misc_textures/"
extern const std::string coreMenuFolder;          // "data/core/menu/"
extern const std::string coreMenuTexturesFolder;  // "data/core/menu/textures/"
extern const std::string coreMenuSoundFolder;     // "data/core/menu/sound/"
extern const std::string coreMenuMusicFolder;     // "data/core/menu/music/"
extern const std::string coreMenuVideosFolder;    // "data/core/menu/videos/"
// "data/core//water_sounds/": the doubled slash is kept, the sound files have
// always been looked up under this path.
extern const std::string coreWaterSoundsFolder;

// ---- Automatic test ----

// The game-settings file the automatic test plays; empty (play scenarios)
// until start-up sets it from the command line. Main thread only.
const std::string &getAutoTestSettingsFile();
void setAutoTestSettingsFile(const std::string &file);

}}  // namespace Zorvan::Game
