// What surrounds the simulation of a match: the HUD picture of the local
// player's faction, the gameplay hints of the loading screen, the rain or
// snow over the camera, and the music and ambience started with the match.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "facilities/game_constants.h"
#include "facilities/game_paths.h"
#include "game/game.h"
#include "global/config.h"
#include "global/control_type.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "global/logger.h"
#include "graphics/rain_particle_system.h"
#include "graphics/renderer.h"
#include "graphics/snow_particle_system.h"
#include "graphics/texture2d.h"
#include "main/program/program_rates.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "sound/sound_renderer.h"
#include "type_instances/faction.h"
#include "types/faction_type.h"
#include "util/path_component.h"
#include "util/system_flags.h"
#include "world/tileset.h"
#include "world/world.h"

using Shared::PlatformCommon::isFileReadable;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The folder with a separator at its end (the folders here are never empty).
std::string withSlash(std::string folder) {
    Shared::PlatformCommon::ensureTrailingSlash(folder);
    return folder;
}

void traceHud(const char *format, const std::string &path) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf(format, __FILE_NAME__, __FUNCTION__, __LINE__, path.c_str());
    }
    SystemFlags::handleDebug(SystemFlags::debugSystem, format, __FILE_NAME__, __FUNCTION__, __LINE__, path.c_str());
}

// The faction whose HUD the local player sees: the first human slot, or the
// network slot that is this machine's.
std::string localFactionName(const GameSettings &settings) {
    for (int i = 0; i < settings.getFactionCount() && i < GameConstants::maxPlayers; ++i) {
        const ControlType control = settings.getFactionControl(i);
        if (control == ctHuman || (control == ctNetwork && i == settings.getThisFactionIndex())) {
            return settings.getFactionTypeName(i);
        }
    }
    return "";
}

const char *const hintFolder = "data/lang/hint/hint_";

// Rain and snow as the process steps the world: speeds are per world step.
const int rainParticleCount = 4000;
const float rainSpeedPerSecond = 12.0f;
const int snowParticleCount = 1200;
const float snowSpeedPerSecond = 1.5f;

}  // namespace

std::string Game::findHudFile(const GameSettings &settings) {
    const std::string techName = settings.getTech();
    const std::string factionName = localFactionName(settings);
    // Both become parts of the path: names from a host are plain names only.
    if (factionName.empty() || !Shared::Util::isSafePathComponent(techName) ||
        !Shared::Util::isSafePathComponent(factionName)) {
        return "";
    }
    const std::string scenarioFolder = scenarioFolderOf(settings.getScenarioDir());
    for (const std::string &techFolder : Config::getInstance().getPathListForType(ptTechs, scenarioFolder)) {
        const std::string folder = withSlash(withSlash(techFolder) + techName + "/factions/" + factionName);
        std::vector<std::string> names;
        Shared::PlatformCommon::findAll(folder + "hud*.*", names, false, false);
        // The folder's own order differs between file systems.
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) {
            const std::string candidate = folder + name;
            traceHud("In [%s::%s Line: %d] looking for a HUD [%s]\n", candidate);
            if (isFileReadable(candidate)) {
                traceHud("In [%s::%s Line: %d] found HUD image [%s]\n", candidate);
                return candidate;
            }
        }
    }
    return "";
}

void Game::loadHudTexture(const GameSettings &settings) {
    const std::string path = findHudFile(settings);
    Renderer *renderer = Renderer::getInitialised();
    if (path.empty() || renderer == nullptr) {
        return;
    }
    if (Shared::Graphics::Texture2D *texture = renderer->findTexture(path)) {
        gui.setHudTexture(texture);
    }
}

Game::HintFiles Game::findHintFiles(const std::string &dataPath, const std::string &userDataRoot,
                                    const std::string &language) {
    HintFiles files;
    files.defaultFile =
        getGameCustomCoreDataPath(dataPath, hintFolder + Lang::getDefaultLanguage() + ".lng");
    files.languageFile = getGameCustomCoreDataPath(dataPath, hintFolder + language + ".lng");
    if (!userDataRoot.empty()) {
        const std::string userLanguageFile = withSlash(userDataRoot) + hintFolder + language + ".lng";
        if (isFileReadable(userLanguageFile)) {
            files.languageFile = userLanguageFile;
        }
    }
    if (!isFileReadable(files.languageFile)) {
        files.languageFile = files.defaultFile;
    }
    return files;
}

