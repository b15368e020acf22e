// Loading a match's content: the loading screen, then the tileset, the tech
// tree with the factions in play, the map and the scenario, each when asked.
// The content names come from the host's settings and become paths: they are
// checked before anything is read.

#include <set>
#include <string>
#include <vector>

#include "facilities/game_paths.h"
#include "game/game.h"
#include "main/process_cleanup.h"
#include "platform/common/file_crc_pre_cache_thread.h"
#include "global/config.h"
#include "global/lang.h"
#include "global/logger.h"
#include "network/file_transfer_paths.h"
#include "network/network_interface.h"
#include "platform/common/file_utils.h"
#include "platform/common/chrono.h"
#include "types/tech_tree.h"
#include "facilities/game_constants.h"
#include "sound/sound_renderer.h"
#include "util/path_component.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/scenario.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Returns quietly when the name may be used and throws otherwise, so callers have no result to
// check. An empty name passes only with mayBeEmpty; any other name is judged by
// isSafePathComponent alone.
void requirePlainName(const std::string &what, const std::string &name, bool mayBeEmpty) {
    if (name.empty() ? mayBeEmpty : Shared::Util::isSafePathComponent(name)) {
        return;
    }
    throw talvor_runtime_error("The match cannot load: its " + what + " name [" + name +
                                   "] is not a plain name (no folders, no \"..\")",
                               true);
}

// Both lists are joined because the scenario of a match may be a tutorial. checkContentNames uses
// the result twice: to see whether a path lies inside these folders, and to look a scenario up by
// name.
std::vector<std::string> scenarioAndTutorialFolders() {
    const Config &config = Config::getInstance();
    std::vector<std::string> folders = config.getPathListForType(ptScenarios);
    for (const std::string &folder : config.getPathListForType(ptTutorials)) {
        folders.push_back(folder);
    }
    return folders;
}

// The window stays alive between the long steps of loading.
void pumpWindowEvents() { Shared::PlatformCommon::sleepMillis(0); }

}  // namespace

// Turns the settings' scenario path into the folder that the content lookups take. A path ending
// in .xml loses its file name and keeps the separator: "scenarios/duel/duel.xml" becomes
// "scenarios/duel/". Anything else, an empty path included, comes back unchanged.
std::string Game::scenarioFolderOf(const std::string &scenarioDir) {
    const std::string suffix = ".xml";
    // The length test has to come first: for a shorter path the unsigned subtraction would wrap
    // round and compare would throw std::out_of_range.
    if (scenarioDir.size() < suffix.size() ||
        scenarioDir.compare(scenarioDir.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return scenarioDir;
    }
    // The file's own folder, whatever the file is called.
    const std::size_t separator = scenarioDir.find_last_of("/\\");
    // A bare "duel.xml" has no folder part and gives an empty string.
    return separator == std::string::npos ? std::string() : scenarioDir.substr(0, separator + 1);
}

// May change the settings as well as refuse them: a scenario path outside this installation's
// folders is exchanged for the local one. The first bad name throws, before the scenario path is
// looked at.
void Game::checkContentNames(GameSettings &settings) {
    requirePlainName("tileset", settings.getTileset(), true);
    requirePlainName("tech tree", settings.getTech(), true);
    requirePlainName("map", settings.getMap(), true);
    requirePlainName("scenario", settings.getScenario(), true);
    for (int i = 0; i < settings.getFactionCount() && i < GameConstants::maxPlayers; ++i) {
        const std::string faction = settings.getFactionTypeName(i);
        // The observer and random slots carry names of their own.
        if (faction != "*Observer*" && faction != "*Random*") {
            requirePlainName("faction type", faction, true);
        }
    }
    const std::string scenarioDir = settings.getScenarioDir();
    if (scenarioDir.empty()) {
        return;
    }
    const std::vector<std::string> folders = scenarioAndTutorialFolders();
    // The canonical form serves the comparison only. A path that lies inside the folders stays in
    // the settings as it was given.
    if (FileTransferPaths::isConfined(FileTransferPaths::canonicalPath(scenarioDir), folders)) {
        return;
    }
    // A host's path means nothing here: the scenario of that name in this
    // installation is played, as for a saved game made elsewhere.
    const std::string local =
        settings.getScenario().empty() ? std::string() : Scenario::getScenarioPath(folders, settings.getScenario());
    // Empty when the settings name no scenario or when the lookup gave no path. Either way the
    // match is refused, and the host's path is not used as a fallback.
    if (local.empty()) {
        throw talvor_runtime_error("The match cannot load: the scenario [" + settings.getScenario() +
                                       "] is not in this installation's scenario folders",
                                   true);
    }
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] scenario folder [%s] replaced by [%s]\n",
                             __FILE_NAME__, __FUNCTION__, __LINE__, scenarioDir.c_str(), local.c_str());
    settings.setScenarioDir(local);
}

