#pragma once

namespace Shared { namespace Lua {

// The interpreter computes in double precision, the simulation in single
// precision. While one of these lives the x87 unit runs at 53 bits; when it goes
// (also when an exception leaves the scope) the unit is set back to the game's
// 24 bits. Every other bit of the control word is kept, pending x87 exceptions
// are cleared and the SSE control register is reloaded with its own value at
// each switch, so both units are in a known state on either side.
class FpuDoubleModeGuard {
public:
    FpuDoubleModeGuard();
    ~FpuDoubleModeGuard();
    FpuDoubleModeGuard(const FpuDoubleModeGuard &) = delete;
    FpuDoubleModeGuard &operator=(const FpuDoubleModeGuard &) = delete;
};

}}  // namespace Shared::Lua
