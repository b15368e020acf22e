/*
 * Prepares the process before any game code runs: it checks the processor, sets the floating-point
 * mode and starts SDL. mainSetup drives the steps, and command line options decide which of them
 * apply. A missing SSE unit is reported by an exception and an SDL failure by a non-zero result,
 * and main turns either into the exit code.
 */
#include "main/main_setup.h"

#include <SDL.h>
#include <cpuid.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "main/command_line.h"
#include "main/test_hooks.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/x87_precision.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Runs that must keep the x87 unit as the process got it: they only print.
const char *const keepFloatModeOptions[] = {
    "--opengl-info", "--sdl-info", "--lua-info", "--curl-info", "--xerces-info", "--version",
    "--show-ini-settings", "--validate-techtrees", "--validate-factions", "--validate-scenario",
    "--validate-tileset", "--list-maps", "--list-techtrees", "--list-scenarios", "--list-tilesets",
    "--list-tutorials"};

const char *const timerOnlyOptions[] = {"--help", "--version", "--show-ini-settings", "--headless-server-mode",
                                        "--headless-server-status"};

// The array is taken by reference so that its length is deduced, and lists can grow without a
// separate count.
template <std::size_t count>
bool hasAnyOption(int argc, char **argv, const char *const (&options)[count]) {
    for (const char *option : options) {
        if (findCommandOption(argc, argv, option)) {
            return true;
        }
    }
    return false;
}

// The caller passes its own __LINE__, since using the macro in here would print the same line for
// every step.
void traceStep(int line) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d]\n", __FILE__, "mainSetup", line);
    }
}

void checkProcessor() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] About to validate SSE support\n", __FILE__, __FUNCTION__, __LINE__);
    }
    ProcessorFeatures features = readProcessorFeatures();
    // The test hook replaces the readings with default ones, so the failure path can be run on a
    // processor that has SSE.
    if (testHookActive("no-sse")) {
        features = ProcessorFeatures();
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        const ProcessorFeatures &f = features;
        std::printf("In [%s::%s Line: %d] sse check got [%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d]\n", __FILE__,
                    __FUNCTION__, __LINE__, f.x64, f.mmx, f.sse, f.sse2, f.sse3, f.ssse3, f.sse41, f.sse42,
                    f.sse4a, f.avx, f.xop, f.fma3, f.fma4);
    }
    if (!hasUsableSse(features)) {
        char message[128];
        std::snprintf(message, sizeof(message), "Error detected, your CPU does not seem to support SSE: [%d]\n", 0);
        throw talvor_runtime_error(message, true);
    }
}

}  // namespace

ProcessorFeatures readProcessorFeatures() {
    ProcessorFeatures features;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // The standard and extended leaves have separate upper limits, so each is checked before its
    // leaf is read. Flags of a leaf that is not available keep their defaults, as do all flags on
    // other architectures.
    const unsigned int highestStandard = __get_cpuid_max(0, nullptr);
    const unsigned int highestExtended = __get_cpuid_max(0x80000000u, nullptr);
    if (highestStandard >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        features.mmx = (edx >> 23) & 1;
        features.sse = (edx >> 25) & 1;
        features.sse2 = (edx >> 26) & 1;
        features.sse3 = ecx & 1;
        features.ssse3 = (ecx >> 9) & 1;
        features.fma3 = (ecx >> 12) & 1;
        features.sse41 = (ecx >> 19) & 1;
        features.sse42 = (ecx >> 20) & 1;
        features.avx = (ecx >> 28) & 1;
    }
    if (highestExtended >= 0x80000001u && __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx)) {
        features.x64 = (edx >> 29) & 1;
        features.sse4a = (ecx >> 6) & 1;
        features.xop = (ecx >> 11) & 1;
        features.fma4 = (ecx >> 16) & 1;
    }
#endif
    return features;
}

bool hasUsableSse(const ProcessorFeatures &f) {
    // One SSE generation is enough. AVX, XOP and the FMA flags are printed in verbose mode but do
    // not count here.
    return f.sse || f.sse2 || f.sse3 || f.ssse3 || f.sse41 || f.sse42 || f.sse4a;
}

uint32_t sdlSubsystemsFor(int argc, char **argv) {
    // One matching option is enough to leave out audio, video and input, so such a run needs
    // neither a display nor a sound device.
    if (hasAnyOption(argc, argv, timerOnlyOptions)) {
        return SDL_INIT_TIMER;
    }
    return SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER |
           SDL_INIT_EVENTS;
}

int mainSetup(int argc, char **argv) {
    // The verbose flag comes first because traceStep and checkProcessor read it.
    SystemFlags::VERBOSE_MODE_ENABLED = findCommandOption(argc, argv, "--verbose");
    traceStep(__LINE__);
    // The option skips only the processor test; the floating-point mode below is still set.
    if (!findCommandOption(argc, argv, "--disable-streflop-checks")) {
        checkProcessor();
    }
    traceStep(__LINE__);
    if (!hasAnyOption(argc, argv, keepFloatModeOptions)) {
        const uint16_t controlWord = Shared::Util::streflopGetX87ControlWord();
        // Clears bits 8 and 9, the x87 precision control, which selects single precision: 0x037F
        // becomes 0x007F. Rounding and exception masks are kept. It happens before the game body
        // starts, so its x87 calculations begin in this mode.
        Shared::Util::streflopSetX87ControlWord(controlWord & 0xFCFF);
        Shared::Util::streflopSetMxcsr(Shared::Util::streflopGetMxcsr());
    }
    traceStep(__LINE__);
    if (SDL_Init(sdlSubsystemsFor(argc, argv)) < 0) {
        std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        // main returns this value as the exit code, distinct from the 1 it uses for a failed
        // processor test.
        return 3;
    }
    traceStep(__LINE__);
    return 0;
}

}}  // namespace Zorvan::Game
