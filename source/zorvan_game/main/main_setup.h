#pragma once

#include <cstdint>

namespace Zorvan { namespace Game {

// The processor's feature flags that the deterministic math cares about.
struct ProcessorFeatures {
    bool x64 = false, mmx = false, sse = false, sse2 = false, sse3 = false, ssse3 = false, sse41 = false,
         sse42 = false, sse4a = false, avx = false, xop = false, fma3 = false, fma4 = false;
};

// The flags of the processor this runs on.
ProcessorFeatures readProcessorFeatures();
// True when the processor has any SSE level the math can run on.
bool hasUsableSse(const ProcessorFeatures &features);

// SDL subsystems: the timer alone for runs that open no window and play no
// sound, every subsystem the game uses otherwise.
uint32_t sdlSubsystemsFor(int argc, char **argv);

// The first step of the process: notes "--verbose", tests the processor,
// switches the x87 unit to single precision and starts SDL. 0 to go on, 3 when
// SDL could not start; raises talvor_runtime_error when the processor has no
// SSE.
int mainSetup(int argc, char **argv);

}}  // namespace Zorvan::Game
