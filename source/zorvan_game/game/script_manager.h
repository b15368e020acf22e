#pragma once

namespace Zorvan { namespace Game {

class Unit;

// Codes of ScriptManager::onUnitTriggerEvent.
enum UnitTriggerEvent {
    uteHpChanged = 1,
    uteEpChanged = 2,
    uteLevelChanged = 3,
    uteFieldChanged = 4,
    uteSkillChanged = 5
};

// The script events that units and factions raise. The scripting issue
// replaces this with the manager that runs the scenario's Lua functions; until
// then nothing is raised anywhere (every hook does nothing) and tests record
// the calls through an override.
class ScriptManager {
public:
    ScriptManager() = default;
    virtual ~ScriptManager() = default;
    ScriptManager(const ScriptManager &) = delete;
    ScriptManager &operator=(const ScriptManager &) = delete;

    virtual void onUnitCreated(const Unit * /*unit*/) {}
    virtual void onUnitDied(const Unit * /*unit*/) {}
    virtual void onUnitTriggerEvent(const Unit * /*unit*/, UnitTriggerEvent /*event*/) {}
    // The per-faction consume switch ("consumeEnabled"); on by default.
    virtual bool getConsumeEnabled(int /*factionIndex*/) const { return true; }
};

}}  // namespace Zorvan::Game
