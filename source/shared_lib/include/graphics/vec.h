#pragma once

namespace Shared { namespace Graphics {

// Small value vectors of the graphics code: colours, positions and directions.
// Plain aggregates of their components, copied by value.

template <typename T>
class Vec3 {
public:
    T x, y, z;

    Vec3() : x(0), y(0), z(0) {}
    Vec3(T x, T y, T z) : x(x), y(y), z(z) {}

    bool operator==(const Vec3 &other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator!=(const Vec3 &other) const { return !(*this == other); }
};

template <typename T>
class Vec4 {
public:
    T x, y, z, w;

    Vec4() : x(0), y(0), z(0), w(0) {}
    Vec4(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}

    bool operator==(const Vec4 &other) const {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
    bool operator!=(const Vec4 &other) const { return !(*this == other); }
};

using Vec3f = Vec3<float>;
using Vec4f = Vec4<float>;

}}  // namespace Shared::Graphics