void Game::loadLoadingScreenHints() {
    const std::string dataPath = getGameReadWritePath(gamePathKindData);
    const std::string userDataRoot = Config::getInstance().getString("UserData_Root", "");
    const HintFiles files = findHintFiles(dataPath, userDataRoot, Lang::getInstance().getLanguage());
    if (!isFileReadable(files.defaultFile)) {
        // The loading screen shows no hints; the match loads on.
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] file [%s] not found\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, files.defaultFile.c_str());
        return;
    }
    Logger::getInstance().loadGameHints(files.defaultFile, files.languageFile, true);
}

void Game::initWeather() {
    // A match watched by a lone observer shows no weather.
    if (world->getFactionCount() == 1 && world->getFaction(0)->getPersonalityType() == fptObserver) {
        withRainEffect = false;
    }
    Tileset *tileset = world->getTileset();
    Renderer *renderer = Renderer::getInitialised();
    Logger &logger = Logger::getInstance();
    const float stepsPerSecond = static_cast<float>(ProgramRates::updateFps > 0 ? ProgramRates::updateFps : GameConstants::updateFps);
    // The renderer's game scope owns a weather system once it is handed over;
    // without a window there is nothing to draw it.
    if (withRainEffect && renderer != nullptr && tileset->getWeather() == wRainy) {
        logger.add(Lang::getInstance().getString("LogScreenGameLoadingCreatingRainParticles"), true);
        Shared::Graphics::RainParticleSystem *rain = new Shared::Graphics::RainParticleSystem(rainParticleCount);
        rain->setSpeed(rainSpeedPerSecond / stepsPerSecond);
        rain->setPos(gameCamera.getPos());
        renderer->manageParticleSystem(rain, rsGame);
        weatherParticleSystem = rain;
    } else if (withRainEffect && renderer != nullptr && tileset->getWeather() == wSnowy) {
        logger.add(Lang::getInstance().getString("LogScreenGameLoadingCreatingSnowParticles"), true);
        Shared::Graphics::SnowParticleSystem *snow = new Shared::Graphics::SnowParticleSystem(snowParticleCount);
        snow->setSpeed(snowSpeedPerSecond / stepsPerSecond);
        snow->setPos(gameCamera.getPos());
        snow->setTexture(CoreData::getInstance().getSnowTexture());
        renderer->manageParticleSystem(snow, rsGame);
        weatherParticleSystem = snow;
    } else if (!withRainEffect && tileset->getWeather() == wRainy) {
        // No rain to see, so no rain to hear either; snow keeps its ambience.
        tileset->setWeather(wSunny);
    }
}

void Game::startMatchSounds() {
    Lang &lang = Lang::getInstance();
    Logger &logger = Logger::getInstance();
    SoundRenderer &soundRenderer = SoundRenderer::getInstance();
    soundRenderer.stopAllSounds(Config::getInstance().getInt("GameStartStopFadeSoundMilliseconds", "3500"));
    Tileset *tileset = world->getTileset();
    AmbientSoundSet *ambience = tileset->getAmbientSounds();
    Shared::Sound::StrSound *ambient = nullptr;
    if (tileset->getWeather() == wRainy && ambience->isEnabledRain()) {
        ambient = ambience->getRain();
    } else if (tileset->getWeather() == wSnowy && ambience->isEnabledSnow()) {
        ambient = ambience->getSnow();
    }
    if (ambient != nullptr) {
        logger.add(lang.getString("LogScreenGameLoadingStartingAmbient"), true);
        currentAmbientSound = ambient;
        soundRenderer.playAmbient(ambient);
    }
    // A host without a player plays no music; a player's faction may have none.
    if (!headlessServerMode && world->getFactionCount() > 0) {
        const Faction *own = world->getFaction(world->getThisFactionIndex());
        if (own != nullptr && own->getType() != nullptr && own->getType()->getMusic() != nullptr) {
            soundRenderer.playMusic(own->getType()->getMusic());
        }
    }
    logger.add(lang.getString("LogScreenGameLoadingLaunchGame"), false);
}

}}  // namespace Zorvan::Game
