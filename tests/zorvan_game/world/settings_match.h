#pragma once

// A match of content set up from its settings the way the game sets one up:
// a Game with its World as the game's instance, the tileset, tech tree and
// map loaded, the settings filled slot by slot, then the world's set-up
// (from a saved world node when one is given). Shared by the tests and the
// benchmarks, so it needs no test framework.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/game.h"
#include "global/control_type.h"
#include "global/game_settings.h"
#include "platform/sdl/thread.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "util/checksum.h"
#include "util/headless_mode.h"
#include "world/world.h"
#include "xml/xml_node.h"

namespace ZorvanTest {

// Sets the headless-server flag for its own lifetime.
class HeadlessFor {
public:
    explicit HeadlessFor(bool value) : saved(Shared::Util::headlessMode) { Shared::Util::headlessMode = value; }
    ~HeadlessFor() { Shared::Util::headlessMode = saved; }
    HeadlessFor(const HeadlessFor &) = delete;
    HeadlessFor &operator=(const HeadlessFor &) = delete;

private:
    bool saved;
};

class SettingsMatch {
public:
    struct Slot {
        std::string factionType;
        Zorvan::Game::ControlType control = Zorvan::Game::ctHuman;
        int team = 0;
        int startLocation = 0;
    };

    struct Setup {
        std::vector<std::string> techFolders;
        std::string tech;
        std::set<std::string> factionTypes;  // the tech tree's faction types to load
        std::vector<std::string> tilesetFolders;
        std::string tileset;  // empty: no tileset is loaded
        std::string mapPath;
        // The names the settings carry beside the tech tree's: the game
        // names them all, a test may leave them out.
        bool tilesetInSettings = false;
        std::string mapName;  // empty: not named
        std::vector<Slot> slots;
        int factionCount = -1;  // -1: one faction per slot; a test may ask for more or fewer
        int thisFactionIndex = 0;
        bool defaultUnits = true;
        bool defaultResources = true;
        // The saved world to resume (it must outlive the set-up), or null.
        const Shared::Xml::XmlNode *savedWorld = nullptr;
    };

    // count slots playing the two faction types in turn, slot i at start
    // location i on team i % teamCount, all human.
    static std::vector<Slot> slotsInTurn(int count, const std::string &even, const std::string &odd,
                                         int teamCount) {
        std::vector<Slot> slots(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            Slot &slot = slots[static_cast<std::size_t>(i)];
            slot.factionType = i % 2 == 0 ? even : odd;
            slot.team = teamCount > 0 ? i % teamCount : i;
            slot.startLocation = i;
        }
        return slots;
    }

    SettingsMatch() = default;
    ~SettingsMatch() {
        if (game != nullptr || world != nullptr) {
            endMatch();
        }
    }
    SettingsMatch(const SettingsMatch &) = delete;
    SettingsMatch &operator=(const SettingsMatch &) = delete;

    // The whole set-up, with the calling thread as the match's main thread.
    void startFromSettings(const Setup &setup) {
        Shared::Platform::setMainThreadId();
        newGame();
        loadMatchContent(setup);
        applySettings(setup);
        initWorld(setup);
    }

    // A new Game with a new World as the game's instance; the match before
    // goes first.
    void newGame() {
        endMatch();
        game.reset(new Zorvan::Game::Game());
        world.reset(new Zorvan::Game::World());
        game->setWorld(world.get());
        Zorvan::Game::Game::setInstance(game.get());
    }

    // No renderer draws these matches: the tileset loads headless, without
    // its ground images.
    void loadMatchContent(const Setup &setup) {
        Shared::Util::Checksum checksum;
        Zorvan::Game::LoadedFileList files;
        if (!setup.tileset.empty()) {
            HeadlessFor headless(true);
            world->loadTileset(setup.tilesetFolders, setup.tileset, &checksum, files);
        }
        world->loadTech(setup.techFolders, setup.tech, setup.factionTypes, &checksum, files);
        world->loadMap(setup.mapPath, &checksum);
    }

