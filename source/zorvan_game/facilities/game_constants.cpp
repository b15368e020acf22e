/*
 * Builds the core data folder names by joining strings during static initialisation, and holds one
 * changeable setting, the automatic test's settings file.
 */
#include "facilities/game_constants.h"

namespace Zorvan { namespace Game {

// Declared in the order they are built: each folder reads the one above it.
const std::string coreDataFolder = "data/core/";
const std::string coreMiscTexturesFolder = coreDataFolder + "misc_textures/";
const std::string coreMenuFolder = coreDataFolder + "menu/";
const std::string coreMenuTexturesFolder = coreMenuFolder + "textures/";
const std::string coreMenuSoundFolder = coreMenuFolder + "sound/";
const std::string coreMenuMusicFolder = coreMenuFolder + "music/";
const std::string coreMenuVideosFolder = coreMenuFolder + "videos/";
const std::string coreWaterSoundsFolder = coreDataFolder + "/water_sounds/";

namespace {

// A function-local static is built at its first use, so reading or setting it does not depend on
// the initialisation order of other files.
std::string &autoTestSettingsFile() {
    static std::string file;
    return file;
}

}  // namespace

const std::string &getAutoTestSettingsFile() { return autoTestSettingsFile(); }

void setAutoTestSettingsFile(const std::string &file) { autoTestSettingsFile() = file; }

}}  // namespace Zorvan::Game
