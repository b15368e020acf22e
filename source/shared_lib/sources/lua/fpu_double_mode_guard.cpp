/*
 * Switches the x87 unit to double precision while a guard lives, setting precision bits 8 and 9 to
 * binary 10, then clears both, which selects single precision.
 */
#include "lua/fpu_double_mode_guard.h"

#include <cstdint>

#include "util/x87_precision.h"

namespace Shared { namespace Lua {

using namespace Shared::Util;

namespace {

void loadControlWord(uint16_t word) {
    streflopSetX87ControlWord(word);
    streflopSetMxcsr(streflopGetMxcsr());
}

}  // namespace

FpuDoubleModeGuard::FpuDoubleModeGuard() {
    loadControlWord(static_cast<uint16_t>((streflopGetX87ControlWord() & 0xFEFF) | 0x0200));
}

FpuDoubleModeGuard::~FpuDoubleModeGuard() {
    loadControlWord(static_cast<uint16_t>(streflopGetX87ControlWord() & 0xFCFF));
}

}}  // namespace Shared::Lua
