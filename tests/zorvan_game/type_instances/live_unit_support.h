#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/script/script_manager.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "world/map.h"
#include "world/world.h"

namespace ZorvanTest {

// The script events units raise, in order: (unit id, event code), with the
// deaths as code 0.
class RecordingScript : public Zorvan::Game::ScriptManager {
public:
    void onUnitDied(const Zorvan::Game::Unit *unit) override { events.push_back({unit->getId(), 0}); }
    void onUnitTriggerEvent(const Zorvan::Game::Unit *unit, Zorvan::Game::UnitTriggerEvent event) override {
        events.push_back({unit->getId(), event});
    }
    bool getConsumeEnabled(int /*factionIndex*/) const override { return consumeEnabled; }
    void onUnitCreated(const Zorvan::Game::Unit *unit) override { createdUnitIds.push_back(unit->getId()); }

    // How often the unit raised the code.
    int count(int unitId, int code) const {
        int n = 0;
        for (const auto &event : events) {
            n += event.first == unitId && event.second == code ? 1 : 0;
        }
        return n;
    }

    std::vector<std::pair<int, int>> events;
    // The units the created-unit event named, in order.
    std::vector<int> createdUnitIds;
    bool consumeEnabled = true;
};

// A match for live units: a world whose map has the given surface size (the
// cell grid is twice as large), made the running game's world, and factions
// set up on it without worker threads unless asked.
class LiveMatch {
public:
    explicit LiveMatch(int surfaceWidth = 8, int surfaceHeight = 8) {
        world.getMap()->initGrid(surfaceWidth, surfaceHeight);
        game.setWorld(&world);
        Zorvan::Game::Game::setInstance(&game);
    }
    ~LiveMatch() { Zorvan::Game::Game::setInstance(nullptr); }
    LiveMatch(const LiveMatch &) = delete;
    LiveMatch &operator=(const LiveMatch &) = delete;

    Zorvan::Game::Faction *addFaction(const Zorvan::Game::FactionType *factionType, int team,
                                      const Zorvan::Game::TechTree *techTree = nullptr, bool giveResources = false,
                                      bool startWorker = false) {
        Zorvan::Game::Faction *faction = world.addFaction();
        const int index = world.getFactionCount() - 1;
        faction->init(factionType, Zorvan::Game::ctHuman, techTree, &world, index, team, index, index == 0,
                      giveResources, nullptr, startWorker);
        return faction;
    }

    // A unit the caller owns, not yet in its faction or on the map.
    std::unique_ptr<Zorvan::Game::Unit> newUnit(int id, const Zorvan::Game::UnitType *type,
                                                Zorvan::Game::Faction *faction, const Zorvan::Game::Vec2i &pos,
                                                int facing = 0) {
        return std::unique_ptr<Zorvan::Game::Unit>(new Zorvan::Game::Unit(
            id, new Zorvan::Game::UnitPathBasic(), pos, type, faction, world.getMap(), facing));
    }

    // A unit in its faction (which owns it) and on the map.
    Zorvan::Game::Unit *place(int id, const Zorvan::Game::UnitType *type, Zorvan::Game::Faction *faction,
                              const Zorvan::Game::Vec2i &pos, int facing = 0, bool applyStaticCosts = false) {
        Zorvan::Game::Unit *unit = newUnit(id, type, faction, pos, facing).release();
        unit->create(applyStaticCosts);
        return unit;
    }

    Zorvan::Game::Map *map() { return world.getMap(); }

    Zorvan::Game::World world;
    Zorvan::Game::Game game;
};

}  // namespace ZorvanTest
