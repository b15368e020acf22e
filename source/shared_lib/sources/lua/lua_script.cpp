/*
 * Owns one Lua state and runs scenario code in it. The constructor opens the standard libraries,
 * fences them unless the sandbox is off, then attaches the run limits and installs the
 * replacements that keep matches in step. Code is compiled and run by loadCode; later calls go
 * through beginCall, which leaves the function on the Lua stack, and endCall, which runs it with
 * the arguments counted in between. Lua errors are turned into text while their value is still on
 * the stack, then thrown as talvor_runtime_error.
 */
#include "lua/lua_script.h"

#include <cstdio>

#include "lua/fpu_double_mode_guard.h"
#include "lua/lua_key_order.h"
#include "lua/lua_pattern_guard.h"
#include "lua/lua_run_limits.h"
#include "lua/lua_script_random.h"
#include "lua_compat.h"
#include "lua_sandbox.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Lua {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

// Read when a script is constructed, which keeps the answer in its own sandboxed flag, so a later
// change leaves existing states as they are.
bool LuaScript::sandboxDisabled = false;
bool LuaScript::luaDebugEnabled = false;
std::size_t LuaScript::memoryLimit = std::size_t(256) * 1024 * 1024;
int64_t LuaScript::instructionLimit = 100000000;
int64_t LuaScript::timeLimitMillis = 5000;

namespace {

const char *const separatorLine = "=========================================================";

bool luaLogEnabled() {
    return SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled;
}

// luaL_tolstring may run a __tostring method, which may fail: it runs here
// under a protected call.
int valueToText(lua_State *L) {
    luaL_tolstring(L, 1, nullptr);
    return 1;
}

}  // namespace

LuaScript::LuaScript()
    : runLimits(new LuaRunLimits(memoryLimit, instructionLimit, timeLimitMillis)), scriptRandom(new LuaScriptRandom()) {
    FpuDoubleModeGuard guard;
    luaState = runLimits->newState();
    if (luaState == nullptr) {
        // A throw from the constructor means the destructor never runs, so lua_close is not
        // reached with a null state.
        throw talvor_runtime_error("Can not allocate lua state", false);
    }
    // Opens all the standard libraries. This has to come before the fence and the installs below:
    // scriptRandom->install, for one, does nothing when there is no math table yet.
    luaL_openselectedlibs(luaState, ~0, 0);
    argumentCount = -1;
    sandboxed = !sandboxDisabled;
    if (sandboxed) {
        LuaSandbox::fence(luaState);
    } else {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "Lua state made WITHOUT its sandbox (DisableLuaSandbox is on): scenario "
                                 "scripts can reach files, programs and the environment of this computer\n");
    }
    runLimits->attach(luaState);
    // What a script sees must be the same on every machine of the match.
    LuaKeyOrder::install(luaState);
    LuaPatternGuard::install(luaState);
    scriptRandom->install(luaState);
    lua_settop(luaState, 0);
}

LuaScript::~LuaScript() {
    FpuDoubleModeGuard guard;
    // Members are destroyed after this body, so the generator that math.random points to still
    // exists if a finalizer draws from it during the close.
    lua_close(luaState);
}

// Sets a global, replacing one of the same name. A chunk that uses the function at its top level
// needs it registered before loadCode, which runs the chunk at once.
void LuaScript::registerFunction(LuaFunction function, const std::string &name) {
    FpuDoubleModeGuard guard;
    if (luaLogEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d] functionName [%s]\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, name.c_str());
    }
    lua_pushcclosure(luaState, function, 0);
    lua_setglobal(luaState, name.c_str());
}

void LuaScript::loadCode(const std::string &code, const std::string &name) {
    FpuDoubleModeGuard guard;
    LuaRunLimits::ScriptCall call(*runLimits);
    // Mode "t" takes source text alone, so a sandboxed state refuses a precompiled chunk with a
    // syntax error; "bt" takes both.
    int status = luaL_loadbufferx(luaState, code.data(), code.size(), name.c_str(), sandboxed ? "t" : "bt");
    if (status != LUA_OK) {
        const std::string text = errorToText(status);
        lua_pop(luaState, 1);
        std::printf("%s\nError loading lua code: %s\nFunction name [%s]\ncode:\n%s\n%s\n", separatorLine,
                    text.c_str(), name.c_str(), code.c_str(), separatorLine);
        throw talvor_runtime_error("Error loading lua code: " + text, true);
    }
    if (luaLogEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d] name [%s], errorCode = %d\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, name.c_str(), 0);
    }
    // Results of the chunk are dropped. Globals it set before an error stay set, as a protected
    // call undoes none of them.
    status = lua_pcall(luaState, 0, 0, 0);
    if (status != LUA_OK) {
        const std::string text = errorToText(status);
        lua_pop(luaState, 1);
        std::printf("%s\nError calling lua pcall: %s\n%s\n", separatorLine, text.c_str(), separatorLine);
        throw talvor_runtime_error("Error initializing lua: " + text, true);
    }
    if (luaLogEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d] name [%s], errorCode = %d\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, name.c_str(), 0);
    }
}

