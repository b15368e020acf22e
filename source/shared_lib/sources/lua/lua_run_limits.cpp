#include "lua/lua_run_limits.h"

#include <cstdio>
#include <cstdlib>

#include "lua_compat.h"

namespace Shared { namespace Lua {

namespace {

// Instructions between two runs of the hook: often enough to stop a loop at
// once, rarely enough to cost nothing measurable.
const int hookInterval = 1000;

int atPanic(lua_State *L) {
    const char *message = lua_tostring(L, -1);
    std::fprintf(stderr, "Unprotected error in a Lua call: %s\n", message != nullptr ? message : "(no text)");
    return 0;
}

// The end of pcall and xpcall, also as the continuation after a yield inside
// them: a stopped call passes its error on; any other error gives false and
// the error value, as the standard ones do.
int finishProtectedCall(lua_State *L, int status, lua_KContext extra) {
    if (status != LUA_OK && status != LUA_YIELD) {
        LuaRunLimits *limits = LuaRunLimits::fromState(L);
        if (limits != nullptr && limits->isStopped()) {
            return LuaRunLimits::raiseStop(L);
        }
        lua_pushboolean(L, 0);
        lua_pushvalue(L, -2);
        return 2;
    }
    return lua_gettop(L) - static_cast<int>(extra);
}

int guardedPcall(lua_State *L) {
    luaL_checkany(L, 1);
    lua_pushboolean(L, 1);
    lua_insert(L, 1);
    const int status = lua_pcallk(L, lua_gettop(L) - 2, LUA_MULTRET, 0, 0, finishProtectedCall);
    return finishProtectedCall(L, status, 0);
}

int guardedXpcall(lua_State *L) {
    const int count = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushboolean(L, 1);
    lua_pushvalue(L, 1);
    lua_rotate(L, 3, 2);
    const int status = lua_pcallk(L, count - 2, LUA_MULTRET, 2, 2, finishProtectedCall);
    return finishProtectedCall(L, status, 2);
}

// coroutine.resume through the standard one (the upvalue): an error that
// stopped the call inside the coroutine goes on in the resumer.
int guardedResume(lua_State *L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    LuaRunLimits *limits = LuaRunLimits::fromState(L);
    if (limits != nullptr && limits->isStopped() && !lua_toboolean(L, 1)) {
        return LuaRunLimits::raiseStop(L);
    }
    return lua_gettop(L);
}

}  // namespace

LuaRunLimits::LuaRunLimits(std::size_t memoryLimit, int64_t instructionLimit)
    : memoryLimit(memoryLimit), instructionLimit(instructionLimit) {}

lua_State *LuaRunLimits::newState() {
    lua_State *L = lua_newstate(allocate, this);
    if (L != nullptr) {
        lua_atpanic(L, atPanic);
    }
    return L;
}

void LuaRunLimits::attach(lua_State *L) {
    lua_sethook(L, countHook, LUA_MASKCOUNT, hookInterval);
    lua_pushcfunction(L, guardedPcall);
    lua_setglobal(L, "pcall");
    lua_pushcfunction(L, guardedXpcall);
    lua_setglobal(L, "xpcall");
    if (lua_getglobal(L, LUA_COLIBNAME) == LUA_TTABLE && lua_getfield(L, -1, "resume") == LUA_TFUNCTION) {
        lua_pushcclosure(L, guardedResume, 1);
        lua_setfield(L, -2, "resume");
    } else {
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

LuaRunLimits *LuaRunLimits::fromState(lua_State *L) {
    void *userData = nullptr;
    return lua_getallocf(L, &userData) == allocate ? static_cast<LuaRunLimits *>(userData) : nullptr;
}

void *LuaRunLimits::allocate(void *userData, void *block, std::size_t oldSize, std::size_t newSize) {
    LuaRunLimits *limits = static_cast<LuaRunLimits *>(userData);
    // For a new block oldSize names the kind of object, not a size.
    const std::size_t heldSize = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        limits->memoryUsed -= heldSize;
        return nullptr;
    }
    // Lua relies on shrinking never failing.
    if (newSize > heldSize && !limits->allocationsExempt &&
        limits->memoryUsed - heldSize + newSize > limits->memoryLimit) {
        if (limits->callDepth > 0) {
            limits->stopped = true;
            limits->stoppedByMemory = true;
        }
        return nullptr;
    }
    void *result = std::realloc(block, newSize);
    if (result != nullptr) {
        limits->memoryUsed = limits->memoryUsed - heldSize + newSize;
    }
    return result;
}

void LuaRunLimits::countHook(lua_State *L, lua_Debug *) {
    LuaRunLimits *limits = fromState(L);
    if (limits == nullptr || limits->callDepth == 0) {
        return;
    }
    limits->instructionsRun += hookInterval;
    if (limits->instructionsRun > limits->instructionLimit) {
        limits->stopped = true;
    }
    if (limits->stopped) {
        raiseStop(L);
    }
}

int LuaRunLimits::raiseStop(lua_State *L) {
    LuaRunLimits *limits = fromState(L);
    char message[160];
    if (limits->stoppedByMemory) {
        std::snprintf(message, sizeof(message), "script stopped: it needs more than %zu bytes of memory",
                      limits->memoryLimit);
    } else {
        std::snprintf(message, sizeof(message),
                      "script stopped: it ran more than %lld instructions without returning to the game",
                      static_cast<long long>(limits->instructionLimit));
    }
    lua_pushstring(L, message);
    return lua_error(L);
}

LuaRunLimits::ScriptCall::ScriptCall(LuaRunLimits &limits)
    : limits(limits), savedAllocationsExempt(limits.allocationsExempt) {
    if (limits.callDepth == 0) {
        limits.instructionsRun = 0;
        limits.stopped = false;
        limits.stoppedByMemory = false;
    }
    ++limits.callDepth;
    limits.allocationsExempt = false;
}

LuaRunLimits::ScriptCall::~ScriptCall() {
    --limits.callDepth;
    limits.allocationsExempt = savedAllocationsExempt;
}

LuaRunLimits::EngineCall::EngineCall(lua_State *L) : limits(fromState(L)) {
    if (limits != nullptr) {
        savedAllocationsExempt = limits->allocationsExempt;
        limits->allocationsExempt = true;
    }
}

LuaRunLimits::EngineCall::~EngineCall() {
    if (limits != nullptr) {
        limits->allocationsExempt = savedAllocationsExempt;
    }
}

}}  // namespace Shared::Lua
