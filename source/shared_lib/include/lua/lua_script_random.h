#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace Shared { namespace Lua {

// The generator behind a script's math.random and math.randomseed. Lua's own
// is seeded from the process (time and addresses), so two machines of one
// match would draw different numbers; this one starts from a seed the match
// gives and is saved with it, so that every machine, and a resumed match,
// draws the same (xoshiro256**, the generator Lua itself uses).
class LuaScriptRandom {
public:
    LuaScriptRandom() { seed(0, 0); }

    void seed(uint64_t first, uint64_t second);
    uint64_t next();

    // The state as text ("s0 s1 s2 s3" in hex) and back; fromText raises
    // talvor_runtime_error for a text of another shape or an all-zero state
    // (from which the generator never leaves).
    std::string toText() const;
    void fromText(const std::string &text);

    // Replaces math.random and math.randomseed of the state with ones that
    // draw from this generator; it must outlive the state.
    void install(lua_State *L);

private:
    uint64_t state[4];
};

}}  // namespace Shared::Lua