// Failures while a saved game is being restored go through throwLoadFailure; those of a new match
// pass on unchanged.
void Game::load(int loadTypes) {
    try {
        loadContent(loadTypes);
    } catch (const std::exception &error) {
        if (loadGameTree == nullptr) {
            // The bare throw keeps the exception's own type; throwing error by name would cut it
            // down to std::exception.
            throw;
        }
        // A saved game whose content is not here is refused by its name.
        throwLoadFailure(__FUNCTION__, error);
    }
}

// loadTypes is a set of bits, and the tileset, tech tree, map and scenario steps run only when
// their bit is set. The name check, the stopping of sounds, the hints and the HUD texture belong
// to every call.
void Game::loadContent(int loadTypes) {
    // Has to stay first: the steps below build paths from these names, and the scenario path they
    // read may be replaced here.
    checkContentNames(gameSettings);
    // The background checksum work waits while a match runs.
    if (preCacheThread != nullptr) {
        preCacheThread->setPauseForGame(true);
    }
    // The flag guards the saved callback. On a second call the installed callback could be
    // Game::ErrorDisplayMessage itself, and saving that would lose the earlier one.
    if (!displayCallbackInstalled) {
        previousDisplayMessageCallback = NetworkInterface::getErrorDisplayCallback();
        NetworkInterface::setErrorDisplayCallback(&Game::ErrorDisplayMessage);
        displayCallbackInstalled = true;
    }
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] loadTypes = %d\n", __FILE_NAME__,
                             __FUNCTION__, __LINE__, loadTypes);
    SoundRenderer::getInstance().stopAllSounds(Config::getInstance().getInt("GameStartStopFadeSoundMilliseconds",
                                                                            "3500"));
    Logger &logger = Logger::getInstance();
    loadLoadingScreenHints();
    pumpWindowEvents();
    if ((loadTypes & lgtFactionPreview) != 0) {
        chooseLoadingScreenFile(&gameSettings, &logger, "loading_screen*.*");
        pumpWindowEvents();
    }
    loadHudTexture(gameSettings);
    const std::string scenarioFolder = scenarioFolderOf(gameSettings.getScenarioDir());
    const Config &config = Config::getInstance();
    LoadedFileList loadedFiles;
    if ((loadTypes & lgtTileSet) != 0) {
        world->loadTileset(config.getPathListForType(ptTilesets, scenarioFolder), gameSettings.getTileset(),
                           &checksum, loadedFiles);
    }
    pumpWindowEvents();
    std::set<std::string> factions;
    // A set, so a faction type played in several slots is handed to loadTech once.
    for (int i = 0; i < gameSettings.getFactionCount() && i < GameConstants::maxPlayers; ++i) {
        factions.insert(gameSettings.getFactionTypeName(i));
    }
    if ((loadTypes & lgtTechTree) != 0) {
        world->loadTech(config.getPathListForType(ptTechs, scenarioFolder), gameSettings.getTech(), factions,
                        &checksum, loadedFiles, false);
        // A tree without a name counts as not found, so the load ends here before the map is read.
        if (world->getTechTree() == nullptr || world->getTechTree()->getName().empty()) {
            throw talvor_runtime_error("Cannot find techtree: [" + gameSettings.getTech() + "]", true);
        }
    }
    pumpWindowEvents();
    if ((loadTypes & lgtMap) != 0) {
        world->loadMap(Config::getMapPath(gameSettings.getMap(), scenarioFolder, true), &checksum);
    }
    pumpWindowEvents();
    // A match without a scenario skips this step even when its bit is set. The scenario's strings
    // are loaded first, so they are in place by the time loadScenario runs.
    if ((loadTypes & lgtScenario) != 0 && !gameSettings.getScenario().empty()) {
        const std::string &scenarioDir = gameSettings.getScenarioDir();
        const bool tutorial = Scenario::isTutorialPath(scenarioDir);
        Lang::getInstance().loadScenarioStrings(scenarioDir, gameSettings.getScenario(), tutorial);
        world->loadScenario(scenarioDir, &checksum, false, loadGameNode);
    }
    pumpWindowEvents();
}

}}  // namespace Zorvan::Game
