#pragma once

#include <array>

#include "graphics/euler_angles.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {

// Sixteen floats in OpenGL's column-major order: element [column * 4 + row].
using Matrix4f = std::array<float, 16>;

// An orientation of the free camera. This is drawing math only: it uses the
// platform's sine and cosine, never the deterministic simulation functions.
class Quaternion {
public:
    float w;
    Vec3f v;  // the vector part (x, y, z)

    // The identity: no rotation.
    Quaternion() : w(1.0f), v(0.0f, 0.0f, 0.0f) {}
    Quaternion(float w, const Vec3f &v) : w(w), v(v) {}

    // The rotation about x, then y, then z as seen from the rotated frame: the
    // Hamilton product of the three half-angle quaternions, x · y · z.
    void fromEulerAngles(const EulerAngles &angles);

    // (w, -v); each sign bit is flipped, so a zero component becomes -0.
    Quaternion conjugate() const;

    // The rotation as a 4 × 4 matrix for glMultMatrixf / glLoadMatrixf.
    Matrix4f toMatrix4() const;

    // (1 - t) · this + t · other, component by component. Neither normalised nor
    // clamped: callers blend over time and accept the shortened result between
    // two orientations.
    Quaternion lerp(float t, const Quaternion &other) const;
};

}}  // namespace Shared::Graphics
