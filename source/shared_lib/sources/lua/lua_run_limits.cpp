#include "lua/lua_run_limits.h"

#include <algorithm>
#include <chrono>
#include <climits>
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

// The message handler of xpcall, with the script's own as upvalue. After a
// stop the script's handler is not run: it would run unmetered, as the hook
// that raised the stop is off until the error has left it.
int guardedMessageHandler(lua_State *L) {
    LuaRunLimits *limits = LuaRunLimits::fromState(L);
    if (limits != nullptr && limits->isStopped()) {
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int guardedXpcall(lua_State *L) {
    const int count = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, guardedMessageHandler, 1);
    lua_replace(L, 2);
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

// coroutine.create and coroutine.wrap through the standard ones (the
// upvalue). A new coroutine starts its own count to the next hook, so the
// instructions it runs before it ends may never reach one: each is charged
// that interval up front, which keeps one budget for the whole state.
int chargedCoroutine(lua_State *L) {
    if (LuaRunLimits *limits = LuaRunLimits::fromState(L)) {
        limits->charge(L, hookInterval);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Replaces the function name of the library table at the top with the guard,
// which gets the standard one as upvalue.
void guardLibraryFunction(lua_State *L, const char *name, lua_CFunction guard) {
    if (lua_getfield(L, -1, name) == LUA_TFUNCTION) {
        lua_pushcclosure(L, guard, 1);
        lua_setfield(L, -2, name);
    } else {
        lua_pop(L, 1);
    }
}

int64_t monotonicMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LuaRunLimits::LuaRunLimits(std::size_t memoryLimit, int64_t instructionLimit, int64_t timeLimitMillis)
    : memoryLimit(memoryLimit), instructionLimit(instructionLimit), timeLimitMillis(timeLimitMillis) {}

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
    if (lua_getglobal(L, LUA_COLIBNAME) == LUA_TTABLE) {
        guardLibraryFunction(L, "resume", guardedResume);
        guardLibraryFunction(L, "create", chargedCoroutine);
        guardLibraryFunction(L, "wrap", chargedCoroutine);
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
    if (newSize > heldSize && !limits->allocationsExempt) {
        if (limits->memoryUsed + limits->keptElsewhere - heldSize + newSize > limits->memoryLimit) {
            if (limits->callDepth > 0) {
                limits->stopped = true;
                limits->stopReason = StopReason::memory;
            }
            return nullptr;
        }
        // Library functions that only allocate run no instruction: the clock
        // is looked at here too, now and then.
        if (limits->callDepth > 0 && (++limits->allocationsSinceClock & 255) == 0 && limits->pastDeadline()) {
            return nullptr;
        }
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
    limits->charge(L, hookInterval);
    if (limits->pastDeadline() || limits->stopped) {
        raiseStop(L);
    }
}

void LuaRunLimits::charge(lua_State *L, int64_t instructions) {
    if (callDepth == 0) {
        return;
    }
    instructionsRun += instructions;
    if (instructionsRun > instructionLimit) {
        stopped = true;
    }
    if (stopped) {
        raiseStop(L);
    }
}

int64_t LuaRunLimits::instructionsLeft() const {
    if (callDepth == 0) {
        return INT64_MAX;
    }
    return instructionsRun < instructionLimit ? instructionLimit - instructionsRun : 0;
}

bool LuaRunLimits::pastDeadline() {
    if (!stopped && monotonicMillis() > deadlineMillis) {
        stopped = true;
        stopReason = StopReason::time;
    }
    return stopped && stopReason == StopReason::time;
}

void LuaRunLimits::keepElsewhere(std::size_t bytes) {
    keptElsewhere += bytes;
}

void LuaRunLimits::releaseElsewhere(std::size_t bytes) {
    keptElsewhere -= std::min(bytes, keptElsewhere);
}

bool LuaRunLimits::hasRoomFor(std::size_t bytes) const {
    return memoryUsed + keptElsewhere + bytes <= memoryLimit;
}

namespace {

// Apart from raiseStop: no C++ object may live across the jump of lua_error.
void pushStopText(lua_State *L, const LuaRunLimits &limits) {
    const std::string text = limits.stopText();
    lua_pushlstring(L, text.data(), text.size());
}

}  // namespace

int LuaRunLimits::raiseStop(lua_State *L) {
    pushStopText(L, *fromState(L));
    return lua_error(L);
}

std::string LuaRunLimits::stopText() const {
    char message[160];
    if (stopReason == StopReason::memory) {
        std::snprintf(message, sizeof(message), "script stopped: it needs more than %zu bytes of memory", memoryLimit);
    } else if (stopReason == StopReason::time) {
        std::snprintf(message, sizeof(message),
                      "script stopped: it ran more than %lld milliseconds without returning to the game",
                      static_cast<long long>(timeLimitMillis));
    } else {
        std::snprintf(message, sizeof(message),
                      "script stopped: it ran more than %lld instructions without returning to the game",
                      static_cast<long long>(instructionLimit));
    }
    return message;
}

LuaRunLimits::ScriptCall::ScriptCall(LuaRunLimits &limits)
    : limits(limits), savedAllocationsExempt(limits.allocationsExempt) {
    if (limits.callDepth == 0) {
        limits.instructionsRun = 0;
        limits.stopped = false;
        limits.stopReason = StopReason::instructions;
        limits.deadlineMillis = monotonicMillis() + limits.timeLimitMillis;
    }
    ++limits.callDepth;
    limits.allocationsExempt = false;
}

LuaRunLimits::ScriptCall::~ScriptCall() {
    // A stop ends with the call it stopped.
    if (--limits.callDepth == 0) {
        limits.stopped = false;
    }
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
