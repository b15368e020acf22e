#pragma once

// Single-precision math that gives the same bits on every machine and at every
// optimisation level: every peer of a network match must simulate identically,
// so nothing here calls the platform's math library or depends on the
// processor's choices. Plain float arithmetic only (scalar SSE, round to
// nearest), no state, safe on any thread, no allocation.

#include <cstdint>

namespace Shared { namespace Util {

// Square root, correctly rounded to nearest (bit-by-bit integer method).
float streflopSqrtf(float x);

// Arc tangent, in [-pi/2, pi/2].
float streflopAtanf(float x);

// Angle of the point (x, y), in [-pi, pi].
float streflopAtan2f(float y, float x);

// |x|: the sign bit cleared (NaNs included).
float streflopFabsf(float x);

// Largest integral value not above x; signed zeros keep their sign.
float streflopFloorf(float x);

float streflopSinf(float x);
float streflopCosf(float x);

// Exact remainder of x / y with the sign of x.
float streflopFmodf(float x, float y);

// Reduces x by a multiple n of pi/2: returns n and writes x - n*pi/2 as the
// head y[0] and the tail y[1].
int32_t streflopRemPio2f(float x, float y[2]);

// The reduction of large arguments: x[0..nx-1] are the 8-bit pieces of the
// argument scaled by 2^-e0 (nx 1 to 3, e0 from 0 to 120, as streflopRemPio2f
// makes them); prec 0 writes y[0], prec 1 and 2 write y[0] and y[1] (the larger
// prec, the more terms of 2/pi at the start). Returns the last three bits of n.
int32_t streflopKernelRemPio2f(const float *x, float *y, int e0, int nx, int prec);

// Sine and cosine polynomials of x + y on [-pi/4, pi/4]; y is the tail of a
// reduced argument, iy is 0 when y is zero.
float streflopKernelSinf(float x, float y, int iy);
float streflopKernelCosf(float x, float y);

// x * 2^n by exponent arithmetic, with correct overflow and underflow.
float streflopScalbnf(float x, int n);

// The magnitude of x with the sign of y.
float streflopCopysignf(float x, float y);

}}  // namespace Shared::Util
