#pragma once

#include <cstdint>

#include "graphics/vec.h"

namespace Shared { namespace Graphics {

// One particle of a system's pool: a plain record copied by value. The pool
// recycles records in place, so a new record is all zeros and every field is
// public to the systems that move it and the renderers that draw it.
class Particle {
public:
    Vec3f pos;
    Vec3f lastPos;
    // Added to pos on every update.
    Vec3f speed;
    // Speed-up terms of the game's unit and attack systems; the base leaves them.
    float speedUpRelative = 0.0f;
    Vec3f speedUpConstant;
    // Added to speed on every update.
    Vec3f accel;
    Vec4f color;
    float size = 0.0f;
    // Remaining life in updates; 0 or less is dead for the base test.
    int32_t energy = 0;

    const Vec3f &getPos() const { return pos; }
    const Vec3f &getLastPos() const { return lastPos; }
    const Vec3f &getSpeed() const { return speed; }
    const Vec3f &getAccel() const { return accel; }
    const Vec4f &getColor() const { return color; }
    float getSize() const { return size; }
    int32_t getEnergy() const { return energy; }
};

}}  // namespace Shared::Graphics
