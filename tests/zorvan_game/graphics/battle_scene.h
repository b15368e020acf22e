#pragma once

// Two armies of 100 mobile units each, one of each of the match's first two
// factions, sent at each other in the middle between the first two start
// locations, with two of the first faction's buildings burning (fire and
// smoke) behind its army: the battle that the battle view benchmark draws and
// the world drawing checks read back.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "world/map.h"
#include "world/world.h"

namespace ZorvanTest { namespace Battle {

using Zorvan::Game::Vec2i;

constexpr int armySize = 100;

// The faction's mobile unit types of one cell.
inline std::vector<const Zorvan::Game::UnitType *> mobileTypes(const Zorvan::Game::Faction &faction) {
    std::vector<const Zorvan::Game::UnitType *> types;
    const Zorvan::Game::FactionType *type = faction.getType();
    for (int t = 0; t < type->getUnitTypeCount(); ++t) {
        const Zorvan::Game::UnitType *unitType = type->getUnitType(t);
        if (unitType->hasSkillClass(Zorvan::Game::scMove) && unitType->getSize() == 1) types.push_back(unitType);
    }
    return types;
}

// Up to armySize units of the faction around at, each ordered to attack
// (or, without an attack, to move) towards enemy; the placed units.
inline std::vector<Zorvan::Game::Unit *> placeArmy(Zorvan::Game::World &world, Zorvan::Game::Faction &faction,
                                                   const Vec2i &at, const Vec2i &enemy) {
    using namespace Zorvan::Game;
    std::vector<Unit *> army;
    const std::vector<const UnitType *> types = mobileTypes(faction);
    for (int i = 0; i < armySize && !types.empty(); ++i) {
        Unit *unit = new Unit(world.getNextUnitId(&faction), new UnitPathBasic(), Vec2i(0, 0),
                              types[static_cast<std::size_t>(i) % types.size()], &faction, world.getMap(), 0);
        if (!world.placeUnit(at, 30, unit, false)) {
            delete unit;
            break;
        }
        unit->create(false);
        unit->born(nullptr);
        const CommandType *attack = unit->getType()->getFirstCommandTypeOfClass(ccAttack);
        const CommandType *order = attack != nullptr ? attack : unit->getType()->getFirstCommandTypeOfClass(ccMove);
        if (order != nullptr) unit->giveCommand(new Command(order, enemy));
        army.push_back(unit);
    }
    return army;
}

// Two of the faction's buildings that burn, put up beside at and brought
// below half their hit points, so that they show fire and smoke; the placed
// buildings.
inline std::vector<Zorvan::Game::Unit *> placeBurningBuildings(Zorvan::Game::World &world,
                                                               Zorvan::Game::Faction &faction, const Vec2i &at) {
    using namespace Zorvan::Game;
    std::vector<Unit *> buildings;
    const FactionType *type = faction.getType();
    for (int t = 0; t < type->getUnitTypeCount() && buildings.size() < 2; ++t) {
        const UnitType *unitType = type->getUnitType(t);
        if (!unitType->getProperty(pBurnable) || unitType->hasSkillClass(scMove)) continue;
        Unit *unit = new Unit(world.getNextUnitId(&faction), new UnitPathBasic(), Vec2i(0, 0), unitType, &faction,
                              world.getMap(), 0);
        if (!world.placeUnit(at, 20, unit, true)) {
            delete unit;
            continue;
        }
        unit->create(false);
        unit->born(nullptr);
        unit->setHp(unitType->getTotalMaxHp(unit->getTotalUpgrade()) / 3);
        unit->showDamageParticles();
        buildings.push_back(unit);
    }
    return buildings;
}

struct Scene {
    Vec2i middle;
    std::vector<Zorvan::Game::Unit *> burning;
    std::vector<Zorvan::Game::Unit *> armies[2];
};

// The battle put into the world; middle is the cell between the armies.
inline Scene placeBattle(Zorvan::Game::World &world) {
    Scene scene;
    const Vec2i first = world.getMap()->getStartLocation(0);
    const Vec2i second = world.getMap()->getStartLocation(1);
    scene.middle = Vec2i((first.x + second.x) / 2, (first.y + second.y) / 2);
    // Eight cells on either side of the middle, towards each start.
    const float dx = static_cast<float>(second.x - first.x);
    const float dy = static_cast<float>(second.y - first.y);
    const float length = std::max(1.0f, std::sqrt(dx * dx + dy * dy));
    const Vec2i offset(static_cast<int>(8.0f * dx / length), static_cast<int>(8.0f * dy / length));
    const Vec2i firstArmy(scene.middle.x - offset.x, scene.middle.y - offset.y);
    const Vec2i secondArmy(scene.middle.x + offset.x, scene.middle.y + offset.y);
    scene.burning = placeBurningBuildings(world, *world.getFaction(0),
                                          Vec2i(firstArmy.x - offset.x, firstArmy.y - offset.y));
    scene.armies[0] = placeArmy(world, *world.getFaction(0), firstArmy, secondArmy);
    scene.armies[1] = placeArmy(world, *world.getFaction(1), secondArmy, firstArmy);
    return scene;
}

}}  // namespace ZorvanTest::Battle
