// The script manager's markers, unit highlights and selection functions.
#include "game/script/script_manager.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

// Passes the script manager's marker, highlight and selection calls on to the match's world. Each
// method asks requireMatchWorld() anew and keeps no state of its own, so nothing here can refer to
// an earlier world. The marker methods change the order of the arguments: the world takes the
// position first, before the faction index.
void ScriptManager::addCellMarker(int factionIndex, const std::string &note, const std::string &textureFile,
                                  const Shared::Graphics::Vec2i &pos) {
    requireMatchWorld().addCellMarker(pos, factionIndex, note, textureFile);
}

void ScriptManager::removeCellMarker(int factionIndex, const Shared::Graphics::Vec2i &pos) {
    requireMatchWorld().removeCellMarker(pos, factionIndex);
}

void ScriptManager::showMarker(int flashCount, int factionIndex, const std::string &note,
                               const std::string &textureFile, const Shared::Graphics::Vec2i &pos) {
    // The flash count moves from the first place to the last; it and the faction index are both
    // ints, so a mix-up would still compile.
    requireMatchWorld().showMarker(pos, factionIndex, note, textureFile, flashCount);
}

void ScriptManager::highlightUnit(int unitId, float radius, float thickness, const Shared::Graphics::Vec4f &colour) {
    requireMatchWorld().highlightUnit(unitId, radius, thickness, colour);
}

void ScriptManager::unhighlightUnit(int unitId) { requireMatchWorld().unhighlightUnit(unitId); }

// The world's answer goes back through the Lua function, which turns it into 1 or 0.
bool ScriptManager::selectUnit(int unitId) { return requireMatchWorld().selectUnit(unitId); }

void ScriptManager::unselectUnit(int unitId) { requireMatchWorld().unselectUnit(unitId); }

void ScriptManager::addUnitToGroupSelection(int unitId, int groupIndex) {
    requireMatchWorld().addUnitToGroupSelection(unitId, groupIndex);
}

void ScriptManager::recallGroupSelection(int groupIndex) { requireMatchWorld().recallGroupSelection(groupIndex); }

void ScriptManager::removeUnitFromGroupSelection(int unitId, int groupIndex) {
    requireMatchWorld().removeUnitFromGroupSelection(unitId, groupIndex);
}

}}  // namespace Zorvan::Game