    Zorvan::Game::GameSettings *applySettings(const Setup &setup) {
        Zorvan::Game::GameSettings *settings = game->getGameSettings();
        settings->setTech(setup.tech);
        if (setup.tilesetInSettings) {
            settings->setTileset(setup.tileset);
        }
        if (!setup.mapName.empty()) {
            settings->setMap(setup.mapName);
        }
        settings->setFactionCount(setup.factionCount >= 0 ? setup.factionCount
                                                          : static_cast<int>(setup.slots.size()));
        settings->setThisFactionIndex(setup.thisFactionIndex);
        settings->setDefaultUnits(setup.defaultUnits);
        settings->setDefaultResources(setup.defaultResources);
        for (std::size_t i = 0; i < setup.slots.size(); ++i) {
            const int index = static_cast<int>(i);
            settings->setFactionTypeName(index, setup.slots[i].factionType);
            settings->setFactionControl(index, setup.slots[i].control);
            settings->setTeam(index, setup.slots[i].team);
            settings->setStartLocationIndex(index, setup.slots[i].startLocation);
        }
        return settings;
    }

    void initWorld(const Setup &setup) {
        if (setup.savedWorld != nullptr) {
            world->setLoadWorldNode(setup.savedWorld);
        }
        world->init(game.get(), true, true);
    }

    // Up to perFaction more units of each faction, its mobile unit types of
    // size 1 in turn, placed within 60 cells of its start location; answers
    // how many were placed.
    int addMobileUnits(int perFaction) { return addMobileUnitsTo(*world, perFaction); }
    // The same for any world of a running match (a Game's own, for one).
    static int addMobileUnitsTo(Zorvan::Game::World &world, int perFaction) {
        return addMobileUnitsAround(world, perFaction, 60, [&world](const Zorvan::Game::Faction &faction) {
            return world.getMap()->getStartLocation(faction.getStartLocationIndex());
        });
    }
    // The same within radius cells of centreOf(faction).
    template <typename CentreOf>
    static int addMobileUnitsAround(Zorvan::Game::World &world, int perFaction, int radius, CentreOf centreOf) {
        using namespace Zorvan::Game;
        int added = 0;
        for (int f = 0; f < world.getFactionCount(); ++f) {
            Faction *faction = world.getFaction(f);
            const FactionType *type = faction->getType();
            std::vector<const UnitType *> mobile;
            for (int t = 0; t < type->getUnitTypeCount(); ++t) {
                if (type->getUnitType(t)->hasSkillClass(scMove) && type->getUnitType(t)->getSize() == 1) {
                    mobile.push_back(type->getUnitType(t));
                }
            }
            const Vec2i centre = centreOf(*faction);
            for (int i = 0; i < perFaction && !mobile.empty(); ++i) {
                Unit *unit = new Unit(world.getNextUnitId(faction), new UnitPathBasic(), Vec2i(0, 0),
                                      mobile[static_cast<std::size_t>(i) % mobile.size()], faction, world.getMap(),
                                      0);
                if (!world.placeUnit(centre, radius, unit, false)) {
                    delete unit;
                    break;
                }
                unit->create(false);
                unit->born(nullptr);
                ++added;
            }
        }
        return added;
    }

    // The world goes before the game it belongs to.
    void endMatch() {
        world.reset();
        Zorvan::Game::Game::setInstance(nullptr);
        game.reset();
    }

    std::unique_ptr<Zorvan::Game::Game> game;
    std::unique_ptr<Zorvan::Game::World> world;
};

// The two-player twin_fords match of the shipped content: the local player's
// highguard in slot 0 against a marshfolk computer player (easy) in slot 1,
// each on its own team at its own start location.
inline Zorvan::Game::GameSettings twinFordsPlayerAgainstComputer() {
    Zorvan::Game::GameSettings settings;
    settings.setTech("emberfield");
    settings.setTileset("fenland");
    settings.setMap("twin_fords");
    settings.setFactionCount(2);
    settings.setThisFactionIndex(0);
    settings.setDefaultUnits(true);
    settings.setDefaultResources(true);
    for (int i = 0; i < 2; ++i) {
        settings.setFactionTypeName(i, i == 0 ? "highguard" : "marshfolk");
        settings.setFactionControl(i, i == 0 ? Zorvan::Game::ctHuman : Zorvan::Game::ctCpuEasy);
        settings.setTeam(i, i);
        settings.setStartLocationIndex(i, i);
    }
    return settings;
}

}  // namespace ZorvanTest
