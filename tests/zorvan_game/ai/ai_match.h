#pragma once

// A whole match of computer players on one of the game's own maps with its
// own tech tree and tileset, set up from the match settings as the game does
// and stepped frame by frame headless: the computer players' step, then the
// world frame with the key frame that applies their queued orders. Used by the
// match tests and the match benchmark; the caller provides the process's
// settings (Config) and the game's texts.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_interface.h"
#include "facilities/game_paths.h"
#include "game/game.h"
#include "global/config.h"
#include "global/control_type.h"
#include "global/game_settings.h"
#include "platform/common/cache_manager.h"
#include "platform/sdl/thread.h"
#include "type_instances/faction.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "util/checksum.h"
#include "util/headless_mode.h"
#include "world/world.h"

namespace ZorvanTest {

class AiMatch {
public:
    struct Setup {
        std::string sourceDir;  // the checkout: techs/, maps/ and tilesets/ beside each other
        std::string map;        // a map of maps/, without ".qvm"
        std::vector<Zorvan::Game::ControlType> players;  // one computer player per slot, start i
        bool aiThreads = true;  // "EnableAIWorkerThreads"
        int aiLogLevel = 0;     // "AiLog"
        std::string logFolder;  // where the AI logs go (with a trailing '/'); empty: the game's "logs" path
        // Added to every faction's starting stock of each harvested resource:
        // a rich start shows a whole match in fewer frames.
        int extraStartingResources = 0;
    };

    explicit AiMatch(const Setup &setup) {
        using namespace Zorvan::Game;
        const bool wasHeadless = Shared::Util::headlessMode;
        Shared::Util::headlessMode = true;
        Shared::Platform::setMainThreadId();
        Config &config = Config::getInstance();
        config.setString("DayTime", "1000", true);
        // The day clock and the fights may sound: the sound renderer reads
        // its volumes.
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            config.setString(key, "80", true);
        }
        config.setInt("AiLog", setup.aiLogLevel, true);
        config.setBool("AiRedir", false, true);
        config.setBool("EnableAIWorkerThreads", setup.aiThreads, true);
        if (!setup.logFolder.empty()) {
            typedef std::map<std::string, std::string> PathCache;
            Shared::PlatformCommon::CacheManager::getCachedItem<PathCache>(gamePathCacheKey)["logs"] = setup.logFolder;
        }
        game.reset(new Game());
        world.reset(new World());
        game->setWorld(world.get());
        Game::setInstance(game.get());
        Shared::Util::Checksum checksum;
        LoadedFileList files;
        world->loadTileset({setup.sourceDir + "tilesets/"}, "fenland", &checksum, files);
        world->loadTech({setup.sourceDir + "techs/"}, "emberfield", {"highguard", "marshfolk"}, &checksum, files);
        world->loadMap(setup.sourceDir + "maps/" + setup.map + ".qvm", &checksum);
        GameSettings *settings = game->getGameSettings();
        settings->setTech("emberfield");
        settings->setTileset("fenland");
        settings->setMap(setup.map);
        settings->setFactionCount(static_cast<int>(setup.players.size()));
        settings->setThisFactionIndex(-1);
        settings->setDefaultUnits(true);
        settings->setDefaultResources(true);
        for (int i = 0; i < static_cast<int>(setup.players.size()); ++i) {
            settings->setFactionTypeName(i, i % 2 == 0 ? "highguard" : "marshfolk");
            settings->setFactionControl(i, setup.players[static_cast<std::size_t>(i)]);
            settings->setTeam(i, i);
            settings->setStartLocationIndex(i, i);
        }
        world->init(game.get(), true, true);
        addStartingResources(setup.extraStartingResources);
        game->initComputerPlayers();
        Shared::Util::headlessMode = wasHeadless;
    }

    ~AiMatch() {
        game->endComputerPlayers();
        world.reset();
        Zorvan::Game::Game::setInstance(nullptr);
        game.reset();
    }
    AiMatch(const AiMatch &) = delete;
    AiMatch &operator=(const AiMatch &) = delete;

    // One world step: the world frame steps the computer players first and
    // ends with the key frame that applies their orders.
    void step() { world->update(); }

    // The factions that still have a unit counting for victory.
    int undefeatedFactionCount() const {
        int count = 0;
        for (int f = 0; f < world->getFactionCount(); ++f) {
            count += world->factionLostGame(f) ? 0 : 1;
        }
        return count;
    }

    Zorvan::Game::World *getWorld() const { return world.get(); }
    Zorvan::Game::Game *getGame() const { return game.get(); }
    Zorvan::Game::AiInterface *getAiInterface(int factionIndex) const { return game->getAiInterface(factionIndex); }

private:
    void addStartingResources(int amount) {
        using namespace Zorvan::Game;
        const TechTree *techTree = world->getTechTree();
        for (int f = 0; f < world->getFactionCount() && amount != 0; ++f) {
            for (int r = 0; r < techTree->getResourceTypeCount(); ++r) {
                const ResourceType *resourceType = techTree->getResourceType(r);
                if (resourceType->getClass() == rcTech || resourceType->getClass() == rcTileset) {
                    world->getFaction(f)->incResourceAmount(resourceType, amount);
                }
            }
        }
    }

    std::unique_ptr<Zorvan::Game::Game> game;
    std::unique_ptr<Zorvan::Game::World> world;
};

}  // namespace ZorvanTest
