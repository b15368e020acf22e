#pragma once

#include <cstdint>

#include "graphics/particle_math.h"
#include "graphics/vec.h"
#include "util/conversion.h"
#include "util/streflop_math.h"

namespace Shared { namespace Graphics {

// Vector steps shared by the unit, projectile and splash effects. Each is
// written once so that every caller does the same single-precision operations
// in the same order on every peer.

// Every component cut to six decimals.
inline Vec3f truncateVector(const Vec3f &v) {
    return Vec3f(truncateDecimal(v.x), truncateDecimal(v.y), truncateDecimal(v.z));
}

// The reproducible length, summed as (x² + y²) + z².
inline float vectorLength(const Vec3f &v) {
    return Shared::Util::streflopSqrtf((v.x * v.x + v.y * v.y) + v.z * v.z);
}

// v divided by its length; a zero vector has no direction, so it gives
// fallback instead of 0 / 0.
inline Vec3f normalizedOr(const Vec3f &v, const Vec3f &fallback) {
    const float length = vectorLength(v);
    return length > 0.0f ? v / length : fallback;
}

// A particle's energy as a share of the full energy, clamped to [0, 1]. A full
// energy of 0 gives the limit of the quotient (1 for a live particle, 0 for a
// dead one) rather than infinity or NaN.
inline float energyShare(int32_t energy, int32_t maxEnergy) {
    if (maxEnergy == 0) {
        return energy > 0 ? 1.0f : 0.0f;
    }
    return Shared::Util::clampFloat(static_cast<float>(energy) / static_cast<float>(maxEnergy), 0.0f, 1.0f);
}

// The blend of two colours by the energy share k: k of full, 1 - k of none.
inline Vec4f blendColor(const Vec4f &full, const Vec4f &none, float k) {
    const float u = 1.0f - k;
    return Vec4f(k * full.x + u * none.x, k * full.y + u * none.y, k * full.z + u * none.z,
                 k * full.w + u * none.w);
}

// The vertical pull of gravity on a new particle.
inline Vec3f gravityAccel(float gravity) { return Vec3f(0.0f, truncateDecimal(-gravity), 0.0f); }

// The per-component product a × b.
inline Vec3f componentProduct(const Vec3f &a, const Vec3f &b) { return Vec3f(a.x * b.x, a.y * b.y, a.z * b.z); }

}}  // namespace Shared::Graphics
