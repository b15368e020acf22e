#pragma once

// The precision field of the x87 unit. The simulation computes in single
// precision; the scripting engine needs double precision while it runs. SSE
// arithmetic does not read this field; its own control register is only read and
// written back by callers that want both units in a known state. On targets without an x87 unit these are no-ops and the control
// word reads as 0.

#include <cstdint>

namespace Shared { namespace Util {

// Bits 8-9 of the control word: 00 = 24-bit, 10 = 53-bit, 11 = 64-bit significands.
const uint16_t x87PrecisionMask = 0x0300;
const uint16_t x87PrecisionSingle = 0x0000;
const uint16_t x87PrecisionDouble = 0x0200;

uint16_t streflopGetX87ControlWord();

// Clears pending x87 exceptions (after waiting for them), then loads cw.
void streflopSetX87ControlWord(uint16_t cw);

// The SSE control and status register (0 on targets without SSE).
uint32_t streflopGetMxcsr();
void streflopSetMxcsr(uint32_t value);

// Precision 24 bits; every other bit of the control word kept.
void setSinglePrecisionMode();

// Precision 53 bits; every other bit of the control word kept.
void setDoublePrecisionMode();

}}  // namespace Shared::Util
