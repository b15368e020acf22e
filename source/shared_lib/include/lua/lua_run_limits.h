#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;
struct lua_Debug;

namespace Shared { namespace Lua {

// Keeps a runaway scenario script from taking the match with it. The state's
// memory (with what the engine keeps for the script) is counted and capped,
// and an instruction-count hook ends a call from the engine into Lua that runs
// too long, counted over all its coroutines; a clock, looked at by the hook
// and the allocator, ends one that spends too long inside library functions.
// Any of them ends that call with a script error, and the state stays usable
// for the next one. Once a call has hit a
// limit, every later hook in it raises again, and the state's protected calls
// (pcall, xpcall, coroutine.resume) pass that error on instead of catching it,
// so a script cannot swallow its own stop.
class LuaRunLimits {
public:
    LuaRunLimits(std::size_t memoryLimit, int64_t instructionLimit, int64_t timeLimitMillis);
    LuaRunLimits(const LuaRunLimits &) = delete;
    LuaRunLimits &operator=(const LuaRunLimits &) = delete;

    // A state whose memory is counted by these limits; null when it cannot be made.
    lua_State *newState();
    // Puts the instruction hook on the state and replaces its protected calls
    // with ones that pass a stop on; after the standard libraries are open.
    void attach(lua_State *L);
    // The limits a state was made with; null for a state made elsewhere.
    static LuaRunLimits *fromState(lua_State *L);

    // Raises the error that ends a stopped call (a Lua error: call it only
    // where Lua may jump).
    static int raiseStop(lua_State *L);
    // Why the current call was stopped.
    std::string stopText() const;

    std::size_t getMemoryUsed() const { return memoryUsed; }
    // Counts instructions run outside the hook's view against the current
    // call; raises the stop (a Lua error) when the budget is spent.
    void charge(lua_State *L, int64_t instructions);
    // What the current call may still run; outside a call, no bound.
    int64_t instructionsLeft() const;
    // Memory the engine keeps on the script's behalf (its saved data, its
    // messages): counted against the cap until released.
    void keepElsewhere(std::size_t bytes);
    void releaseElsewhere(std::size_t bytes);
    // Whether that much more memory stays within the cap.
    bool hasRoomFor(std::size_t bytes) const;
    // Whether the current call from the engine has hit a limit.
    bool isStopped() const { return stopped; }

    // One call from the engine into Lua (loading code, calling a function). The
    // outermost one starts a fresh instruction budget; a script that re-enters
    // Lua through an engine function spends the budget of the call it is in.
    class ScriptCall {
    public:
        explicit ScriptCall(LuaRunLimits &limits);
        ~ScriptCall();
        ScriptCall(const ScriptCall &) = delete;
        ScriptCall &operator=(const ScriptCall &) = delete;

    private:
        LuaRunLimits &limits;
        bool savedAllocationsExempt;
    };

    // One engine function that a script called. Its allocations are never
    // refused: a refusal raises a Lua error, which would jump over the engine's
    // C++ frames. The cap applies again as soon as the script runs on.
    class EngineCall {
    public:
        explicit EngineCall(lua_State *L);
        ~EngineCall();
        EngineCall(const EngineCall &) = delete;
        EngineCall &operator=(const EngineCall &) = delete;

    private:
        LuaRunLimits *limits;
        bool savedAllocationsExempt = false;
    };

private:
    static void *allocate(void *userData, void *block, std::size_t oldSize, std::size_t newSize);
    static void countHook(lua_State *L, lua_Debug *record);

    enum class StopReason { instructions, memory, time };

    // Whether the current call has run past its time (and is so stopped).
    bool pastDeadline();

    std::size_t memoryLimit;
    int64_t instructionLimit;
    int64_t timeLimitMillis;
    std::size_t memoryUsed = 0;
    std::size_t keptElsewhere = 0;
    int64_t instructionsRun = 0;
    int64_t deadlineMillis = 0;
    unsigned allocationsSinceClock = 0;
    int callDepth = 0;
    bool allocationsExempt = false;
    bool stopped = false;
    StopReason stopReason = StopReason::instructions;
};

}}  // namespace Shared::Lua
