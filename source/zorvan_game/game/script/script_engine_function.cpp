/*
 * Finds the running match's script manager for the engine function templates in the header and
 * passes their errors on to it, so that the header needs only a forward declaration of
 * ScriptManager.
 */
#include "game/script/script_engine_function.h"

#include <lua.hpp>

#include "game/script/script_manager.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

ScriptManager *ScriptEngineFunction::activeManager(const char *functionName) {
    ScriptManager *manager = ScriptManager::getActiveScriptManager();
    if (manager == nullptr) {
        // No match runs: nothing the function could act on.
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] engine function [%s] called while no script manager "
                                 "is active\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, functionName);
    }
    return manager;
}

// Lua takes the value on top of the stack as the single result; an empty stack gives none.
int ScriptEngineFunction::topResultCount(lua_State *L) { return lua_gettop(L) > 0 ? 1 : 0; }

void ScriptEngineFunction::report(ScriptManager &manager, lua_State *L, const std::exception &error,
                                  const char *sourceFile, const char *functionName, int line) {
    manager.reportError(L, error, sourceFile, functionName, line);
}

}}  // namespace Zorvan::Game
