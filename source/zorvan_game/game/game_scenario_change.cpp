// The scenario a script queued for the next frame: a full restart of the
// match with the new scenario's settings, or, when the factions stay, a new
// tileset, map and scenario under the kept factions, units and tech tree.

#include <exception>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "graphics/base_color_pick_entity.h"
#include "graphics/renderer.h"
#include "main/program/program_rates.h"
#include "sound/sound_renderer.h"
#include "util/system_flags.h"
#include "world/scenario.h"
#include "world/world.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

void Game::changeToQueuedScenario() {
    const std::string name = world->getQueuedScenarioName();
    const bool keepFactions = world->getQueuedScenarioKeepFactions();
    world->setQueuedScenario("", false);

    const std::vector<std::string> folders = Config::getInstance().getPathListForType(ptScenarios);
    // A name no scenario folder holds gives an empty path, which the
    // scenario's reading refuses with its own error.
    const std::string file = Scenario::getScenarioPath(folders, name);
    gameStarted = false;
    ScenarioInfo info;
    Scenario::loadScenarioInfo(file, &info, Scenario::isTutorialPath(file));
    GameSettings settings;
    Scenario::buildGameSettings(folders, info, &settings, info.description);
    if (keepFactions) {
        continueWithScenario(settings);
    } else {
        restartWithScenario(settings);
    }
}

void Game::restartWithScenario(const GameSettings &settings) {
    SoundRenderer::getInstance().stopAllSounds(0);
    // The computer players read the world and the interface's selection
    // holds its units: both let go before the world ends.
    endComputerPlayers();
    gui.end();
    endLoadGame();
    cameraFollowUnit = nullptr;
    unitHighlights.clear();
    markedCells.clear();
    highlightedCells.clear();
    markCellTextPending = false;
    world->end();
    world->cleanup();
    world->resetTileset();
    if (ownedWorld != nullptr) {
        // A new match: its frame count, statistics, script state and scenario
        // start afresh, as in a match the program had just built.
        ownedWorld.reset(new World());
        ownedScriptManager.reset();
        setWorld(ownedWorld.get());
    }
    Shared::Graphics::BaseColorPickEntity::resetUniqueColors();
    if (initialised) {
        if (Renderer *renderer = Renderer::getInitialised()) {
            renderer->endGame(true);
        }
        initialised = false;
    }
    ProgramRates::updateFps = original_updateFps;
    ProgramRates::cameraFps = original_cameraFps;

    gameSettings = settings;
    flagTypes1 = settings.getFlagTypes1();
    nativeLanguageTechtree = settings.getNetworkAllowNativeLanguageTechtree();
    // The network layer's callback from before the match is still the one
    // the match's end gives back.
    void (*const displayCallbackBeforeMatch)(const char *, bool) = previousDisplayMessageCallback;
    resetMatchState();
    previousDisplayMessageCallback = displayCallbackBeforeMatch;
    loadedFromSavedGame = false;
    isFirstRender = true;
    checksum = Shared::Util::Checksum();
    load(lgtAll);
    init(false);
}

void Game::continueWithScenario(const GameSettings &settings) {
    // Nothing of a saved game this match was resumed from is read again: its
    // document went at the end of the set-up.
    endLoadGame();
    SoundRenderer::getInstance().stopAllSounds(
        Config::getInstance().getInt("GameStartStopFadeSoundMilliseconds", "3500"));
    world->endScenario();
    markedCells.clear();
    highlightedCells.clear();
    markCellTextPending = false;
    Shared::Graphics::BaseColorPickEntity::resetUniqueColors();
    Renderer *renderer = initialised ? Renderer::getInitialised() : nullptr;
    if (renderer != nullptr) {
        renderer->endScenario();
    }
    world->resetTileset();

    gameSettings = settings;
    load(lgtFactionPreview | lgtTileSet | lgtMap | lgtScenario);
    try {
        world->init(this, gameSettings.getDefaultUnits(), false);
    } catch (const std::exception &error) {
        // The kept factions still get the new map: the player sees what failed.
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d]\nError [%s]\n", __FILE_NAME__,
                                 "Zorvan::Game::Game::update", __LINE__, error.what());
        if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\nError [%s]\n", __FILE_NAME__,
                                     "Zorvan::Game::Game::update", __LINE__, error.what());
        }
        if (getErrorMessage().empty()) {
            showErrorMessage(error.what(), true);
        }
    }
    world->initUnitsForScenario();
    // The camera stays where it is; only the new map's bounds and height apply.
    fitCameraToMap();
    if (world->getScriptManager() != nullptr) {
        world->getScriptManager()->init(world, &gameCamera, nullptr);
    }
    if (renderer != nullptr) {
        renderer->initGame(this, &gameCamera);
    }
    gameStarted = true;
}

}}  // namespace Zorvan::Game
