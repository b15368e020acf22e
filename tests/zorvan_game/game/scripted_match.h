#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "../world/updater_match.h"
#include "game/script/script_manager.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "world/scenario.h"
#include "world/time_flow.h"

namespace ZorvanTest {

// While one lives, a runaway handler is stopped soon: after 2 million
// instructions or 16 MB (a script manager takes the limits when it is made).
class ShortScriptLimits {
public:
    ShortScriptLimits() {
        Shared::Lua::LuaScript::instructionLimit = 2000000;
        Shared::Lua::LuaScript::memoryLimit = 16 * 1024 * 1024;
    }
    ~ShortScriptLimits() {
        Shared::Lua::LuaScript::instructionLimit = savedInstructions;
        Shared::Lua::LuaScript::memoryLimit = savedMemory;
    }

private:
    const int64_t savedInstructions = Shared::Lua::LuaScript::instructionLimit;
    const std::size_t savedMemory = Shared::Lua::LuaScript::memoryLimit;
};

// What a scenario's note(text) recorded in its global table "fired", in
// order.
inline std::vector<std::string> scriptNotes(Zorvan::Game::ScriptManager &scriptManager) {
    std::vector<std::string> result;
    lua_State *L = scriptManager.getLuaScript().getLuaState();
    if (lua_getglobal(L, "fired") == LUA_TTABLE) {
        for (lua_Integer i = 1; lua_rawgeti(L, -1, i) == LUA_TSTRING; ++i) {
            result.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return result;
}

// A scenario's timer handler: the timer "ticker" (one firing each frame)
// notes every 40th firing with its seconds, any other timer each firing.
inline std::string tickerTimerHandler() {
    return R"(<timerTriggerEvent>
            if triggeredTimerEventId() == ticker then
                ticks = ticks + 1
                if ticks % 40 == 0 then note('second ' .. timerEventSecondsElapsed(ticker)) end
            else
                note('timer ' .. triggeredTimerEventId())
            end
        </timerTriggerEvent>)";
}

// A match on a 32 x 32 cell map whose events reach a real script manager.
// The scenario's handlers call note(text), which records "text@frame".
class ScriptedMatch : public UpdaterMatch {
protected:
    // Workers hit at a real pace (the fixture's harvest skill has no speed).
    void patchUnitType(const std::string &fileName, std::string &text) override {
        if (fileName == "worker.xml") {
            replaceAll(text, "<name value=\"harvest_skill\" />",
                       "<name value=\"harvest_skill\" /><speed value=\"300\" />");
        }
    }

    void bindScriptedMatch() { bindMatch(16, false, &manager); }

    // Loads a scenario with these handlers (and the note function) and starts
    // its scripts.
    void startScript(const std::string &handlers) {
        loadScenario(handlers);
        manager.init(&match->world, nullptr);
    }
    void loadScenario(const std::string &handlers) {
        const std::string file = root.write(
            "scenarios/events/events.xml",
            "<scenario><difficulty value=\"1\" /><players><player control=\"human\" faction=\"northmen\" "
            "team=\"1\" /></players><map value=\"fixture\" /><tileset value=\"fixture\" />"
            "<tech-tree value=\"fixture_tree\" /><default-units value=\"false\" />"
            "<default-resources value=\"true\" /><default-victory-conditions value=\"true\" /><scripts>"
            "<global>fired = {} function note(text) fired[#fired + 1] = text .. '@' .. getWorldFrameCount() "
            "end</global>" +
                handlers + "</scripts></scenario>");
        match->world.getScenario()->load(file);
    }

    // What note() recorded, in order.
    std::vector<std::string> notes() { return notesOf(manager); }
    static std::vector<std::string> notesOf(Zorvan::Game::ScriptManager &scriptManager) {
        return scriptNotes(scriptManager);
    }

    int frame() const { return match->world.getFrameCount(); }
    std::string at(const std::string &text) const { return text + "@" + std::to_string(frame()); }
    bool alive(int unitId) const {
        const Zorvan::Game::Unit *u = match->world.findUnitById(unitId);
        return u != nullptr && u->isAlive();
    }
    int hp(int unitId) const {
        const Zorvan::Game::Unit *u = match->world.findUnitById(unitId);
        return u != nullptr ? u->getHp() : 0;
    }
    Zorvan::Game::Vec2i pos(int unitId) const { return match->world.findUnitById(unitId)->getPos(); }
    int unitsOfType(const Zorvan::Game::Faction *faction, const char *typeName) const {
        int count = 0;
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            count += faction->getUnit(i)->getType()->getName(false) == typeName ? 1 : 0;
        }
        return count;
    }
    void putGold(const Zorvan::Game::Vec2i &cellPos, int amount) {
        using Zorvan::Game::Map;
        const Zorvan::Game::Vec2i corner = Map::toUnitCoords(Map::toSurfCoords(cellPos));
        std::unique_ptr<Zorvan::Game::Object> object(
            new Zorvan::Game::Object(nullptr, Shared::Graphics::Vec3f(corner.x, 0, corner.y), corner));
        object->setResource(resource("gold"), corner);
        object->getResource()->setAmount(amount);
        match->map()->getSurfaceCell(Map::toSurfCoords(cellPos))->setObject(std::move(object));
    }

    ShortScriptLimits scriptLimits;
    Zorvan::Game::ScriptManager manager;
};

}  // namespace ZorvanTest
