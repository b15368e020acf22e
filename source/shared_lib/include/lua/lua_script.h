#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

struct lua_State;

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Shared { namespace Lua {

class LuaRunLimits;
class LuaScriptRandom;

// A C function callable from scripts: takes the state, returns its result count.
using LuaFunction = int (*)(lua_State *);

// The interpreter state of one match's scripts: the standard libraries inside
// the sandbox's fence, the engine's functions as globals, the scenario's code,
// and calls of its global functions by name. Every call from the engine into
// Lua carries no arguments; scripts read an event's details back through the
// engine's functions. Main thread only.
class LuaScript {
public:
    // Set when the player's setting DisableLuaSandbox reads true; states made
    // afterwards are not fenced. Nothing lowers it while the program runs.
    static bool sandboxDisabled;
    // Whether the Lua debug log is on (copied at start-up).
    static bool luaDebugEnabled;
    // The memory a state may take, in bytes.
    static std::size_t memoryLimit;
    // The Lua instructions one call from the engine may run (the code it
    // re-enters through engine functions included).
    static int64_t instructionLimit;
    // The wall-clock time one call from the engine may take, in milliseconds:
    // the last resort for work inside library functions, which runs no
    // instructions.
    static int64_t timeLimitMillis;

    // Throws talvor_runtime_error "Can not allocate lua state" when the
    // interpreter cannot be made.
    LuaScript();
    ~LuaScript();
    LuaScript(const LuaScript &) = delete;
    LuaScript &operator=(const LuaScript &) = delete;

    // Makes the function callable from scripts as the global name.
    void registerFunction(LuaFunction function, const std::string &name);
    // Compiles code as one chunk called name and runs it once. A fenced state
    // takes source text only. Throws talvor_runtime_error "Error loading lua
    // code: ..." or "Error initializing lua: ...".
    void loadCode(const std::string &code, const std::string &name);
    // Compiles code from source text as loadCode does, in a state of its own
    // within the memory limit, and runs nothing of it: a check of content
    // before a match takes it, safe on any thread. Throws
    // talvor_runtime_error "Error loading lua code: ..." with the compiler's
    // reason, which names the chunk.
    static void checkCompiles(const std::string &code, const std::string &name);
    // The two halves of calling the global function functionName, always used
    // as a pair. A global that holds no function is no error: nothing is called.
    // endCall throws talvor_runtime_error "Error calling lua function [name]
    // error: ..." when the function fails; the stack is as before beginCall.
    void beginCall(const std::string &functionName);
    void endCall();

    // The script's globals in a saved game: one "LuaScript" child of node per
    // global whose name does not begin with "_" and whose value is a boolean,
    // number, string or a table (not empty) of those; other globals are left
    // out. loadGame sets the globals of node's "LuaScript" children, every
    // number as a float; a broken child raises talvor_runtime_error and sets
    // no global.
    void saveGame(Shared::Xml::XmlNode *node);
    void loadGame(const Shared::Xml::XmlNode *node);

    lua_State *getLuaState() const { return luaState; }
    // The limits of the state, which also count what the engine keeps for
    // the script.
    LuaRunLimits &getRunLimits() const { return *runLimits; }
    // The generator of the script's math.random, seeded by the match.
    LuaScriptRandom &getScriptRandom() const { return *scriptRandom; }
    bool isSandboxed() const { return sandboxed; }

private:
    // "Runtime error: " and the text of the error value at the top of the stack.
    std::string errorToText(int status);
    std::string errorValueText();

    std::unique_ptr<LuaRunLimits> runLimits;
    std::unique_ptr<LuaScriptRandom> scriptRandom;
    lua_State *luaState = nullptr;
    int argumentCount = -1;
    std::string currentLuaFunction;
    bool currentLuaFunctionIsValid = false;
    // The names of the calls that run, one per depth of nested calls: each
    // keeps its room, so that a call (a timer event every second) allocates
    // nothing for its name. A deque, as a nested call must not move the
    // names of the calls around it.
    std::deque<std::string> runningCallNames;
    std::size_t runningCallDepth = 0;
    bool sandboxed = true;
};

}}  // namespace Shared::Lua
