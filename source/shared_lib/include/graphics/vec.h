#pragma once

#include <cstdint>
#include <string>

namespace Shared { namespace Graphics {

// Small value vectors of the graphics code: colours, positions, directions and
// texture coordinates. Plain aggregates of their components, copied by value.
// The element-wise arithmetic is what the model code blends and sums with.

// Text forms shared by the vector kinds, for float components: each number as
// standard stream output with default settings in the C locale (six significant
// digits, general notation).
std::string vectorText(const float *components, int count);
// The same form with as many digits as a float needs to read back as the
// same float: saved games that must resume exactly.
std::string exactVectorText(const float *components, int count);
// Reads count components from "x [..] y [..] ...", in the short form or the
// exact one: the text must split at '[' into count + 1 pieces and each part
// after a '[' at ']' into two pieces, else every component is 0. A bracketed
// part that is not a number raises "Error converting from string to type,
// found: [part]".
void vectorFromText(const std::string &text, float *components, int count);
// The integer form: "x [3] y [-4]", each component in decimal.
std::string integerVectorText(const int32_t *components, int count);
// Reads it back: the text must split at '[' into count + 1 pieces and each part
// after a '[' at ']' into two pieces, else every component is 0. A bracketed part
// that is not a number raises "Error converting from string to type, found: [part]".
void integerVectorFromText(const std::string &text, int32_t *components, int count);

template <typename T>
class Vec2 {
public:
    T x, y;

    Vec2() : x(0), y(0) {}
    Vec2(T x, T y) : x(x), y(y) {}

    bool operator==(const Vec2 &other) const { return x == other.x && y == other.y; }
    bool operator!=(const Vec2 &other) const { return !(*this == other); }
    Vec2 operator+(const Vec2 &other) const { return Vec2(x + other.x, y + other.y); }
    Vec2 operator-(const Vec2 &other) const { return Vec2(x - other.x, y - other.y); }
    Vec2 operator*(T factor) const { return Vec2(x * factor, y * factor); }

    // "x [1] y [2.5]"
    std::string getString() const {
        const float components[2] = {static_cast<float>(x), static_cast<float>(y)};
        return vectorText(components, 2);
    }
    static Vec2 strToVec2(const std::string &text) {
        float components[2];
        vectorFromText(text, components, 2);
        return Vec2(static_cast<T>(components[0]), static_cast<T>(components[1]));
    }
    // The integer form of the integer vectors: "x [3] y [-4]".
    std::string toText() const {
        const int32_t components[2] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
        return integerVectorText(components, 2);
    }
    static Vec2 fromText(const std::string &text) {
        int32_t components[2];
        integerVectorFromText(text, components, 2);
        return Vec2(static_cast<T>(components[0]), static_cast<T>(components[1]));
    }
};

template <typename T>
class Vec3 {
public:
    T x, y, z;

    Vec3() : x(0), y(0), z(0) {}
    Vec3(T x, T y, T z) : x(x), y(y), z(z) {}

    bool operator==(const Vec3 &other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator!=(const Vec3 &other) const { return !(*this == other); }
    Vec3 operator+(const Vec3 &other) const { return Vec3(x + other.x, y + other.y, z + other.z); }
    Vec3 operator-(const Vec3 &other) const { return Vec3(x - other.x, y - other.y, z - other.z); }
    Vec3 operator*(T factor) const { return Vec3(x * factor, y * factor, z * factor); }
    Vec3 operator/(T divisor) const { return Vec3(x / divisor, y / divisor, z / divisor); }
    Vec3 &operator+=(const Vec3 &other) {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }

    // "x [1] y [2.5] z [-3]"
    std::string getString() const {
        const float components[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        return vectorText(components, 3);
    }
    std::string getExactString() const {
        const float components[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        return exactVectorText(components, 3);
    }
    static Vec3 strToVec3(const std::string &text) {
        float components[3];
        vectorFromText(text, components, 3);
        return Vec3(static_cast<T>(components[0]), static_cast<T>(components[1]), static_cast<T>(components[2]));
    }
    // "x [3] y [-4] z [5]"
    std::string toText() const {
        const int32_t components[3] = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)};
        return integerVectorText(components, 3);
    }
    static Vec3 fromText(const std::string &text) {
        int32_t components[3];
        integerVectorFromText(text, components, 3);
        return Vec3(static_cast<T>(components[0]), static_cast<T>(components[1]), static_cast<T>(components[2]));
    }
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

    // "x [1] y [2] z [3] w [0.5]"
    std::string getString() const {
        const float components[4] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                                     static_cast<float>(w)};
        return vectorText(components, 4);
    }
    static Vec4 strToVec4(const std::string &text) {
        float components[4];
        vectorFromText(text, components, 4);
        return Vec4(static_cast<T>(components[0]), static_cast<T>(components[1]), static_cast<T>(components[2]),
                    static_cast<T>(components[3]));
    }
    // "x [3] y [-4] z [5] w [6]", as trace lines print an area.
    std::string toText() const {
        const int32_t components[4] = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z),
                                       static_cast<int32_t>(w)};
        return integerVectorText(components, 4);
    }
    static Vec4 fromText(const std::string &text) {
        int32_t components[4];
        integerVectorFromText(text, components, 4);
        return Vec4(static_cast<T>(components[0]), static_cast<T>(components[1]), static_cast<T>(components[2]),
                    static_cast<T>(components[3]));
    }
};

using Vec2f = Vec2<float>;
using Vec3f = Vec3<float>;
using Vec4f = Vec4<float>;
using Vec2i = Vec2<int32_t>;
using Vec3i = Vec3<int32_t>;
using Vec4i = Vec4<int32_t>;

}}  // namespace Shared::Graphics