// Compiles in a throwaway state and never runs the code, so a syntax error is found but a call to
// an unknown function is not.
void LuaScript::checkCompiles(const std::string &code, const std::string &name) {
    FpuDoubleModeGuard guard;
    LuaRunLimits limits(memoryLimit, instructionLimit, timeLimitMillis);
    lua_State *state = limits.newState();
    if (state == nullptr) {
        throw talvor_runtime_error("Can not allocate lua state", false);
    }
    const int status = luaL_loadbufferx(state, code.data(), code.size(), name.c_str(), "t");
    std::string text;
    if (status != LUA_OK) {
        const char *reason = lua_tostring(state, -1);
        // Copies the message, whose memory belongs to the state and is gone after lua_close.
        text = std::string(status == LUA_ERRSYNTAX ? "Syntax error" : "Memory allocation error") + ": " +
               (reason != nullptr ? reason : "");
    }
    lua_close(state);
    if (status != LUA_OK) {
        throw talvor_runtime_error("Error loading lua code: " + text, true);
    }
}

void LuaScript::beginCall(const std::string &functionName) {
    FpuDoubleModeGuard guard;
    currentLuaFunction = functionName;
    if (luaLogEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d] functionName [%s]\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, functionName.c_str());
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugPerformance).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugPerformance, "In [%s::%s Line: %d] functionName [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, functionName.c_str());
    }
    lua_getglobal(luaState, functionName.c_str());
    // A missing function is no error: the nil stays on the stack as a placeholder and endCall
    // drops it.
    currentLuaFunctionIsValid = lua_isfunction(luaState, -1);
    // Must match the number of values pushed above the function by the time endCall runs, since
    // both lua_pcall and the pop there rely on it.
    argumentCount = 0;
}

void LuaScript::endCall() {
    FpuDoubleModeGuard guard;
    // The function may raise events whose handlers call beginCall again: the
    // name of this call is kept before it runs.
    if (runningCallNames.size() <= runningCallDepth) runningCallNames.emplace_back();
    // One slot per nesting depth: an outer call uses slot 0, and a call made from its handler uses
    // slot 1.
    std::string &functionName = runningCallNames[runningCallDepth];
    functionName = currentLuaFunction;
    // Lowers the depth again on the early return and on a throw as well.
    struct DepthGuard {
        std::size_t &depth;
        explicit DepthGuard(std::size_t &depth) : depth(depth) { ++depth; }
        ~DepthGuard() { --depth; }
    } depthGuard(runningCallDepth);
    if (luaLogEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugLUA,
                                 "In [%s::%s Line: %d] currentLuaFunction [%s], currentLuaFunctionIsValid = %d\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, functionName.c_str(),
                                 currentLuaFunctionIsValid);
    }
    if (!currentLuaFunctionIsValid) {
        // Drops the arguments and the value beneath them: with two arguments, three values.
        lua_pop(luaState, argumentCount + 1);
        return;
    }
    LuaRunLimits::ScriptCall call(*runLimits);
    // Takes the function and its arguments off the stack whether it succeeds or fails; a failure
    // leaves one error value in their place.
    const int status = lua_pcall(luaState, argumentCount, 0, 0);
    if (status != LUA_OK) {
        const std::string text = errorToText(status);
        lua_pop(luaState, 1);
        throw talvor_runtime_error("Error calling lua function [" + functionName + "] error: " + text, true);
    }
}

// Expects the error value on top of the stack and leaves it there for the caller to pop.
std::string LuaScript::errorToText(int status) {
    std::string text;
    switch (status) {
    case LUA_ERRRUN:
        text = "Runtime error";
        break;
    case LUA_ERRSYNTAX:
        text = "Syntax error";
        break;
    case LUA_ERRMEM:
        text = "Memory allocation error";
        break;
    case LUA_ERRERR:
        text = "Error while running the error handler";
        break;
    default:
        text = "Unknown LUA error" + std::to_string(status);
        break;
    }
    // A stop refused memory or raised again on the way out: its reason is
    // the one to show, whatever the error value became.
    if (runLimits->isStopped()) {
        // Returning here also skips errorValueText, so no __tostring method runs after a stop.
        return "Runtime error: " + runLimits->stopText();
    }
    return text + ": " + errorValueText();
}

std::string LuaScript::errorValueText() {
    if (lua_type(luaState, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char *text = lua_tolstring(luaState, -1, &length);
        return std::string(text, length);
    }
    const std::string typeName = luaL_typename(luaState, -1);
    lua_pushcfunction(luaState, valueToText);
    // Passes a copy, so the original error value stays below for the caller.
    lua_pushvalue(luaState, -2);
    int status = LUA_OK;
    {
        LuaRunLimits::ScriptCall call(*runLimits);
        status = lua_pcall(luaState, 1, 1, 0);
    }
    // Kept when the conversion fails, as when a table's __tostring raises an error itself; a plain
    // number such as 42 converts to "42".
    std::string text = "(an error value of type " + typeName + " without text)";
    if (status == LUA_OK && lua_type(luaState, -1) == LUA_TSTRING) {
        text = lua_tostring(luaState, -1);
    }
    // Removes the converted text or the second error, whichever the call left.
    lua_pop(luaState, 1);
    return text;
}

}}  // namespace Shared::Lua
