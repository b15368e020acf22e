/*
 * Resolves the menu and battle-end media names to files. Each load step describes a name as a
 * Lookup row of member pointers, setting keys, pattern and folder, and lookUp runs the same
 * sequence on every row: the setting, then a search under the custom core data path, then one
 * under the data root. Results go straight into the object's strings, where an empty string means
 * that nothing was found.
 */
#include "global/core_data_media.h"

#include <cstdio>
#include <vector>

#include "facilities/game_constants.h"
#include "facilities/game_paths.h"
#include "global/core_data_files.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

// One media name: its settings, the file pattern searched for when the setting
// is empty, and the words of its verbose lines.
struct CoreDataMedia::Lookup {
    // A pointer to member, so that one routine can fill any of the string fields; lookUp binds it
    // to the object it runs on.
    std::string CoreDataMedia::*name;
    const char *settingKey;
    std::string CoreDataMedia::*fallback;  // null: the name has no fallback
    const char *fallbackKey;
    const char *pattern;
    // The address of a folder string and not a copy, so that string must outlive the row.
    const std::string *folder;
    const char *what;                // "intro video" ...
    const char *whatFromDataRoot;    // the same, as the data-root line words it
};

namespace {

// The first readable file of pattern in root + folder, in the order the folder
// lists them; empty when there is none.
std::string findReadable(const std::string &root, const std::string &folder, const char *pattern,
                         const char *what) {
    std::vector<std::string> names;
    // The parts are joined as they stand, so any separator must already be in root or folder.
    Shared::PlatformCommon::findAll(root + folder + pattern, names, false, false);
    for (const std::string &name : names) {
        const std::string candidate = root + folder + name;
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("Checking if %s [%s] exists\n", what, candidate.c_str());
        }
        // An unreadable match is passed over: with intro.a unreadable and intro.b readable,
        // intro.b is returned.
        if (Shared::PlatformCommon::isFileReadable(candidate)) {
            return candidate;
        }
    }
    return std::string();
}

void printFound(const char *what, const std::string &file) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("FOUND %s [%s] will use this file\n", what, file.c_str());
    }
}

}  // namespace

void CoreDataMedia::load(const std::string &dataRoot) {
    loadIntroMedia(dataRoot);
    loadMainMenuMedia(dataRoot);
    loadBattleEndMedia(dataRoot);
}

void CoreDataMedia::lookUp(const Lookup &lookup, const std::string &dataRoot) {
    std::string &name = this->*lookup.name;
    name = coreFileFromSetting(lookup.settingKey, *lookup.folder, dataRoot);
    // The fallback comes from its setting alone and is never searched for. It is read before the
    // early return below, so it is filled even when the main name is already settled.
    if (lookup.fallback != nullptr) {
        this->*lookup.fallback = coreFileFromSetting(lookup.fallbackKey, *lookup.folder, dataRoot);
    }
    if (!name.empty()) {
        return;
    }
    // Any readable match here ends the search, so a custom intro file hides those of the data
    // root, whatever their extensions.
    name = findReadable(getGameCustomCoreDataPath(dataRoot, ""), *lookup.folder, lookup.pattern, lookup.what);
    if (!name.empty()) {
        printFound(lookup.what, name);
        return;
    }
    name = findReadable(dataRoot, *lookup.folder, lookup.pattern, lookup.what);
    if (!name.empty()) {
        printFound(lookup.whatFromDataRoot, name);
    }
}

void CoreDataMedia::loadIntroMedia(const std::string &dataRoot) {
    // The row is a temporary that lives until lookUp returns. Its values are matched to the fields
    // by position, so they must follow the order of the struct.
    lookUp({&CoreDataMedia::introVideoFilename, "IntroVideoURL", &CoreDataMedia::introVideoFilenameFallback,
            "IntroVideoURLFallback", "intro.*", &coreMenuVideosFolder, "intro video", "intro video"},
           dataRoot);
}

void CoreDataMedia::loadMainMenuMedia(const std::string &dataRoot) {
    lookUp({&CoreDataMedia::mainMenuVideoFilename, "MainMenuVideoURL", &CoreDataMedia::mainMenuVideoFilenameFallback,
            "MainMenuVideoURLFallback", "main.*", &coreMenuVideosFolder, "mainmenu video", "mainmenu video"},
           dataRoot);
}

void CoreDataMedia::loadBattleEndMedia(const std::string &dataRoot) {
    // The win video and win music rows share one pattern, as do the two lose rows; only the folder
    // tells them apart.
    const Lookup lookups[] = {
        {&CoreDataMedia::battleEndWinVideoFilename, "BattleEndWinVideoURL",
         &CoreDataMedia::battleEndWinVideoFilenameFallback, "BattleEndWinVideoURLFallback", "battle_end_win.*",
         &coreMenuVideosFolder, "battle end win video", "battle end video win"},
        {&CoreDataMedia::battleEndWinMusicFilename, "BattleEndWinMusicFilename", nullptr, nullptr,
         "battle_end_win.*", &coreMenuMusicFolder, "battle end win music", "battle end music win"},
        {&CoreDataMedia::battleEndLoseVideoFilename, "BattleEndLoseVideoURL",
         &CoreDataMedia::battleEndLoseVideoFilenameFallback, "BattleEndLoseVideoURLFallback", "battle_end_lose.*",
         &coreMenuVideosFolder, "battle end lose video", "battle end video lose"},
        {&CoreDataMedia::battleEndLoseMusicFilename, "BattleEndLoseMusicFilename", nullptr, nullptr,
         "battle_end_lose.*", &coreMenuMusicFolder, "battle end lose music", "battle end music lose"},
    };
    for (const Lookup &lookup : lookups) {
        lookUp(lookup, dataRoot);
    }
}

}}  // namespace Zorvan::Game
