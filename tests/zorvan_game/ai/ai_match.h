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

#include "../world/match_frame.h"
#include "../world/settings_match.h"
#include "ai/ai_interface.h"
#include "facilities/game_paths.h"
#include "game/game.h"
#include "global/config.h"
#include "global/control_type.h"
#include "platform/common/cache_manager.h"
#include "type_instances/faction.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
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

    explicit AiMatch(const Setup &setup) : headless(true) {
        using namespace Zorvan::Game;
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
        match.startFromSettings(matchSetup(setup));
        addStartingResources(setup.extraStartingResources);
        match.game->initComputerPlayers();
    }

    ~AiMatch() {
        match.game->endComputerPlayers();
        match.endMatch();
    }
    AiMatch(const AiMatch &) = delete;
    AiMatch &operator=(const AiMatch &) = delete;

    // One world step: the world frame steps the computer players first and
    // ends with the key frame that applies their orders.
    void step() { stepMatchFrame(*match.world); }

    // The factions that still have a unit counting for victory.
    int undefeatedFactionCount() const {
        int count = 0;
        for (int f = 0; f < match.world->getFactionCount(); ++f) {
            count += match.world->factionLostGame(f) ? 0 : 1;
        }
        return count;
    }

    Zorvan::Game::World *getWorld() const { return match.world.get(); }
    Zorvan::Game::Game *getGame() const { return match.game.get(); }
    Zorvan::Game::AiInterface *getAiInterface(int factionIndex) const {
        return match.game->getAiInterface(factionIndex);
    }

private:
    // The game's own tileset and tech tree, every slot on a team of its own.
    static SettingsMatch::Setup matchSetup(const Setup &setup) {
        SettingsMatch::Setup shared;
        shared.techFolders = {setup.sourceDir + "techs/"};
        shared.tech = "emberfield";
        shared.factionTypes = {"highguard", "marshfolk"};
        shared.tilesetFolders = {setup.sourceDir + "tilesets/"};
        shared.tileset = "fenland";
        shared.tilesetInSettings = true;
        shared.mapPath = setup.sourceDir + "maps/" + setup.map + ".qvm";
        shared.mapName = setup.map;
        const int count = static_cast<int>(setup.players.size());
        shared.slots = SettingsMatch::slotsInTurn(count, "highguard", "marshfolk", count);
        for (int i = 0; i < count; ++i) {
            shared.slots[static_cast<std::size_t>(i)].control = setup.players[static_cast<std::size_t>(i)];
        }
        shared.thisFactionIndex = -1;
        return shared;
    }

    void addStartingResources(int amount) {
        using namespace Zorvan::Game;
        World *world = match.world.get();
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

    // Held from before the match is set up until after it ended: the match
    // is stepped headless, as a headless server steps it.
    HeadlessFor headless;
    SettingsMatch match;
};

}  // namespace ZorvanTest
