#pragma once

// The deterministic math functions from a copy of the library built without
// optimisation (streflop_math_o0_part.cpp), for comparison with the optimised
// library.
namespace StreflopAtO0 {

float sinf(float x);
float cosf(float x);
float atan2f(float y, float x);
float sqrtf(float x);

}  // namespace StreflopAtO0
