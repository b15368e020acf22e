/*
 * Builds quaternions from Euler angles, conjugates and blends them, and turns them into 4x4
 * matrices. No method normalizes its input or result, and toMatrix4 gives a pure rotation only for
 * a quaternion of unit length.
 */
#include "graphics/quaternion.h"

#include <cmath>

namespace Shared { namespace Graphics {

void Quaternion::fromEulerAngles(const EulerAngles &angles) {
    const float hx = angles.x * 0.5f;
    const float hy = angles.y * 0.5f;
    const float hz = angles.z * 0.5f;
    const float cx = std::cos(hx), sx = std::sin(hx);
    const float cy = std::cos(hy), sy = std::sin(hy);
    const float cz = std::cos(hz), sz = std::sin(hz);

    // The half angles make a turn of 90 degrees about x alone come out as w and v.x of about
    // 0.707, with v.y and v.z zero.
    w = cx * cy * cz - sx * sy * sz;
    v.x = sx * cy * cz + cx * sy * sz;
    v.y = cx * sy * cz - sx * cy * sz;
    v.z = cx * cy * sz + sx * sy * cz;
}

Quaternion Quaternion::conjugate() const { return Quaternion(w, Vec3f(-v.x, -v.y, -v.z)); }

Matrix4f Quaternion::toMatrix4() const {
    const float x = v.x, y = v.y, z = v.z;
    return Matrix4f{
        1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z,     2 * x * z - 2 * w * y,     0,
        2 * x * y - 2 * w * z,     1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x,     0,
        2 * w * y + 2 * x * z,     2 * y * z - 2 * w * x,     1 - 2 * x * x - 2 * y * y, 0,
        0,                         0,                         0,                         1,
    };
}

Quaternion Quaternion::lerp(float t, const Quaternion &other) const {
    // The result is generally shorter than its inputs: halfway between w = 1 and v.x = 1 both
    // parts are 0.5, a length of about 0.707.
    const float keep = 1.0f - t;
    return Quaternion(keep * w + t * other.w, Vec3f(keep * v.x + t * other.v.x, keep * v.y + t * other.v.y,
                                                    keep * v.z + t * other.v.z));
}

}}  // namespace Shared::Graphics
