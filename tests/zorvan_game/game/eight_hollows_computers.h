#pragma once

// A match on the game's eight-player map of a player who gives no order
// against computer players of every level, and the moment such a match is
// worth saving: while the computer players produce and fight.

#include "ai/ai_interface.h"
#include "game/game.h"
#include "global/game_settings.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/skill_type.h"
#include "world/world.h"

namespace ZorvanTest {

// Slot 0 is the player; the computer players follow in the levels' turn
// (easy, normal, ultra, mega; a lone one is mega), each on a team of its own.
inline Zorvan::Game::GameSettings eightHollowsAgainstComputers(int computers) {
    using namespace Zorvan::Game;
    const ControlType levels[] = {ctCpuEasy, ctCpu, ctCpuUltra, ctCpuMega};
    const char *factions[] = {"highguard", "marshfolk"};
    GameSettings settings;
    settings.setTech("emberfield");
    settings.setTileset("fenland");
    settings.setMap("eight_hollows");
    settings.setFactionCount(computers + 1);
    settings.setThisFactionIndex(0);
    settings.setDefaultUnits(true);
    settings.setDefaultResources(true);
    settings.setNetworkFramePeriod(5);
    for (int i = 0; i <= computers; ++i) {
        settings.setFactionTypeName(i, factions[i % 2]);
        settings.setFactionControl(i, i == 0 ? ctHuman : computers == 1 ? ctCpuMega : levels[(i - 1) % 4]);
        settings.setTeam(i, i);
        settings.setStartLocationIndex(i, i);
    }
    return settings;
}

// Whether a computer player's unit is producing and one is attacking, and
// (when asked) a computer player has seen enemies gather near its home.
inline bool computersProduceAndFight(const Zorvan::Game::Game &game, bool alertNeeded) {
    using namespace Zorvan::Game;
    const World &world = *game.getWorld();
    bool produces = false;
    bool fights = false;
    bool alerted = false;
    for (int f = 1; f < world.getFactionCount(); ++f) {
        alerted = alerted || !game.getAiInterface(f)->getEnemyAlertPositions().empty();
        const Faction *faction = world.getFaction(f);
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            const SkillClass skill = faction->getUnit(i)->getCurrSkill()->getClass();
            produces = produces || skill == scProduce;
            fights = fights || skill == scAttack;
        }
    }
    return produces && fights && (alerted || !alertNeeded);
}

}  // namespace ZorvanTest
