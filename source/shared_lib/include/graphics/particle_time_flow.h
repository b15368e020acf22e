#pragma once

#include "graphics/vec.h"

namespace Shared { namespace Graphics {

// What the game's day and night clock hands the unit particle systems once per
// world frame: the ambient light colour of the time of day, and the night flag
// when night starts or ends. The clock itself (its step, its sounds, the
// blend of sun and moon light) belongs to the world; it calls this with the
// hours before and after its step.
class ParticleTimeFlow {
public:
    static constexpr float dayStartHour = 6.0f;
    static constexpr float nightStartHour = 18.0f;

    // Stores lightColor for every unit system; passing 6 h (lastTime below it,
    // time at or above it) makes it day, passing 18 h makes it night. Between
    // the two crossings the flag keeps its value, so a match restored at any
    // hour keeps the flag it was given.
    static void update(float lastTime, float time, const Vec3f &lightColor);
};

}}  // namespace Shared::Graphics
