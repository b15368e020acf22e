/*
 * Reads and writes the x87 control word and the SSE MXCSR register, and sets x87 precision by
 * changing two bits of the control word; on other processors the getters return 0 and the setters
 * do nothing.
 */
#include "util/x87_precision.h"

namespace Shared { namespace Util {

#if defined(__x86_64__) || defined(__i386__)

uint16_t streflopGetX87ControlWord() {
    uint16_t cw = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    return cw;
}

void streflopSetX87ControlWord(uint16_t cw) {
    // Pending exception flags are cleared first, as loading a word that unmasks one would raise
    // it.
    __asm__ __volatile__("fclex\n\tfldcw %0" : : "m"(cw));
}

uint32_t streflopGetMxcsr() {
    uint32_t value = 0;
    __asm__ __volatile__("stmxcsr %0" : "=m"(value));
    return value;
}

void streflopSetMxcsr(uint32_t value) {
    __asm__ __volatile__("ldmxcsr %0" : : "m"(value));
}

#else

uint16_t streflopGetX87ControlWord() {
    return 0;
}

void streflopSetX87ControlWord(uint16_t) {}

uint32_t streflopGetMxcsr() {
    return 0;
}

void streflopSetMxcsr(uint32_t) {}

#endif

void setSinglePrecisionMode() {
    streflopSetX87ControlWord(static_cast<uint16_t>(streflopGetX87ControlWord() & 0xFCFF));
}

void setDoublePrecisionMode() {
    // Bits 8 and 9 become binary 10: 0x037F turns into 0x027F.
    streflopSetX87ControlWord(static_cast<uint16_t>((streflopGetX87ControlWord() & 0xFEFF) | 0x0200));
}

}}  // namespace Shared::Util
